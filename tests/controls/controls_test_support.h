// An editor on the recording graphics whose layout attaches the controls a test builds,
// with pointer events dispatched through the graphics object as the window passes them.
#pragma once

#include <functional>

#include "recording_gfx.h"

namespace gfxtest {

// Opens an editor on recording graphics and turns short calls such as Press and Drag into pointer
// events on it. The constructor registers the graphics factory and the layout before opening the
// window, because opening uses both. The factory captures this object's address, so an editor must
// stay where it was built.
class ControlsEditor {
 public:
  using Layout = std::function<void(IGfx&)>;

  explicit ControlsEditor(Layout layout) {
    delegate.SetMakeGraphicsFunc([this]() -> IGfx* {
      graphics = new RecordingGfx(delegate);
      return graphics;
    });
    delegate.SetLayoutFunc([layout](IGfx* g) { layout(*g); });
    delegate.OpenWindow(nullptr);
    // Entries from opening are dropped, so a test sees only what its own events log.
    delegate.log.clear();
  }

  RecordingGfx& Gfx() { return *graphics; }
  void Press(float x, float y, const IMouseModifiers& mod = IMouseModifiers(true)) {
    graphics->OnMouseDown(Point(x, y, mod));
  }
  void Drag(float x, float y, float dX, float dY, const IMouseModifiers& mod = IMouseModifiers(true)) {
    graphics->OnMouseDrag(Point(x, y, mod, dX, dY));
  }
  void Release(float x, float y, const IMouseModifiers& mod = IMouseModifiers(true)) {
    graphics->OnMouseUp(Point(x, y, mod));
  }
  void Wheel(float x, float y, float delta, const IMouseModifiers& mod = IMouseModifiers()) {
    graphics->OnMouseWheel(x, y, mod, delta);
  }
  bool Logged(const std::string& line) const {
    for (const std::string& entry : delegate.log) {
      if (entry == line) return true;
    }
    return false;
  }

  TestDelegate delegate;
  RecordingGfx* graphics = nullptr;
};

// The first flag is the held left button, needed for presses and drags; wheel events default to
// none.
inline IMouseModifiers Shift() { return IMouseModifiers(true, false, true, false); }
inline IMouseModifiers Control() { return IMouseModifiers(true, false, false, true); }

}  // namespace gfxtest
