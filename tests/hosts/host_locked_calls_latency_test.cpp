// A host that holds a lock of its own, which is not recursive, around every call it makes
// into the plug-in and takes it again in restartComponent, as a DAW holds its process lock
// while it hands a preset to setState. A latency that any of its calls changes must reach
// it at an idle call after that call has returned: a restart from inside the call would wait
// for ever for the lock its own thread holds (here for a bounded time, then counted). Its
// performEdit takes no lock, and like the DAW's preset mark it counts every edit that arrives
// after setState has returned: a loaded state's values must all come inside the call.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::HostComesToHold;
using host_test::RenderOptions;
using vst3host::HostLoopMode;
using vst3host::tool::Session;

RenderOptions OptionsFor(HostLoopMode loop) {
  RenderOptions options;
  options.hostName = "Ardour";
  options.hostLoop = loop;
  return options;
}

// The states a change restores.
struct States {
  std::vector<char> lpEco;
  std::vector<char> npLow;
  std::vector<char> lpMax;
  std::vector<char> lpLowSteeper;
};

const States& SavedStates() {
  static const States states{host_test::SavedStateWith({"Filter Mode=LP", "Quality=Eco", "Slope=50"}),
                             host_test::SavedStateWith({"Filter Mode=NP", "Quality=Low", "Slope=50"}),
                             host_test::SavedStateWith({"Filter Mode=LP", "Quality=Max", "Slope=50"}),
                             host_test::SavedStateWith({"Filter Mode=LP", "Quality=Low", "Slope=75"})};
  return states;
}

// Each changes the state of a plug-in in "LP" at "Low" (384) through calls of the host's,
// every one under the host's lock; all but the last change its latency.
enum class Change { kQualityPreset, kModePreset, kParameterSet, kReactivation, kPresetKeepingLatency };

bool LoadsAState(Change change) { return change != Change::kParameterSet; }

int PerformedEdits(vst3host::HostedPlugin& plugin) {
  int count = 0;
  for (const vst3host::ParameterEdit& edit : plugin.Handler().Edits()) {
    count += edit.kind == vst3host::ParameterEdit::kPerform ? 1 : 0;
  }
  return count;
}

struct LockedCase {
  HostLoopMode loop;
  Change change;
  const char* label;
  Steinberg::uint32 expected;
};

std::string Label(const LockedCase& c) { return std::string(vst3host::HostLoopModeName(c.loop)) + "_" + c.label; }

void PrintTo(const LockedCase& c, std::ostream* os) { *os << Label(c); }

void ApplyChange(Session& session, Change change) {
  vst3host::HostedPlugin& plugin = session.Plugin();
  std::string error;
  switch (change) {
    case Change::kQualityPreset:
      ASSERT_TRUE(plugin.LoadState(SavedStates().lpEco, &error)) << error;
      break;
    case Change::kModePreset:
      ASSERT_TRUE(plugin.LoadState(SavedStates().npLow, &error)) << error;
      break;
    case Change::kParameterSet: {
      // The host's generic editor: the controller, then the processor with the next block.
      const vst3host::ParameterInfo* mode = plugin.FindParameter("Filter Mode");
      ASSERT_TRUE(mode);
      ASSERT_EQ(plugin.SetParamNormalized(mode->id, 1.0), Steinberg::kResultOk);  // "ZD"
      ASSERT_TRUE(session.AudioEngine().Flush({{mode->id, 1.0}}, &error)) << error;
      break;
    }
    case Change::kReactivation: {
      // A project reloaded while inactive, then set up and activated again.
      const vst3host::ProcessSettings settings = plugin.Settings();
      const Steinberg::int32 channels = plugin.Channels();
      plugin.Stop();
      ASSERT_TRUE(plugin.LoadState(SavedStates().lpMax, &error)) << error;
      ASSERT_TRUE(plugin.Start(settings, channels, &error)) << error;
      break;
    }
    case Change::kPresetKeepingLatency:
      ASSERT_TRUE(plugin.LoadState(SavedStates().lpLowSteeper, &error)) << error;
      break;
  }
}

// A session in "LP" at "Low" whose host holds its latency (384); null, with a failure, when
// it does not. The states are saved first: the sessions that save them run their own host's
// loop on this thread.
std::unique_ptr<Session> StartInLpLow(HostLoopMode loop) {
  SavedStates();
  auto session = host_test::StartSession({"Filter Mode=LP", "Quality=Low", "Slope=50"}, 2, OptionsFor(loop));
  if (session && !HostComesToHold(*session, 384u)) {
    ADD_FAILURE() << "the host holds " << session->Plugin().HeldLatency() << " from the start";
    return nullptr;
  }
  return session;
}

class LockedHostLatency : public ::testing::TestWithParam<LockedCase> {};

