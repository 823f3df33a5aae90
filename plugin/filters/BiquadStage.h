// One second-order section in direct form I, with its design and magnitude response.
#pragma once

#include "plugin/filters/BiquadDesigns.h"

class BiquadStage {
 public:
  BiquadStage() = default;

  // Stores the kind and designs raw and normalised coefficients (a kind outside 0..21
  // leaves them zero: the stage then outputs only its 1e-24 offset).
  void Design(int kind, double f, double gainDb, double q, double fs);
  // Magnitude in dB of the saved coefficients at f; a negative f first saves the current
  // raw coefficients and evaluates them at |f|.
  double MagnitudeDb(double f, double fs);
  // Copies raw and normalised coefficients and the kind; history and saved coefficients stay.
  static void CopyDesign(BiquadStage& destination, const BiquadStage& source);

  // One direct-form-I step with the 1e-24 offsets on input and output.
  double Tick(double x) {
    const double in = x + 1e-24;
    const double y = mNorm.b0 * in + mNorm.b1 * mX1 + mNorm.b2 * mX2 - mNorm.a1 * mY1 - mNorm.a2 * mY2 + 1e-24;
    mX2 = mX1;
    mX1 = in;
    mY2 = mY1;
    mY1 = y;
    mLastInput = in;
    mLastOutput = y;
    return y;
  }

  // One sample through the stage; the double-rate kinds run two steps per sample.
  double Process(double x) {
    if (mKind == kBiquadLowPassDoubleRate) {
      const double y = Tick(x);
      Tick(0.0);
      return 2.0 * y;
    }
    if (mKind == kBiquadFirstOrderLowPassDoubleRate) {
      Tick(x);
      return Tick(x);
    }
    return Tick(x);
  }

  void ClearHistory();
  // False once a non-finite sample has reached the history (it would stay there for good).
  bool HasFiniteHistory() const;

  int GetKind() const { return mKind; }
  const BiquadCoefficients& GetRaw() const { return mRaw; }
  // Normalised coefficients (a0 is 1 after a design with a non-zero raw a0).
  const BiquadCoefficients& GetNormalised() const { return mNorm; }
  double GetLastInput() const { return mLastInput; }
  double GetLastOutput() const { return mLastOutput; }

 private:
  double mX1 = 0.0;
  double mX2 = 0.0;
  double mLastInput = 0.0;
  double mY1 = 0.0;
  double mY2 = 0.0;
  double mLastOutput = 0.0;
  BiquadCoefficients mRaw;
  BiquadCoefficients mSaved;
  BiquadCoefficients mNorm;
  int mKind = 0;
};
