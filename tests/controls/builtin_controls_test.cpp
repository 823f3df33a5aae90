// The controls the graphics builds itself, on pixels through the cairo back end: the
// backgrounds (bitmap, pattern, SVG), the corner resizer in each of its states, the value
// bubble's placement, fade and choice of bubble, and the frame-rate display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/IBuiltInControls.h"
#include "controls_cairo_support.h"
#include "platform_test.h"
#ifndef _WIN32
#include "platform/win32/standin_test.h"
#endif

namespace gfxtest {
namespace {

// Arguments run alpha, red, green, blue. The grey level 100 also enters the blending sum in the
// fade test, so changing it changes that expected pixel.
constexpr IColor kGround(255, 100, 100, 100);

// An opaque ground under everything, so each redraw starts from the same pixels.
IControl* Ground(float w, float h) {
  return new DrawingControl(IRect(0, 0, w, h), [](IGfx& g, const IRect& r) { g.FillRect(kGround, r); });
}

// The pixel under an editor point (the editor draws at screen scale 2).
Pixel At(const CairoEditor& editor, float x, float y) {
  // The casts cut towards zero: 12.25 becomes device pixel 24 and 12.5 becomes 25. A step of half
  // a unit therefore moves exactly one device pixel.
  return editor.gfx->At(int(x * kScreenScale), int(y * kScreenScale));
}

// One level of difference per channel is allowed for rounding in the blend. Alpha is not compared.
bool Shows(const Pixel& p, const IColor& c) {
  return std::abs(p.r - c.R) <= 1 && std::abs(p.g - c.G) <= 1 && std::abs(p.b - c.B) <= 1;
}

// ---- Backgrounds ----

TEST(BackgroundTest, BitmapGoesToTheFrontAndDrawsItsFrame) {
  CairoEditor editor(420, 400, [](IGfx& g) {
    g.AttachControl(Ground(50, 50));
    // Attached after the ground, yet expected at index 0: the background has to be inserted in
    // front of the existing controls, so that they draw over it.
    g.AttachBackgroundBitmap("background.png");
  });
  IGfx& g = *editor.gfx;
  ASSERT_EQ(g.NControls(), 2);
  auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  const IBitmap& bitmap = background->GetBitmap();
  ASSERT_TRUE(bitmap.IsValid());
  EXPECT_EQ(background->GetRECT(), IRect(0, 0, float(bitmap.FW()), float(bitmap.FH())));
  EXPECT_EQ(background->GetParamIdx(), -1);
  EXPECT_EQ(background->GetBlend()->mWeight, 1.f);
  // The bitmap of the screen scale (2x strips at screen scale 2).
  EXPECT_EQ(bitmap.GetAPIBitmap()->GetScale(), 2.f);
  editor.gfx->Tick();
  editor.gfx->WritePng("builtin_background_bitmap.png");

  TestDelegate delegate;
  // A second graphics of the same size and scale draws the bitmap frame directly, without any
  // control. It gives the expected pixels, so no stored image is needed.
  CairoTestGfx reference(delegate, 420, 400, 1.f, kScreenScale);
  reference.PathTransformReset(true);
  reference.SetClipRegion(IRect(0, 0, 420, 400));
  reference.DrawBitmapFrame(reference.LoadBitmap("background.png", 1), background->GetRECT(), 1);
  const PixelSnapshot drawn = editor.gfx->Snapshot();
  const PixelSnapshot expected = reference.Snapshot();
  int mismatches = 0;
  // The ground covers 50 x 50 units, which is 100 x 100 device pixels at scale 2. Starting at 120
  // keeps clear of it, and the limits 800 and 840 are the editor's 400 and 420 units doubled.
  // Every seventh pixel each way is enough of a sample.
  for (int y = 120; y < 800; y += 7) {
    for (int x = 120; x < 840; x += 7) {
      const Pixel a = drawn.At(x, y);
      const Pixel b = expected.At(x, y);
      if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(BackgroundTest, PanelFillsTheEditorAndIgnoresTheMouse) {
  // Declared before the editor because the layout assigns it by reference while the editor is
  // being constructed.
  IControl* probe = nullptr;
  CairoEditor editor(200, 100, [&](IGfx& g) {
    probe = new DrawingControl(IRect(150, 60, 190, 90), [](IGfx& gfx, const IRect& r) {
      gfx.FillRect(ColorRed, r);
    });
    g.AttachControl(probe);
    g.AttachBackgroundPanel(IPattern(IColor(255, 30, 60, 90)));
  });
  IGfx& g = *editor.gfx;
  ASSERT_EQ(g.NControls(), 2);
  EXPECT_NE(dynamic_cast<IPanelControl*>(g.GetControl(0)), nullptr);
  EXPECT_EQ(g.GetControl(0)->GetRECT(), IRect(0, 0, 200, 100));
  EXPECT_TRUE(g.GetControl(0)->GetIgnoreMouse());
  EXPECT_EQ(g.GetControl(1), probe);
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(At(editor, 20, 20), IColor(255, 30, 60, 90)));
  EXPECT_TRUE(Shows(At(editor, 170, 75), ColorRed));  // drawn after the panel
  // The panel covers this point but ignores the mouse, so the hit test finds no control at all
  // rather than the panel.
  EXPECT_EQ(g.GetMouseControl(20, 20, false), nullptr);
  EXPECT_EQ(g.GetMouseControl(170, 75, false), probe);
}

TEST(BackgroundTest, SvgFillsTheEditorThroughItsLayer) {
  CairoEditor editor(40, 20, [](IGfx& g) {
    g.AttachControl(Ground(40, 20));
    g.AttachBackgroundSVG("icon.svg");
  });
  IGfx& g = *editor.gfx;
  ASSERT_EQ(g.NControls(), 2);
  ASSERT_NE(dynamic_cast<ISVGControl*>(g.GetControl(0)), nullptr);
  EXPECT_EQ(g.GetControl(0)->GetRECT(), IRect(0, 0, 40, 20));
  // The background draws first, the ground over it; alone it shows the image.
  g.RemoveControl(1);
  editor.gfx->Tick();
  editor.gfx->WritePng("builtin_background_svg.png");
  EXPECT_TRUE(Shows(At(editor, 5, 10), ColorRed));    // the square, scaled to fit 2x
  EXPECT_TRUE(Shows(At(editor, 30, 10), ColorBlue));  // the circle's centre
  // Drawn again from the kept layer: the same pixels.
  g.SetAllControlsDirty();
  // Marking all controls dirty forces a full redraw without changing the image, so this frame must
  // match the first one.
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(At(editor, 5, 10), ColorRed));
  EXPECT_TRUE(Shows(At(editor, 30, 10), ColorBlue));
}

// ---- Corner resizer ----

constexpr IColor kNormal(255, 200, 0, 0);
constexpr IColor kOver(255, 0, 200, 0);
constexpr IColor kDrag(255, 0, 0, 200);

// An editor of 300 x 200 units whose resizer handle is 20 units wide, so at draw scale 1 the
// handle occupies 280 to 300 across and 180 to 200 down. The three state colours each use a
// different channel, so a pixel cannot pass for the wrong state or for the grey ground.
struct ResizerEditor : CairoEditor {
  explicit ResizerEditor(int mode = IGfx::kResizerModeSize)
      : CairoEditor(300, 200, [mode](IGfx& g) {
          g.AttachControl(Ground(300, 200));
          g.AttachCornerResizer(mode, false, kNormal, kOver, kDrag, 20.f);
        }) {}
  // Looked up again at each call, so the tests read the handle's rectangle as it stands after a
  // resize.
  ICornerResizerControl* Resizer() const { return gfx->GetCornerResizer(); }
  // A point deep in the handle's triangle.
  Pixel Handle() const { return At(*this, Resizer()->GetRECT().R - 2.f, Resizer()->GetRECT().B - 2.f); }
};

TEST(CornerResizerTest, PlacedInTheCornerKeepingItsSizeOnScreen) {
  ResizerEditor editor;
  EXPECT_EQ(editor.Resizer()->GetRECT(), IRect(280, 180, 300, 200));
  EXPECT_EQ(editor.Resizer()->GetInitialBounds(), IRect(0, 0, 300, 200));
  // At draw scale 2 the handle needs only 20 / 2 = 10 units to stay the same size on screen, so
  // its left edge moves from 280 to 290 while the corner stays at 300, 200.
  editor.gfx->Resize(300, 200, 2.f);
  EXPECT_EQ(editor.Resizer()->GetRECT(), IRect(290, 190, 300, 200));
  // Before its first rescale the handle sits one unit inside the corner.
  ICornerResizerControl fresh(IRect(0, 0, 300, 200), 20.f, kNormal, kOver, kDrag);
  // The 20-unit square from 280 to 300 is inset by one unit on each side: 281 to 299 across, 181
  // to 199 down.
  EXPECT_EQ(fresh.GetRECT(), IRect(281, 181, 299, 199));
}

TEST(CornerResizerTest, ColourFollowsHoverPressAndRelease) {
  ResizerEditor editor;
  IGfx& g = *editor.gfx;
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(editor.Handle(), kNormal));
  EXPECT_TRUE(Shows(At(editor, 282, 198), kNormal));  // the lower-left half is the handle
  EXPECT_TRUE(Shows(At(editor, 282, 182), kGround));  // the upper-left half is not

  // The cursor changes within the call, while the colour reaches the pixels only with the next
  // Tick. The same holds for the later steps of this test.
  g.OnMouseOver(295, 195, IMouseModifiers());
  EXPECT_EQ(g.GetCursorType(), kSizeNWSECursor);
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(editor.Handle(), kOver));

