/*
 * Implements a knob, a slider and a two-axis pad over normalized values. For knob and slider, a
 * press either opens a text prompt on the value area or goes to the base class as a drag; SetDirty
 * then refreshes the value text from the parameter, and drawing turns the value into an angle or a
 * position. The pad computes its values from the pointer itself. OnResize must run before drawing
 * or hit tests, as both read the areas it sets.
 */
#include "controls/IVKnobControls.h"

#include <algorithm>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// For cancelled touches, whose handlers do not call the base class and so have to bring the cursor
// back themselves.
void ShowCursorAgain(IControl& control) {
  if (control.GetUI()) control.GetUI()->HideMouseCursor(false, true);
}

// The value area takes presses only when it exists and the value may be typed in.
bool ValueAreaEditable(const IControl& control, const IRect& valueBounds) {
  // The prompt flag is the inverse of valueIsEditable and is set in Setup.
  return !control.GetPromptDisabled() && !valueBounds.Empty();
}

}  // namespace

// ---- Knob ----

IVKnobControl::IVKnobControl(const IRect& bounds, int paramIdx, const char* label, const IVectorStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             int direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, paramIdx, direction, gearing),
      IVectorBase(style, false, valueInWidget),
      mAngle1(a1),
      mAngle2(a2),
      mAnchorAngle(aAnchor) {
  Setup(style, label, valueIsEditable, trackSize);
}

// Passes -1 as the parameter index, so value text and label come from the caller, not from a
// parameter.
IVKnobControl::IVKnobControl(const IRect& bounds, IControlFunction action, const char* label,
                             const IVectorStyle& style, bool valueIsEditable, bool valueInWidget, float a1,
                             float a2, float aAnchor, int direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, -1, direction, gearing),
      IVectorBase(style, false, valueInWidget),
      mAngle1(a1),
      mAngle2(a2),
      mAnchorAngle(aAnchor) {
  // The knob base takes no action in its constructor, unlike the slider base, so it is set here.
  SetActionFunction(std::move(action));
  Setup(style, label, valueIsEditable, trackSize);
}

// Shared by both constructors so that the parameter and the action form behave alike. The base
// classes must already be built, since it overwrites their text style, shape and track size.
void IVKnobControl::Setup(const IVectorStyle& style, const char* label, bool valueIsEditable, float trackSize) {
  DisablePrompt(!valueIsEditable);
  SetText(style.mValueText);
  SetHideCursorOnDrag(style.mHideCursor);
  mShape = IVectorShape::Ellipse;
  mTrackSize = trackSize;
  AttachIControl(this, label);
}

// Linear between the two end angles: from -135 to 135, a value of 0.75 gives -135 + 270 * 0.75 =
// 67.5.
float IVKnobControl::GetAngle() const { return mAngle1 + (mAngle2 - mAngle1) * float(GetValue(0)); }

IRect IVKnobControl::GetDragBounds() const {
  const IRect& w = mWidgetBounds;
  // A wide widget gets an upright area of half its height: 200 by 100 gives 50 by 100. Otherwise
  // the area is as wide as the widget and half as high, so 60 by 100 gives 60 by 30. The lower
  // bound of 1 keeps the width from becoming zero.
  if (w.W() > w.H()) return w.GetCentredInside(std::max(1.f, w.H() / 2.f), w.H());
  const float width = std::max(1.f, w.W());
  const float height = w.W() / 2.f > 0.f ? w.W() / 2.f : width;
  return w.GetCentredInside(width, height);
}

void IVKnobControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  DrawWidget(graphics);
  DrawValue(graphics, mValueMouseOver);
}

