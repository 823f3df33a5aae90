// The latency a host holds after the plug-in's latency changes, for each way a host's UI
// thread spends its idle time: pumping the Win32 loop, running a Linux run loop it offers,
// or running nothing (most Linux hosts). The held latency must equal the delay measured in
// the output within a few idle periods, and every restart must come where the host takes it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/standin_test.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::HostComesToHold;
using host_test::RenderOptions;
using vst3host::AudioBuffer;
using vst3host::HostLoopMode;
using vst3host::tool::Session;

struct HostCase {
  HostLoopMode loop;
  const char* hostName;  // empty: anonymous
};

std::string HostLabel(const HostCase& c) {
  const std::string name = c.hostName[0] ? c.hostName : "Anonymous";
  return std::string(vst3host::HostLoopModeName(c.loop)) + "_" + name;
}

// How the scenario changes the latency once processing runs.
enum class Change {
  kModeByAutomation,
  kModeBySetParamNormalized,
  kQualityByAutomation,
  kStateRestored,
  kQualityByPreset,
  kSessionReloaded,
};

// The states a scenario restores: a project in another mode and quality, and a preset that
// changes only the quality.
struct States {
  std::vector<char> project;
  std::vector<char> qualityPreset;
};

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

// An automation point inside some audio, as a host plays automation back.
void RenderWithPoint(vst3host::Renderer& engine, Steinberg::Vst::ParamID id, double normalized) {
  const AudioBuffer silence(2, 4096, 48000.0);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(engine.Render(silence, {{id, 1000, normalized}}, &output, nullptr, &error)) << error;
}

void ApplyChange(Session& session, Change change, const States& states) {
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
      ASSERT_TRUE(plugin.LoadState(states.project, &error)) << error;
      break;
    case Change::kQualityByPreset:
      // The only way a host's user changes the quality: a preset, while processing runs.
      ASSERT_TRUE(plugin.LoadState(states.qualityPreset, &error)) << error;
      break;
    case Change::kSessionReloaded: {
      // The host stops, restores the project and starts processing again.
      const vst3host::ProcessSettings settings = plugin.Settings();
      const Steinberg::int32 channels = plugin.Channels();
      plugin.Stop();
      ASSERT_TRUE(plugin.LoadState(states.project, &error)) << error;
      ASSERT_TRUE(plugin.Start(settings, channels, &error)) << error;
      break;
    }
  }
}

class HostLoopLatency : public ::testing::TestWithParam<LoopCase> {};

TEST_P(HostLoopLatency, TheHostHoldsTheMeasuredDelayAndHearsOfItWhereItExpects) {
  const LoopCase& c = GetParam();
  const States states{host_test::SavedStateWith({"Filter Mode=NP", "Quality=Max", "Slope=50"}),
                      host_test::SavedStateWith({"Filter Mode=LP", "Quality=Eco", "Slope=50"})};
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.host.loop));
  auto session = host_test::StartSession({"Slope=50"}, 2, OptionsFor(c.host));
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  ASSERT_TRUE(HostComesToHold(*session, 384u)) << plugin.HeldLatency();
  plugin.Handler().Clear();

  ApplyChange(*session, c.scenario.change, states);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(HostComesToHold(*session, c.scenario.expected))
      << "the host holds " << plugin.HeldLatency() << ", the plug-in reports " << plugin.LatencySamples();
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(c.scenario.expected));
  EXPECT_EQ(plugin.HeldLatency(), c.scenario.expected);

  const std::vector<vst3host::RestartRecord> restarts = plugin.Handler().RestartRecords();
  // A host that starts processing again reads the latency then: it may need no restart.
  if (c.scenario.expected != 384u && c.scenario.change != Change::kSessionReloaded) {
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
      {Change::kQualityByPreset, "QualityByPreset", 768},
      {Change::kSessionReloaded, "SessionReloaded", 4096},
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

// A project opened with a state in another mode: the host holds its latency within its first
// idle periods of processing, whatever its loop.
TEST(HostLoopLatencyAtOpen, AStateLoadedBeforeProcessingStartsIsHeldFromTheStart) {
  host_test::TempFolder folder;
  const std::string path = folder.File("lp-max.vstpreset");
  host_test::WriteBytes(path, host_test::SavedStateWith({"Filter Mode=LP", "Quality=Max", "Slope=50"}));
  for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    for (const char* name : {"Ardour", ""}) {
      const host_test::HeldClock clock(host_test::LoopServesIdle(loop));
      auto session = host_test::StartSession({}, 2, OptionsFor(HostCase{loop, name}), path);
      ASSERT_TRUE(session);
      EXPECT_TRUE(HostComesToHold(*session, 6144u)) << HostLabel(HostCase{loop, name});
      EXPECT_EQ(host_test::MeasuredDelay(*session), 6144) << HostLabel(HostCase{loop, name});
      for (const vst3host::RestartRecord& restart : session->Plugin().Handler().RestartRecords()) {
        EXPECT_TRUE(session->Plugin().IsExpectedRestart(restart)) << HostLabel(HostCase{loop, name});
      }
    }
  }
}

