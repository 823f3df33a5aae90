/*
 * Turns mouse input into value changes for knobs, sliders, switches and buttons, on top of the
 * base control. Each handler stores value 0 and then calls SetDirty, which clamps it and, where
 * asked, sends it and runs the action. Knobs and sliders share the drag and wheel helpers and keep
 * a separate unsnapped drag value between press and release, so slow drags still advance a stepped
 * parameter. Switches cycle through evenly spaced values, while a button stays at 1 until its
 * animation ends.
 */
#include "controls/IControlBases.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// The bound parameter when it is stepped with a usable step and range, else null.
const IParam* SteppedParam(const IControl& control) {
  const IParam* param = control.GetParam(0);
  if (!param || !param->GetStepped()) return nullptr;
  // These tests protect SnapDown, which divides by the range and takes a remainder by the step.
  if (param->GetStep() <= 0.0 || param->GetMax() <= param->GetMin()) return nullptr;
  return param;
}

// A real value snapped down to a multiple of the step counted from 0, normalized again.
double SnapDown(const IParam& param, double real) {
  const double range = param.GetMax() - param.GetMin();
  // For range 0..10 and step 2, 5.5 loses its remainder 1.5 and becomes 4, returned as 0.4.
  return (real - std::fmod(real, param.GetStep()) - param.GetMin()) / range;
}

// The control value for a drag value: snapped for a stepped parameter.
double ValueForDrag(const IControl& control, double dragValue) {
  const IParam* param = SteppedParam(control);
  if (!param) return dragValue;
  // Only the result is snapped, not the caller's drag value. With range 0..10 and step 1, drags of
  // 0.04 each give 0, 0 and then 0.1 once the sum reaches 0.12.
  return SnapDown(*param, param->GetMin() + (param->GetMax() - param->GetMin()) * dragValue);
}

// Adds one drag movement to the drag value: vertical movement up raises it.
double AccumulateDrag(double dragValue, int direction, const IRect& r, float dX, float dY,
                      double gearing, const IMouseModifiers& mod) {
  // Ten times the gearing means a tenth of the movement.
  const double g = IKnobControlBase::IsFineControl(mod) ? gearing * 10.0 : gearing;
  // The vertical extent is negative because y grows downwards: 20 up over a height of 100 is -20 /
  // -100 = 0.2, and gearing 4 makes that 0.05.
  const double extent = direction == kVertical ? double(r.T) - double(r.B) : double(r.R) - double(r.L);
  if (extent == 0.0 || g == 0.0) return dragValue;
  const double delta = (direction == kVertical ? dY : dX) / extent;
  // Clamping the running value means that reversing at an end takes effect at once, with no
  // overshoot to undo.
  return std::clamp(dragValue + delta / g, 0.0, 1.0);
}

// The wheel: 0.01 per notch (0.001 fine), or one parameter step for a stepped parameter.
void ApplyWheel(IControl& control, const IMouseModifiers& mod, float delta) {
  const double factor = IKnobControlBase::IsFineControl(mod) ? 0.001 : 0.01;
  double v = control.GetValue(0) + double(delta) * factor;
  const IParam* param = SteppedParam(control);
  // Only the sign of delta matters here, and the fine modifier has no effect. With range 0..10 and
  // step 2, a notch up from 0.4 goes from 4 to 6 and gives 0.6.
  if (param && delta != 0.f) {
    const double lo = param->GetMin();
    const double hi = param->GetMax();
    double w = (hi - lo) * control.GetValue(0) + lo;
    w += delta > 0.f ? param->GetStep() : -param->GetStep();
    v = SnapDown(*param, std::clamp(w, lo, hi));
  }
  control.SetValue(v, 0);
  // The unstepped result may lie outside 0..1 until this call clamps it.
  control.SetDirty(true, -1);
}

void HideCursor(IControl& control, bool hide) {
  if (control.GetUI()) control.GetUI()->HideMouseCursor(hide, true);
}

}  // namespace

// ---- Knob ----

IKnobControlBase::IKnobControlBase(const IRect& bounds, int paramIdx, int direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  // Dragging starts from the current value, so pressing a knob does not move it.
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag) HideCursor(*this, true);
  IControl::OnMouseDown(x, y, mod);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseModifiers&) {
  // Depends on the same flag as the press, so the flag must not change during a drag or the cursor
  // would stay hidden.
  if (mHideCursorOnDrag) HideCursor(*this, false);
  mMouseDown = false;
  SetDirty(false, -1);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseModifiers& mod) {
  mDragValue = AccumulateDrag(mDragValue, mDirection, GetDragBounds(), dX, dY, mGearing, mod);
  SetValue(ValueForDrag(*this, mDragValue), 0);
  SetDirty(true, -1);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseModifiers& mod, float delta) {
  ApplyWheel(*this, mod, delta);
}

// ---- Slider ----

ISliderControlBase::ISliderControlBase(const IRect& bounds, int paramIdx, int direction,
                                       double gearing, float handleSize)
    : IControl(bounds, paramIdx), mDirection(direction), mHandleSize(handleSize), mGearing(gearing) {}