  // Pressed: the drag colour shows at once, before the first drag changes a size.
  g.OnMouseDown(Point(295, 195));
  EXPECT_TRUE(g.IsDragResizing());
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(editor.Handle(), kDrag));
  editor.gfx->WritePng("builtin_resizer_dragging.png");

  g.OnMouseUp(Point(295, 195));
  EXPECT_FALSE(g.IsDragResizing());
  editor.gfx->Tick();
  // The button came up at the point where it went down, still on the handle, so the colour falls
  // back to hover and not to normal.
  EXPECT_TRUE(Shows(editor.Handle(), kOver));

  g.OnMouseOut();
  EXPECT_EQ(g.GetCursorType(), kArrowCursor);
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(editor.Handle(), kNormal));
}

TEST(CornerResizerTest, LeavingRestoresTheCursorShownBefore) {
  ResizerEditor editor;
  IGfx& g = *editor.gfx;
  g.SetMouseCursor(kHandCursor);
  g.OnMouseOver(295, 195, IMouseModifiers());
  // Were the shape saved on each move, this second one would save the resize cursor itself, and
  // leaving would restore that instead of the hand.
  g.OnMouseOver(296, 196, IMouseModifiers());  // still over: the remembered shape stays
  EXPECT_EQ(g.GetCursorType(), kSizeNWSECursor);
  editor.Resizer()->OnMouseOut();
  EXPECT_EQ(g.GetCursorType(), kHandCursor);
}

