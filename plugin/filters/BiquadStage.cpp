/*
 * Designs a section, divides it by a0 for the sample loop and computes its response in dB. The
 * coefficients in use, the saved copy that MagnitudeDb reads and the sample history are separate,
 * so a redesign leaves the last two alone.
 */
#include "plugin/filters/BiquadStage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// |sum c_k z^-k|^2 on the unit circle, from p = 4 sin^2(w / 2).
double SquaredMagnitude(double c0, double c1, double c2, double p) {
  const double sum = c0 + c1 + c2;
  // The floor keeps log10 finite where the response has a zero: 1, 2, 1 at Nyquist (p = 4) gives
  // 0, which then reads as -240 dB.
  return std::max((c0 * c2 * p - ((c0 + c2) * c1 + 4.0 * c0 * c2)) * p + sum * sum, 1e-24);
}

}  // namespace

void BiquadStage::Design(int kind, double f, double gainDb, double q, double fs) {
  mKind = kind;
  mRaw = DesignBiquadCoefficients(kind, f, gainDb, q, fs);
  mNorm = BiquadCoefficients();
  mNorm.a0 = 1.0;
  if (std::fabs(mRaw.a0) > 0.0) {
    mNorm.a1 = mRaw.a1 / mRaw.a0;
    mNorm.a2 = mRaw.a2 / mRaw.a0;
    mNorm.b0 = mRaw.b0 / mRaw.a0;
    mNorm.b1 = mRaw.b1 / mRaw.a0;
    mNorm.b2 = mRaw.b2 / mRaw.a0;
  }
}

double BiquadStage::MagnitudeDb(double f, double fs) {
  // An f of 0 is not negative, so it reads the copy saved earlier.
  if (f < 0.0) {
    mSaved = mRaw;
    f = -f;
  }
  // These kinds are designed for twice the rate, so f / fs has to halve.
  if (mKind == kBiquadLowPassDoubleRate || mKind == kBiquadFirstOrderLowPassDoubleRate) f /= 2.0;
  const double s = std::sin(kPi * f / fs);
  const double p = 4.0 * s * s;
  const double numerator = SquaredMagnitude(mSaved.b0, mSaved.b1, mSaved.b2, p);
  const double denominator = SquaredMagnitude(mSaved.a0, mSaved.a1, mSaved.a2, p);
  return 10.0 * std::log10(numerator) - 10.0 * std::log10(denominator);
}

void BiquadStage::CopyDesign(BiquadStage& destination, const BiquadStage& source) {
  destination.mRaw = source.mRaw;
  destination.mNorm = source.mNorm;
  destination.mKind = source.mKind;
}

bool BiquadStage::HasFiniteHistory() const {
  // Any NaN or infinity makes the sum non-finite.
  return std::isfinite(mX1 + mX2 + mY1 + mY2);
}

void BiquadStage::ClearHistory() {
  mX1 = mX2 = mLastInput = 0.0;
  mY1 = mY2 = mLastOutput = 0.0;
}
