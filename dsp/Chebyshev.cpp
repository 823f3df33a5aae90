/*
 * Computes the poles and zeros of Chebyshev filters and turns them into digital sections. A Setup
 * call clamps the order, has the analog prototype build its roots at a normalized cutoff, then
 * maps them to digital roots at frequencies given as fractions of the sample rate and hands the
 * result to the section chain. Prototypes remember their last arguments and skip the rebuild when
 * these repeat, so moving only a cutoff costs just the mapping. The shelves of both types share
 * one prototype, and band shelves also replace the reference gain between mapping and making
 * sections.
 */
#include "dsp/Chebyshev.h"

#include <cmath>

namespace Dsp {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn10 = 2.30258509299404568402;

// The inverse hyperbolic sine of 1 / eps, divided by the order.
double EllipseAngle(double eps, int order) {
  // Uses asinh(x) = ln(x + sqrt(x^2 + 1)). With eps = 1 and order 2 this is 0.8814 / 2 = 0.4407.
  // eps must not be 0.
  return std::log(1.0 / eps + std::sqrt((1.0 / eps) * (1.0 / eps) + 1.0)) / order;
}

// A band shelf has gain 1 at the far end from its centre.
void SetBandShelfNormal(RootLayout& digital, double centre, double sampleRate) {
  // Picks the band end farther from the centre: 1000 Hz at 48000 Hz is 0.021, so the reference is
  // pi (half the sample rate); from a quarter of the sample rate upward it is 0 Hz.
  digital.SetNormal(centre / sampleRate < 0.25 ? kPi : 0.0, 1.0);
}

}  // namespace

void ChebyshevShelfPrototype::Build(int order, double gainDb, double r) {
  const int n = LimitOrder(order, capacity);
  // All three arguments form the key, since each one moves the roots.
  if (n == cachedCount_ && r == cachedR_ && gainDb == cachedGainDb_) return;
  cachedGainDb_ = gainDb;
  cachedCount_ = n;
  Reset();
  cachedR_ = r;

  const double g = -gainDb;
  const double bigG = std::pow(10.0, gainDb / -20.0);
  // The ripple is capped at the size of the gain and then takes the sign of g, so gb lies between
  // bigG and 1. For gainDb = 6 and r = 1: g = -6, the ripple is -1, bigG = 0.501 and gb =
  // 10^(-5/20) = 0.562.
  double rippleDb = std::fabs(gainDb) < r ? std::fabs(gainDb) : r;
  if (g < 0.0) rippleDb = -rippleDb;
  const double gb = std::pow(10.0, (g - rippleDb) / 20.0);
  const double g0 = std::pow(1.0, 1.0 / n);
  // When the ripple takes up the whole gain, gb is exactly 1 and the quotient would divide by
  // zero, hence the other form. Otherwise numerator and denominator have the same sign, for boost
  // and for cut; the example above gives eps = 0.308.
  const double eps = gb != 1.0 ? std::sqrt((bigG * bigG - gb * gb) / (gb * gb - 1.0)) : bigG - 1.0;
  const double root = std::sqrt(1.0 + 1.0 / (eps * eps));
  const double beta = std::pow(bigG / eps + gb * root, 1.0 / n);
  // u sets the ellipse of the poles and v that of the zeros; both ellipses use the same angles
  // below.
  const double u = std::log(beta / g0);
  const double v = std::log(std::pow(1.0 / eps + root, 1.0 / n));

  // One angle per conjugate pair: order 4 uses 22.5 and 67.5 degrees. An odd order leaves the
  // angle of 90 degrees, where the cosine is 0 and the root is real, for the single added after
  // the loop.
  for (int i = 1; i <= n / 2; ++i) {
    const double theta = (2 * i - 1) * kPi / (2 * n);
    const double sn = std::sin(theta);
    const double cs = std::cos(theta);
    AddConjugatePairs(Complex(-sn * std::sinh(u), cs * std::cosh(u)),
                      Complex(-sn * std::sinh(v), cs * std::cosh(v)));
  }
  if (n % 2 == 1) AddSingle(Complex(-std::sinh(u), 0.0), Complex(-std::sinh(v), 0.0));
}