TEST(CornerResizerTest, DragResizesAndDoubleClickRestoresTheInitialSize) {
  ResizerEditor editor(IGfx::kResizerModeSize);
  IGfx& g = *editor.gfx;
  g.OnMouseDown(Point(295, 195));
  // The new size is the pointer's position, 330 x 240, and not the old size plus the deltas, which
  // would give 335 x 245: the press was 5 units inside the corner.
  g.OnMouseDrag(Point(330, 240, IMouseModifiers(true), 35, 45));
  g.OnMouseUp(Point(330, 240));
  EXPECT_EQ(g.Width(), 330);
  EXPECT_EQ(g.Height(), 240);
  EXPECT_EQ(editor.Resizer()->GetRECT(), IRect(310, 220, 330, 240));

  // Changes the draw scale as well, so the double click has to restore both size and scale. At 1.5
  // the handle is about 13.3 units wide and starts near 316.7, 226.7, so the click at 325, 235
  // still lands on it.
  g.Resize(330, 240, 1.5f);
  g.OnMouseDoubleClick(325, 235, IMouseModifiers(true));
  EXPECT_EQ(g.Width(), 300);
  EXPECT_EQ(g.Height(), 200);
  EXPECT_EQ(g.GetDrawScale(), 1.f);
  EXPECT_EQ(editor.Resizer()->GetRECT(), IRect(280, 180, 300, 200));
}

// ---- Bubble ----

struct BubbleEditor : CairoEditor {
  // Attaches the ground, then the caller and a second control that draw nothing themselves, then
  // the wanted number of bubbles. The pixels therefore show only ground and bubble.
  BubbleEditor(const IRect& callerBounds, int bubbles = 1)
      : CairoEditor(300, 200, [callerBounds, bubbles, this](IGfx& g) {
          g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
          g.AttachControl(Ground(300, 200));
          caller = new DrawingControl(callerBounds, nullptr);
          other = new DrawingControl(IRect(0, 0, 20, 20), nullptr);
          g.AttachControl(caller);
          g.AttachControl(other);
          for (int i = 0; i < bubbles; ++i) g.AttachBubbleControl(DefaultTextStyle);
        }) {}
  IBubbleControl* Bubble(int i = 0) const { return gfx->GetBubbleControl(i); }
  // Set by the layout, which runs within the base's construction (so no initialisers here).
  IControl* caller;
  // Stands in for a new caller, and for a control that is left in place when another one is
  // removed.
  IControl* other;
};

