/*
 * Designs Bessel and Legendre filters by finding polynomial roots numerically. A Build writes
 * coefficients into the workspace's solver, solves for the roots and stores them as an analog
 * layout; Setup then maps that layout to the digital filter. Both families rely on the solver's
 * sorted order, in which roots above the real axis come first. The workspace is scratch memory
 * that each new design overwrites, so it must not serve two designs at once. An unchanged order,
 * and for the shelf an unchanged gain, skips the root search and only repeats the mapping.
 */
#include "dsp/Bessel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dsp {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
constexpr int kLaguerreIterations = 80;
// The iteration limit divided by this number indexes kShakeFractions, at most 80 / 10 = 8, its
// last entry. Raising the limit to 90 needs a longer table.
constexpr int kIterationsPerShake = 10;
// Fractions of the step taken every tenth iteration to break limit cycles.
constexpr double kShakeFractions[] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
// A polished root this close to the real axis is real.
constexpr double kRealTolerance = 1e-9;

// The roots of a solve as a layout: pairs from the first n/2 roots, then the real part of
// the middle root when n is odd.
void AddRoots(RootLayout& layout, int n, const Complex* poles, const Complex* zeros) {
  // Expects roots sorted by falling imaginary part. For n = 3 the first is the upper one of a
  // pair, the second is real and the third, the conjugate of the first, is implied.
  for (int i = 0; i < n / 2; ++i) {
    layout.AddConjugatePairs(poles[i], zeros != nullptr ? zeros[i] : InfiniteRoot());
  }
  if (n % 2 == 0) return;
  const Complex zero = zeros != nullptr ? Complex(zeros[n / 2].real(), 0.0) : InfiniteRoot();
  layout.AddSingle(Complex(poles[n / 2].real(), 0.0), zero);
}

bool IsReal(const Complex& root) {
  // The tolerance is relative for large roots and absolute below magnitude 1: a root of size 100
  // may be off the axis by 1e-7.
  return std::fabs(root.imag()) <= kRealTolerance * std::max(1.0, std::abs(root));
}

// Shelf roots from two sorted solves. The poles are as for the low pass. The zeros of a cut
// (gain below 0 dB) include two real ones for an even order: they share one entry instead of
// each being taken for a conjugate pair.
void AddShelfRoots(RootLayout& layout, int n, const Complex* poles, const Complex* zeros) {
  Complex complexZeros[PolynomialSolver::kMaxDegree];
  double realZeros[PolynomialSolver::kMaxDegree];
  int complexCount = 0;
  int realCount = 0;
  for (int i = 0; i < n; ++i) {
    // Roots below the axis are dropped, as AddConjugatePairs supplies them from their partners
    // above it.
    if (IsReal(zeros[i])) {
      realZeros[realCount++] = zeros[i].real();
    } else if (zeros[i].imag() > 0.0) {
      complexZeros[complexCount++] = zeros[i];
    }
  }
  // Every pole pair needs one complex zero or two real ones, and an odd order one real zero more.
  // For n = 4, one upper zero and two real ones give 1 + 1 = 2 and pass.
  if (complexCount + realCount / 2 != n / 2 || realCount % 2 != n % 2) {
    AddRoots(layout, n, poles, zeros);  // no clean split: the sorted order as it is
    return;
  }
  int nextReal = 0;
  for (int i = 0; i < n / 2; ++i) {
    if (i < complexCount) {
      layout.AddConjugatePairs(poles[i], complexZeros[i]);
      continue;
    }
    const RootPair realPair{Complex(realZeros[nextReal], 0.0),
                            Complex(realZeros[nextReal + 1], 0.0)};
    nextReal += 2;
    layout.AddPair({poles[i], std::conj(poles[i])}, realPair);
  }
  // The pairs above have used up the other real zeros, so exactly one is left for the real pole.
  if (n % 2 == 1) {
    layout.AddSingle(Complex(poles[n / 2].real(), 0.0), Complex(realZeros[nextReal], 0.0));
  }
}

