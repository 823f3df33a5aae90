// Pointer, gesture and key events as the graphics hands them to controls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/IKeyPress.h"

namespace plugfw {
namespace gfx {

// Buttons and modifier keys of one pointer; touch id 0 is the mouse.
struct IMouseModifiers {
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
  int64_t touchID = 0;
  float touchRadius = 0.f;

  IMouseModifiers() = default;
  IMouseModifiers(bool left, bool right = false, bool shift = false, bool control = false,
                  bool alt = false, int64_t touch = 0)
      : L(left), R(right), S(shift), C(control), A(alt), touchID(touch) {}
};

// One pointer of an event, in editor units; dX and dY are the movement of a drag.
struct IMouseInfo {
  float x = 0.f;
  float y = 0.f;
  float dX = 0.f;
  float dY = 0.f;
  IMouseModifiers ms;
};

using IMouseInfoList = std::vector<IMouseInfo>;

// Gesture types a control or region may recognise.
enum EGestureType : int32_t {
  kGestureUnknown = 0,
  kGestureDoubleTap,
  kGestureTripleTap,
  kGestureLongPress1,
  kGestureLongPress2,
  kGestureSwipeLeft,
  kGestureSwipeRight,
  kGestureSwipeUp,
  kGestureSwipeDown,
  kGesturePinch,
  kGestureRotate,
};

// A recognised gesture at a position in editor units.
struct IGestureEvent {
  float x = 0.f;
  float y = 0.f;
  float scale = 1.f;     // pinch
  float velocity = 0.f;  // pinch or rotation speed
  float angle = 0.f;     // rotation in degrees
  int32_t state = 0;     // 0 began, 1 changed, 2 ended
  int32_t type = kGestureUnknown;
};

// Offered a key nobody else handled; returns whether it handled it.
using IKeyHandler = std::function<bool(const IKeyPress& key, bool isRelease)>;
// The window-level function of a gesture region.
using IGestureFunc = std::function<void(const IGestureEvent& gesture)>;

// Shapes of the mouse cursor.
enum ECursorShape : int32_t {
  kArrowCursor = 0,
  kIBeamCursor,
  kWaitCursor,
  kCrossCursor,
  kUpArrowCursor,
  kSizeNWSECursor,
  kSizeNESWCursor,
  kSizeWECursor,
  kSizeNSCursor,
  kSizeAllCursor,
  kNoCursor,
  kHandCursor,
  kAppStartingCursor,
  kHelpCursor,
};

}  // namespace gfx
}  // namespace plugfw
