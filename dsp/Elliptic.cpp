/*
 * Designs elliptic filters, which ripple in both pass band and stop band. Build derives a modulus
 * from the rolloff, finds the zero frequencies through an elliptic-sine series, forms a
 * characteristic polynomial from them and the ripple, and factors it into quadratics that give the
 * poles. The steps pass their results through member arrays, so their order in Build is fixed.
 * Series and factoring can fail to settle; Build then returns false before touching the placed
 * roots, and a Setup returns false without mapping.
 */
#include "dsp/Elliptic.h"

#include <algorithm>
#include <cmath>

namespace Dsp {
namespace Elliptic {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInverseFourPiSquared = 0.025330295910584447;  // 1 / (4 pi^2)
constexpr double kInverseTwoPi = 0.15915494309189535;           // 1 / (2 pi)
constexpr double kSeriesLimit = 1e-7;
constexpr double kBairstowTolerance = 1e-6;
// Each factor settles in a few dozen iterations over the whole parameter range; NaN or a
// cycling start never does.
constexpr int kBairstowIterations = 500;
// Terms of the elliptic-sine series: the nome stays well below 1 for any finite rolloff.
constexpr int kSeriesTerms = 1000;
// The mean halves at most about 1075 times before it underflows.
constexpr int kMeanIterations = 2048;

// Coefficients (ascending, count + 1 of them) of the product of (x + root) over the roots.
void ProductOfFactors(const double* roots, int count, double* coefficients) {
  // The array needs count + 1 places. Roots 2 and 3 take it from {1} through {2, 1} to {6, 5, 1}.
  std::fill(coefficients, coefficients + count + 1, 0.0);
  coefficients[0] = 1.0;
  for (int i = 0; i < count; ++i) {
    // Runs downward so that coefficients[k - 1] still holds its value from before this factor.
    for (int k = i + 1; k >= 1; --k) {
      coefficients[k] = coefficients[k - 1] + roots[i] * coefficients[k];
    }
    coefficients[0] *= roots[i];
  }
}

// One Bairstow refinement of x^2 + r x + s as a factor of a (degree d, a[0] = 1).
bool SettleFactor(const double* a, int d, double& r, double& s) {
  // b is a divided by the trial quadratic, with the remainder in its last two places; c divides b
  // again and supplies the derivatives for the Newton step. The index d - 3 requires a degree of
  // at least 3.
  double b[kWorkSize];
  double c[kWorkSize];
  r = 0.0;
  s = 0.0;
  for (int iteration = 0; iteration < kBairstowIterations; ++iteration) {
    b[0] = 1.0;
    b[1] = a[1] - r;
    for (int k = 2; k <= d; ++k) b[k] = a[k] - r * b[k - 1] - s * b[k - 2];
    c[0] = 1.0;
    c[1] = b[1] - r;
    for (int k = 2; k <= d - 1; ++k) c[k] = b[k] - r * c[k - 1] - s * c[k - 2];
    double det = (b[d - 1] - c[d - 1]) * c[d - 3] + c[d - 2] * c[d - 2];
    // Keeps the step finite when the equations for dr and ds are singular, so the iteration can
    // move on.
    if (det == 0.0) det = 0.001;
    const double dr = (b[d - 1] * c[d - 2] - c[d - 3] * b[d]) / det;
    const double ds = (c[d - 2] * b[d] - (c[d - 1] - b[d - 1]) * b[d - 1]) / det;
    r += dr;
    s += ds;
    if (std::fabs(dr + ds) < kBairstowTolerance) return true;
  }
  return false;
}

}  // namespace

double CompleteEllipticIntegral(double k) {
  // Arithmetic-geometric mean of sqrt(1 - k^2) and 1; the integral is pi / (2 mean). k = 0 stops
  // in the first pass with pi / 2.
  double a = std::sqrt(1.0 - k * k);
  double previous = 1.0 - a;
  double c = 1.0;
  double m = 1.0;
  for (int iteration = 0; iteration < kMeanIterations; ++iteration) {
    m = (a + c) / 2.0;
    const double d = (c - a) / 2.0;
    a = std::sqrt(a * c);
    // Stops once the half difference no longer shrinks, which is the limit of double precision.
    // The negated test also stops on NaN.
    if (!(previous > d)) break;
    previous = d;
    c = m;
  }
  return kPi / (2.0 * m);
}

bool FactorQuadratics(double* a, int degree, double* r, double* s, double& realRoot) {
  realRoot = 0.0;
  if (a == nullptr || r == nullptr || s == nullptr || degree < 0 || degree >= kWorkSize) {
    return false;
  }
  // Coefficients run from the highest power down, and the caller's array is overwritten. a[0] is
  // set to 1 only after the loop, which still divides by it.
  for (int k = 1; k <= degree; ++k) a[k] /= a[0];
  a[0] = 1.0;
  int d = degree;
  int factor = 0;
  while (d > 2) {
    if (!SettleFactor(a, d, r[factor], s[factor])) return false;
    const double rf = r[factor];
    const double sf = s[factor];
    ++factor;
    d -= 2;
    // Divides the found factor out in place; going upward, a[k - 1] and a[k - 2] are already
    // quotient values. For x^3 + 7x^2 + 14x + 8 and the factor x^2 + 3x + 2, a[1] becomes 4 and
    // the real root is -4.
    a[1] -= rf;
    for (int k = 2; k <= d; ++k) a[k] -= sf * a[k - 2] + rf * a[k - 1];
  }
  if (d == 2) {
    r[factor] = a[1];
    s[factor] = a[2];
  } else if (d == 1) {
    realRoot = -a[1];
  }
  return true;
}

bool AnalogLowPassPrototype::EllipticSineSeries(double theta, double& sum) const {
  const double t = std::pow(nome_, 0.5);
  sum = std::sin(theta) * t / (1.0 - t * t);
  // With so small a nome the first term alone is exact enough.
  if (!(t >= kSeriesLimit)) return true;
  for (int j = 1; j <= kSeriesTerms; ++j) {
    const double w = std::pow(nome_, j + 0.5);
    sum += std::sin((2 * j + 1) * theta) * w / (1.0 - w * w);
    if (w < kSeriesLimit) return true;
  }
  return false;
}

bool AnalogLowPassPrototype::ComputeZeroFrequencies(int n) {
  for (int i = 0; i < half_; ++i) {
    // k_ cancels out of theta, leaving h pi / (2n): order 4 uses pi/8 and 3pi/8, order 5 uses pi/5
    // and 2pi/5.
    const int h = odd_ == 1 ? 2 * i + 2 : 2 * i + 1;
    const double theta = (h * k_ / n) * (kPi / 2.0) / k_;
    double sum = 0.0;
    if (!EllipticSineSeries(theta, sum)) return false;
    // The scaled sum is the modulus 1 / xi times the elliptic sine, so the zero is at xi divided
    // by that sine, never below xi.
    zeroFrequencies_[i] = 1.0 / ((kTwoPi / k_) * sum);
  }
  zeroFrequencies_[half_] = HUGE_VAL;
  for (int i = 1; i <= half_; ++i) {
    // Reads the frequencies backwards, from the lowest up, into places starting at 1. They lie
    // above 1, which keeps the root real: f = 2 gives 0.866.
    const double f = zeroFrequencies_[half_ - i];
    zValues_[i] = std::sqrt(1.0 - 1.0 / (f * f));
  }
  return true;
}

// P(x) over the roots 1 (odd order), z_1 .. z_half twice; E = eps * P at the even powers.
void AnalogLowPassPrototype::BuildNumerator() {
  int count = 0;
  if (odd_ == 1) rootList_[count++] = 1.0;
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = 1; i <= half_; ++i) rootList_[count++] = zValues_[i];
  }
  ProductOfFactors(rootList_, count, numerator_);
  // Clears the whole array so that an earlier, higher order leaves no terms behind.
  std::fill(std::begin(scaledNumerator_), std::end(scaledNumerator_), 0.0);
  for (int c = 0; c <= em_; c += 2) scaledNumerator_[c] = eps_ * numerator_[c];
}