// One call to show a bubble and the side its arrow must end up on. The expected edges are not
// stored: the test derives them from the point and the caller's bounds according to that side.
struct PlacementCase {
  const char* name;
  IRect callerBounds;
  float x, y;
  int direction;
  int arrowSide;
};

TEST(BubbleTest, PlacementBesideThePointOrFlipped) {
  const PlacementCase cases[] = {
      {"right of the point", IRect(50, 80, 100, 120), 100, 100, IBubbleControl::kHorizontal,
       IBubbleControl::kArrowLeft},
      {"at the right edge: to the caller's left", IRect(240, 80, 290, 120), 290, 100, IBubbleControl::kHorizontal,
       IBubbleControl::kArrowRight},
      {"above the point", IRect(100, 100, 160, 140), 130, 100, IBubbleControl::kVertical,
       IBubbleControl::kArrowBottom},
      {"near the top: below the caller", IRect(100, 10, 160, 40), 130, 10, IBubbleControl::kVertical,
       IBubbleControl::kArrowTop},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case, so neither the previous caller nor a running fade can affect the
    // placement.
    BubbleEditor editor(c.callerBounds);
    editor.gfx->ShowBubbleControl(editor.caller, c.x, c.y, "0.50 dB", c.direction);
    IBubbleControl* bubble = editor.Bubble();
    const IRect b = bubble->GetBubbleBounds();
    EXPECT_EQ(bubble->GetArrowSide(), c.arrowSide);
    EXPECT_GT(b.W(), 2 * 15.f);  // the text plus margins on both sides
    switch (c.arrowSide) {
      case IBubbleControl::kArrowLeft:
        EXPECT_FLOAT_EQ(b.L, c.x);
        EXPECT_FLOAT_EQ(b.MH(), c.y);
        break;
      case IBubbleControl::kArrowRight:
        // The point is at x = 290 in an editor 300 wide, and the bubble is more than 30 wide, so
        // it cannot fit on the right. Flipped, it ends at the caller's left edge, 240, and not at
        // the point, so it does not cover the caller.
        EXPECT_FLOAT_EQ(b.R, c.callerBounds.L);
        EXPECT_FLOAT_EQ(b.MH(), c.y);
        break;
      case IBubbleControl::kArrowBottom:
        EXPECT_FLOAT_EQ(b.B, c.y);
        EXPECT_FLOAT_EQ(b.MW(), c.x);
        break;
      default:
        // The point lies on the caller's top edge, so adding the caller's height gives its bottom
        // edge: 10 + 30 = 40.
        EXPECT_FLOAT_EQ(b.T, c.y + c.callerBounds.H());
        EXPECT_FLOAT_EQ(b.MW(), c.x);
        break;
    }
    EXPECT_EQ(bubble->GetRECT(), b);
    EXPECT_FALSE(bubble->IsHidden());
    // The state changes in the call itself; no frame has been drawn yet.
    EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kFadingIn);
    EXPECT_STREQ(bubble->GetBubbleText(), "0.50 dB");
  }
}

TEST(BubbleTest, MinimumContentRectangleWidensTheBubble) {
  BubbleEditor editor(IRect(50, 80, 100, 120));
  // The single digit is smaller than the 80 x 40 minimum, so the minimum decides the size: 80 + 30
  // = 110 wide and 40 + 20 = 60 high.
  editor.gfx->ShowBubbleControl(editor.caller, 100, 100, "1", IBubbleControl::kHorizontal, IRect(0, 0, 80, 40));
  const IRect b = editor.Bubble()->GetBubbleBounds();
  EXPECT_FLOAT_EQ(b.W(), 80 + 2 * (5 + 10));
  EXPECT_FLOAT_EQ(b.H(), 40 + 2 * 10);
}

TEST(BubbleTest, WithoutBubblesNothingIsShown) {
  BubbleEditor editor(IRect(50, 80, 100, 120), 0);
  editor.gfx->ShowBubbleControl(editor.caller, 100, 100, "x");
  EXPECT_EQ(editor.gfx->NBubbleControls(), 0);
}

TEST(BubbleTest, ARemovedCallerIsForgotten) {
  BubbleEditor editor(IRect(50, 80, 100, 120));
  editor.gfx->ShowBubbleControl(editor.caller, 100, 100, "x");
  ASSERT_EQ(editor.Bubble()->GetCaller(), editor.caller);
  // The bubble keeps a pointer to its caller, so the removal has to clear it; otherwise the next
  // frame could ask a removed control whether it is held.
  editor.gfx->RemoveControl(editor.caller);
  EXPECT_EQ(editor.Bubble()->GetCaller(), nullptr);
  // A control shown next is a new caller: the bubble covers only its own rectangle again.
  editor.gfx->ShowBubbleControl(editor.other, 20, 10, "y");
  EXPECT_EQ(editor.Bubble()->GetCaller(), editor.other);
  EXPECT_EQ(editor.Bubble()->GetRECT(), editor.Bubble()->GetBubbleBounds());
  // Removing a control that is not the caller keeps it.
  editor.gfx->RemoveControl(0);  // the ground
  EXPECT_EQ(editor.Bubble()->GetCaller(), editor.other);
}

