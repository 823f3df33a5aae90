// A host that keeps every value as a float and sends all of them back to the plug-in in
// every block, whether they changed or not (a Linux host does): after a restored project the
// values in effect stay as they are, to the bit, the plug-in sounds as for a host that sends
// nothing, and it asks the host for nothing (no values restart, no edit). What such a host
// changes still acts: a value the plug-in takes changes it, a value it does not take is
// refused and the host is told that the value in effect stands.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/state/StateValues.h"
#include "hosts/vst3/ParameterValues.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using Steinberg::Vst::ParamID;
using vst3host::AudioBuffer;
using vst3host::AutomationPoint;
using vst3host::HostedPlugin;
using vst3host::HostLoopMode;
using vst3host::ParameterEdit;
using vst3host::tool::Session;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The blocks before the plug-in has settled with the host (its restore, its set-up).
constexpr int64_t kFirstBlocks = 20 * kBlock;
// About two seconds: some hundred idle calls.
constexpr int64_t kLaterBlocks = 200 * kBlock;
constexpr unsigned kIdlePeriodMs = 20;

// A project whose values are no floats (GUI Scale 1.0 is normalized 0.2), among them
// "Quality", which a host may not automate.
const std::vector<std::string> kProject = {"GUI Scale=1",  "Filter Mode=NP",       "Quality=Max", "Slope=33",
                                           "Mix=83",       "Center Frequency=440", "Gain=-3.7"};

// The host's own copy of every value, as floats: each value it read when it loaded the
// plug-in, then each the plug-in reported (a restored project's values among them). It
// sends all of them in every block and shows its controller nothing of that; it reads
// nothing again at a restart.
class FloatHost {
 public:
  explicit FloatHost(Session& session) : session_(session) {
    HostedPlugin& plugin = session.Plugin();
    for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
      values_[info.id] = static_cast<float>(plugin.CurrentNormalized(info.id));
    }
    editsRead_ = plugin.Handler().Edits().size();
    session.AudioEngine().SetShowsController(false);
  }

  // Opens a project: restores its state and keeps the values the plug-in reports.
  bool Restore(const std::vector<char>& state) {
    std::string error;
    const bool restored = session_.Plugin().LoadState(state, &error);
    EXPECT_TRUE(restored) << error;
    const std::vector<ParameterEdit> edits = session_.Plugin().Handler().Edits();
    for (size_t i = editsRead_; i < edits.size(); ++i) {
      if (edits[i].kind == ParameterEdit::kPerform) values_[edits[i].id] = static_cast<float>(edits[i].value);
    }
    editsRead_ = edits.size();
    return restored;
  }

  float Held(ParamID id) const { return values_.at(id); }
  void Set(ParamID id, double normalized) { values_[id] = static_cast<float>(normalized); }

  // Renders the input with every value the host holds at the start of every block.
  bool Render(const AudioBuffer& input, AudioBuffer* output) {
    std::vector<AutomationPoint> points;
    for (int64_t frame = 0; frame < input.Frames(); frame += kBlock) {
      for (const auto& [id, value] : values_) points.push_back(AutomationPoint{id, frame, value});
    }
    std::string error;
    const bool done = session_.AudioEngine().Render(input, std::move(points), output, nullptr, &error);
    EXPECT_TRUE(done) << error;
    return done;
  }

 private:
  Session& session_;
  std::map<ParamID, float> values_;
  size_t editsRead_ = 0;
};

std::vector<double> ValuesInEffect(HostedPlugin& plugin) {
  std::vector<double> values;
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) values.push_back(plugin.CurrentNormalized(info.id));
  return values;
}

std::vector<char> SavedState(HostedPlugin& plugin) {
  std::vector<char> state;
  std::string error;
  EXPECT_TRUE(plugin.SaveState(&state, &error)) << error;
  return state;
}

double SavedValue(const std::vector<char>& state, const std::string& title) {
  double value = -1.0;
  std::string error;
  EXPECT_TRUE(hoststate::ReadValueFromState(state, title, &value, &error)) << error;
  return value;
}

const vst3host::ParameterInfo& Parameter(HostedPlugin& plugin, const std::string& title) {
  const vst3host::ParameterInfo* info = plugin.FindParameter(title);
  EXPECT_TRUE(info) << title;
  return info ? *info : plugin.Parameters().front();
}

std::unique_ptr<Session> StartProject(HostLoopMode loop, const std::vector<std::string>& sets = kProject) {
  host_test::RenderOptions options{kRate, kBlock};
  options.hostLoop = loop;
  return host_test::StartSession(sets, 2, options);
}

// The plug-in started with the project's values, and a float host that has opened the
// project (restored its state) in it.
struct OpenedProject {
  std::unique_ptr<Session> session;
  std::unique_ptr<FloatHost> host;
  std::vector<char> state;
};

OpenedProject OpenProject(HostLoopMode loop) {
  OpenedProject opened;
  opened.session = StartProject(loop);
  if (!opened.session) return opened;
  opened.state = SavedState(opened.session->Plugin());
  opened.host = std::make_unique<FloatHost>(*opened.session);
  if (!opened.host->Restore(opened.state)) opened.host.reset();
  return opened;
}

