/*
 * Drives MultiModeFilter with impulses, noise, constants and non-finite values, and compares its
 * output with known levels or with a second filter. The usual path is Configure, then zeros until
 * the fade-in is over, then an impulse whose recorded response ResponseDb turns into a level in
 * dB. Without those zeros the fade's ramp would be multiplied into the measurement. The fade and
 * restart tests start at the first sample instead, because the ramp is what they look at. Where
 * two filters are compared with exact equality, both must be given the same samples in the same
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TiltTestSignals.h"
#include "plugin/filters/MultiModeFilter.h"

namespace {

using tilt_test::Noise;
using tilt_test::ResponseDb;

// Limit for a response that should be zero: -80 dB is an amplitude of 1/10000. A recorded impulse
// response is cut off and rounded, so its sum rarely comes out as exactly zero.
constexpr double kSilentBelowDb = -80.0;

// The plug-in's set-up of one channel: cleared selection, reset, then the tilt design.
void ConfigureTilt(MultiModeFilter& filter, double fs, double tiltDbPerOctave, double centre) {
  filter.ClearSelection();
  filter.Reset();
  // The slope travels in the gain argument, scaled by 2.5: 6 dB per octave is passed as 15.
  // ASSERT_TRUE can only stand in a function that returns void, which is why the filter comes in
  // by reference instead of being returned.
  ASSERT_TRUE(filter.Configure(MultiModeFilter::kTiltType, centre, tiltDbPerOctave * 2.5, 0.7, 0, fs, false, false));
}

// Zeros use up the fade without exciting the filter, so one that starts at rest is still at rest
// afterwards.
void RunPastFade(MultiModeFilter& filter) {
  while (filter.IsFading()) filter.ProcessSample(0.0);
}

// Expects a filter at rest, because whatever its state still holds would be added to the recorded
// response.
std::vector<double> ImpulseResponse(MultiModeFilter& filter, int length) {
  RunPastFade(filter);
  std::vector<double> h(length);
  for (int n = 0; n < length; ++n) h[n] = filter.ProcessSample(n == 0 ? 1.0 : 0.0);
  return h;
}

// Builds a new filter for each call, so no history passes from one design to the next. The default
// length covers about 1.37 s at 48 kHz, which leaves the slow low-frequency part time to die away
// before the cut.
std::vector<double> TiltImpulse(double fs, double tilt, double centre, int length = 65536) {
  MultiModeFilter filter;
  ConfigureTilt(filter, fs, tilt, centre);
  return ImpulseResponse(filter, length);
}

// ---- Tilt response ----

TEST(TiltIirResponse, PlusSixDbPerOctaveAroundOneKilohertz) {
  // An ideal line would give -18 dB at 125 Hz, three octaves down, and +18 dB at 8 kHz, three
  // octaves up. The table holds the levels of the real stages, such as -18.28 and 18.03, so the
  // 0.01 dB tolerance also notices small changes in the design.
  const std::vector<double> h = TiltImpulse(48000.0, 6.0, 1000.0);
  const struct {
    double f, db;
  } expected[] = {{125.0, -18.28}, {500.0, -6.11}, {1000.0, -0.03}, {2000.0, 6.02}, {8000.0, 18.03}};
  for (const auto& e : expected) EXPECT_NEAR(ResponseDb(h, e.f, 48000.0), e.db, 0.01) << e.f << " Hz";
}

// The centre acts through the output gain alone, which is (3 - log10(centre)) * 4/3 * gain in dB.
// For 200 Hz and a gain of 15 that is 0.699 * 20 = 13.98 dB, and the same difference has to appear
// at every probed frequency.
TEST(TiltIirResponse, CentreFrequencyOnlyShiftsTheLevel) {
  const std::vector<double> at1000 = TiltImpulse(48000.0, 6.0, 1000.0);
  const std::vector<double> at200 = TiltImpulse(48000.0, 6.0, 200.0);
  for (double f : {50.0, 125.0, 250.0, 1000.0, 4000.0, 16000.0}) {
    EXPECT_NEAR(ResponseDb(at200, f, 48000.0) - ResponseDb(at1000, f, 48000.0), 13.98, 0.01) << f << " Hz";
  }
  EXPECT_NEAR(ResponseDb(at200, 250.0, 48000.0), 1.51, 0.01);
}

// Negating the slope has to invert the response, so the two levels in dB cancel at each probe.
TEST(TiltIirResponse, NegativeTiltMirrorsThePositiveOne) {
  const std::vector<double> up = TiltImpulse(48000.0, 6.0, 1000.0);
  const std::vector<double> down = TiltImpulse(48000.0, -6.0, 1000.0);
  for (double f : {125.0, 500.0, 2000.0, 8000.0}) {
    EXPECT_NEAR(ResponseDb(down, f, 48000.0), -ResponseDb(up, f, 48000.0), 0.01) << f << " Hz";
  }
}

class TiltIirRates : public ::testing::TestWithParam<double> {};

TEST_P(TiltIirRates, FollowsTheSlopeFromLowToHighFrequencies) {
  const double fs = GetParam();
  // 192 kHz needs twice the samples to cover the same time as 96 kHz: 131072 / 192000 and 65536 /
  // 96000 are both about 0.68 s.
  const std::vector<double> h = TiltImpulse(fs, 6.0, 1000.0, fs > 100000.0 ? 131072 : 65536);
  // The ideal line runs from -30 dB at 31.25 Hz, five octaves below 1 kHz, to +24 dB at 16 kHz.
  // The stages only approximate it, hence the wide tolerance of 0.5 dB.
  for (double f : {31.25, 125.0, 1000.0, 2000.0, 8000.0, 16000.0}) {
    EXPECT_NEAR(ResponseDb(h, f, fs), 6.0 * std::log2(f / 1000.0), 0.5) << f << " Hz at " << fs;
  }
}

TEST_P(TiltIirRates, TopShelfFollowsTheRate) {
  const double fs = GetParam();
  // The gain that ConfigureTilt passes for 6 dB per octave, 6 * 2.5. The top shelf takes a share
  // of it that depends on the rate: 11.25 dB up to 44.1 kHz, 12 dB up to 48 kHz and 12.75 dB
  // above.
  const double g = 15.0;
  double factor = 0.85, q = 0.55;
  if (fs <= 44100.0) {
    factor = 0.75;
    q = 0.46;
  } else if (fs <= 48000.0) {
    factor = 0.8;
    q = 0.48;
  }
  MultiModeFilter filter;
  ConfigureTilt(filter, fs, 6.0, 1000.0);
  // A stage designed on its own from the expected values serves as the reference, so the
  // coefficients can be compared without writing them out.
  BiquadStage expected;
  expected.Design(kBiquadHighShelf, 10500.0, factor * g, q, fs);
  const BiquadStage& top = filter.GetStage(3);
  EXPECT_EQ(top.GetKind(), kBiquadHighShelf);
  EXPECT_DOUBLE_EQ(top.GetNormalised().b0, expected.GetNormalised().b0);
  EXPECT_DOUBLE_EQ(top.GetNormalised().a1, expected.GetNormalised().a1);
  EXPECT_DOUBLE_EQ(top.GetNormalised().a2, expected.GetNormalised().a2);
}

INSTANTIATE_TEST_SUITE_P(HostRates, TiltIirRates, ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });

TEST(TiltIirResponse, FlatTiltPassesTheInputAfterTheFade) {
  MultiModeFilter filter;
  ConfigureTilt(filter, 48000.0, 0.0, 1000.0);
  // Exact equality holds because a gain of 0 dB converts to 10^0 = 1. The stages are allowed a
  // small rounding error below.
  EXPECT_EQ(filter.GetOutputGain(), 1.0);
  RunPastFade(filter);
  Noise noise;
  for (int i = 0; i < 4096; ++i) {
    const double x = noise.Next();
    ASSERT_NEAR(filter.ProcessSample(x), x, 1e-9) << i;
  }
}

TEST(TiltIirResponse, OutputGainFromTheCentreFrequency) {
  MultiModeFilter filter;
  ConfigureTilt(filter, 48000.0, 6.0, 1000.0);
  EXPECT_NEAR(filter.GetOutputGainDb(), 0.0, 1e-12);
  ConfigureTilt(filter, 48000.0, 6.0, 100.0);
  // One decade below 1 kHz with a gain of 15 gives 1 * 4/3 * 15 = 20 dB, a linear factor of 10.
  EXPECT_NEAR(filter.GetOutputGainDb(), (3.0 - 2.0) * 4.0 / 3.0 * 15.0, 1e-12);
  EXPECT_NEAR(filter.GetOutputGain(), std::pow(10.0, 20.0 / 20.0), 1e-12);
}

TEST(TiltIirResponse, CentreFrequencyIsLimitedToTheUsableBand) {
  MultiModeFilter filter;
  ConfigureTilt(filter, 48000.0, 6.0, 30000.0);
  // 23760 is 0.495 * 48000, just under half the sample rate. The lower limit is 10 Hz.
  EXPECT_DOUBLE_EQ(filter.GetTargetFrequency(), 23760.0);
  ConfigureTilt(filter, 48000.0, 6.0, 5.0);
  EXPECT_DOUBLE_EQ(filter.GetTargetFrequency(), 10.0);
}

// ---- Fade-in and history ----

TEST(TiltIirFade, OneSecondRampAfterReset) {
  // A low rate keeps the one-second fade short. With a flat tilt the filter passes its input, so
  // the ramp is the only thing that shapes the output.
  const double fs = 8000.0;
  MultiModeFilter filter;
  ConfigureTilt(filter, fs, 0.0, 1000.0);
  EXPECT_EQ(filter.GetFadeLength(), 8000);
  // The ramp starts at zero, so the first output is exactly 0 whatever the input. The sample at
  // position p is scaled by p / 8000, which gives 0.25 at p = 4000, and the fade ends once
  // position 8000 has been used.
  EXPECT_EQ(filter.ProcessSample(0.5), 0.0);
  for (int p = 1; p <= 8000; ++p) ASSERT_NEAR(filter.ProcessSample(0.5), 0.5 * p / fs, 1e-15) << p;
  EXPECT_FALSE(filter.IsFading());
  EXPECT_NEAR(filter.ProcessSample(0.5), 0.5, 1e-15);
}

TEST(TiltIirFade, RampClipsToUnitDuringTheFade) {
  const double fs = 8000.0;
  MultiModeFilter filter;
  ConfigureTilt(filter, fs, 0.0, 1000.0);
  // The level is limited to 1 before the ramp is applied: at p = 4000 an input of 2.0 gives 0.5.
  // Limiting after the ramp would give 1.0 there. Once the fade is over, larger values pass
  // unchanged.
  for (int p = 0; p <= 8000; ++p) ASSERT_NEAR(filter.ProcessSample(2.0), p / fs, 1e-15) << p;
  EXPECT_NEAR(filter.ProcessSample(2.0), 2.0, 1e-15);
  EXPECT_NEAR(filter.ProcessSample(-3.0), -3.0, 1e-15);
}

TEST(TiltIirFade, SameTypeKeepsHistoryAndFade) {
  MultiModeFilter a, b;
  ConfigureTilt(a, 48000.0, 6.0, 1000.0);
  ConfigureTilt(b, 48000.0, 6.0, 1000.0);
  Noise noise;
  for (int i = 0; i < 1000; ++i) {
    const double x = noise.Next();
    ASSERT_EQ(a.ProcessSample(x), b.ProcessSample(x));
  }
  // Mid-fade redesign with the same values: nothing restarts, nothing is forgotten.
  ASSERT_TRUE(a.Configure(MultiModeFilter::kTiltType, 1000.0, 15.0, 0.7, 0, 48000.0, false, false));
  EXPECT_EQ(a.GetFadePosition(), 1000);
  // Together with the first 1000 samples this makes 49000, so the comparison runs across the end
  // of the 48000-sample fade.
  for (int i = 0; i < 48000; ++i) {
    const double x = noise.Next();
    ASSERT_EQ(a.ProcessSample(x), b.ProcessSample(x)) << i;
  }
  // A new slope keeps running without a fade.
  ASSERT_TRUE(a.Configure(MultiModeFilter::kTiltType, 1000.0, -7.5, 0.7, 0, 48000.0, false, false));
  EXPECT_FALSE(a.IsFading());
  // A restarted fade would make this first output exactly zero.
  EXPECT_NE(a.ProcessSample(0.5), 0.0);
}

// One change away from a running tilt filter: type and orderIndex are the new Configure arguments,
// name becomes the test's suffix.
struct RestartCase {
  const char* name;
  int type;
  int orderIndex;
};

class TiltIirRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(TiltIirRestart, NewTypeOrOrderResetsAndFades) {
  const RestartCase& c = GetParam();
  MultiModeFilter running;
  ConfigureTilt(running, 48000.0, 6.0, 1000.0);
  Noise noise;
  // 60000 samples are more than the 48000 of the fade, so the fade seen after the next Configure
  // must be a new one.
  for (int i = 0; i < 60000; ++i) running.ProcessSample(noise.Next());
  ASSERT_TRUE(running.Configure(c.type, 1000.0, 6.0, 0.7, c.orderIndex, 48000.0, false, false));
  EXPECT_TRUE(running.IsFading());

  MultiModeFilter fresh;
  ASSERT_TRUE(fresh.Configure(c.type, 1000.0, 6.0, 0.7, c.orderIndex, 48000.0, false, false));
  EXPECT_EQ(running.ProcessSample(0.25), 0.0);
  // Keeps the second filter in step with the sample just given to the first. Exact equality from
  // here on shows that nothing of the earlier noise is left in the running filter.
  fresh.ProcessSample(0.25);
  for (int i = 0; i < 2000; ++i) {
    const double x = noise.Next();
    ASSERT_EQ(running.ProcessSample(x), fresh.ProcessSample(x)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, TiltIirRestart,
                         ::testing::Values(RestartCase{"NewType", 5, 0}, RestartCase{"NewOrderSameType", 6, 1},
                                           RestartCase{"TypeAboveRangeIsPeaking", 17, 0}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

TEST(TiltIirFade, TypeAboveRangeBehavesAsPeaking) {
  MultiModeFilter filter;
  ASSERT_TRUE(filter.Configure(17, 1000.0, 6.0, 0.7, 0, 48000.0, false, false));
  EXPECT_EQ(filter.GetType(), 0);
  // The same out-of-range type again is the same type: no new fade.
  RunPastFade(filter);
  ASSERT_TRUE(filter.Configure(17, 1000.0, 6.0, 0.7, 0, 48000.0, false, false));
  EXPECT_FALSE(filter.IsFading());
}

TEST(TiltIirFade, BadArgumentsChangeNothing) {
  MultiModeFilter filter;
  ConfigureTilt(filter, 48000.0, 6.0, 1000.0);
  // The rejected calls ask for type 5, so one that was partly applied would show in the type or in
  // this coefficient.
  const double b0 = filter.GetStage(0).GetNormalised().b0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(filter.Configure(5, nan, 6.0, 0.7, 0, 48000.0, false, false));
  EXPECT_FALSE(filter.Configure(5, 1000.0, std::numeric_limits<double>::infinity(), 0.7, 0, 48000.0, false, false));
  EXPECT_FALSE(filter.Configure(5, 1000.0, 6.0, 0.7, 0, 0.0, false, false));
  EXPECT_FALSE(filter.Configure(5, 1000.0, 6.0, 0.7, -1, 48000.0, false, false));
  EXPECT_EQ(filter.GetType(), MultiModeFilter::kTiltType);
  EXPECT_EQ(filter.GetStage(0).GetNormalised().b0, b0);
}

// ---- Stability and bad input ----

bool PolesInsideUnitCircle(const BiquadCoefficients& n) {
  // z^2 + a1 z + a2 has both roots inside the unit circle exactly when this holds.
  return std::fabs(n.a2) < 1.0 && std::fabs(n.a1) < 1.0 + n.a2;
}

class TiltIirStability : public ::testing::TestWithParam<double> {};

TEST_P(TiltIirStability, EveryStageStableAndNoiseStaysBounded) {
  const double fs = GetParam();
  for (double tilt : {-6.0, 6.0}) {
    // 20000 Hz lies above half of the lower sample rates, so the design also has to cope with a
    // centre it cannot use as given.
    for (double centre : {20.0, 1000.0, 20000.0}) {
      MultiModeFilter filter;
      ConfigureTilt(filter, fs, tilt, centre);
      for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(PolesInsideUnitCircle(filter.GetStage(s).GetNormalised()))
            << "stage " << s << " tilt " << tilt << " centre " << centre;
      }
    }
    MultiModeFilter filter;
    ConfigureTilt(filter, fs, tilt, 1000.0);
    Noise noise;
    double peak = 0.0;
    // Two seconds go past the fade, during which the output is held down by the ramp and its
    // limit. Growth in a stage could otherwise stay hidden.
    const int samples = static_cast<int>(2.0 * fs);
    for (int i = 0; i < samples; ++i) {
      const double y = filter.ProcessSample(noise.Next(0.25));
      ASSERT_TRUE(std::isfinite(y)) << "sample " << i << " tilt " << tilt;
      peak = std::max(peak, std::fabs(y));
    }
    EXPECT_LT(peak, 1000.0) << "tilt " << tilt;
  }
}

INSTANTIATE_TEST_SUITE_P(AllRates, TiltIirStability,
                         ::testing::Values(8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });

class TiltIirNonFinite : public ::testing::TestWithParam<int> {};

TEST_P(TiltIirNonFinite, ResetClearsAPoisonedState) {
  MultiModeFilter filter;
  ASSERT_TRUE(filter.Configure(GetParam(), 1000.0, 6.0, 0.7, 1, 48000.0, false, false));
  RunPastFade(filter);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double x : bad) {
    filter.ProcessSample(x);
    // Eight ordinary samples follow the bad one, to show that feedback holds on to the non-finite
    // value and that the filter does not recover without a reset.
    for (int i = 0; i < 8; ++i) filter.ProcessSample(0.1);
    EXPECT_FALSE(std::isfinite(filter.ProcessSample(0.1)));
    filter.Reset();
    Noise noise;
    for (int i = 0; i < 4096; ++i) ASSERT_TRUE(std::isfinite(filter.ProcessSample(noise.Next()))) << i;
  }
}

// The per-block check: a finite filter is left alone; a poisoned one is reset and then
// filters exactly as a freshly reset one does.
TEST_P(TiltIirNonFinite, TheCheckResetsOnlyAPoisonedState) {
  MultiModeFilter filter;
  MultiModeFilter fresh;
  for (MultiModeFilter* f : {&filter, &fresh}) {
    ASSERT_TRUE(f->Configure(GetParam(), 1000.0, 6.0, 0.7, 1, 48000.0, false, false));
  }
  RunPastFade(filter);
  // The answer tells whether a reset took place. A finite state gives false, and a second call
  // straight after a reset gives false as well.
  EXPECT_FALSE(filter.ResetIfNotFinite());
  EXPECT_FALSE(filter.IsFading());
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double x : bad) {
    filter.ProcessSample(x);
    for (int i = 0; i < 8; ++i) filter.ProcessSample(0.1);
    EXPECT_TRUE(filter.ResetIfNotFinite());
    EXPECT_FALSE(filter.ResetIfNotFinite());
    fresh.Reset();
    Noise noise;
    for (int i = 0; i < 4096; ++i) {
      const double in = noise.Next();
      ASSERT_EQ(filter.ProcessSample(in), fresh.ProcessSample(in)) << i;
    }
  }
}

// These are filter types, each run with order index 1. With no name function the cases are
// numbered by position, so case 3 is type 8.
INSTANTIATE_TEST_SUITE_P(StagesAndDesignObjects, TiltIirNonFinite, ::testing::Values(6, 0, 2, 8, 13, 14));

// ---- The other filter types ----

struct TypeCase {
  int type;
  int orderIndex;
  double dc, atF, nyquist;  // expected dB; -inf for a zero
};

constexpr double kZero = -std::numeric_limits<double>::infinity();

class TiltIirTypes : public ::testing::TestWithParam<TypeCase> {};

void ExpectLevel(double measured, double expected, const std::string& where) {
  // Infinity cannot go through EXPECT_NEAR, as its difference from a finite level is infinite. An
  // expected zero is therefore checked against a ceiling.
  if (expected == kZero) {
    EXPECT_LT(measured, kSilentBelowDb) << where;
  } else {
    EXPECT_NEAR(measured, expected, 0.02) << where;
  }
}

TEST_P(TiltIirTypes, MeasuredResponse) {
  const TypeCase& c = GetParam();
  const double fs = 48000.0, f = 1000.0, g = 6.0, q = 0.7;
  MultiModeFilter filter;
  ASSERT_TRUE(filter.Configure(c.type, f, g, q, c.orderIndex, fs, false, false));
  const std::vector<double> h = ImpulseResponse(filter, 32768);
  ExpectLevel(ResponseDb(h, 0.0, fs), c.dc, "at DC");
  ExpectLevel(ResponseDb(h, f, fs), c.atF, "at f");
  // NaN marks a level that is not checked, and it has to be found with isnan because it compares
  // unequal even to itself.
  if (!std::isnan(c.nyquist)) ExpectLevel(ResponseDb(h, fs / 2.0, fs), c.nyquist, "at Nyquist");
}

const double kNotChecked = std::numeric_limits<double>::quiet_NaN();
// The matched stages have a gain equal to q at their corner: 0.7 is -3.098 dB. The Butterworth
// types reach half power, -3.010 dB. The gap of 0.088 dB is wider than the 0.02 dB tolerance, so
// the two cannot be mixed up.
const double kQ07 = 20.0 * std::log10(0.7);
const double kHalfPower = 20.0 * std::log10(std::sqrt(0.5));

INSTANTIATE_TEST_SUITE_P(
    Types, TiltIirTypes,
    ::testing::Values(TypeCase{0, 0, 0.0, 6.0, kNotChecked},      // matched peak with its compensation
                      TypeCase{1, 1, kZero, kQ07, 0.0},           // one matched high-pass stage
                      TypeCase{1, 2, kZero, kQ07 - 3.0103, 0.0},  // plus the first-order stage
                      TypeCase{2, 1, 0.0, kQ07, kNotChecked},     // one matched low-pass stage
                      TypeCase{3, 0, 6.0, 3.0, 0.0},              // low shelf
                      TypeCase{4, 0, 0.0, 3.0, 6.0},              // high shelf
                      TypeCase{5, 0, -6.0, 0.0, 6.0},             // high shelf up, low shelf down
                      TypeCase{7, 1, kZero, 0.0, kNotChecked},    // two matched band-pass stages
                      TypeCase{8, 0, 0.0, kZero, kNotChecked},    // Nyquist-gain notch
                      TypeCase{9, 1, 0.0, 6.0, 0.0},              // band shelf object
                      TypeCase{10, 1, kZero, kHalfPower, 0.0},    // Butterworth high-pass, flat band shelf
                      TypeCase{11, 1, 0.0, kHalfPower, kZero},    // Butterworth low-pass, flat band shelf
                      TypeCase{12, 1, 6.0, 3.0, 0.0},             // low shelf object
                      TypeCase{13, 1, 0.0, 3.0, 6.0},             // high shelf object
                      TypeCase{14, 1, -6.0, 0.0, 6.0},            // low shelf down, high shelf up
                      TypeCase{15, 1, kZero, 0.0, kZero},         // band-pass object
                      TypeCase{16, 0, 6.0, 6.0, 6.0}),            // gain
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // Type 1 appears with two orders, so the order has to be part of the name to keep test names
      // unique.
      return "Type" + std::to_string(info.param.type) + "Order" + std::to_string(info.param.orderIndex);
    });

TEST(TiltIirSmoothing, GlidesToTheTargetAndSettles) {
  MultiModeFilter filter;
  ASSERT_TRUE(filter.Configure(3, 1000.0, 0.0, 0.7, 0, 48000.0, false, true));
  RunPastFade(filter);
  // Only the gain differs from the first call, so type and order stay the same and the filter
  // keeps running while the gain glides.
  ASSERT_TRUE(filter.Configure(3, 1000.0, 12.0, 0.7, 0, 48000.0, false, true));
  // DC gain of a low shelf is its gain: it climbs toward 12 dB over about a second.
  double previous = 0.0;
  // Six steps of 4801 samples cover about 0.6 s. By then the level must have left 1.0 clearly
  // behind but still be below the target of 10^(12/20), about 3.98.
  for (int step = 0; step < 6; ++step) {
    for (int i = 0; i < 4800; ++i) filter.ProcessSample(1.0);
    const double level = filter.ProcessSample(1.0);
    EXPECT_GE(level, previous - 1e-9) << step;
    previous = level;
  }
  EXPECT_GT(previous, 1.2);
  EXPECT_LT(previous, std::pow(10.0, 12.0 / 20.0));
  for (int i = 0; i < 5 * 48000; ++i) filter.ProcessSample(1.0);
  // Settled: within the gain smoother's threshold of 0.1 dB.
  EXPECT_NEAR(tilt_test::Db(filter.ProcessSample(1.0)), 12.0, 0.1 + 1e-3);
}

}  // namespace
