// Audio through the bundle as the host renders it, against the input, against the same
// effect driven directly, and against the tilt it is set to.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/audio/TiltMeasurement.h"
#include "plugin/OmbrelV2nogpu.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;
using vst3host::AudioBuffer;

// A float has 24 significant bits, so this is the gap between neighbouring floats just above 1.
// Multiplied by a peak, it scales to the rounding error of a signal at that level.
constexpr double kFloatStep = 1.0 / 8388608.0;  // 2^-23

// The effect class built on the framework's own test wrapper, driven the way the VST3
// wrapper drives it: identified host, every parameter reset, set up, host changes, blocks.
class DirectEffect {
 public:
  DirectEffect(double sampleRate, int blockSize) : effect_(CreatePluginInstance({})), blockSize_(blockSize) {
    effect_->IdentifyHost(vst3host::kDefaultHostName);
    effect_->OnAllParamsReset(plugfw::kParamChangeReset);
    effect_->SetupProcessing(sampleRate, blockSize);
  }

  // Uses the parameter id as the effect's own parameter index and passes the value normalized.
  // Call it after construction, which resets every parameter, and before Process.
  void Set(const std::vector<vst3host::ResolvedValue>& values) {
    for (const vst3host::ResolvedValue& v : values) {
      effect_->HostParamChange(static_cast<int>(v.parameter->id), v.normalized);
    }
  }

  AudioBuffer Process(const AudioBuffer& input) {
    AudioBuffer output(input.ChannelCount(), input.Frames(), input.sampleRate);
    // RunBlock takes pointers to writable samples, so the blocks are read from a copy and the
    // caller's input stays const.
    AudioBuffer source = input;
    const int channels = input.ChannelCount();
    for (int64_t start = 0; start < input.Frames(); start += blockSize_) {
      // The last block may be short: with a block size of 512, 17640 frames give 34 full blocks
      // and one of 232.
      const int frames = static_cast<int>(std::min<int64_t>(blockSize_, input.Frames() - start));
      // Room for two channels at most, so the input must not have more. With mono input the second
      // pointer stays null.
      double* in[2] = {};
      double* out[2] = {};
      for (int c = 0; c < channels; ++c) {
        in[c] = source.channels[c].data() + start;
        out[c] = output.channels[c].data() + start;
      }
      effect_->RunBlock(in, channels, out, channels, frames);
    }
    return output;
  }

 private:
  std::unique_ptr<OmbrelV2nogpu> effect_;
  int blockSize_;
};

using RenderCase = std::tuple<double, bool>;  // sample rate, 64-bit

class HostRender : public ::testing::TestWithParam<RenderCase> {
 protected:
  RenderOptions Options() const {
    RenderOptions options;
    options.sampleRate = std::get<0>(GetParam());
    options.doublePrecision = std::get<1>(GetParam());
    return options;
  }
  // What the host hands the plug-in.
  AudioBuffer HostInput(const AudioBuffer& input) const {
    // For 32-bit runs the reference is rounded as well, so the rounding of the input itself does
    // not count as a difference.
    return Options().doublePrecision ? input : host_test::RoundedToFloat(input);
  }
  // The 64-bit bound is absolute and ignores the peak. The 32-bit bound is two float steps at the
  // peak: a peak of 0.5 allows 2^-23, about 1.2e-7.
  double Tolerance(double peak) const { return Options().doublePrecision ? 1e-12 : 2.0 * kFloatStep * peak; }
};

TEST_P(HostRender, FlatSlopeGivesTheInputDelayedByTheReportedLatency) {
  const RenderOptions options = Options();
  const AudioBuffer input =
      host_test::MakeNoise(2, static_cast<int64_t>(0.5 * options.sampleRate), options.sampleRate, 0.5, 21);
  Steinberg::uint32 latency = 0;
  // A slope of 50 is a tilt of zero. With a partial mix the result is a pure delay only if the
  // unfiltered share is delayed as much as the filtered one.
  const AudioBuffer output = host_test::RenderThrough({"Slope=50", "Mix=70"}, input, options, &latency);
  ASSERT_EQ(output.Frames(), input.Frames());
  // The latency is counted in samples, so the same number holds at all three sample rates.
  EXPECT_EQ(latency, 384u);
  EXPECT_LE(host_test::MaxDifference(output, HostInput(input), latency, 0, output.Frames()), Tolerance(0.5));
}

