// Resizing within limits, draw scale times screen scale, and resizing by dragging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_editor.h"

namespace gfxtest {
namespace {

// NaN makes every ordered comparison false, so a range check written as "below the minimum or
// above the maximum" lets it through. The tests use it to cover that path.
const float kNaNf = std::numeric_limits<float>::quiet_NaN();

struct ResizeCase {
  const char* what;
  int width, height;
  float scale;
  // True applies the limits to the unscaled size: 1000 at scale 2 is cut to 840 and the window
  // becomes 1680 wide. False applies them to size times scale: 800 at scale 2 is 1600, cut to 840,
  // which leaves a width of 420.
  bool editorUnits;
  int expectW, expectH;
  float expectScale;
  // The comparison also fixes the order, the delegate before the platform. Empty means that
  // neither may be asked.
  Log expectLog;  // what the delegate and platform were asked
};

TEST(ResizeTest, LimitsAndScales) {
  // The scale is held to 0.5 to 2.0 here, so 0.1 becomes 0.5 and 420 by 400 asks for a 210 by 200
  // window.
  const ResizeCase cases[] = {
      {"clamped to the limits and the initial scale's range", 1000, 100, 3.0f, true, 840, 200, 2.0f,
       {"resize 1680x400", "platform resize true"}},
      {"unchanged values do nothing", 420, 400, 1.0f, true, 420, 400, 1.0f, {}},
      {"a smaller scale", 420, 400, 0.1f, true, 420, 400, 0.5f, {"resize 210x200", "platform resize true"}},
      {"a plain resize", 600, 560, 1.5f, true, 600, 560, 1.5f, {"resize 900x840", "platform resize true"}},
      {"limits on the scaled size", 800, 800, 2.0f, false, 420, 400, 2.0f,
       {"resize 840x800", "platform resize true"}},
      {"a scale that is not a number keeps the scale", 500, 400, kNaNf, true, 500, 400, 1.0f,
       {"resize 500x400", "platform resize true"}},
      {"negative sizes are clamped", -5, -5, 1.0f, true, 210, 200, 1.0f,
       {"resize 210x200", "platform resize true"}},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh editor for each case, because size, scale and log would otherwise carry over into
    // the next.
    TestEditor editor;
    RecordingGfx& g = editor.Gfx();
    g.Resize(c.width, c.height, c.scale, false, c.editorUnits);
    EXPECT_EQ(g.Width(), c.expectW);
    EXPECT_EQ(g.Height(), c.expectH);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.expectScale);
    EXPECT_EQ(editor.delegate.log, c.expectLog);
  }
}

TEST(ResizeTest, ResizeReleasesCapturesRedrawsAndLaysOutWhenAsked) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  int layouts = 0;
  // Installed after the editor is set up, so only layouts from here on are counted.
  editor.delegate.SetLayoutFunc([&](IGfx*) { ++layouts; });
  g.SetLayoutOnResize(true);
  g.OnMouseDown(Point(20, 20));
  // Without this the dirty check below could pass because of the press and not the resize.
  g.SetAllControlsClean();
  const int surfaces = g.drawResizes;
  g.Resize(500, 450, 1.25f, true);
  EXPECT_FALSE(g.IsCapturing());
  EXPECT_TRUE(editor["A"]->IsDirty());
  EXPECT_EQ(g.drawResizes, surfaces + 1);
  EXPECT_EQ(layouts, 1);
  // The press lost its capture, so its gesture ended with it.
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  // 500 times 1.25 is 625. 450 times 1.25 is 562.5, and the half unit is dropped.
  EXPECT_EQ(g.WindowWidth(), 625);
  EXPECT_EQ(g.WindowHeight(), 562);
}

TEST(ResizeTest, ScaleLimitsCanBeSet) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  EXPECT_FLOAT_EQ(g.GetMinScale(), 0.5f);
  EXPECT_FLOAT_EQ(g.GetMaxScale(), 2.0f);
  EXPECT_TRUE(g.SetScaleLimits(0.5f, 3.0f));
  g.Resize(420, 400, 3.0f, true);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 3.0f);
  // A zero minimum, a reversed pair and NaN are each refused, and the last check shows that the
  // earlier maximum of 3 survives them.
  EXPECT_FALSE(g.SetScaleLimits(0.f, 3.f));
  EXPECT_FALSE(g.SetScaleLimits(2.f, 1.f));
  EXPECT_FALSE(g.SetScaleLimits(kNaNf, 1.f));
  EXPECT_FLOAT_EQ(g.GetMaxScale(), 3.0f);
}

