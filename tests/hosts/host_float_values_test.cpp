// A host that keeps every value as a float and sends all of them back to the plug-in in
// every block, whether they changed or not (a Linux host does): after a restored project the
// values in effect stay as they are, to the bit, the plug-in sounds as for a host that sends
// nothing, and it asks the host for nothing (no values restart, no edit). What such a host
// changes still acts: a value the plug-in takes changes it, a value it does not take is
// refused and the host is told that the value in effect stands.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <tuple>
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

// A user's edit in a host: the block whose values carry it first, the parameter, and the
// value as a double.
struct Edit {
  int64_t block;
  ParamID id;
  double normalized;
};

// The host's own copy of every value, as floats (or, for a host that keeps doubles, as
// they came): each value it read when it loaded the plug-in, then each the plug-in reported
// (a restored project's values among them). It sends all of them in every block and shows
// its controller nothing of that; it reads nothing again at a restart.
class FloatHost {
 public:
  explicit FloatHost(Session& session, bool keepsFloats = true) : session_(session), keepsFloats_(keepsFloats) {
    HostedPlugin& plugin = session.Plugin();
    for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
      values_[info.id] = Kept(plugin.CurrentNormalized(info.id));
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
      if (edits[i].kind == ParameterEdit::kPerform) values_[edits[i].id] = Kept(edits[i].value);
    }
    editsRead_ = edits.size();
    return restored;
  }

  double Held(ParamID id) const { return values_.at(id); }
  void Set(ParamID id, double normalized) { values_[id] = Kept(normalized); }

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

  // Renders the input as a host whose user edits values: each edit's double reaches the
  // controller (before its block, or just after it when the block comes first), and from its
  // block on the host holds the edit's float, sent in every block with every other value.
  bool RenderEdits(const AudioBuffer& input, const std::vector<Edit>& edits, bool controllerFirst,
                   AudioBuffer* output) {
    std::vector<AutomationPoint> points;
    size_t held = 0;
    for (int64_t frame = 0; frame < input.Frames(); frame += kBlock) {
      for (; held < edits.size() && edits[held].block * kBlock <= frame; ++held) {
        values_[edits[held].id] = Kept(edits[held].normalized);
      }
      for (const auto& [id, value] : values_) points.push_back(AutomationPoint{id, frame, value});
    }
    size_t told = 0;
    const auto tellController = [&](int64_t blocksDone) {
      const int64_t lastBlock = controllerFirst ? blocksDone : blocksDone - 1;
      for (; told < edits.size() && edits[told].block <= lastBlock; ++told) {
        EXPECT_EQ(session_.Plugin().SetParamNormalized(edits[told].id, edits[told].normalized), Steinberg::kResultOk);
      }
    };
    tellController(0);
    std::string error;
    const bool done = session_.AudioEngine().Render(
        input, std::move(points), output, [&](int64_t frames, int64_t) { tellController(frames / kBlock); }, &error);
    EXPECT_TRUE(done) << error;
    EXPECT_EQ(told, edits.size());
    return done;
  }

 private:
  double Kept(double normalized) const {
    return keepsFloats_ ? static_cast<double>(static_cast<float>(normalized)) : normalized;
  }

  Session& session_;
  const bool keepsFloats_;
  std::map<ParamID, double> values_;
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

OpenedProject OpenProject(HostLoopMode loop, bool keepsFloats = true) {
  OpenedProject opened;
  opened.session = StartProject(loop);
  if (!opened.session) return opened;
  opened.state = SavedState(opened.session->Plugin());
  opened.host = std::make_unique<FloatHost>(*opened.session, keepsFloats);
  if (!opened.host->Restore(opened.state)) opened.host.reset();
  return opened;
}

