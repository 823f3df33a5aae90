/*
 * Checks biquad designs by running an impulse through each kind and comparing its level at DC, at
 * f and at the Nyquist frequency with values worked out from analog prototypes or plain gain
 * rules. KindCases feeds these rows to the parametrised test, which also holds MagnitudeDb against
 * the measured levels. The edge tests pin behaviour at the limits of gain, kind and frequency,
 * along with snapshots and copied designs. The last two tests cover the Q correction table that
 * the Nyquist formulas here rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "TiltTestSignals.h"
#include "plugin/filters/BiquadStage.h"

namespace {

using tilt_test::kPi;
constexpr double kFs = 48000.0;
constexpr double kSilent = -std::numeric_limits<double>::infinity();  // a zero of the response
// A measured zero need not come out as minus infinity because of rounding, so anything below this
// level counts as silent.
constexpr double kSilentBelowDb = -80.0;

// Impulse response of a freshly designed stage, run through its processing step.
std::vector<double> ImpulseResponse(int kind, double f, double g, double q, double fs, int length = 16384) {
  BiquadStage stage;
  stage.Design(kind, f, g, q, fs);
  std::vector<double> h(length);
  // The tail must have faded within the given length, about 0.34 s for 16384 samples at 48 kHz,
  // because whatever is cut off is missing from the measured level.
  for (int n = 0; n < length; ++n) h[n] = stage.Process(n == 0 ? 1.0 : 0.0);
  return h;
}

// Analog prototypes at angular frequency W (radians per sample, s = jW), centre w.
double AnalogSecondOrderDb(std::complex<double> n0, std::complex<double> n1, std::complex<double> n2, double w,
                           double q, double bigW) {
  // The numerator picks the filter: n0 = w * w gives a low-pass, n1 = w / q a band-pass, n2 = 1 a
  // high-pass. At bigW = w the denominator shrinks to j * w * w / q, so the low-pass level there
  // is q itself: 0.707 gives -3.01 dB.
  const std::complex<double> s(0.0, bigW);
  const std::complex<double> num = n2 * s * s + n1 * s + n0;
  const std::complex<double> den = s * s + s * (w / q) + w * w;
  return tilt_test::Db(std::abs(num / den));
}

// The square root of the gain widens the numerator's damping term and narrows the denominator's.
// At bigW = w the other terms cancel and the ratio is exactly g, so the peak reaches gainDb; far
// from w it returns to 0 dB.
double AnalogPeakDb(double w, double gainDb, double q, double bigW) {
  const double g = std::pow(10.0, gainDb / 20.0);
  const std::complex<double> s(0.0, bigW);
  const std::complex<double> num = s * s + s * (w * std::sqrt(g) / q) + w * w;
  const std::complex<double> den = s * s + s * (w / (q * std::sqrt(g))) + w * w;
  return tilt_test::Db(std::abs(num / den));
}

// Radians per sample: 8000 Hz gives pi / 3, and the Nyquist frequency gives pi.
double W(double f) { return 2.0 * kPi * f / kFs; }
double Correction(double f) { return QCorrectionFactor(QCorrectionRow(f, kFs)); }

// Power of an analog band-pass of bandwidth dw, taken at pi, hence 10 * log10 rather than 20. For
// 8000 Hz, q = 2 and a correction of 1, dw is 0.49, spread 2.37 and distance 77, which gives about
// -15.2 dB.
double NyquistBandPassDb(double f, double q) {
  const double w = W(f);
  const double dw = 2.0 * std::atan(std::sin(w / 2.0) / (q * Correction(f)));
  const double spread = kPi * kPi * dw * dw;
  const double distance = (w * w - kPi * kPi) * (w * w - kPi * kPi);
  return 10.0 * std::log10(spread / (spread + distance));
}

// The complement of the band-pass: the two power ratios add up to 1. The same numbers as there
// give about -0.13 dB.
double NyquistNotchDb(double f, double q) {
  const double w = W(f);
  const double dw = 2.0 * std::atan(std::sin(w / 2.0) / (q * Correction(f)));
  const double spread = kPi * kPi * dw * dw;
  const double distance = (w * w - kPi * kPi) * (w * w - kPi * kPi);
  return 10.0 * std::log10(distance / (spread + distance));
}

// One row of the table: the Design arguments, then the expected levels. The tolerance covers DC
// and f; at the Nyquist frequency it applies only to rows with neither a bound nor a twin.
struct KindCase {
  int kind;
  const char* name;
  double f, g, q;
  double dc, atF, nyquist;  // expected dB; kSilent for a zero of the response
  double tolerance;
  // The double-rate kinds only promise a deep cut at the Nyquist frequency (nyquist is then
  // an upper bound), and their MagnitudeDb there describes the filter at twice the rate.
  bool nyquistIsBound;
  // Matched designs fix DC and the centre exactly and follow the analog prototype toward the
  // Nyquist frequency: there they come closer to it (nyquist) than this bilinear kind.
  int bilinearTwin = -1;
};

const double kSqrtHalf = std::sqrt(0.5);
// About -3.01 dB. It reads kSqrtHalf during initialisation, so it has to stay below it.
const double kMinus3 = 20.0 * std::log10(kSqrtHalf);

std::vector<KindCase> KindCases() {
  const double f = 1000.0;
  const double hi = 8000.0;  // where the matched and Nyquist-gain designs differ from the bilinear ones
  // Shelves reach half their gain in dB at f, so 12 dB shows as 6 there. BandPassPeakQ peaks at q,
  // 20 * log10(2) = 6.02 dB, while BandPass peaks at 0 dB. The NyquistPeaking row scales its q by
  // the correction factor, which the matched rows do not.
  return {
      {0, "Peaking", f, 6.0, 1.0, 0.0, 6.0, 0.0, 0.01, false},
      {1, "HighPass", f, 0.0, kSqrtHalf, kSilent, kMinus3, 0.0, 0.01, false},
      {2, "LowPass", f, 0.0, kSqrtHalf, 0.0, kMinus3, kSilent, 0.01, false},
      {3, "HighShelf", f, 12.0, 0.36, 0.0, 6.0, 12.0, 0.01, false},
      {4, "LowShelf", f, 12.0, 0.36, 12.0, 6.0, 0.0, 0.01, false},
      {5, "BandPassPeakQ", f, 0.0, 2.0, kSilent, 20.0 * std::log10(2.0), kSilent, 0.01, false},
      {6, "BandPass", f, 0.0, 2.0, kSilent, 0.0, kSilent, 0.01, false},
      {7, "Notch", f, 0.0, 2.0, 0.0, kSilent, 0.0, 0.01, false},
      {8, "AllPass", f, 0.0, 2.0, 0.0, 0.0, 0.0, 0.01, false},
      {9, "NyquistPeaking", hi, 6.0, 1.0, 0.0, 6.0, AnalogPeakDb(W(hi), 6.0, 1.0 * Correction(hi), kPi), 0.01, false},
      {10, "NyquistBandPass", hi, 0.0, 2.0, kSilent, 0.0, NyquistBandPassDb(hi, 2.0), 0.01, false},
      {11, "NyquistNotch", hi, 0.0, 2.0, 0.0, kSilent, NyquistNotchDb(hi, 2.0), 0.01, false},
      {12, "LowPassDoubleRate", f, 0.0, kSqrtHalf, 0.0, kMinus3, -40.0, 0.01, true},
      {13, "FirstOrderHighPass", f, 0.0, 1.0, kSilent, kMinus3, 0.0, 0.01, false},
      {14, "FirstOrderLowPass", f, 0.0, 1.0, 0.0, kMinus3, kSilent, 0.01, false},
      {15, "FirstOrderLowPassDoubleRate", f, 0.0, 1.0, 0.0, kMinus3, -20.0, 0.01, true},
      {16, "Unity", f, 0.0, 1.0, 0.0, 0.0, 0.0, 1e-9, false},
      {17, "MatchedPeaking", hi, 6.0, 1.0, 0.0, 6.0, AnalogPeakDb(W(hi), 6.0, 1.0, kPi), 0.01, false, 0},
      {18, "MatchedHighPass", hi, 0.0, kSqrtHalf, kSilent, kMinus3,
       AnalogSecondOrderDb(0.0, 0.0, 1.0, W(hi), kSqrtHalf, kPi), 0.01, false, 1},
      {19, "MatchedLowPass", hi, 0.0, kSqrtHalf, 0.0, kMinus3,
       AnalogSecondOrderDb(W(hi) * W(hi), 0.0, 0.0, W(hi), kSqrtHalf, kPi), 0.01, false, 2},
      {20, "MatchedBandPass", hi, 0.0, 2.0, kSilent, 0.0, AnalogSecondOrderDb(0.0, W(hi) / 2.0, 0.0, W(hi), 2.0, kPi),
       0.01, false, 6},
      {21, "Gain", f, 6.0, 1.0, 6.0, 6.0, 6.0, 1e-9, false},
  };
}

class BiquadKinds : public ::testing::TestWithParam<KindCase> {};

void ExpectLevel(double measured, double expected, double tolerance, const char* where, bool bound = false) {
  // Silence is tested first because EXPECT_NEAR can't pass against minus infinity.
  if (expected == kSilent) {
    EXPECT_LT(measured, kSilentBelowDb) << where;
  } else if (bound) {
    EXPECT_LT(measured, expected) << where;
  } else {
    EXPECT_NEAR(measured, expected, tolerance) << where;
  }
}

TEST_P(BiquadKinds, MeasuredResponseAndMagnitudeDb) {
  const KindCase& c = GetParam();
  const std::vector<double> h = ImpulseResponse(c.kind, c.f, c.g, c.q, kFs);
  const double dc = tilt_test::ResponseDb(h, 0.0, kFs);
  const double atF = tilt_test::ResponseDb(h, c.f, kFs);
  const double nyquist = tilt_test::ResponseDb(h, kFs / 2.0, kFs);
  ExpectLevel(dc, c.dc, c.tolerance, "at DC");
  ExpectLevel(atF, c.atF, c.tolerance, "at f");
  if (c.bilinearTwin >= 0) {
    const std::vector<double> twin = ImpulseResponse(c.bilinearTwin, c.f, c.g, c.q, kFs);
    const double twinError = std::fabs(tilt_test::ResponseDb(twin, kFs / 2.0, kFs) - c.nyquist);
    // The matched design only has to beat its twin. For peaking at 8 kHz the prototype stands at
    // about 0.78 dB at the Nyquist frequency and the bilinear twin at 0 dB, so the matched level
    // must miss by less than 0.78 dB.
    EXPECT_LT(std::fabs(nyquist - c.nyquist), twinError) << "at Nyquist";
  } else {
    ExpectLevel(nyquist, c.nyquist, c.tolerance, "at Nyquist", c.nyquistIsBound);
  }

  BiquadStage stage;
  stage.Design(c.kind, c.f, c.g, c.q, kFs);
  // The negative frequency takes a snapshot of the design and returns the level at f. It must run
  // before the probes, since calls with zero or positive frequencies read the snapshot.
  const double designAtF = stage.MagnitudeDb(-c.f, kFs);
  const struct {
    double f, measured;
    bool compare;
  } probes[] = {{0.0, dc, true}, {c.f, atF, true}, {kFs / 2.0, nyquist, !c.nyquistIsBound}};
  for (const auto& p : probes) {
    const double design = p.f == c.f ? designAtF : stage.MagnitudeDb(p.f, kFs);
    if (!p.compare) continue;
    // Near a zero of the response, tiny rounding differences become large in dB, so both values
    // only need to be deep.
    if (p.measured < kSilentBelowDb) {
      EXPECT_LT(design, kSilentBelowDb) << "MagnitudeDb at " << p.f;
    } else {
      EXPECT_NEAR(design, p.measured, 0.01) << "MagnitudeDb at " << p.f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BiquadKinds, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           // The number keeps each test name unique and ties a failure to its
                           // kind, as in 0_Peaking.
                           return std::to_string(info.param.kind) + "_" + info.param.name;
                         });

TEST(BiquadEdges, ShelvesWithZeroGainAreIdentity) {
  for (int kind : {kBiquadHighShelf, kBiquadLowShelf}) {
    BiquadStage stage;
    stage.Design(kind, 1000.0, 0.0, 0.36, kFs);
    const BiquadCoefficients& n = stage.GetNormalised();
    EXPECT_DOUBLE_EQ(n.b0, 1.0);
    // With b0 = 1 and the other numerator terms equal to the denominator's, the response cancels
    // to 1 at every frequency.
    EXPECT_DOUBLE_EQ(n.b1, n.a1);
    EXPECT_DOUBLE_EQ(n.b2, n.a2);
  }
}

TEST(BiquadEdges, GainKind) {
  BiquadStage silent;
  silent.Design(kBiquadGain, 1000.0, -150.0, 1.0, kFs);
  // At -150 dB the raw gain is exactly 0, not the 3.2e-8 that the dB formula gives. The bound
  // below still leaves room for the stage's constant 1e-24 offset.
  EXPECT_EQ(silent.GetRaw().b0, 0.0);
  for (int i = 0; i < 10; ++i) EXPECT_LT(std::fabs(silent.Process(0.9)), 1e-23);
  BiquadStage six;
  six.Design(kBiquadGain, 1000.0, 6.0, 1.0, kFs);
  EXPECT_NEAR(six.GetRaw().b0, std::pow(10.0, 6.0 / 20.0), 1e-15);
}

TEST(BiquadEdges, UnityPassesTheSignalAtAnyFrequency) {
  // The list runs through the Nyquist frequency and beyond it, where a design that used f could
  // break down.
  for (double f : {0.0, 10.0, 1000.0, 23999.0, 24000.0, 30000.0}) {
    BiquadStage stage;
    stage.Design(kBiquadUnity, f, 0.0, 1.0, kFs);
    tilt_test::Noise noise;
    for (int i = 0; i < 64; ++i) {
      const double x = noise.Next();
      EXPECT_NEAR(stage.Process(x), x, 1e-15) << f;
    }
  }
}

TEST(BiquadEdges, NyquistPeakingWithoutGainDesignsAThousandthOfADb) {
  BiquadStage flat, tiny;
  flat.Design(kBiquadNyquistPeaking, 3000.0, 0.0, 1.0, kFs);
  tiny.Design(kBiquadNyquistPeaking, 3000.0, 0.001, 1.0, kFs);
  // Exact equality shows that a gain of 0 dB takes the same path as 0.001 dB, so the level at the
  // centre is 0.001 dB and not 0.
  EXPECT_EQ(flat.GetNormalised().b0, tiny.GetNormalised().b0);
  EXPECT_EQ(flat.GetNormalised().a1, tiny.GetNormalised().a1);
  EXPECT_NEAR(flat.MagnitudeDb(-3000.0, kFs), 0.001, 1e-6);
}

TEST(BiquadEdges, KindsOutsideTheTableOutputOnlyTheOffset) {
  for (int kind : {22, -1, 1000}) {
    BiquadStage stage;
    stage.Design(kind, 1000.0, 6.0, 1.0, kFs);
    const BiquadCoefficients& r = stage.GetRaw();
    EXPECT_EQ(r.a0, 0.0);
    EXPECT_EQ(r.b0, 0.0);
    EXPECT_EQ(r.b1, 0.0);
    // The raw a0 is 0 but the normalised one is 1, and with no numerator the input of 1.0 leaves
    // no trace in the output.
    EXPECT_EQ(stage.GetNormalised().a0, 1.0);
    EXPECT_EQ(stage.Process(1.0), 1e-24);
  }
}

TEST(BiquadEdges, MagnitudeBeforeAnySnapshotIsZeroDb) {
  BiquadStage stage;
  stage.Design(kBiquadHighShelf, 1000.0, 12.0, 0.36, kFs);
  // The shelf is already designed, yet without a snapshot the answer is 0 dB rather than its 12
  // dB.
  EXPECT_EQ(stage.MagnitudeDb(20000.0, kFs), 0.0);
  EXPECT_NEAR(stage.MagnitudeDb(-20000.0, kFs), 12.0, 0.1);
  // The snapshot stays until the next negative call, whatever is designed meanwhile.
  stage.Design(kBiquadLowShelf, 1000.0, 12.0, 0.36, kFs);
  // A low shelf would be near 0 dB at 20 kHz, so 12 dB can only come from the older high-shelf
  // snapshot.
  EXPECT_NEAR(stage.MagnitudeDb(20000.0, kFs), 12.0, 0.1);
}

TEST(BiquadEdges, CopyDesignKeepsTheDestinationHistory) {
  BiquadStage source, destination, reference;
  source.Design(kBiquadLowPass, 2000.0, 0.0, 0.7, kFs);
  destination.Design(kBiquadHighPass, 500.0, 0.0, 0.7, kFs);
  reference.Design(kBiquadHighPass, 500.0, 0.0, 0.7, kFs);
  tilt_test::Noise noise;
  // Equal designs fed equal noise leave both stages with the same history.
  for (int i = 0; i < 32; ++i) {
    const double x = noise.Next();
    destination.Process(x);
    reference.Process(x);
  }
  BiquadStage::CopyDesign(destination, source);
  BiquadStage::CopyDesign(reference, source);
  EXPECT_EQ(destination.GetKind(), kBiquadLowPass);
  EXPECT_EQ(destination.GetRaw().b0, source.GetRaw().b0);
  // Same history, same new design: identical output; a fresh stage differs.
  BiquadStage fresh;
  BiquadStage::CopyDesign(fresh, source);
  EXPECT_EQ(destination.Process(0.0), reference.Process(0.0));
  // If CopyDesign cleared the history, the equality above would still hold, as both stages would
  // be cleared; this comparison with a stage that never ran is what would catch it.
  EXPECT_NE(destination.Process(0.0), fresh.Process(0.0));
}

TEST(BiquadEdges, DoubleRateKindsRunTwoStepsPerSample) {
  BiquadStage lowPass, twin;
  lowPass.Design(kBiquadLowPassDoubleRate, 3000.0, 0.0, 0.7, kFs);
  BiquadStage::CopyDesign(twin, lowPass);
  tilt_test::Noise noise;
  for (int i = 0; i < 16; ++i) {
    const double x = noise.Next();
    // The low-pass kind feeds the sample and then a zero, and returns twice the first result,
    // which makes up for the level lost to the added zero. The second step's output is dropped,
    // but it must run to move the history on.
    const double first = twin.Tick(x);
    twin.Tick(0.0);
    EXPECT_EQ(lowPass.Process(x), 2.0 * first);
  }
  BiquadStage hold, holdTwin;
  hold.Design(kBiquadFirstOrderLowPassDoubleRate, 3000.0, 0.0, 0.7, kFs);
  BiquadStage::CopyDesign(holdTwin, hold);
  for (int i = 0; i < 16; ++i) {
    const double x = noise.Next();
    // The first-order kind feeds the same sample twice and returns the second result, so no
    // doubling is needed.
    holdTwin.Tick(x);
    EXPECT_EQ(hold.Process(x), holdTwin.Tick(x));
  }
}

TEST(BiquadEdges, DegenerateDesignsStayFinite) {
  // Frequencies at 0 and at the Nyquist frequency break the tangent and sine terms of
  // several kinds; a design is never allowed to hand non-finite coefficients to the stage.
  for (int kind = 0; kind < kBiquadKindCount; ++kind) {
    for (double f : {0.0, kFs / 2.0}) {
      BiquadStage stage;
      stage.Design(kind, f, 6.0, 0.7, kFs);
      const BiquadCoefficients& n = stage.GetNormalised();
      // A NaN or infinite coefficient would reach the output and, through the feedback terms, stay
      // in the stage's history.
      EXPECT_TRUE(std::isfinite(n.a1) && std::isfinite(n.a2) && std::isfinite(n.b0) && std::isfinite(n.b1) &&
                  std::isfinite(n.b2))
          << "kind " << kind << " at " << f;
    }
  }
}

TEST(BiquadCorrectionTable, RowLookup) {
  EXPECT_EQ(QCorrectionRow(5.0, 44100.0), 0);
  EXPECT_EQ(QCorrectionRow(22049.0, 44100.0), 22039);
  EXPECT_EQ(QCorrectionRow(30000.0, 44100.0), 22040);
  EXPECT_EQ(QCorrectionRow(std::nan(""), 44100.0), 0);
  // The expected rows fit f scaled to a 44100 Hz rate, less 10, cut to a whole number and held
  // within 0 to 22040. Here 0.495 * 44100 - 10 = 21819.5 gives 21819 at each rate.
  for (double fs : {8000.0, 44100.0, 48000.0, 96000.0, 192000.0}) EXPECT_EQ(QCorrectionRow(0.495 * fs, fs), 21819);
}

TEST(BiquadCorrectionTable, ListedRowsAndShape) {
  const struct {
    int row;
    double factor;
  } listed[] = {{0, 0.951},     {100, 0.951},   {1000, 0.953}, {2000, 0.959},  {4990, 0.984}, {8000, 1.023},
                {10000, 1.056}, {15000, 1.191}, {20000, 1.54}, {21000, 1.681}, {22040, 1.886}};
  for (const auto& l : listed) EXPECT_EQ(QCorrectionFactor(l.row), l.factor) << l.row;
  double previous = 0.0;
  for (int row = 0; row < kQCorrectionRows; ++row) {
    const double k = QCorrectionFactor(row);
    // Factors may repeat, as rows 0 and 100 do at 0.951, but must not fall. ASSERT stops at the
    // first bad row instead of reporting thousands.
    ASSERT_GE(k, previous) << row;
    // Each factor has at most three decimals, so a thousand times it must be a whole number up to
    // rounding.
    ASSERT_NEAR(k * 1000.0, std::round(k * 1000.0), 1e-9) << row;
    previous = k;
  }
}

}  // namespace