TEST(BubbleTest, MultiTouchBubblesTakeTurnsAndStayWithTheirTouch) {
  BubbleEditor editor(IRect(50, 80, 100, 120), 3);
  IGfx& g = *editor.gfx;
  g.EnableMultiTouch(true);
  editor.caller->SetWantsMultiTouch(true);
  // The bubble must be shown between press and release, because it takes its touch from the one
  // holding the caller at that moment. The ID stays with the bubble after the release, which is
  // what shownFor looks up.
  auto touch = [&](int64_t id) {
    IMouseModifiers mod(true);
    mod.touchID = id;
    g.OnMouseDown(Point(60, 90, mod));
    g.ShowBubbleControl(editor.caller, 100, 100, "t");
    g.OnMouseUp(Point(60, 90, mod));
  };
  // Gives the index of the bubble that belongs to a touch, or -1 if there is none.
  auto shownFor = [&](int64_t id) {
    for (int i = 0; i < g.NBubbleControls(); ++i) {
      if (g.GetBubbleControl(i)->GetTouchID() == intptr_t(id)) return i;
    }
    return -1;
  };
  touch(11);
  // Which bubble comes first is not assumed; the later checks count from it, modulo 3. If it were
  // 2, touch 12 would get bubble 0 and touch 13 bubble 1.
  const int first = shownFor(11);
  ASSERT_GE(first, 0);
  touch(12);
  touch(13);
  EXPECT_EQ(shownFor(12), (first + 1) % 3);
  EXPECT_EQ(shownFor(13), (first + 2) % 3);
  touch(14);  // the fourth wraps around to the first bubble
  EXPECT_EQ(shownFor(14), first);
  touch(13);  // a touch that has its bubble keeps it
  EXPECT_EQ(shownFor(13), (first + 2) % 3);

  // Held by two touches at once, or by none: no bubble.
  const IBubbleControl* before = g.GetBubbleControl(0);
  IMouseModifiers one(true), two(true);
  one.touchID = 21, two.touchID = 22;
  g.OnMouseDown(Point(60, 90, one));
  g.OnMouseDown(Point(61, 90, two));
  // Both touches are down on the caller, so no single one can own the bubble and neither ID may
  // appear on one.
  g.ShowBubbleControl(editor.caller, 100, 100, "two");
  EXPECT_EQ(shownFor(21), -1);
  EXPECT_EQ(shownFor(22), -1);
  EXPECT_EQ(g.GetBubbleControl(0), before);
}

// A control bound to a parameter whose action is one of the value bubbles.
struct ValueBubbleEditor : CairoEditor {
  // The tests using this editor never call ShowBubbleControl themselves: the control's action has
  // to do it when the value changes.
  ValueBubbleEditor(const IRect& bounds, int paramIdx, IControlFunction action)
      : CairoEditor(300, 200, [bounds, paramIdx, action, this](IGfx& g) {
          g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
          g.AttachControl(Ground(300, 200));
          control = new TestControl("valued", bounds, paramIdx, action);
          g.AttachControl(control);
          g.AttachBubbleControl(DefaultTextStyle);
        }) {}
  IBubbleControl* Bubble() const { return gfx->GetBubbleControl(0); }
  // Assigned by the layout during the base's construction. An initialiser here would run
  // afterwards and overwrite the pointer.
  TestControl* control;
};

