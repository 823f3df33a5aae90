// The effect's construction record, its 15 host parameters, the "Init" preset, the extra
// parameter "Fixed GUI Scale", and what construction reads from the data folders.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effect_test_support.h"

namespace {

using effect_test::EffectRig;
using effect_test::TempDataHome;
using P = OmbrelV2nogpu;

// Checks what a newly built plug-in exposes: its parameter table, preset, identity record, DSP
// state and the files it reads while being constructed. One expected table serves both the
// default-value test and the preset-recall test. Most tests use an EffectRig, while those about
// files or threads call CreatePluginInstance inside a temporary data home, which must exist before
// the instance does. Setting a parameter object directly changes only its value; the stored copies
// and filters follow when OnParamChange runs, and several tests depend on that split.
enum class Shape { kLinear, kPow4, kEnum };

struct ParamRow {
  int id;
  const char* name;
  plugfw::ParamType type;
  double defaultValue;
  double min;
  double max;
  double step;
  const char* label;
  // Holds the flags without the stepped flag, which the test adds for enumerations. A 1 here goes
  // with a parameter the host cannot automate.
  int flags;
  const char* group;
  Shape shape;
  // Empty for the continuous parameters, whose count of display texts must then be 0.
  std::vector<const char*> texts;
};

const std::vector<const char*> kOffOn = {"Off", "On"};
const std::vector<const char*> kModes = {"Stereo", "Left", "Right", "Mid", "Side"};

const std::vector<ParamRow>& HostParameterTable() {
  static const std::vector<ParamRow> table = {
      {0, "GUI Scale", plugfw::kTypeDouble, 1.0, 0.5, 3.0, 0.01, "", 1, "GUI", Shape::kLinear, {}},
      {1, "ByPass", plugfw::kTypeEnum, 0, 0, 1, 1, "", 0, "Processing", Shape::kEnum, kOffOn},
      {2, "Toggle Tooltips", plugfw::kTypeEnum, 1, 0, 1, 1, "", 1, "GUI", Shape::kEnum, kOffOn},
      {3, "Quality", plugfw::kTypeEnum, 0, 0, 4, 1, "", 1, "Processing", Shape::kEnum,
       {"Low", "Eco", "Medium", "High", "Max"}},
      {4, "Slope", plugfw::kTypeDouble, 50.0, 0.0, 100.0, 1.0, "%", 0, "Processing", Shape::kLinear, {}},
      {5, "Center Frequency", plugfw::kTypeDouble, 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, "Processing",
       Shape::kPow4, {}},
      {6, "Clip Protection", plugfw::kTypeEnum, 1, 0, 1, 1, "", 0, "Processing", Shape::kEnum, kOffOn},
      {7, "Unit Gain", plugfw::kTypeEnum, 0, 0, 1, 1, "", 0, "Processing", Shape::kEnum, kOffOn},
      {8, "Limit Spectrum", plugfw::kTypeEnum, 0, 0, 1, 1, "", 0, "Processing", Shape::kEnum, kOffOn},
      {9, "Channel Mode", plugfw::kTypeEnum, 0, 0, 4, 1, "", 0, "Processing", Shape::kEnum, kModes},
      {10, "Monitor Mode", plugfw::kTypeEnum, 0, 0, 4, 1, "", 0, "Processing", Shape::kEnum, kModes},
      {11, "Mix", plugfw::kTypeDouble, 100.0, 0.0, 100.0, 1.0, "%", 0, "Processing", Shape::kLinear, {}},
      {12, "Gain", plugfw::kTypeDouble, 0.0, -24.0, 24.0, 0.1, "dB", 0, "Processing", Shape::kLinear, {}},
      {13, "Filter Mode", plugfw::kTypeEnum, 0, 0, 2, 1, "", 0, "Processing", Shape::kEnum,
       {"LP", "NP", "ZD"}},
      {14, "Online Update Check", plugfw::kTypeEnum, 1, 0, 1, 1, "", 1, "GUI", Shape::kEnum, kOffOn},
  };
  return table;
}

// Display texts must sit at values 0, 1, 2 and so on, in order. A failed count assertion leaves
// only this helper, so the caller goes on to its next check.
void ExpectTexts(const plugfw::IParam& param, const std::vector<const char*>& texts) {
  ASSERT_EQ(param.CountDisplayTexts(), static_cast<int>(texts.size())) << param.GetName();
  for (size_t i = 0; i < texts.size(); ++i) {
    // Starts at -1, which no entry uses, so a call that fails to write the value is noticed.
    double value = -1.0;
    EXPECT_STREQ(param.GetDisplayTextAt(static_cast<int>(i), &value), texts[i]) << param.GetName();
    EXPECT_EQ(value, static_cast<double>(i)) << param.GetName();
  }
}

TEST(EffectParams, HostParametersMatchTheTable) {
  EffectRig rig;
  ASSERT_EQ(rig->NParams(), P::kNumParams);
  // Rows are looked up by their id, so the order of the table does not matter to the checks.
  for (const ParamRow& row : HostParameterTable()) {
    SCOPED_TRACE(row.name);
    const plugfw::IParam* param = rig->GetParam(row.id);
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->GetName(), row.name);
    EXPECT_EQ(param->Type(), row.type);
    EXPECT_EQ(param->GetDefault(), row.defaultValue);
    EXPECT_EQ(param->Value(), row.defaultValue);
    EXPECT_DOUBLE_EQ(param->GetMin(), row.min);
    EXPECT_DOUBLE_EQ(param->GetMax(), row.max);
    EXPECT_DOUBLE_EQ(param->GetStep(), row.step);
    EXPECT_STREQ(param->GetLabel(), row.label);
    // Enumerations are stepped integers by their kind.
    const int kindFlags = row.type == plugfw::kTypeEnum ? plugfw::kFlagStepped : 0;
    EXPECT_EQ(param->GetFlags(), row.flags | kindFlags);
    // Automation is tied to the row's own flags, before the stepped flag is added: "Quality" has 1
    // and is closed to the host, "Channel Mode" has 0 and is open.
    EXPECT_EQ(param->GetCanAutomate(), row.flags == 0);
    EXPECT_STREQ(param->GetGroup(), row.group);
    if (row.type == plugfw::kTypeDouble) {
      EXPECT_EQ(param->Unit(), plugfw::kUnitCustom);
    }
    // The cast gives null for any other curve, so it both identifies the shape and gives access to
    // the exponent. Enumeration rows get no shape check.
    const auto* pow = dynamic_cast<const plugfw::IParam::ShapePowCurve*>(param->GetShape());
    if (row.shape == Shape::kPow4) {
      ASSERT_NE(pow, nullptr);
      EXPECT_EQ(pow->GetExponent(), 4.0);
    } else if (row.shape == Shape::kLinear) {
      EXPECT_NE(dynamic_cast<const plugfw::IParam::ShapeLinear*>(param->GetShape()), nullptr);
    }
    ExpectTexts(*param, row.texts);
    // The stored copy starts equal to the default.
    EXPECT_EQ(rig->GetStoredValue(row.id), row.defaultValue);
  }
}