// The project opened by a float host that has played the first blocks with it.
OpenedProject OpenAndPlayProject(const AudioBuffer& first, bool keepsFloats = true) {
  OpenedProject opened = OpenProject(HostLoopMode::kPump, keepsFloats);
  AudioBuffer ignored;
  if (opened.host && !opened.host->Render(first, &ignored)) opened.host.reset();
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
    OpenedProject project = OpenAndPlayProject(first);
    ASSERT_TRUE(project.host);
    HostedPlugin& plugin = project.session->Plugin();
    FloatHost& host = *project.host;
    const vst3host::ParameterInfo& info = Parameter(plugin, e.title);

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
// project; Center Frequency 1000 Hz does not survive its normalized round trip), then sent
// back by the host exactly and rounded to a float, on its controller and in the next call:
// nothing changes (the state to the byte), no value is refused, the host is asked for nothing.
TEST(HostFloatValueTable, EveryParameterSentItsValueBackExactlyOrAsAFloatChangesNothing) {
  const host_test::HeldClock clock;
  auto session = StartProject(HostLoopMode::kPump);
  ASSERT_TRUE(session);
  HostedPlugin& plugin = session->Plugin();
  const std::vector<char> project = SavedState(plugin);
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    if (info.IsBypass()) continue;  // the host's own, not in the project's values
    std::vector<double> plains = {SavedValue(project, info.title)};
    for (const double at : {0.0, 0.37, 0.71, 1.0}) plains.push_back(plugin.NormalizedToPlain(info.id, at));
    if (info.title == "Center Frequency") plains.push_back(1000.0);
    for (const double plain : plains) {
      std::vector<char> state = project;
      std::string error;
      ASSERT_TRUE(hoststate::SetValuesInState(&state, {{info.title, plain}}, &error)) << error;
      ASSERT_TRUE(plugin.LoadState(state, &error)) << error;
      const std::vector<char> restored = SavedState(plugin);
      const double inEffect = plugin.CurrentNormalized(info.id);
      for (const double host : {inEffect, static_cast<double>(static_cast<float>(inEffect))}) {
        SCOPED_TRACE(info.title + " = " + std::to_string(plain) + (host == inEffect ? ", exactly" : ", as a float"));
        plugin.Loop().Wait(3 * kIdlePeriodMs);
        plugin.Handler().Clear();
        ASSERT_EQ(plugin.SetParamNormalized(info.id, host), Steinberg::kResultOk);
        ASSERT_TRUE(session->AudioEngine().Flush({{info.id, host}}, &error)) << error;
        plugin.Loop().Wait(3 * kIdlePeriodMs);
        EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged));
        EXPECT_TRUE(plugin.Handler().Edits().empty());
        EXPECT_TRUE(SavedState(plugin) == restored)
            << "the state changed: " << info.title << " is now " << SavedValue(SavedState(plugin), info.title);
      }
    }
  }
}

int ValuesRestarts(HostedPlugin& plugin) {
  int count = 0;
  for (const Steinberg::int32 flags : plugin.Handler().Restarts()) count += (flags & Steinberg::Vst::kParamValuesChanged) ? 1 : 0;
  return count;
}

// A value the plug-in does not take, set on the host's controls and then sent in every block
// (for two seconds of idle calls): the host is told once that the value in effect stands, and
// once more when its user sets it again; the value stays.
TEST(HostFloatValueRefusals, ARefusedValueSentInEveryBlockIsToldOnce) {
  const struct {
    const char* title;
    const char* value;
  } refusals[] = {{"Quality", "Low"}, {"GUI Scale", "1.5"}};
  const AudioBuffer first = host_test::MakeNoise(2, kFirstBlocks, kRate, 0.25, 38);
  const AudioBuffer later = host_test::MakeNoise(2, kLaterBlocks, kRate, 0.25, 39);
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.title);
    const host_test::HeldClock clock;
    OpenedProject project = OpenAndPlayProject(first);
    ASSERT_TRUE(project.host);
    HostedPlugin& plugin = project.session->Plugin();
    FloatHost& host = *project.host;
    const vst3host::ParameterInfo& info = Parameter(plugin, r.title);
    AudioBuffer ignored;
    vst3host::ResolvedValue refused;
    std::string error;
    ASSERT_TRUE(vst3host::ResolveValue(plugin, info, r.value, &refused, &error)) << error;
    const double before = SavedValue(project.state, r.title);
    for (int set = 1; set <= 2; ++set) {
      ASSERT_TRUE(host.RenderEdits(later, {Edit{0, info.id, refused.normalized}}, true, &ignored));
      EXPECT_EQ(ValuesRestarts(plugin), set);
      EXPECT_EQ(SavedValue(SavedState(plugin), r.title), before);
    }
  }
}

// ---- Edits as a host makes them: the controller gets the double, every block the float ----

// A series of edits of one parameter, one every `spacing` blocks, given as the doubles the
// host's controls make of them.
struct EditSeries {
  const char* name;
  const char* title;
  std::function<std::vector<double>(HostedPlugin&, ParamID)> values;
  int spacing;
};

