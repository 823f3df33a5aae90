// Behaviour bases shared by knobs, sliders, switches and buttons: how a press, a drag and
// the wheel change the value. The concrete controls only draw.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/IControl.h"

namespace plugfw {
namespace gfx {

enum EDirection : int32_t { kVertical = 0, kHorizontal = 1 };

// Dragging accumulates into a drag value so the control never jumps to the pointer; the
// whole 0..1 range takes gearing times the drag rectangle's height (or width).
class IKnobControlBase : public IControl {
 public:
  IKnobControlBase(const IRect& bounds, int paramIdx = -1, int direction = kVertical,
                   double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta) override;
  // The rectangle whose size the drag distance is measured against.
  virtual IRect GetDragBounds() const { return GetTargetRECT(); }

  // Control or Shift held.
  static bool IsFineControl(const IMouseModifiers& mod) { return mod.C || mod.S; }

  bool GetHideCursorOnDrag() const { return mHideCursorOnDrag; }
  void SetHideCursorOnDrag(bool hide) { mHideCursorOnDrag = hide; }
  int GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  void SetGearing(double gearing) { mGearing = gearing; }
  bool GetMouseDown() const { return mMouseDown; }
  double GetDragValue() const { return mDragValue; }

 protected:
  bool mHideCursorOnDrag = true;
  int32_t mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.0;
};

class ISliderControlBase : public IControl {
 public:
  ISliderControlBase(const IRect& bounds, int paramIdx = -1, int direction = kVertical,
                     double gearing = 4.0, float handleSize = 0.f);
  ISliderControlBase(const IRect& bounds, IControlFunction action, int direction = kVertical,
                     double gearing = 4.0, float handleSize = 0.f);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta) override;
  void OnResize() override;

  bool GetHideCursorOnDrag() const { return mHideCursorOnDrag; }
  void SetHideCursorOnDrag(bool hide) { mHideCursorOnDrag = hide; }
  int GetDirection() const { return mDirection; }
  const IRect& GetTrackBounds() const { return mTrackBounds; }
  float GetHandleSize() const { return mHandleSize; }
  bool GetMouseDown() const { return mMouseDown; }
  double GetDragValue() const { return mDragValue; }

 protected:
  bool mHideCursorOnDrag = true;
  int32_t mDirection;
  IRect mTrackBounds;
  float mHandleSize;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.0;
};

// Each press steps the value to the next of N evenly spaced states, wrapping to 0.
class ISwitchControlBase : public IControl {
 public:
  ISwitchControlBase(const IRect& bounds, int paramIdx = -1, IControlFunction action = nullptr,
                     int numStates = 2);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  // A bound parameter sets the number of states; the disabled flags follow the count.
  void OnInit() override;

  void SetStateDisabled(int stateIdx, bool disabled);
  void SetAllStatesDisabled(bool disabled);
  bool GetStateDisabled(int stateIdx) const;
  int GetNumStates() const { return mNumStates; }
  bool GetMouseDown() const { return mMouseDown; }

 protected:
  int32_t mNumStates;
  std::vector<uint8_t> mStatesDisabled;
  bool mMouseDown = false;
};

// Pressed (value 1) while its click animation runs; released by the animation's end.
class IButtonControlBase : public IControl {
 public:
  IButtonControlBase(const IRect& bounds, IControlFunction action = ClickAnimationAction);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnAnimationEnd() override;
};

}  // namespace gfx
}  // namespace plugfw
