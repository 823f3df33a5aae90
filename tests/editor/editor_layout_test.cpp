// The editor as laid out: every control in attach order with its class, rectangle, bitmap,
// binding, tag and tooltip; the corner handle; which control a press reaches; controls
// enabled per filter mode; tooltips; the GUI scale each window opens at.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <typeinfo>

#include "editor_support.h"
#include "plugin/editor/IBInfoMenuQx.h"
#include "plugin/editor/OmbrelControls.h"

namespace editor_test {
namespace {

using plugfw::gfx::IBitmapBase;
using plugfw::gfx::IBSwitchControl;

enum Kind { kHidden, kBitmap, kMenu, kUpdate, kStrip, kSwitch, kSelector, kField, kKnob };

bool IsKind(IControl* c, Kind kind) {
  switch (kind) {
    case kHidden: return dynamic_cast<IVParameterControlHiddenQx*>(c) != nullptr;
    case kBitmap: return dynamic_cast<IBBitmapControlQx*>(c) != nullptr;
    case kMenu: return dynamic_cast<IBInfoMenuQx*>(c) != nullptr;
    case kUpdate: return dynamic_cast<IBUpdateControlQx*>(c) != nullptr;
    case kStrip: return dynamic_cast<IVClickControlHiddenQx*>(c) != nullptr;
    case kSwitch: return dynamic_cast<IBSwitchControl*>(c) != nullptr;
    case kSelector: return dynamic_cast<IBPopupMenuQx*>(c) != nullptr;
    case kField: return dynamic_cast<IBParameterControlQx*>(c) != nullptr;
    case kKnob: return dynamic_cast<IBKnobMultiControlQx*>(c) != nullptr;
  }
  return false;
}

struct Row {
  Kind kind;
  IRect rect;
  const char* bitmap;  // "" for none
  int frames;
  int frameW, frameH;
  int param;
  int tag;
  const char* tooltip;
};

const Row kRows[] = {
    {kHidden, IRect(0, 0, 0, 0), "", 0, 0, 0, P::kGuiScale, -1, "GUI Scale"},
    {kHidden, IRect(0, 0, 0, 0), "", 0, 0, 0, P::kTooltips, -1, "Toggle Tooltips"},
    {kHidden, IRect(0, 0, 0, 0), "", 0, 0, 0, P::kUpdateCheck, -1, "Online Update Check"},
    {kBitmap, IRect(0, 0, 420, 400), "background.png", 1, 420, 400, -1, -1, ""},
    {kMenu, IRect(7, 7, 30, 30), "pluginmenu.png", 2, 23, 23, -1, 1, "Plugin info and options"},
    {kUpdate, IRect(406, 8, 418, 32), "iconupdateavailable.png", 2, 12, 24, -1, -1, "Click to check for updates"},
    {kStrip, IRect(278, 7, 408, 32), "", 0, 0, 0, -1, 0, ""},
    {kSwitch, IRect(26, 129, 74, 177), "led_active.png", 2, 48, 48, P::kBypass, -1, "ByPass"},
    {kSwitch, IRect(215, 57, 279, 89), "clip_protection.png", 2, 64, 32, P::kClipProtection, -1, "Clip Protection"},
    {kSwitch, IRect(151, 57, 215, 89), "auto_gain.png", 2, 64, 32, P::kUnitGain, -1, "Unit Gain"},
    {kSwitch, IRect(348, 129, 396, 177), "led_limit.png", 2, 48, 48, P::kLimitSpectrum, -1, "Limit Spectrum"},
    {kSwitch, IRect(8, 368, 32, 392), "DA_button.png", 3, 24, 24, P::kFilterMode, -1, "Filter Mode"},
    {kSelector, IRect(15, 57, 79, 89), "selector_filtermode.png", 5, 64, 32, P::kQuality, -1, "Quality"},
    {kSelector, IRect(279, 57, 343, 89), "selector_chanmode.png", 5, 64, 32, P::kChannelMode, -1, "Channel Mode"},
    {kSelector, IRect(343, 57, 407, 89), "selector_chanmode.png", 5, 64, 32, P::kMonitorMode, -1, "Monitor Mode"},
    {kField, IRect(82, 57, 146, 89), "simple_parameter.png", 1, 64, 32, P::kCenterFrequency, -1, "Center Frequency"},
    {kKnob, IRect(83, 131, 339, 387), "balance_gain.png", 31, 256, 256, P::kSlope, -1, "Slope"},
    {kKnob, IRect(348, 219, 402, 273), "mix.png", 21, 54, 54, P::kMix, -1, "Mix"},
    {kKnob, IRect(20, 219, 74, 273), "gain.png", 49, 54, 54, P::kGain, -1, "Gain"},
    {kBitmap, IRect(164, 100, 258, 128), "led_clip.png", 11, 94, 28, -1, 5, ""},
};

bool SameRect(const IRect& a, const IRect& b) { return a.L == b.L && a.T == b.T && a.R == b.R && a.B == b.B; }

TEST(EditorLayout, EveryControlInAttachOrder) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  IGfx& g = *f.Gfx();
  ASSERT_EQ(g.NControls(), int(std::size(kRows)));
  for (int i = 0; i < g.NControls(); ++i) {
    SCOPED_TRACE(i);
    const Row& row = kRows[i];
    IControl* c = g.GetControl(i);
    EXPECT_TRUE(IsKind(c, row.kind)) << typeid(*c).name();
    EXPECT_TRUE(SameRect(c->GetRECT(), row.rect));
    EXPECT_EQ(c->GetParamIdx(0), row.param);
    EXPECT_STREQ(c->GetTooltip(), row.tooltip);
    if (row.tag >= 0) {
      EXPECT_EQ(g.GetControlWithTag(row.tag), c);
    }
    auto* bitmap = dynamic_cast<IBitmapBase*>(c);
    EXPECT_EQ(bitmap != nullptr, row.bitmap[0] != 0);
    if (!bitmap) continue;
    EXPECT_TRUE(bitmap->GetBitmap().IsValid());
    EXPECT_EQ(bitmap->GetBitmap().N(), row.frames);
    EXPECT_EQ(bitmap->GetBitmap().FW(), row.frameW);
    EXPECT_EQ(bitmap->GetBitmap().FH(), row.frameH);
    EXPECT_NE(std::strstr(bitmap->GetBitmap().GetResourceName(), row.bitmap), nullptr)
        << bitmap->GetBitmap().GetResourceName();
  }
  EXPECT_EQ(g.GetMinScale(), 0.5f);
  EXPECT_EQ(g.GetMaxScale(), 3.0f);
  EXPECT_TRUE(g.MouseOverEnabled());
  EXPECT_FALSE(g.MultiTouchEnabled());
  EXPECT_NE(g.GetTextEntryControl(), nullptr);
}

// The clip LED and the update icon are found by their places in the list.
TEST(EditorLayout, IdleWorkFindsTheClipLedByItsIndex) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  IGfx& g = *f.Gfx();
  const int clipLed = 19;
  // A loud block raises the clip meter; the idle work shows it at the next refresh.
  effect_test::Stereo loud{effect_test::Constant(44100 / 5, 4.0), effect_test::Constant(44100 / 5, 4.0)};
  f.rig->Process(loud);
  f.Idle();
  EXPECT_GT(g.GetControl(clipLed)->GetValue(0), 0.0);
  EXPECT_DOUBLE_EQ(g.GetControl(clipLed)->GetValue(0), f.Effect().GetClipLevel());
}