ISliderControlBase::ISliderControlBase(const IRect& bounds, IControlFunction action, int direction,
                                       double gearing, float handleSize)
    : IControl(bounds, std::move(action)),
      mDirection(direction),
      mHandleSize(handleSize),
      mGearing(gearing) {}

void ISliderControlBase::OnResize() {
  // The track follows the draw rectangle on every resize, so a subclass with an inset track has to
  // set it again after this.
  mTrackBounds = GetRECT();
  SetTargetRECT(GetRECT());
  SetDirty(false, -1);
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  // A stepped parameter does not jump to the pointer, since SetValueFromPoint rounds to 0.001 and
  // knows nothing of steps.
  if (!SteppedParam(*this))
    SetValueFromPoint(x, y, mDirection == kHorizontal, mTrackBounds, -1, 0.0, 1.0);
  // Read after the possible jump, so a relative drag continues from the new value.
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag) HideCursor(*this, true);
  IControl::OnMouseDown(x, y, mod);
}

void ISliderControlBase::OnMouseUp(float, float, const IMouseModifiers&) {
  if (mHideCursorOnDrag) HideCursor(*this, false);
  mMouseDown = false;
  SetDirty(false, -1);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) {
  // A touch or a visible cursor can be followed by position; with a hidden cursor, or a stepped
  // parameter, movements are added up instead.
  const bool followsPointer = mod.touchID != 0 || !mHideCursorOnDrag;
  if (followsPointer && !SteppedParam(*this)) {
    SetValueFromPoint(x, y, mDirection == kHorizontal, mTrackBounds, -1, 0.0, 1.0);
    return;
  }
  mDragValue = AccumulateDrag(mDragValue, mDirection, mTrackBounds, dX, dY, mGearing, mod);
  SetValue(ValueForDrag(*this, mDragValue), 0);
  SetDirty(true, -1);
}

void ISliderControlBase::OnMouseWheel(float, float, const IMouseModifiers& mod, float delta) {
  ApplyWheel(*this, mod, delta);
}

// ---- Switch ----

ISwitchControlBase::ISwitchControlBase(const IRect& bounds, int paramIdx, IControlFunction action,
                                       int numStates)
    : IControl(bounds, paramIdx, std::move(action)),
      mNumStates(numStates),
      mStatesDisabled(size_t(std::max(numStates, 0)), 0) {
  SetDblAsSingleClick(true);
}

void ISwitchControlBase::OnInit() {
  const IParam* param = GetParam(0);
  if (!param) return;
  // The parameter's range replaces the constructor's count: 0..3 gives 4 states. An unbound switch
  // keeps its count.
  mNumStates = int(param->GetMax() - param->GetMin()) + 1;
  // States added here start enabled, and flags already set for the remaining states are kept.
  mStatesDisabled.resize(size_t(std::max(mNumStates, 0)), 0);
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseModifiers&) {
  double v;
  if (mNumStates == 2) {
    v = GetValue(0) == 0.0 ? 1.0 : 0.0;
  } else {
    // Four states step by 1/3: 0, 0.333, 0.667, 1, then back to 0. With a single state the
    // division gives infinity, which wraps to 0.
    v = GetValue(0) + 1.0 / double(mNumStates - 1);
    // The tolerance keeps a sum that rounding pushed just above 1 from wrapping too early;
    // SetDirty clamps the excess.
    if (v > 1.0 + DBL_EPSILON) v = 0.0;
  }
  SetValue(v, 0);
  // Set before SetDirty, so an action already sees the switch as pressed.
  mMouseDown = true;
  SetDirty(true, -1);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseModifiers&) {
  mMouseDown = false;
  SetDirty(false, -1);
}

void ISwitchControlBase::SetStateDisabled(int stateIdx, bool disabled) {
  if (stateIdx < 0 || stateIdx >= int(mStatesDisabled.size())) return;
  mStatesDisabled[size_t(stateIdx)] = disabled ? 1 : 0;
  SetDirty(false, -1);
}

void ISwitchControlBase::SetAllStatesDisabled(bool disabled) {
  for (int i = 0; i < int(mStatesDisabled.size()); ++i) SetStateDisabled(i, disabled);
}

bool ISwitchControlBase::GetStateDisabled(int stateIdx) const {
  // An unknown state counts as enabled.
  if (stateIdx < 0 || stateIdx >= int(mStatesDisabled.size())) return false;
  return mStatesDisabled[size_t(stateIdx)] != 0;
}

// ---- Button ----

IButtonControlBase::IButtonControlBase(const IRect& bounds, IControlFunction action)
    : IControl(bounds, std::move(action)) {
  SetDblAsSingleClick(true);
}

void IButtonControlBase::OnMouseDown(float, float, const IMouseModifiers&) {
  // Release does not reset the value; OnAnimationEnd does. The action therefore has to start an
  // animation, as ClickAnimationAction does, for the button to come back up.
  SetValue(1.0, 0);
  SetDirty(true, -1);
}

void IButtonControlBase::OnAnimationEnd() {
  // Reset before the base call, so that its redraw and the end hook see 0. The base does not send
  // this change to the delegate.
  SetValue(0.0, 0);
  IControl::OnAnimationEnd();
}

}  // namespace gfx
}  // namespace plugfw
