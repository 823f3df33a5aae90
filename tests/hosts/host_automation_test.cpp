// Automation as the host sends it: points in the parameter queues of the blocks they fall
// into, bypass through the bypass parameter, and calls without audio.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;
using vst3host::AudioBuffer;
using vst3host::AutomationPoint;

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

Steinberg::Vst::ParamID IdOf(vst3host::HostedPlugin& plugin, const char* title) {
  const vst3host::ParameterInfo* p = plugin.FindParameter(title);
  EXPECT_TRUE(p) << title;
  return p ? p->id : 0;
}

// Largest |output[n] / input[n - delay] - gain| over the frames, where the input is not tiny.
double WorstGainError(const AudioBuffer& in, const AudioBuffer& out, int64_t delay, int64_t from, int64_t to,
                      double gain) {
  double worst = 0.0;
  for (int c = 0; c < in.ChannelCount(); ++c) {
    for (int64_t n = std::max(from, delay); n < to; ++n) {
      const double x = in.channels[c][n - delay];
      if (std::fabs(x) < 1e-3) continue;
      worst = std::max(worst, std::fabs(out.channels[c][n] / x - gain));
    }
  }
  return worst;
}

// "Gain" acts on whole blocks: each block renders with the last value its queue holds, so
// the host must put every point into the right block, in order. With a flat tilt the
// output is the input delayed by the latency, times the gain.
TEST(HostAutomation, PointsReachTheBlocksTheyFallIntoInOrder) {
  RenderOptions options;
  options.doublePrecision = true;
  auto session = host_test::StartSession({"Filter Mode=LP", "Slope=50"}, 2, options);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  const int64_t latency = plugin.LatencySamples();
  ASSERT_EQ(latency, 384);
  const Steinberg::Vst::ParamID gain = IdOf(plugin, "Gain");
  auto normalized = [&](double db) { return plugin.PlainToNormalized(gain, db); };
  const std::vector<AutomationPoint> points = {
      {gain, 1000, normalized(-6.0)},   // block 1 (512..1023)
      {gain, 1500, normalized(6.0)},    // block 2, then
      {gain, 1530, normalized(-12.0)},  // a later point of the same block wins
      {gain, 2560, normalized(3.0)},    // first frame of block 5
  };
  const AudioBuffer input = host_test::MakeNoise(2, 4096, options.sampleRate, 0.25, 31);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(session->AudioEngine().Render(input, points, &output, nullptr, &error)) << error;

  struct Span {
    int64_t from, to;
    double db;
  };
  for (const Span& s : {Span{0, 512, 0.0}, Span{512, 1024, -6.0}, Span{1024, 1536, -12.0}, Span{1536, 2560, -12.0},
                        Span{2560, 4096, 3.0}}) {
    EXPECT_LT(WorstGainError(input, output, latency, s.from, s.to, DbToGain(s.db)), 1e-9) << s.from << ".." << s.to;
  }
  // The controller shows the last value sent.
  EXPECT_DOUBLE_EQ(plugin.CurrentNormalized(gain), normalized(3.0));
}

// The bypass parameter switches to the dry signal, delayed by the latency so it lines up
// with the processed signal, and back.
TEST(HostAutomation, BypassPointsSwitchToTheLatencyAlignedDrySignal) {
  for (bool doublePrecision : {false, true}) {
    RenderOptions options;
    options.doublePrecision = doublePrecision;
    auto session = host_test::StartSession({"Filter Mode=LP", "Slope=100"}, 2, options);
    ASSERT_TRUE(session);
    vst3host::HostedPlugin& plugin = session->Plugin();
    const vst3host::ParameterInfo* bypass = plugin.BypassParameter();
    ASSERT_TRUE(bypass);
    const int64_t latency = plugin.LatencySamples();
    ASSERT_EQ(latency, 384);
    const std::vector<AutomationPoint> points = {{bypass->id, 4096, 0.7}, {bypass->id, 8192, 0.5}};
    const AudioBuffer input = host_test::MakeNoise(2, 12288, options.sampleRate, 0.25, 32);
    const AudioBuffer hostInput = doublePrecision ? input : host_test::RoundedToFloat(input);
    AudioBuffer output;
    std::string error;
    ASSERT_TRUE(session->AudioEngine().Render(input, points, &output, nullptr, &error)) << error;

    // Filtered before, dry while bypassed, filtered again after.
    EXPECT_GT(host_test::MaxDifference(output, hostInput, latency, 2048, 4096), 0.05);
    EXPECT_EQ(host_test::MaxDifference(output, hostInput, latency, 4096 + latency, 8192), 0.0) << doublePrecision;
    EXPECT_GT(host_test::MaxDifference(output, hostInput, latency, 8192 + latency, 12288), 0.05);
  }
}

// A call without audio carries parameter changes; with or without buses it is safe and
// the next blocks render with the new values.
TEST(HostAutomation, ZeroSampleFlushIsSafeAndDeliversItsChanges) {
  RenderOptions options;
  auto session = host_test::StartSession({"Slope=50"}, 2, options);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  const Steinberg::Vst::ParamID gain = IdOf(plugin, "Gain");
  const int64_t latency = plugin.LatencySamples();

  std::string error;
  ASSERT_TRUE(session->AudioEngine().Flush({{gain, plugin.PlainToNormalized(gain, -6.0)}}, &error)) << error;
  // Zero samples with the buses in place.
  float left = 0.25f, right = 0.25f;
  float* channels[2] = {&left, &right};
  Steinberg::Vst::AudioBusBuffers in{}, out{};
  in.numChannels = out.numChannels = 2;
  in.channelBuffers32 = out.channelBuffers32 = channels;
  Steinberg::Vst::ProcessData data;
  data.numSamples = 0;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  EXPECT_EQ(plugin.Process(data), Steinberg::kResultOk);
  EXPECT_EQ(left, 0.25f);
  ASSERT_TRUE(session->AudioEngine().Flush({}, &error)) << error;

  const AudioBuffer input = host_test::MakeNoise(2, 2048, options.sampleRate, 0.25, 33);
  AudioBuffer output;
  ASSERT_TRUE(session->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  EXPECT_LT(WorstGainError(host_test::RoundedToFloat(input), output, latency, 0, 2048, DbToGain(-6.0)), 1e-5);
}

// Before processing is started the host sends nothing.
TEST(HostAutomation, NoProcessingBeforeStartOrAfterStop) {
  auto session = host_test::StartSession({}, 2);
  ASSERT_TRUE(session);
  session->Plugin().Stop();
  Steinberg::Vst::ProcessData data;
  EXPECT_EQ(session->Plugin().Process(data), Steinberg::kNotInitialized);
}

}  // namespace
