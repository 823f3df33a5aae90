// A Linux host that runs no loop a plug-in could use (offline renderers, plug-in checkers)
// and takes restarts only on its UI thread, as hosts built on a UI framework's message thread
// do. A latency that one of its calls on that thread changes must be held by the host when
// the call returns, before any idle time: the render it starts next is compensated by it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;
using vst3host::HostLoopMode;
using vst3host::tool::Session;

enum Mode { kLP, kNP, kZD };
const char* const kModeTexts[] = {"LP", "NP", "ZD"};

double ModeNormalized(Mode mode) { return static_cast<double>(mode) / 2.0; }

Steinberg::uint32 LatencyOf(Mode mode, Steinberg::uint32 n) {
  return mode == kLP ? n + n / 2 : (mode == kNP ? n : 0u);
}

struct Quality {
  const char* text;
  Steinberg::uint32 n;
};

struct HostCase {
  const char* hostName;  // empty: anonymous
  Quality quality;
  Mode from;
  Mode to;
};

std::string Label(const HostCase& c) {
  return std::string(c.hostName[0] ? c.hostName : "Anonymous") + "_" + c.quality.text + "_" + kModeTexts[c.from] +
         "_to_" + kModeTexts[c.to];
}

void PrintTo(const HostCase& c, std::ostream* os) { *os << Label(c); }

RenderOptions NoLoop(const char* hostName) {
  RenderOptions options;
  options.hostName = hostName;
  options.hostLoop = HostLoopMode::kNone;
  return options;
}

std::vector<std::string> SetsFor(const Quality& quality, Mode mode) {
  return {std::string("Filter Mode=") + kModeTexts[mode], std::string("Quality=") + quality.text, "Slope=50"};
}

// The session under test opens a project saved in `from`: every latency it learns comes
// from its own calls on its UI thread.
std::unique_ptr<Session> OpenProject(host_test::TempFolder& folder, const HostCase& c) {
  const std::string path = folder.File("project.vstpreset");
  host_test::WriteBytes(path, host_test::SavedStateWith(SetsFor(c.quality, c.from)));
  auto session = host_test::StartSession({}, 2, NoLoop(c.hostName), path);
  if (session) session->Plugin().SetUiThreadRestartsOnly(true);
  return session;
}

// Every restart the host saw came on its UI thread, outside process calls.
void ExpectRestartsOnTheUiThread(vst3host::HostedPlugin& plugin, const std::string& label) {
  for (const vst3host::RestartRecord& restart : plugin.Handler().RestartRecords()) {
    EXPECT_TRUE(plugin.IsExpectedRestart(restart))
        << label << ": restart " << restart.flags << (restart.duringProcess ? " inside process" : "")
        << (restart.thread == plugin.UiThread() ? " on the UI thread" : " on another thread");
  }
}

// A generic editor of the host sets "Filter Mode" on the controller, then hands the change
// to the processor with the next block, as the VST3 model has it.
void SetModeAsAHostDoes(Session& session, Mode mode) {
  vst3host::HostedPlugin& plugin = session.Plugin();
  const vst3host::ParameterInfo* parameter = plugin.FindParameter("Filter Mode");
  ASSERT_TRUE(parameter);
  ASSERT_EQ(plugin.Controller()->setParamNormalized(parameter->id, ModeNormalized(mode)), Steinberg::kResultOk);
  std::string error;
  ASSERT_TRUE(session.AudioEngine().Flush({{parameter->id, ModeNormalized(mode)}}, &error)) << error;
}

class UiThreadLatency : public ::testing::TestWithParam<HostCase> {};

