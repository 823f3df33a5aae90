// The vector and SVG controls in a gallery editor that holds one of each: drawn at scale 1
// and 2 and looked at, and driven by pointer events through the graphics object (values,
// steps, fine adjustment, host gestures, disabled and hidden controls, several tracks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#ifndef _WIN32
#include "platform/win32/standin_test.h"
#endif
#include "framework/IParam.h"
#include "controls_test_support.h"
#include "platform_test.h"
#include "vector_gallery.h"

namespace gfxtest {
namespace {

using plugfw::IParam;

// Goes through the graphics object rather than to a control, so hit testing and mouse capture
// decide who receives the press. A test that wants a certain control must aim at a point where
// that control is hit.
void Press(GalleryEditor& e, float x, float y, const IMouseModifiers& mod = IMouseModifiers(true)) {
  e.gfx->OnMouseDown(Point(x, y, mod));
}
// The position and the step are separate inputs, and nothing here keeps them consistent. The knob
// tests use that: they leave y almost where it was and pass a large dY, while the pad tests rely
// on the position.
void Drag(GalleryEditor& e, float x, float y, float dX, float dY, const IMouseModifiers& mod = IMouseModifiers(true)) {
  e.gfx->OnMouseDrag(Point(x, y, mod, dX, dY));
}
void Release(GalleryEditor& e, float x, float y, const IMouseModifiers& mod = IMouseModifiers(true)) {
  e.gfx->OnMouseUp(Point(x, y, mod));
}
// A hover carries no button flag, unlike the three helpers above, whose default modifiers have the
// first flag set.
void Hover(GalleryEditor& e, float x, float y) { e.gfx->OnMouseOver(x, y, IMouseModifiers()); }

// The tolerance is inclusive and applies to red, green and blue separately; alpha is not compared.
// With the default of 3, a channel of 197 still matches 200 and 196 does not.
bool Near(const Pixel& p, int r, int g, int b, int tolerance = 3) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// Serves as the message of a failed colour check, and also as a comparable key where two pixels
// only have to differ.
std::string Describe(const Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Reads the parameter's real value and converts it to 0..1, the scale a control's value uses.
// Tests compare with it to show that a change reached the parameter and did not stop in the
// control.
double ParamNormalized(TestDelegate& delegate, int paramIdx) { const IParam* p = delegate.GetParam(paramIdx);
  return p->ToNormalized(p->Value());
}

// ---- The gallery on pixels ----

TEST(VectorGalleryTest, EveryControlDrawsItsStyleAtScaleOneAndTwo) {
  // The same coordinates are sampled at both scales, so the checks below hold only if layout
  // positions do not depend on the screen scale.
  for (float screenScale : {1.f, 2.f}) {
    SCOPED_TRACE(screenScale);
    GalleryEditor e(1.f, screenScale);
    VectorGallery& g = e.gallery;
    e.gfx->WritePng(screenScale == 1.f ? "vector_gallery_1x.png" : "vector_gallery_2x.png");
    // Faces in the style's Off colour, away from frames, text and pointers.
    const IRect& knobWidget = g.knob->GetWidgetBounds();
    EXPECT_TRUE(Near(e.At(knobWidget.MW() - 12.f, knobWidget.MH() + 8.f), 200, 200, 200))
        << Describe(e.At(knobWidget.MW() - 12.f, knobWidget.MH() + 8.f));
    // The swatch cells show their slots' colours: Off, On, then Extra2 (green).
    const IRect& cell0 = g.swatch->GetCellBounds(0);
    EXPECT_TRUE(Near(e.At(cell0.MW(), cell0.MH()), 200, 200, 200)) << Describe(e.At(cell0.MW(), cell0.MH()));
    const IRect& cell3 = g.swatch->GetCellBounds(3);
    EXPECT_TRUE(Near(e.At(cell3.MW(), cell3.MH()), 0, 255, 0)) << Describe(e.At(cell3.MW(), cell3.MH()));
    // The SVG switch follows the enum parameter (default "Mid", the second image: green).
    EXPECT_TRUE(Near(e.At(405.f, 415.f), 32, 192, 32, 6)) << Describe(e.At(405.f, 415.f));
    // The SVG button at rest shows its off image.
    EXPECT_TRUE(Near(e.At(35.f, 415.f), 128, 128, 128, 6)) << Describe(e.At(35.f, 415.f));
    // The SVG knob at 0.5 stands upright: its red pointer is straight above the centre.
    const Pixel pointer = e.At(110.f, 386.f);
    // One-sided limits accept a red that is blended with its surroundings at the pointer's edge,
    // but refuse any grey, since a grey has equal red and green.
    EXPECT_GT(pointer.r, 200) << Describe(pointer);
    EXPECT_LT(pointer.g, 80) << Describe(pointer);
    // The XY pad's handle sits at (0.5, 0.5): the pad's centre is the handle's face.
    const IRect handle = g.pad->GetHandleBounds();
    // The sample lies 4 units off the centre on both axes, still well within the handle's face.
    EXPECT_TRUE(Near(e.At(handle.MW() - 4.f, handle.MH() + 4.f), 200, 200, 200))
        << Describe(e.At(handle.MW() - 4.f, handle.MH() + 4.f));
  }
}

// ---- Buttons and switches ----

TEST(VectorGalleryTest, OneStyleGivenToEveryVectorControl) {
  GalleryEditor e(1.f, 1.f);
  VectorGallery& g = e.gallery;
  // A copy of the default style is changed in three places of different kinds (a colour, a number
  // and a flag), so that handing over only part of a style would show.
  IVectorStyle style = DefaultVectorStyle;
  style.mColorSpec.SetColor(kFG, IColor(255, 240, 160, 40));  // an orange face
  style.mRoundness = 0.25f;
  style.mShowLabel = false;
  // Counted before styling, so that the loop further down cannot pass merely because it met no
  // vector control.
  int vectorControls = 0;
  e.gfx->ForOrdinaryControls([&](IControl& c) { vectorControls += dynamic_cast<IVectorBase*>(&c) ? 1 : 0; });
  ASSERT_GE(vectorControls, 15);
  e.gfx->StyleAllVectorControls(style);
  int styled = 0;
  e.gfx->ForOrdinaryControls([&](IControl& c) {
    const auto* vector = dynamic_cast<const IVectorBase*>(&c);
    // Controls without the vector base, such as the SVG ones, hold no vector style and are passed
    // over instead of failing the test.
    if (!vector) return;
    ++styled;
    EXPECT_EQ(vector->GetColor(kFG), IColor(255, 240, 160, 40));
    EXPECT_FLOAT_EQ(vector->GetStyle().mRoundness, 0.25f);
    EXPECT_FALSE(vector->GetStyle().mShowLabel);
  });
  EXPECT_EQ(styled, vectorControls);
  // Drawn again, the knob's face shows the new colour.
  e.gfx->SetAllControlsDirty();
  // Pixels are read from the drawn surface. The new colour appears there only once Tick has drawn
  // the controls marked dirty.
  e.gfx->Tick();
  e.gfx->WritePng("vector_gallery_restyled.png");
  const IRect& knobWidget = g.knob->GetWidgetBounds();
  EXPECT_TRUE(Near(e.At(knobWidget.MW() - 12.f, knobWidget.MH() + 8.f), 240, 160, 40))
      << Describe(e.At(knobWidget.MW() - 12.f, knobWidget.MH() + 8.f));
}

TEST(VectorButtonTest, PressRunsTheActionAndTheLabelAreaTakesNoClicks) {
  GalleryEditor e(1.f, 1.f);
  IVButtonControl* button = e.gallery.button;
  int actions = 0;
  // The counter is wrapped around SplashClickAction instead of standing alone, so the click still
  // does what it does for a button given that action directly, like the second one below.
  button->SetActionFunction([&actions](IControl* c) {
    ++actions;
    SplashClickAction(c);
  });
  // The label sits in the button here; make it a separate strip to test its area.
  const IRect& widget = button->GetWidgetBounds();
  // The value and the action count are both checked before the release: the press alone sets the
  // value to 1 and runs the action.
  Press(e, widget.MW(), widget.MH());
  EXPECT_EQ(button->GetValue(), 1.0);
  EXPECT_EQ(actions, 1);
  Release(e, widget.MW(), widget.MH());
  // A button's value is momentary and returns to 0 when its click animation ends. Calling the end
  // handler directly gives that moment without waiting for real time to pass.
  button->OnAnimationEnd();
  EXPECT_EQ(button->GetValue(), 0.0);

  // Attaching hands the control to the graphics object, so the test keeps a borrowed pointer and
  // does not delete it. The pointer is good for as long as the editor lives.
  IVButtonControl* labelled = nullptr;
  CairoEditor other(200, 200, [&labelled](IGfx& g) {
    // The last argument takes the label out of the button and gives it a strip of its own. The
    // control spans x 10 to 110, so x = 60 in the hit tests is its middle.
    labelled = new IVButtonControl(IRect(10.f, 10.f, 110.f, 110.f), SplashClickAction, "Press", DefaultVectorStyle, false);
    g.AttachControl(labelled);
  });
  // An empty label strip would make the miss below meaningless, so its height is required first.
  ASSERT_GT(labelled->GetLabelBounds().H(), 0.f);
  EXPECT_FALSE(labelled->IsHit(60.f, labelled->GetLabelBounds().MH()));
  EXPECT_TRUE(labelled->IsHit(60.f, labelled->GetWidgetBounds().MH()));
}

TEST(VectorSwitchTest, ClicksStepTheBoundParameterInsideOneGestureEach) {
  GalleryEditor e(1.f, 1.f);
  IVSwitchControl* sw = e.gallery.switchControl;
  const IRect& w = sw->GetWidgetBounds();
  EXPECT_STREQ(sw->GetLabelStr(), "Switch");  // an empty label takes the parameter's name
  // Whatever was logged while the editor was being built is dropped, so the counts at the end
  // cover these two clicks only.
  e.delegate.log.clear();
  Press(e, w.MW(), w.MH());
  // The switch changes on the press, not on the release. With two states the second click wraps
  // from 1 back to 0.
  EXPECT_EQ(sw->GetValue(), 1.0);
  EXPECT_STREQ(sw->GetValueStr(), "On");
  EXPECT_TRUE(sw->GetMouseDown());
  Release(e, w.MW(), w.MH());
  EXPECT_FALSE(sw->GetMouseDown());
  Press(e, w.MW(), w.MH());
  Release(e, w.MW(), w.MH());
  EXPECT_EQ(sw->GetValue(), 0.0);
  EXPECT_STREQ(sw->GetValueStr(), "Off");
  // Three things are checked together: no gesture is left open, no value was sent outside one, and
  // two clicks gave exactly two begin and two end entries for parameter 7. One long gesture around
  // both clicks would pass the first two checks but fail the counts.
  EXPECT_TRUE(e.delegate.AllGesturesClosed());
  EXPECT_FALSE(e.delegate.valueOutsideGesture);
  EXPECT_EQ(std::count(e.delegate.log.begin(), e.delegate.log.end(), "begin 7"), 2);
  EXPECT_EQ(std::count(e.delegate.log.begin(), e.delegate.log.end(), "end 7"), 2);
}

TEST(VectorSwitchTest, ToggleShowsItsTextWhateverTheShowValueFlag) {
  IVToggleControl* toggle = nullptr;
  // A white face with large text makes the text countable: whatever else is dark, such as a frame,
  // is there in both states, so the difference between the two counts comes from the text.
  IVectorStyle hidden = DefaultVectorStyle;
  hidden.mShowValue = false;
  hidden.mColorSpec.SetColor(kFG, ColorWhite);
  hidden.mValueText.mSize = 30.f;
  CairoEditor e(120, 120, [&](IGfx& g) {
    ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
    // The off text is empty, the on text is "ON" and the toggle starts in the on state, which is
    // why the first count is the one with text.
    toggle = new IVToggleControl(IRect(0.f, 0.f, 120.f, 120.f), nullptr, "", hidden, "", "ON", true);
    g.AttachControl(toggle);
  });
  e.gfx->Tick();
  // Counts the dark pixels of the whole surface. The loops run over device pixels, so the layout
  // size is multiplied by the screen scale, and one snapshot is taken up front for all the reads.
  auto darkPixels = [&e]() {
    const PixelSnapshot pixels = e.gfx->Snapshot();
    int dark = 0;
    for (int y = 0; y < int(float(e.gfx->Height()) * kScreenScale); ++y)
      for (int x = 0; x < int(float(e.gfx->Width()) * kScreenScale); ++x)
        if (pixels.At(x, y).r < 100) ++dark;
    return dark;
  };
  const int withOnText = darkPixels();
  toggle->SetValue(0.0);
  // Marks the toggle for drawing after the direct value change, so that the next Tick shows the
  // off state before it is counted.
  toggle->SetDirty(false);
  e.gfx->Tick();
  const int withEmptyOffText = darkPixels();
  e.gfx->WritePng("vector_toggle_on_hidden_value.png");
  // The margin of 50 pixels keeps a few differing edge pixels from passing as text.
  EXPECT_GT(withOnText, withEmptyOffText + 50);
}

TEST(VectorSwitchTest, SlideSwitchSlidesToTheNextCellAndShowsTheValueWhenDone) {
  GalleryEditor e(1.f, 1.f);
  IVSlideSwitchControl* slide = e.gallery.slideSwitch;
  const IRect& w = slide->GetWidgetBounds();
  // The switch has three states, so the handle is a third of the widget wide and cell i starts at
  // L + i * third.
  const float third = w.W() / 3.f;
  EXPECT_FLOAT_EQ(slide->GetCurrentHandle().L, w.L);
  EXPECT_FLOAT_EQ(slide->GetCurrentHandle().R, w.L + third);
  int finished = 0;
  slide->SetAnimationEndActionFunction([&finished](IControl*) { ++finished; });
#ifndef _WIN32
  // With the clock held, time moves only through AdvanceClock, so the position in mid-slide can be
  // predicted however slowly the test runs.
  standin::HoldClock(true);
#endif
  Press(e, w.MW(), w.MH());
  Release(e, w.MW(), w.MH());
  // The value jumps to the next state at the click, while the handle catches up through the
  // animation. The start and end handles describe that slide: from cell 0 to cell 1.
  EXPECT_DOUBLE_EQ(slide->GetValue(), 0.5);
  ASSERT_TRUE(static_cast<bool>(slide->GetAnimationFunction()));
  EXPECT_FLOAT_EQ(slide->GetStartHandle().L, w.L);
  EXPECT_FLOAT_EQ(slide->GetEndHandle().L, w.L + third);
#ifndef _WIN32
  // After 50 clock units the handle should be half a cell along, within 5 percent of a cell. The
  // further 60 below bring the total to 110, which is past the end of the slide, so the second
  // Animate call finishes it.
  standin::AdvanceClock(50);
  slide->Animate();
  EXPECT_NEAR(slide->GetCurrentHandle().L, w.L + third / 2.f, third * 0.05f);
  e.gfx->Tick();
  e.gfx->WritePng("vector_slide_switch_mid_slide.png");
  standin::AdvanceClock(60);
  slide->Animate();
  // The clock was held for this animation only; letting it go again leaves later tests with a
  // running one.
  standin::HoldClock(false);
#else
  // Without a clock to hold, the slide is ended by hand. The checks that follow are the same on
  // both paths.
  slide->OnAnimationEnd();
#endif
  EXPECT_FALSE(static_cast<bool>(slide->GetAnimationFunction()));
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(slide->GetCurrentHandle().L, w.L + third, 1e-3);
  // Once the slide is done, the end handle already points at the target of the next click: the
  // value 0.5 is cell 1, so the next target is cell 2, at L + 2 * third.
  EXPECT_NEAR(slide->GetEndHandle().L, w.L + 2.f * third, 1e-3);

  // Two states at value 1: the next click goes back to the first cell.
  IVSlideSwitchControl* two = nullptr;
  CairoEditor other(200, 100, [&two](IGfx& g) {
    // The last two arguments give two states and a start at index 1, the last state. The next
    // target must therefore wrap round to cell 0 instead of lying beyond the widget.
    two = new IVSlideSwitchControl(IRect(0.f, 0.f, 200.f, 100.f), nullptr, "", DefaultVectorStyle, true, kHorizontal, 2, 1);
    g.AttachControl(two);
  });
  EXPECT_FLOAT_EQ(two->GetEndHandle().L, two->GetWidgetBounds().L);
}

TEST(VectorTabSwitchTest, TabsShareTheWidthAndAClickSelectsTheTabUnderIt) {
  IVTabSwitchControl* tabs = nullptr;
  int actions = 0;
  IVectorStyle style = DefaultVectorStyle;
  style.mShowLabel = false;
  style.mShowValue = false;
  CairoEditor e(220, 60, [&](IGfx& g) {
    // Needed for the hover part at the end of this test, where OnMouseOver has to reach the tabs.
    g.EnableMouseOver(true);
    g.AttachControl(new DrawingControl(IRect(0.f, 0.f, 220.f, 60.f), nullptr));  // the background
    tabs = new IVTabSwitchControl(IRect(10.f, 10.f, 210.f, 50.f), [&actions](IControl*) { ++actions; },
                                  {"A", "B", "C", "D"}, "", style, IVectorShape::SideRounded, kHorizontal);
    g.AttachControl(tabs);
  });
  ASSERT_EQ(tabs->NTabs(), 4);
  // The control is 200 wide and holds four tabs: 200 / 4 = 50 each.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(tabs->GetTabBounds(i).W(), 50.f);
  // x = 135 lies 125 into the control, and 125 / 50 = 2.5 falls in tab 2, "C". The value is the
  // index divided by the number of tabs minus one, here 2 / 3.
  e.gfx->OnMouseDown(Point(135.f, 30.f));
  e.gfx->OnMouseUp(Point(135.f, 30.f));
  EXPECT_DOUBLE_EQ(tabs->GetValue(), 2.0 / 3.0);
  EXPECT_STREQ(tabs->GetSelectedTabText(), "C");
  EXPECT_EQ(actions, 1);
  // Outside every tab: nothing is hit through the graphics; called directly, the value
  // stays and the action still runs.
  EXPECT_FALSE(tabs->IsHit(5.f, 5.f));
  // The direct call skips the hit test of the graphics object, the only way to bring the control a
  // point outside its tabs here.
  tabs->OnMouseDown(5.f, 5.f, IMouseModifiers(true));
  EXPECT_DOUBLE_EQ(tabs->GetValue(), 2.0 / 3.0);
  EXPECT_EQ(actions, 2);
  // Hover marks the tab under the pointer.
  e.gfx->OnMouseOver(40.f, 30.f, IMouseModifiers());
  // x = 40 is 30 into the control and so in tab 0. Leaving the control sets the index to -1, which
  // stands for no tab.
  EXPECT_EQ(tabs->GetMouseOverTab(), 0);
  e.gfx->OnMouseOut();
  EXPECT_EQ(tabs->GetMouseOverTab(), -1);
}

TEST(VectorTabSwitchTest, ASingleTabSelectsZeroInsteadOfDividingByZero) {
  IVTabSwitchControl* tabs = nullptr;
  CairoEditor e(120, 60, [&](IGfx& g) {
    tabs = new IVTabSwitchControl(IRect(10.f, 10.f, 110.f, 50.f), nullptr, {"Only"});
    g.AttachControl(tabs);
  });
  const IRect& t = tabs->GetTabBounds(0);
  e.gfx->OnMouseDown(Point(t.MW(), t.MH()));
  e.gfx->OnMouseUp(Point(t.MW(), t.MH()));
  // With one tab the divisor, the number of tabs minus one, is 0, and 0.0 / 0.0 would give NaN.
  // NaN compares unequal to everything, so this check would catch it.
  EXPECT_EQ(tabs->GetValue(), 0.0);
  EXPECT_EQ(tabs->GetSelectedIdx(), 0);
  // The tab is also drawn after the click, so the drawing code runs with a single tab too.
  e.gfx->Tick();
}

TEST(VectorTabSwitchTest, TabsFromTheParameterAndRadioRowsHitOnlyByTheirButtons) {
  GalleryEditor e(1.f, 1.f);
  IVTabSwitchControl* tabs = e.gallery.tabs;
  // The tabs take their number and their texts from the enum parameter, whose three values are
  // Low, Mid and High, with Mid selected at the start.
  ASSERT_EQ(tabs->NTabs(), 3);
  EXPECT_STREQ(tabs->GetTabText(0), "Low");
  EXPECT_STREQ(tabs->GetTabText(2), "High");
  EXPECT_STREQ(tabs->GetSelectedTabText(), "Mid");

  IVRadioButtonControl* radio = e.gallery.radio;
  ASSERT_EQ(radio->NTabs(), 3);
  const IRect row = radio->GetTabBounds(2);
  // Before SetButtonsOnly the whole row counts as its button, so a point 50 units in, over the
  // text, still hits.
  EXPECT_EQ(radio->GetTabIdxAtPoint(row.L + 50.f, row.MH()), 2);
  radio->SetButtonsOnly(true);
  // With buttons only, the part of a row that hits is its first 30 units: 29 is inside and 31 is
  // outside. The press below aims at 15, the middle of that part.
  EXPECT_EQ(radio->GetTabIdxAtPoint(row.L + 29.f, row.MH()), 2);
  EXPECT_EQ(radio->GetTabIdxAtPoint(row.L + 31.f, row.MH()), -1);
  Press(e, row.L + 15.f, row.MH());
  Release(e, row.L + 15.f, row.MH());
  // Row 2 of three gives 2 / (3 - 1) = 1.0, the top of the parameter's range.
  EXPECT_DOUBLE_EQ(ParamNormalized(e.delegate, TestDelegate::kEnumParam), 1.0);
  // Every control bound to the parameter follows: the tabs and the SVG switch.
  EXPECT_STREQ(tabs->GetSelectedTabText(), "High");
  EXPECT_EQ(e.gallery.svgSwitch->ImageIdxForValue(e.gallery.svgSwitch->GetValue()), 2);
}

// ---- Knob, slider, pad ----

TEST(VectorKnobTest, GeometryAndDragRectangle) {
  struct Case {
    IRect bounds;
    float trackSize;
    IRect drag;
  };
  // Without label and value text the widget takes the whole bounds, so the expected rectangles can
  // be worked out from the bounds alone.
  IVectorStyle bare = DefaultVectorStyle;
  bare.mShowLabel = false;
  bare.mShowValue = false;
  const Case cases[] = {
      {IRect(0.f, 0.f, 100.f, 40.f), 2.f, IRect(40.f, 0.f, 60.f, 40.f)},
      {IRect(0.f, 0.f, 60.f, 60.f), 2.f, IRect(0.f, 15.f, 60.f, 45.f)},
  };
  for (const Case& c : cases) {
    IVKnobControl* knob = nullptr;
    CairoEditor e(120, 80, [&](IGfx& g) {
      knob = new IVKnobControl(c.bounds, nullptr, "", bare, false, false, -135.f, 135.f, -135.f, kVertical, 4.0, c.trackSize);
      g.AttachControl(knob);
    });
    // The drag rectangle depends on the shape of the widget. At 100 by 40 it is as high as the
    // widget and half that height wide, 20 units about the centre (40 to 60). At 60 by 60 it is as
    // wide as the widget and half as high, 15 to 45. Its height matters beyond hit testing,
    // because the distance of a full-range drag is derived from it.
    const IRect d = knob->GetDragBounds();
    EXPECT_FLOAT_EQ(d.L, c.drag.L);
    EXPECT_FLOAT_EQ(d.T, c.drag.T);
    EXPECT_FLOAT_EQ(d.R, c.drag.R);
    EXPECT_FLOAT_EQ(d.B, c.drag.B);
  }
}

TEST(VectorKnobTest, AnglesArcAndPointer) {
  struct Case {
    double value;
    float anchor;
    float angle;
  };
  // The angle runs linearly over 270 degrees, -135 + 270 * value: 0.25 gives -67.5 and 0.5 gives
  // 0. The anchor sets where the arc starts and has no part in the angle, as the row with anchor 0
  // shows.
  const Case cases[] = {{0.5, -135.f, 0.f}, {0.25, 0.f, -67.5f}, {0.0, -135.f, -135.f}, {1.0, -135.f, 135.f}};
  for (const Case& c : cases) {
    IVKnobControl* knob = nullptr;
    IVectorStyle style = DefaultVectorStyle;
    style.mShowLabel = style.mShowValue = false;
    style.mDrawShadows = false;
    CairoEditor e(60, 60, [&](IGfx& g) {
      knob = new IVKnobControl(IRect(0.f, 0.f, 60.f, 60.f), nullptr, "", style, false, false, -135.f, 135.f, c.anchor);
      g.AttachControl(knob);
    });
    knob->SetValue(c.value);
    EXPECT_FLOAT_EQ(knob->GetAngle(), c.angle);
    e.gfx->Tick();
    // Arc radius 29: the arc is drawn (black) at the value's angle and absent beyond it.
    auto arcPixel = [&e](float degrees) {
      // Angles count clockwise from straight up, hence sine for x and minus cosine for y about the
      // centre (30, 30). At 0 degrees the point is (30, 1), the top of the arc.
      const double a = degrees * 3.14159265358979 / 180.0;
      return e.gfx->At(int((30.0 + 29.0 * std::sin(a)) * kScreenScale), int((30.0 - 29.0 * std::cos(a)) * kScreenScale));
    };
    // The middle of the arc between anchor and value, whichever of them is smaller. For the value
    // 0.25 with anchor 0 that is (-67.5 + 0) / 2 = -33.75 degrees.
    const float inside = (std::min(c.angle, c.anchor) + std::max(c.angle, c.anchor)) / 2.f;
    // Where the value sits on the anchor the arc has no length, so there is no inside to look at.
    if (c.angle != c.anchor) {
      EXPECT_LT(arcPixel(inside).r, 80) << c.value;
    }
    // Looks 15 degrees past the clockwise end of the arc. At the top value that point would be at
    // 150 degrees, outside the knob's range, so the case is left out.
    if (c.angle < 120.f) {
      EXPECT_GT(arcPixel(std::max(c.angle, c.anchor) + 15.f).r, 150) << c.value;
    }
    if (c.value == 0.25) e.gfx->WritePng("vector_knob_anchor0.png");
  }
}

TEST(VectorKnobTest, DragWheelFineAdjustAndGestures) {
  GalleryEditor e(1.f, 1.f);
  IVKnobControl* knob = e.gallery.knob;
  const IRect& w = knob->GetWidgetBounds();
  // A full-range drag covers the height of the drag rectangle times the gearing of 4. Drags in
  // this test are given as fractions of it, so the expected values do not depend on the size of
  // the knob.
  const float fullRange = knob->GetDragBounds().H() * 4.f;
  e.delegate.log.clear();
  Press(e, w.MW(), w.MH());
  // The gesture opens with the press, before there is any movement or change of value.
  EXPECT_EQ(e.delegate.OpenGestures(0), 1);
  // Up is negative y and raises the value: a quarter of the full range takes 0.5 to 0.75. The knob
  // goes by the step, not by the position, which is only 10 units above the press.
  Drag(e, w.MW(), w.MH() - 10.f, 0.f, -fullRange / 4.f);
  EXPECT_NEAR(knob->GetValue(), 0.75, 1e-6);
  // Shift makes the same drag ten times finer: 0.25 / 10 = 0.025, so 0.75 becomes 0.775.
  Drag(e, w.MW(), w.MH() - 10.f, 0.f, -fullRange / 4.f, Shift());
  EXPECT_NEAR(knob->GetValue(), 0.775, 1e-6);
  Release(e, w.MW(), w.MH());
  EXPECT_EQ(e.delegate.OpenGestures(0), 0);
  EXPECT_NEAR(ParamNormalized(e.delegate, 0), 0.775, 1e-6);
  EXPECT_STREQ(knob->GetValueStr(), "77.5 dB");
  // A notch of the wheel is worth 0.01, and with Control a tenth of that: 0.775 + 0.01 = 0.785,
  // then 0.785 - 0.001 = 0.784.
  e.gfx->OnMouseWheel(w.MW(), w.MH(), IMouseModifiers(), 1.f);
  EXPECT_NEAR(knob->GetValue(), 0.785, 1e-6);
  e.gfx->OnMouseWheel(w.MW(), w.MH(), Control(), -1.f);
  EXPECT_NEAR(knob->GetValue(), 0.784, 1e-6);
}

TEST(VectorKnobTest, SteppedParametersMoveInWholeSteps) {
  struct Case {
    const char* name;
    float dragUp;  // fraction of the full-range drag
    double expected;
  };
  // The drags run in sequence, each starting from the step the previous one ended on. A position
  // between steps falls to the step below, it is not rounded to the nearest: 0.5 + 0.3 = 0.8 stays
  // at 0.5, 0.5 + 0.5 reaches 1.0, and 1.0 - 0.6 = 0.4 drops to 0.0.
  const Case cases[] = {{"a third of the way stays on the step below", 0.3f, 0.5},
                        {"half way reaches the next step", 0.5f, 1.0},
                        {"back down", -0.6f, 0.0}};
  GalleryEditor e(1.f, 1.f);
  IVKnobControl* knob = nullptr;
  e.gfx->AttachControl(knob = new IVKnobControl(IRect(500.f, 380.f, 600.f, 470.f), TestDelegate::kEnumParam));
  // This knob joined after the gallery had been built, so the parameter values are pushed again to
  // bring it to the enum's default before the first drag.
  PushAllParamValues(e.delegate);
  ASSERT_DOUBLE_EQ(knob->GetValue(), 0.5);
  const IRect& w = knob->GetWidgetBounds();
  const float fullRange = knob->GetDragBounds().H() * 4.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(e, w.MW(), w.MH());
    Drag(e, w.MW(), w.MH(), 0.f, -fullRange * c.dragUp);
    Release(e, w.MW(), w.MH());
    EXPECT_DOUBLE_EQ(knob->GetValue(), c.expected);
    EXPECT_STREQ(knob->GetValueStr(), c.expected == 0.0 ? "Low" : c.expected == 0.5 ? "Mid" : "High");
  }
  // The wheel moves one step per notch.
  e.gfx->OnMouseWheel(w.MW(), w.MH(), IMouseModifiers(), 1.f);
  // The same notch that moved the plain knob by 0.01 moves here by a whole step of 0.5, from Low
  // to Mid.
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
}

TEST(VectorKnobTest, ValueAreaOpensEntryOnlyWhenEditable) {
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable);
    IVKnobControl* knob = nullptr;
    CairoEditor e(120, 160, [&](IGfx& g) {
      g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
      // The two flags at the end are whether the value can be edited and whether it is shown
      // inside the widget. The second puts the value area over the place where a drag would start,
      // so the press has to be decided one way or the other.
      knob = new IVKnobControl(IRect(0.f, 0.f, 120.f, 160.f), 0, "", DefaultVectorStyle, editable, true);
      g.AttachControl(knob);
    });
    PushAllParamValues(e.delegate);
    // With the value in the widget the value area covers the whole knob.
    const IRect& v = knob->GetValueBounds();
    ASSERT_FALSE(v.Empty());
    e.gfx->OnMouseDown(Point(v.MW(), v.MH()));
    // Editable: the press asks for a typed value and no drag begins; otherwise it drags.
    EXPECT_EQ(knob->GetMouseDown(), !editable);
    // The drag is sent in both cases. It must have no effect after a press that asked for a typed
    // value, and must raise the value otherwise.
    e.gfx->OnMouseDrag(Point(v.MW(), v.MH() - 20.f, IMouseModifiers(true), 0.f, -20.f));
    if (editable) {
      EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
    } else {
      EXPECT_GT(knob->GetValue(), 0.5);
    }
    e.gfx->OnMouseUp(Point(v.MW(), v.MH()));
    // Also holds for the press that asked for a typed value: it leaves no gesture open behind it.
    EXPECT_TRUE(e.delegate.AllGesturesClosed());
  }
}

