// What a host may not automate ("Quality" and the editor settings) changes only from the
// editor, a preset or a state. A host that sets such a parameter through its own parameter
// list (the controller, then the processor with the next call) changes nothing: the sound,
// the value the host reads back and the state it saves stay those in effect, and the host
// is told with a values-changed restart, outside its calls, that the value stands.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/state/StateValues.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using vst3host::AudioBuffer;
using vst3host::HostedPlugin;
using vst3host::HostLoopMode;
using vst3host::ParameterChange;
using vst3host::Renderer;
using vst3host::tool::Session;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Long enough for every filter and the mix to settle on silence.
constexpr int64_t kSettle = 65536;
constexpr int64_t kFrames = 24000;
constexpr unsigned kIdlePeriodMs = 20;
// A host without a loop depends on the plug-in's own thread, which the machine schedules:
// the wait for it is bounded generously in real time.
constexpr auto kLongestRealWait = std::chrono::seconds(60);
const std::vector<std::string> kSettings = {"Filter Mode=LP", "Slope=80", "Center Frequency=440"};

// The output of `input` once the plug-in has settled on silence.
bool RenderSettled(Renderer& renderer, const AudioBuffer& input, AudioBuffer* output) {
  std::string error;
  const bool done = renderer.RenderSilence(kSettle, &error) && renderer.Render(input, {}, output, nullptr, &error);
  EXPECT_TRUE(done) << error;
  return done;
}

double SavedValue(const std::vector<char>& state, const std::string& title) {
  double value = -1.0;
  std::string error;
  EXPECT_TRUE(hoststate::ReadValueFromState(state, title, &value, &error)) << error;
  return value;
}

// The host's generic editor sets "Quality" to "Max": its controller first, then its
// processor with the next call.
void HostSetsQualityToMax(Session& session) {
  const vst3host::ParameterInfo* quality = session.Plugin().FindParameter("Quality");
  ASSERT_TRUE(quality);
  ASSERT_FALSE(quality->CanAutomate());
  std::string error;
  ASSERT_EQ(session.Plugin().Controller()->setParamNormalized(quality->id, 1.0), Steinberg::kResultOk);
  ASSERT_TRUE(session.AudioEngine().Flush({{quality->id, 1.0}}, &error)) << error;
}

// The sound before and after a state round trip, in the same instance and in a fresh one,
// is the sound of "Quality" "Low", which the plug-in keeps running.
TEST(HostUnautomatable, AStateSavedAfterAHostSetQualityRestoresTheSoundThatRan) {
  const AudioBuffer input = host_test::MakeNoise(2, kFrames, kRate, 0.25, 17);
  const host_test::RenderOptions options{kRate, kBlock};
  AudioBuffer running;
  {
    auto untouched = host_test::StartSession(kSettings, 2, options);
    ASSERT_TRUE(untouched);
    ASSERT_TRUE(RenderSettled(untouched->AudioEngine(), input, &running));
  }

  auto session = host_test::StartSession(kSettings, 2, options);
  ASSERT_TRUE(session);
  HostSetsQualityToMax(*session);
  if (HasFatalFailure()) return;
  AudioBuffer before;
  ASSERT_TRUE(RenderSettled(session->AudioEngine(), input, &before));
  EXPECT_LT(host_test::MaxDifference(before, running, 0, 0, kFrames), 1e-9) << "the host's change took effect";
  EXPECT_EQ(session->Plugin().LatencySamples(), 384u);

  std::vector<char> state;
  std::string error;
  ASSERT_TRUE(session->Plugin().SaveState(&state, &error)) << error;
  EXPECT_EQ(SavedValue(state, "Quality"), 0.0) << "the state holds a value that is not in effect";

  ASSERT_TRUE(session->Plugin().LoadState(state, &error)) << error;
  AudioBuffer restored;
  ASSERT_TRUE(RenderSettled(session->AudioEngine(), input, &restored));
  EXPECT_LT(host_test::MaxDifference(restored, before, 0, 0, kFrames), 1e-9)
      << "audio after restoring differs from before, in the same instance";

  auto fresh = HostedPlugin::Create(host_test::SharedModule(), HostedPlugin::Options(), &error);
  ASSERT_TRUE(fresh) << error;
  vst3host::ProcessSettings settings;
  settings.sampleRate = kRate;
  settings.maxBlockSize = kBlock;
  ASSERT_TRUE(fresh->LoadState(state, &error) && fresh->Start(settings, 2, &error)) << error;
  Renderer freshRenderer(*fresh);
  AudioBuffer inFresh;
  ASSERT_TRUE(RenderSettled(freshRenderer, input, &inFresh));
  EXPECT_LT(host_test::MaxDifference(inFresh, before, 0, 0, kFrames), 1e-9)
      << "audio after restoring differs from before, in a fresh instance";
  EXPECT_EQ(fresh->LatencySamples(), 384u);
}

