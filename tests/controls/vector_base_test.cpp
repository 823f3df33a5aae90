// The shared look of the vector controls: how a control's rectangle is split into label,
// value and widget areas, the disabled colours, the colour lists, and the pressable shapes
// and click splash on pixels.
#include <gtest/gtest.h>

#include <functional>

#include "controls/IVectorBase.h"
#include "controls_cairo_support.h"
#include "controls_test_support.h"
#include "platform_test.h"

namespace gfxtest {
namespace {

// Measures every label as 30 × 19 and every value as 40 × 14 (told apart by font size).
class MeasuringGfx : public RecordingGfx {
 public:
  using RecordingGfx::RecordingGfx;

 protected:
  // Sizes come from the style alone and the text is ignored, so the expected rectangles in the
  // layout test are exact numbers that hold with no font loaded. A style of size 19 or more is
  // measured as a label and a smaller one as a value; a test style that crosses that threshold
  // would swap the two.
  float DoMeasureText(const ITextStyle& style, const char*, IRect& bounds) override {
    bounds = style.mSize >= 19.f ? IRect(0.f, 0.f, 30.f, 19.f) : IRect(0.f, 0.f, 40.f, 14.f);
    return bounds.W();
  }
};

// A vector control that lays itself out like the library's and draws through a function.
class VectorProbe : public IControl, public IVectorBase {
 public:
  using DrawFunc = std::function<void(VectorProbe&, IGfx&)>;
  VectorProbe(const IRect& bounds, const char* label, const IVectorStyle& style, bool hasHandle,
              bool labelInWidget = false, bool valueInWidget = false)
      : IControl(bounds), IVectorBase(style, labelInWidget, valueInWidget), mHasHandle(hasHandle) {
    // The label goes in together with the pointer to the control half of the object. The value
    // string set next is not empty, but its length has no bearing on the layout tests, because
    // MeasuringGfx returns 40 × 14 whatever the text.
    AttachIControl(this, label);
    SetValueStr("12.0 dB");
  }
  void Draw(IGfx& graphics) override {
    // An empty function is allowed: the layout tests never set one, and the probe then draws
    // nothing.
    if (draw) draw(*this, graphics);
  }
  void OnResize() override {
    // MakeRects computes the label, value and widget areas as well as returning the target, so one
    // call here refreshes all four rectangles that LayOut reads.
    SetTargetRECT(MakeRects(GetRECT(), mHasHandle));
    SetDirty(false);
  }
  // Assigned after construction and before the first frame, as ShapeScene does between creating
  // the probe and attaching it.
  DrawFunc draw;