TEST(VectorSliderTest, TrackFromTheHandleSizeAndDrags) {
  IVSliderControl* slider = nullptr;
  IVectorStyle bare = DefaultVectorStyle;
  bare.mShowLabel = bare.mShowValue = false;
  CairoEditor e(220, 60, [&](IGfx& g) {
    slider = new IVSliderControl(IRect(10.f, 10.f, 210.f, 50.f), 0, "", bare, false, kHorizontal, 1.0, 10.f);
    g.AttachControl(slider);
  });
  // The handle size of 10 is taken off at both ends of the 10 to 210 bounds, which leaves a track
  // from 20 to 200, 180 units long.
  EXPECT_FLOAT_EQ(slider->GetTrackBounds().L, 20.f);
  EXPECT_FLOAT_EQ(slider->GetTrackBounds().R, 200.f);
  e.gfx->OnMouseDown(Point(110.f, 30.f));
  // The press at 110 is the middle of the track, where the handle stands for 0.5. Moving 45 of 180
  // units adds 0.25, and the pointer's position agrees: 20 + 0.75 * 180 = 155. The handle is
  // expected to be centred there below.
  e.gfx->OnMouseDrag(Point(155.f, 30.f, IMouseModifiers(true), 45.f, 0.f));
  EXPECT_NEAR(slider->GetValue(), 0.75, 1e-6);
  e.gfx->OnMouseUp(Point(155.f, 30.f));
  EXPECT_FALSE(slider->GetMouseDown());
  EXPECT_NEAR(ParamNormalized(e.delegate, 0), 0.75, 1e-6);
  EXPECT_TRUE(e.delegate.AllGesturesClosed());
  e.gfx->Tick();
  e.gfx->WritePng("vector_slider_075.png");
  const IRect h = slider->GetHandleBounds();
  EXPECT_FLOAT_EQ(h.MW(), 155.f);
}