void SetReverseBessel(PolynomialSolver& solver, int n) {
  Complex* c = solver.Coefficients();
  for (int i = 0; i <= n; ++i) c[i] = Complex(Bessel::ReverseBesselCoefficient(i, n), 0.0);
}

}  // namespace

PolynomialSolver::PolynomialSolver(int maxDegree)
    : maxDegree_(std::min(std::max(maxDegree, 1), kMaxDegree)),
      coefficients_(),
      work_(),
      roots_() {}

// Laguerre's method: x is the starting guess on entry and the root on return. Coefficients run
// from the constant term upwards, degree + 1 of them.
void PolynomialSolver::Laguerre(int degree, const Complex* a, Complex& x) {
  if (degree < 1 || a == nullptr) return;
  const int m = degree;
  for (int it = 1; it <= kLaguerreIterations; ++it) {
    Complex b = a[m];
    double err = std::abs(b);
    Complex d(0.0, 0.0);
    Complex f(0.0, 0.0);
    const double ax = std::abs(x);
    for (int j = m - 1; j >= 0; --j) {
      // Horner's scheme for the value b, the first derivative d and half the second derivative f
      // in one pass. Each line needs the previous value of the next one, so the order matters. err
      // grows along as a bound on the rounding error.
      f = x * f + d;
      d = x * d + b;
      b = x * b + a[j];
      err = std::abs(b) + ax * err;
    }
    // The value is lost in rounding noise, so x cannot be improved any further.
    if (std::abs(b) <= err * kEpsilon) return;

    const Complex g = d / b;
    const Complex g2 = g * g;
    const Complex h = g2 - 2.0 * f / b;
    const Complex sq = std::sqrt(static_cast<double>(m - 1) * (static_cast<double>(m) * h - g2));
    const Complex gPlus = g + sq;
    const Complex gMinus = g - sq;
    const double absPlus = std::abs(gPlus);
    const double absMinus = std::abs(gMinus);
    // The larger denominator gives the smaller step and avoids cancellation. If both are zero, a
    // step of length 1 + ax in a direction that changes with each iteration leaves the flat spot.
    const Complex chosen = absPlus < absMinus ? gMinus : gPlus;
    const Complex dx = std::max(absPlus, absMinus) > 0.0
                           ? static_cast<double>(m) / chosen
                           : (1.0 + ax) * Complex(std::cos(it), std::sin(it));
    const Complex x1 = x - dx;
    if (x1 == x) return;
    if (it % kIterationsPerShake != 0) {
      x = x1;
    } else {
      x -= kShakeFractions[it / kIterationsPerShake] * dx;
    }
  }
  // Nothing here catches this, so it passes through Solve and Build to the caller of Setup.
  throw std::logic_error("laguerre failed");
}

bool PolynomialSolver::Solve(int degree, bool polish, bool sort) {
  if (degree < 1 || degree > maxDegree_) return false;
  const int n = degree;
  // Deflation eats up the working copy; the original coefficients must survive for the polishing
  // below.
  for (int i = 0; i <= n; ++i) work_[i] = coefficients_[i];
  for (int j = n - 1; j >= 0; --j) {
    // Starting from zero tends to find small roots first, which keeps the errors of deflation low.
    Complex x(0.0, 0.0);
    Laguerre(j + 1, work_, x);
    if (std::fabs(x.real()) * 2e-30 >= std::fabs(x.imag())) x = Complex(x.real(), 0.0);
    roots_[j] = x;
    // Deflate: divide the work polynomial by (t - x).
    Complex b = work_[j + 1];
    // Synthetic division with the remainder dropped. For 2 - 3t + t² and x = 1 the work array
    // becomes -2, 1, that is t - 2.
    for (int k = j; k >= 0; --k) {
      const Complex c = work_[k];
      work_[k] = b;
      b = x * b + c;
    }
  }
  if (polish) {
    // Each deflation adds some error to the later roots, so every root is refined once more
    // against the full polynomial.
    for (int j = 0; j < n; ++j) Laguerre(n, coefficients_, roots_[j]);
  }
  if (sort) SortRoots(n);
  return true;
}

