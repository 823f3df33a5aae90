// The effect with an open editor on the recording graphics: changes a host delivers on
// another thread reach the editor only through the idle work on the UI thread, and so does
// the message box of a failed save.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effect_test_support.h"
#include "plugin/editor/EditorServices.h"
#include "plugin/state/PluginFileAccess.h"
#include "recording_gfx.h"
#include "state/save_test_support.h"

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>

#include "syscall_filters.h"
#endif

namespace {

using effect_test::EffectRig;
using effect_test::TempDataHome;
using P = OmbrelV2nogpu;

// The effect's editor, open on the recording graphics while the object lives.
struct RecordedEditor {
  explicit RecordedEditor(P& effect) : effect(effect) {
    effect.SetMakeGraphicsFunc([this]() -> plugfw::gfx::IGfx* {
      graphics = new gfxtest::RecordingGfx(this->effect, log);
      return graphics;
    });
    effect.OpenWindow(nullptr);
  }
  ~RecordedEditor() { effect.CloseWindow(); }
  RecordedEditor(const RecordedEditor&) = delete;
  RecordedEditor& operator=(const RecordedEditor&) = delete;

  P& effect;
  gfxtest::Log log;
  gfxtest::RecordingGfx* graphics = nullptr;
};

// Chooses "Save to default" in an editor opened on the effect and runs the idle work that
// shows a message; the message boxes shown.
std::vector<gfxtest::RecordingGfx::ShownMessageBox> SaveToDefaultInAnEditor(P& effect) {
  RecordedEditor editor(effect);
  effect.OnParamChange(P::kCmdSaveDefaultPreset, plugfw::kParamChangeUI, -1);
  effect.OnIdle();
  return editor.graphics->messageBoxes;
}

// An effect in its own data home; made before the editor opens on it.
struct EffectInHome {
  EffectRig rig;
};

struct EditorRig : EffectInHome, RecordedEditor {
  EditorRig() : RecordedEditor(*rig) {}

