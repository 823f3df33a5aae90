// The editor on screen and under the mouse: each control shows the frame its value picks
// (composited over the backdrop, dimmed when disabled), knobs and the frequency field drag
// and turn, switches step, selectors open their value list, the corner handle rescales and
// shows the resize cursor, tooltips stay away from open menus, typed values arrive.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "editor_support.h"
#include "plugin/editor/EditorServices.h"

namespace editor_test {
namespace {

// A skin strip as the generator wrote it (premultiplied ARGB, 2 pixels per unit).
class SkinImage {
 public:
  explicit SkinImage(const std::string& name)
      : mSurface(cairo_image_surface_create_from_png((std::string(SKIN_DIR) + "/" + name + "@2x.png").c_str())) {}
  ~SkinImage() { cairo_surface_destroy(mSurface); }
  bool Valid() const { return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(mSurface); }
  uint32_t At(int x, int y) const {
    cairo_surface_flush(mSurface);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
  }

 private:
  cairo_surface_t* mSurface;
};

double Normalized(EditorFixture& f, int paramIdx) {
  const plugfw::IParam* param = f.Effect().GetParam(paramIdx);
  return param->ToNormalized(param->Value());
}

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// The skin frame drawn at the weight over the backdrop, against the window, in the pixels
// of the control's rectangle (screen scale 2, draw scale 1): the count of pixels off by
// more than 2 in a channel.
int PixelsOffFrame(const platform_test::Pixels& window, const SkinImage& strip, int frameH, int frame, const IRect& r,
                   float weight) {
  static const SkinImage background("background");
  int off = 0;
  const int x0 = int(r.L * 2), y0 = int(r.T * 2);
  const int w = int(r.W() * 2), h = int(r.H() * 2);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const uint32_t src = strip.At(i, (frame - 1) * frameH * 2 + j);
      const uint32_t dst = background.At(x0 + i, y0 + j);
      const uint32_t shown = window.argb[size_t(y0 + j) * size_t(window.width) + size_t(x0 + i)];
      const float a = float(Channel(src, 24)) / 255.f * weight;
      for (int shift : {16, 8, 0}) {
        const float expected = float(Channel(src, shift)) * weight + float(Channel(dst, shift)) * (1.f - a);
        if (std::fabs(expected - float(Channel(shown, shift))) > 2.f) {
          ++off;
          break;
        }
      }
    }
  }
  return off;
}

