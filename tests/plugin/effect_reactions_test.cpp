// Reactions to parameter changes by source and flag, redesigns, editor commands, the GUI
// scale, the dry delay on latency changes and the preset-file records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effect_test_support.h"
#include "plugin/state/PluginFileAccess.h"
#include "state/save_test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "syscall_filters.h"
#endif

namespace {

using effect_test::EffectRig;
using effect_test::NoisePair;
using effect_test::Stereo;
using P = OmbrelV2nogpu;

// A value other than the default for every host parameter, and what the stored copy
// becomes when the change is taken.
struct Change {
  int id;
  double value;
  double stored;
};

const Change kChanges[] = {
    {P::kGuiScale, 2.0, 2.0},        {P::kBypass, 1, 1},         {P::kTooltips, 0, 0},
    {P::kQuality, 3, 3},             {P::kSlope, 75.0, 75.0},    {P::kCenterFrequency, 3000.0, 3000.0},
    {P::kClipProtection, 0, 0},      {P::kUnitGain, 1, 1},       {P::kLimitSpectrum, 1, 1},
    {P::kChannelMode, 4, 4},         {P::kMonitorMode, 2, 2},    {P::kMix, 30.0, 30.0},
    {P::kGain, -12.5, -12.5},        {P::kFilterMode, 1, 1},     {P::kUpdateCheck, 0, 0},
};

TEST(EffectReactions, StoredValueBySourceAndFlag) {
  const plugfw::ParamChangeSource sources[] = {
      plugfw::kParamChangeReset,          plugfw::kParamChangeHost,       plugfw::kParamChangePreset,
      plugfw::kParamChangeUI,             plugfw::kParamChangeEditorDelegate,
      plugfw::kParamChangeRecompile,      plugfw::kParamChangeUnknown};
  for (const Change& change : kChanges) {
    for (plugfw::ParamChangeSource source : sources) {
      EffectRig rig(false);
      const plugfw::IParam* param = rig->GetParam(change.id);
      SCOPED_TRACE(std::string(param->GetName()) + " from " + plugfw::ParamChangeSourceName(source));
      const double before = rig->GetStoredValue(change.id);
      rig.Set(change.id, change.value, source);
      const bool ignored = source > plugfw::kParamChangeUI ||
                           (source == plugfw::kParamChangeHost && !param->GetCanAutomate());
      EXPECT_EQ(rig->GetStoredValue(change.id), ignored ? before : change.stored);
      // The parameter object holds the new value whatever happened to the stored copy.
      EXPECT_EQ(param->Value(), change.value);
    }
  }
}

TEST(EffectReactions, OnlineUpdateCheckOnlyEverTurnsOff) {
  EffectRig rig(false);
  rig.Set(P::kUpdateCheck, 1);
  EXPECT_EQ(rig->GetStoredValue(P::kUpdateCheck), 0);
  rig.Set(P::kUpdateCheck, 0);
  rig.Set(P::kUpdateCheck, 1);
  EXPECT_EQ(rig->GetStoredValue(P::kUpdateCheck), 0);
}

TEST(EffectReactions, HostCannotChangeQuality) {
  EffectRig rig;
  rig->IdentifyHost("Fruity Loops");
  rig->latencyReports.clear();
  rig->HostParamChange(P::kQuality, 1.0);
  EXPECT_EQ(rig->GetParam(P::kQuality)->Value(), 4);
  EXPECT_EQ(rig->GetStoredValue(P::kQuality), 0);
  EXPECT_EQ(rig->GetFirFilter()->GetLength(), 256);
  EXPECT_EQ(rig->GetWantedLatency(), 384);
  // Ignored entirely: not even the latency step ran.
  EXPECT_TRUE(rig->latencyReports.empty());

  for (plugfw::ParamChangeSource source : {plugfw::kParamChangeUI, plugfw::kParamChangePreset}) {
    rig.Set(P::kQuality, 0, source);
    rig.Set(P::kQuality, 4, source);
    EXPECT_EQ(rig->GetFirFilter()->GetLength(), 4096);
    EXPECT_EQ(rig->GetWantedLatency(), 6144);
    EXPECT_EQ(rig->GetLatency(), 6144);
  }
}

TEST(EffectReactions, SlopeMapsToTilt) {
  struct Case {
    double slope;
    double tilt;
  };
  const Case cases[] = {{0.0, -6.0}, {50.0, 0.0}, {100.0, 6.0}, {25.0, -3.0}};
  EffectRig rig(false);
  for (const Case& c : cases) {
    rig.Set(P::kSlope, c.slope);
    EXPECT_DOUBLE_EQ(rig->GetTilt(), c.tilt) << c.slope;
    EXPECT_DOUBLE_EQ(rig->GetFirFilter()->GetSlope(), c.tilt) << c.slope;
    EXPECT_DOUBLE_EQ(rig->GetIirFilter(0).GetTargetGain(), c.tilt * 2.5) << c.slope;
    EXPECT_DOUBLE_EQ(rig->GetIirFilter(1).GetTargetGain(), c.tilt * 2.5) << c.slope;
  }
}

TEST(EffectReactions, RedesignSetsEveryFilterSetting) {
  EffectRig rig(false);
  rig.Set(P::kCenterFrequency, 2500.0);
  rig.Set(P::kLimitSpectrum, 1);
  EXPECT_DOUBLE_EQ(rig->GetFirFilter()->GetCenterFrequency(), 2500.0);
  EXPECT_DOUBLE_EQ(rig->GetIirFilter(1).GetTargetFrequency(), 2500.0);
  EXPECT_TRUE(rig->GetFirFilter()->GetLimitSpectrum());
  const int maps[] = {TiltFirFilter::kMapBoth, TiltFirFilter::kMapChannel0, TiltFirFilter::kMapChannel1,
                      TiltFirFilter::kMapChannel0, TiltFirFilter::kMapChannel1};
  for (int mode : {1, 2, 3, 4, 0}) {
    rig.Set(P::kChannelMode, mode);
    EXPECT_EQ(rig->GetFirFilter()->GetChannelMap(), maps[mode]) << mode;
  }
}

// A redesign copies the tilt into the FIR filter; a filter slope set behind the
// plug-in's back survives every change that does not redesign.
TEST(EffectReactions, RepeatedValueRedesignsOnce) {
  struct Case {
    int id;
    double value;
  };
  const Case redesigning[] = {{P::kSlope, 80.0},
                              {P::kCenterFrequency, 5000.0},
                              {P::kLimitSpectrum, 1},
                              {P::kChannelMode, 3},
                              {P::kQuality, 2},
                              {P::kFilterMode, 1}};
  for (const Case& c : redesigning) {
    EffectRig rig(false);
    SCOPED_TRACE(rig->GetParam(c.id)->GetName());
    rig.Set(P::kSlope, 60.0);
    ASSERT_TRUE(rig->GetFirFilter()->SetSlope(-1.0));
    rig.Set(c.id, c.value);
    EXPECT_NE(rig->GetFirFilter()->GetSlope(), -1.0);
    ASSERT_TRUE(rig->GetFirFilter()->SetSlope(-1.0));
    rig.Set(c.id, c.value);
    EXPECT_EQ(rig->GetFirFilter()->GetSlope(), -1.0);
  }
  EffectRig rig(false);
  ASSERT_TRUE(rig->GetFirFilter()->SetSlope(-1.0));
  for (int id : {P::kMix, P::kGain, P::kMonitorMode, P::kUnitGain, P::kClipProtection, P::kBypass}) {
    rig.Set(id, id == P::kGain ? 3.0 : 1.0);
  }
  EXPECT_EQ(rig->GetFirFilter()->GetSlope(), -1.0);
}

TEST(EffectReactions, FilterModeSetsLatencyAndDryDelay) {
  EffectRig rig;
  rig.Set(P::kFilterMode, P::kModeZeroDelay);
  EXPECT_EQ(rig->GetWantedLatency(), 0);
  EXPECT_EQ(rig->GetDryDelayLength(0), 0);
  EXPECT_EQ(rig->GetDryDelayLength(1), 0);
  rig.Set(P::kFilterMode, P::kModeMinimumPhase);
  EXPECT_FALSE(rig->GetFirFilter()->IsLinearPhase());
  EXPECT_EQ(rig->GetWantedLatency(), 256);
  rig.Set(P::kFilterMode, P::kModeLinearPhase);
  EXPECT_TRUE(rig->GetFirFilter()->IsLinearPhase());
  EXPECT_EQ(rig->GetWantedLatency(), 384);
  EXPECT_EQ(rig->GetDryDelayLength(0), 384);
  EXPECT_EQ(rig->GetDryDelayLength(1), 384);
}

// The change may arrive on the audio thread: the editor is only told through the idle
// work, on its own thread, and only while it is open.
TEST(EffectReactions, FilterModeLeavesEditorWorkToIdle) {
  EffectRig rig(false);
  EXPECT_FALSE(rig->IsEditorStatePending());
  rig->HostParamChange(P::kFilterMode, 1.0);
  EXPECT_TRUE(rig->IsEditorStatePending());
  rig->OnIdle();
  EXPECT_TRUE(rig->IsEditorStatePending());
  rig->OnUIOpen();
  rig->OnIdle();
  EXPECT_FALSE(rig->IsEditorStatePending());
}

TEST(EffectReactions, FixedGuiScaleCommand) {
  struct Case {
    int entry;
    double scale;
  };
  const Case cases[] = {{0, 0.5}, {10, 3.0}, {4, 1.5}, {2, 1.0}};
  for (const Case& c : cases) {
    EffectRig rig(false);
    SCOPED_TRACE(c.entry);
    rig->GetExtraParam(P::kFixedGuiScale)->Set(c.entry);
    rig.Command(P::kFixedGuiScale);
    EXPECT_DOUBLE_EQ(rig->GetGuiScale(), c.scale);
    EXPECT_NEAR(rig->GetParam(P::kGuiScale)->Value(), c.scale, 1e-12);
    EXPECT_TRUE(rig->IsRescalePending());
    // The host hears of the new value only when it changed; the plug-in does not react.
    if (c.scale != 1.0) {
      ASSERT_EQ(rig->paramNotifications.size(), 1u);
      EXPECT_EQ(rig->paramNotifications[0].first, P::kGuiScale);
      EXPECT_NEAR(rig->paramNotifications[0].second, (c.scale - 0.5) / 2.5, 1e-12);
    } else {
      EXPECT_TRUE(rig->paramNotifications.empty());
    }
  }
}

TEST(EffectReactions, GuiScaleCommandsWorkWithTheEditorClosed) {
  EffectRig rig(false);
  rig.Set(P::kGuiScale, 2.0);
  EXPECT_TRUE(rig->IsRescalePending());
  EXPECT_DOUBLE_EQ(rig->GetGuiScale(), 2.0);

  rig.Command(P::kCmdResetGuiScale);
  EXPECT_DOUBLE_EQ(rig->GetGuiScale(), 1.0);
  EXPECT_DOUBLE_EQ(rig->GetParam(P::kGuiScale)->Value(), 1.0);

  rig.Command(P::kCmdMinimumGuiScale);
  EXPECT_DOUBLE_EQ(rig->GetGuiScale(), 0.5);
  EXPECT_DOUBLE_EQ(rig->GetParam(P::kGuiScale)->Value(), 0.5);
  EXPECT_EQ(rig->paramNotifications.size(), 2u);
}

TEST(EffectReactions, EditorCommandsNeedAnOpenEditor) {
  EffectRig rig(false);
  // No graphics back end: the UI-open hook alone does not make an editor.
  rig->OnUIOpen();
  const int commands[] = {P::kCmdAbout,         P::kCmdUpdateCheck,   P::kCmdLoadPresetFile,
                          P::kCmdSavePresetFile, P::kCmdSaveDefaultPreset, P::kCmdRescanPresets,
                          P::kCmdTakeEditorScale, 15, 18};
  for (int id : commands) {
    rig.Command(id);
  }
  EXPECT_FALSE(rig->IsAboutRequested());
  EXPECT_FALSE(rig->IsUpdateCheckRequested());
  EXPECT_FALSE(state_test::Exists(rig.home.SettingsFolder() + state_test::kSep + "default.tps"));
  EXPECT_DOUBLE_EQ(rig->GetGuiScale(), 1.0);
  EXPECT_TRUE(rig->paramNotifications.empty());
}

// Unknown ids change nothing but still run the latency step; ignored changes run nothing.
TEST(EffectReactions, LatencyStepAfterEveryTakenChange) {
  EffectRig rig;
  rig->IdentifyHost("fruity");
  ASSERT_EQ(rig->GetLatency(), 384);
  rig->latencyReports.clear();
  // A longer filter behind the plug-in's back: only a latency step finds it.
  rig->GetFirFilter()->SetQuality(effect_test::kFs, 1, P::kModeLinearPhase);
  rig->GetParam(P::kMix)->Set(20.0);
  rig->OnParamChange(P::kMix, plugfw::kParamChangeEditorDelegate, -1);
  EXPECT_TRUE(rig->latencyReports.empty());
  EXPECT_EQ(rig->GetStoredValue(P::kMix), 100.0);

  rig.Command(99);
  ASSERT_EQ(rig->latencyReports.size(), 1u);
  EXPECT_EQ(rig->latencyReports[0], 768);
  rig.Command(-5);
  rig.Command(15);
  EXPECT_EQ(rig->latencyReports.size(), 1u);
}

// After a latency change the dry path restarts from silence at exactly the new length:
// no sample of the old length comes back.
TEST(EffectReactions, DryDelayRestartsCleanOnLatencyChange) {
  struct Case {
    int fromQuality;
    int toQuality;
  };
  const Case cases[] = {{4, 0}, {0, 4}, {2, 1}};
  for (const Case& c : cases) {
    EffectRig rig;
    SCOPED_TRACE(std::to_string(c.fromQuality) + " to " + std::to_string(c.toQuality));
    rig.Set(P::kMix, 0.0);
    rig.Set(P::kQuality, c.fromQuality);
    rig.Process(NoisePair(15000, 0.5, 3));

    rig.Set(P::kQuality, c.toQuality);
    const int latency = effect_test::ExpectedLatency(P::kModeLinearPhase, c.toQuality);
    EXPECT_EQ(rig->GetDryDelayLength(0), latency);
    EXPECT_EQ(rig->GetDryDelayPosition(0), 0);
    EXPECT_EQ(rig->GetDryDelayPosition(1), 0);

    const Stereo in = NoisePair(latency + 3000, 0.5, 4);
    const Stereo out = rig.Process(in);
    EXPECT_EQ(effect_test::MaxAbs(out.left, 0, latency), 0.0);
    EXPECT_EQ(effect_test::MaxAbs(out.right, 0, latency), 0.0);
    EXPECT_EQ(effect_test::MaxAbsDiff(out.left, effect_test::Delayed(in.left, latency)), 0.0);
    EXPECT_EQ(effect_test::MaxAbsDiff(out.right, effect_test::Delayed(in.right, latency)), 0.0);
  }
}

TEST(EffectPresetFiles, NameFromPath) {
  const std::string sep(1, state_test::kSep);
  struct Case {
    std::string path;
    const char* name;
  };
  const Case cases[] = {
      {"folder" + sep + "Warm Tilt.tps", "Warm Tilt"},
      {"Bright.v2.tps", "Bright.v2"},
      {"folder" + sep + ".tps", ".tps"},
      {"folder.d" + sep + "noextension", "noextension"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    plugfw::TextBuffer name;
    P::PresetNameFromPath(c.path.c_str(), name);
    EXPECT_STREQ(name.Get(), c.name) << c.path;
  }
}

TEST(EffectPresetFiles, RescanKeepsOneRecordPerValidFile) {
  EffectRig rig(false);
  const std::string folder = rig->GetDataFolder().Get();
  const std::string sep(1, state_test::kSep);
  plugfw::TextBuffer name;

  rig->GetParam(P::kSlope)->Set(90.0);
  name.Set("Bright");
  ASSERT_TRUE(rig->SavePresetXML(*rig, plugfw::TextBuffer((folder + sep + "b.tps").c_str()), &name,
                                 false, false, nullptr));
  rig->GetParam(P::kSlope)->Set(10.0);
  name.Set("Dark");
  ASSERT_TRUE(rig->SavePresetXML(*rig, plugfw::TextBuffer((folder + sep + "a.tps").c_str()), &name,
                                 false, false, nullptr));
  ASSERT_TRUE(state_test::WriteFile(folder + sep + "broken.tps", "<not a preset"));
  ASSERT_TRUE(state_test::WriteFile(folder + sep + "notes.txt", "text"));

  rig->RescanPresetFiles();
  ASSERT_EQ(rig->NPresetFileRecords(), 2);
  EXPECT_STREQ(rig->GetPresetFileRecord(0)->name, "Dark");
  EXPECT_STREQ(rig->GetPresetFileRecord(1)->name, "Bright");
  EXPECT_TRUE(rig->GetPresetFileRecord(0)->initialized);

  // A record restores like any state.
  plugfw::Preset* slot = rig->GetPreset(0);
  slot->state.Clear();
  slot->state.PutChunk(rig->GetPresetFileRecord(1)->state);
  ASSERT_TRUE(rig->RestorePreset(0));
  EXPECT_EQ(rig->GetParam(P::kSlope)->Value(), 90.0);
  EXPECT_EQ(rig->GetStoredValue(P::kSlope), 90.0);

  // A rescan starts from an empty list.
  std::filesystem::remove(folder + sep + "a.tps");
  rig->RescanPresetFiles();
  EXPECT_EQ(rig->NPresetFileRecords(), 1);
}

// The preset files of a rescan, by the names their records carry, in the menu's order.
std::vector<std::string> RescannedNames(P& effect) {
  effect.RescanPresetFiles();
  std::vector<std::string> names;
  for (int i = 0; i < effect.NPresetFileRecords(); ++i) names.push_back(effect.GetPresetFileRecord(i)->name);
  return names;
}

// Saves the effect's preset, named, as the file of the data folder.
void SavePresetFile(EffectRig& rig, const std::string& file, const char* presetName) {
  const std::string path = std::string(rig->GetDataFolder().Get()) + state_test::kSep + file;
  plugfw::TextBuffer name(presetName);
  ASSERT_TRUE(rig->SavePresetXML(*rig, plugfw::TextBuffer(path.c_str()), &name, false, false, nullptr));
}

// The temporary files saves leave behind on either system, whole presets under the names
// saves give them, are not presets; a copy under a name of the user's is.
TEST(EffectPresetFiles, ARescanLeavesOutTheTemporaryFilesOfSaves) {
  EffectRig rig(false);
  const std::string folder = std::string(rig->GetDataFolder().Get()) + state_test::kSep;
  SavePresetFile(rig, "b.tps", "Bright");
  const std::string bytes = state_test::ReadFile(folder + "b.tps");
  for (const char* leftover : {".b.tps.Ab12zZ.part", ".b.tps.1a2b-3c4-0.part"}) {
    ASSERT_TRUE(state_test::WriteFile(folder + leftover, bytes));
  }
  ASSERT_TRUE(state_test::WriteFile(folder + "b copy.tps", bytes));
  EXPECT_EQ(RescannedNames(*rig), std::vector<std::string>({"Bright", "Bright"}));
  std::filesystem::remove(folder + "b copy.tps");
  EXPECT_EQ(RescannedNames(*rig), std::vector<std::string>({"Bright"}));
}

#ifndef _WIN32
// A rescan while another process saves a preset file lists each file once. Each of ten
// saves is stopped half-way, its whole temporary file beside the file, while the folder is
// rescanned, and is then killed, leaving that file behind. Then another process saves the
// file over and over while the folder is rescanned.
TEST(EffectPresetFiles, ARescanTakesNoSaveOfAnotherProcessForAPreset) {
  EffectRig rig(false);
  const std::string folder = rig->GetDataFolder().Get();
  const std::string path = folder + state_test::kSep + "b.tps";
  rig->GetParam(P::kSlope)->Set(90.0);
  SavePresetFile(rig, "b.tps", "Bright");
  rig->GetParam(P::kSlope)->Set(10.0);
  SavePresetFile(rig, "a.tps", "Dark");
  const std::string bytes = state_test::ReadFile(path);
  const std::vector<std::string> presets = {"Dark", "Bright"};
  const auto save = [&] { return SaveWholeFile(path.c_str(), bytes.data(), bytes.size()); };

  constexpr size_t kKilledSaves = 10;
  for (size_t round = 1; round <= kKilledSaves; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!syscall_filters::StopAtFileSync()) _exit(2);
      save();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the save ended with " << status;
    EXPECT_EQ(state_test::PartialFilesIn(folder).size(), round);
    EXPECT_EQ(RescannedNames(*rig), presets);
    kill(child, SIGKILL);
    EXPECT_EQ(state_test::ExitCodeOf(child), 128 + SIGKILL);
  }
  for (const std::string& left : state_test::PartialFilesIn(folder)) {
    EXPECT_TRUE(IsPartialFileName(std::filesystem::path(left).filename().string().c_str())) << left;
  }
  EXPECT_EQ(RescannedNames(*rig), presets);

  const pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    for (;;) save();
  }
  int wrong = 0;
  for (int rescan = 0; rescan < 300; ++rescan) wrong += RescannedNames(*rig) == presets ? 0 : 1;
  kill(saver, SIGKILL);
  EXPECT_EQ(state_test::ExitCodeOf(saver), 128 + SIGKILL);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(state_test::ReadFile(path), bytes);
}
#endif

}  // namespace