TEST(VectorPadTest, DragSetsBothValuesClampedToTheRectangle) {
  GalleryEditor e(1.f, 1.f);
  IVXYPadControl* pad = e.gallery.pad;
  const IRect r = pad->GetRECT();
  // The press alone sets the values, without a drag: a quarter across gives 0.25. The point is
  // kept one unit above the bottom edge so that it lies within the pad.
  Press(e, r.L + r.W() * 0.25f, r.B - 1.f);
  EXPECT_TRUE(pad->GetPressed());
  EXPECT_NEAR(pad->GetValue(0), 0.25, 1e-3);
  // The captured pad still receives drags when the pointer is 50 units outside it, and both values
  // stop at the limit. The vertical value grows upwards, so above the top edge it is 1 and below
  // the bottom edge 0.
  Drag(e, r.R + 50.f, r.T - 50.f, 10.f, -10.f);
  EXPECT_DOUBLE_EQ(pad->GetValue(0), 1.0);
  EXPECT_DOUBLE_EQ(pad->GetValue(1), 1.0);
  Drag(e, r.L - 50.f, r.B + 50.f, -10.f, 10.f);
  EXPECT_DOUBLE_EQ(pad->GetValue(0), 0.0);
  EXPECT_DOUBLE_EQ(pad->GetValue(1), 0.0);
  Release(e, r.L, r.B);
  EXPECT_FALSE(pad->GetPressed());
  // The horizontal value drives parameter 2 and the vertical one parameter 3; both must have
  // followed to the last position.
  EXPECT_DOUBLE_EQ(ParamNormalized(e.delegate, 2), 0.0);
  EXPECT_DOUBLE_EQ(ParamNormalized(e.delegate, 3), 0.0);
  EXPECT_TRUE(e.delegate.AllGesturesClosed());
  // At (0, 0) the handle centre is the widget's bottom-left corner, or a radius inside it.
  const IRect& w = pad->GetWidgetBounds();
  EXPECT_FLOAT_EQ(pad->GetHandleBounds().MW(), w.L);
  EXPECT_FLOAT_EQ(pad->GetHandleBounds().MH(), w.B);
  // Without the clip the handle has to stay wholly inside the widget, so its centre stops one
  // radius, 10 units, short of the edges. With the clip the centre may reach the corner itself.
  pad->SetTrackClip(false);
  EXPECT_FLOAT_EQ(pad->GetHandleBounds().MW(), w.L + 10.f);
  EXPECT_FLOAT_EQ(pad->GetHandleBounds().MH(), w.B - 10.f);
}

