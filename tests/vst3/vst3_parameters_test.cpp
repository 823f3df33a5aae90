// Exported parameters and units, and the parameter traffic between host, editor and plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::ParamInfoAt;
using vst3_test::PluginOptions;
using vst3_test::Session;
using vst3_test::ToAscii;

// A session stands in for the host, and the tests check what the controller exports and where a
// value goes once one side changes it. Plug-in parameters use their index as ID, here 0 to 14,
// while the wrapper's own start at this bypass ID and the MIDI controllers at 0x10002.
// Initialize() builds the parameters and units, so it comes before most checks. Values are then
// set from the host or the editor, and three records show who heard of them: changes for the
// plug-in's reactions, editorChanges for the editor and handler.calls for the host.
constexpr ParamID kBypassId = 0x10000;

// The result of getUnitInfo() is not passed on. A refused index gives the zeroed structure, whose
// ID 0 equals that of the root unit, so callers must keep the index within getUnitCount().
UnitInfo UnitAt(IUnitInfo& units, int index) {
  UnitInfo info = {};
  units.getUnitInfo(index, info);
  return info;
}

// Every parameter's unit exists among the controller's units.
void ExpectEveryUnitExists(vst3_test::Vst3TestPlugin& plugin) {
  // The IDs are collected first because they need not match the positions: with MIDI input the
  // unit at index 4 has ID 5. A parameter that names a missing unit could not be placed in the
  // host's tree.
  std::set<UnitID> ids;
  for (int i = 0; i < plugin.getUnitCount(); ++i) ids.insert(UnitAt(plugin, i).id);
  for (int i = 0; i < plugin.getParameterCount(); ++i) {
    const ParameterInfo info = ParamInfoAt(plugin, i);
    EXPECT_TRUE(ids.count(info.unitId)) << "parameter " << info.id << " unit " << info.unitId;
  }
}

TEST(Vst3ParametersTest, HostSeesTheBypassFirstThenEveryParameterInOrder) {
  Session session;
  session.Initialize();
  IEditController& controller = *session.controller();
  ASSERT_EQ(controller.getParameterCount(), 16);

  const ParameterInfo bypass = ParamInfoAt(controller, 0);
  EXPECT_EQ(bypass.id, kBypassId);
  EXPECT_EQ(ToAscii(bypass.title), "Bypass");
  // In SDK terms the flags are kCanAutomate (1), kIsList (8) and kIsBypass (0x10000). The last one
  // lets a host tie the parameter to its own bypass button.
  EXPECT_EQ(bypass.flags, 0x10009);
  EXPECT_EQ(bypass.stepCount, 1);
  EXPECT_EQ(bypass.unitId, 0);
  EXPECT_EQ(bypass.defaultNormalizedValue, 0.0);
  for (int i = 0; i < 15; ++i) {
    // Position and ID differ by one because the bypass takes position 0. Code that asks by index
    // has to add 1, while code that asks by ID does not.
    EXPECT_EQ(ParamInfoAt(controller, i + 1).id, static_cast<ParamID>(i));
  }

  ParameterInfo info = {};
  // With 16 parameters the last valid index is 15, so 16 and -1 are the first ones outside on
  // either side.
  EXPECT_EQ(controller.getParameterInfo(16, info), kResultFalse);
  EXPECT_EQ(controller.getParameterInfo(-1, info), kResultFalse);
}

