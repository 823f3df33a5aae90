// Coefficient designs of one second-order (or first-order) section, by kind.
#pragma once

// Raw coefficients of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct BiquadCoefficients {
  double a0 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double b0 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
};

enum BiquadKind {
  kBiquadPeaking = 0,
  kBiquadHighPass = 1,
  kBiquadLowPass = 2,
  kBiquadHighShelf = 3,
  kBiquadLowShelf = 4,
  kBiquadBandPassPeakQ = 5,
  kBiquadBandPass = 6,
  kBiquadNotch = 7,
  kBiquadAllPass = 8,
  kBiquadNyquistPeaking = 9,
  kBiquadNyquistBandPass = 10,
  kBiquadNyquistNotch = 11,
  kBiquadLowPassDoubleRate = 12,
  kBiquadFirstOrderHighPass = 13,
  kBiquadFirstOrderLowPass = 14,
  kBiquadFirstOrderLowPassDoubleRate = 15,
  kBiquadUnity = 16,
  kBiquadMatchedPeaking = 17,
  kBiquadMatchedHighPass = 18,
  kBiquadMatchedLowPass = 19,
  kBiquadMatchedBandPass = 20,
  kBiquadGain = 21,
};

constexpr int kBiquadKindCount = 22;
// Rows of the Q correction table of the Nyquist-gain designs (kinds 9 to 11).
constexpr int kQCorrectionRows = 22041;

// Raw coefficients of a kind at frequency f (Hz), gain (dB), Q and sample rate fs. A kind
// outside 0..21 gives all zeros. A degenerate Nyquist-gain design (kinds 9 to 11: a
// negative radicand or zero divisor at extreme settings) gives the unity section.
BiquadCoefficients DesignBiquadCoefficients(int kind, double f, double gainDb, double q, double fs);

// Row of the Q correction table for frequency f at rate fs (0 .. 22040).
int QCorrectionRow(double f, double fs);
// Correction factor of a row (rows outside the table are clamped to it).
double QCorrectionFactor(int row);

// Linear gain of a dB value; 0 at -144 dB and below.
double GainFromDb(double gainDb);