  // A host call on a thread of its own.
  void SetFromHostThread(int paramIdx, double value) {
    std::thread host([&] { rig.Set(paramIdx, value); });
    host.join();
  }
};

TEST(EffectEditor, HostChangesReachTheEditorOnlyFromTheIdleWork) {
  EditorRig editor;
  ASSERT_NE(editor.rig->GetGraphics(), nullptr);
  auto* quality = new gfxtest::TestControl("quality", plugfw::gfx::IRect(0, 0, 10, 10), P::kQuality);
  editor.graphics->AttachControl(quality);
  editor.rig->OnIdle();
  const int updates = editor.graphics->tooltipUpdates;
  const bool tooltips = editor.graphics->TooltipsEnabled();

  editor.SetFromHostThread(P::kTooltips, tooltips ? 0 : 1);
  editor.SetFromHostThread(P::kFilterMode, P::kModeZeroDelay);
  EXPECT_EQ(editor.graphics->tooltipUpdates, updates);
  EXPECT_FALSE(quality->IsDisabled());
  EXPECT_TRUE(editor.rig->IsEditorStatePending());

  editor.rig->OnIdle();
  EXPECT_EQ(editor.graphics->TooltipsEnabled(), !tooltips);
  EXPECT_EQ(editor.graphics->tooltipUpdates, updates + 1);
  EXPECT_TRUE(quality->IsDisabled());

  editor.SetFromHostThread(P::kFilterMode, P::kModeLinearPhase);
  editor.rig->OnIdle();
  EXPECT_FALSE(quality->IsDisabled());
}

// "Save to default" that cannot save tells the user, naming the file, once, from the idle
// work; the old file stays. A save that succeeds shows nothing.
TEST(EffectEditor, AFailedSaveToDefaultShowsAMessageNamingTheFile) {
  EditorRig editor;
  const std::string path = editor.rig.home.SettingsFolder() + state_test::kSep + "default.tps";
  editor.rig.Command(P::kCmdSaveDefaultPreset);
  editor.rig->OnIdle();
  EXPECT_TRUE(editor.graphics->messageBoxes.empty());
  ASSERT_TRUE(state_test::Exists(path));
  const std::string saved = state_test::ReadFile(path);

  struct Case {
    const char* name;
    bool fileThere;  // else a folder stands where the file goes
  };
  const Case cases[] = {
      {"writes that fail", true},
      {"a folder where the file goes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    if (c.fileThere) {
      ASSERT_TRUE(state_test::WriteFile(path, saved));
    } else {
      std::filesystem::create_directory(path);
    }
    editor.graphics->messageBoxes.clear();
    editor.rig.Set(P::kGain, -5.0);
    {
      std::unique_ptr<state_test::FailingSaves> failing;
      if (c.fileThere) failing = std::make_unique<state_test::FailingSaves>(path);
      editor.rig.Command(P::kCmdSaveDefaultPreset);
    }
    EXPECT_TRUE(editor.graphics->messageBoxes.empty());
    editor.rig->OnIdle();
    editor.rig->OnIdle();
    ASSERT_EQ(editor.graphics->messageBoxes.size(), 1u);
    EXPECT_EQ(editor.graphics->messageBoxes[0].text, "The default preset could not be saved to\n" + path);
    EXPECT_EQ(editor.graphics->messageBoxes[0].caption, "Save to default");
    if (c.fileThere) {
      EXPECT_EQ(state_test::ReadFile(path), saved);
    }
    EXPECT_TRUE(state_test::PartialFilesIn(editor.rig.home.SettingsFolder()).empty());
  }
}

// In a home whose data folder is not made yet (a fresh account: no .local and no
// XDG_DATA_HOME; on Windows, a local application-data folder not made yet) a new instance
// makes nothing and starts at the declared defaults. "Save to default" makes every missing
// folder of the settings folder, the owner's only, and saves there without a message; the
// next instance starts at the saved values.
TEST(EffectEditor, SaveToDefaultMakesTheMissingDataFolder) {
  namespace fs = std::filesystem;
  using state_test::kSep;
  TempDataHome scratch;
#ifdef _WIN32
  const std::string untouched = scratch.Path() + kSep + "appdata";
  platform_test::ScopedDataHome data(untouched);
  const std::string dataHome = untouched;
  std::vector<std::string> made = {dataHome};
#else
  const std::string untouched = scratch.Path() + kSep + "home";
  ASSERT_TRUE(fs::create_directory(untouched));
  state_test::ScopedEnvVar noDataHome("XDG_DATA_HOME", nullptr);
  state_test::ScopedEnvVar home("HOME", untouched.c_str());
  const std::string dataHome = untouched + "/.local/share";
  std::vector<std::string> made = {untouched + "/.local", dataHome};
#endif
  made.push_back(dataHome + kSep + "OmbrelV2nogpu");
  made.push_back(made.back() + kSep + "VST3");
  const std::string path = made.back() + kSep + "default.tps";
  {
    std::unique_ptr<P> effect(CreatePluginInstance({}));
    ASSERT_TRUE(effect);
    EXPECT_TRUE(!fs::exists(untouched) || fs::is_empty(untouched));
    EXPECT_EQ(effect->GetParam(P::kGain)->Value(), effect->GetParam(P::kGain)->GetDefault());
    RecordedEditor editor(*effect);
    effect->GetParam(P::kGain)->Set(-5.0);
    effect->OnParamChange(P::kGain, plugfw::kParamChangeUI, -1);
    effect->OnParamChange(P::kCmdSaveDefaultPreset, plugfw::kParamChangeUI, -1);
    effect->OnIdle();
    effect->OnIdle();
    EXPECT_TRUE(editor.graphics->messageBoxes.empty())
        << editor.graphics->messageBoxes[0].text;
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  for (const std::string& folder : made) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_directory(folder));
#ifndef _WIN32
    EXPECT_EQ(static_cast<unsigned>(fs::status(folder).permissions()), 0700u);
#endif
  }
  std::unique_ptr<P> next(CreatePluginInstance({}));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetParam(P::kGain)->Value(), -5.0);
}

#ifndef _WIN32
// On a volume that keeps no permissions (each change of a mode fails, with the error FAT
// answers through the kernel or through FUSE), "Save to default" saves without a message,
// a new file and over the one there; the file is left as it was created, its owner's only,
// and the next instance starts at the saved values. The save runs in a child process, the
// one whose mode changes fail.
TEST(EffectEditor, SaveToDefaultSavesOnAVolumeThatKeepsNoPermissions) {
  namespace fs = std::filesystem;
  // A new instance with an open editor saves the gain to default; true when no message shows.
  const auto saveToDefault = [](double gain) {
    std::unique_ptr<P> effect(CreatePluginInstance({}));
    if (!effect) return false;
    RecordedEditor editor(*effect);
    effect->GetParam(P::kGain)->Set(gain);
    effect->OnParamChange(P::kGain, plugfw::kParamChangeUI, -1);
    effect->OnParamChange(P::kCmdSaveDefaultPreset, plugfw::kParamChangeUI, -1);
    effect->OnIdle();
    effect->OnIdle();
    return editor.graphics->messageBoxes.empty();
  };
  for (const int error : {EPERM, ENOSYS}) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(error == EPERM ? "EPERM" : "ENOSYS") + (existing ? ", over a file" : ", a new file"));
      TempDataHome home;
      const std::string path = home.SettingsFolder() + state_test::kSep + "default.tps";
      if (existing) {
        ASSERT_TRUE(saveToDefault(-3.0));
        ASSERT_TRUE(fs::is_regular_file(path));
        fs::permissions(path, fs::perms(0644));
      }
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (!syscall_filters::RefuseModeChanges(error)) _exit(2);
        _exit(saveToDefault(-5.0) ? 0 : 1);
      }
      EXPECT_EQ(state_test::ExitCodeOf(child), 0) << "1: the save failed with a message";
      ASSERT_TRUE(fs::is_regular_file(path));
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_TRUE(state_test::PartialFilesIn(home.SettingsFolder()).empty());
      std::unique_ptr<P> next(CreatePluginInstance({}));
      ASSERT_TRUE(next);
      EXPECT_EQ(next->GetParam(P::kGain)->Value(), -5.0);
    }
  }
}

