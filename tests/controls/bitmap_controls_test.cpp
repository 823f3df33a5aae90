// Bitmap controls on pixels: the frame each value shows, switches stepped and knobs dragged
// by pointer events through the graphics object, and the geometry of each constructor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "controls_cairo_support.h"
#include "controls/IBitmapControls.h"
#include "controls_test_support.h"

namespace gfxtest {
namespace {

// Device pixels of the rectangle that differ from the given frame drawn there alone.
int MismatchesWithFrame(const CairoTestGfx& drawn, const char* name, int nFrames, const IRect& r, int frame) {
  // The reference picture has the size and scale of the drawn one but holds only the one frame,
  // with no control around it. A result of 0 therefore means that the control showed this very
  // frame at this very place.
  TestDelegate delegate;
  CairoTestGfx reference(delegate, drawn.Width(), drawn.Height(), 1.f, kScreenScale);
  const IBitmap bitmap = reference.LoadBitmap(name, nFrames);
  // The frame is drawn straight onto the graphics object, outside any Tick, so the transform and
  // the clip are set by hand, the clip to the whole picture.
  reference.PathTransformReset(true);
  reference.SetClipRegion(IRect(0.f, 0.f, float(reference.Width()), float(reference.Height())));
  reference.DrawBitmapFrame(bitmap, r, frame);
  const PixelSnapshot drawnPixels = drawn.Snapshot();
  const PixelSnapshot referencePixels = reference.Snapshot();
  int mismatches = 0;
  // The rectangle is in editor units and the snapshots are in device pixels, so the bounds are
  // scaled first. The right and bottom edges are left out.
  for (int y = int(r.T * kScreenScale); y < int(r.B * kScreenScale); ++y) {
    for (int x = int(r.L * kScreenScale); x < int(r.R * kScreenScale); ++x) {
      const Pixel a = drawnPixels.At(x, y);
      const Pixel b = referencePixels.At(x, y);
      // One level of difference per channel passes as rounding. Only the colour channels are
      // compared, not alpha.
      if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) ++mismatches;
    }
  }
  return mismatches;
}

// The expected frames fit 1 + round(value × (frames − 1)), held between 1 and the frame count.
// With 3 frames, 0.24 gives 0.48 and stays on frame 1, while 0.25 gives 0.5 and rounds up to frame
// 2. Values outside 0 to 1 show the nearest end, and a NaN shows frame 1. Each case is checked
// twice, on the bare function and on the pixels of a real knob.
TEST(BitmapFrameRuleTest, EachValueShowsTheFrameOfTheRule) {
  struct Case {
    const char* name;
    int frames;
    double value;
    int frame;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"DA_button.png", 3, 0.0, 1},       {"DA_button.png", 3, 0.24, 1},   {"DA_button.png", 3, 0.25, 2},
      {"DA_button.png", 3, 0.5, 2},       {"DA_button.png", 3, 1.0, 3},    {"led_active.png", 2, 0.49, 1},
      {"led_active.png", 2, 0.5, 2},      {"mix.png", 21, 0.5, 11},        {"mix.png", 21, 0.02, 1},
      {"mix.png", 21, 0.03, 2},           {"gain.png", 49, 0.5, 25},       {"gain.png", 49, 1.0, 49},
      {"balance_gain.png", 31, 0.5, 16},  {"led_clip.png", 11, 0.04, 1},   {"led_clip.png", 11, 0.96, 11},
      {"led_clip.png", 11, -0.5, 1},      {"led_clip.png", 11, 1.5, 11},   {"led_clip.png", 11, nan, 1},
      {"background.png", 1, 0.7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.value);
    EXPECT_EQ(IBitmapBase::FrameForValue(c.value, c.frames), c.frame);
    IBKnobControl* knob = nullptr;
    CairoEditor editor(440, 420, [&](IGfx& g) {
      knob = new IBKnobControl(10.f, 10.f, g.LoadBitmap(c.name, c.frames), 0);
      g.AttachControl(knob);
    });
    knob->SetValue(c.value);  // unclamped, as a value stored without a redraw would be
    editor.gfx->Tick();
    const IRect r = knob->GetRECT();
    EXPECT_EQ(MismatchesWithFrame(*editor.gfx, c.name, c.frames, r, c.frame), 0);
    // The neighbouring frames look different, so the comparison tells frames apart.
    if (c.frame < c.frames) {
      EXPECT_GT(MismatchesWithFrame(*editor.gfx, c.name, c.frames, r, c.frame + 1), 0);
    }
  }
}