TEST(EffectParams, DisplayFollowsTheSteps) {
  EffectRig rig;
  struct Case {
    int id;
    double value;
    const char* text;
  };
  // The decimals come from each step: 0.01 shows 1.25, 0.1 shows -6.3 and 1.0 shows 73.
  // Enumerations show the text of their entry.
  const Case cases[] = {
      {P::kGuiScale, 1.25, "1.25"}, {P::kGain, -6.3, "-6.3"},    {P::kSlope, 73.0, "73"},
      {P::kMix, 40.0, "40"},        {P::kQuality, 4, "Max"},      {P::kFilterMode, 2, "ZD"},
      {P::kChannelMode, 3, "Mid"},  {P::kMonitorMode, 4, "Side"}, {P::kBypass, 1, "On"},
  };
  for (const Case& c : cases) {
    plugfw::TextBuffer text;
    rig->GetParam(c.id)->GetDisplay(c.value, false, text);
    EXPECT_STREQ(text.Get(), c.text) << rig->GetParam(c.id)->GetName();
  }
}

TEST(EffectParams, CenterFrequencyFollowsAFourthPowerCurve) {
  EffectRig rig;
  const plugfw::IParam* centre = rig->GetParam(P::kCenterFrequency);
  EXPECT_DOUBLE_EQ(centre->FromNormalized(0.0), 10.0);
  EXPECT_DOUBLE_EQ(centre->FromNormalized(1.0), 22000.0);
  // The curve is min + (max - min) * x^4, so the midpoint is 10 + 21990 * 0.0625 = 1384.375,
  // within the tolerance of 1.
  EXPECT_NEAR(centre->FromNormalized(0.5), 1384.0, 1.0);
  // The inverse takes the fourth root of the position in the range: 990 / 21990 is about 0.045,
  // giving roughly 0.46.
  EXPECT_NEAR(centre->ToNormalized(1000.0), std::pow(990.0 / 21990.0, 0.25), 1e-12);
}