// The project (or the sets) opened by a host that sends nothing: the first blocks, then the
// later ones.
bool RenderQuietly(HostLoopMode loop, const std::vector<std::string>& sets, const AudioBuffer& first,
                   const AudioBuffer& later, AudioBuffer* output) {
  auto session = StartProject(loop, sets);
  if (!session) return false;
  AudioBuffer ignored;
  std::string error;
  const bool done = session->Plugin().LoadState(SavedState(session->Plugin()), &error) &&
                    session->AudioEngine().Render(first, {}, &ignored, nullptr, &error) &&
                    session->AudioEngine().Render(later, {}, output, nullptr, &error);
  EXPECT_TRUE(done) << error;
  return done;
}

std::string LoopName(const ::testing::TestParamInfo<HostLoopMode>& info) {
  return vst3host::HostLoopModeName(info.param);
}

class HostFloatValues : public ::testing::TestWithParam<HostLoopMode> {};

TEST_P(HostFloatValues, EveryValueSentBackInEveryBlockChangesNothingAndAsksForNothing) {
  const host_test::HeldClock clock(host_test::LoopServesIdle(GetParam()));
  const AudioBuffer first = host_test::MakeNoise(2, kFirstBlocks, kRate, 0.25, 31);
  const AudioBuffer later = host_test::MakeNoise(2, kLaterBlocks, kRate, 0.25, 32);
  OpenedProject project = OpenProject(GetParam());
  ASSERT_TRUE(project.host);
  HostedPlugin& plugin = project.session->Plugin();
  FloatHost& host = *project.host;
  const std::vector<double> inEffect = ValuesInEffect(plugin);
  // What the host holds is not what is in effect.
  for (const char* title : {"GUI Scale", "Slope", "Center Frequency", "Gain"}) {
    const vst3host::ParameterInfo& info = Parameter(plugin, title);
    ASSERT_NE(host.Held(info.id), plugin.CurrentNormalized(info.id)) << title;
  }
  EXPECT_EQ(static_cast<double>(host.Held(Parameter(plugin, "GUI Scale").id)), static_cast<double>(0.2f));

  AudioBuffer ignored;
  ASSERT_TRUE(host.Render(first, &ignored));
  plugin.Handler().Clear();
  AudioBuffer output;
  ASSERT_TRUE(host.Render(later, &output));

  EXPECT_EQ(plugin.Handler().Restarts().size(), 0u) << "restarts after the first blocks";
  EXPECT_TRUE(plugin.Handler().Edits().empty());
  EXPECT_EQ(ValuesInEffect(plugin), inEffect);
  EXPECT_EQ(SavedState(plugin), project.state) << "the state holds other values than the project's";

  AudioBuffer heard;
  ASSERT_TRUE(RenderQuietly(GetParam(), kProject, first, later, &heard));
  EXPECT_EQ(host_test::MaxDifference(output, heard, 0, 0, kLaterBlocks), 0.0)
      << "the sound is not that of a host that sends nothing";
}

INSTANTIATE_TEST_SUITE_P(HostLoops, HostFloatValues, ::testing::Values(HostLoopMode::kPump, HostLoopMode::kRunLoop),
                         LoopName);

struct Change {
  const char* title;
  const char* value;  // plain
  bool taken;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.title << "=" << c.value; }

std::string ChangeName(const ::testing::TestParamInfo<Change>& info) {
  std::string name = std::string(info.param.title) + "_" + info.param.value;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class HostFloatValueChanges : public ::testing::TestWithParam<Change> {};

// The host changes one value it holds: the plug-in takes it (the state holds it, the host is
// asked for nothing) or refuses it (the value in effect stays, and the host is told it
// stands with a values restart).
TEST_P(HostFloatValueChanges, AChangedValueActsAsEver) {
  const Change& c = GetParam();
  const host_test::HeldClock clock;
  const AudioBuffer first = host_test::MakeNoise(2, kFirstBlocks, kRate, 0.25, 33);
  OpenedProject project = OpenProject(HostLoopMode::kPump);
  ASSERT_TRUE(project.host);
  HostedPlugin& plugin = project.session->Plugin();
  FloatHost& host = *project.host;
  const vst3host::ParameterInfo& info = Parameter(plugin, c.title);
  ASSERT_EQ(info.CanAutomate(), c.taken);
  const double before = SavedValue(project.state, c.title);
  AudioBuffer ignored;
  ASSERT_TRUE(host.Render(first, &ignored));
  plugin.Handler().Clear();

  vst3host::ResolvedValue changed;
  std::string error;
  ASSERT_TRUE(vst3host::ResolveValue(plugin, info, c.value, &changed, &error)) << error;
  host.Set(info.id, changed.normalized);
  ASSERT_TRUE(host.Render(first, &ignored));

  const double after = SavedValue(SavedState(plugin), c.title);
  if (c.taken) {
    EXPECT_NEAR(after, changed.plain, 1e-4 * (1.0 + changed.plain));
    EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged));
  } else {
    EXPECT_EQ(after, before);
    EXPECT_TRUE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged))
        << "the host was not told that the value stands";
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HostFloatValueChanges,
                         ::testing::Values(Change{"GUI Scale", "1.5", false}, Change{"Quality", "Low", false},
                                           Change{"Toggle Tooltips", "Off", false}, Change{"Slope", "80", true},
                                           Change{"Center Frequency", "3000", true}, Change{"Gain", "6", true},
                                           Change{"Filter Mode", "ZD", true}),
                         ChangeName);

