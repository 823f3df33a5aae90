// The effect's editor opened as a host opens it: the effect on the test wrapper, a host
// window, the editor's own Windows graphics object, input injected at editor units and the
// window's pixels read back.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effect_test_support.h"
#include "controls/IPopupMenuControl.h"
#include "graphics/IGfx.h"
#include "platform_test.h"

namespace editor_test {

using P = OmbrelV2nogpu;
using plugfw::gfx::IControl;
using plugfw::gfx::IGfx;
using plugfw::gfx::IPopupMenu;
using plugfw::gfx::IPopupMenuControl;
using plugfw::gfx::IRect;

inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline std::string OutputPath(const std::string& name) {
  const std::string folder = TEST_OUTPUT_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + name;
}

class EditorFixture {
 public:
  // A fresh platform state, the effect set up at 44.1 kHz, and a host window at the DPI
  // (on Windows, the system's: HasDpi() tells whether it is the one asked for).
  explicit EditorFixture(int dpi = 96) {
    platform_test::Reset();
    platform_test::HoldClock();
    // A system without the vertical-blank display tick (6.1): the tick is a timer of the UI
    // thread, so the held clock and the pump decide when a frame is drawn. Windows ticks
    // as it is; its clock runs on and the pump waits in real time.
    platform_test::Set(platform_test::Setting::OsVersion, 601);
    platform_test::TakeLog();
    module = platform_test::ModuleOf(reinterpret_cast<const void*>(&HostProc));
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = HostProc;
    hostClass.hInstance = module;
    hostClass.lpszClassName = "EditorTestHost";
    RegisterClassA(&hostClass);
    host = CreateWindowExA(0, "EditorTestHost", "Host", WS_VISIBLE, 100, 50, 1800, 1600, nullptr, nullptr,
                           module, nullptr);
    hasDpi = platform_test::Set(platform_test::Setting::WindowDpi, dpi, host);
    rig = std::make_unique<effect_test::EffectRig>(false);
    rig->effect->SetupProcessing(44100.0, 512);
  }
  ~EditorFixture() {
    Close();
    rig.reset();
    if (host) DestroyWindow(host);
    UnregisterClassA("EditorTestHost", module);
    platform_test::ReleaseClock();
  }
  bool HasDpi() const { return hasDpi; }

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
  void Pump(unsigned ms = 40) { platform_test::Pump(ms); }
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
  bool Mouse(platform_test::InputEvent::Kind kind, float x, float y, int button = 0) {
    platform_test::InputEvent event{};
    event.kind = kind;
    event.window = Editor();
    event.x = int(x * Scale());
    event.y = int(y * Scale());
    event.button = button;
    return platform_test::Input(event);
  }
  void Click(float x, float y, int button = 0) {
    Mouse(platform_test::InputEvent::Move, x, y);
    Mouse(platform_test::InputEvent::Press, x, y, button);
    Mouse(platform_test::InputEvent::Release, x, y, button);
    Pump();
  }
  // A drag in ten steps. With `cursorLocked` (a control that hides the cursor) the editor
  // puts the cursor back at the press point after every move, so each step starts there.
  void Drag(float x, float y, float dx, float dy, bool cursorLocked = false) {
    Mouse(platform_test::InputEvent::Move, x, y);
    Mouse(platform_test::InputEvent::Press, x, y);
    Pump(5);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      const float k = cursorLocked ? 1.f / steps : float(i) / steps;
      Mouse(platform_test::InputEvent::Move, x + dx * k, y + dy * k);
      Pump(5);
    }
    Mouse(platform_test::InputEvent::Release, cursorLocked ? x : x + dx, cursorLocked ? y : y + dy);
    Pump();
  }

  // A key pressed and released on the keyboard, as the system sends it to the focus: the key
  // down, the character the message loop's TranslateMessage makes of it, the key up.
  void Key(UINT key) {
    platform_test::InputEvent event{};
    event.kind = platform_test::InputEvent::KeyDown;
    event.key = key;
    platform_test::Input(event);
    Pump(0);
    event.kind = platform_test::InputEvent::KeyUp;
    platform_test::Input(event);
    Pump(0);
  }
  // Types the text with the keys the system's keyboard layout types it with, Shift held for
  // the characters that need it.
  void Type(const std::string& text) {
    const HKL layout = GetKeyboardLayout(0);
    for (char c : text) {
      const short scan = VkKeyScanExA(c, layout);
      const bool shift = (scan & 0x100) != 0;
      platform_test::InputEvent shiftKey{};
      shiftKey.kind = platform_test::InputEvent::KeyDown;
      shiftKey.key = VK_SHIFT;
      if (shift) platform_test::Input(shiftKey);
      Key(UINT(scan & 0xFF));
      shiftKey.kind = platform_test::InputEvent::KeyUp;
      if (shift) platform_test::Input(shiftKey);
    }
  }

  // ---- The menus the editor draws inside its window ----

