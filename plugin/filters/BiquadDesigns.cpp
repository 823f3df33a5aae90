/*
 * Turns a filter kind, frequency, gain, Q and sample rate into the raw coefficients of one
 * section. DesignBiquadCoefficients turns away unknown kinds, then Compute converts the frequency
 * into the unit each design family works in and calls that family's function. The functions share
 * no mutable state, so a result depends on the arguments alone. a0 is often not 1, which leaves
 * normalising to the caller. Settings that end in NaN or infinity are caught at the end and
 * replaced by a section that passes the signal unchanged.
 */
#include "plugin/filters/BiquadDesigns.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNeperPerDb = 0.11512925464970228;  // ln(10) / 20

// One fixed point of the correction curve. Rows must rise strictly, because QCorrectionFactor
// searches upward and divides by the distance between neighbours, and the last row must equal
// kQCorrectionRows - 1 or that search would run off the array.
struct QCorrectionAnchor {
  int row;
  double factor;
};

// Measured rows of the correction table; the rows between follow a straight line,
// rounded to three decimals like the table itself.
constexpr QCorrectionAnchor kQCorrectionAnchors[] = {
    {0, 0.951},     {100, 0.951},   {1000, 0.953},  {2000, 0.959},  {4990, 0.984},  {8000, 1.023},
    {10000, 1.056}, {15000, 1.191}, {20000, 1.540}, {21000, 1.681}, {22040, 1.886},
};

bool AllFinite(const BiquadCoefficients& c) {
  return std::isfinite(c.a0) && std::isfinite(c.a1) && std::isfinite(c.a2) && std::isfinite(c.b0) &&
         std::isfinite(c.b1) && std::isfinite(c.b2);
}

BiquadCoefficients Unity() {
  BiquadCoefficients c;
  c.a0 = 1.0;
  c.b0 = 1.0;
  return c;
}

// Bilinear-transform designs around the centre w, in radians per sample. a is the square root of
// the linear gain, since the peak divides alpha * a by alpha / a and so reaches a * a at its
// centre: 12 dB gives a = 1.995 and a peak of 3.98. The shelves reach a * a on their raised side;
// the remaining kinds ignore gainDb.
BiquadCoefficients Cookbook(int kind, double w, double gainDb, double q) {
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a = std::pow(10.0, gainDb / 40.0);
  const double shelfAlpha = 2.0 * std::sqrt(a) * alpha;
  BiquadCoefficients r;
  switch (kind) {
    case kBiquadPeaking:
      r = {1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a};
      break;
    case kBiquadHighPass:
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0};
      break;
    case kBiquadLowPass:
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0};
      break;
    case kBiquadHighShelf:
      r.b0 = a * ((a + 1.0) + (a - 1.0) * c + shelfAlpha);
      r.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
      r.b2 = a * ((a + 1.0) + (a - 1.0) * c - shelfAlpha);
      r.a0 = (a + 1.0) - (a - 1.0) * c + shelfAlpha;
      r.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
      r.a2 = (a + 1.0) - (a - 1.0) * c - shelfAlpha;
      break;
    case kBiquadLowShelf:
      r.b0 = a * ((a + 1.0) - (a - 1.0) * c + shelfAlpha);
      r.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
      r.b2 = a * ((a + 1.0) - (a - 1.0) * c - shelfAlpha);
      r.a0 = (a + 1.0) + (a - 1.0) * c + shelfAlpha;
      r.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
      r.a2 = (a + 1.0) + (a - 1.0) * c - shelfAlpha;
      break;
    case kBiquadBandPassPeakQ:
      // sin(w) / 2 equals alpha * q, so the gain at the centre is q, while kBiquadBandPass peaks
      // at 1.
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, std::sin(w) / 2.0, 0.0, -std::sin(w) / 2.0};
      break;
    case kBiquadBandPass:
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, alpha, 0.0, -alpha};
      break;
    case kBiquadNotch:
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, 1.0, -2.0 * c, 1.0};
      break;
    case kBiquadAllPass:
      // The numerator is the denominator in reverse order, which holds the magnitude at 1 and
      // changes only the phase.
      r = {1.0 + alpha, -2.0 * c, 1.0 - alpha, 1.0 - alpha, -2.0 * c, 1.0 + alpha};
      break;
    default:
      break;
  }
  return r;
}

// Gains of a section with a prescribed gain at the Nyquist frequency: reference G0, peak
// G, band-edge GB (squared), Nyquist G1, centre w and bandwidth dw (all in radians).
struct NyquistGains {
  double g0;
  double g;
  double gbSquared;
  double g1;
  double w;
  double dw;
  double f;  // |G^2 - GB^2|, after any replacement
};