void IVKnobControl::DrawWidget(IGfx& graphics) {
  const float cx = mWidgetBounds.MW();
  const float cy = mWidgetBounds.MH();
  // The arc's stroke is centred on its radius, so half the track size is taken off to keep it
  // inside the widget. A 100 by 80 widget with a track of 4 gives 40 - 2 = 38.
  const float r = std::min(mWidgetBounds.W(), mWidgetBounds.H()) / 2.f - mTrackSize / 2.f;
  // With that radius of 38 and an inset of 8, the handle is 60 across. The lower bound keeps it
  // drawable when the widget is tiny.
  const float d = std::max(1.f, 2.f * (r - mHandleInset));
  const IRect handle(cx - d / 2.f, cy - d / 2.f, cx + d / 2.f, cy + d / 2.f);
  const float angle = GetAngle();
  DrawIndicatorTrack(graphics, angle, cx, cy, r);
  DrawPressableShape(graphics, IVectorShape::Ellipse, handle, mMouseDown, GetMouseIsOver(), IsDisabled());
  DrawPointer(graphics, angle, cx, cy, d / 2.f);
}

void IVKnobControl::DrawIndicatorTrack(IGfx& graphics, float angle, float cx, float cy, float radius) {
  if (mTrackSize <= 0.f) return;
  // The arc runs from the anchor to the current angle in either direction, and the smaller angle
  // has to come first. With an anchor of 0, an angle of -40 draws -40 to 0, and 67.5 draws 0 to
  // 67.5.
  graphics.DrawArc(GetColor(kX1), cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle),
                   GetBlend(), mTrackSize);
}

void IVKnobControl::DrawPointer(IGfx& graphics, float angle, float cx, float cy, float radius) {
  // Both ends are fractions of the handle radius, so the pointer scales with the knob: 0.1 and 0.6
  // of 30 draw from 3 to 18.
  graphics.DrawRadialLine(GetColor(kFR), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius,
                          GetBlend(), mPointerThickness);
}

void IVKnobControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  // The areas may have moved under a resting pointer. The qualified call runs IControl's version
  // and not the override of this class.
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

bool IVKnobControl::IsHit(float x, float y) const {
  if (mWidgetBounds.Contains(x, y)) return true;
  // The value area can lie outside the widget, so it is tested separately; when the value is not
  // editable, a press there is no hit.
  return ValueAreaEditable(*this, mValueBounds) && mValueBounds.Contains(x, y);
}

// A press on the value area of an editable knob asks for a typed value; anywhere else,
// or on a knob whose value cannot be typed, it starts a drag.
void IVKnobControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  // Tested before the drag because the value may be drawn inside the widget, where both areas hold
  // the point.
  const bool onValue = mStyle.mShowValue && ValueAreaEditable(*this, mValueBounds) && mValueBounds.Contains(x, y);
  if (onValue) {
    PromptForValue(mValueBounds, 0);
  } else {
    IKnobControlBase::OnMouseDown(x, y, mod);
  }
  // Redraws the pressed state without running the action, as the press alone need not change the
  // value.
  SetDirty(false, -1);
}

void IVKnobControl::OnMouseUp(float x, float y, const IMouseModifiers& mod) {
  IKnobControlBase::OnMouseUp(x, y, mod);
  // Passes true so that the value at release is reported; a cancelled touch passes false.
  SetDirty(true, -1);
}

void IVKnobControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  // Drives the highlight in DrawValue, so it is updated just when the value is shown and can be
  // typed in.
  if (mStyle.mShowValue && !GetPromptDisabled()) mValueMouseOver = mValueBounds.Contains(x, y);
  IKnobControlBase::OnMouseOver(x, y, mod);
  SetDirty(false, -1);
}

void IVKnobControl::OnMouseOut() {
  mValueMouseOver = false;
  IKnobControlBase::OnMouseOut();
}

// A cancelled touch ends the drag where it is: nothing further is sent.
void IVKnobControl::OnTouchCancelled(float, float, const IMouseModifiers&) {
  // Has to come before mMouseDown is cleared: the flag tells whether a drag had hidden the cursor.
  if (mHideCursorOnDrag && mMouseDown) ShowCursorAgain(*this);
  mMouseDown = false;
  SetDirty(false, -1);
}

void IVKnobControl::OnInit() {
  const IParam* param = GetParam(0);
  if (!param) return;
  param->GetDisplayWithUnit(mValueStr, true);
  // A label given by the caller wins; the parameter's name fills in for an empty one.
  if (mLabelStr.GetLength() == 0) SetLabelStr(param->GetName());
}