TEST(Vst3ParametersTest, ParameterInfoFollowsThePluginParameters) {
  Session session;
  session.Initialize();
  // The step count is one less than the number of values: the five entries of "Mode" give 4, and a
  // continuous parameter gives 0. "Hidden" shows that a parameter can be exported without being
  // open to automation.
  const struct {
    int index;
    const char* title;
    const char* units;
    int32 stepCount;
    int32 flags;
    const char* unitName;
  } cases[] = {
      {0, "Level", "x", 0, ParameterInfo::kCanAutomate, "Root"},
      {1, "Mode", "", 4, ParameterInfo::kCanAutomate | ParameterInfo::kIsList, "Main"},
      {2, "Switch", "", 1, ParameterInfo::kCanAutomate, "Main"},
      {3, "Freq", "Hz", 0, ParameterInfo::kCanAutomate, "Filter"},
      {4, "Steps", "", 10, ParameterInfo::kCanAutomate, "Filter"},
      {5, "Hidden", "", 0, 0, "Root"},
      {7, "P7", "", 0, ParameterInfo::kCanAutomate, "Extra"},
      {8, "P8", "", 0, ParameterInfo::kCanAutomate, "Root"},
      {9, "P9", "", 0, ParameterInfo::kCanAutomate, "Extra"},
  };
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  for (const auto& c : cases) {
    const ParameterInfo info = ParamInfoAt(plugin, c.index + 1);
    const plugfw::IParam& param = *plugin.GetParam(c.index);
    EXPECT_EQ(ToAscii(info.title), c.title);
    EXPECT_EQ(info.shortTitle[0], 0);
    EXPECT_EQ(ToAscii(info.units), c.units) << c.title;
    EXPECT_EQ(info.stepCount, c.stepCount) << c.title;
    EXPECT_EQ(info.flags, c.flags) << c.title;
    // The host's default, the host's current value and the plug-in's own default have to be
    // identical right after initialization, hence the exact comparisons.
    EXPECT_EQ(info.defaultNormalizedValue, param.GetDefault(true)) << c.title;
    EXPECT_EQ(plugin.getParamNormalized(info.id), param.GetDefault(true)) << c.title;
    UnitInfo unit = {};
    // The unit is searched by ID, as the position in the list is no reliable key. If none matches,
    // the name stays empty and the comparison below fails.
    for (int u = 0; u < plugin.getUnitCount(); ++u) {
      if (UnitAt(plugin, u).id == info.unitId) unit = UnitAt(plugin, u);
    }
    EXPECT_EQ(ToAscii(unit.name), c.unitName) << c.title;
  }
}

TEST(Vst3ParametersTest, TitlesWidenEachByteWithItsSign) {
  Session session;
  session.Initialize();
  // Index 7 is parameter 6, because the bypass comes first.
  const ParameterInfo info = ParamInfoAt(*session.controller(), 7);
  ASSERT_EQ(info.id, 6u);
  // The title is not decoded as UTF-8: each byte becomes one 16-bit character. As a signed char
  // 0xC2 is -62, which widens to 0xFFC2, and 0xB5 likewise gives 0xFFB5. Decoding the pair would
  // yield one character and move the terminator.
  EXPECT_EQ(info.title[5], static_cast<TChar>(0xFFC2));
  EXPECT_EQ(info.title[6], static_cast<TChar>(0xFFB5));
  EXPECT_EQ(info.title[7], 0);
}

TEST(Vst3ParametersTest, UnitsOnePerGroupUnderTheRoot) {
  Session session;
  session.Initialize();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  ASSERT_EQ(plugin.getUnitCount(), 4);
  // IDs are given in the order in which the parameters first name each group, starting at 1 under
  // the root. The root has no parent, which the SDK writes as -1, and -1 in programListId likewise
  // means that there is no program list.
  const struct {
    UnitID id;
    UnitID parent;
    const char* name;
  } expected[] = {{0, -1, "Root"}, {1, 0, "Main"}, {2, 0, "Filter"}, {3, 0, "Extra"}};
  for (int i = 0; i < 4; ++i) {
    const UnitInfo info = UnitAt(plugin, i);
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_EQ(info.parentUnitId, expected[i].parent);
    EXPECT_EQ(ToAscii(info.name), expected[i].name);
    EXPECT_EQ(info.programListId, -1);
  }
  UnitInfo info = {};
  EXPECT_EQ(plugin.getUnitInfo(4, info), kResultFalse);
  EXPECT_EQ(plugin.getUnitInfo(-1, info), kResultFalse);
}

TEST(Vst3ParametersTest, InitializeAfterTerminateRebuildsParametersAndEveryUnit) {
  Session session;
  session.Initialize();
  session.component()->terminate();
  // terminate() must clear the parameters and the bypass pointer together, since a pointer left
  // behind would refer to a parameter that no longer exists.
  EXPECT_EQ(session.controller()->getParameterCount(), 0);
  EXPECT_EQ(session.plugin().GetBypassParameter(), nullptr);

  ASSERT_EQ(session.Initialize(), kResultOk);
  EXPECT_EQ(session.controller()->getParameterCount(), 16);
  EXPECT_EQ(session.plugin().getUnitCount(), 4);
  // Group names are kept apart from the units, so both counts are checked. Names left over from
  // the first run would give six here, or would make the parameters skip building units they still
  // need.
  EXPECT_EQ(session.plugin().GetParamGroupNames().GetSize(), 3);
  ExpectEveryUnitExists(session.plugin());
  EXPECT_EQ(ParamInfoAt(*session.controller(), 0).id, kBypassId);
}