TEST(EditorLayout, CornerHandleAtEveryScale) {
  struct Case {
    float scale;
  };
  for (Case c : {Case{1.f}, Case{1.5f}, Case{2.f}}) {
    SCOPED_TRACE(c.scale);
    EditorFixture f;
    f.rig->Set(P::kGuiScale, c.scale);
    ASSERT_NE(f.Open(), nullptr);
    IGfx& g = *f.Gfx();
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.scale);
    ASSERT_NE(g.GetCornerResizer(), nullptr);
    EXPECT_TRUE(SameRect(g.GetCornerResizer()->GetRECT(), IRect(404, 384, 420, 400)));
    EXPECT_EQ(g.GetResizerMode(), IGfx::kResizerModeScale);
    RECT client{};
    GetClientRect(f.Editor(), &client);
    EXPECT_EQ(client.right, LONG(420 * c.scale));
    EXPECT_EQ(client.bottom, LONG(400 * c.scale));
    // The handle reported the scale it was attached at.
    EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), c.scale);
  }
}

// Which control a press reaches: the hidden strip lies above the update icon where they
// overlap.
TEST(EditorLayout, PressesReachTheTopmostControl) {
  struct Case {
    float x, y;
    int controlIdx;
    bool updateCheck;
  };
  const Case cases[] = {{407, 20, 6, false}, {412, 20, 5, true}, {300, 20, 6, false}, {18, 18, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // The update check would open a real browser on Windows.
    PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person (the shell's)");
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    platform_test::Set(platform_test::Setting::Internet, 1);
    EXPECT_EQ(f.Gfx()->GetMouseControlIdx(c.x, c.y), c.controlIdx);
    f.ClearLog();
    f.Click(c.x, c.y);
    f.Idle();
    // The update check opens the maker's version-check page.
    EXPECT_EQ(f.Take("ShellExecute").size(), c.updateCheck ? 1u : 0u);
  }
}

// Quality, Unit Gain and Limit Spectrum act only on the FIR modes.
TEST(EditorLayout, ControlsEnabledPerFilterMode) {
  struct Case {
    int mode;
    bool disabled;
  };
  const int rows[] = {9, 10, 12};
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  IGfx& g = *f.Gfx();
  for (Case c : {Case{P::kModeZeroDelay, true}, Case{P::kModeLinearPhase, false}, Case{P::kModeZeroDelay, true},
                 Case{P::kModeMinimumPhase, false}}) {
    SCOPED_TRACE(c.mode);
    f.HostSet(P::kFilterMode, c.mode);
    f.Idle();
    for (int row : rows) EXPECT_EQ(g.GetControl(row)->IsDisabled(), c.disabled) << row;
    for (int i = 0; i < g.NControls(); ++i) {
      if (i != rows[0] && i != rows[1] && i != rows[2]) {
        EXPECT_FALSE(g.GetControl(i)->IsDisabled()) << i;
      }
    }
    // A press on Unit Gain changes it only while enabled.
    const double before = f.Effect().GetParam(P::kUnitGain)->Value();
    f.Click(183, 73);
    EXPECT_EQ(f.Effect().GetParam(P::kUnitGain)->Value() != before, !c.disabled);
  }
}

// A host that automates "Filter Mode" or restores "Toggle Tooltips" from another thread
// changes no control there: the idle work on the UI thread does.
TEST(EditorLayout, AutomationReachesControlsOnlyThroughTheIdleWork) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  IGfx& g = *f.Gfx();
  std::thread host([&] {
    f.rig->Set(P::kFilterMode, P::kModeZeroDelay, plugfw::kParamChangeHost);
    f.rig->Set(P::kTooltips, 0, plugfw::kParamChangePreset);
  });
  host.join();
  EXPECT_FALSE(g.GetControl(9)->IsDisabled());
  EXPECT_TRUE(g.TooltipsEnabled());
  f.Idle();
  EXPECT_TRUE(g.GetControl(9)->IsDisabled());
  EXPECT_FALSE(g.TooltipsEnabled());
}

TEST(EditorLayout, TooltipsFollowToggleTooltipsWhenTheEditorOpens) {
  for (int tooltips : {0, 1}) {
    SCOPED_TRACE(tooltips);
    EditorFixture f;
    f.rig->Set(P::kTooltips, tooltips);
    ASSERT_NE(f.Open(), nullptr);
    EXPECT_EQ(f.Gfx()->TooltipsEnabled(), tooltips == 1);
  }
}

// The GUI scale a state brings decides the size of the next window, also when it is
// restored while the editor is closed.
TEST(EditorLayout, RestoredGuiScaleDecidesTheNextWindow) {
  struct Case {
    double before, restored;
  };
  for (Case c : {Case{2.0, 1.0}, Case{1.0, 2.0}, Case{1.5, 0.75}}) {
    SCOPED_TRACE(c.restored);
    EditorFixture f;
    f.rig->Set(P::kGuiScale, c.before);
    ASSERT_NE(f.Open(), nullptr);
    f.Close();
    plugfw::StateChunk chunk;
    f.rig->Set(P::kGuiScale, c.restored);
    ASSERT_TRUE(f.Effect().SerializeState(chunk));
    f.rig->Set(P::kGuiScale, c.before);
    ASSERT_GT(f.Effect().UnserializeState(chunk, 0), 0);
    EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), c.restored);
    ASSERT_NE(f.Open(), nullptr);
    EXPECT_FLOAT_EQ(f.Gfx()->GetDrawScale(), float(c.restored));
    f.Idle();
    RECT client{};
    GetClientRect(f.Editor(), &client);
    EXPECT_EQ(client.right, LONG(420 * c.restored));
    EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), c.restored);
  }
}

// The editor opened, closed and opened again; two instances at once.
TEST(EditorLayout, OpenCloseAndTwoInstances) {
  EditorFixture f;
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(f.Open(), nullptr);
    EXPECT_EQ(f.Gfx()->NControls(), 20);
    f.Close();
    EXPECT_EQ(f.Gfx(), nullptr);
  }
  effect_test::EffectRig second(false);
  ASSERT_NE(f.Open(), nullptr);
  ASSERT_NE(second->OpenWindow(f.host), nullptr);
  f.Pump();
  EXPECT_NE(second->GetGraphics(), f.Gfx());
  EXPECT_EQ(second->GetGraphics()->NControls(), 20);
  second->CloseWindow();
  EXPECT_EQ(f.Gfx()->NControls(), 20);
}

}  // namespace
}  // namespace editor_test