TEST(BubbleTest, ValueActionsShowTheParameterBesideOrAboveTheControl) {
  struct Case {
    const char* what;
    IControlFunction action;
    int param;
    double value;
    const char* text;
    int arrowSide;
  };
  const Case cases[] = {
      {"horizontal: the value and its label", BubbleHorizontalAction, 0, 0.25, "25.0 dB", IBubbleControl::kArrowLeft},
      {"vertical", BubbleVerticalAction, 1, 0.75, "75.0 dB", IBubbleControl::kArrowBottom},
      {"a parameter without a label: no blank after the value", BubbleHorizontalAction, TestDelegate::kEnumParam,
       0.5, "Mid", IBubbleControl::kArrowLeft},
  };
  const IRect bounds(100, 90, 150, 130);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValueBubbleEditor editor(bounds, c.param, c.action);
    // Takes the normalised value: 0.25 reads as 25.0 on parameter 0, and 0.5 selects the middle
    // entry of the enumerated one.
    editor.control->SetValueFromUserInput(c.value, 0);
    IBubbleControl* bubble = editor.Bubble();
    EXPECT_EQ(bubble->GetCaller(), editor.control);
    EXPECT_STREQ(bubble->GetBubbleText(), c.text);
    EXPECT_EQ(bubble->GetArrowSide(), c.arrowSide);
    EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kFadingIn);
    const IRect b = bubble->GetBubbleBounds();
    // At least the 50 × 30 content, with the bubble's margins (5 + 10 across, 10 down).
    EXPECT_FLOAT_EQ(b.W(), 50.f + 2 * (5.f + 10.f));
    // Equality holds only while each text fits into the minimum content. A longer text would widen
    // the bubble and break these two checks.
    EXPECT_FLOAT_EQ(b.H(), 30.f + 2 * 10.f);
    if (c.arrowSide == IBubbleControl::kArrowLeft) {
      // The action picks the point itself: the middle of the control's right edge, here 150, 110.
      // The vertical one uses the middle of the top edge, 125, 90.
      EXPECT_FLOAT_EQ(b.L, bounds.R);
      EXPECT_FLOAT_EQ(b.MH(), bounds.MH());
    } else {
      EXPECT_FLOAT_EQ(b.B, bounds.T);
      EXPECT_FLOAT_EQ(b.MW(), bounds.MW());
    }
  }
  // An unbound control has no value to show.
  ValueBubbleEditor unbound(bounds, -1, BubbleHorizontalAction);
  // With parameter index -1 the action must leave before it shows anything, so the bubble has
  // neither a state nor a caller.
  unbound.control->SetDirty(true);
  EXPECT_EQ(unbound.Bubble()->GetFadeState(), IBubbleControl::kHidden);
  EXPECT_EQ(unbound.Bubble()->GetCaller(), nullptr);
}

// ---- Frame-rate display ----

struct FigureCase {
  // Selects which figures are formatted: the rate mode fills both lines, the other two only the
  // upper one.
  int mode;
  float frameTime;  // every sample; 0: nothing measured yet
  const char* upper;
  const char* lower;
};

TEST(FPSDisplayTest, FiguresPerModeAndNoRateBeforeTheFirstFrame) {
  // A frame of 0.02 s gives 1 / 0.02 = 50 FPS and 0.02 x 1000 = 20 ms. Without samples the rate
  // stays empty instead of dividing by zero. The percentage is printed as it was added, 0.5 and
  // not 50.
  const FigureCase cases[] = {
      {IFPSDisplayControl::kFPS, 0.f, "", "0.00 ms"},
      {IFPSDisplayControl::kFPS, 0.02f, "50.00 FPS", "20.00 ms"},
      {IFPSDisplayControl::kMilliseconds, 0.02f, "20.00 ms", ""},
      {IFPSDisplayControl::kPercentage, 0.5f, "0.5 %", ""},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.upper);
    IFPSDisplayControl display(IRect(10, 10, 210, 60), c.mode, "Frame Time");
    if (c.frameTime > 0.f) {
      // Fills the whole sample buffer with one value, so that no initial zero pulls the average
      // down.
      for (int i = 0; i < IFPSDisplayControl::kNumSamples; ++i) display.AddFrameTime(c.frameTime);
    }
    char upper[33], lower[33];
    display.FormatFigures(upper, lower, 33);
    EXPECT_STREQ(upper, c.upper);
    EXPECT_STREQ(lower, c.lower);
  }
}