TEST(EffectParams, FixedGuiScaleIsAnExtraParameterOnly) {
  EffectRig rig;
  ASSERT_EQ(rig->NExtraParams(), 1);
  const plugfw::IParam* fixed = rig->GetExtraParam(P::kFixedGuiScale);
  ASSERT_NE(fixed, nullptr);
  // Extra parameters are found by their exact id, so both neighbours must give null.
  EXPECT_EQ(rig->GetExtraParam(P::kFixedGuiScale - 1), nullptr);
  EXPECT_EQ(rig->GetExtraParam(P::kFixedGuiScale + 1), nullptr);
  EXPECT_STREQ(fixed->GetName(), "Fixed GUI Scale");
  EXPECT_EQ(fixed->Type(), plugfw::kTypeEnum);
  // The default is an entry index, not a scale: entry 2 is "100%".
  EXPECT_EQ(fixed->GetDefault(), 2.0);
  EXPECT_EQ(fixed->GetFlags(), plugfw::kFlagStepped);
  EXPECT_STREQ(fixed->GetLabel(), "");
  EXPECT_STREQ(fixed->GetGroup(), "");
  ExpectTexts(*fixed, {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "225%", "250%", "275%",
                       "300%"});
  for (int i = 0; i < rig->NParams(); ++i) {
    EXPECT_STRNE(rig->GetParam(i)->GetName(), "Fixed GUI Scale");
  }
}