TEST(EditorOnScreen, EachControlShowsTheFrameOfItsValue) {
  struct Case {
    const char* what;
    int param;  // -1: the clip LED's value
    double value;
    int row;
    const char* strip;
    int frameH;
    int frame;
    float weight;
  };
  const Case cases[] = {
      {"Quality Medium", P::kQuality, 2, 12, "selector_filtermode", 32, 3, 1.f},
      {"Monitor Left", P::kMonitorMode, 1, 14, "selector_chanmode", 32, 2, 1.f},
      {"Channel Side", P::kChannelMode, 4, 13, "selector_chanmode", 32, 5, 1.f},
      {"Filter Mode NP", P::kFilterMode, 1, 11, "DA_button", 24, 2, 1.f},
      {"Gain -24", P::kGain, -24, 18, "gain", 54, 1, 1.f},
      {"Gain 0", P::kGain, 0, 18, "gain", 54, 25, 1.f},
      {"Gain 0.4", P::kGain, 0.4, 18, "gain", 54, 25, 1.f},
      {"Gain 0.6", P::kGain, 0.6, 18, "gain", 54, 26, 1.f},
      {"Gain +24", P::kGain, 24, 18, "gain", 54, 49, 1.f},
      {"Mix 37", P::kMix, 37, 17, "mix", 54, 8, 1.f},
      {"Slope 50", P::kSlope, 50, 16, "balance_gain", 256, 16, 1.f},
      {"Slope 0", P::kSlope, 0, 16, "balance_gain", 256, 1, 1.f},
      {"ByPass On", P::kBypass, 1, 7, "led_active", 48, 2, 1.f},
      {"Limit Spectrum On", P::kLimitSpectrum, 1, 10, "led_limit", 48, 2, 1.f},
      {"Clip Protection Off", P::kClipProtection, 0, 8, "clip_protection", 32, 1, 1.f},
      {"clip 0.04", -1, 0.04, 19, "led_clip", 28, 1, 1.f},
      {"clip 0.96", -1, 0.96, 19, "led_clip", 28, 11, 1.f},
      {"ZD: Filter Mode", P::kFilterMode, 2, 11, "DA_button", 24, 3, 1.f},
      {"ZD: Quality dimmed", P::kFilterMode, 2, 12, "selector_filtermode", 32, 3, 0.25f},
      {"ZD: Unit Gain dimmed", P::kFilterMode, 2, 9, "auto_gain", 32, 1, 0.25f},
      {"ZD: Limit Spectrum dimmed", P::kFilterMode, 2, 10, "led_limit", 48, 2, 0.25f},
  };
  EditorFixture f(192);
  EDITOR_TEST_REQUIRE_DPI(f);
  ASSERT_NE(f.Open(), nullptr);
  ASSERT_FLOAT_EQ(f.Gfx()->GetScreenScale(), 2.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.param >= 0) {
      f.HostSet(c.param, c.value);
    } else {
      ombrel_editor::SetControlValue(*f.Gfx(), c.row, c.value);
    }
    f.Idle();
    f.Pump(200);
    const SkinImage strip(c.strip);
    ASSERT_TRUE(strip.Valid());
    const platform_test::Pixels window = f.Pixels();
    ASSERT_EQ(window.width, 840);
    const IRect r = f.Gfx()->GetControl(c.row)->GetRECT();
    EXPECT_EQ(PixelsOffFrame(window, strip, c.frameH, c.frame, r, c.weight), 0);
    // The neighbouring frame does not match: the check tells frames apart.
    const int other = c.frame > 1 ? c.frame - 1 : c.frame + 1;
    EXPECT_GT(PixelsOffFrame(window, strip, c.frameH, other, r, c.weight), 0);
  }
  f.WritePng("frames_zd_screen2x.png");
}

// The menu button, the update icon and the corner handle show frame 2 while the mouse is
// over them; the update icon ignores any value pushed to it.
TEST(EditorOnScreen, HoverFrames) {
  struct Case {
    const char* what;
    float x, y;  // the mouse, in units
    const char* strip;
    int frameH;
    IRect rect;
    int frame;
  };
  const Case cases[] = {
      {"menu hovered", 18, 18, "pluginmenu", 23, IRect(7, 7, 30, 30), 2},
      {"menu left", 200, 250, "pluginmenu", 23, IRect(7, 7, 30, 30), 1},
      {"update icon hovered", 412, 20, "iconupdateavailable", 24, IRect(406, 8, 418, 32), 2},
      {"update icon left", 200, 250, "iconupdateavailable", 24, IRect(406, 8, 418, 32), 1},
      {"corner hovered", 412, 392, "button_resize", 16, IRect(404, 384, 420, 400), 2},
      {"corner left", 200, 250, "button_resize", 16, IRect(404, 384, 420, 400), 1},
  };
  EditorFixture f(192);
  EDITOR_TEST_REQUIRE_DPI(f);
  ASSERT_NE(f.Open(), nullptr);
  constexpr int kUpdateIcon = 5;
  ombrel_editor::SetControlValue(*f.Gfx(), kUpdateIcon, 1.0);
  EXPECT_EQ(f.Gfx()->GetControl(kUpdateIcon)->GetValue(0), 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.Mouse(platform_test::InputEvent::Move, c.x, c.y);
    f.Pump(100);
    const SkinImage strip(c.strip);
    ASSERT_TRUE(strip.Valid());
    EXPECT_EQ(PixelsOffFrame(f.Pixels(), strip, c.frameH, c.frame, c.rect, 1.f), 0);
    EXPECT_GT(PixelsOffFrame(f.Pixels(), strip, c.frameH, 3 - c.frame, c.rect, 1.f), 0);
  }
}