void IVKnobControl::SetDirty(bool triggerAction, int) {
  // The index is ignored and -1 passed on, since the knob shows a single value. The text is read
  // after the base call, so that it reflects a value the base has just handed to the parameter.
  IKnobControlBase::SetDirty(triggerAction, -1);
  const IParam* param = GetParam(0);
  if (param) param->GetDisplayWithUnit(mValueStr, true);
}

// ---- Slider ----

IVSliderControl::IVSliderControl(const IRect& bounds, int paramIdx, const char* label, const IVectorStyle& style,
                                 bool valueIsEditable, int direction, double gearing, float handleSize,
                                 float trackSize, bool handleInsideTrack)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, handleSize),
      IVectorBase(style, false, false),
      mHandleInsideTrack(handleInsideTrack) {
  Setup(style, label, valueIsEditable, trackSize);
}

IVSliderControl::IVSliderControl(const IRect& bounds, IControlFunction action, const char* label,
                                 const IVectorStyle& style, bool valueIsEditable, int direction, double gearing,
                                 float handleSize, float trackSize, bool handleInsideTrack)
    : ISliderControlBase(bounds, std::move(action), direction, gearing, handleSize),
      IVectorBase(style, false, false),
      mHandleInsideTrack(handleInsideTrack) {
  Setup(style, label, valueIsEditable, trackSize);
}

void IVSliderControl::Setup(const IVectorStyle& style, const char* label, bool valueIsEditable, float trackSize) {
  DisablePrompt(!valueIsEditable);
  SetText(style.mValueText);
  SetHideCursorOnDrag(style.mHideCursor);
  mShape = IVectorShape::Ellipse;
  mTrackSize = trackSize;
  AttachIControl(this, label);
}

void IVSliderControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  DrawWidget(graphics);
  DrawValue(graphics, mValueMouseOver);
}

IRect IVSliderControl::GetHandleBounds() const {
  const IRect& t = mTrackBounds;
  const float v = float(GetValue(0));
  // Applies to a handle that is not an ellipse and has a shadow, and moves it across the track,
  // not along it, so the position still shows the value. An offset of 4 moves it by 2.
  const float across = mStyle.mDrawShadows && mShape != IVectorShape::Ellipse ? mStyle.mShadowOffset / 2.f : 0.f;
  float cx;
  float cy;
  if (mDirection == kHorizontal) {
    cx = t.L + t.W() * v;
    cy = t.MH() + across;
  } else {
    cx = t.MW() + across;
    // Screen y grows downwards, so a value of 1 is at the top. For a track from 10 to 110, 0.25
    // lies at 110 - 25 = 85.
    cy = t.B - t.H() * v;
  }
  const float hs = mHandleSize;
  // mHandleSize is half the side: a size of 8 gives a handle of 16 by 16.
  return IRect(cx - hs, cy - hs, cx + hs, cy + hs);
}

void IVSliderControl::DrawWidget(IGfx& graphics) {
  const IRect& t = mTrackBounds;
  const float v = float(GetValue(0));
  // Uses the same formula as the handle's centre, so the filled part ends beneath the handle at
  // each value.
  const IRect filled = mDirection == kHorizontal ? IRect(t.L, t.T, t.L + t.W() * v, t.B)
                                                 : IRect(t.L, t.B - t.H() * v, t.R, t.B);
  // A size of zero turns that part off: a slider can be a bare bar or a bare handle.
  if (mTrackSize > 0.f) DrawTrack(graphics, filled);
  if (mHandleSize > 0.f) DrawHandle(graphics, GetHandleBounds());
}