// The picture is written for a person to look at; the checks after it repeat the frame rule for
// five knobs that share one strip.
TEST(BitmapFrameRuleTest, SheetOfKnobFramesForLooking) {
  const double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  CairoEditor editor(300, 70, [&](IGfx& g) {
    const IBitmap mix = g.LoadBitmap("mix.png", 21);
    for (int i = 0; i < 5; ++i) {
      // A frame is 54 units wide, so a pitch of 58 leaves gaps of 4, and the fifth knob ends at
      // 290, inside the 300 of the editor.
      auto* knob = new IBKnobControl(4.f + 58.f * float(i), 8.f, mix, -1);
      knob->SetValue(values[i]);
      g.AttachControl(knob);
    }
  });
  editor.gfx->Tick();
  editor.gfx->WritePng("bitmap_knob_sheet.png");
  for (int i = 0; i < 5; ++i) {
    // The rectangle is worked out again from the pitch instead of being asked of the knob, so a
    // knob placed wrongly fails too.
    const IRect r(4.f + 58.f * float(i), 8.f, 58.f + 58.f * float(i), 62.f);
    EXPECT_EQ(MismatchesWithFrame(*editor.gfx, "mix.png", 21, r, IBitmapBase::FrameForValue(values[i], 21)), 0);
  }
}

