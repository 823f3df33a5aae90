// The latency a host holds after the plug-in's latency changes, for each way a host's UI
// thread spends its idle time: pumping the Win32 loop, running a Linux run loop it offers,
// or running nothing (most Linux hosts). The held latency must equal the delay measured in
// the output within a few idle periods, and every restart must come where the host takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;
using vst3host::AudioBuffer;
using vst3host::HostLoopMode;
using vst3host::tool::Session;

constexpr unsigned kIdlePeriodMs = 20;
// A few idle periods: a pending latency reaches a host that serves the plug-in within these.
constexpr unsigned kFewIdlePeriodsMs = 3 * kIdlePeriodMs;
// A host without a loop depends on the plug-in's own thread, which the machine schedules:
// the wait for it is bounded generously in real time.
constexpr auto kLongestRealWait = std::chrono::seconds(10);

struct HostCase {
  HostLoopMode loop;
  const char* hostName;  // empty: anonymous
};

std::string HostLabel(const HostCase& c) {
  const std::string name = c.hostName[0] ? c.hostName : "Anonymous";
  return std::string(vst3host::HostLoopModeName(c.loop)) + "_" + name;
}

// How the scenario changes the latency once processing runs.
enum class Change { kModeByAutomation, kModeBySetParamNormalized, kQualityByAutomation, kStateRestored };

struct Scenario {
  Change change;
  const char* label;
  Steinberg::uint32 expected;  // the true latency afterwards
};

struct LoopCase {
  HostCase host;
  Scenario scenario;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << HostLabel(c.host) << " " << c.scenario.label; }

RenderOptions OptionsFor(const HostCase& host) {
  RenderOptions options;
  options.hostName = host.hostName;
  options.hostLoop = host.loop;
  return options;
}

// Lets the host idle until it holds `expected`: a few idle periods for a host that serves
// the plug-in's idle work itself; for one that does not, until the plug-in's own thread has
// told it (bounded in real time).
bool HostComesToHold(Session& session, Steinberg::uint32 expected) {
  vst3host::HostedPlugin& plugin = session.Plugin();
  plugin.Loop().Wait(kFewIdlePeriodsMs);
  if (plugin.Loop().Mode() != HostLoopMode::kNone) return plugin.HeldLatency() == expected;
  const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
  while (plugin.HeldLatency() != expected && std::chrono::steady_clock::now() < until) plugin.Loop().Wait(1);
  return plugin.HeldLatency() == expected;
}

// An automation point inside some audio, as a host plays automation back.
void RenderWithPoint(vst3host::Renderer& engine, Steinberg::Vst::ParamID id, double normalized) {
  const AudioBuffer silence(2, 4096, 48000.0);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(engine.Render(silence, {{id, 1000, normalized}}, &output, nullptr, &error)) << error;
}

void ApplyChange(Session& session, Change change, const std::vector<char>& state) {
  vst3host::HostedPlugin& plugin = session.Plugin();
  vst3host::Renderer& engine = session.AudioEngine();
  const vst3host::ParameterInfo* mode = plugin.FindParameter("Filter Mode");
  const vst3host::ParameterInfo* quality = plugin.FindParameter("Quality");
  ASSERT_TRUE(mode && quality);
  std::string error;
  switch (change) {
    case Change::kModeByAutomation:
      RenderWithPoint(engine, mode->id, 1.0);  // "ZD"
      break;
    case Change::kModeBySetParamNormalized:
      // A host's generic editor: the controller first, then the processor with the next block.
      ASSERT_EQ(plugin.Controller()->setParamNormalized(mode->id, 0.5), Steinberg::kResultOk);  // "NP"
      ASSERT_TRUE(engine.Flush({{mode->id, 0.5}}, &error)) << error;
      break;
    case Change::kQualityByAutomation:
      // Quality cannot be automated: the plug-in keeps its quality and its latency.
      RenderWithPoint(engine, quality->id, 1.0);
      break;
    case Change::kStateRestored:
      ASSERT_TRUE(plugin.LoadState(state, &error)) << error;
      break;
  }
}

class HostLoopLatency : public ::testing::TestWithParam<LoopCase> {};