// With a data home whose path goes through a link another user planted in a shared folder
// (world-writable and sticky, as /tmp), a new instance makes no folder through it, and "Save
// to default" says so in its message box and makes nothing either, whether the data home is
// there through the link or not.
TEST(EffectEditor, SaveToDefaultMakesNothingThroughALinkAnotherUserPlanted) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by the administrator";
  TempDataHome scratch;
  const std::string shared = scratch.Path() + "/shared";
  const std::string target = scratch.Path() + "/target";
  ASSERT_TRUE(fs::create_directory(shared));
  fs::permissions(shared, fs::perms(01777));
  ASSERT_TRUE(fs::create_directory(target));
  fs::create_symlink(target, shared + "/planted");
  ASSERT_EQ(lchown((shared + "/planted").c_str(), state_test::kOrdinaryUser, state_test::kOrdinaryGroup), 0);
  const std::string dataHome = shared + "/planted/share";
  state_test::ScopedEnvVar dataHomeVariable("XDG_DATA_HOME", dataHome.c_str());
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "the data home there" : "no data home yet");
    if (there) {
      ASSERT_TRUE(fs::create_directory(target + "/share"));
    }
    std::unique_ptr<P> effect(CreatePluginInstance({}));
    ASSERT_TRUE(effect);
    const auto boxes = SaveToDefaultInAnEditor(*effect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Save to default");
    EXPECT_EQ(fs::exists(target + "/share"), there);
    EXPECT_TRUE(!there || fs::is_empty(target + "/share")) << "a folder was made through the link";
  }
}

#endif

// Where no data folder can be had (no home; a file where the local application-data folder
// would be made), "Save to default" says so in its message box and makes nothing.
TEST(EffectEditor, SaveToDefaultWithNoDataFolderToBeHadSaysSo) {
  namespace fs = std::filesystem;
  TempDataHome scratch;
  const std::string file = scratch.Path() + state_test::kSep + "file";
  ASSERT_TRUE(state_test::WriteFile(file, "in the way"));
  struct Case {
    const char* name;
    const char* home;  // null: unset
    std::string dataHome;
  };
  std::vector<Case> cases = {{"a file in the way", scratch.Path().c_str(), file + state_test::kSep + "share"}};
#ifndef _WIN32
  cases.push_back({"no home", nullptr, ""});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    platform_test::ScopedDataHome data(c.dataHome);
#else
    state_test::ScopedEnvVar dataHome("XDG_DATA_HOME", c.dataHome.empty() ? nullptr : c.dataHome.c_str());
    state_test::ScopedEnvVar home("HOME", c.home);
#endif
    std::unique_ptr<P> effect(CreatePluginInstance({}));
    ASSERT_TRUE(effect);
    const auto boxes = SaveToDefaultInAnEditor(*effect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The default preset could not be saved: there is no data folder.");
    EXPECT_STREQ(effect->GetSettingsFolder().Get(), "");
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_FALSE(fs::exists(scratch.Path() + state_test::kSep + ".local"));
}

TEST(EffectEditor, EditorServicesAct) {
  EditorRig editor;
  auto* led = new gfxtest::TestControl("led", plugfw::gfx::IRect(0, 0, 10, 10));
  editor.graphics->AttachControl(led);
  const int index = editor.graphics->GetControlIdx(led);
  ombrel_editor::SetControlValue(*editor.graphics, index, 0.7);
  EXPECT_DOUBLE_EQ(ombrel_editor::GetControlValue(*editor.graphics, index), 0.7);
  EXPECT_DOUBLE_EQ(ombrel_editor::GetControlValue(*editor.graphics, 99), 0.0);
  ombrel_editor::SetControlValue(*editor.graphics, 99, 0.7);  // no control: nothing
  EXPECT_FALSE(ombrel_editor::IsPopupMenuOpen(*editor.graphics));
  editor.graphics->SetScaleLimits(0.5f, 3.0f);
  ombrel_editor::Resize(*editor.graphics, 420, 400, 3.0f);
  EXPECT_FLOAT_EQ(ombrel_editor::GetDrawScale(*editor.graphics), 3.0f);
}

}  // namespace