TEST(Vst3ParametersTest, InstrumentsExportNoBypass) {
  PluginOptions options;
  // Plug type 1 is the instrument case. Without the bypass nothing is shifted, and a parameter's
  // index and ID are the same.
  options.plugType = 1;
  Session session(options);
  session.Initialize();
  EXPECT_EQ(session.controller()->getParameterCount(), 15);
  EXPECT_EQ(ParamInfoAt(*session.controller(), 0).id, 0u);
  EXPECT_EQ(session.plugin().GetBypassParameter(), nullptr);
}

TEST(Vst3ParametersTest, MidiInputAddsControllerParametersInTheirOwnUnits) {
  PluginOptions options;
  options.midiIn = true;
  Session session(options);
  session.Initialize();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // The 130 extra parameters are 128 controllers, channel pressure and pitch bend for a single
  // channel.
  ASSERT_EQ(plugin.getParameterCount(), 16 + 130);
  ASSERT_EQ(plugin.getUnitCount(), 6);
  const UnitInfo ccUnit = UnitAt(plugin, 4);
  const UnitInfo channelUnit = UnitAt(plugin, 5);
  EXPECT_EQ(ToAscii(ccUnit.name), "MIDI CCs");
  // The ID is 5 at index 4, so the ID 4 is not in use. The channel unit hangs below this one and
  // not below the root.
  EXPECT_EQ(ccUnit.id, 5);
  EXPECT_EQ(ccUnit.parentUnitId, 0);
  EXPECT_EQ(ToAscii(channelUnit.name), "CH1");
  EXPECT_EQ(channelUnit.id, 6);
  EXPECT_EQ(channelUnit.parentUnitId, ccUnit.id);

  // The titles are compared to the letter, including the trailing space of "Sostenuto ". Pitch
  // bend alone starts at 0.5, its centre; a default of 0 would mean fully bent down.
  const struct {
    int k;
    const char* title;
    double defaultValue;
  } cases[] = {{0, "BankSel.MSB", 0.0},  {7, "MainVolume", 0.0},   {20, "Contr. 20", 0.0},
               {66, "Sostenuto ", 0.0},  {74, "SoundCont 5", 0.0}, {93, "FX 3 Depth", 0.0},
               {102, "Contr. 102", 0.0}, {127, "PolyModeOn", 0.0},
               {128, "Channel Aftertouch", 0.0}, {129, "Pitch Bend", 0.5}};
  for (const auto& c : cases) {
    const ParameterInfo info = ParamInfoAt(plugin, 16 + c.k);
    EXPECT_EQ(info.id, 0x10002u + static_cast<ParamID>(c.k));
    EXPECT_EQ(ToAscii(info.title), c.title);
    // No flag is set, not even for automation: these parameters carry MIDI into the plug-in and
    // are not meant for the user.
    EXPECT_EQ(info.flags, 0);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.defaultNormalizedValue, c.defaultValue);
    EXPECT_EQ(info.unitId, channelUnit.id);
  }
}

TEST(Vst3ParametersTest, HostValuesReachTheParameterAndTheEditorButNotTheAudioSide) {
  Session session;
  session.Initialize();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // Initialize() has already recorded its own reset reactions, so the later check compares with
  // this count and not with zero.
  const size_t changesBefore = plugin.changes.size();
  plugin.editorChanges.clear();

  EXPECT_EQ(plugin.setParamNormalized(0, 0.75), kResultOk);
  // "Level" runs from 0 to 2, so 0.75 normalized is 1.5 in plain units.
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->Value(), 1.5);
  EXPECT_EQ(plugin.getParamNormalized(0), 0.75);
  // The controller call changes the value and tells the editor but must not run the plug-in's
  // reaction.
  EXPECT_EQ(plugin.changes.size(), changesBefore);
  ASSERT_FALSE(plugin.editorChanges.empty());
  EXPECT_EQ(plugin.editorChanges.front().paramIdx, 0);
  EXPECT_EQ(plugin.editorChanges.front().source, plugfw::kParamChangeHost);

  EXPECT_EQ(plugin.setParamNormalized(kBypassId, 1.0), kResultOk);
  EXPECT_EQ(plugin.getParamNormalized(kBypassId), 1.0);
  // The controller's bypass value and the state the audio side works with are separate. The first
  // is 1.0 by now while the second is still off.
  EXPECT_FALSE(plugin.GetBypassed());
}

TEST(Vst3ParametersTest, HostValuesForNoParameterOrNotFiniteAreRefused) {
  Session session;
  session.Initialize();
  const struct {
    ParamID id;
    double value;
  } cases[] = {{0x10001, 0.5},
               {15, 0.5},
               {99, 0.5},
               {0, std::numeric_limits<double>::quiet_NaN()},
               {kBypassId, std::numeric_limits<double>::infinity()}};
  for (const auto& c : cases) {
    EXPECT_EQ(session.controller()->setParamNormalized(c.id, c.value), kResultFalse) << c.id;
  }
  EXPECT_EQ(session.controller()->getParamNormalized(0x10001), 0.0);
  // The refused NaN must not have touched the parameter, which still has its default of 0.25.
  EXPECT_EQ(session.controller()->getParamNormalized(0), 0.25);
}