// The cursor was hidden (for a drag) and shown again: the stand-in's log of what a person
// saw; on Windows, the display count the system keeps is back at showing.
void ExpectCursorHiddenAndShownAgain(EditorFixture& f) {
  if (!platform_test::kHasStandInHooks) {
    EXPECT_EQ(ShowCursor(TRUE), 1);
    ShowCursor(FALSE);
    return;
  }
  int hides = 0, shows = 0;
  for (const platform_test::Event& e : f.Take("ShowCursor")) (e.text == "hide" ? hides : shows)++;
  EXPECT_GE(hides, 1);
  EXPECT_EQ(hides, shows);
}

TEST(EditorInput, KnobsAndFieldDragAndTurn) {
  struct Case {
    const char* what;
    int param;
    float x, y;    // press point
    float dy;      // drag in units (negative: up), whole pixels per step
    float height;  // of the control: gearing 4 makes 4 heights the whole range
    double start;  // plain value set first
  };
  const Case drags[] = {
      {"Gain up 50", P::kGain, 47, 246, -50, 54, 0},
      {"Mix down 30", P::kMix, 375, 246, 30, 54, 50},
      {"Slope up 120", P::kSlope, 211, 259, -120, 256, 50},
      {"Frequency up 20", P::kCenterFrequency, 114, 73, -20, 32, 1000},
  };
  for (const Case& c : drags) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    f.HostSet(c.param, c.start);
    const double before = Normalized(f, c.param);
    f.rig->effect->paramNotifications.clear();
    f.Drag(c.x, c.y, 0, c.dy, true);
    EXPECT_NEAR(Normalized(f, c.param), before - double(c.dy) / c.height / 4.0, 0.005);
    ASSERT_FALSE(f.rig->effect->paramNotifications.empty());
    EXPECT_EQ(f.rig->effect->paramNotifications.back().first, c.param);
    // The cursor was hidden for the drag and shown again.
    ExpectCursorHiddenAndShownAgain(f);
  }
}

// Closing the editor in the middle of a drag leaves no hidden cursor and no open gesture.
TEST(EditorInput, ClosingDuringADragLeavesNothingOpen) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  f.ClearLog();
  f.Mouse(platform_test::InputEvent::Move, 47, 246);
  f.Mouse(platform_test::InputEvent::Press, 47, 246);
  f.Mouse(platform_test::InputEvent::Move, 47, 236);
  f.Pump(10);
  EXPECT_TRUE(f.Gfx()->ParamGestureOpen(P::kGain));
  f.Close();
  ExpectCursorHiddenAndShownAgain(f);
  ASSERT_NE(f.Open(), nullptr);
  EXPECT_FALSE(f.Gfx()->ParamGestureOpen(P::kGain));
  f.Drag(47, 246, 0, -10, true);
  EXPECT_GT(Normalized(f, P::kGain), 0.5);
}

TEST(EditorInput, WheelAndAltPress) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  f.HostSet(P::kMix, 50);
  platform_test::InputEvent wheel{};
  wheel.kind = platform_test::InputEvent::Wheel;
  wheel.window = f.Editor();
  wheel.x = 375;
  wheel.y = 246;
  wheel.wheel = 120;
  f.Mouse(platform_test::InputEvent::Move, 375, 246);
  platform_test::Input(wheel);
  f.Pump();
  EXPECT_NEAR(Normalized(f, P::kMix), 0.51, 1e-6);

  // Alt held: the press resets Gain to its default; the drag that follows moves nothing.
  // The window reads Alt with GetAsyncKeyState, which only the stand-in can answer held.
  PLATFORM_TEST_REQUIRE_STANDIN("key state (Alt held, as GetAsyncKeyState reads it)");
  f.HostSet(P::kGain, 12);
  platform_test::InputEvent alt{};
  alt.kind = platform_test::InputEvent::KeyDown;
  alt.key = VK_MENU;
  platform_test::Input(alt);
  f.Drag(47, 246, 0, -40, true);
  alt.kind = platform_test::InputEvent::KeyUp;
  platform_test::Input(alt);
  EXPECT_DOUBLE_EQ(f.Effect().GetParam(P::kGain)->Value(), 0.0);
}