TEST(FPSDisplayTest, ShownOnceClickedThroughItsModesAndRemoved) {
  CairoEditor editor(300, 200, [](IGfx& g) {
    g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    g.AttachControl(Ground(300, 200));
  });
  IGfx& g = *editor.gfx;
  g.ShowFPSDisplay(true);
  IFPSDisplayControl* display = g.GetFPSDisplay();
  ASSERT_NE(display, nullptr);
  g.ShowFPSDisplay(true);
  EXPECT_EQ(g.GetFPSDisplay(), display);
  EXPECT_EQ(display->GetRECT(), IRect(10, 10, 210, 60));
  EXPECT_STREQ(display->GetLabel(), "Frame Time");
  EXPECT_EQ(display->GetColor(kBG), ColorWhite);
  EXPECT_TRUE(display->IsDirty());

  // Drawn before any frame was timed, then with timed frames.
  editor.gfx->Tick();
  // The point is only two units inside the display's corner, so either the background or the
  // foreground colour is accepted.
  EXPECT_TRUE(Shows(At(editor, 12, 12), ColorWhite) || Shows(At(editor, 12, 12), display->GetColor(kFG)));
  // Alternates between 33 and 16 ms, starting with 33, so that the plot in the written image is
  // not a flat line.
  for (int i = 0; i < IFPSDisplayControl::kNumSamples; ++i) display->AddFrameTime(i % 2 ? 0.016f : 0.033f);
  editor.gfx->Tick();
  editor.gfx->WritePng("builtin_fps_display.png");
  EXPECT_TRUE(Shows(At(editor, 5, 5), kGround));

  // The display starts in the rate mode, so three clicks step through the other two and back to
  // it.
  const int modes[] = {IFPSDisplayControl::kMilliseconds, IFPSDisplayControl::kPercentage,
                       IFPSDisplayControl::kFPS};
  for (int mode : modes) {
    g.OnMouseDown(Point(100, 30));
    g.OnMouseUp(Point(100, 30));
    EXPECT_EQ(display->GetMode(), mode);
  }
  // Puts the pointer on the display first. Removing it must then clear the hovered control and its
  // index too, or the next mouse event would refer to a control that is gone.
  g.OnMouseOver(100, 30, IMouseModifiers());
  g.ShowFPSDisplay(false);
  EXPECT_EQ(g.GetFPSDisplay(), nullptr);
  EXPECT_EQ(g.GetMouseOverControl(), nullptr);
  EXPECT_EQ(g.GetMouseOverIdx(), -1);
  g.ShowFPSDisplay(false);
  EXPECT_EQ(g.GetFPSDisplay(), nullptr);
}

TEST(FPSDisplayTest, EachFrameAddsItsInterval) {
  CairoEditor editor(300, 200, [](IGfx& g) { g.AttachControl(Ground(300, 200)); });
  editor.gfx->ShowFPSDisplay(true);
  IFPSDisplayControl* display = editor.gfx->GetFPSDisplay();
  const int before = display->GetSampleIdx();
  editor.gfx->Tick();
  editor.gfx->Tick();
  // One sample for each Tick. The modulo covers an index that wraps at the end of the buffer.
  EXPECT_EQ(display->GetSampleIdx(), (before + 2) % IFPSDisplayControl::kNumSamples);
  EXPECT_GE(display->GetSample(display->GetSampleIdx()), 0.f);
}

#ifndef _WIN32
// The animation clock is the stand-in's performance counter, held and stepped here.
class BubbleFadeTest : public ::testing::Test {
 protected:
  // While the clock is held, time passes only through AdvanceClock, which makes the opacities
  // exact. The release belongs in TearDown because that also runs after a failed ASSERT.
  void SetUp() override { standin::HoldClock(true); }
  void TearDown() override { standin::HoldClock(false); }
  // Moves the clock before drawing: the fade is worked out during the frame, so the Tick has to
  // see the new time.
  void Step(BubbleEditor& editor, unsigned ms) {
    standin::AdvanceClock(ms);
    editor.gfx->Tick();
  }
};

TEST_F(BubbleFadeTest, FadesInHoldsWhileTheCallerIsHeldAndFadesOut) {
  BubbleEditor editor(IRect(50, 80, 100, 120));
  IGfx& g = *editor.gfx;
  IBubbleControl* bubble = editor.Bubble();
  const float max = bubble->GetMaxOpacity();
  EXPECT_FLOAT_EQ(max, 0.95f);
  g.OnMouseDown(Point(60, 90));  // the caller is held
  g.ShowBubbleControl(editor.caller, 100, 100, "0.50 dB");
  // The first frame starts the fade, so it must come before time is advanced; the following steps
  // count from here.
  Step(editor, 0);
  EXPECT_NEAR(bubble->GetOpacity(), 0.f, 0.01f);
  Step(editor, 100);
  // The fade takes 200 ms, so after 100 ms the opacity is half the maximum: 0.5 x 0.95 = 0.475.
  EXPECT_NEAR(bubble->GetOpacity(), 0.5f * max, 0.01f);
  // 101 and not 100, so that the total of 201 ms is past the end of the fade and not exactly on
  // it.
  Step(editor, 101);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
  EXPECT_FLOAT_EQ(bubble->GetOpacity(), max);
  editor.gfx->WritePng("builtin_bubble_shown.png");
  // The body is the fill colour over the ground at the bubble's opacity.
  const IRect b = bubble->GetBubbleBounds();
  // 13 units in is past the arrow on the left and before the text, which starts at 5 + 10 = 15.
  const Pixel body = At(editor, b.L + 13.f, b.MH());
  // White over the ground: 255 x 0.95 + 100 x 0.05 = 242.25 + 5, about 247.
  EXPECT_NEAR(body.r, 255 * max + 100 * (1 - max), 2);

  // Shown for at least a second, then for as long as the caller is held.
  Step(editor, 990);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
  // Five more checks add 1005 ms to the 990 already passed, far beyond the minimum second. Only
  // the held caller keeps the bubble up.
  for (int round = 0; round < 5; ++round) Step(editor, 201);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
  g.OnMouseUp(Point(60, 90));
  Step(editor, 201);  // the next check finds the caller released
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kFadingOut);
  Step(editor, 100);
  EXPECT_NEAR(bubble->GetOpacity(), 0.5f * max, 0.01f);
  Step(editor, 101);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kHidden);
  EXPECT_TRUE(bubble->IsHidden());
  EXPECT_EQ(bubble->GetOpacity(), 0.f);
  // Zero means that no touch owns the bubble, so a later one can take it.
  EXPECT_EQ(bubble->GetTouchID(), 0);
  // Hidden, the ground shows where the bubble was.
  g.SetAllControlsDirty();
  editor.gfx->Tick();
  EXPECT_TRUE(Shows(At(editor, b.L + 13.f, b.MH()), kGround));
}

