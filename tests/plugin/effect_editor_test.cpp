// The effect with an open editor on the recording graphics: changes a host delivers on
// another thread reach the editor only through the idle work on the UI thread, and so does
// the message box of a failed save.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "effect_test_support.h"
#include "plugin/editor/EditorServices.h"
#include "plugin/state/PluginFileAccess.h"
#include "recording_gfx.h"
#include "state/save_test_support.h"

namespace {

using effect_test::EffectRig;
using P = OmbrelV2nogpu;

struct EditorRig {
  EditorRig() {
    rig->SetMakeGraphicsFunc([this]() -> plugfw::gfx::IGfx* {
      graphics = new gfxtest::RecordingGfx(*rig.effect, log);
      return graphics;
    });
    rig->OpenWindow(nullptr);
  }
  ~EditorRig() { rig->CloseWindow(); }

  // A host call on a thread of its own.
  void SetFromHostThread(int paramIdx, double value) {
    std::thread host([&] { rig.Set(paramIdx, value); });
    host.join();
  }

  EffectRig rig;
  gfxtest::Log log;
  gfxtest::RecordingGfx* graphics = nullptr;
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
