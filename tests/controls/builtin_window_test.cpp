// The built-in controls in an editor window on the stand-in, driven by injected input and
// read back from the window's pixels: the corner resizer's cursor, colours and drag, and
// the frame-rate display stepped by clicks.
#include <gtest/gtest.h>

#include "controls/IBuiltInControls.h"
#include "window_test_support.h"

namespace gfxtest {
namespace {

using Kind = standin::InputEvent::Kind;

constexpr uint32_t kNormalRGB = 0xC80000, kOverRGB = 0x00C800, kDragRGB = 0x0000C8;

// An editor of 300 x 200 units at 96 dpi with a grey ground and the standard resizer.
struct ResizerWindow {
  explicit ResizerWindow(int mode) {
    f.delegate.SetLayoutFunc([mode](IGfx* g) {
      if (g->NControls() > 0) return;
      g->AttachControl(new Swatch("bg", IRect(0, 0, 300, 200), IColor(255, 100, 100, 100)));
      g->AttachCornerResizer(mode, false, IColor(255, 200, 0, 0), IColor(255, 0, 200, 0), IColor(255, 0, 0, 200),
                             20.f);
    });
    f.Open();
    f.Pump(20);
  }
  // The colour deep in the handle's triangle, at the window's bottom-right.
  uint32_t Handle() {
    RECT r;
    GetClientRect(f.Editor(), &r);
    return WindowRGB(f.Editor(), r.right - 3, r.bottom - 3);
  }
  WindowFixture f;
};

std::vector<long> CursorShapes() {
  std::vector<long> shapes;
  for (const standin::Event& e : standin::TakeLog()) {
    if (e.kind == "Cursor") shapes.push_back(e.value);
  }
  return shapes;
}

TEST(BuiltInWindowTest, ResizerShowsItsStatesAndDragsTheWindowLarger) {
  ResizerWindow w(IGfx::kResizerModeSize);
  WindowFixture& f = w.f;
  EXPECT_EQ(w.Handle(), kNormalRGB);
  standin::TakeLog();

  f.Mouse(Kind::Move, 295, 195);
  f.Pump(20);
  EXPECT_EQ(w.Handle(), kOverRGB);
  const std::vector<long> over = CursorShapes();
  ASSERT_FALSE(over.empty());
  EXPECT_EQ(over.back(), 32642);  // north-west to south-east

  f.Mouse(Kind::Press, 295, 195);
  f.Pump(20);
  EXPECT_EQ(w.Handle(), kDragRGB);  // before any size changed
  f.WritePng("builtin_window_resizer_pressed.png");

  f.Mouse(Kind::Move, 315, 215);
  f.Pump(40);
  RECT r;
  GetClientRect(f.Editor(), &r);
  EXPECT_EQ(r.right, 315);
  EXPECT_EQ(r.bottom, 215);
  EXPECT_EQ(w.Handle(), kDragRGB);
  f.WritePng("builtin_window_resizer_dragged.png");

  f.Mouse(Kind::Release, 315, 215);
  f.Pump(40);
  EXPECT_EQ(GetCapture(), nullptr);
  // The pointer is now just past the grown window's last pixel: no longer over the handle.
  EXPECT_EQ(w.Handle(), kNormalRGB);

  // A double click brings back the initial size.
  f.Mouse(Kind::Press, 312, 212);
  f.Mouse(Kind::Release, 312, 212);
  f.Mouse(Kind::Press, 312, 212);
  f.Mouse(Kind::Release, 312, 212);
  f.Pump(40);
  GetClientRect(f.Editor(), &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
}

TEST(BuiltInWindowTest, FrameRateDisplayStepsItsModeOnClicks) {
  WindowFixture f;
  f.Open();
  f.Pump(20);
  ASSERT_TRUE(f.Gfx()->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  f.Gfx()->ShowFPSDisplay(true);
  f.Pump(40);
  IFPSDisplayControl* display = f.Gfx()->GetFPSDisplay();
  ASSERT_NE(display, nullptr);
  // The display covers the controls beneath it: white between its frame and its plot.
  EXPECT_EQ(WindowRGB(f.Editor(), 11, 30), 0xFFFFFFu);
  f.WritePng("builtin_window_fps.png");
  const int modes[] = {IFPSDisplayControl::kMilliseconds, IFPSDisplayControl::kPercentage,
                       IFPSDisplayControl::kFPS};
  int click = 0;
  for (int mode : modes) {
    // Apart in time, so no two clicks make a double click.
    f.Mouse(Kind::Press, 150, 30);
    f.Mouse(Kind::Release, 150, 30);
    f.Pump(600);
    EXPECT_EQ(display->GetMode(), mode) << "click " << ++click;
  }
  f.Gfx()->ShowFPSDisplay(false);
  f.Pump(40);
  EXPECT_EQ(f.Gfx()->GetFPSDisplay(), nullptr);
  EXPECT_EQ(WindowRGB(f.Editor(), 11, 30), 0xDC1E1Eu);  // the red control beneath again
}

}  // namespace
}  // namespace gfxtest