void IVSliderControl::DrawTrack(IGfx& graphics, const IRect& filledArea) {
  const float a = mHandleInsideTrack ? mHandleSize : 0.f;
  const bool horizontal = mDirection == kHorizontal;
  const IRect track = horizontal ? mTrackBounds.GetPadded(-a, 0.f, a, 0.f) : mTrackBounds.GetPadded(0.f, -a, 0.f, a);
  // Track and filled part get the same padding, which keeps them aligned at the end where they
  // start.
  const IRect filled = horizontal ? filledArea.GetPadded(-a, 0.f, a, 0.f) : filledArea.GetPadded(0.f, -a, 0.f, a);
  // Both shapes use the track's radius. One computed from the filled part could change with the
  // value and stop matching the track's corner.
  const float radius = GetRoundedCornerRadius(track);
  graphics.FillRoundRect(GetColor(kSH), track, radius, GetBlend());
  graphics.FillRoundRect(GetColor(kX1), filled, radius, GetBlend());
  if (mStyle.mDrawFrame) graphics.DrawRoundRect(GetColor(kFR), track, radius, GetBlend(), mStyle.mFrameThickness);
}

void IVSliderControl::DrawHandle(IGfx& graphics, const IRect& bounds) {
  DrawPressableShape(graphics, mShape, bounds, mMouseDown, GetMouseIsOver(), IsDisabled());
}

void IVSliderControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  const IRect& w = mWidgetBounds;
  const float hs = mHandleSize;
  const float ts = mTrackSize;
  // Inset by the handle size at both ends so that the handle stays inside the widget. For a width
  // of 200 and a size of 8 the track runs from 8 to 192, and at value 1 the handle ends at 200.
  // The track size is added on both sides of the middle, so 2 gives a thickness of 4.
  mTrackBounds = mDirection == kHorizontal ? IRect(w.L + hs, w.MH() - ts, w.R - hs, w.MH() + ts)
                                           : IRect(w.MW() - ts, w.T + hs, w.MW() + ts, w.B - hs);
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

bool IVSliderControl::IsHit(float x, float y) const {
  if (mWidgetBounds.Contains(x, y)) return true;
  return ValueAreaEditable(*this, mValueBounds) && mValueBounds.Contains(x, y);
}

void IVSliderControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  const bool onValue = mStyle.mShowValue && ValueAreaEditable(*this, mValueBounds) && mValueBounds.Contains(x, y);
  if (onValue) {
    PromptForValue(mValueBounds, 0);
    // Returns so that the click that opens the prompt does not start a drag too.
    return;
  }
  ISliderControlBase::OnMouseDown(x, y, mod);
}

void IVSliderControl::OnMouseUp(float x, float y, const IMouseModifiers& mod) {
  ISliderControlBase::OnMouseUp(x, y, mod);
  // The base handles the release first; the action then gets the value at which the slider was let
  // go.
  SetDirty(true, -1);
}

void IVSliderControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  if (mStyle.mShowValue && !GetPromptDisabled()) mValueMouseOver = mValueBounds.Contains(x, y);
  ISliderControlBase::OnMouseOver(x, y, mod);
  SetDirty(false, -1);
}

void IVSliderControl::OnMouseOut() {
  mValueMouseOver = false;
  ISliderControlBase::OnMouseOut();
}

// Skips the base class and the action. The cursor is restored first, while mMouseDown still tells
// that a drag was running.
void IVSliderControl::OnTouchCancelled(float, float, const IMouseModifiers&) {
  if (mHideCursorOnDrag && mMouseDown) ShowCursorAgain(*this);
  mMouseDown = false;
  SetDirty(false, -1);
}

void IVSliderControl::OnInit() {
  const IParam* param = GetParam(0);
  if (!param) return;
  if (mLabelStr.GetLength() == 0) SetLabelStr(param->GetName());
  param->GetDisplayWithUnit(mValueStr, true);
}

void IVSliderControl::SetDirty(bool triggerAction, int) {
  // Same order as in the knob: base first, text afterwards. Without a parameter the value text is
  // left as it is.
  ISliderControlBase::SetDirty(triggerAction, -1);
  const IParam* param = GetParam(0);
  if (param) param->GetDisplayWithUnit(mValueStr, true);
}

// ---- XY pad ----