TEST(EditorInput, SwitchesStepAndWrap) {
  struct Case {
    int param;
    float x, y;
    std::vector<double> values;  // after each press
  };
  const Case cases[] = {
      {P::kFilterMode, 20, 380, {1, 2, 0}},
      {P::kBypass, 50, 153, {1, 0}},
      {P::kClipProtection, 247, 73, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    for (double v : c.values) {
      f.Click(c.x, c.y);
      f.Idle();
      EXPECT_DOUBLE_EQ(f.Effect().GetParam(c.param)->Value(), v);
    }
  }
}

// Any press on a selector opens the parameter's value list, the current value checked.
TEST(EditorInput, SelectorsOpenTheirValueList) {
  struct Case {
    int param;
    float x, y;
    const char* answer;
    double value;
    const char* listed;
  };
  const Case cases[] = {
      {P::kQuality, 47, 73, "High", 3, "Low"},
      {P::kChannelMode, 311, 73, "Mid", 3, "Stereo"},
      {P::kMonitorMode, 375, 73, "Side", 4, "Right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    f.ClearLog();
    f.Click(c.x, c.y);
    EXPECT_TRUE(f.Take("Menu").empty()) << "a platform menu opened";
    ASSERT_TRUE(f.MenuShown());
    const std::string listed = f.ShownMenuText();
    EXPECT_NE(listed.find(std::string(c.listed) + "\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find(std::string(c.answer) + "\n"), std::string::npos) << listed;
    const IPopupMenuControl::MenuPanel* panel = f.Popup()->GetPanel(0);
    EXPECT_EQ(panel->NRows(), panel->menu->NItems());
    const IRect editor(0.f, 0.f, float(f.Gfx()->Width()), float(f.Gfx()->Height()));
    EXPECT_TRUE(editor.Contains(panel->visibleRECT));
    f.WritePng(std::string("selector_list_") + c.answer + ".png");
    ASSERT_TRUE(f.ClickMenuItem(c.answer));
    EXPECT_TRUE(f.MenuClosed());
    EXPECT_DOUBLE_EQ(f.Effect().GetParam(c.param)->Value(), c.value);
  }
}

TEST(EditorInput, FrequencyFieldShowsItsValueAndTakesTextOnADoubleClick) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  f.HostSet(P::kCenterFrequency, 1000);
  f.Idle();
  f.WritePng("frequency_1000.png");
  f.Click(114, 73);
  f.Click(114, 73);
  ASSERT_NE(f.Gfx()->GetControlInTextEntry(), nullptr);
  EXPECT_EQ(f.Gfx()->GetControlInTextEntry(), f.Gfx()->GetControl(15));
  f.Close();  // a text entry open while the editor closes leaves nothing behind
  EXPECT_EQ(f.Gfx(), nullptr);
}

// Text typed into the frequency field arrives as a keyboard sends it: each key's virtual-key
// code ('.' the period key, not Delete; '-' the minus key, not Insert), the character the
// message loop makes of it, the key up; a character the field does not take (',') is left
// out.
TEST(EditorInput, TextTypedIntoTheFrequencyFieldArrivesAsTheKeyboardTypesIt) {
  const struct {
    const char* typed;
    double value;
    const char* picture;
  } cases[] = {
      {"1234.5", 1234.5, "typed_1234_5.png"}, {"99.9", 99.9, "typed_99_9.png"},
      {"500-1", 500, "typed_500-1.png"},      {"2,000.5", 2000.5, "typed_2_000_5.png"},
      {"-250", 10, "typed_-250.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    f.Click(114, 73);
    f.Click(114, 73);
    ASSERT_EQ(f.Gfx()->GetControlInTextEntry(), f.Gfx()->GetControl(15));
    f.Type(c.typed);
    f.Key(VK_RETURN);
    f.Idle();
    EXPECT_EQ(f.Gfx()->GetControlInTextEntry(), nullptr);
    EXPECT_NEAR(f.Effect().GetParam(P::kCenterFrequency)->Value(), c.value, 1e-9);
    f.Idle();
    f.WritePng(c.picture);
  }
}

// A double-click on the corner handle resets the GUI scale; dragging it rescales the editor
// and the plug-in keeps the scale.
TEST(EditorInput, CornerHandleResetsAndRescales) {
  EditorFixture f;
  f.rig->Set(P::kGuiScale, 1.5);
  ASSERT_NE(f.Open(), nullptr);
  f.Click(412, 392);
  f.Click(412, 392);
  f.Idle();
  EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), 1.0);
  EXPECT_FLOAT_EQ(f.Gfx()->GetDrawScale(), 1.f);
  RECT client{};
  GetClientRect(f.Editor(), &client);
  EXPECT_EQ(client.right, 420);

  f.Drag(412, 392, 206, 196);
  f.Idle();
  EXPECT_GT(f.Gfx()->GetDrawScale(), 1.4f);
  EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), double(f.Gfx()->GetDrawScale()));
  EXPECT_DOUBLE_EQ(f.Effect().GetParam(P::kGuiScale)->Value(), double(f.Gfx()->GetDrawScale()));
}