// ---- Host gestures end on every path ----

TEST(VectorGestureTest, EveryPressEndsItsGesturesWhateverEndsThePress) {
  // The ways in which a press can end. Only the first passes through OnMouseUp, so a control that
  // closed its gesture there alone would leave it open in the other four.
  enum Path { kRelease, kLostCapture, kRemoval, kEditorClosed, kTouchCancelled };
  struct Case {
    const char* name;
    Path path;
  };
  const Case cases[] = {{"release", kRelease}, {"lost capture", kLostCapture}, {"removal", kRemoval},
                        {"editor closed", kEditorClosed}, {"touch cancelled", kTouchCancelled}};
  using Getter = IControl* (*)(VectorGallery&);
  // Functions instead of pointers, because each round builds its own editor and the control has to
  // be looked up in that one.
  const Getter controls[] = {
      [](VectorGallery& g) -> IControl* { return g.knob; },   [](VectorGallery& g) -> IControl* { return g.slider; },
      [](VectorGallery& g) -> IControl* { return g.pad; },    [](VectorGallery& g) -> IControl* { return g.range; },
      [](VectorGallery& g) -> IControl* { return g.switchControl; },
      [](VectorGallery& g) -> IControl* { return g.tabs; },   [](VectorGallery& g) -> IControl* { return g.svgKnob; },
      [](VectorGallery& g) -> IControl* { return g.svgSlider; },
  };
  for (const Case& c : cases) {
    for (Getter get : controls) {
      // A new editor for each pair of path and control: removal and closing leave the editor unfit
      // for another round, and an earlier gesture could hide a missing one.
      auto e = std::make_unique<GalleryEditor>(1.f, 1.f);
      IControl* control = get(e->gallery);
      SCOPED_TRACE(std::string(c.name) + " on control " + std::to_string(e->gfx->GetControlIdx(control)));
      IRect target = control->GetTargetRECT();
      // The label strip of a vector control takes no clicks, so the point is taken from the widget
      // area and not from the whole target rectangle.
      if (auto* vector = dynamic_cast<IVectorBase*>(control)) target = vector->GetWidgetBounds();
      float x = target.MW();
      float y = target.MH();
      // The range slider moves only when a handle is pressed, so the middle of its widget would
      // not necessarily start a gesture.
      if (control == e->gallery.range) {
        const IRect h = e->gallery.range->GetHandleBounds(0);
        x = h.MW();
        y = h.MH();
      }
      // The middle of the widget lies in the tab that is selected already; tab 0 is a different
      // one.
      if (control == e->gallery.tabs) x = e->gallery.tabs->GetTabBounds(0).MW();
      // The touch path gives press, drag and cancel the same touch id, 7, so that the cancel
      // refers to the touch that began the press.
      const IMouseModifiers mod = c.path == kTouchCancelled ? IMouseModifiers(true, false, false, false, false, 7)
                                                            : IMouseModifiers(true);
      // Confirms that the chosen point belongs to the control under test. Otherwise the gestures
      // seen below might be those of a neighbour.
      ASSERT_EQ(e->gfx->GetMouseControl(x, y, false), control);
      e->gfx->OnMouseDown(Point(x, y, mod));
      e->gfx->OnMouseDrag(Point(x + 3.f, y - 3.f, mod, 3.f, -3.f));
      // A gesture must be open at this point. Without this check a control that opened none would
      // pass the final one.
      ASSERT_FALSE(e->delegate.AllGesturesClosed());
      switch (c.path) {
        case kRelease: e->gfx->OnMouseUp(Point(x, y, mod)); break;
        case kLostCapture: e->gfx->ReleaseMouseCapture(); break;
        case kRemoval: e->gfx->RemoveControl(control); break;
        case kEditorClosed: e->delegate.CloseWindow(); break;
        case kTouchCancelled: e->gfx->OnTouchCancelled(Point(x, y, mod)); break;
      }
      // Checked in both directions: nothing stays open, and nothing was ended without having been
      // opened, as would happen if two ending paths both closed the same gesture.
      EXPECT_TRUE(e->delegate.AllGesturesClosed());
      EXPECT_FALSE(e->delegate.gestureEndedUnopened);
      // The control is looked at again on this path only. After a removal or a closed editor the
      // pointer must not be used any more.
      if (c.path == kTouchCancelled) {
        // The pressed look goes with the cancelled touch.
        if (auto* knob = dynamic_cast<IVKnobControl*>(control)) {
          EXPECT_FALSE(knob->GetMouseDown());
        }
        if (auto* slider = dynamic_cast<IVSliderControl*>(control)) {
          EXPECT_FALSE(slider->GetMouseDown());
        }
        if (auto* pad = dynamic_cast<IVXYPadControl*>(control)) {
          EXPECT_FALSE(pad->GetPressed());
        }
        if (auto* range = dynamic_cast<IVRangeSliderControl*>(control)) {
          EXPECT_FALSE(range->GetMouseDown());
        }
        if (auto* sw = dynamic_cast<IVSwitchControl*>(control)) {
          EXPECT_FALSE(sw->GetMouseDown());
        }
      }
    }
  }
}