IVXYPadControl::IVXYPadControl(const IRect& bounds, std::initializer_list<int> params, const char* label,
                               const IVectorStyle& style, float handleRadius)
    : IControl(bounds, params, nullptr), IVectorBase(style, false, false), mHandleRadius(handleRadius) {
  mShape = IVectorShape::Ellipse;
  AttachIControl(this, label);
}

void IVXYPadControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  if (mStyle.mDrawFrame) graphics.DrawRect(GetColor(kFR), mWidgetBounds, GetBlend(), mStyle.mFrameThickness);
  DrawWidget(graphics);
}

IRect IVXYPadControl::HandleArea() const {
  // With clipping the handle's centre may reach the edge and the overhang is cut off. Without it
  // the area shrinks by the radius: 0 to 200 with a radius of 10 becomes 10 to 190, and the whole
  // handle stays visible.
  return mTrackClipsHandle ? mWidgetBounds : mWidgetBounds.GetPadded(-mHandleRadius);
}

IRect IVXYPadControl::GetHandleBounds() const {
  const IRect area = HandleArea();
  const float x = area.L + area.W() * float(GetValue(0));
  // The second value counts upwards from the bottom. A pad with a single value keeps its handle on
  // the bottom edge of the area.
  const float y = area.B - area.H() * float(NVals() > 1 ? GetValue(1) : 0.0);
  const float r = mHandleRadius;
  return IRect(x - r, y - r, x + r, y + r);
}

void IVXYPadControl::DrawWidget(IGfx& graphics) {
  DrawTrack(graphics);
  DrawHandle(graphics, HandleArea(), GetHandleBounds());
}

void IVXYPadControl::DrawTrack(IGfx& graphics) {
  graphics.DrawVerticalLine(GetColor(kSH), mWidgetBounds, 0.5f, nullptr, 1.f);
  graphics.DrawHorizontalLine(GetColor(kSH), mWidgetBounds, 0.5f, nullptr, 1.f);
}

void IVXYPadControl::DrawHandle(IGfx& graphics, const IRect& trackBounds, const IRect& handleBounds) {
  // Inset by half the frame thickness so that the handle does not paint over the frame, which Draw
  // has already drawn.
  if (mTrackClipsHandle) graphics.PathClipRegion(trackBounds.GetPadded(-0.5f * mStyle.mFrameThickness));
  DrawPressableShape(graphics, mShape, handleBounds, mMouseDown, GetMouseIsOver(), IsDisabled());
  // The empty rectangle lifts the clip again; left in place, it would cut off whatever is drawn
  // next.
  if (mTrackClipsHandle) graphics.PathClipRegion(IRect());
}

void IVXYPadControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

void IVXYPadControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  if (mStyle.mHideCursor && GetUI()) GetUI()->HideMouseCursor(true, false);
  // Treats the press as a drag without movement, so the handle jumps to the pointer at once.
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void IVXYPadControl::OnMouseDrag(float x, float y, float, float, const IMouseModifiers&) {
  const IRect& r = GetRECT();
  // Guards the divisions below, and std::clamp, which needs its lower limit not to exceed the
  // upper one.
  if (r.W() <= 0.f || r.H() <= 0.f) return;
  // A drag may leave the control; clamping holds the values within 0 to 1. In a 200 by 100 control
  // at the origin, the point (150, 25) gives 0.75 for both values, and x = -10 gives 0.
  x = std::clamp(x, r.L, r.R);
  y = std::clamp(y, r.T, r.B);
  SetValue((x - r.L) / r.W(), 0);
  if (NVals() > 1) SetValue(1.0 - (y - r.T) / r.H(), 1);
  SetDirty(true, -1);
}

// Common end of a drag for release and cancelled touch. The callers differ in what follows: a
// release runs the action, a cancelled touch just redraws.
void IVXYPadControl::Release() {
  if (mStyle.mHideCursor && GetUI()) GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
}

void IVXYPadControl::OnMouseUp(float, float, const IMouseModifiers&) {
  Release();
  SetDirty(true, -1);
}

void IVXYPadControl::OnTouchCancelled(float, float, const IMouseModifiers&) {
  Release();
  SetDirty(false, -1);
}

}  // namespace gfx
}  // namespace plugfw