 private:
  bool mHasHandle;
};

// Held by value, so the rectangles outlive the window they were read from. The order target,
// label, value, widget is also the order of the braces in the case table.
struct Layout {
  IRect target, label, value, widget;
};

Layout LayOut(const IVectorStyle& style, const char* label, bool hasHandle, bool labelInWidget = false,
              bool valueInWidget = false) {
  TestDelegate delegate;
  // Both functions must be set before OpenWindow, which creates the graphics through this one and
  // runs the layout function that fills in probe. The lambdas hold references to locals, which is
  // sound because the window is closed before they go out of scope.
  delegate.SetMakeGraphicsFunc([&delegate]() -> IGfx* { return new MeasuringGfx(delegate); });
  VectorProbe* probe = nullptr;
  delegate.SetLayoutFunc([&](IGfx* g) {
    probe = new VectorProbe(IRect(0.f, 0.f, 100.f, 100.f), label, style, hasHandle, labelInWidget,
                            valueInWidget);
    g->AttachControl(probe);
  });
  delegate.OpenWindow(nullptr);
  // Copied while the window is open; the graphics that the probe is attached to goes away with
  // CloseWindow.
  Layout out{probe->GetTargetRECT(), probe->GetLabelBounds(), probe->GetValueBounds(),
             probe->GetWidgetBounds()};
  delegate.CloseWindow();
  return out;
}

// The tolerance absorbs float rounding in edges such as 23.6. The trace adds the rectangle's name
// to the case name traced by the caller, so a failure tells which edge of which area is off.
void ExpectRect(const IRect& actual, const IRect& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.L, expected.L, 1e-4);
  EXPECT_NEAR(actual.T, expected.T, 1e-4);
  EXPECT_NEAR(actual.R, expected.R, 1e-4);
  EXPECT_NEAR(actual.B, expected.B, 1e-4);
}

// Changes a copy, so DefaultVectorStyle stays as it is for the other cases, and a style can be
// built inline in a table.
IVectorStyle With(std::function<void(IVectorStyle&)> change) {
  IVectorStyle style = DefaultVectorStyle;
  change(style);
  return style;
}

TEST(VectorLayoutTest, RectanglesFollowTheStyle) {
  struct Case {
    const char* name;
    IVectorStyle style;
    const char* label;
    bool hasHandle, labelInWidget, valueInWidget;
    Layout expected;
  };
  const IRect none;
  // In the default case the label, 30 wide, is centred over 100 (35 to 65) and takes the top 19,
  // so the target starts at 19. The value takes the bottom 14 (86 to 100), which leaves the widget
  // 19 to 86. A value in the middle is centred on the target, 59.5 ± 7, and takes nothing from the
  // widget. With a fraction of 0.5 the 100 × 67 widget shrinks about its centre (50, 52.5) to 50 ×
  // 33.5, giving 25, 35.75, 75, 69.25.
  const Case cases[] = {
      {"default", DefaultVectorStyle, "Gain", false, false, false,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, {23.6f, 86, 76.4f, 100}, {0, 19, 100, 86}}},
      {"with a handle the value area is not subtracted", DefaultVectorStyle, "Gain", true, false, false,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, {23.6f, 86, 76.4f, 100}, {3.5f, 19.5f, 96.5f, 96.5f}}},
      {"empty label leaves the whole rectangle", DefaultVectorStyle, "", false, false, false,
       {{0, 0, 100, 100}, none, {23.6f, 86, 76.4f, 100}, {0, 0, 100, 86}}},
      {"hidden label ignores its text", With([](IVectorStyle& s) { s.mShowLabel = false; }), "Gain", false,
       false, false, {{0, 0, 100, 100}, none, {23.6f, 86, 76.4f, 100}, {0, 0, 100, 86}}},
      {"value at the top", With([](IVectorStyle& s) { s.mValueText.mVAlign = kVAlignTop; }), "Gain", false,
       false, false, {{0, 19, 100, 100}, {35, 0, 65, 19}, {23.6f, 19, 76.4f, 33}, {0, 33, 100, 100}}},
      {"value in the middle", With([](IVectorStyle& s) { s.mValueText.mVAlign = kVAlignMiddle; }), "Gain",
       false, false, false,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, {23.6f, 52.5f, 76.4f, 66.5f}, {0, 19, 100, 100}}},
      {"value in widget", DefaultVectorStyle, "Gain", false, false, true,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, {0, 19, 100, 100}, {0, 19, 100, 100}}},
      {"label in widget", DefaultVectorStyle, "Gain", false, true, false,
       {{0, 0, 100, 100}, {0, 0, 100, 86}, {23.6f, 86, 76.4f, 100}, {0, 0, 100, 86}}},
      {"widget fraction halves the widget", With([](IVectorStyle& s) { s.mWidgetFrac = 0.5f; }), "Gain",
       false, false, false,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, {23.6f, 86, 76.4f, 100}, {25, 35.75f, 75, 69.25f}}},
      {"hidden value", With([](IVectorStyle& s) { s.mShowValue = false; }), "Gain", false, false, false,
       {{0, 19, 100, 100}, {35, 0, 65, 19}, none, {0, 19, 100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens and closes its own window, so no rectangle carries over from the case
    // before.
    const Layout got = LayOut(c.style, c.label, c.hasHandle, c.labelInWidget, c.valueInWidget);
    ExpectRect(got.target, c.expected.target, "target");
    ExpectRect(got.label, c.expected.label, "label");
    ExpectRect(got.value, c.expected.value, "value");
    ExpectRect(got.widget, c.expected.widget, "widget");
  }
}

TEST(VectorColorsTest, DisabledFacesAreDarkenedAndClamped) {
  struct Case {
    IColor in;
    bool disabled;
    IColor out;
  };
  // Each colour channel drops by 63 and stops at zero: 200 gives 137, 255 gives 192, and 40 gives
  // 0 rather than wrapping round. Alpha is left alone, as the 60 shows.
  const Case cases[] = {
      {{255, 200, 200, 200}, true, {255, 137, 137, 137}},
      {{255, 40, 40, 40}, true, {255, 0, 0, 0}},
      {{60, 10, 100, 255}, true, {60, 0, 37, 192}},
      {{255, 200, 200, 200}, false, {255, 200, 200, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IVectorBase::AdjustedColor(c.in, c.disabled), c.out);
  }
}

TEST(VectorColorsTest, ListedColoursFillSlotsInOrderAndTheRestKeepDefaults) {
  const IVectorColors two{ColorRed, ColorBlue};
  EXPECT_EQ(two.GetColor(kBG), ColorRed);
  EXPECT_EQ(two.GetColor(kFG), ColorBlue);
  // Starts at the first slot after the two that were listed.
  for (int slot = kPR; slot < kNumVectorColors; ++slot) {
    EXPECT_EQ(two.GetColor(slot), DefaultVectorColors.GetColor(slot)) << "slot " << slot;
  }
  // A list longer than the set fills the nine slots and leaves the rest out.
  const IColor marker{255, 1, 2, 3};
  // Eight reds, then green in ninth place, then two markers. Green must land in the last slot, and
  // the marker, a colour used nowhere else here, must not turn up in any.
  const IVectorColors eleven{ColorRed, ColorRed, ColorRed, ColorRed, ColorRed, ColorRed,
                             ColorRed, ColorRed, ColorGreen, marker, marker};
  EXPECT_EQ(eleven.GetColor(kX3), ColorGreen);
  for (int slot = 0; slot < kNumVectorColors; ++slot) EXPECT_NE(eleven.GetColor(slot), marker);
}

// ---- Pixels ----

// A probe at (10, 10, 50, 30) in an editor 60 × 40, drawn at the screen scale of the support.
struct ShapeScene {
  // The style and the draw function are captured by value. The empty label leaves the whole
  // rectangle to the shape, and one Tick draws the frame that At reads.
  explicit ShapeScene(const IVectorStyle& style, VectorProbe::DrawFunc draw)
      : editor(60, 40, [this, style, draw](IGfx& g) {
          probe = new VectorProbe(IRect(10.f, 10.f, 50.f, 30.f), "", style, false);
          probe->draw = draw;
          g.AttachControl(probe);
        }) {
    editor.gfx->Tick();
  }
  // The pixel under an editor point.
  Pixel At(float x, float y) const { return editor.gfx->At(int(x * kScreenScale), int(y * kScreenScale)); }
  // Must stay declared before editor. The editor's constructor runs the layout lambda that assigns
  // probe; were the order reversed, this initialiser would run afterwards and set the pointer back
  // to null.
  VectorProbe* probe = nullptr;
  CairoEditor editor;
};

// Without frame and shadow the face fills the control's whole rectangle in one colour, so a
// sampled pixel is the face colour itself.
IVectorStyle Flat() {
  return With([](IVectorStyle& s) {
    s.mDrawFrame = false;
    s.mDrawShadows = false;
  });
}

// Allows one step per channel for rounding; alpha is not compared.
bool Near(const Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 1 && std::abs(p.g - g) <= 1 && std::abs(p.b - b) <= 1;
}

TEST(VectorShapePixelsTest, FacesFollowPressedAndDisabledState) {
  // Pixels are read from the window surface, which only the stand-in exposes.
  struct Case {
    const char* name;
    bool pressed, disabled;
    int grey;
  };
  // The disabled greys are the enabled ones less 63, the same darkening as AdjustedColor: 200
  // gives 137 and 240 gives 177.
  const Case cases[] = {
      {"off", false, false, 200}, {"on", true, false, 240},
      {"off disabled", false, true, 137}, {"on disabled", true, true, 177},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeScene scene(Flat(), [&c](VectorProbe& p, IGfx& g) {
      p.DrawPressableRectangle(g, p.GetRECT(), c.pressed, false, c.disabled);
    });
    const Pixel centre = scene.At(30.f, 20.f);
    EXPECT_TRUE(Near(centre, c.grey, c.grey, c.grey)) << centre.r << "," << centre.g << "," << centre.b;
    // This point is outside the probe's rectangle, so it must still show the white background.
    EXPECT_TRUE(Near(scene.At(5.f, 5.f), 255, 255, 255));
  }
}

TEST(VectorShapePixelsTest, RoundnessRoundsTheCornersItIsAskedFor) {
  // Pixels are read from the window surface, which only the stand-in exposes.
  const IVectorStyle round = With([](IVectorStyle& s) {
    s.mDrawFrame = false;
    s.mDrawShadows = false;
    s.mRoundness = 1.f;
    s.mColorSpec.SetColor(kFG, ColorBlack);
  });
  ShapeScene all(round, [](VectorProbe& p, IGfx& g) {
    p.DrawPressableShape(g, IVectorShape::Rectangle, p.GetRECT(), false, false, false);
  });
  ShapeScene top(round, [](VectorProbe& p, IGfx& g) {
    p.DrawPressableShape(g, IVectorShape::TopRounded, p.GetRECT(), false, false, false);
  });
  // Full roundness gives half the shorter side: 20 / 2 = 10.
  EXPECT_FLOAT_EQ(all.probe->GetRoundedCornerRadius(IRect(0, 0, 40, 20)), 10.f);
  // Radius 10 on the 40 × 20 handle: a point one unit inside a corner lies outside the arc.
  EXPECT_TRUE(Near(all.At(11.f, 11.f), 255, 255, 255));
  // The arc's centre is (20, 20), so this point is about 12.6 away, beyond the radius of 10. With
  // TopRounded the same point is black, because the bottom corners stay square.
  EXPECT_TRUE(Near(all.At(11.f, 28.8f), 255, 255, 255));
  EXPECT_TRUE(Near(all.At(30.f, 20.f), 0, 0, 0));
  EXPECT_TRUE(Near(top.At(11.f, 11.f), 255, 255, 255));
  EXPECT_TRUE(Near(top.At(11.f, 28.8f), 0, 0, 0));
  EXPECT_TRUE(Near(top.At(48.8f, 28.8f), 0, 0, 0));
  all.editor.gfx->WritePng("vector_rounded_all.png");
  top.editor.gfx->WritePng("vector_rounded_top.png");
}

TEST(VectorShapePixelsTest, ShadowFrameAndTriangleAngle) {
  // Pixels are read from the window surface, which only the stand-in exposes.
  const IVectorStyle shadowed = With([](IVectorStyle& s) { s.mColorSpec.SetColor(kFG, ColorWhite); });
  ShapeScene rect(shadowed, [](VectorProbe& p, IGfx& g) {
    p.DrawPressableRectangle(g, p.GetRECT(), false, false, false);
  });
  // Handle (13.5, 10.5, 46.5, 26.5): the shadow shows below and right, the frame at the edge.
  const Pixel below = rect.At(30.f, 28.f);
  EXPECT_LT(below.r, 255);
  EXPECT_GT(below.r, 150);
  EXPECT_LT(rect.At(13.5f, 20.f).r, 120);
  // Between the control's left edge at 10 and the handle's at 13.5: the shadow must not reach this
  // side.
  EXPECT_TRUE(Near(rect.At(11.f, 20.f), 255, 255, 255));

  const IVectorStyle down = With([](IVectorStyle& s) {
    s.mDrawFrame = false;
    s.mDrawShadows = false;
    s.mAngle = 180.f;
    s.mColorSpec.SetColor(kFG, ColorBlack);
  });
  ShapeScene tri(down, [](VectorProbe& p, IGfx& g) {
    p.DrawPressableShape(g, IVectorShape::Triangle, p.GetRECT(), false, false, false);
  });
  // Turned half round, the apex points down: the top edge is wide, the bottom narrow.
  EXPECT_TRUE(Near(tri.At(12.f, 11.f), 0, 0, 0));
  // The apex is at (30, 30), so at y = 29 the triangle spans only about x = 29 to 31. At y = 11 it
  // spans about 11 to 49, which is why x = 12 is black there and white here.
  EXPECT_TRUE(Near(tri.At(12.f, 29.f), 255, 255, 255));
  EXPECT_TRUE(Near(tri.At(30.f, 28.f), 0, 0, 0));
  rect.editor.gfx->WritePng("vector_shadowed_rect.png");
  tri.editor.gfx->WritePng("vector_triangle_180.png");
}

TEST(VectorShapeTest, UnknownShapeDrawsNothing) {
  ControlsEditor editor([](IGfx& g) {
    auto* probe = new VectorProbe(IRect(0.f, 0.f, 40.f, 40.f), "", DefaultVectorStyle, false);
    probe->draw = [](VectorProbe& p, IGfx& gfx) {
      p.DrawPressableShape(gfx, static_cast<IVectorShape>(5), p.GetRECT(), true, true, false);
    };
    g.AttachControl(probe);
  });
  // Discards what was recorded while the editor opened; Draw is then called directly, so the list
  // holds the output of that one call.
  editor.Gfx().draws.clear();
  editor.Gfx().GetControl(0)->Draw(editor.Gfx());
  EXPECT_TRUE(editor.Gfx().draws.empty());
}

TEST(VectorSplashTest, ClickSplashGrowsFromThePressPointAndEnds) {
  VectorProbe* probe = nullptr;
  ControlsEditor editor([&probe](IGfx& g) {
    probe = new VectorProbe(IRect(0.f, 0.f, 40.f, 40.f), "", DefaultVectorStyle, false);
    probe->SetActionFunction(SplashClickAction);
    g.AttachControl(probe);
  });
  editor.Press(12.f, 17.f);
  // The probe has no mouse handler of its own, so the action is triggered by hand. It must follow
  // the press, whose position the splash takes as its centre.
  probe->SetDirty(true);
  EXPECT_FLOAT_EQ(probe->GetSplashX(), 12.f);
  EXPECT_FLOAT_EQ(probe->GetSplashY(), 17.f);
  // Stops the test here if the action installed no animation, before Animate relies on it.
  ASSERT_TRUE(static_cast<bool>(probe->GetAnimationFunction()));
  probe->Animate();
  // Only the range is checked, not a particular radius.
  EXPECT_GE(probe->GetSplashRadius(), 0.f);
  EXPECT_LE(probe->GetSplashRadius(), probe->GetMaxSplashRadius());
  editor.Release(12.f, 17.f);
}

}  // namespace
}  // namespace gfxtest