TEST(VectorDisabledTest, DisabledAndHiddenControlsTakeNoInputAndDrawAsSaid) {
  GalleryEditor e(1.f, 1.f);
  IVKnobControl* knob = e.gallery.knob;
  const IRect& w = knob->GetWidgetBounds();
  // The pixel is read before disabling, at the same spot of the face, to have something to compare
  // with.
  const Pixel before = e.At(w.MW() - 12.f, w.MH() + 8.f);
  knob->SetDisabled(true);
  e.gfx->Tick();
  const Pixel disabled = e.At(w.MW() - 12.f, w.MH() + 8.f);
  e.gfx->WritePng("vector_gallery_knob_disabled.png");
  // The disabled face is darkened and drawn at the disabled weight: it looks different.
  EXPECT_NE(Describe(before), Describe(disabled));
  Press(e, w.MW(), w.MH());
  Drag(e, w.MW(), w.MH() - 20.f, 0.f, -20.f);
  Release(e, w.MW(), w.MH());
  // The value is still the 0.5 it started with, and no gesture was opened for parameter 0, so the
  // press was refused as a whole and not just its movement.
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  EXPECT_EQ(e.delegate.OpenGestures(0), 0);

  IVSwitchControl* sw = e.gallery.switchControl;
  sw->Hide(true);
  // The widget's bounds remain available while the control is hidden, which lets the test press
  // exactly where the switch was.
  const IRect& sWidget = sw->GetWidgetBounds();
  Press(e, sWidget.MW(), sWidget.MH());
  Release(e, sWidget.MW(), sWidget.MH());
  EXPECT_EQ(sw->GetValue(), 0.0);
  // Everything is drawn again so that the background covers what the switch had left on the
  // surface.
  e.gfx->SetAllControlsDirty();
  e.gfx->Tick();
  // Hidden: the gallery's white background shows where the switch was.
  EXPECT_TRUE(Near(e.At(sWidget.MW() - 20.f, sWidget.MH()), 255, 255, 255));
}

