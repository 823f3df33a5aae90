// Continuous vector controls: a rotary knob with a value arc and a pointer, a linear slider
// with a track and a round handle, and a two-value pad with a cross-hair and a handle.
#pragma once

#include <initializer_list>

#include "controls/IControlBases.h"
#include "controls/IVectorBase.h"

namespace plugfw {
namespace gfx {

// Each class here pairs a control base with IVectorBase and overrides both Draw and DrawWidget.
// Separate parts of the picture, such as the track, pointer or handle, are virtual methods, so a
// subclass can replace one part and keep the rest. The knob and slider take either a parameter
// index or an action function, while the pad takes a list of parameter indices. Interaction state
// is one flag per class: the pointer being over the value for the knob and slider, a press for the
// pad.
class IVKnobControl : public IKnobControlBase, public IVectorBase {
 public:
  // With the default angles the sweep runs from -135 to 135 degrees, 270 in all and centred on
  // straight up, and aAnchor equals a1, so the anchor lies at the start of the sweep. A caller
  // that changes a1 must pass aAnchor too if the two should stay equal, because its default stays
  // at -135.
  IVKnobControl(const IRect& bounds, int paramIdx, const char* label = "",
                const IVectorStyle& style = DefaultVectorStyle, bool valueIsEditable = false,
                bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f, float aAnchor = -135.f,
                int direction = kVertical, double gearing = 4.0, float trackSize = 2.f);
  IVKnobControl(const IRect& bounds, IControlFunction action, const char* label = "",
                const IVectorStyle& style = DefaultVectorStyle, bool valueIsEditable = false,
                bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f, float aAnchor = -135.f,
                int direction = kVertical, double gearing = 4.0, float trackSize = 2.f);

  IRect GetDragBounds() const override;
  virtual void DrawIndicatorTrack(IGfx& graphics, float angle, float cx, float cy, float radius);
  virtual void DrawPointer(IGfx& graphics, float angle, float cx, float cy, float radius);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;
  void OnInit() override;
  // The defaults are repeated because C++ takes default arguments from the static type of the
  // call; keep them equal to the base's, or the same call would act differently through a base
  // pointer.
  void SetDirty(bool triggerAction = true, int valIdx = -1) override;

  // The pointer's angle for the current value (degrees, 0 up, clockwise).
  float GetAngle() const;
  float GetAnchorAngle() const { return mAnchorAngle; }
  bool GetMouseOverValue() const { return mValueMouseOver; }

 private:
  void Setup(const IVectorStyle& style, const char* label, bool valueIsEditable, float trackSize);

  // These four have no constructor argument or setter, and being private they are out of a
  // subclass's reach; a different pointer shape needs an override of DrawPointer.
  float mInnerPointerFrac = 0.1f;
  float mOuterPointerFrac = 1.f;
  float mHandleInset = 4.f;
  float mPointerThickness = 2.5f;
  // The three angles have no initializer, so both constructors must set them; Setup does not
  // receive them.
  float mAngle1;
  float mAngle2;
  float mAnchorAngle;
  bool mValueMouseOver = false;
};

class IVSliderControl : public ISliderControlBase, public IVectorBase {
 public:
  IVSliderControl(const IRect& bounds, int paramIdx, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, bool valueIsEditable = false,
                  int direction = kVertical, double gearing = 4.0, float handleSize = 8.f,
                  float trackSize = 2.f, bool handleInsideTrack = false);
  IVSliderControl(const IRect& bounds, IControlFunction action, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, bool valueIsEditable = false,
                  int direction = kVertical, double gearing = 4.0, float handleSize = 8.f,
                  float trackSize = 2.f, bool handleInsideTrack = false);

  virtual void DrawTrack(IGfx& graphics, const IRect& filledArea);
  virtual void DrawHandle(IGfx& graphics, const IRect& bounds);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;
  void OnInit() override;
  void SetDirty(bool triggerAction = true, int valIdx = -1) override;

  // The handle's square for the current value.
  IRect GetHandleBounds() const;
  bool GetMouseOverValue() const { return mValueMouseOver; }

 private:
  void Setup(const IVectorStyle& style, const char* label, bool valueIsEditable, float trackSize);

  // Has no initializer, so both constructors must set it.
  bool mHandleInsideTrack;
  bool mValueMouseOver = false;
};

class IVXYPadControl : public IControl, public IVectorBase {
 public:
  // The list type does not fix the number of entries, but the pad shows two values, so pass
  // exactly two indices.
  IVXYPadControl(const IRect& bounds, std::initializer_list<int> params, const char* label = "",
                 const IVectorStyle& style = DefaultVectorStyle, float handleRadius = 10.f);

  virtual void DrawHandle(IGfx& graphics, const IRect& trackBounds, const IRect& handleBounds);
  virtual void DrawTrack(IGfx& graphics);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;

  // The handle's square for the current values.
  IRect GetHandleBounds() const;
  bool GetPressed() const { return mMouseDown; }
  // Only stores the flag and asks for no redraw, so a change shows at the next draw.
  void SetTrackClip(bool clip) { mTrackClipsHandle = clip; }

 private:
  IRect HandleArea() const;
  void Release();

  float mHandleRadius;
  bool mMouseDown = false;
  bool mTrackClipsHandle = true;
};

}  // namespace gfx
}  // namespace plugfw