TEST(EditorInput, TooltipsShowParameterNames) {
  PLATFORM_TEST_REQUIRE_STANDIN("log of what a person saw");
  EditorFixture f;
  f.rig->Set(P::kTooltips, 1);
  ASSERT_NE(f.Open(), nullptr);
  f.ClearLog();
  f.Mouse(platform_test::InputEvent::Move, 47, 246);
  f.Pump(1500);
  bool shown = false;
  for (const platform_test::Event& e : f.Take("Tooltip")) shown |= e.text == "Gain";
  EXPECT_TRUE(shown);
}

// The centre of an item's row (not a separator's) of the shown menu's first panel over an
// ordinary control that has a tooltip; false when no row lies over one.
bool RowOverControlWithTooltip(EditorFixture& f, float& x, float& y, std::string& tooltip) {
  const IPopupMenuControl::MenuPanel* panel = f.Popup() ? f.Popup()->GetPanel(0) : nullptr;
  for (int row = 0; panel && row < panel->NRows(); ++row) {
    const IPopupMenu::Item* item = panel->menu->GetItem(panel->scrollOffset + row);
    if (!item || !*item->GetText()) continue;
    const IRect& cell = panel->cells[size_t(row)];
    const int idx = f.Gfx()->GetMouseControlIdx(cell.MW(), cell.MH(), true);
    const char* tip = idx >= 0 ? f.Gfx()->GetControl(idx)->GetTooltip() : nullptr;
    if (!tip || !*tip) continue;
    x = cell.MW();
    y = cell.MH();
    tooltip = tip;
    return true;
  }
  return false;
}

std::vector<std::string> TooltipsShown(EditorFixture& f) {
  std::vector<std::string> shown;
  for (const platform_test::Event& e : f.Take("Tooltip")) {
    if (!e.text.empty()) shown.push_back(e.text);
  }
  return shown;
}

// The mouse resting on an open menu of the editor shows no tooltip, though a control with
// one lies beneath the menu; once the menu is closed, the same point shows that tooltip.
TEST(EditorInput, NoTooltipOverAnOpenMenu) {
  PLATFORM_TEST_REQUIRE_STANDIN("log of what a person saw");
  struct Case {
    const char* what;
    float x, y;  // the press that opens the menu
    const char* picture;
  };
  const Case cases[] = {{"Quality value list", 47, 73, "menu_hovered_value_list.png"},
                        {"plug-in menu", 18, 18, "menu_hovered_plugin_menu.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.rig->Set(P::kTooltips, 1);
    ASSERT_NE(f.Open(), nullptr);
    ASSERT_TRUE(f.Gfx()->TooltipsEnabled());
    f.Click(c.x, c.y);
    ASSERT_TRUE(f.MenuShown());
    float x = 0.f, y = 0.f;
    std::string beneath;
    ASSERT_TRUE(RowOverControlWithTooltip(f, x, y, beneath));
    f.ClearLog();
    f.Mouse(platform_test::InputEvent::Move, x, y);
    f.Pump(1500);
    EXPECT_EQ(f.Gfx()->GetMouseOverControl(), f.Popup());
    EXPECT_EQ(f.Gfx()->GetMouseOverIdx(), -1);
    EXPECT_EQ(TooltipsShown(f), std::vector<std::string>{});
    f.WritePng(c.picture);

    ASSERT_TRUE(f.DismissMenu());
    ASSERT_TRUE(f.MenuClosed());
    f.ClearLog();
    f.Mouse(platform_test::InputEvent::Move, x, y);
    f.Pump(1500);
    EXPECT_EQ(TooltipsShown(f), std::vector<std::string>{beneath});
  }
}

// The corner handle shows the diagonal-resize cursor while the mouse is over it, and the
// cursor shown before once the mouse leaves it.
TEST(EditorInput, CornerHandleShowsTheResizeCursorWhileHovered) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR diagonal = LoadCursorA(nullptr, IDC_SIZENWSE);
  ASSERT_NE(arrow, diagonal);
  struct Step {
    const char* what;
    float x, y;
    HCURSOR shown;
  };
  const Step steps[] = {
      {"over the background", 200, 250, arrow}, {"onto the handle", 412, 392, diagonal},
      {"within the handle", 416, 396, diagonal}, {"off it, onto the background", 200, 250, arrow},
      {"onto it again", 406, 386, diagonal},     {"off it, onto the Gain knob", 47, 246, arrow},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    f.Mouse(platform_test::InputEvent::Move, s.x, s.y);
    f.Pump();
    EXPECT_EQ(GetCursor(), s.shown);
  }
}