// ---- Multi-track controls ----

TEST(VectorTrackTest, TracksStepsBarsAndPerTrackValues) {
  VectorBars* bars = nullptr;
  IVectorStyle bare = DefaultVectorStyle;
  bare.mShowLabel = bare.mShowValue = false;
  CairoEditor e(120, 100, [&](IGfx& g) {
    g.EnableMouseOver(true);
    g.AttachControl(new DrawingControl(IRect(0.f, 0.f, 120.f, 100.f), nullptr));  // the background
    // Four tracks bound to parameters 0 to 3, no steps, laid out as horizontal bars one below the
    // other.
    bars = new VectorBars(IRect(0.f, 0.f, 100.f, 80.f), "", bare, {0, 1, 2, 3}, 0, kHorizontal);
    bars->SetTrackGap(2.f);
    g.AttachControl(bars);
  });
  PushAllParamValues(e.delegate);
  for (int i = 0; i < 4; ++i) {
    // Each track has a slot of 80 / 4 = 20 units and gives up the gap of 2 on both sides: 16 high,
    // starting at 20 * i + 2.
    EXPECT_FLOAT_EQ(bars->GetTrackBounds(i).H(), 16.f);
    EXPECT_FLOAT_EQ(bars->GetTrackBounds(i).T, 20.f * float(i) + 2.f);
    EXPECT_DOUBLE_EQ(bars->GetValue(i), 0.5);  // each track follows its own parameter
  }
  // The value under the pointer: a double click resets only that track.
  bars->SetValue(0.9, 2);
  bars->SetValue(0.9, 1);
  // y = 50 lies in the slot from 40 to 60, track 2. Track 0 ends at 18 and track 1 begins at 22,
  // so y = 19 belongs to neither and gives -1.
  EXPECT_EQ(bars->GetValIdxAtPoint(50.f, 50.f), 2);
  EXPECT_EQ(bars->GetValIdxAtPoint(50.f, 19.f), -1);  // in the gap
  e.gfx->OnMouseDoubleClick(50.f, 50.f, IMouseModifiers(true));
  EXPECT_DOUBLE_EQ(bars->GetValue(2), 0.5);
  // Track 1 was moved away from its default as well, to show that the double click leaves it
  // alone.
  EXPECT_DOUBLE_EQ(bars->GetValue(1), 0.9);
  // Hovering across tracks follows the pointer from track to track.
  for (int i = 0; i < 4; ++i) {
    // The pointer goes from one track straight to the next with no mouse-out in between, so the
    // index must be updated while the control stays hovered.
    e.gfx->OnMouseOver(50.f, 20.f * float(i) + 10.f, IMouseModifiers());
    EXPECT_EQ(bars->GetMouseOverTrack(), i);
  }

  // Base value 0.5: bars run from the value to the base.
  bars->SetBaseValue(0.5);
  bars->SetValue(0.2, 0);
  bars->SetValue(0.8, 1);
  // The bar starts at whichever of value and base is smaller. On a width of 100, 0.2 with base 0.5
  // runs from 20 to 50, and 0.8 runs from 50 to 80.
  EXPECT_FLOAT_EQ(bars->GetBarBounds(0).L, 20.f);
  EXPECT_FLOAT_EQ(bars->GetBarBounds(0).R, 50.f);
  EXPECT_FLOAT_EQ(bars->GetBarBounds(1).L, 50.f);
  EXPECT_FLOAT_EQ(bars->GetBarBounds(1).R, 80.f);
}

TEST(VectorTrackTest, StepCellsLightOnlyTheCellHoldingTheValue) {
  VectorBars* bars = nullptr;
  IVectorStyle bare = DefaultVectorStyle;
  bare.mShowLabel = bare.mShowValue = false;
  CairoEditor e(120, 40, [&](IGfx& g) {
    // One track without a parameter, given 4 steps. Steps count the moves between positions, so
    // there are 5 cells of 100 / 5 = 20 units.
    bars = new VectorBars(IRect(0.f, 0.f, 100.f, 20.f), "", bare, {-1}, 4, kHorizontal);
    g.AttachControl(bars);
  });
  ASSERT_EQ(bars->NStepRects(), 5);
  EXPECT_FLOAT_EQ(bars->GetStepBounds(0).L, 80.f);  // stored from the far end
  bars->SetValue(0.5);
  // The value 0.5 is 2 of 4 steps, the third cell from the left, 40 to 60. The bar is that one
  // cell, not everything up to it.
  const IRect bar = bars->GetBarBounds(0);
  EXPECT_FLOAT_EQ(bar.L, 40.f);
  EXPECT_FLOAT_EQ(bar.R, 60.f);
  bars->SetDirty(false);
  e.gfx->Tick();
  e.gfx->WritePng("vector_track_steps.png");
  // x = 50 is in the lit cell and x = 30 in the cell before it, which must remain plain white.
  EXPECT_LT(e.gfx->At(int(50 * kScreenScale), int(10 * kScreenScale)).r, 230);
  EXPECT_EQ(e.gfx->At(int(30 * kScreenScale), int(10 * kScreenScale)).r, 255);
}