  IPopupMenuControl* Popup() { return Gfx() ? Gfx()->GetPopupMenuControl() : nullptr; }
  // The loop past a menu's fade-in; true when a menu is shown and takes clicks.
  bool MenuShown() {
    Pump(250);
    return Popup() && Popup()->GetState() == IPopupMenuControl::kExpanded;
  }
  // The loop until the menu control has closed its menu (its fade-out included).
  bool MenuClosed() {
    for (int i = 0; i < 50 && Popup() && Popup()->GetState() != IPopupMenuControl::kIdle; ++i) Pump(40);
    return !Popup() || Popup()->GetState() == IPopupMenuControl::kIdle;
  }
  // The shown panel of the menu, or null.
  const IPopupMenuControl::MenuPanel* ShownPanel(const IPopupMenu* menu) {
    for (int i = 0; Popup() && i < Popup()->NPanels(); ++i) {
      const IPopupMenuControl::MenuPanel* panel = Popup()->GetPanel(i);
      if (panel->menu == menu && panel->visible) return panel;
    }
    return nullptr;
  }
  // The cell showing the item of a shown menu, in editor units; null when no row shows it.
  const IRect* ItemCell(const IPopupMenu* menu, int idx) {
    const IPopupMenuControl::MenuPanel* panel = ShownPanel(menu);
    if (!panel) return nullptr;
    const int row = idx - panel->scrollOffset;
    return row >= 0 && row < panel->NRows() ? &panel->cells[size_t(row)] : nullptr;
  }
  // The texts of the shown root menu's rows, one per line; "" when no menu is shown.
  std::string ShownMenuText() {
    const IPopupMenuControl::MenuPanel* panel = Popup() ? Popup()->GetPanel(0) : nullptr;
    if (!panel || !panel->menu) return std::string();
    std::string text;
    for (int row = 0; row < panel->NRows(); ++row) {
      const IPopupMenu::Item* item = panel->menu->GetItem(panel->scrollOffset + row);
      text += std::string(item ? item->GetText() : "") + "\n";
    }
    return text;
  }
  // Clicks the item at the label path ("Fixed GUI Scale/150%") of the shown menu: the mouse
  // rests on each submenu's row until the submenu shows, then clicks the last label's cell.
  // False when a label is not found on a shown row.
  bool ClickMenuItem(const std::string& path) {
    const IPopupMenuControl::MenuPanel* root = Popup() ? Popup()->GetPanel(0) : nullptr;
    IPopupMenu* menu = root ? root->menu : nullptr;
    size_t start = 0;
    while (menu) {
      const size_t slash = path.find('/', start);
      const std::string label = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      const IPopupMenu::Item* item = nullptr;
      int idx = 0;
      for (; idx < menu->NItems() && !item; ++idx) {
        if (label == menu->GetItem(idx)->GetText()) item = menu->GetItem(idx);
      }
      const IRect* cell = item ? ItemCell(menu, idx - 1) : nullptr;
      if (!cell) return false;
      const float x = cell->MW(), y = cell->MH();
      Mouse(platform_test::InputEvent::Move, x, y);
      if (slash == std::string::npos) {
        Mouse(platform_test::InputEvent::Press, x, y);
        Mouse(platform_test::InputEvent::Release, x, y);
        Pump();
        return true;
      }
      Pump(300);  // resting on the row opens its submenu
      menu = item->GetSubmenu();
      start = slash + 1;
    }
    return false;
  }
  // Clicks a point of the editor outside every shown panel: the menu closes with nothing chosen.
  bool DismissMenu() {
    const float w = float(Gfx()->Width()), h = float(Gfx()->Height());
    const float corners[][2] = {{2, 2}, {w - 2, 2}, {2, h - 2}, {w - 2, h - 2}};
    for (const auto& p : corners) {
      bool inside = false;
      for (int i = 0; Popup() && i < Popup()->NPanels(); ++i) {
        const IPopupMenuControl::MenuPanel* panel = Popup()->GetPanel(i);
        inside |= panel->visible && panel->outerRECT.Contains(p[0], p[1]);
      }
      if (inside) continue;
      Click(p[0], p[1]);
      return true;
    }
    return false;
  }

  platform_test::Pixels Pixels() { return platform_test::ReadPixels(Editor()); }
  void WritePng(const std::string& name) {
    platform_test::Pixels pixels = Pixels();
    if (pixels.width == 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.argb.data()), CAIRO_FORMAT_ARGB32, pixels.width,
        pixels.height, pixels.width * 4);
    cairo_surface_write_to_png(surface, OutputPath(name).c_str());
    cairo_surface_destroy(surface);
  }

  // Takes the events of one kind from what the stand-in logged so far; the others stay.
  // Nothing is logged on Windows.
  std::vector<platform_test::Event> Take(const std::string& kind) {
    for (platform_test::Event& event : platform_test::TakeLog()) log.push_back(event);
    std::vector<platform_test::Event> found, rest;
    for (platform_test::Event& event : log) (event.kind == kind ? found : rest).push_back(event);
    log = rest;
    return found;
  }
  // Forgets what was logged so far.
  void ClearLog() {
    platform_test::TakeLog();
    log.clear();
  }

  std::vector<platform_test::Event> log;
  bool hasDpi = true;

  HMODULE module = nullptr;
  HWND host = nullptr;
  std::unique_ptr<effect_test::EffectRig> rig;
};

// Skips a test whose fixture asked for a DPI this system's window does not have.
#define EDITOR_TEST_REQUIRE_DPI(fixture) PLATFORM_TEST_REQUIRE_SYSTEM((fixture).HasDpi(), "window DPI")

}  // namespace editor_test