TEST(ResizeTest, ScreenScaleMultipliesTheWindowSize) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.OnMouseDown(Point(20, 20));
  g.SetScreenScale(2.f);
  EXPECT_FLOAT_EQ(g.GetTotalScale(), 2.f);
  EXPECT_TRUE(g.IsCapturing());  // screen scale changes keep captures
  g.OnMouseUp(Point(20, 20));
  g.Resize(420, 400, 1.5f, true);
  EXPECT_FLOAT_EQ(g.GetTotalScale(), 3.f);
  const Log expected{"resize 840x800 platform", "platform resize true"};
  // The first three entries come from the press, and the next two from the change of screen scale.
  // The later resize is read from the end of the log, so what the release writes in between does
  // not matter.
  EXPECT_EQ(Log(editor.delegate.log.begin() + 3, editor.delegate.log.begin() + 5), expected);
  EXPECT_EQ(editor.delegate.log.back(), "platform resize true");
  EXPECT_EQ(editor.delegate.log[editor.delegate.log.size() - 2], "resize 1260x1200 platform");
  g.SetScreenScale(0.f);  // refused
  g.SetScreenScale(kNaNf);
  EXPECT_FLOAT_EQ(g.GetScreenScale(), 2.f);
}

struct DragCase {
  const char* what;
  // A plain int, so that the table can also pass a value that is neither of the two named modes.
  int mode;
  float pressX, pressY, dragX, dragY;
  int expectW, expectH;
  float expectScale;
};

TEST(ResizeTest, DraggingTheCornerResizer) {
  // Scale mode divides the pointer position by the press position: 800/400 is 2 and 418/380 is
  // 1.1, so 1.1 wins. Size mode drops fractions, 300.7 to 300. Converting 1e30 to int is undefined
  // in C++, so clamping has to come before the conversion.
  const DragCase cases[] = {
      {"scale mode follows the pointer's distance", IGfx::kResizerModeScale, 400, 380, 600, 570, 420,
       400, 1.5f},
      {"scale mode takes the smaller ratio", IGfx::kResizerModeScale, 400, 380, 800, 418, 420, 400,
       1.1f},
      {"size mode takes whole units", IGfx::kResizerModeSize, 410, 390, 300.7f, 250.2f, 300, 250,
       1.0f},
      {"size mode clamps to the limits", IGfx::kResizerModeSize, 410, 390, 5000, 1, 840, 200, 1.0f},
      {"another mode does nothing", 2, 410, 390, 600, 570, 420, 400, 1.0f},
      {"size mode takes positions beyond any screen", IGfx::kResizerModeSize, 410, 390, 1e30f,
       -1e30f, 840, 200, 1.0f},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor editor;
    RecordingGfx& g = editor.Gfx();
    auto* resizer = new TestCornerResizer(IRect(390, 370, 420, 400));
    g.AttachCornerResizer(resizer, c.mode);
    const int rescales = resizer->rescales;
    g.OnMouseDown(Point(c.pressX, c.pressY));
    EXPECT_TRUE(g.IsDragResizing());
    g.OnMouseDrag(Point(c.dragX, c.dragY, IMouseModifiers(true), 1, 1));
    // Cleaned between drag and release, so the dirty check below can only be met by the release.
    g.SetAllControlsClean();
    g.OnMouseUp(Point(c.dragX, c.dragY));
    EXPECT_FALSE(g.IsDragResizing());
    EXPECT_EQ(g.Width(), c.expectW);
    EXPECT_EQ(g.Height(), c.expectH);
    EXPECT_NEAR(g.GetDrawScale(), c.expectScale, 1e-5);
    EXPECT_TRUE(editor["A"]->IsDirty());  // the release redraws in every mode
    EXPECT_GE(resizer->rescales, rescales + (c.mode == IGfx::kResizerModeScale ? 1 : 0));
  }
}

TEST(ResizeTest, DragResizeFromTheWindowEdgeKeepsTheScale) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.AttachCornerResizer(new TestCornerResizer(IRect(0, 0, 420, 400)));
  // A press at 0,0 gives no distance to divide by, so no ratio can be formed and the scale has to
  // stay at 1.
  g.OnMouseDown(Point(0, 0));
  g.OnMouseDrag(Point(100, 100, IMouseModifiers(true), 1, 1));
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.f);
  g.OnMouseUp(Point(100, 100));
}

}  // namespace
}  // namespace gfxtest