TEST(EffectParams, GuiScaleOfEachFixedEntry) {
  EffectRig rig;
  const double expected[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
  // Entry i stands for 0.5 + 0.25 * i, so entry 4 gives 1.5 and entry 10 gives 3.0.
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(rig->GuiScaleForPreset(i), expected[i]) << i;
  // An index outside 0 to 10 falls back to the unscaled size and is not clamped to the nearest
  // entry.
  for (int other : {-1, 11, 100}) EXPECT_DOUBLE_EQ(rig->GuiScaleForPreset(other), 1.0) << other;
}

TEST(EffectParams, InitPresetRecallsEveryDefault) {
  EffectRig rig;
  ASSERT_EQ(rig->NPresets(), 1);
  EXPECT_STREQ(rig->GetPresetName(0), "Init");
  EXPECT_TRUE(rig->GetPreset(0)->initialized);
  EXPECT_EQ(rig->NFactoryPresetRecords(), 1);

  // Listed in id order, and each value differs from its default, so a parameter the preset fails
  // to recall shows up. The switches that default to on are set to 0 for that reason.
  const double changed[P::kNumParams] = {2.0, 1, 0, 3, 12.0, 250.0, 0, 1, 1, 4, 2, 33.0, -7.5, 1, 0};
  for (int i = 0; i < P::kNumParams; ++i) rig.Set(i, changed[i]);
  ASSERT_TRUE(rig->RestorePreset(0));
  for (const ParamRow& row : HostParameterTable()) {
    EXPECT_EQ(rig->GetParam(row.id)->Value(), row.defaultValue) << row.name;
  }
  EXPECT_STREQ(rig->GetPresetName(0), "Init");
}

TEST(EffectConfig, ConstructionRecord) {
  EffectRig rig;
  EXPECT_STREQ(rig->GetPluginName(), "OmbrelV2nogpu");
  EXPECT_STREQ(rig->GetProductName(), "OmbrelV2nogpu");
  EXPECT_STREQ(rig->GetMakerName(), "Drovenic");
  // The version is packed with the major number in the upper 16 bits and one byte each for the
  // other two: 0x0002, 0x03, 0x09 is 2.3.9.
  EXPECT_EQ(rig->GetPluginVersion(false), 0x00020309);
  EXPECT_EQ(rig->GetUniqueId(), 0x51783732);  // 'Qx72'
  EXPECT_EQ(rig->GetMakerId(), 0x5178446E);   // 'QxDn'
  EXPECT_TRUE(rig->DoesChunks());
  EXPECT_TRUE(rig->HasUI());
  EXPECT_FALSE(rig->HostMayResize());
  EXPECT_EQ(rig->GetEditorWidth(), 420);
  EXPECT_EQ(rig->GetEditorHeight(), 400);
  // The limits are half and double the default size: 420 gives 210 and 840, 400 gives 200 and 800.
  EXPECT_EQ(rig->GetMinWidth(), 210);
  EXPECT_EQ(rig->GetMaxWidth(), 840);
  EXPECT_EQ(rig->GetMinHeight(), 200);
  EXPECT_EQ(rig->GetMaxHeight(), 800);
  EXPECT_STREQ(rig->GetBundleId(), "");
  EXPECT_EQ(rig->NIOConfigs(), 2);
  EXPECT_EQ(rig->NChannels(plugfw::kInputDirection), 2);
  EXPECT_EQ(rig->NChannels(plugfw::kOutputDirection), 2);
  EXPECT_FALSE(rig->DoesMidiIn());
  EXPECT_FALSE(rig->DoesMidiOut());
  EXPECT_EQ(rig->GetPlugType(), 0);
}

TEST(EffectConstruction, BuildsTheDspAndTellsTheHostNothing) {
  EffectRig rig(false);
  EXPECT_DOUBLE_EQ(rig->GetSampleRate(), 44100.0);
  EXPECT_EQ(rig->GetBlockSize(), effect_test::kHostBlock);
  ASSERT_NE(rig->GetFirFilter(), nullptr);
  EXPECT_TRUE(rig->GetFirFilter()->IsReady());
  EXPECT_EQ(rig->GetFirFilter()->GetLength(), 256);
  EXPECT_TRUE(rig->GetFirFilter()->IsLinearPhase());
  // The linear-phase latency is one and a half filter lengths, 256 + 128 = 384. The dry delay
  // below has to match it to stay aligned with the filtered path.
  EXPECT_EQ(rig->GetWantedLatency(), 384);
  EXPECT_EQ(rig->GetDryDelayLength(0), 384);
  EXPECT_EQ(rig->GetDryDelayLength(1), 384);
  // The wanted latency is already known, but the one a host would read stays 0 because
  // construction does not report it.
  EXPECT_EQ(rig->GetLatency(), 0);
  // A tenth of a second in samples at 44100 Hz.
  EXPECT_EQ(rig->GetRefreshInterval(), 4410);
  EXPECT_EQ(rig->GetIirFilter(0).GetType(), MultiModeFilter::kTiltType);
  EXPECT_EQ(rig->GetIirFilter(1).GetType(), MultiModeFilter::kTiltType);
  EXPECT_DOUBLE_EQ(rig->GetIirFilter(0).GetTargetFrequency(), 1000.0);
  EXPECT_DOUBLE_EQ(rig->GetIirFilter(0).GetTargetGain(), 0.0);
  EXPECT_EQ(rig->GetMixState(), 0.0);
  EXPECT_TRUE(rig->latencyReports.empty());
  EXPECT_TRUE(rig->paramNotifications.empty());
  EXPECT_EQ(rig->GetHostId(), plugfw::kHostNotIdentified);
  // Destroying it now touches no host either: the wrapper records nothing further.
  rig.effect.reset();
}

TEST(EffectConstruction, SettingsFolderIsTheConfiguredSubfolder) {
  EffectRig rig;
  const std::string settings = rig->GetSettingsFolder().Get();
  // The folder must lie under the rig's temporary home, which keeps the test away from the user's
  // real settings.
  EXPECT_EQ(settings, rig.home.SettingsFolder(P::SettingsSubfolderName()));
  EXPECT_TRUE(state_test::Exists(settings));
  EXPECT_STREQ(P::SettingsSubfolderName(), "VST3");
}

TEST(EffectConstruction, SettingsFileCanSwitchTheEditorOff) {
  struct Case {
    const char* content;
    bool hasUI;
  };
  // Only an exact "HasUI=0" line turns the editor off. Spaces around the equals sign leave it on,
  // as do a negative number and a 0 followed by a 1, while a section header makes no difference.
  const Case cases[] = {
      {nullptr, true},          {"HasUI=0\n", false},          {"HasUI=1\n", true},
      {"HasUI=-3\n", true},     {"[GUI]\nHasUI=0\n", false},   {"HasUI=0\nHasUI=1\n", true},
      {"HasUI = 0\n", true},    {"Other=0\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no file");
    TempDataHome home;
    if (c.content) {
      // The file is written before any instance exists, so the test creates the folder itself.
      std::filesystem::create_directories(home.DataFolder());
      ASSERT_TRUE(state_test::WriteFile(home.DataFolder() + state_test::kSep + "plugin.ini", c.content));
    }
    // Construction reads the settings file, so the instance comes after the write. Declared after
    // the home, it is also destroyed before it.
    std::unique_ptr<OmbrelV2nogpu> effect(CreatePluginInstance({}));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->HasUI(), c.hasUI);
  }
}