TEST_P(UiThreadLatency, TheHostHoldsTheMeasuredDelayAsSoonAsItsCallsReturn) {
  const HostCase& c = GetParam();
  host_test::TempFolder folder;
  auto session = OpenProject(folder, c);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  ASSERT_EQ(plugin.HeldLatency(), LatencyOf(c.from, c.quality.n));

  SetModeAsAHostDoes(*session, c.to);
  if (HasFatalFailure()) return;
  // No idle time has passed: the host holds what its own calls told it.
  EXPECT_EQ(plugin.HeldLatency(), LatencyOf(c.to, c.quality.n));
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(LatencyOf(c.to, c.quality.n)));
  EXPECT_EQ(plugin.HeldLatency(), LatencyOf(c.to, c.quality.n));
  EXPECT_FALSE(plugin.Handler().RestartRecords().empty());
  ExpectRestartsOnTheUiThread(plugin, Label(c));
}

std::vector<HostCase> ModeChanges() {
  const Quality qualities[] = {{"Low", 256}, {"Max", 4096}};
  // Each mode reached from one of another latency.
  const std::pair<Mode, Mode> changes[] = {{kZD, kLP}, {kLP, kNP}, {kNP, kZD}};
  std::vector<HostCase> cases;
  for (const char* host : {"Ardour", ""}) {
    for (const Quality& quality : qualities) {
      for (const auto& change : changes) cases.push_back(HostCase{host, quality, change.first, change.second});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesAndQualities, UiThreadLatency, ::testing::ValuesIn(ModeChanges()),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return Label(info.param); });

// A host that rebuilds its processing from inside the latency restart: its engine stops
// processing on the engine's thread while the UI thread waits, the plug-in is deactivated
// and activated again, and processing starts again. The plug-in must have left every lock
// of its own before the restart, or the engine's steps wait for the UI thread.
struct ReactivatingCase {
  const char* label;
  // Changes the latency from the UI thread: the second argument is a project state.
  void (*change)(Session& session, const std::vector<char>& state);
  Steinberg::uint32 expected;
};

void ModeBySetParamNormalized(Session& session, const std::vector<char>&) { SetModeAsAHostDoes(session, kZD); }

void ProjectReloaded(Session& session, const std::vector<char>& state) {
  std::string error;
  ASSERT_TRUE(session.Plugin().LoadState(state, &error)) << error;
}

void PrintTo(const ReactivatingCase& c, std::ostream* os) { *os << c.label; }

class ReactivatingHost : public ::testing::TestWithParam<ReactivatingCase> {};

TEST_P(ReactivatingHost, RebuildsItsProcessingInsideTheRestartAndHoldsTheMeasuredDelay) {
  const ReactivatingCase& c = GetParam();
  const std::vector<char> state = host_test::SavedStateWith({"Filter Mode=NP", "Quality=Max", "Slope=50"});
  host_test::TempFolder folder;
  auto session = OpenProject(folder, HostCase{"Ardour", {"Low", 256}, kLP, kLP});
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  ASSERT_EQ(plugin.HeldLatency(), 384u);
  plugin.SetLatencyRestartReaction(vst3host::LatencyRestartReaction::kReactivate);

  c.change(*session, state);
  if (HasFatalFailure()) return;
  EXPECT_GE(plugin.Reactivations(), 1) << c.label;
  EXPECT_EQ(plugin.StalledEngineSteps(), 0) << c.label;
  EXPECT_EQ(plugin.HeldLatency(), c.expected) << c.label;
  EXPECT_EQ(host_test::MeasuredDelay(*session), static_cast<int64_t>(c.expected)) << c.label;
  EXPECT_EQ(plugin.HeldLatency(), c.expected) << c.label;
  ExpectRestartsOnTheUiThread(plugin, c.label);
}

const ReactivatingCase kReactivatingCases[] = {
    {"ModeBySetParamNormalized", ModeBySetParamNormalized, 0},
    {"ProjectReloaded", ProjectReloaded, 4096},
};

INSTANTIATE_TEST_SUITE_P(Changes, ReactivatingHost, ::testing::ValuesIn(kReactivatingCases),
                         [](const ::testing::TestParamInfo<ReactivatingCase>& info) { return info.param.label; });

}  // namespace