TEST_P(LockedHostLatency, EveryCallCompletesAndTheHostHoldsTheNewLatencyAfterItsNextIdleCalls) {
  const LockedCase& c = GetParam();
  SavedStates();
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
  auto session = StartInLpLow(c.loop);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  plugin.SetLocksCalls(true);
  plugin.Handler().Clear();

  ApplyChange(*session, c.change);
  if (HasFatalFailure()) return;
  const int editsInTheCall = PerformedEdits(plugin);
  EXPECT_TRUE(HostComesToHold(*session, c.expected))
      << "the host holds " << plugin.HeldLatency() << ", the plug-in reports " << plugin.LatencySamples();
  if (LoadsAState(c.change)) {
    EXPECT_EQ(editsInTheCall, static_cast<int>(plugin.Parameters().size()) - 1)
        << "every effect parameter's value, inside the host's restore call";
    EXPECT_EQ(PerformedEdits(plugin), editsInTheCall);
    EXPECT_EQ(plugin.Handler().EditsSinceLastPreset(), 0) << "the loaded state shows as changed";
  }
  EXPECT_EQ(plugin.LockedOutRestarts(), 0) << "the plug-in called the host back from inside a call";
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(c.expected));
  EXPECT_EQ(plugin.HeldLatency(), c.expected);
  // A host that activates the plug-in again reads the latency then: it may need no restart.
  if (c.change != Change::kReactivation && c.change != Change::kPresetKeepingLatency) {
    EXPECT_TRUE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
  }
  for (const vst3host::RestartRecord& restart : plugin.Handler().RestartRecords()) {
    EXPECT_TRUE(plugin.IsExpectedRestart(restart))
        << "restart " << restart.flags << (restart.duringProcess ? " inside process" : "")
        << (restart.thread == plugin.UiThread() ? " on the UI thread" : " on another thread");
  }
}

std::vector<LockedCase> LockedCases() {
  const LockedCase changes[] = {
      {HostLoopMode::kNone, Change::kQualityPreset, "QualityPreset", 768},
      {HostLoopMode::kNone, Change::kModePreset, "ModePreset", 256},
      {HostLoopMode::kNone, Change::kParameterSet, "ParameterSet", 0},
      {HostLoopMode::kNone, Change::kReactivation, "Reactivation", 6144},
      {HostLoopMode::kNone, Change::kPresetKeepingLatency, "PresetKeepingLatency", 384},
  };
  std::vector<LockedCase> cases;
  for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    for (LockedCase c : changes) {
      c.loop = loop;
      cases.push_back(c);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LoopsAndChanges, LockedHostLatency, ::testing::ValuesIn(LockedCases()),
                         [](const ::testing::TestParamInfo<LockedCase>& info) { return Label(info.param); });

// A host that rebuilds its processing from inside the latency restart on its UI thread: its
// engine stops processing on the engine's thread while the UI thread waits, the plug-in is
// deactivated and activated again, and processing starts again. The plug-in must have left
// every lock of its own before the restart, or the engine's steps wait for the UI thread.
struct ReactivatingCase {
  HostLoopMode loop;
  const char* label;
  bool byParameter;  // else a project state is restored
  Steinberg::uint32 expected;
};

void PrintTo(const ReactivatingCase& c, std::ostream* os) {
  *os << vst3host::HostLoopModeName(c.loop) << "_" << c.label;
}

class ReactivatingHost : public ::testing::TestWithParam<ReactivatingCase> {};

TEST_P(ReactivatingHost, RebuildsItsProcessingInsideTheRestartAndHoldsTheMeasuredDelay) {
  const ReactivatingCase& c = GetParam();
  SavedStates();
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
  auto session = StartInLpLow(c.loop);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  plugin.SetLatencyRestartReaction(vst3host::LatencyRestartReaction::kReactivate);

  std::string error;
  if (c.byParameter) {
    const vst3host::ParameterInfo* mode = plugin.FindParameter("Filter Mode");
    ASSERT_TRUE(mode);
    ASSERT_EQ(plugin.SetParamNormalized(mode->id, 1.0), Steinberg::kResultOk);  // "ZD"
    ASSERT_TRUE(session->AudioEngine().Flush({{mode->id, 1.0}}, &error)) << error;
  } else {
    ASSERT_TRUE(plugin.LoadState(SavedStates().lpMax, &error)) << error;
  }
  EXPECT_TRUE(HostComesToHold(*session, c.expected)) << c.label;
  EXPECT_GE(plugin.Reactivations(), 1) << c.label;
  EXPECT_EQ(plugin.StalledEngineSteps(), 0) << c.label;
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(c.expected)) << c.label;
  EXPECT_EQ(plugin.HeldLatency(), c.expected) << c.label;
}

const ReactivatingCase kReactivatingCases[] = {
    {HostLoopMode::kRunLoop, "ModeBySetParamNormalized", true, 0},
    {HostLoopMode::kRunLoop, "ProjectReloaded", false, 6144},
    {HostLoopMode::kPump, "ModeBySetParamNormalized", true, 0},
    {HostLoopMode::kPump, "ProjectReloaded", false, 6144},
};

INSTANTIATE_TEST_SUITE_P(Changes, ReactivatingHost, ::testing::ValuesIn(kReactivatingCases),
                         [](const ::testing::TestParamInfo<ReactivatingCase>& info) {
                           return std::string(vst3host::HostLoopModeName(info.param.loop)) + "_" + info.param.label;
                         });

}  // namespace
