/*
 * Builds a host window with an editor inside it, injects input and reads back pixels for tests.
 * The constructor creates the host window but only registers the delegate's two callbacks, which
 * supply the graphics object and its controls; Open() sets the DPI and asks the delegate for the
 * editor. Mouse events and PNG dumps use the window Editor() returns, which is null while there is
 * no graphics object.
 */
#include "window_test_support.h"

#include <cairo.h>

#include <filesystem>

namespace gfxtest {
namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

int gAnchor = 0;

}  // namespace

std::string TestOutputPath(const std::string& name) {
  const std::string folder = std::string(TEST_OUTPUT_DIR);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + name;
}

// Pixels are stored row by row: in a 300-wide window, (20, 20) is index 20 * 300 + 20 = 6020.
// Outside the window the result is 0xFFFFFFFF, which no masked colour can equal.
uint32_t WindowRGB(HWND window, int x, int y) {
  platform_test::Pixels pixels = platform_test::ReadPixels(window);
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return 0xFFFFFFFF;
  return pixels.argb[size_t(y) * size_t(pixels.width) + size_t(x)] & 0xFFFFFF;
}

WindowFixture::WindowFixture(int osVersion, int framesPerSecond, float scale, bool reset)
    : fps(framesPerSecond), drawScale(scale) {
  if (reset) {
    platform_test::Reset();
    platform_test::TakeLog();
    // Without `reset` this is skipped, so hasOsVersion keeps its default of true.
    hasOsVersion = platform_test::Set(platform_test::Setting::OsVersion, osVersion);
  }
  module = platform_test::ModuleOf(&gAnchor);
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProc;
  hostClass.hInstance = module;
  hostClass.lpszClassName = "TestHostWindow";
  RegisterClassA(&hostClass);
  host = CreateWindowExA(0, "TestHostWindow", "Host", WS_VISIBLE, 100, 50, 1200, 900, nullptr, nullptr, module,
                         nullptr);
  delegate.SetMakeGraphicsFunc([this]() -> IGfx* {
    auto* graphics = new IGfxWin(delegate, 300, 200, fps, drawScale);
    graphics->SetPlatformModule(module);
    return graphics;
  });
  delegate.SetLayoutFunc([this](IGfx* g) {
    // A repeated layout call must not attach a second set of controls.
    if (g->NControls() > 0) return;
    g->EnableMouseOver(hover);
    g->AttachControl(new Swatch("bg", IRect(0, 0, 300, 200), IColor(255, 230, 230, 230)));
    red = new Swatch("red", IRect(10, 10, 110, 60), IColor(255, 220, 30, 30), 0);
    blue = new Swatch("blue", IRect(150, 100, 250, 180), IColor(255, 30, 30, 220), 1);
    mode = new Swatch("mode", IRect(10, 120, 60, 170), IColor(255, 30, 160, 30), TestDelegate::kEnumParam);
    for (Swatch* s : {red, blue, mode}) {
      s->log = &delegate.log;
      g->AttachControl(s);
    }
    // The background was attached first, so it is control 0 and the cast holds.
    static_cast<Swatch*>(g->GetControl(0))->logOverOut = false;
  });
}

// The editor goes before its parent window, and the class last, since Windows refuses to
// unregister a class that still has windows.
WindowFixture::~WindowFixture() {
  Close();
  if (host) DestroyWindow(host);
  UnregisterClassA("TestHostWindow", module);
}

HWND WindowFixture::Open(int dpi) {
  platform_test::Set(platform_test::Setting::WindowDpi, dpi, host);
  delegate.OpenWindow(host);
  return Editor();
}

void WindowFixture::Close() { delegate.CloseWindow(); }

bool WindowFixture::Mouse(platform_test::InputEvent::Kind kind, int x, int y, int button) {
  platform_test::InputEvent event{};
  event.kind = kind;
  event.window = Editor();
  event.x = x;
  event.y = y;
  event.button = button;
  return platform_test::Input(event);
}

bool WindowFixture::Key(platform_test::InputEvent::Kind kind, UINT key) {
  platform_test::InputEvent event{};
  event.kind = kind;
  event.key = key;
  return platform_test::Input(event);
}

void WindowFixture::WritePng(const std::string& name) const {
  platform_test::Pixels pixels = platform_test::ReadPixels(Editor());
  if (pixels.width == 0) return;
  // Cairo draws on this memory without copying it, so `pixels` must outlive the surface.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.argb.data()), CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
      pixels.width * 4);
  cairo_surface_write_to_png(surface, TestOutputPath(name).c_str());
  cairo_surface_destroy(surface);
}

}  // namespace gfxtest