TEST(EffectConstruction, DefaultPresetSetsValuesWithoutReactions) {
  EffectRig rig;
  // Set on the parameter object runs no reaction in this instance; saving the default preset needs
  // only the parameter values.
  rig->GetParam(P::kGuiScale)->Set(1.5);
  rig->GetParam(P::kSlope)->Set(80.0);
  rig->GetParam(P::kFilterMode)->Set(P::kModeZeroDelay);
  ASSERT_TRUE(rig->SaveDefaultPreset(*rig, rig->GetSettingsFolder(), false, false, nullptr));

  // The rig is still alive, so its temporary home is still in place and the second instance finds
  // the default preset just saved there.
  std::unique_ptr<OmbrelV2nogpu> second(CreatePluginInstance({}));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetParam(P::kGuiScale)->Value(), 1.5);
  // The GUI scale is the exception: it takes the loaded value during construction, while the
  // stored copies checked below do not.
  EXPECT_EQ(second->GetGuiScale(), 1.5);
  EXPECT_EQ(second->GetParam(P::kSlope)->Value(), 80.0);
  EXPECT_EQ(second->GetParam(P::kFilterMode)->Value(), P::kModeZeroDelay);
  // No reaction ran: the stored copies and the filters keep the defaults.
  EXPECT_EQ(second->GetStoredValue(P::kSlope), 50.0);
  EXPECT_EQ(second->GetTilt(), 0.0);
  EXPECT_EQ(second->GetStoredValue(P::kFilterMode), P::kModeLinearPhase);
  EXPECT_EQ(second->GetWantedLatency(), 384);
  EXPECT_STREQ(second->GetPresetName(0), "Init");
}

TEST(EffectConstruction, ConcurrentInstancesAreIndependent) {
  // Both threads construct inside this one home, so it is declared first and outlives both
  // instances.
  TempDataHome home;
  std::unique_ptr<OmbrelV2nogpu> a;
  std::unique_ptr<OmbrelV2nogpu> b;
  std::thread first([&] { a.reset(CreatePluginInstance({})); });
  std::thread second([&] { b.reset(CreatePluginInstance({})); });
  // Both joins must come before the pointers are read, since the threads write them without a
  // lock.
  first.join();
  second.join();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->NParams(), P::kNumParams);
  EXPECT_EQ(b->NParams(), P::kNumParams);
  // One instance is destroyed before the other is used, so anything the two shared and the first
  // tore down would show in the processing below.
  a.reset();

  b->SetupProcessing(effect_test::kFs, effect_test::kHostBlock);
  b->GetParam(P::kFilterMode)->Set(P::kModeZeroDelay);
  // Without this call the new mode would stay in the parameter object and the filters would remain
  // in linear phase.
  b->OnParamChange(P::kFilterMode, plugfw::kParamChangeUI, -1);
  const effect_test::Stereo in = effect_test::NoisePair(2048);
  effect_test::Stereo out{std::vector<double>(2048), std::vector<double>(2048)};
  // RunBlock takes pointers to non-const samples, so the const input has to be cast.
  double* inputs[2] = {const_cast<double*>(in.left.data()), const_cast<double*>(in.right.data())};
  double* outputs[2] = {out.left.data(), out.right.data()};
  // Only the first 512 of the 2048 samples are processed. The rest of the output stays zero, so
  // the level is measured over those 512 alone.
  b->RunBlock(inputs, 2, outputs, 2, 512);
  EXPECT_GT(effect_test::Rms(out.left, 0, 512), 0.0);
}

}  // namespace