// Solves a section from its gains at DC, centre, band edges and Nyquist. The b terms sum to 4 * g0
// * w2 and the a terms to 4 * w2 at DC; with alternating signs they give 4 * g1 and 4 at Nyquist,
// so both end gains hold whatever a and b are. g00, f11 and f are divisors and must not be zero.
BiquadCoefficients NyquistGainCore(const NyquistGains& n) {
  const double g0 = n.g0, g = n.g, gb2 = n.gbSquared, g1 = n.g1;
  const double g00 = std::fabs(g * g - g0 * g0);
  const double g11 = std::fabs(g * g - g1 * g1);
  const double f00 = std::fabs(gb2 - g0 * g0);
  const double f11 = std::fabs(gb2 - g1 * g1);
  const double g01 = std::fabs(g * g - g0 * g1);
  const double f01 = std::fabs(gb2 - g0 * g1);
  const double f = n.f;
  const double tanHalf = std::tan(n.w / 2.0);
  const double w2 = std::sqrt(g11 / g00) * tanHalf * tanHalf;
  const double dw = (1.0 + std::sqrt(f00 / f11) * w2) * std::tan(n.dw / 2.0);
  const double c = f11 * dw * dw - 2.0 * w2 * (f01 - std::sqrt(f00 * f11));
  const double d = 2.0 * w2 * (g01 - std::sqrt(g00 * g11));
  const double a = std::sqrt((c + d) / f);
  const double b = std::sqrt((g * g * c + gb2 * d) / f);
  BiquadCoefficients r;
  r.b0 = g1 + g0 * w2 + b;
  r.b1 = -2.0 * (g1 - g0 * w2);
  r.b2 = g1 + g0 * w2 - b;
  r.a0 = 1.0 + w2 + a;
  r.a1 = -2.0 * (1.0 - w2);
  r.a2 = 1.0 + w2 - a;
  return r;
}

BiquadCoefficients NyquistPeaking(double w, double gainDb, double q, double k) {
  // At 0 dB the peak would equal the reference gain and g00 in the core would be zero, so gains
  // closer to zero than 0.001 dB, of either sign, become +0.001 dB.
  const double gain = std::fabs(gainDb) < 0.001 ? 0.001 : gainDb;
  const double g = std::pow(10.0, gain / 20.0);
  const double qk = k * q;
  const double distance = (w * w - kPi * kPi) * (w * w - kPi * kPi);
  // Magnitude of the analogue peak at the Nyquist frequency. It lies between 1 and g, which puts
  // gb2 between g and g * g.
  const double g1 =
      std::sqrt((distance + w * w * kPi * kPi * g / (qk * qk)) / (distance + w * w * kPi * kPi / (qk * qk * g)));
  const double gb2 = g * g1;
  // A boost makes both differences negative and a cut makes both positive, so their ratio can go
  // under the root.
  const double dw = std::sqrt((gb2 - g * g) / (1.0 - gb2)) * w / (qk * std::sqrt(g));
  return NyquistGainCore({1.0, g, gb2, g1, w, dw, std::fabs(g * g - gb2)});
}

// Band-pass (g0 0, g 1) and notch (g0 1, g 0) with the band edges at half power.
BiquadCoefficients NyquistBand(double w, double q, double k, double g0, double g) {
  const double gb2 = 0.5;
  const double dw = 2.0 * std::atan(std::sin(w / 2.0) / (q * k));
  double f = std::fabs(g * g - gb2);
  if (f < 0.001) f = 1.0;
  const double f00 = std::fabs(gb2 - g0 * g0);
  const double distance = (w * w - kPi * kPi) * (w * w - kPi * kPi);
  const double spread = f00 * kPi * kPi * dw * dw / f;
  // For the band-pass this is spread / (spread + distance), which nears 1 as the centre approaches
  // Nyquist; for the notch it is distance / (spread + distance), which nears 0.
  const double g1Squared = (spread * g * g + g0 * g0 * distance) / (spread + distance);
  return NyquistGainCore({g0, g, gb2, std::sqrt(g1Squared), w, dw, f});
}

// Pole pair matched to an analog pole pair of quality q at normalised frequency v.
BiquadCoefficients MatchedPoles(double v, double q) {
  BiquadCoefficients r;
  // The analogue poles are mapped by z = exp(s), so the frequency axis is not warped. Above q =
  // 0.5 the pair is complex and needs cos; below it the poles are real and need cosh. At exactly
  // 0.5 the root is zero and both poles sit at e.
  const double e = std::exp(-kPi * v / (2.0 * q));
  const double fourQ2 = 4.0 * q * q;
  if (fourQ2 > 1.0) {
    r.a1 = -2.0 * e * std::cos(std::sqrt(std::max(0.0, 1.0 - 1.0 / fourQ2)) * kPi * v);
  } else {
    r.a1 = -2.0 * e * std::cosh(std::sqrt(std::max(0.0, 1.0 / fourQ2 - 1.0)) * kPi * v);
  }
  r.a2 = e * e;
  r.a0 = 1.0;
  return r;
}