double AnalogLowPassPrototype::SquaredCoefficient(int j) const {
  if (j < 0 || j > 2 * em_ || j >= kWorkSize) return 0.0;
  double sum = 0.0;
  // Coefficient j of E squared, with a power of ten that matches the factor -10 in the roots of Q.
  // For m_ = 4 and j = 2 it is 1000 (E0 E2 + E2 E0).
  const double scale = std::pow(10.0, m_ - j / 2);
  for (int a = std::max(0, j - em_); a <= std::min(j, em_); ++a) {
    if (a % 2 != 0) continue;
    sum += scale * scaledNumerator_[a] * scaledNumerator_[j - a];
  }
  return sum;
}

// Q(x) over the roots -10 (odd order), -10 z_1^2 .. -10 z_half^2 twice; the signed copy is
// Q for an even order and -Q for an odd one.
void AnalogLowPassPrototype::BuildDenominator() {
  int count = 0;
  if (odd_ == 1) rootList_[count++] = -10.0;
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = 1; i <= half_; ++i) rootList_[count++] = -10.0 * zValues_[i] * zValues_[i];
  }
  ProductOfFactors(rootList_, count, denominator_);
  const double sign = odd_ == 1 ? -1.0 : 1.0;
  for (int k = 0; k <= m_; ++k) signedDenominator_[k] = sign * denominator_[k];
}

// C(x) = sum of (sigma Q_k + F_2k) x^k, factored from its highest power down.
bool AnalogLowPassPrototype::FactorCharacteristic() {
  for (int k = 0; k <= m_; ++k) {
    const double f = 2 * k <= 2 * em_ ? SquaredCoefficient(2 * k) : 0.0;
    // Stored in reverse because FactorQuadratics expects the highest power first.
    characteristic_[m_ - k] = signedDenominator_[k] + f;
  }
  return FactorQuadratics(characteristic_, m_, factorR_, factorS_, realRoot_);
}