namespace ChebyshevI {

void AnalogLowPassPrototype::Build(int order, double rippleDb) {
  const int n = LimitOrder(order, capacity);
  if (n == cachedCount_ && rippleDb == cachedRippleDb_) return;
  cachedRippleDb_ = rippleDb;
  cachedCount_ = n;
  Reset();

  // The exponential is a power of ten, so eps = sqrt(10^(ripple/10) - 1): 1 dB gives 0.509. The
  // ripple must be above 0, as eps is a divisor in EllipseAngle.
  const double eps = std::sqrt(1.0 / std::exp(-0.1 * rippleDb * kLn10) - 1.0);
  const double nu = EllipseAngle(eps, n);
  // The minus sign puts the poles in the left half plane, since the cosines in the loop are
  // positive.
  const double s = -std::sinh(nu);
  const double c = std::cosh(nu);
  for (int i = 0; i < n / 2; ++i) {
    // Order 4 gives k = -3 and -1; order 3 gives only -2, and its k = 0 is the real pole added
    // below.
    const int k = 2 * i + 1 - n;
    const double theta = k * kPi / (2 * n);
    AddConjugatePairs(Complex(s * std::cos(theta), c * std::sin(theta)), InfiniteRoot());
  }
  if (n % 2 == 1) {
    AddSingle(Complex(s, 0.0), InfiniteRoot());
    // Both branches set the reference because one object can be rebuilt with an order of the other
    // parity. For an even order, 1 dB of ripple gives 0.891.
    SetNormal(0.0, 1.0);
  } else {
    // An even order starts at the bottom of the ripple.
    SetNormal(0.0, std::pow(10.0, -rippleDb / 20.0));
  }
}

void LowPassBase::Setup(int order, double sampleRate, double cutoff, double rippleDb) {
  analog_.Build(ClampOrder(order), rippleDb);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighPassBase::Setup(int order, double sampleRate, double cutoff, double rippleDb) {
  analog_.Build(ClampOrder(order), rippleDb);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandPassBase::Setup(int order, double sampleRate, double centre, double width,
                         double rippleDb) {
  analog_.Build(ClampOrder(order), rippleDb);
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
}

void BandStopBase::Setup(int order, double sampleRate, double centre, double width,
                         double rippleDb) {
  analog_.Build(ClampOrder(order), rippleDb);
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
}

void LowShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb,
                         double rippleDb) {
  analog_.Build(ClampOrder(order), gainDb, rippleDb);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb,
                          double rippleDb) {
  analog_.Build(ClampOrder(order), gainDb, rippleDb);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandShelfBase::Setup(int order, double sampleRate, double centre, double width,
                          double gainDb, double rippleDb) {
  analog_.Build(ClampOrder(order), gainDb, rippleDb);
  // MapPrototype is not used here: it would make the sections straight after mapping, before the
  // far-end reference is in place.
  BandPassMapping(centre / sampleRate, width / sampleRate).Map(analog_, digital_);
  SetBandShelfNormal(digital_, centre, sampleRate);
  chain_.SetLayout(digital_);
}

}  // namespace ChebyshevI

namespace ChebyshevII {

void AnalogLowPassPrototype::Build(int order, double stopBandDb) {
  const int n = LimitOrder(order, capacity);
  if (n == cachedCount_ && stopBandDb == cachedStopBandDb_) return;
  cachedStopBandDb_ = stopBandDb;
  cachedCount_ = n;
  Reset();

  // 20 dB gives sqrt(1 / 99) = 0.1005; a deeper stop band gives a smaller eps. The value must be
  // above 0 dB.
  const double eps = std::sqrt(1.0 / (std::exp(0.1 * stopBandDb * kLn10) - 1.0));
  const double nu = EllipseAngle(eps, n);
  const double s = -std::sinh(nu);
  const double c = std::cosh(nu);
  const double phi = kPi / (2 * n);
  for (int k = 1; k <= n - 1; k += 2) {
    const double a = s * std::cos((k - n) * phi);
    const double b = c * std::sin((k - n) * phi);
    const double d = a * a + b * b;
    AddConjugatePairs(Complex(a / d, b / d), Complex(0.0, 1.0 / std::cos(k * phi)));
  }
  // For an odd order k = n would make the cosine 0, so that zero is at infinity and its pole is
  // real. The reference from the constructor stays, as a type II response has gain 1 at 0 for even
  // orders too.
  if (n % 2 == 1) AddSingle(Complex(1.0 / s, 0.0), InfiniteRoot());
}

void LowPassBase::Setup(int order, double sampleRate, double cutoff, double stopBandDb) {
  analog_.Build(ClampOrder(order), stopBandDb);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighPassBase::Setup(int order, double sampleRate, double cutoff, double stopBandDb) {
  analog_.Build(ClampOrder(order), stopBandDb);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandPassBase::Setup(int order, double sampleRate, double centre, double width,
                         double stopBandDb) {
  analog_.Build(ClampOrder(order), stopBandDb);
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
}

void BandStopBase::Setup(int order, double sampleRate, double centre, double width,
                         double stopBandDb) {
  analog_.Build(ClampOrder(order), stopBandDb);
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
}

void LowShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb,
                         double stopBandDb) {
  analog_.Build(ClampOrder(order), gainDb, stopBandDb);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void HighShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb,
                          double stopBandDb) {
  analog_.Build(ClampOrder(order), gainDb, stopBandDb);
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void BandShelfBase::Setup(int order, double sampleRate, double centre, double width,
                          double gainDb, double stopBandDb) {
  analog_.Build(ClampOrder(order), gainDb, stopBandDb);
  BandPassMapping(centre / sampleRate, width / sampleRate).Map(analog_, digital_);
  SetBandShelfNormal(digital_, centre, sampleRate);
  chain_.SetLayout(digital_);
}

}  // namespace ChebyshevII
}  // namespace Dsp