TEST_P(HostRender, OutputMatchesTheEffectDrivenDirectly) {
  const RenderOptions options = Options();
  const AudioBuffer input =
      host_test::MakeNoise(2, static_cast<int64_t>(0.4 * options.sampleRate), options.sampleRate, 0.25, 22);
  const std::vector<std::string> sets = {"Filter Mode=NP", "Slope=80", "Center Frequency=2000", "Mix=90", "Gain=-3"};
  auto session = host_test::StartSession(sets, 2, options);
  ASSERT_TRUE(session);
  AudioBuffer hosted;
  std::string error;
  ASSERT_TRUE(session->AudioEngine().Render(input, {}, &hosted, nullptr, &error)) << error;

  DirectEffect direct(options.sampleRate, options.blockSize);
  // The session's resolved values are reused, so both sides get identical normalized numbers.
  direct.Set(session->Values());
  AudioBuffer expected = direct.Process(HostInput(input));
  // The effect computes in double, while a 32-bit host receives floats, so the expected samples
  // are rounded before comparing.
  if (!options.doublePrecision) expected = host_test::RoundedToFloat(expected);
  double peak = 0.0;
  for (const auto& channel : expected.channels) {
    for (double v : channel) peak = std::max(peak, std::fabs(v));
  }
  // Two silent outputs would match trivially. The peak also sets the tolerance below.
  ASSERT_GT(peak, 0.05);
  // Both sides run through the same effect and carry the same latency, hence the shift of 0.
  EXPECT_LE(host_test::MaxDifference(hosted, expected, 0, 0, hosted.Frames()), Tolerance(peak));
}

TEST_P(HostRender, MonoFilesRenderThroughMonoBuses) {
  const RenderOptions options = Options();
  const AudioBuffer input =
      host_test::MakeNoise(1, static_cast<int64_t>(0.2 * options.sampleRate), options.sampleRate, 0.5, 23);
  auto session = host_test::StartSession({"Filter Mode=NP"}, 1, options);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->Plugin().MainInputChannels(), 1);
  EXPECT_EQ(session->Plugin().MainOutputChannels(), 1);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(session->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  ASSERT_EQ(output.ChannelCount(), 1);
  EXPECT_EQ(session->Plugin().LatencySamples(), 256u);
  // No slope is set, so this also relies on the default settings leaving the spectrum flat.
  EXPECT_LE(host_test::MaxDifference(output, HostInput(input), 256, 0, output.Frames()), Tolerance(0.5));
}

INSTANTIATE_TEST_SUITE_P(RatesAndSampleSizes, HostRender,
                         ::testing::Combine(::testing::Values(44100.0, 48000.0, 96000.0), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           // The cast to int keeps a decimal point out of the test name, which may
                           // hold only letters, digits and underscores: "44100_32bit".
                           return std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_64bit" : "_32bit");
                         });

// The tilt in dB per octave follows from the slope as (slope - 50) * 0.12: 75 gives 3 and 0 gives
// -6. Mode and slope are text because they are pasted into the settings.
struct TiltCase {
  const char* mode;
  const char* slope;
  double tilt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TiltCase.
void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.mode << " slope " << c.slope; }

class HostRenderTilt : public ::testing::TestWithParam<TiltCase> {};

// The tilt measured from the output is the tilt set, in every filter mode.
TEST_P(HostRenderTilt, MeasuredTiltIsTheTiltSet) {
  const TiltCase& c = GetParam();
  RenderOptions options;
  // 144000 frames are three seconds at 48 kHz, which leaves two seconds to measure after the first
  // is skipped.
  const AudioBuffer input = host_test::MakeNoise(2, 144000, options.sampleRate, 0.1, 24);
  Steinberg::uint32 latency = 0;
  const AudioBuffer output = host_test::RenderThrough(
      {std::string("Filter Mode=") + c.mode, std::string("Slope=") + c.slope, "Quality=Max", "Clip Protection=Off"},
      input, options, &latency);
  // From 1 s on: the "ZD" filters fade in over one second after a reset.
  const vst3host::TiltMeasurement tilt = vst3host::MeasureTilt(input, output, latency, 48000);
  ASSERT_TRUE(tilt.valid);
  EXPECT_NEAR(tilt.slopeDbPerOctave, c.tilt, 0.1) << c.mode << " " << c.slope;
  // The tilt pivots at 1 kHz when no centre frequency is set: at 6 dB per octave, 2 kHz rises by 6
  // dB, 500 Hz falls by 6 dB and 1 kHz keeps its level.
  EXPECT_NEAR(tilt.gainAt1kHzDb, 0.0, 0.2) << c.mode << " " << c.slope;
}

// Each mode gets one rising and one falling tilt, so a wrong sign would show.
INSTANTIATE_TEST_SUITE_P(Modes, HostRenderTilt,
                         ::testing::Values(TiltCase{"LP", "75", 3.0}, TiltCase{"LP", "25", -3.0},
                                           TiltCase{"NP", "100", 6.0}, TiltCase{"NP", "25", -3.0},
                                           TiltCase{"ZD", "75", 3.0}, TiltCase{"ZD", "0", -6.0}),
                         [](const ::testing::TestParamInfo<TiltCase>& info) {
                           return std::string(info.param.mode) + "_slope" + info.param.slope;
                         });

}  // namespace