TEST(VectorRangeSliderTest, HandlesCannotCrossAndPressWithoutHoverIsSafe) {
  GalleryEditor e(1.f, 1.f);
  IVRangeSliderControl* range = e.gallery.range;
  range->SetValue(0.2, 0);
  range->SetValue(0.6, 1);
  range->SetDirty(false);
  // The first handle sits below the horizontal track, the second above it.
  const IRect track = range->GetTrackBounds(0);
  // The handles lie on opposite sides of the track, so they can still be told apart and grabbed
  // separately when both values are equal.
  EXPECT_GT(range->GetHandleBounds(0).T, track.MH());
  EXPECT_LT(range->GetHandleBounds(1).MH(), track.MH());
  const IRect& w = range->GetWidgetBounds();

  // Handle 0 dragged far right stops at handle 1.
  IRect h0 = range->GetHandleBounds(0);
  // Hovering first records which handle is under the pointer, the usual order of events with a
  // mouse. The press without it is tried further down.
  Hover(e, h0.MW(), h0.MH());
  ASSERT_EQ(range->GetMouseOverHandle(), 0);
  Press(e, h0.MW(), h0.MH());
  // The step would carry handle 0 to the right end, value 1.0. It is held at 0.6, the value of
  // handle 1, which itself does not move.
  Drag(e, w.R, h0.MH(), w.R - h0.MW(), 0.f);
  Release(e, w.R, h0.MH());
  EXPECT_DOUBLE_EQ(range->GetValue(0), 0.6);
  EXPECT_DOUBLE_EQ(range->GetValue(1), 0.6);
  // Handle 1 dragged far left stops at handle 0.
  range->SetValue(0.2, 0);
  // The first drag left both values at 0.6; handle 0 goes back to 0.2 so that handle 1 has room to
  // travel before it is stopped.
  range->SetDirty(false);
  const IRect h1 = range->GetHandleBounds(1);
  Hover(e, h1.MW(), h1.MH());
  Press(e, h1.MW(), h1.MH());
  Drag(e, w.L, h1.MH(), w.L - h1.MW(), 0.f);
  Release(e, w.L, h1.MH());
  EXPECT_DOUBLE_EQ(range->GetValue(1), 0.2);
  EXPECT_DOUBLE_EQ(range->GetValue(0), 0.2);
  EXPECT_TRUE(e.delegate.AllGesturesClosed());

  // A press with no hover before it: on a handle it takes that handle, beside every
  // handle it moves nothing (never all values at once).
  GalleryEditor fresh(1.f, 1.f);
  IVRangeSliderControl* r2 = fresh.gallery.range;
  r2->SetValue(0.2, 0);
  r2->SetValue(0.6, 1);
  r2->SetDirty(false);
  const IRect& w2 = r2->GetWidgetBounds();
  // The top left corner of the widget is clear of both handles, which stand at 0.2 and 0.6. The
  // drag that follows is long enough to show if either value reacted.
  Press(fresh, w2.L + 2.f, w2.T + 1.f);
  Drag(fresh, w2.MW(), w2.T + 1.f, 50.f, 0.f);
  Release(fresh, w2.MW(), w2.T + 1.f);
  EXPECT_DOUBLE_EQ(r2->GetValue(0), 0.2);
  EXPECT_DOUBLE_EQ(r2->GetValue(1), 0.6);
  const IRect h = r2->GetHandleBounds(1);
  Press(fresh, h.MW(), h.MH());
  // The press finds the handle by itself, since no hover came before it in this editor.
  EXPECT_EQ(r2->GetMouseOverHandle(), 1);
  Release(fresh, h.MW(), h.MH());
  EXPECT_DOUBLE_EQ(r2->GetValue(0), 0.2);
}

// ---- Label, group, plot, swatch ----

TEST(VectorDisplayTest, GroupFitsItsMembers) {
  IVGroupControl* group = nullptr;
  CairoEditor e(140, 80, [&](IGfx& g) {
    // The last argument is the group name by which the group control finds its members; the
    // members are attached before it so that they are there to be found.
    g.AttachControl(new DrawingControl(IRect(10.f, 10.f, 50.f, 50.f), nullptr), -1, "pair");
    g.AttachControl(new DrawingControl(IRect(60.f, 10.f, 100.f, 50.f), nullptr), -1, "pair");
    group = new IVGroupControl("", "pair", 10.f, 10.f, 10.f, 10.f);
    g.AttachControl(group);
  });
  // The members together span (10, 10) to (100, 50), and the padding of 10 on each side widens
  // that to (0, 0) to (110, 60).
  EXPECT_EQ(group->GetRECT(), IRect(0.f, 0.f, 110.f, 60.f));
  // The group's rectangle covers its members, so it has to let the mouse through for them to
  // receive it.
  EXPECT_TRUE(group->GetIgnoreMouse());
  // A group whose name no control carries keeps its rectangle.
  group->FitToGroup("nobody", 1.f, 1.f, 1.f, 1.f);
  EXPECT_EQ(group->GetRECT(), IRect(0.f, 0.f, 110.f, 60.f));
}