std::function<std::vector<double>(HostedPlugin&, ParamID)> Plains(std::vector<double> plains) {
  return [plains](HostedPlugin& plugin, ParamID id) {
    std::vector<double> normalized;
    for (const double plain : plains) normalized.push_back(plugin.PlainToNormalized(id, plain));
    return normalized;
  };
}

std::vector<double> Steps(double from, double to, double step) {
  std::vector<double> plains;
  const int count = static_cast<int>(std::lround((to - from) / step));
  for (int i = 1; i <= count; ++i) plains.push_back(from + i * step);
  return plains;
}

// Back and forth between two doubles whose floats are neighbours: the host holds one float,
// then the next, and so on.
std::vector<double> NeighbouringFloats(HostedPlugin& plugin, ParamID id) {
  const float low = static_cast<float>(plugin.PlainToNormalized(id, 1.0));
  const float high = std::nextafter(low, 1.0f);
  const double a = static_cast<double>(low) + 1e-11;
  const double b = static_cast<double>(high) + 1e-11;
  return {a, b, a, b, a, b};
}

// An edit to the double half way between the float of the plain value's normalized value and
// the next float (a host that keeps floats holds the even one of the two, the float the
// double rounds to), then one float further up or down from that float.
std::function<std::vector<double>(HostedPlugin&, ParamID)> HalfWayThenAStep(double plain, float direction) {
  return [plain, direction](HostedPlugin& plugin, ParamID id) {
    const float lower = static_cast<float>(plugin.PlainToNormalized(id, plain));
    const double halfWay = (static_cast<double>(lower) + static_cast<double>(std::nextafter(lower, 1.0f))) / 2.0;
    const float kept = static_cast<float>(halfWay);
    return std::vector<double>{halfWay, static_cast<double>(std::nextafter(kept, direction))};
  };
}

void PrintTo(const EditSeries& series, std::ostream* os) { *os << series.name; }

using EditCase = std::tuple<EditSeries, bool>;

std::string EditCaseName(const ::testing::TestParamInfo<EditCase>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_ControllerFirst" : "_BlockFirst");
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// What the host's edits leave: the value held is the last edit's double, as the state says,
// and the plug-in sounds as one restored from that state, and unlike one given no edit.
void CheckEveryEditIsHeard(const EditSeries& series, bool controllerFirst, bool keepsFloats) {
  const host_test::HeldClock clock;
  const AudioBuffer first = host_test::MakeNoise(2, kFirstBlocks, kRate, 0.25, 36);
  const AudioBuffer later = host_test::MakeNoise(2, kLaterBlocks, kRate, 0.25, 37);
  // Past the last edit, the change of the filters and their latency.
  constexpr int64_t kSettled = kLaterBlocks / 2;
  OpenedProject project = OpenAndPlayProject(first, keepsFloats);
  ASSERT_TRUE(project.host);
  HostedPlugin& plugin = project.session->Plugin();
  FloatHost& host = *project.host;
  const vst3host::ParameterInfo& info = Parameter(plugin, series.title);

  std::vector<Edit> edits;
  for (const double normalized : series.values(plugin, info.id)) {
    edits.push_back(Edit{static_cast<int64_t>(edits.size()) * series.spacing + 1, info.id, normalized});
  }
  ASSERT_LT(edits.back().block * kBlock, kSettled / 2);
  AudioBuffer output;
  ASSERT_TRUE(host.RenderEdits(later, edits, controllerFirst, &output));

  const std::vector<char> state = SavedState(plugin);
  const double last = plugin.NormalizedToPlain(info.id, edits.back().normalized);
  EXPECT_NEAR(SavedValue(state, series.title), last, 1e-9 * (1.0 + std::fabs(last)));
  EXPECT_EQ(plugin.CurrentNormalized(info.id), edits.back().normalized);
  EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kParamValuesChanged));

  AudioBuffer restored;
  {
    AudioBuffer ignored;
    auto session = StartProject(HostLoopMode::kPump);
    ASSERT_TRUE(session);
    std::string error;
    ASSERT_TRUE(session->Plugin().LoadState(state, &error)) << error;
    ASSERT_TRUE(session->AudioEngine().Render(first, {}, &ignored, nullptr, &error)) << error;
    ASSERT_TRUE(session->AudioEngine().Render(later, {}, &restored, nullptr, &error)) << error;
  }
  // A block that brings the float first sets the value a glide starts from for that block:
  // what is left of it differs from the restored glide in the last bit at most.
  const double tolerance = controllerFirst ? 0.0 : 1e-6;
  EXPECT_LE(host_test::MaxDifference(output, restored, 0, kSettled, kLaterBlocks), tolerance)
      << "the sound is not that of the saved state";
  AudioBuffer unedited;
  ASSERT_TRUE(RenderQuietly(HostLoopMode::kPump, kProject, first, later, &unedited));
  EXPECT_GT(host_test::MaxDifference(output, unedited, 0, kSettled, kLaterBlocks), 1e-4) << "no audible change";
}

class HostEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(HostEdits, EveryEditIsHeardAndTheSoundIsThatOfTheSavedState) {
  CheckEveryEditIsHeard(std::get<0>(GetParam()), std::get<1>(GetParam()), true);
}

// The project holds Slope 33, Mix 83, Center Frequency 440 and Gain -3.7.
INSTANTIATE_TEST_SUITE_P(
    Edits, HostEdits,
    ::testing::Combine(
        ::testing::Values(EditSeries{"Slope 73.3", "Slope", Plains({73.3}), 1},
                          EditSeries{"Center Frequency 5000", "Center Frequency", Plains({5000.0}), 1},
                          EditSeries{"Center Frequency 1234.5678901234", "Center Frequency", Plains({1234.5678901234}), 1},
                          EditSeries{"Gain -3.21", "Gain", Plains({-3.21}), 1},
                          EditSeries{"Gain 7.78 then 7.8", "Gain", Plains({7.78, 7.8}), 3},
                          EditSeries{"Mix 37.123456789", "Mix", Plains({37.123456789}), 1},
                          EditSeries{"Slope in small steps", "Slope", Plains(Steps(33.0, 34.0, 0.1)), 1},
                          EditSeries{"Gain in a slow ramp", "Gain", Plains(Steps(-3.7, 2.3, 0.2)), 1},
                          EditSeries{"Center Frequency back and forth", "Center Frequency",
                                     Plains({600.0, 440.0, 600.0, 700.0}), 2},
                          EditSeries{"Gain between neighbouring floats", "Gain", NeighbouringFloats, 2}),
        ::testing::Bool()),
    EditCaseName);

using HalfWayCase = std::tuple<EditSeries, bool, bool>;

std::string HalfWayCaseName(const ::testing::TestParamInfo<HalfWayCase>& info) {
  const EditCase edit{std::get<0>(info.param), std::get<1>(info.param)};
  return EditCaseName(::testing::TestParamInfo<EditCase>(edit, info.index)) +
         (std::get<2>(info.param) ? "_KeepsFloats" : "_KeepsDoubles");
}

// A host's edit to a double half way between two floats, then its edit one float away from
// the float that double rounds to, from a host that keeps floats and from one that keeps
// doubles: the second edit is heard as the first (the Gain edit is -3.7893269062042236 dB,
// then -3.7893261909484863 dB).
class HostEditsHalfWayBetweenFloats : public ::testing::TestWithParam<HalfWayCase> {};

TEST_P(HostEditsHalfWayBetweenFloats, TheEditOneFloatAwayIsHeard) {
  CheckEveryEditIsHeard(std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, HostEditsHalfWayBetweenFloats,
    ::testing::Combine(
        ::testing::Values(EditSeries{"Gain up", "Gain", HalfWayThenAStep(-3.7893269, 1.0f), 2},
                          EditSeries{"Gain down", "Gain", HalfWayThenAStep(-3.7893269, -1.0f), 2},
                          EditSeries{"Slope up", "Slope", HalfWayThenAStep(61.7, 1.0f), 2},
                          EditSeries{"Slope down", "Slope", HalfWayThenAStep(61.7, -1.0f), 2},
                          EditSeries{"Mix up", "Mix", HalfWayThenAStep(42.3, 1.0f), 2},
                          EditSeries{"Mix down", "Mix", HalfWayThenAStep(42.3, -1.0f), 2},
                          EditSeries{"Center Frequency up", "Center Frequency", HalfWayThenAStep(2345.0, 1.0f), 2},
                          EditSeries{"Center Frequency down", "Center Frequency", HalfWayThenAStep(2345.0, -1.0f), 2}),
        ::testing::Bool(), ::testing::Bool()),
    HalfWayCaseName);

}  // namespace