TEST_P(HostLoopLatency, TheHostHoldsTheMeasuredDelayAndHearsOfItWhereItExpects) {
  const LoopCase& c = GetParam();
  const std::vector<char> state = host_test::SavedStateWith({"Filter Mode=NP", "Quality=Max", "Slope=50"});
  auto session = host_test::StartSession({"Slope=50"}, 2, OptionsFor(c.host));
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  ASSERT_TRUE(HostComesToHold(*session, 384u)) << plugin.HeldLatency();
  plugin.Handler().Clear();

  ApplyChange(*session, c.scenario.change, state);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(HostComesToHold(*session, c.scenario.expected))
      << "the host holds " << plugin.HeldLatency() << ", the plug-in reports " << plugin.LatencySamples();
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(c.scenario.expected));
  EXPECT_EQ(plugin.HeldLatency(), c.scenario.expected);

  const std::vector<vst3host::RestartRecord> restarts = plugin.Handler().RestartRecords();
  if (c.scenario.expected != 384u) {
    EXPECT_FALSE(restarts.empty());
  }
  for (const vst3host::RestartRecord& restart : restarts) {
    EXPECT_TRUE(plugin.IsExpectedRestart(restart))
        << "restart " << restart.flags << (restart.duringProcess ? " inside process" : "")
        << (restart.thread == plugin.UiThread() ? " on the UI thread" : " on another thread");
  }
}

std::vector<LoopCase> AllCases() {
  const Scenario scenarios[] = {
      {Change::kModeByAutomation, "ModeByAutomation", 0},
      {Change::kModeBySetParamNormalized, "ModeBySetParamNormalized", 256},
      {Change::kQualityByAutomation, "QualityByAutomation", 384},
      {Change::kStateRestored, "StateRestored", 4096},
  };
  std::vector<LoopCase> cases;
  for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    for (const char* name : {"Ardour", "OmbrelHost", ""}) {
      for (const Scenario& s : scenarios) cases.push_back(LoopCase{HostCase{loop, name}, s});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesHostsAndChanges, HostLoopLatency, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           return HostLabel(info.param.host) + "_" + info.param.scenario.label;
                         });

// A project opened with a state in another mode: the host learns the latency when it
// starts processing, whatever its loop.
TEST(HostLoopLatencyAtOpen, AStateLoadedBeforeProcessingStartsIsHeldFromTheStart) {
  host_test::TempFolder folder;
  const std::string path = folder.File("lp-max.vstpreset");
  host_test::WriteBytes(path, host_test::SavedStateWith({"Filter Mode=LP", "Quality=Max", "Slope=50"}));
  for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    for (const char* name : {"Ardour", ""}) {
      auto session = host_test::StartSession({}, 2, OptionsFor(HostCase{loop, name}), path);
      ASSERT_TRUE(session);
      EXPECT_EQ(session->Plugin().HeldLatency(), 6144u) << HostLabel(HostCase{loop, name});
      EXPECT_EQ(host_test::MeasuredDelay(*session), 6144) << HostLabel(HostCase{loop, name});
      for (const vst3host::RestartRecord& restart : session->Plugin().Handler().RestartRecords()) {
        EXPECT_TRUE(session->Plugin().IsExpectedRestart(restart)) << HostLabel(HostCase{loop, name});
      }
    }
  }
}

// A host that offers its run loop has the plug-in's timer registered while the plug-in is
// initialised, called on its UI thread, and unregistered at terminate.
TEST(HostLoopRunLoop, ThePlugInServesItsIdleWorkFromTheRunLoopAndLeavesIt) {
  auto session = host_test::StartSession({}, 2, OptionsFor(HostCase{HostLoopMode::kRunLoop, "Ardour"}));
  ASSERT_TRUE(session);
  vst3host::RunLoop* runLoop = session->Plugin().OfferedRunLoop();
  ASSERT_TRUE(runLoop);
  EXPECT_EQ(runLoop->TimerCount(), 1u);
  const uint64_t before = runLoop->TimerCalls();
  session->Plugin().Loop().Wait(100);
  EXPECT_GE(runLoop->TimerCalls() - before, 5u);
  session->Stop();
  session->Plugin().Component()->terminate();
  EXPECT_EQ(runLoop->TimerCount(), 0u);
}

}  // namespace
