// The effect's editor opened as a host opens it: the effect on the stand-in wrapper, a
// stand-in host window, the editor's own Windows graphics object, input injected at editor
// units and the window's pixels read back.
#pragma once

#include <cairo.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "effect_test_support.h"
#include "graphics/IGfx.h"
#include "platform/win32/standin_test.h"

namespace editor_test {

using P = OmbrelV2nogpu;
using plugfw::gfx::IControl;
using plugfw::gfx::IGfx;
using plugfw::gfx::IRect;

inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline std::string OutputPath(const std::string& name) {
  const std::string folder = TEST_OUTPUT_DIR;
  mkdir(std::string(folder).substr(0, folder.rfind('/')).c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  return folder + "/" + name;
}

class EditorFixture {
 public:
  // A fresh stand-in, the effect set up at 44.1 kHz, and a host window at the DPI.
  explicit EditorFixture(int dpi = 96) {
    standin::Reset();
    standin::HoldClock(true);
    // A system without the vertical-blank display tick (6.1): the tick is a timer of the UI
    // thread, so the held clock and the pump decide when a frame is drawn.
    standin::Set(standin::Setting::OsVersion, 601);
    standin::TakeLog();
    module = standin::ModuleOf(reinterpret_cast<const void*>(&HostProc));
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = HostProc;
    hostClass.hInstance = module;
    hostClass.lpszClassName = "EditorTestHost";
    RegisterClassA(&hostClass);
    host = CreateWindowExA(0, "EditorTestHost", "Host", WS_VISIBLE, 100, 50, 1800, 1600, nullptr, nullptr,
                           module, nullptr);
    standin::Set(standin::Setting::WindowDpi, dpi, host);
    rig = std::make_unique<effect_test::EffectRig>(false);
    rig->effect->SetupProcessing(44100.0, 512);
  }
  ~EditorFixture() {
    Close();
    rig.reset();
    if (host) DestroyWindow(host);
    UnregisterClassA("EditorTestHost", module);
    standin::HoldClock(false);
  }

  P& Effect() { return **rig; }
  IGfx* Gfx() { return Effect().GetGraphics(); }
  HWND Editor() { return Gfx() ? static_cast<HWND>(Gfx()->GetWindow()) : nullptr; }

  HWND Open() {
    Effect().OpenWindow(host);
    Pump();
    return Editor();
  }
  void Close() {
    if (rig) Effect().CloseWindow();
  }
  // The UI thread's loop for the milliseconds: display ticks, the plug-in's idle timer.
  void Pump(unsigned ms = 40) { standin::Pump(ms); }
  // The idle work, then the loop, so what it changed is drawn.
  void Idle() {
    Effect().OnIdle();
    Pump();
  }

  // A host's change: the value, the plug-in's reaction, the value pushed to the editor.
  void HostSet(int paramIdx, double value) {
    rig->Set(paramIdx, value, plugfw::kParamChangeHost);
    Effect().PushParamValueToEditor(paramIdx, value, false);
  }

  float Scale() { return Gfx() ? Gfx()->GetTotalScale() : 1.f; }
  bool Mouse(standin::InputEvent::Kind kind, float x, float y, int button = 0) {
    standin::InputEvent event{};
    event.kind = kind;
    event.window = Editor();
    event.x = int(x * Scale());
    event.y = int(y * Scale());
    event.button = button;
    return standin::Input(event);
  }
  void Click(float x, float y, int button = 0) {
    Mouse(standin::InputEvent::Move, x, y);
    Mouse(standin::InputEvent::Press, x, y, button);
    Mouse(standin::InputEvent::Release, x, y, button);
    Pump();
  }
  // A drag in ten steps. With `cursorLocked` (a control that hides the cursor) the editor
  // puts the cursor back at the press point after every move, so each step starts there.
  void Drag(float x, float y, float dx, float dy, bool cursorLocked = false) {
    Mouse(standin::InputEvent::Move, x, y);
    Mouse(standin::InputEvent::Press, x, y);
    Pump(5);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      const float k = cursorLocked ? 1.f / steps : float(i) / steps;
      Mouse(standin::InputEvent::Move, x + dx * k, y + dy * k);
      Pump(5);
    }
    Mouse(standin::InputEvent::Release, cursorLocked ? x : x + dx, cursorLocked ? y : y + dy);
    Pump();
  }

  standin::Pixels Pixels() { return standin::ReadPixels(Editor()); }
  void WritePng(const std::string& name) {
    standin::Pixels pixels = Pixels();
    if (pixels.width == 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.argb.data()), CAIRO_FORMAT_ARGB32, pixels.width,
        pixels.height, pixels.width * 4);
    cairo_surface_write_to_png(surface, OutputPath(name).c_str());
    cairo_surface_destroy(surface);
  }

  // Takes the events of one kind from what the stand-in logged so far; the others stay.
  std::vector<standin::Event> Take(const std::string& kind) {
    for (standin::Event& event : standin::TakeLog()) log.push_back(event);
    std::vector<standin::Event> found, rest;
    for (standin::Event& event : log) (event.kind == kind ? found : rest).push_back(event);
    log = rest;
    return found;
  }
  // Forgets what was logged so far.
  void ClearLog() {
    standin::TakeLog();
    log.clear();
  }

  std::vector<standin::Event> log;

  HMODULE module = nullptr;
  HWND host = nullptr;
  std::unique_ptr<effect_test::EffectRig> rig;
};

}  // namespace editor_test