// A value typed into a control's prompt is applied while the graphics' mouse-over index is
// the control's own, as it was when the prompt opened, wherever the mouse went since; the
// index of the moment is back afterwards.
TEST(EditorInput, TypedValueIsAppliedAsHoveredWhenThePromptOpened) {
  struct Case {
    const char* what;
    int controlIdx;
    int param;
    float x, y;
    const char* typed;
    double value;
  };
  const Case cases[] = {
      {"frequency field", 15, P::kCenterFrequency, 114, 73, "2000", 2000},
      {"Gain knob prompting", 18, P::kGain, 47, 246, "3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    ASSERT_NE(f.Open(), nullptr);
    IControl* control = f.Gfx()->GetControl(c.controlIdx);
    ASSERT_EQ(control->GetParamIdx(0), c.param);
    control->DisablePrompt(false);  // the editor's knobs prompt for no value; this one does
    f.Mouse(platform_test::InputEvent::Move, c.x, c.y);
    f.Pump();
    ASSERT_EQ(f.Gfx()->GetMouseOverIdx(), c.controlIdx);
    f.Click(c.x, c.y);
    f.Click(c.x, c.y);
    ASSERT_EQ(f.Gfx()->GetControlInTextEntry(), control);
    // The mouse goes on over the Mix knob, under the open entry.
    f.Mouse(platform_test::InputEvent::Move, 375, 246);
    f.Pump();
    const int current = f.Gfx()->GetMouseOverIdx();
    ASSERT_NE(current, c.controlIdx);
    int whileApplied = -2;
    control->SetActionFunction([&](IControl* changed) { whileApplied = changed->GetUI()->GetMouseOverIdx(); });
    f.Gfx()->SetControlValueAfterTextEdit(c.typed);
    EXPECT_DOUBLE_EQ(f.Effect().GetParam(c.param)->Value(), c.value);
    EXPECT_EQ(whileApplied, c.controlIdx);
    EXPECT_EQ(f.Gfx()->GetMouseOverIdx(), current);
  }
}

TEST(EditorPictures, DefaultAndChangedSettingsAtTwoScales) {
  for (float scale : {1.f, 2.f}) {
    for (bool changed : {false, true}) {
      EditorFixture f;
      f.rig->Set(P::kGuiScale, scale);
      ASSERT_NE(f.Open(), nullptr);
      if (changed) {
        f.HostSet(P::kGain, 9);
        f.HostSet(P::kMix, 70);
        f.HostSet(P::kSlope, 80);
        f.HostSet(P::kQuality, 4);
        f.HostSet(P::kCenterFrequency, 2500);
        f.HostSet(P::kFilterMode, 2);
        f.HostSet(P::kLimitSpectrum, 1);
        ombrel_editor::SetControlValue(*f.Gfx(), 19, 0.6);
      }
      f.Idle();
      const std::string name = std::string(changed ? "changed" : "default") + "_scale" +
                               std::to_string(int(scale)) + ".png";
      f.WritePng(name);
      EXPECT_EQ(f.Pixels().width, int(420 * scale));
    }
  }
}

}  // namespace
}  // namespace editor_test