struct MatchTerms {
  double p0, p1, a0, r, r2;
};

// Expresses the squared magnitude of the pole polynomial through p1, the squared sine of half the
// centre angle. r is its value at the centre, r2 its slope with respect to p1, and a0 its value at
// DC; Matched derives the numerator from these.
MatchTerms MatchedTerms(const BiquadCoefficients& poles, double v) {
  const double s = std::sin(kPi * v / 2.0);
  MatchTerms t;
  t.p1 = s * s;
  t.p0 = 1.0 - t.p1;
  const double sum = 1.0 + poles.a1 + poles.a2;
  const double diff = 1.0 - poles.a1 + poles.a2;
  t.a0 = sum * sum;
  const double a1 = diff * diff;
  const double a2 = -4.0 * poles.a2;
  t.r = t.a0 * t.p0 + a1 * t.p1 + 4.0 * a2 * t.p0 * t.p1;
  t.r2 = -t.a0 + a1 + 4.0 * (t.p0 - t.p1) * a2;
  return t;
}

BiquadCoefficients Matched(int kind, double v, double gainDb, double q) {
  if (kind == kBiquadMatchedPeaking) {
    const double g = std::pow(10.0, gainDb / 20.0);
    // Scaling q by sqrt(g) narrows the poles for a boost and widens them for a cut: q = 1 at -12
    // dB gives about 0.5.
    BiquadCoefficients r = MatchedPoles(v, q * std::sqrt(std::max(0.0, g)));
    const MatchTerms t = MatchedTerms(r, v);
    const double sum = 1.0 + r.a1 + r.a2;
    // Scaling value and slope alike makes the gain g at the centre with zero slope there, so the
    // peak sits exactly on the frequency. Using t.a0 unscaled below keeps the gain at DC at 1.
    const double r1 = t.r * g * g;
    const double r2 = t.r2 * g * g;
    const double b2Term = (r1 - r2 * t.p1 - t.a0) / (4.0 * t.p1 * t.p1);
    const double b1Term = std::max(0.0, r2 + t.a0 + 4.0 * (t.p1 - t.p0) * b2Term);
    r.b1 = (sum - std::sqrt(b1Term)) / 2.0;
    const double w = sum - r.b1;
    r.b0 = (w + std::sqrt(std::max(0.0, w * w + b2Term))) / 2.0;
    r.b2 = -b2Term / (4.0 * r.b0);
    return r;
  }
  BiquadCoefficients r = MatchedPoles(v, q);
  const MatchTerms t = MatchedTerms(r, v);
  const double sum = 1.0 + r.a1 + r.a2;
  switch (kind) {
    case kBiquadMatchedHighPass:
      // Both zeros sit at DC, and the factor q makes the gain at the centre q, so 0.707 gives -3
      // dB.
      r.b0 = std::sqrt(std::max(0.0, t.r)) * q / (4.0 * t.p1);
      r.b2 = r.b0;
      r.b1 = -2.0 * r.b0;
      break;
    case kBiquadMatchedLowPass: {
      // Two conditions, gain 1 at DC and gain q at the centre, fix b0 and b1, so b2 can stay 0.
      const double b1Term = std::max(0.0, (t.r * q * q - t.a0 * t.p0) / t.p1);
      r.b0 = (std::sqrt(b1Term) + sum) / 2.0;
      r.b1 = sum - r.b0;
      r.b2 = 0.0;
      break;
    }
    default: {  // matched band-pass
      // Matches value and slope at the centre for a gain of 1; b2 = -b0 - b1 then forces the gain
      // at DC to 0.
      const double b2Term = (t.r - t.r2 * t.p1) / (4.0 * t.p1 * t.p1);
      const double b1Term = std::max(0.0, t.r2 + 4.0 * (t.p1 - t.p0) * b2Term);
      r.b1 = -std::sqrt(b1Term) / 2.0;
      r.b0 = (std::sqrt(std::max(0.0, r.b1 * r.b1 + b2Term)) - r.b1) / 2.0;
      r.b2 = -r.b0 - r.b1;
      break;
    }
  }
  return r;
}

// m is the cotangent of half the cutoff angle. At a quarter of the sample rate m is 1, so a1 is 0
// and b0 is 0.5. The double-rate kind also takes the low-pass branch.
BiquadCoefficients FirstOrder(int kind, double m) {
  const double l = m + 1.0;
  BiquadCoefficients r;
  r.a0 = 1.0;
  r.a1 = (1.0 - m) / l;
  if (kind == kBiquadFirstOrderHighPass) {
    r.b0 = m / l;
    r.b1 = -m / l;
  } else {
    r.b0 = 1.0 / l;
    r.b1 = 1.0 / l;
  }
  return r;
}