TEST(Vst3ParametersTest, PlainValuesSnapToStepsAndStayInRange) {
  Session session;
  session.Initialize();
  IEditController& controller = *session.controller();
  const struct {
    ParamID id;
    double normalized;
    double plain;
  } cases[] = {{4, 1.0, 10.0}, {4, 0.0, 0.0},    {4, 0.44, 4.0}, {4, 0.45, 5.0},
               {6, 0.52, 0.5}, {6, 1.0, 12.0},   {1, 1.0, 4.0},  {0, 0.25, 0.5},
               {kBypassId, 1.0, 1.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(c.id, c.normalized), c.plain)
        << c.id << " " << c.normalized;
  }
  EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(0, 1.5), 0.75);
  // The value goes to plain units and back, which costs some rounding, hence the tolerance in
  // place of an exact match.
  EXPECT_NEAR(controller.plainParamToNormalized(3, controller.normalizedParamToPlain(3, 0.3)), 0.3,
              1e-9);
}

TEST(Vst3ParametersTest, TextsComeFromThePluginDisplay) {
  Session session;
  session.Initialize();
  IEditController& controller = *session.controller();
  String128 text = {};
  // "Mode" has five entries, so 0.5 * 4 = 2 picks the third one, "C". The reverse lookup further
  // down takes "D", entry 3, to 3 / 4 = 0.75.
  ASSERT_EQ(controller.getParamStringByValue(1, 0.5, text), kResultTrue);
  EXPECT_EQ(ToAscii(text), "C");
  const struct {
    double value;
    const char* text;
  } bypassCases[] = {{0.0, "off"}, {1.0, "on"}, {-0.5, "off"}, {7.0, "on"}};
  for (const auto& c : bypassCases) {
    ASSERT_EQ(controller.getParamStringByValue(kBypassId, c.value, text), kResultTrue);
    EXPECT_EQ(ToAscii(text), c.text) << c.value;
  }

  plugfw::TextBuffer display;
  // The expected text is taken from the parameter itself, so the test holds whatever number format
  // the display uses.
  session.plugin().GetParam(0)->GetDisplay(0.3, true, display);
  controller.getParamStringByValue(0, 0.3, text);
  EXPECT_EQ(ToAscii(text), display.Get());

  // A start value no conversion can give, so an output that was never written would be noticed.
  ParamValue value = -1.0;
  TChar level[] = {'1', '.', '5', 0};
  ASSERT_EQ(controller.getParamValueByString(0, level, value), kResultTrue);
  EXPECT_DOUBLE_EQ(value, 0.75);
  TChar mode[] = {'D', 0};
  ASSERT_EQ(controller.getParamValueByString(1, mode, value), kResultTrue);
  EXPECT_DOUBLE_EQ(value, 0.75);
  TChar notFinite[] = {'n', 'a', 'n', 0};
  value = 0.125;
  // Text that reads as a number but is not finite is refused, and the caller's variable keeps its
  // 0.125.
  EXPECT_EQ(controller.getParamValueByString(0, notFinite, value), kResultFalse);
  EXPECT_EQ(value, 0.125);
}

TEST(Vst3ParametersTest, EditorGesturesAndValuesReachTheHost) {
  Session session;
  session.Initialize();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // Clearing first makes the size checks below count only the calls of the step that follows.
  session.handler.calls.clear();
  plugin.BeginParamGestureFromEditor(3);
  // The value has to arrive between begin and end, since a host recording automation treats the
  // three calls as one gesture.
  plugin.NotifyHostParamValue(3, 0.4);
  plugin.EndParamGestureFromEditor(3);
  ASSERT_EQ(session.handler.calls.size(), 3u);
  EXPECT_EQ(session.handler.calls[0].kind, "begin");
  EXPECT_EQ(session.handler.calls[1].kind, "perform");
  EXPECT_EQ(session.handler.calls[1].value, 0.4);
  EXPECT_EQ(session.handler.calls[2].kind, "end");
  for (const auto& call : session.handler.calls) EXPECT_EQ(call.id, 3u);

  session.handler.calls.clear();
  plugin.NotifyHostAllParamsFromEditor();
  // There are 15 values plus the start and the end of the group. The bypass parameter is not sent,
  // and the group lets a host take the lot as one change.
  ASSERT_EQ(session.handler.calls.size(), 17u);
  EXPECT_EQ(session.handler.calls.front().kind, "startGroup");
  EXPECT_EQ(session.handler.calls.back().kind, "finishGroup");
  for (int i = 0; i < 15; ++i) {
    const auto& call = session.handler.calls[static_cast<size_t>(i + 1)];
    EXPECT_EQ(call.kind, "perform");
    EXPECT_EQ(call.id, static_cast<ParamID>(i));
    EXPECT_EQ(call.value, plugin.GetParam(i)->ToNormalized(plugin.GetParam(i)->Value()));
  }

  session.handler.calls.clear();
  plugin.NotifyHostAllParams();
  EXPECT_EQ(session.handler.Count("perform"), 15);
  // The variant that is not meant for the editor sends the same 15 values without a group around
  // them.
  EXPECT_EQ(session.handler.Count("startGroup"), 0);
}

