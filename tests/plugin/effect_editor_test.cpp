// The effect with an open editor on the recording graphics: changes a host delivers on
// another thread reach the editor only through the idle work on the UI thread.
#include <gtest/gtest.h>

#include <thread>

#include "effect_test_support.h"
#include "plugin/editor/EditorServices.h"
#include "recording_gfx.h"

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