TEST_F(BubbleFadeTest, ACallerNotHeldFadesOutAfterOneSecond) {
  BubbleEditor editor(IRect(50, 80, 100, 120));
  IBubbleControl* bubble = editor.Bubble();
  editor.gfx->ShowBubbleControl(editor.caller, 100, 100, "x");
  Step(editor, 0);
  Step(editor, 201);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
  Step(editor, 999);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
  // 999 + 2 = 1001 ms since the frame that completed the fade-in, just over the second.
  Step(editor, 2);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kFadingOut);
}

TEST_F(BubbleFadeTest, ACallerRemovedWhileShownLetsTheBubbleFadeOut) {
  BubbleEditor editor(IRect(50, 80, 100, 120));
  IGfx& g = *editor.gfx;
  IBubbleControl* bubble = editor.Bubble();
  g.OnMouseDown(Point(60, 90));
  g.ShowBubbleControl(editor.caller, 100, 100, "x");
  Step(editor, 0);
  Step(editor, 201);
  // The button is still down on the caller here. If the bubble went on treating it as held, it
  // would never fade out.
  g.RemoveControl(editor.caller);
  Step(editor, 1001);
  // After the minimum second, two steps of 201 ms leave room for the 200 ms fade-out to start and
  // finish.
  Step(editor, 201);
  Step(editor, 201);
  EXPECT_EQ(bubble->GetFadeState(), IBubbleControl::kHidden);
}

TEST_F(BubbleFadeTest, ValueBubblesOnPixels) {
  const IRect bounds(100, 90, 150, 130);
  struct Case {
    const char* png;
    IControlFunction action;
  };
  for (const Case& c : {Case{"builtin_value_bubble_horizontal.png", BubbleHorizontalAction},
                        Case{"builtin_value_bubble_vertical.png", BubbleVerticalAction}}) {
    SCOPED_TRACE(c.png);
    ValueBubbleEditor editor(bounds, 0, c.action);
    editor.control->SetValueFromUserInput(0.25, 0);
    // Step takes a BubbleEditor, so its two actions are written out here: one frame at time 0 to
    // start the fade, then one at 201 ms to complete it.
    standin::AdvanceClock(0);
    editor.gfx->Tick();
    standin::AdvanceClock(201);
    editor.gfx->Tick();
    IBubbleControl* bubble = editor.Bubble();
    ASSERT_EQ(bubble->GetFadeState(), IBubbleControl::kShown);
    editor.gfx->WritePng(c.png);
    // The bubble's white body, and the value's dark text inside it.
    const IRect b = bubble->GetBubbleBounds();
    const Pixel body = At(editor, b.L + 20.f, b.T + 12.f);
    EXPECT_GT(body.r, 240);
    int ink = 0;
    // The insets of 15 and 10 are the bubble's margins, so only the content area is counted and
    // neither arrow nor edge can pass for text. Steps of half a unit visit each device pixel once.
    for (float y = b.T + 10.f; y < b.B - 10.f; y += 0.5f) {
      for (float x = b.L + 15.f; x < b.R - 15.f; x += 0.5f) ink += At(editor, x, y).r < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 50);
  }
}
#endif

}  // namespace
}  // namespace gfxtest