// A host's own edit reaches the controller first and the processor with the next block,
// both as a float: the sound becomes that of a project holding the value.
TEST(HostFloatValueEdits, AnEditOnTheControllerThenInTheBlocksChangesTheSound) {
  const struct {
    const char* title;
    const char* value;
  } edits[] = {{"Slope", "80"}, {"Center Frequency", "3000"}, {"Gain", "6"}};
  const AudioBuffer first = host_test::MakeNoise(2, kFirstBlocks, kRate, 0.25, 34);
  const AudioBuffer later = host_test::MakeNoise(2, kLaterBlocks, kRate, 0.25, 35);
  // Past the change of the filters and their latency.
  constexpr int64_t kSettled = kLaterBlocks / 2;
  AudioBuffer before;
  {
    const host_test::HeldClock clock;
    ASSERT_TRUE(RenderQuietly(HostLoopMode::kPump, kProject, first, later, &before));
  }
  for (const auto& e : edits) {
    SCOPED_TRACE(e.title);
    const host_test::HeldClock clock;
    OpenedProject project = OpenProject(HostLoopMode::kPump);
    ASSERT_TRUE(project.host);
    HostedPlugin& plugin = project.session->Plugin();
    FloatHost& host = *project.host;
    const vst3host::ParameterInfo& info = Parameter(plugin, e.title);
    AudioBuffer ignored;
    ASSERT_TRUE(host.Render(first, &ignored));

    vst3host::ResolvedValue edit;
    std::string error;
    ASSERT_TRUE(vst3host::ResolveValue(plugin, info, e.value, &edit, &error)) << error;
    const float asFloat = static_cast<float>(edit.normalized);
    ASSERT_EQ(plugin.SetParamNormalized(info.id, asFloat), Steinberg::kResultOk);
    host.Set(info.id, asFloat);
    AudioBuffer output;
    ASSERT_TRUE(host.Render(later, &output));

    std::vector<std::string> holding = kProject;
    holding.push_back(std::string(e.title) + "=" + e.value);
    AudioBuffer expected;
    ASSERT_TRUE(RenderQuietly(HostLoopMode::kPump, holding, first, later, &expected));
    EXPECT_GT(host_test::MaxDifference(before, expected, 0, kSettled, kLaterBlocks), 1e-3) << "no audible change";
    EXPECT_LT(host_test::MaxDifference(output, expected, 0, kSettled, kLaterBlocks), 1e-5);
  }
}

// Every parameter with a few values in effect (the project's and others, restored with the
// project), then set by the host to that value rounded to a float, on its controller and in
// the next call: no value is refused, the host is asked for nothing, and a value the plug-in
// does not take stays.
TEST(HostFloatValueTable, EveryParameterSetToItsValueAsAFloatIsNotRefused) {
  const host_test::HeldClock clock;
  auto session = StartProject(HostLoopMode::kPump);
  ASSERT_TRUE(session);
  HostedPlugin& plugin = session->Plugin();
  const std::vector<char> project = SavedState(plugin);
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    if (info.IsBypass()) continue;  // the host's own, not in the project's values
    std::vector<double> plains = {SavedValue(project, info.title)};
    for (const double at : {0.0, 0.37, 0.71, 1.0}) plains.push_back(plugin.NormalizedToPlain(info.id, at));
    for (const double plain : plains) {
      SCOPED_TRACE(info.title + " = " + std::to_string(plain));
      std::vector<char> state = project;
      std::string error;
      ASSERT_TRUE(hoststate::SetValuesInState(&state, {{info.title, plain}}, &error)) << error;
      ASSERT_TRUE(plugin.LoadState(state, &error)) << error;
      const float host = static_cast<float>(plugin.CurrentNormalized(info.id));
      plugin.Loop().Wait(3 * kIdlePeriodMs);
      plugin.Handler().Clear();

      ASSERT_EQ(plugin.SetParamNormalized(info.id, host), Steinberg::kResultOk);
      ASSERT_TRUE(session->AudioEngine().Flush({{info.id, host}}, &error)) << error;
      plugin.Loop().Wait(3 * kIdlePeriodMs);
      EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged));
      EXPECT_TRUE(plugin.Handler().Edits().empty());
      if (!info.CanAutomate()) {
        EXPECT_EQ(SavedValue(SavedState(plugin), info.title), SavedValue(state, info.title));
      }
    }
  }
}

}  // namespace