struct ParamCase {
  const char* title;
  double hostValue;  // normalized
  bool taken;
};

struct LoopCase {
  HostLoopMode loop;
  ParamCase param;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << vst3host::HostLoopModeName(c.loop) << " " << c.param.title;
}

// Idles until the host has been told of changed values: a few idle periods for a host that
// serves the plug-in's idle work itself, else until the plug-in's own thread has told it.
bool HostHearsOfValues(HostedPlugin& plugin) {
  plugin.Loop().Wait(3 * kIdlePeriodMs);
  if (plugin.Loop().Mode() != HostLoopMode::kNone) return plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged);
  const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
  while (!plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged) && std::chrono::steady_clock::now() < until) {
    plugin.Loop().Wait(1);
  }
  return plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged);
}

class HostUnautomatableValues : public ::testing::TestWithParam<LoopCase> {};

// The host reads back the value in effect at once; at its next idle ticks it is told (a
// parameter-values restart, where the host takes restarts and never inside its own call),
// and the state holds the value in effect. An automatable parameter takes the host's value
// and asks for nothing.
TEST_P(HostUnautomatableValues, TheHostReadsBackAndSavesTheValueInEffectAndIsToldItStands) {
  const LoopCase& c = GetParam();
  host_test::RenderOptions options;
  options.hostLoop = c.loop;
  auto session = host_test::StartSession({}, 2, options);
  ASSERT_TRUE(session);
  HostedPlugin& plugin = session->Plugin();
  const vst3host::ParameterInfo* param = plugin.FindParameter(c.param.title);
  ASSERT_TRUE(param);
  ASSERT_EQ(param->CanAutomate(), c.param.taken);
  const double inEffect = plugin.CurrentNormalized(param->id);
  ASSERT_NE(inEffect, c.param.hostValue);
  std::vector<char> state;
  std::string error;
  ASSERT_TRUE(plugin.SaveState(&state, &error)) << error;
  const double saved = SavedValue(state, c.param.title);
  plugin.Loop().Wait(3 * kIdlePeriodMs);
  plugin.Handler().Clear();

  ASSERT_EQ(plugin.Controller()->setParamNormalized(param->id, c.param.hostValue), Steinberg::kResultOk);
  EXPECT_TRUE(plugin.Handler().Restarts().empty()) << "a restart came inside the host's call";
  const double expected = c.param.taken ? c.param.hostValue : inEffect;
  EXPECT_DOUBLE_EQ(plugin.CurrentNormalized(param->id), expected);
  ASSERT_TRUE(session->AudioEngine().Flush({{param->id, c.param.hostValue}}, &error)) << error;

  if (c.param.taken) {
    plugin.Loop().Wait(3 * kIdlePeriodMs);
    EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged));
  } else {
    EXPECT_TRUE(HostHearsOfValues(plugin)) << "the host was not told that the value stands";
  }
  for (const vst3host::RestartRecord& restart : plugin.Handler().RestartRecords()) {
    EXPECT_TRUE(plugin.IsExpectedRestart(restart))
        << "restart " << restart.flags << (restart.duringProcess ? " inside process" : "")
        << (restart.thread == plugin.UiThread() ? " on the UI thread" : " on another thread");
  }
  EXPECT_DOUBLE_EQ(plugin.CurrentNormalized(param->id), expected);
  ASSERT_TRUE(plugin.SaveState(&state, &error)) << error;
  if (c.param.taken) {
    EXPECT_NE(SavedValue(state, c.param.title), saved);
  } else {
    EXPECT_EQ(SavedValue(state, c.param.title), saved) << "the state holds a value that is not in effect";
  }
}

std::vector<LoopCase> AllCases() {
  const ParamCase params[] = {
      {"GUI Scale", 1.0, false},
      {"Toggle Tooltips", 0.0, false},
      {"Quality", 1.0, false},
      {"Online Update Check", 0.0, false},
      {"Slope", 1.0, true},
  };
  std::vector<LoopCase> cases;
  for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    for (const ParamCase& p : params) cases.push_back(LoopCase{loop, p});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<LoopCase>& info) {
  std::string name = std::string(vst3host::HostLoopModeName(info.param.loop)) + "_" + info.param.param.title;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(LoopsAndParameters, HostUnautomatableValues, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