TEST(Vst3ParametersTest, EditorValueSetsEverySideAndHearsThePluginWhenAsked) {
  Session session;
  session.Initialize();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // Each round uses another value, so the second one is a real change and cannot pass on what the
  // first left behind: 0.5 selects entry 2 and 0.25 entry 1.
  for (const bool notify : {true, false}) {
    plugin.changes.clear();
    plugin.editorChanges.clear();
    session.handler.calls.clear();
    const double value = notify ? 0.5 : 0.25;
    plugin.SetParamValueFromEditor(1, value, notify);
    EXPECT_EQ(plugin.getParamNormalized(1), value);
    EXPECT_EQ(plugin.GetParam(1)->Value(), notify ? 2.0 : 1.0);
    // The previous value is brought up to date along with the current one, so nothing is left to
    // glide from the old setting to the new.
    EXPECT_EQ(plugin.GetParam(1)->PreviousValue(), plugin.GetParam(1)->Value());
    ASSERT_EQ(session.handler.Count("perform"), 1);
    EXPECT_EQ(session.handler.calls[0].id, 1u);
    // The flag decides only whether the plug-in's reaction runs. The host and the editor hear of
    // the value in both rounds.
    EXPECT_EQ(plugin.changes.size(), notify ? 1u : 0u);
    if (notify) {
      EXPECT_EQ(plugin.changes[0].source, plugfw::kParamChangeUI);
    }
    ASSERT_FALSE(plugin.editorChanges.empty());
    EXPECT_EQ(plugin.editorChanges.back().source, plugfw::kParamChangeUI);
  }
}

TEST(Vst3ParametersTest, ParameterInfoChangeRestartsOnlyWithAHandler) {
  Session session;
  // The component is initialized directly, which leaves the component handler unset until the test
  // sets it below.
  session.component()->initialize(&session.host);
  session.plugin().NotifyHostParamInfoChanged();
  EXPECT_TRUE(session.handler.calls.empty());
  session.controller()->setComponentHandler(&session.handler);
  session.plugin().NotifyHostParamInfoChanged();
  // One restart and not two: the request made while there was no handler is dropped, not kept for
  // later.
  ASSERT_EQ(session.handler.Count("restart"), 1);
  EXPECT_EQ(session.handler.calls.back().flags, kParamTitlesChanged);
}

TEST(Vst3ParametersTest, MidiControllersMapToTheirParametersOnChannelZeroOnly) {
  Session session;
  // The ID is computed as 0x10002 plus the controller number: 7 gives 0x10009, and 129, which is
  // 0x81, gives 0x10083. The refused rows each break one of the three inputs: another bus, another
  // channel, or a negative number.
  const struct {
    int32 bus;
    int16 channel;
    CtrlNumber controller;
    tresult result;
    ParamID id;
  } cases[] = {{0, 0, 7, kResultOk, 0x10009},      {0, 0, 0, kResultOk, 0x10002},
               {0, 0, 128, kResultOk, 0x10082},    {0, 0, 129, kResultOk, 0x10083},
               {0, 1, 7, kResultFalse, 0},         {1, 0, 7, kResultFalse, 0},
               {0, -1, 7, kResultFalse, 0},        {0, 0, -1, kResultFalse, 0}};
  // The session is never initialized and has no MIDI option, so the answer comes from the numbers
  // alone and does not need the parameters to exist.
  for (const auto& c : cases) {
    ParamID id = 0;
    EXPECT_EQ(session.plugin().getMidiControllerAssignment(c.bus, c.channel, c.controller, id),
              c.result)
        << c.bus << " " << c.channel << " " << c.controller;
    if (c.result == kResultOk) {
      EXPECT_EQ(id, c.id);
    }
  }
}

}  // namespace