// A host that reads the latency right after its set-up and activation (as hosts do when they
// prepare to play, some only then) reads the one in effect, whatever the mode and quality of
// the project it loaded just before, and needs no restart for it. No idle time passes between
// the load and the set-up.
TEST(HostLoopLatencyAtStart, AHostReadingTheLatencyAfterItsSetUpReadsTheOneInEffectAndNeedsNoRestart) {
  struct Project {
    std::string mode;
    int quality;
    Steinberg::uint32 latency;
    std::vector<char> state;
  };
  std::vector<Project> projects;
  for (const char* mode : {"LP", "NP", "ZD"}) {
    for (int quality = 0; quality < 5; ++quality) {
      const Steinberg::uint32 n = 256u << quality;
      const Steinberg::uint32 latency = mode[0] == 'Z' ? 0u : mode[0] == 'L' ? n + n / 2 : n;
      projects.push_back(Project{mode, quality, latency,
                                 host_test::SavedStateWith({std::string("Filter Mode=") + mode,
                                                            "Quality=" + std::to_string(quality), "Slope=50"})});
    }
  }
  const HostCase hosts[] = {{HostLoopMode::kNone, "Ardour"},
                            {HostLoopMode::kNone, "JUCE AudioPluginHost"},
                            {HostLoopMode::kRunLoop, "JUCE AudioPluginHost"},
                            {HostLoopMode::kPump, "OmbrelHost"}};
  for (const HostCase& host : hosts) {
    auto session = host_test::StartSession({}, 2, OptionsFor(host));
    ASSERT_TRUE(session);
    vst3host::HostedPlugin& plugin = session->Plugin();
    const vst3host::ProcessSettings settings = plugin.Settings();
    // Only the host's loop moves the clock, from one project to the next: the plug-in's idle
    // work cannot run in between. A clock let go between two projects would jump on by the
    // real time the last one took, and the idle thread's tick that jump makes due could fall
    // between the load and the set-up.
    const host_test::HeldClock clock;
    for (const Project& project : projects) {
      const std::string label = HostLabel(host) + " " + project.mode + " quality " + std::to_string(project.quality);
      plugin.Stop();
      std::string error;
      ASSERT_TRUE(plugin.LoadState(project.state, &error)) << label << ": " << error;
      plugin.Handler().Clear();
      ASSERT_TRUE(plugin.Start(settings, 2, &error)) << label << ": " << error;
      EXPECT_EQ(plugin.HeldLatency(), project.latency) << label;
      plugin.Loop().Wait(100);
      EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged)) << label;
      // A tick of the idle thread that the wait's last steps made due has ended before the
      // next load, however late the machine scheduled it: the clock stays where it is meanwhile.
      ASSERT_TRUE(standin::Settle()) << label << ": the idle thread's tick has not ended";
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