BiquadCoefficients LowPassDoubleRate(double w, double q) {
  // Half the angle, because BiquadStage::Process steps this kind twice per sample.
  const double c = std::cos(w / 2.0);
  const double alpha = std::sin(w / 2.0) / (2.0 * q);
  return {1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0};
}

BiquadCoefficients UnityAtFrequency(double f, double fs) {
  double m = 1.0 / std::tan(kPi * f / fs);
  // The section is b0 / a0 = 1 at any frequency; keep it so where tan has no finite inverse.
  if (!std::isfinite(m) || m == 0.0) m = 1.0;
  BiquadCoefficients r;
  r.b0 = m;
  r.a0 = m;
  return r;
}

BiquadCoefficients Compute(int kind, double f, double gainDb, double q, double fs) {
  // 12 kHz at 48 kHz gives w = pi / 2 and v = 0.5.
  const double w = 2.0 * kPi * f / fs;
  const double v = f / (fs / 2.0);
  switch (kind) {
    case kBiquadPeaking:
    case kBiquadHighPass:
    case kBiquadLowPass:
    case kBiquadHighShelf:
    case kBiquadLowShelf:
    case kBiquadBandPassPeakQ:
    case kBiquadBandPass:
    case kBiquadNotch:
    case kBiquadAllPass:
      return Cookbook(kind, w, gainDb, q);
    case kBiquadNyquistPeaking:
      return NyquistPeaking(w, gainDb, q, QCorrectionFactor(QCorrectionRow(f, fs)));
    case kBiquadNyquistBandPass:
      return NyquistBand(w, q, QCorrectionFactor(QCorrectionRow(f, fs)), 0.0, 1.0);
    case kBiquadNyquistNotch:
      return NyquistBand(w, q, QCorrectionFactor(QCorrectionRow(f, fs)), 1.0, 0.0);
    case kBiquadLowPassDoubleRate:
      return LowPassDoubleRate(w, q);
    case kBiquadFirstOrderHighPass:
    case kBiquadFirstOrderLowPass:
      return FirstOrder(kind, 1.0 / std::tan(kPi * f / fs));
    case kBiquadFirstOrderLowPassDoubleRate:
      return FirstOrder(kind, 1.0 / std::tan(kPi * f / (2.0 * fs)));
    case kBiquadUnity:
      return UnityAtFrequency(f, fs);
    case kBiquadMatchedPeaking:
    case kBiquadMatchedHighPass:
    case kBiquadMatchedLowPass:
    case kBiquadMatchedBandPass:
      return Matched(kind, v, gainDb, q);
    case kBiquadGain: {
      BiquadCoefficients r;
      r.b0 = GainFromDb(gainDb);
      r.a0 = 1.0;
      return r;
    }
    default:
      return BiquadCoefficients();
  }
}

}  // namespace

BiquadCoefficients DesignBiquadCoefficients(int kind, double f, double gainDb, double q, double fs) {
  if (kind < 0 || kind >= kBiquadKindCount) return BiquadCoefficients();
  const BiquadCoefficients c = Compute(kind, f, gainDb, q, fs);
  // The check covers each kind: q = 0 makes alpha infinite in the peaking design, for example, and
  // ends here as unity.
  return AllFinite(c) ? c : Unity();
}

int QCorrectionRow(double f, double fs) {
  // Rescaling to 44.1 kHz lets one table serve other rates: 1000 Hz at 48 kHz becomes 918.75, less
  // 10 is 908.75, so row 908.
  const double position = f / fs * 44100.0 - 10.0;
  if (!(position >= 1.0)) return 0;  // also NaN
  // Must precede the cast, as converting a double too large for int is undefined.
  if (position >= kQCorrectionRows - 1) return kQCorrectionRows - 1;
  return static_cast<int>(position);
}

double QCorrectionFactor(int row) {
  row = std::min(std::max(row, 0), kQCorrectionRows - 1);
  // Starting at the second anchor gives even row 0 a lower neighbour. Row 8500 lies a quarter of
  // the way from 1.023 to 1.056, which is 1.03125 and rounds to 1.031.
  const QCorrectionAnchor* upper = kQCorrectionAnchors + 1;
  while (upper->row < row) ++upper;
  const QCorrectionAnchor* lower = upper - 1;
  const double t = static_cast<double>(row - lower->row) / (upper->row - lower->row);
  const double factor = lower->factor + (upper->factor - lower->factor) * t;
  return std::round(factor * 1000.0) / 1000.0;
}

double GainFromDb(double gainDb) {
  if (gainDb <= -144.0) return 0.0;
  return std::exp(gainDb * kNeperPerDb);
}
