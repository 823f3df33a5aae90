// An editor opened as a host opens one: a host window, the delegate's make-graphics
// function giving the Windows graphics object, and a few coloured controls that log events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/IGfxWin.h"
#include "platform_test.h"
#include "recording_gfx.h"

namespace gfxtest {

using plugfw::gfx::IGfxWin;

// A control that fills its rectangle and logs what it receives.
class Swatch : public TestControl {
 public:
  Swatch(const char* name, const IRect& bounds, const IColor& color, int param = -1)
      : TestControl(name, bounds, param), mColor(color) {}
  void Draw(IGfx& graphics) override {
    graphics.FillRect(mColor, GetRECT());
    ++draws;
    TestControl::Draw(graphics);
  }
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override {
    TestControl::OnMouseDown(x, y, mod);
    if (hidesCursor && GetUI()) GetUI()->HideMouseCursor(true, true);
  }
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override {
    TestControl::OnMouseUp(x, y, mod);
    if (hidesCursor && GetUI()) GetUI()->HideMouseCursor(false, true);
  }
  int draws = 0;
  bool hidesCursor = false;

 private:
  IColor mColor;
};

// A host window (top-level, at screen position 100, 50) and an editor of 300 x 200 units:
// background, "red" at (10,10,110,60) on parameter 0, "blue" at (150,100,250,180) on
// parameter 1, "mode" at (10,120,60,170) on the enum parameter.
class WindowFixture {
 public:
  // `reset` starts from a fresh platform state (false for a second editor beside a first).
  // On Windows the OS version is the system's: Open() finds out whether the test can run.
  explicit WindowFixture(int osVersion = 601, int fps = 60, float drawScale = 1.f, bool reset = true);
  ~WindowFixture();

  // Opens the editor in the host window at the host window's DPI.
  HWND Open(int dpi = 96);
  void Close();
  IGfxWin* Gfx() const { return static_cast<IGfxWin*>(delegate.GetGraphics()); }
  HWND Editor() const { return Gfx() ? static_cast<HWND>(Gfx()->GetWindow()) : nullptr; }
  // Runs the UI thread's loop for the milliseconds (the stand-in's clock, or real time).
  int Pump(unsigned ms = 0) { return platform_test::Pump(ms); }
  // Injected input at a pixel of the editor window.
  bool Mouse(platform_test::InputEvent::Kind kind, int x, int y, int button = 0);
  bool Key(platform_test::InputEvent::Kind kind, UINT key);
  // Whether the system has the OS version the fixture was made for (always on the stand-in).
  bool HasOsVersion() const { return hasOsVersion; }
  // Pumps (real time) until the condition holds or the seconds pass. The default only catches
  // a hang: a busy machine may take long before a thread's tick or post arrives.
  template <typename Condition>
  bool PumpUntil(Condition condition, double seconds = 60.0);
  void WritePng(const std::string& name) const;

  TestDelegate delegate;
  HWND host = nullptr;
  HMODULE module = nullptr;
  Swatch* red = nullptr;
  Swatch* blue = nullptr;
  Swatch* mode = nullptr;
  int fps;
  float drawScale;
  bool hover = false;  // mouse-over handling
  bool hasOsVersion = true;
};

// Skips a test whose fixture asked for an OS version this system does not report.
#define WINDOW_TEST_REQUIRE_OS_VERSION(fixture) PLATFORM_TEST_REQUIRE_SYSTEM((fixture).HasOsVersion(), "OS version")

template <typename Condition>
bool WindowFixture::PumpUntil(Condition condition, double seconds) {
  for (int i = 0; i < int(seconds * 200); ++i) {
    Pump(0);
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

std::string TestOutputPath(const std::string& name);
// 0xRRGGBB of a pixel of the window as it shows.
uint32_t WindowRGB(HWND window, int x, int y);

}  // namespace gfxtest