void AnalogLowPassPrototype::PlaceRoots(double rippleDb) {
  Reset();
  for (int i = 0; i < em_ / 2; ++i) {
    // Takes the factor 10 back out of the roots: the linear term carries it once, the constant
    // term twice.
    const double v = factorR_[i] / 10.0;
    const double u = factorS_[i] / 100.0;
    const double d = v + 1.0 + u;
    const double w = (v / 2.0 + 1.0) * kInverseFourPiSquared / d;
    const double a = kInverseTwoPi / std::pow(d, 0.25);
    // fabs keeps a slightly negative rounding result out of the square root. c is the damping: the
    // pole has length omega and real part -omega c / 2.
    const double c = std::sqrt(std::fabs(2.0 * (1.0 - w / (a * a))));
    const double omega = kTwoPi * a;
    const double re = -0.5 * omega / (1.0 / c);
    const double im =
        0.5 * std::sqrt(std::fabs(omega * omega / ((1.0 / c) * (1.0 / c)) - 4.0 * omega * omega));
    // Factor i is joined with zero i, so the order in which the factors were found decides the
    // pairing.
    AddConjugatePairs(Complex(re, im), Complex(0.0, zeroFrequencies_[i]));
  }
  // 0 means no real root, as for an even order. Otherwise the pole is -1 / sqrt(realRoot_ / 10 -
  // 1): a root of 50 gives -0.5.
  if (realRoot_ != 0.0) {
    const double p = -kTwoPi * std::sqrt(kInverseFourPiSquared / (realRoot_ * 0.1 - 1.0));
    AddSingle(Complex(p, 0.0), InfiniteRoot());
  }
  SetNormal(0.0, odd_ == 1 ? 1.0 : std::pow(10.0, -rippleDb / 20.0));
}

bool AnalogLowPassPrototype::Build(int order, double rippleDb, double rolloff) {
  // The working arrays bound the order as well as the layout's capacity.
  const int n = LimitOrder(order, std::min(capacity, kMaxOrder));
  if (n == cachedCount_ && rippleDb == cachedRippleDb_ && rolloff == cachedRolloff_) return true;

  const double epsSquared = std::pow(10.0, rippleDb / 10.0) - 1.0;
  // xi stays above 1 for moderate rolloffs, and so the modulus 1 / xi below 1. A rolloff of 1
  // gives xi = 6; larger values move the zeros further out.
  const double xi = 5.0 * std::exp(rolloff - 1.0) + 1.0;
  k_ = CompleteEllipticIntegral(1.0 / xi);
  kPrime_ = CompleteEllipticIntegral(std::sqrt(1.0 - 1.0 / (xi * xi)));
  nome_ = std::exp(-kPi * kPrime_ / k_);
  half_ = n / 2;
  odd_ = n % 2;
  if (!ComputeZeroFrequencies(n)) return false;

  eps_ = std::sqrt(epsSquared);
  m_ = odd_ + 2 * half_;
  // The largest even number up to the order: order 5 has m_ = 5 and em_ = 4.
  em_ = 2 * (m_ / 2);
  BuildNumerator();
  BuildDenominator();
  if (!FactorCharacteristic()) return false;

  // The key is stored only after factoring succeeds, so a failed call leaves the previous roots
  // with their matching key.
  cachedCount_ = n;
  cachedRippleDb_ = rippleDb;
  cachedRolloff_ = rolloff;
  PlaceRoots(rippleDb);
  return true;
}

bool LowPassBase::Setup(int order, double sampleRate, double cutoff, double rippleDb,
                        double rolloff) {
  // On failure the digital layout and the chain keep the previous design.
  if (!analog_.Build(ClampOrder(order), rippleDb, rolloff)) return false;
  MapPrototype(LowPassMapping(cutoff / sampleRate));
  return true;
}

bool HighPassBase::Setup(int order, double sampleRate, double cutoff, double rippleDb,
                         double rolloff) {
  if (!analog_.Build(ClampOrder(order), rippleDb, rolloff)) return false;
  MapPrototype(HighPassMapping(cutoff / sampleRate));
  return true;
}

bool BandPassBase::Setup(int order, double sampleRate, double centre, double width,
                         double rippleDb, double rolloff) {
  if (!analog_.Build(ClampOrder(order), rippleDb, rolloff)) return false;
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
  return true;
}

bool BandStopBase::Setup(int order, double sampleRate, double centre, double width,
                         double rippleDb, double rolloff) {
  if (!analog_.Build(ClampOrder(order), rippleDb, rolloff)) return false;
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
  return true;
}

}  // namespace Elliptic
}  // namespace Dsp
