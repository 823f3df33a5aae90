/*
 * Turns a frequency, a sample rate and a shape parameter directly into the coefficients of one
 * second-order section, with no analog prototype or root mapping. The Q designs share a
 * denominator and differ only in their numerators, while the two shelves share a set of gain and
 * slope terms. SetCoefficients takes the denominator first (a0, a1, a2), then the numerator (b0,
 * b1, b2). The pole-zero sections place given roots instead and scale the result afterwards.
 */
#include "dsp/Cookbook.h"

#include <cmath>

namespace Dsp {
namespace Cookbook {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kHalfLn2 = 0.34657359027997264;

struct Angle {
  double w0;
  double cs;
  double sn;
};

Angle AngleOf(double sampleRate, double frequency) {
  // Radians per sample: 12000 Hz at 48000 Hz gives pi / 2, so cs is 0 and sn is 1.
  const double w0 = frequency * kTwoPi / sampleRate;
  return {w0, std::cos(w0), std::sin(w0)};
}

// The denominator every Q design shares.
struct QDesign {
  Angle angle;
  double alpha;
  double a0;
  double a1;
  double a2;
};

QDesign QDesignOf(double sampleRate, double frequency, double q) {
  QDesign d;
  d.angle = AngleOf(sampleRate, frequency);
  // alpha sets the width, and q must not be 0. With sn = 1 and q = 0.5, alpha is 1, giving a0 = 2
  // and a2 = 0.
  d.alpha = d.angle.sn / (q + q);
  d.a0 = 1.0 + d.alpha;
  d.a1 = -2.0 * d.angle.cs;
  d.a2 = 1.0 - d.alpha;
  return d;
}

// The shelf terms: A = 10^(gain/40) and q = 2 sqrt(A) beta.
struct ShelfTerms {
  double a;
  double cs;
  double q;
};

ShelfTerms ShelfTermsOf(double sampleRate, double cutoff, double gainDb, double shelfSlope) {
  const Angle angle = AngleOf(sampleRate, cutoff);
  const double a = std::pow(10.0, gainDb / 40.0);
  // A slope of 1 cancels the gain term and leaves sqrt(2). Steeper slopes make that term negative,
  // and the sum under the root must not fall below 0.
  const double beta =
      (angle.sn / 2.0) * std::sqrt((a + 1.0 / a) * (1.0 / shelfSlope - 1.0) + 2.0);
  return {a, angle.cs, 2.0 * std::sqrt(a) * beta};
}

}  // namespace

void LowPass::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  const double cs = d.angle.cs;
  // At 0 Hz numerator and denominator both sum to 2 - 2 cs, which gives gain 1; at half the sample
  // rate the numerator cancels to 0.
  SetCoefficients(d.a0, d.a1, d.a2, (1.0 - cs) / 2.0, 1.0 - cs, (1.0 - cs) / 2.0);
}

void HighPass::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  const double cs = d.angle.cs;
  SetCoefficients(d.a0, d.a1, d.a2, (1.0 + cs) / 2.0, -(1.0 + cs), (1.0 + cs) / 2.0);
}

void BandPass1::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  // At the centre the gain is b0 / alpha, here q; BandPass2 leaves out the factor q and so peaks
  // at 1.
  SetCoefficients(d.a0, d.a1, d.a2, q * d.alpha, 0.0, -q * d.alpha);
}

void BandPass2::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  SetCoefficients(d.a0, d.a1, d.a2, d.alpha, 0.0, -d.alpha);
}

void BandStop::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  // The numerator has its zeros on the unit circle at exactly w0, so the centre is removed
  // completely whatever q is.
  SetCoefficients(d.a0, d.a1, d.a2, 1.0, -2.0 * d.angle.cs, 1.0);
}

void AllPass::Setup(double sampleRate, double frequency, double q) {
  const QDesign d = QDesignOf(sampleRate, frequency, q);
  // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and changes
  // only the phase.
  SetCoefficients(d.a0, d.a1, d.a2, 1.0 - d.alpha, -2.0 * d.angle.cs, 1.0 + d.alpha);
}

void BandShelf::Setup(double sampleRate, double centre, double gainDb, double bandwidthOctaves) {
  const Angle angle = AngleOf(sampleRate, centre);
  const double a = std::pow(10.0, gainDb / 40.0);
  // The factor w0 / sn makes up for the frequency warping of the digital band. sn is a divisor, so
  // the centre must lie strictly between 0 and half the sample rate.
  const double alpha =
      angle.sn * std::sinh(kHalfLn2 * bandwidthOctaves * angle.w0 / angle.sn);
  // The centre gain is (alpha a) / (alpha / a) = a^2; 6 dB gives a = 1.413 and a gain of 1.995.
  SetCoefficients(1.0 + alpha / a, -2.0 * angle.cs, 1.0 - alpha / a, 1.0 + alpha * a,
                  -2.0 * angle.cs, 1.0 - alpha * a);
}

void LowShelf::Setup(double sampleRate, double cutoff, double gainDb, double shelfSlope) {
  const ShelfTerms t = ShelfTermsOf(sampleRate, cutoff, gainDb, shelfSlope);
  const double a = t.a;
  const double cs = t.cs;
  // At 0 Hz the sums are 4 a^2 (1 - cs) over 4 (1 - cs), so the gain is a^2; at half the sample
  // rate they are equal.
  SetCoefficients((a + 1.0) + (a - 1.0) * cs + t.q, -2.0 * ((a - 1.0) + (a + 1.0) * cs),
                  (a + 1.0) + (a - 1.0) * cs - t.q, a * ((a + 1.0) - (a - 1.0) * cs + t.q),
                  2.0 * a * ((a - 1.0) - (a + 1.0) * cs), a * ((a + 1.0) - (a - 1.0) * cs - t.q));
}

void HighShelf::Setup(double sampleRate, double cutoff, double gainDb, double shelfSlope) {
  const ShelfTerms t = ShelfTermsOf(sampleRate, cutoff, gainDb, shelfSlope);
  const double a = t.a;
  const double cs = t.cs;
  // The low shelf mirrored in frequency: cs changes sign, and so do the two middle coefficients.
  SetCoefficients((a + 1.0) - (a - 1.0) * cs + t.q, 2.0 * ((a - 1.0) - (a + 1.0) * cs),
                  (a + 1.0) - (a - 1.0) * cs - t.q, a * ((a + 1.0) + (a - 1.0) * cs + t.q),
                  -2.0 * a * ((a - 1.0) + (a + 1.0) * cs), a * ((a + 1.0) + (a - 1.0) * cs - t.q));
}

}  // namespace Cookbook

namespace PoleZero {

void OnePole::Setup(double scale, double pole, double zero) {
  SetOnePole(Complex(pole, 0.0), Complex(zero, 0.0));
  // Scaling comes after the roots are placed because it works on the coefficients they produce.
  ApplyScale(scale);
}

void TwoPole::Setup(double scale, double poleRadius, double poleAngle, double zeroRadius,
                    double zeroAngle) {
  // Radius 0.9 at angle pi / 2 gives the poles 0.9i and -0.9i. A pole radius below 1 is needed for
  // a stable section.
  const Complex pole(poleRadius * std::cos(poleAngle), poleRadius * std::sin(poleAngle));
  const Complex zero(zeroRadius * std::cos(zeroAngle), zeroRadius * std::sin(zeroAngle));
  SetTwoPole(pole, zero, std::conj(pole), std::conj(zero));
  ApplyScale(scale);
}

}  // namespace PoleZero
}  // namespace Dsp