// Insertion sort by falling imaginary part; the strict comparison leaves roots with equal
// imaginary parts in their order.
void PolynomialSolver::SortRoots(int count) {
  const int n = std::min(count, maxDegree_);
  for (int i = 1; i < n; ++i) {
    const Complex x = roots_[i];
    int k = i;
    while (k > 0 && roots_[k - 1].imag() < x.imag()) {
      roots_[k] = roots_[k - 1];
      --k;
    }
    roots_[k] = x;
  }
}

Complex PolynomialSolver::Evaluate(int degree, const Complex& x) const {
  if (degree < 0 || degree > maxDegree_) return Complex(0.0, 0.0);
  // At zero only the constant term counts, and this avoids a complex zero raised to the power
  // zero.
  if (x == Complex(0.0, 0.0)) return coefficients_[0];
  Complex sum(0.0, 0.0);
  for (int i = 0; i <= degree; ++i) sum += coefficients_[i] * std::pow(x, i);
  return sum;
}

namespace Bessel {

namespace {

// A double, because 13! already exceeds a 32-bit integer and the argument reaches twice the order.
double Factorial(int n) {
  double product = 1.0;
  for (int i = 2; i <= n; ++i) product *= i;
  return product;
}

}  // namespace

// Needs 0 <= k <= n. For n = 2 the values for k = 0, 1, 2 are 24 / 8 = 3, 6 / 2 = 3 and 2 / 2 = 1,
// so the polynomial is s² + 3s + 3.
double ReverseBesselCoefficient(int k, int n) {
  return Factorial(2 * n - k) / (std::pow(2.0, n - k) * Factorial(k) * Factorial(n - k));
}

void AnalogLowPassPrototype::Build(int order, Workspace& workspace) {
  const int n = LimitOrder(order, std::min(capacity, workspace.solver.MaxDegree()));
  if (n == cachedCount_) return;
  cachedCount_ = n;
  Reset();
  SetReverseBessel(workspace.solver, n);
  workspace.solver.Solve(n, true, true);
  AddRoots(*this, n, workspace.solver.Roots(), nullptr);
}

bool AnalogLowShelfPrototype::Build(int order, double gainDb, Workspace& workspace) {
  const int n = LimitOrder(order, std::min(capacity, workspace.solver.MaxDegree()));
  if (n == cachedCount_ && gainDb == cachedGainDb_) return true;
  // The shelf is (B(s) + g·B(0)) / B(s): its gain is 1 + g at zero frequency and tends to 1 far
  // above. 20 dB gives g = 9 and a gain of 10.
  const double g = std::pow(10.0, gainDb / 20.0) - 1.0;
  // Checked before anything is stored, so a refused gain leaves the previous design in place.
  if (!std::isfinite(g)) return false;
  cachedCount_ = n;
  cachedGainDb_ = gainDb;
  Reset();

  PolynomialSolver& poles = workspace.solver;
  SetReverseBessel(poles, n);
  poles.Solve(n, true, true);

  // A second solver, since the roots of the first are still needed when poles and zeros are paired
  // below.
  PolynomialSolver zeros(PolynomialSolver::kMaxDegree);
  SetReverseBessel(zeros, n);
  zeros.Coefficients()[0] += g * ReverseBesselCoefficient(0, n);
  zeros.Solve(n, true, true);

  AddShelfRoots(*this, n, poles.Roots(), zeros.Roots());
  return true;
}

// Cutoff over sample rate is the fraction that the mapping expects. The mapping runs each time,
// also when Build found nothing to do.
void LowPassBase::Setup(int order, double sampleRate, double cutoff, Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighPassBase::Setup(int order, double sampleRate, double cutoff, Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandPassBase::Setup(int order, double sampleRate, double centre, double width,
                         Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
}

void BandStopBase::Setup(int order, double sampleRate, double centre, double width,
                         Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
}

bool LowShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb,
                         Workspace& workspace) {
  // On failure nothing is mapped.
  if (!analog_.Build(ClampOrder(order), gainDb, workspace)) return false;
  MapPrototype(LowPassMapping(cutoff / sampleRate));
  return true;
}

}  // namespace Bessel

namespace Legendre {

// Fills p with n + 1 coefficients, constant term first; n = 2 gives -0.5, 0, 1.5.
bool OptimumPolynomial::LegendreCoefficients(double* p, int n) {
  if (p == nullptr || n < 0 || n > kMaxOrder) return false;
  if (n == 0) {
    p[0] = 1.0;
    return true;
  }
  if (n == 1) {
    p[0] = 0.0;
    p[1] = 1.0;
    return true;
  }
  std::fill(p, p + n + 1, 0.0);
  p[0] = -0.5;
  p[2] = 1.5;
  if (n == 2) return true;

  // i P_i = (2i - 1) x P_(i-1) - (i - 1) P_(i-2), with A = P_(i-2) and B = P_(i-1).
  std::fill(auxA_, auxA_ + n + 1, 0.0);
  std::fill(auxB_, auxB_ + n + 1, 0.0);
  auxB_[1] = 1.0;
  for (int i = 3; i <= n; ++i) {
    for (int j = 0; j <= i; ++j) {
      auxA_[j] = auxB_[j];
      auxB_[j] = p[j];
      p[j] = 0.0;
    }
    // Steps of two suffice because a Legendre polynomial holds only even or only odd powers. For i
    // = 3, p[1] becomes -2/3 - 5/6 = -1.5 and p[3] becomes 5 × 1.5 / 3 = 2.5.
    for (int j = i - 2; j >= 0; j -= 2) p[j] -= (i - 1) * auxA_[j] / i;
    for (int j = i - 1; j >= 0; j -= 2) p[j + 1] += (2 * i - 1) * auxB_[j] / i;
  }
  return true;
}

void OptimumPolynomial::MakeWeights(int n, int k) {
  std::fill(std::begin(a_), std::end(a_), 0.0);
  if (n % 2 == 1) {
    for (int i = 0; i <= k; ++i) a_[i] = (2 * i + 1) / (std::sqrt(2.0) * (k + 1));
    return;
  }
  const double d = std::sqrt(static_cast<double>((k + 1) * (k + 2)));
  // Even orders use only the terms with the parity of k; the others stay zero. For n = 6, k is 2
  // and a_[0] and a_[2] are 1/√12 and 5/√12.
  for (int i = k % 2 == 1 ? 1 : 0; i <= k; i += 2) a_[i] = (2 * i + 1) / d;
}

void OptimumPolynomial::SumWeightedPolynomials(int k) {
  // P0 is 1 and P1 is x, so these weights go in directly. The loop adds to s_, which Solve must
  // have cleared before.
  s_[0] = a_[0];
  s_[1] = a_[1];
  for (int i = 2; i <= k; ++i) {
    LegendreCoefficients(p_, i);
    for (int j = 0; j <= i; ++j) s_[j] += a_[i] * p_[j];
  }
}

void OptimumPolynomial::SquareAndIntegrate(int n, int k) {
  std::fill(std::begin(v_), std::end(v_), 0.0);
  for (int i = 0; i <= k; ++i) {
    for (int j = 0; j <= k; ++j) v_[i + j] += s_[i] * s_[j];
  }
  v_[2 * k + 1] = 0.0;
  if (n % 2 == 0) {
    // Runs downwards so that v_[i] still holds its old value when it is added to the next power;
    // the integration below does so for the same reason.
    for (int i = n; i >= 0; --i) v_[i + 1] += v_[i];  // times (1 + x)
  }
  for (int i = n + 1; i >= 0; --i) v_[i + 1] = v_[i] / (i + 1);
  v_[0] = 0.0;
}

// w = sum of v_i (2x - 1)^i, without the constant term.
void OptimumPolynomial::SubstituteTwiceXMinusOne(int n) {
  std::fill(std::begin(s_), std::end(s_), 0.0);
  s_[0] = -1.0;
  s_[1] = 2.0;
  for (int i = 1; i <= n; ++i) {
    // From the second round on, s_ is multiplied in place by (2x - 1): -1, 2 becomes 1, -4, 4.
    if (i > 1) {
      double c0 = -s_[0];
      for (int j = 1; j <= i; ++j) {
        const double c1 = -s_[j] + 2.0 * s_[j - 1];
        s_[j - 1] = c0;
        c0 = c1;
      }
      const double c1 = 2.0 * s_[i];
      s_[i] = c0;
      s_[i + 1] = c1;
    }
    // Leaving out the constant makes w zero at x = 0, which equals integrating from -1 up to 2x -
    // 1.
    for (int j = i; j >= 1; --j) w_[j] += v_[i] * s_[j];
  }
}

bool OptimumPolynomial::Solve(int n) {
  if (n < 1 || n > kMaxOrder) return false;
  const int k = (n - 1) / 2;
  std::fill(std::begin(w_), std::end(w_), 0.0);
  std::fill(std::begin(s_), std::end(s_), 0.0);
  MakeWeights(n, k);
  SumWeightedPolynomials(k);
  SquareAndIntegrate(n, k);
  SubstituteTwiceXMinusOne(n);
  // For even orders the integrand has the factor (1 + x), so this term is zero in theory; the
  // assignment removes the rounding residue. For n = 2 only x² is left.
  if (n % 2 == 0) w_[1] = 0.0;
  return true;
}

void AnalogLowPassPrototype::Build(int order, Workspace& workspace) {
  // The solver limit is halved because the polynomial below has degree 2n.
  const int limit = std::min(std::min(capacity, OptimumPolynomial::kMaxOrder),
                             workspace.solver.MaxDegree() / 2);
  const int n = LimitOrder(order, limit);
  if (n == cachedCount_) return;
  cachedCount_ = n;
  Reset();

  // |H(s)|^-2 = 1 + L_n(-s^2).
  workspace.polynomial.Solve(n);
  const double* w = workspace.polynomial.Coefficients();
  Complex* c = workspace.solver.Coefficients();
  c[0] = Complex(1.0 + w[0], 0.0);
  for (int j = 1; j <= n; ++j) {
    c[2 * j - 1] = Complex(0.0, 0.0);
    // Replacing the squared frequency by -s² flips the sign of odd terms. Order 1 gives 1 - s²,
    // with roots 1 and -1, of which -1 is kept.
    c[2 * j] = Complex(j % 2 == 1 ? -w[j] : w[j], 0.0);
  }
  if (!workspace.solver.Solve(2 * n, true, true)) return;

  // The left-half-plane roots to the front, in their order.
  Complex* roots = workspace.solver.Roots();
  int kept = 0;
  for (int i = 0; i < 2 * n; ++i) {
    // Roots come in mirrored halves, and only the left one belongs to a stable filter. A root
    // swapped back to position i was already passed over, so none is missed.
    if (roots[i].real() <= 0.0) std::swap(roots[kept++], roots[i]);
  }
  workspace.solver.SortRoots(n);
  AddRoots(*this, n, roots, nullptr);
}

void LowPassBase::Setup(int order, double sampleRate, double cutoff, Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighPassBase::Setup(int order, double sampleRate, double cutoff, Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandPassBase::Setup(int order, double sampleRate, double centre, double width,
                         Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
}

// Centre and width both become fractions of the sample rate, and the result has twice as many
// poles as the prototype.
void BandStopBase::Setup(int order, double sampleRate, double centre, double width,
                         Workspace& workspace) {
  analog_.Build(ClampOrder(order), workspace);
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
}

}  // namespace Legendre
}  // namespace Dsp