TEST(VectorDisplayTest, PlotAreaAndUnusableRangesOrPoints) {
  struct Case {
    const char* name;
    float min, max;
    IVPlotControl::PlotFunc func;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Only the first case is an ordinary plot. Equal bounds give a range of zero to divide by, and
  // the others produce points that are infinite, not a number, or far beyond the drawing area.
  const Case cases[] = {
      {"diagonal", 0.f, 1.f, [](double x) { return x; }},
      {"equal bounds", 0.5f, 0.5f, [](double x) { return x; }},
      {"infinities", 0.f, 1.f, [inf](double x) { return x < 0.5 ? inf : -inf; }},
      {"nan in the middle", 0.f, 1.f, [nan](double x) { return x > 0.4 && x < 0.6 ? nan : x; }},
      {"huge values", 0.f, 1.f, [](double x) { return x * 1e30; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IVPlotControl* plot = nullptr;
    // Frame, texts and shadow colour are taken away so that the plotted line is the only thing
    // that can colour the middle pixel.
    IVectorStyle bare = DefaultVectorStyle;
    bare.mShowLabel = bare.mShowValue = false;
    bare.mDrawFrame = false;
    bare.mColorSpec.SetColor(kSH, ColorTransparent);
    CairoEditor e(140, 140, [&](IGfx& g) {
      plot = new IVPlotControl(IRect(0.f, 0.f, 120.f, 120.f), {{ColorRed, c.func}}, 100, "", bare, c.min, c.max);
      g.AttachControl(plot);
    });
    const IRect area = plot->GetPlotBounds();
    // The plot height of 120 / 12 = 10 is left free at the top and at the bottom alike, which puts
    // the bottom at 110.
    EXPECT_FLOAT_EQ(area.T, 10.f);  // one twelfth of the height free at the top
    EXPECT_FLOAT_EQ(area.B, 110.f);
    e.gfx->Tick();
    // The drawing surface still works after the plot: a later fill shows.
    e.gfx->SetAllControlsDirty();
    // A cairo context that has run into an error stays in that state and ignores later drawing, so
    // it takes a second round of drawing to show that the bad points did no lasting harm.
    e.gfx->Tick();
    const Pixel mid = e.gfx->At(int(60 * kScreenScale), int(60 * kScreenScale));
    // The diagonal passes through the middle, so the pixel there is red. Equal bounds, infinities
    // and the NaN gap must leave it white. The huge values only have to be drawn without breaking
    // anything; no colour is expected of them.
    if (std::string(c.name) == "diagonal") {
      EXPECT_GT(mid.r, 200);
      EXPECT_LT(mid.g, 120);
      e.gfx->WritePng("vector_plot_diagonal.png");
    } else if (std::string(c.name) != "huge values") {
      EXPECT_TRUE(Near(mid, 255, 255, 255)) << Describe(mid);
    }
  }
  // An empty function is refused.
  IVPlotControl plot(IRect(0.f, 0.f, 10.f, 10.f), {}, 10);
  plot.AddPlot(ColorRed, nullptr);
  // The plot is built with no functions and the null one is not added, so the count is still 0.
  EXPECT_EQ(plot.NPlots(), 0);
}

// Replaces the colour prompt with a prepared answer, so a test can play both a cancelled and a
// confirmed choice without a dialog. What the control asked for is kept for checking.
class ColorPickingGfx : public OpenCairoGfx {
 public:
  using OpenCairoGfx::OpenCairoGfx;
  bool PromptForColor(IColor& color, const char* title, IColorPickerHandlerFunc completion) override {
    asked = title;
    offered = color;
    // A null answer stands for a cancelled prompt: the colour is left as it was, the completion is
    // not called and false is returned. Otherwise the colour is written before the completion
    // runs, so both routes deliver the same one.
    if (!answer) return false;
    color = *answer;
    if (completion) completion(color);
    return true;
  }
  std::string asked;
  IColor offered;
  // Borrowed, not owned: the colour it points to must outlive the clicks made while it is set.
  const IColor* answer = nullptr;
};

TEST(VectorDisplayTest, SwatchCellsAndChosenColour) {
  TestDelegate delegate;
  ColorPickingGfx* gfx = nullptr;
  IVColorSwatchControl* swatch = nullptr;
  int chosenCell = -1;
  // The delegate is set up by hand because this test needs its own graphics class. Both functions
  // capture local variables by reference, so the window must be opened and closed within this
  // test.
  delegate.SetMakeGraphicsFunc([&]() -> IGfx* {
    gfx = new ColorPickingGfx(delegate, 220, 60, 1.f, 1.f);
    return gfx;
  });
  delegate.SetLayoutFunc([&](IGfx* g) {
    IVectorStyle style = DefaultVectorStyle;
    style.mShowLabel = false;
    style.mDrawFrame = false;
    style.mDrawShadows = false;
    swatch = new IVColorSwatchControl(IRect(10.f, 10.f, 210.f, 50.f), "", [&chosenCell](int cell, const IColor&) {
      chosenCell = cell;
    }, style, IVColorSwatchControl::kRow, {kFG, kPR, kX2, kX3});
    g->AttachControl(swatch);
  });
  // Opening the window runs the two functions above. Before this line gfx and swatch are still
  // null.
  delegate.OpenWindow(nullptr);
  // A row of four cells in 200 units gives 50 each, of which 46 are the cell itself and 4 its
  // spacing.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(swatch->GetCellBounds(i).W(), 46.f);
  const IRect cell2 = swatch->GetCellBounds(2);
  // Cancelled: nothing changes.
  gfx->OnMouseDown(Point(cell2.MW(), cell2.MH()));
  gfx->OnMouseUp(Point(cell2.MW(), cell2.MH()));
  EXPECT_EQ(gfx->asked, "Choose a color");
  // The prompt is offered the colour of the slot behind the cell: cell 2 shows kX2, green in the
  // default style.
  EXPECT_EQ(gfx->offered, ColorGreen);
  EXPECT_EQ(chosenCell, -1);
  // The order is alpha, red, green, blue: opaque, with red and blue at 128.
  const IColor purple{255, 128, 0, 128};
  gfx->answer = &purple;
  gfx->OnMouseDown(Point(cell2.MW(), cell2.MH()));
  gfx->OnMouseUp(Point(cell2.MW(), cell2.MH()));
  EXPECT_EQ(chosenCell, 2);
  EXPECT_EQ(swatch->GetColor(kX2), purple);
  gfx->Tick();
  // This graphics object was made with both scales at 1, so layout coordinates serve as pixel
  // coordinates without a factor.
  const Pixel p = gfx->At(int(cell2.MW()), int(cell2.MH()));
  EXPECT_TRUE(Near(p, 128, 0, 128)) << Describe(p);
  delegate.CloseWindow();
}

TEST(VectorDisplayTest, LabelDrawsItsShadowOnlyWhenEnabled) {
  for (bool disabled : {false, true}) {
    IVLabelControl* label = nullptr;
    IVectorStyle style = DefaultVectorStyle;
    style.mShowLabel = false;
    style.mDrawFrame = false;
    style.mValueText.mSize = 40.f;
    // White text over a white background leaves the black shadow as the only source of dark
    // pixels, so counting them tells whether the shadow was drawn.
    style.mValueText.mFGColor = ColorWhite;
    style.mColorSpec.SetColor(kSH, ColorBlack);
    CairoEditor e(100, 60, [&](IGfx& g) {
      g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
      label = new IVLabelControl(IRect(0.f, 0.f, 100.f, 60.f), "II", style);
      g.AttachControl(label);
    });
    label->SetDisabled(disabled);
    e.gfx->Tick();
    int dark = 0;
    const PixelSnapshot pixels = e.gfx->Snapshot();
    for (int y = 0; y < int(float(e.gfx->Height()) * kScreenScale); ++y)
      for (int x = 0; x < int(float(e.gfx->Width()) * kScreenScale); ++x)
        if (pixels.At(x, y).r < 60) ++dark;
    e.gfx->WritePng(disabled ? "vector_label_disabled.png" : "vector_label_shadow.png");
    if (disabled) {
      // A disabled label must have no shadow at all, so the count is exactly 0. The enabled one
      // needs more than 20 pixels, so that a few stray ones do not count as a shadow.
      EXPECT_EQ(dark, 0);
    } else {
      EXPECT_GT(dark, 20);
    }
  }
}

// ---- SVG controls ----

TEST(SVGControlTest, KnobAnglesSwitchImagesAndSliderGeometry) {
  GalleryEditor e(1.f, 1.f);
  ISVGKnobControl* knob = e.gallery.svgKnob;
  struct KnobCase {
    double value;
    float angle;
  };
  // The same line as for the vector knob: -135 + 270 * value.
  for (const KnobCase& c : {KnobCase{0.5, 0.f}, KnobCase{0.0, -135.f}, KnobCase{1.0, 135.f}}) {
    knob->SetValue(c.value);
    EXPECT_FLOAT_EQ(knob->GetAngle(), c.angle);
  }
  ISVGSwitchControl* sw = e.gallery.svgSwitch;
  struct SwitchCase {
    double value;
    int image;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const SwitchCase& c : {SwitchCase{0.0, 0}, SwitchCase{0.5, 1}, SwitchCase{1.0, 2}, SwitchCase{0.24, 0},
                              SwitchCase{nan, 0}, SwitchCase{7.0, 2}}) {
    // Three images divide the range into two steps, so 0.5 * 2 is image 1, while 0.24 * 2 = 0.48
    // is still image 0. A NaN has no defined conversion to an integer in C++ and must give image
    // 0; 7.0 is held at the last image, 2.
    EXPECT_EQ(sw->ImageIdxForValue(c.value), c.image) << c.value;
  }

  ISVGSliderControl* slider = nullptr;
  CairoEditor other(220, 80, [&](IGfx& g) {
    slider = new ISVGSliderControl(IRect(0.f, 0.f, 200.f, 60.f), g.LoadSVG("vector_handle.svg"),
                                   g.LoadSVG("vector_track.svg"), -1, kHorizontal);
    g.AttachControl(slider);
  });
  // The track image is 200 by 20 and sits in the vertical middle of the 60 high control.
  EXPECT_EQ(slider->GetTrackImageBounds(), IRect(0.f, 20.f, 200.f, 40.f));
  // The handle image is 20 wide, so its left edge travels 200 - 20 = 180 units: 0 to 20 at the
  // value 0 and 180 to 200 at the value 1. The track bounds have that same width of 180.
  EXPECT_EQ(slider->GetHandleBounds(1.0), IRect(180.f, 20.f, 200.f, 40.f));
  EXPECT_EQ(slider->GetHandleBounds(0.0), IRect(0.f, 20.f, 20.f, 40.f));
  EXPECT_FLOAT_EQ(slider->GetTrackBounds().W(), 180.f);
}

TEST(SVGControlTest, SwitchWithFewerImagesThanParameterStatesClampsTheImage) {
  // Two images for the three-value enum parameter: the third state shows the last image.
  ISVGSwitchControl* sw = nullptr;
  CairoEditor e(60, 60, [&](IGfx& g) {
    sw = new ISVGSwitchControl(IRect(0.f, 0.f, 40.f, 40.f),
                               {g.LoadSVG("vector_switch_state0.svg"), g.LoadSVG("vector_switch_state2.svg")},
                               TestDelegate::kEnumParam);
    g.AttachControl(sw);
  });
  // The number of states comes from the parameter, not from the two images. The value 1.0 is
  // therefore state 2, and the image index has to be held at 1.
  EXPECT_EQ(sw->GetNumStates(), 3);
  sw->SetValueFromPlugin(1.0);
  EXPECT_EQ(sw->ImageIdxForValue(1.0), 1);
  e.gfx->Tick();
  EXPECT_TRUE(Near(e.gfx->At(40, 40), 32, 64, 224, 6)) << Describe(e.gfx->At(40, 40));
}

TEST(SVGControlTest, ButtonShowsItsOnImageOnlyWhilePressed) {
  GalleryEditor e(1.f, 1.f);
  Press(e, 35.f, 415.f);
  // Checked while the button is still held: the on image belongs to a value above one half.
  EXPECT_GT(e.gallery.svgButton->GetValue(), 0.5);
  e.gfx->Tick();
  EXPECT_TRUE(Near(e.At(35.f, 415.f), 255, 128, 0, 6)) << Describe(e.At(35.f, 415.f));
  Release(e, 35.f, 415.f);
  // As with the vector button, it is the end of the click animation that returns the value to
  // rest, so it is called by hand before the off image is expected.
  e.gallery.svgButton->OnAnimationEnd();
  e.gfx->Tick();
  EXPECT_TRUE(Near(e.At(35.f, 415.f), 128, 128, 128, 6)) << Describe(e.At(35.f, 415.f));
}

}  // namespace
}  // namespace gfxtest