// Each press moves on by one frame, and a press on the last frame goes back to the first. Three
// frames starting from 1 therefore show 2, 3, 1, 2.
TEST(BitmapSwitchTest, PressesStepThroughTheFramesOnPixels) {
  struct Case {
    const char* name;
    int frames;
    int param;
    std::vector<int> framesAfterPresses;
  };
  const Case cases[] = {
      {"led_active.png", 2, TestDelegate::kBoolParam, {2, 1, 2}},
      {"DA_button.png", 3, TestDelegate::kEnumParam, {2, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IBSwitchControl* sw = nullptr;
    CairoEditor editor(100, 100, [&](IGfx& g) {
      // An opaque background under the switch, as the editor has: each redraw starts clean.
      g.AttachControl(new DrawingControl(IRect(0, 0, 100, 100), [](IGfx& gfx, const IRect& r) {
        gfx.FillRect(ColorWhite, r);
      }));
      sw = new IBSwitchControl(20.f, 20.f, g.LoadBitmap(c.name, c.frames), c.param);
      g.AttachControl(sw);
    });
    editor.gfx->Tick();
    const IRect r = sw->GetRECT();
    // Before any press the switch must show frame 1, since the expected lists count on from there.
    EXPECT_EQ(MismatchesWithFrame(*editor.gfx, c.name, c.frames, r, 1), 0);
    int press = 0;
    for (int frame : c.framesAfterPresses) {
      SCOPED_TRACE(++press);
      const IMouseModifiers mod(true);
      // A press and its release make one step. The Tick after them brings the new frame into the
      // pixels before these are compared.
      editor.gfx->OnMouseDown(Point(r.MW(), r.MH(), mod));
      editor.gfx->OnMouseUp(Point(r.MW(), r.MH(), mod));
      editor.gfx->Tick();
      EXPECT_EQ(MismatchesWithFrame(*editor.gfx, c.name, c.frames, r, frame), 0);
      // The parameter must have followed the switch: its value, normalized, is the value the
      // control holds.
      EXPECT_NEAR(editor.delegate.GetParam(c.param)->ToNormalized(editor.delegate.GetParam(c.param)->Value()), sw->GetValue(), 1e-12);
    }
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
    EXPECT_FALSE(editor.delegate.valueOutsideGesture);
    editor.gfx->WritePng(std::string("bitmap_switch_") + c.name);
  }
}

// A step is 1 / (frames − 1), and 1 for a strip of a single frame. Such fractions are not exact in
// binary: 0.1 added up ten times gives slightly less than 1. The last frame must still show there,
// and the next press must wrap to 0 instead of making one more tiny step.
TEST(BitmapSwitchTest, StepsFollowTheFrameCountAndToleranceKeepsTheLastFrame) {
  struct Case {
    int frames;
    int pressesToLast;  // presses from 0 until the last frame shows
  };
  const Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {7, 6}, {10, 9}, {11, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    IBSwitchControl* sw = nullptr;
    ControlsEditor editor([&](IGfx& g) {
      // The strip has no picture behind it, only sizes. Its frames lie one above the other, 20 ×
      // 20 each, so the presses at (5, 5) hit the switch whatever the frame count.
      sw = new IBSwitchControl(0.f, 0.f, IBitmap(nullptr, 20, 20 * c.frames, c.frames, false, "strip"));
      g.AttachControl(sw);
    });
    for (int i = 1; i <= c.pressesToLast; ++i) {
      // Whichever button: an unbound switch steps on right presses too.
      const IMouseModifiers mod = i % 2 ? IMouseModifiers(true) : IMouseModifiers(false, true);
      editor.Press(5, 5, mod);
      editor.Release(5, 5, mod);
      EXPECT_NEAR(sw->GetValue(), double(i) / double(std::max(c.frames - 1, 1)), 1e-12);
    }
    EXPECT_EQ(IBitmapBase::FrameForValue(sw->GetValue(), c.frames), c.frames);
    EXPECT_LE(sw->GetValue(), 1.0);
    editor.Press(5, 5);
    editor.Release(5, 5);
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);  // wrapped
    EXPECT_EQ(IBitmapBase::FrameForValue(sw->GetValue(), c.frames), 1);
  }
}

TEST(BitmapSwitchTest, RectanglesFromAPointOrCentredInBounds) {
  // Two frames side by side in 112 × 32 make a frame of 56 × 32. From the point (30, 40) it
  // reaches to (86, 72). Centred in 100 × 100 it leaves (100 − 56) / 2 = 22 at the sides and (100
  // − 32) / 2 = 34 above and below.
  const IBitmap strip(nullptr, 112, 32, 2, true, "strip");
  IBSwitchControl atPoint(30.f, 40.f, strip);
  EXPECT_EQ(atPoint.GetRECT(), IRect(30, 40, 86, 72));
  EXPECT_EQ(atPoint.GetTargetRECT(), IRect(30, 40, 86, 72));
  IBSwitchControl centred(IRect(0, 0, 100, 100), strip);
  EXPECT_EQ(centred.GetRECT(), IRect(22, 34, 78, 66));
  EXPECT_EQ(centred.GetBitmapControl(), &centred);
  IBButtonControl button(IRect(0, 0, 100, 100), strip);
  EXPECT_EQ(button.GetRECT(), IRect(22, 34, 78, 66));
  // The 21 frames are stacked here, so the strip's height is divided and its width is not: each
  // frame is 54 × 54.
  IBKnobControl knob(5.f, 6.f, IBitmap(nullptr, 54, 54 * 21, 21, false, "knob"), 0);
  EXPECT_EQ(knob.GetRECT(), IRect(5, 6, 59, 60));
  EXPECT_TRUE(knob.GetHideCursorOnDrag());
}

// With this gearing, 216 units upward cover the whole range, and either modifier makes the drag
// ten times finer. Control with 1080 units gives 1080 / 2160 = 0.5, which is frame 25 of 49. Shift
// with 216 units gives 0.1, and 0.1 × 48 = 4.8 rounds to 5, which is frame 6.
TEST(BitmapKnobTest, DragsReachTheFrameOfTheDraggedValue) {
  struct Case {
    const char* name;
    IMouseModifiers mod;
    float dY;  // total upward drag in editor units
    int frame;
  };
  const Case cases[] = {
      {"216 up is the full range", IMouseModifiers(true), -216.f, 49},
      {"108 up is half", IMouseModifiers(true), -108.f, 25},
      {"control: 1080 up is half", IMouseModifiers(true, false, false, true), -1080.f, 25},
      {"shift: 216 up is a tenth", IMouseModifiers(true, false, true), -216.f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IBKnobControl* knob = nullptr;
    CairoEditor editor(100, 100, [&](IGfx& g) {
      knob = new IBKnobControl(20.f, 20.f, g.LoadBitmap("gain.png", 49), 0, kVertical, 4.0);
      g.AttachControl(knob);
    });
    // Starting from 0 makes the expected frames depend on the drag alone, not on the parameter's
    // default.
    knob->SetValueFromPlugin(0.0);
    editor.gfx->OnMouseDown(Point(47, 47, c.mod));
    // The pointer's position stays the same and only the deltas carry the movement, split into ten
    // events that must add up to the whole drag.
    for (int i = 0; i < 10; ++i) editor.gfx->OnMouseDrag(Point(47, 47, c.mod, 0.f, c.dY / 10.f));
    editor.gfx->OnMouseUp(Point(47, 47, c.mod));
    editor.gfx->Tick();
    EXPECT_EQ(MismatchesWithFrame(*editor.gfx, "gain.png", 49, knob->GetRECT(), c.frame), 0);
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
    EXPECT_FALSE(editor.delegate.valueOutsideGesture);
  }
}

// A knob that turns its bitmap, in a square the turned bitmap fits in: the update icon's strip
// taken whole (12 × 48 units: a grey arrow above a teal one).
class TurningKnob : public IBKnobControl {
 public:
  TurningKnob(float x, float y, const IBitmap& bitmap) : IBKnobControl(x, y, bitmap, 0) {
    // The diagonal of 12 × 48 is about 49.5, so a square of 60 holds the bitmap at every angle. A
    // rectangle of the bitmap's own size would be too narrow once it turns.
    SetTargetAndDrawRECTs(IRect(x, y, x + 60.f, y + 60.f));
  }
  void Draw(IGfx& graphics) override { DrawRotatedKnobBitmap(graphics); }
};

// The angles run evenly from −130 to 130 degrees, that is −130 + 260 × value, so 0.25 gives −65.
// The angle is measured from the pixels, as the direction from the knob's centre to the middle of
// the teal ones.
TEST(BitmapKnobTest, ARotatingKnobTurnsItsBitmapWithTheValue) {
  struct Case {
    double value;
    double degrees;  // clockwise from upright
  };
  const Case cases[] = {{0.0, -130.0}, {0.25, -65.0}, {0.5, 0.0}, {1.0, 130.0}};
  // This must equal the number of cases, because the loops index them with it. The knob after the
  // last case is the disabled one.
  constexpr int kCount = 4;
  TurningKnob* knobs[kCount + 1] = {};
  CairoEditor editor(70 * (kCount + 1), 70, [&](IGfx& g) {
    g.AttachControl(new DrawingControl(IRect(0, 0, 70 * (kCount + 1), 70),
                                       [](IGfx& gfx, const IRect& r) { gfx.FillRect(ColorWhite, r); }));
    for (int i = 0; i <= kCount; ++i) {
      knobs[i] = new TurningKnob(5.f + 70.f * float(i), 5.f, g.LoadBitmap("iconupdateavailable.png", 1));
      g.AttachControl(knobs[i]);
    }
  });
  for (int i = 0; i < kCount; ++i) knobs[i]->SetValueFromPlugin(cases[i].value);
  // The last one upright and disabled: drawn with the control's blend.
  knobs[kCount]->SetValueFromPlugin(0.5);
  knobs[kCount]->SetDisabled(true);
  editor.gfx->Tick();
  editor.gfx->WritePng("bitmap_rotating_knob.png");
  const PixelSnapshot pixels = editor.gfx->Snapshot();
  // Teal is told from grey and white by green standing well above red. At a quarter of the
  // strength even a difference of 200 shrinks to 50 and no longer counts.
  auto isTeal = [](const Pixel& p) { return p.g - p.r > 60; };
  for (int i = 0; i <= kCount; ++i) {
    SCOPED_TRACE(i);
    const IRect r = knobs[i]->GetRECT();
    double sx = 0, sy = 0;
    int teal = 0, darkest = 255;
    for (int y = int(r.T * kScreenScale); y < int(r.B * kScreenScale); ++y) {
      for (int x = int(r.L * kScreenScale); x < int(r.R * kScreenScale); ++x) {
        const Pixel p = pixels.At(x, y);
        darkest = std::min(darkest, p.r);
        if (!isTeal(p)) continue;
        ++teal;
        // Offsets are summed in editor units from the knob's centre, with y growing downwards.
        // Divided by the count, they give the middle of the teal arrow.
        sx += x / kScreenScale - r.MW();
        sy += y / kScreenScale - r.MH();
      }
    }
    // The disabled knob has no entry among the cases, so it must leave the loop before the angle
    // check.
    if (i == kCount) {
      // A quarter of the strength over white: no deep teal, nothing dark.
      EXPECT_EQ(teal, 0);
      EXPECT_GT(darkest, 150);
      continue;
    }
    // The count is a divisor below, and a handful of stray pixels would give no usable direction,
    // so the test stops here if there are too few.
    ASSERT_GT(teal, 20);
    EXPECT_LT(darkest, 150);
    // The teal arrow lies below the centre when upright; it turns with the knob (clockwise
    // on screen: below goes to the left for positive angles).
    const double degrees = std::atan2(-(sx / teal), sy / teal) * 180.0 / 3.14159265358979;
    // An arrow straight below the centre gives 0 degrees, and one straight to its left gives 90.
    EXPECT_NEAR(degrees, cases[i].degrees, 6.0);
  }
}

// The load call passes 1, yet the knob is expected to hold the strip of scale 2 in the open
// editor, and that of scale 1 after the screen scale changes. Name and frame count stay with the
// bitmap.
TEST(BitmapControlsTest, RescaleTakesTheStripForTheScreenScale) {
  IBKnobControl* knob = nullptr;
  CairoEditor editor(100, 100, [&](IGfx& g) {
    knob = new IBKnobControl(0.f, 0.f, g.LoadBitmap("mix.png", 21, false, 1), 0);
    g.AttachControl(knob);
  });
  ASSERT_TRUE(knob->GetBitmap().IsValid());
  EXPECT_FLOAT_EQ(knob->GetBitmap().GetAPIBitmap()->GetScale(), 2.f);
  EXPECT_STREQ(knob->GetBitmap().GetResourceName(), "mix.png");
  EXPECT_EQ(knob->GetBitmap().N(), 21);
  editor.gfx->SetScreenScale(1.f);
  EXPECT_FLOAT_EQ(knob->GetBitmap().GetAPIBitmap()->GetScale(), 1.f);
}

// A handle frame is 16 × 16, and the handle travels the track's length less the handle size.
// Vertically, value 0 puts its top at 110 − 32 = 78 and value 1 at 10. Horizontally, 0.5 puts its
// left edge at 10 + 0.5 × (200 − 16) = 102.
TEST(BitmapSliderTest, TrackAndHandleGeometry) {
  const IBitmap handle(nullptr, 16, 32, 2, false, "handle");
  ControlsEditor editor([](IGfx&) {});
  auto* vertical = new IBSliderControl(10.f, 10.f, 100.f, handle, IBitmap(), 0, kVertical);
  auto* horizontal = new IBSliderControl(10.f, 200.f, 200.f, handle, IBitmap(), 1, kHorizontal);
  auto* tracked = new IBSliderControl(IRect(300, 0, 340, 100), handle,
                                      IBitmap(reinterpret_cast<APIBitmap*>(&editor), 20, 80, 1, false, "track"),
                                      2, kVertical);
  editor.Gfx().AttachControl(vertical);
  editor.Gfx().AttachControl(horizontal);
  EXPECT_EQ(vertical->GetRECT(), IRect(10, 10, 26, 110));
  EXPECT_FLOAT_EQ(vertical->GetHandleSize(), 32.f);
  EXPECT_EQ(vertical->GetTrackBounds(), IRect(10, 10, 26, 110));
  EXPECT_EQ(vertical->GetHandleBounds(0.0), IRect(10, 78, 26, 94));
  EXPECT_EQ(vertical->GetHandleBounds(1.0), IRect(10, 10, 26, 26));
  EXPECT_EQ(horizontal->GetRECT(), IRect(10, 200, 210, 232));
  EXPECT_FLOAT_EQ(horizontal->GetHandleSize(), 16.f);
  EXPECT_EQ(horizontal->GetTrackBounds(), IRect(10, 200, 210, 232));
  EXPECT_EQ(horizontal->GetHandleBounds(0.5), IRect(102, 200, 118, 216));
  // This slider is not attached to the editor, so the test calls OnResize itself and deletes the
  // slider afterwards. The 20 × 80 track is centred in 40 × 100, which leaves 10 on each side.
  tracked->OnResize();
  EXPECT_EQ(tracked->GetTrackBounds(), IRect(310, 10, 330, 90));
  delete tracked;
  // A press jumps to the pointer; the handle follows.
  editor.Press(18, 60);
  editor.Release(18, 60);
  // The press lies 50 units down a track of 100, so the value is 0.5 and the handle's top is at 10
  // + 0.5 × 68 = 44.
  EXPECT_NEAR(vertical->GetValue(), 0.5, 1e-3);
  EXPECT_EQ(vertical->GetHandleBounds(), IRect(10, 44, 26, 60));
}

TEST(BitmapTextTest, EmptyTextDrawsNothing) {
  IBTextControl* text = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    text = new IBTextControl(IRect(0, 0, 100, 20), IBitmap(nullptr, 96, 12, 1, false, "font"), DefaultTextStyle,
                             "", 6, 12, 0, false, true, kBlendAdd);
    g.AttachControl(text);
  });
  EXPECT_EQ(text->GetBlend()->mMethod, kBlendAdd);
  EXPECT_TRUE(text->GetIgnoreMouse());
  // Draws recorded before this point are dropped, so the list holds only what the direct call to
  // Draw adds.
  editor.Gfx().draws.clear();
  text->Draw(editor.Gfx());
  EXPECT_TRUE(editor.Gfx().draws.empty());
  // A text that was set and then cleared must read as an empty string again.
  text->SetStr("AB");
  text->ClearStr();
  EXPECT_STREQ(text->GetStr(), "");
}

}  // namespace
}  // namespace gfxtest
