/*
 * Holds the editor's mouse-driven bitmap controls and the value arithmetic they share. Drags and
 * wheel turns on the knob and the field go through KnobGesture, which works on normalized values
 * and fits them to the parameter's step; the result goes to SetValue and then SetDirty(true).
 * Click controls and the resize handle send pseudo ids through SendPseudoId instead of changing a
 * parameter. Hover flags choose the bitmap frame to draw. The knob and the field also save the
 * mouse-over index when they open a prompt, because the typed value arrives in a later call.
 */
#include "plugin/editor/OmbrelControls.h"

#include <algorithm>
#include <cmath>

#include "framework/IEditorDelegate.h"
#include "framework/IParam.h"
#include "graphics/IGfx.h"

using plugfw::gfx::IBitmap;
using plugfw::gfx::IControl;
using plugfw::gfx::IGfx;
using plugfw::gfx::IMouseModifiers;
using plugfw::gfx::IRect;
using plugfw::gfx::ITextStyle;

namespace ombrel_editor {

namespace {

constexpr double kWheelStep = 0.01;
constexpr double kFineWheelStep = 0.1;
// Multiplies the gearing while C is held, so a drag must cover ten times the distance for the same
// change.
constexpr double kFineGearing = 10.0;
// The frequency field rounds a wheel step to three decimals.
constexpr double kFieldRounding = 1000.0;

// Callers pass the same object twice: as a control it supplies the graphics, and as a bitmap base
// it holds the bitmap to rescale. Before the control has graphics nothing happens.
void ReloadBitmap(IControl& control, plugfw::gfx::IBitmapBase& base) {
  if (control.GetUI()) base.RescaleBitmap(*control.GetUI());
}

void HideCursor(IControl& control, bool hide) {
  if (control.GetUI()) control.GetUI()->HideMouseCursor(hide, true);
}

// Holds the graphics' mouse-over index at the one a control saved when it opened a value
// prompt, for as long as the prompt's value is applied, and then puts the current one back.
class SavedMouseOverScope {
 public:
  // The current index is read in the initializer list, before the body overwrites it; the other
  // way round the destructor would put back the saved index. Null graphics make the whole scope do
  // nothing.
  SavedMouseOverScope(IGfx* graphics, int savedIdx)
      : mGraphics(graphics), mCurrentIdx(graphics ? graphics->GetMouseOverIdx() : -1) {
    if (mGraphics) mGraphics->SetMouseOverIdx(savedIdx);
  }
  ~SavedMouseOverScope() {
    if (mGraphics) mGraphics->SetMouseOverIdx(mCurrentIdx);
  }
  // A copy would run the destructor a second time and set the index again at a later moment.
  SavedMouseOverScope(const SavedMouseOverScope&) = delete;
  SavedMouseOverScope& operator=(const SavedMouseOverScope&) = delete;

 private:
  IGfx* mGraphics;
  int mCurrentIdx;
};

// The parameter when it is stepped with a usable step and range, else null.
const plugfw::IParam* SteppedParam(const IControl& control) {
  const plugfw::IParam* param = control.GetParam(0);
  if (!param || !param->GetStepped()) return nullptr;
  // The comparisons are written as negated "greater than" so that a NaN is rejected along with
  // zero and negative values. Callers divide by both the step and the range.
  if (!(param->GetStep() > 0.0) || !(param->GetMax() - param->GetMin() > 0.0)) return nullptr;
  return param;
}

// The display text of value 0, with a blank and the unit label when asked and not empty.
void DisplayText(const IControl& control, bool showLabel, plugfw::TextBuffer& out) {
  // Emptied first, so a control without a parameter yields an empty text instead of what the
  // buffer held before.
  out.Set("");
  const plugfw::IParam* param = control.GetParam(0);
  if (!param) return;
  param->GetDisplay(control.GetValue(0), true, out, true);
  if (!showLabel || !param->GetLabel() || !param->GetLabel()[0]) return;
  out.Append(" ");
  out.Append(param->GetLabel());
}

// The control's text style, at half foreground alpha while it is disabled.
ITextStyle ValueTextStyle(const IControl& control) {
  // Works on a copy, so the control's own style keeps its full alpha for when it is enabled again.
  ITextStyle style = control.GetText();
  if (control.IsDisabled()) style.mFGColor.A = style.mFGColor.A / 2;
  return style;
}

}  // namespace

void SendPseudoId(IControl& control, int pseudoId) {
  // The id travels through OnParamChange in the place of a parameter index, so the plug-in has to
  // keep the two ranges apart. A negative id means that nothing is to be sent.
  if (pseudoId < 0 || !control.GetDelegate()) return;
  control.GetDelegate()->OnParamChange(pseudoId, plugfw::kParamChangeUI, -1);
}

void DrawHoverFrame(IGfx& graphics, IControl& control, const IBitmap& bitmap, bool hovered) {
  const IRect r = plugfw::gfx::FrameRectCentredIn(bitmap, control.GetRECT());
  // Frame 1 is the resting look and frame 2 the hovered one, so the bitmap needs both.
  graphics.DrawBitmapFrame(bitmap, r, hovered ? 2 : 1, control.GetBlend());
}

double KnobGesture::DragValue(double dragValue, int direction, bool invertVertical,
                              const IRect& bounds, double gearing, float dX, float dY,
                              const IMouseModifiers& mod) {
  // The gearing divides the movement, so it must not be zero.
  const double g = mod.C ? gearing * kFineGearing : gearing;
  double v = dragValue;
  if (direction == plugfw::gfx::kVertical || invertVertical) {
    // The top is less than the bottom, so this height is negative and an upward move, with
    // negative dY, raises the value. For a height of 100, gearing 4 and dY of -10, the change is
    // -10 / -100 / 4 = 0.025, or 0.0025 with C held. Inverting flips the sign. A zero height
    // leaves the value unchanged instead of dividing by zero.
    const double height = double(bounds.T - bounds.B);
    if (height != 0.0) v += (invertVertical ? -1.0 : 1.0) * double(dY) / height / g;
  } else {
    const double width = double(bounds.R - bounds.L);
    if (width != 0.0) v += double(dX) / width / g;
  }
  // Callers feed the result back as the next dragValue. Because it is clamped here, overshoot past
  // an end is not stored, and reversing the drag takes effect at once.
  return std::clamp(v, 0.0, 1.0);
}

double KnobGesture::SnapDown(const IControl& control, double value) {
  const plugfw::IParam* param = SteppedParam(control);
  if (!param) return value;
  const double range = param->GetMax() - param->GetMin();
  double a = param->GetMin() + range * value;
  // Steps are counted from zero in plain units, and the remainder has the sign of the value, so
  // the cut goes towards zero. With a range of 0 to 10 and step 1, 0.37 becomes 3.7, then 3, and
  // returns as 0.3; in a range of -10 to 10, a plain -7.3 becomes -7.
  a -= std::fmod(a, param->GetStep());
  return (a - param->GetMin()) / range;
}

double KnobGesture::WheelValue(const IControl& control, const IMouseModifiers& mod, float delta,
                               double roundingFactor) {
  const double k = mod.C ? kFineWheelStep : kWheelStep;
  const double current = control.GetValue(0);
  const plugfw::IParam* param = SteppedParam(control);
  // Without a usable step the change is proportional to delta: from 0.5, a delta of 2 without C
  // gives 0.52.
  if (!param || delta == 0.f) return current + double(delta) * k;
  const double range = param->GetMax() - param->GetMin();
  const double step = param->GetStep();
  // A stepped parameter moves by one step whatever the size of delta; its sign alone sets the
  // direction.
  double a = param->GetMin() + range * current + (delta > 0.f ? step : -step);
  a = std::clamp(a, param->GetMin(), param->GetMax());
  // A factor of 0 rounds to whole steps. With a range of 0 to 10 and step 0.5, turning up from 0.5
  // gives 5.5; q is 2, round(11) / 2 stays 5.5, and 0.55 is returned. A positive factor rounds to
  // that fraction instead, whatever the step.
  const double q = roundingFactor > 0.0 ? roundingFactor : 1.0 / step;
  a = std::round(a * q) / q;
  return (a - param->GetMin()) / range;
}

}  // namespace ombrel_editor

using ombrel_editor::KnobGesture;

// ---- IBBitmapControlQx ----

IBBitmapControlQx::IBBitmapControlQx(float x, float y, const IBitmap& bitmap)
    : IControl(plugfw::gfx::FrameRectAt(bitmap, x, y)), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
}

void IBBitmapControlQx::OnRescale() { ombrel_editor::ReloadBitmap(*this, *this); }

// ---- IBUpdateControlQx ----

IBUpdateControlQx::IBUpdateControlQx(float x, float y, const IBitmap& bitmap, int pseudoId)
    : IControl(plugfw::gfx::FrameRectAt(bitmap, x, y)), IBitmapBase(bitmap), mPseudoId(pseudoId) {
  AttachBitmapControl(this);
  SetTooltip("Click to check for updates");
}

void IBUpdateControlQx::Draw(IGfx& graphics) {
  ombrel_editor::DrawHoverFrame(graphics, *this, mBitmap, mHover);
}

void IBUpdateControlQx::OnMouseDown(float, float, const IMouseModifiers&) {
  ombrel_editor::SendPseudoId(*this, mPseudoId);
}

void IBUpdateControlQx::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  mHover = true;
  IControl::OnMouseOver(x, y, mod);
  // Hovering changes the look and not the value, so SetDirty gets false here, unlike after a wheel
  // turn or a drag.
  SetDirty(false);
}

void IBUpdateControlQx::OnMouseOut() {
  mHover = false;
  IControl::OnMouseOut();
  SetDirty(false);
}

void IBUpdateControlQx::OnRescale() { ombrel_editor::ReloadBitmap(*this, *this); }

// ---- IBPopupMenuQx ----

IBPopupMenuQx::IBPopupMenuQx(float x, float y, int paramIdx, const IBitmap& bitmap, bool wheelEnabled,
                             plugfw::gfx::IControlFunction action, bool hiddenDrawing, bool hoverFrames)
    : IControl(plugfw::gfx::FrameRectAt(bitmap, x, y), paramIdx, std::move(action)),
      IBitmapBase(bitmap),
      mWheelEnabled(wheelEnabled),
      mHiddenDrawing(hiddenDrawing),
      mHoverFrames(hoverFrames) {
  AttachBitmapControl(this);
  // The prompt must stay enabled, since a press opens the menu through PromptForValue.
  DisablePrompt(false);
  SetDblAsSingleClick(true);
}

void IBPopupMenuQx::Draw(IGfx& graphics) {
  // Just the drawing is skipped; the mouse handlers do not look at this flag, so an undrawn
  // control still answers clicks.
  if (mHiddenDrawing) return;
  if (mHoverFrames) {
    ombrel_editor::DrawHoverFrame(graphics, *this, mBitmap, mHover);
    return;
  }
  DrawBitmap(graphics);
}

void IBPopupMenuQx::OnMouseDown(float, float, const IMouseModifiers&) { PromptForValue(0); }

void IBPopupMenuQx::OnMouseWheel(float, float, const IMouseModifiers&, float delta) {
  if (!mWheelEnabled) return;
  const plugfw::IParam* param = GetParam(0);
  if (!param) return;
  const double range = param->GetMax() - param->GetMin();
  if (!(range > 0.0)) return;
  // A positive delta moves to a lower value, towards the start of the list. A delta between -1 and
  // 1 truncates to 0 and changes nothing. The division below takes the parameter's minimum as 0:
  // with a range of 4, value 2 and delta 1, the result is 1 / 4 = 0.25.
  const int n = int(param->Value()) - int(delta);
  SetValue(std::clamp(double(n) / range, 0.0, 1.0), 0);
  SetDirty(true);
}

void IBPopupMenuQx::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  mHover = true;
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IBPopupMenuQx::OnMouseOut() {
  mHover = false;
  IControl::OnMouseOut();
  SetDirty(false);
}

void IBPopupMenuQx::OnRescale() { ombrel_editor::ReloadBitmap(*this, *this); }

// ---- Hidden controls ----

IVClickControlHiddenQx::IVClickControlHiddenQx(const IRect& bounds, int pseudoId)
    : IControl(bounds), mPseudoId(pseudoId) {}

void IVClickControlHiddenQx::OnMouseDown(float, float, const IMouseModifiers&) {
  ombrel_editor::SendPseudoId(*this, mPseudoId);
}

// Bound to the parameter, but given a default rectangle rather than a place in the layout.
IVParameterControlHiddenQx::IVParameterControlHiddenQx(int paramIdx) : IControl(IRect(), paramIdx) {}

// ---- IBKnobMultiControlQx ----

IBKnobMultiControlQx::IBKnobMultiControlQx(float x, float y, int paramIdx, const IBitmap& bitmap,
                                           const ITextStyle& text, const plugfw::gfx::IColor& valueBoxColor,
                                           int valueTextLength, int direction, double gearing,
                                           bool promptingDisabled, bool showValueOnHover, bool showLabel,
                                           int verticalPlacement, bool alwaysShowValue, bool fillValueBox,
                                           float rightAlignOffset)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing),
      mShowLabel(showLabel),
      mShowValueOnHover(showValueOnHover),
      mAlwaysShowValue(alwaysShowValue),
      mFillValueBox(fillValueBox),
      mValueBoxColor(valueBoxColor),
      mVerticalPlacement(verticalPlacement),
      mRightAlignOffset(rightAlignOffset) {
  SetHideCursorOnDrag(true);
  DisablePrompt(promptingDisabled);
  SetTextEntryLength(valueTextLength);
  SetText(text);
  // The value box is measured from this row of zeros and not from the current text, so its size
  // stays the same while the value changes. A length of 5 gives "00000"; a negative length leaves
  // the text empty.
  for (int i = 0; i < std::max(0, valueTextLength); ++i) mMeasuringText.Append("0");
}

IRect IBKnobMultiControlQx::ValueBox(IGfx& graphics) const {
  IRect measured;
  graphics.MeasureText(GetText(), mMeasuringText.Get(), measured);
  const IRect& r = GetRECT();
  const float w = measured.W();
  const float h = measured.H();
  // The box is centred horizontally in all placements; the placement moves it vertically. A
  // measured width of 30 on a knob from 0 to 60 starts at 30 - 15 = 15.
  const float l = r.MW() - w / 2.f;
  float t = r.MH() - h / 2.f;
  if (mVerticalPlacement == kValueBoxTop) t = r.T;
  if (mVerticalPlacement == kValueBoxBottom) t = r.B - h;
  return IRect(l, t, l + w, t + h);
}

void IBKnobMultiControlQx::Draw(IGfx& graphics) {
  DrawBitmap(graphics);
  if (!ShowsValue()) return;
  plugfw::TextBuffer text;
  ombrel_editor::DisplayText(*this, mShowLabel, text);
  const ITextStyle style = ombrel_editor::ValueTextStyle(*this);
  IRect box = ValueBox(graphics);
  // The background is filled before the right edge is moved, so the offset shifts right-aligned
  // text without widening the filled area.
  if (mFillValueBox) graphics.FillRect(mValueBoxColor, box);
  if (style.mAlign == plugfw::gfx::kAlignFar) box.R += mRightAlignOffset;
  graphics.DrawText(style, text.Get(), box);
}

void IBKnobMultiControlQx::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  // The drag starts from the current value and then keeps its own running total, separate from the
  // snapped value the control shows.
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag) ombrel_editor::HideCursor(*this, true);
  if (mod.A) SetValueToDefault(GetValIdxAtPoint(x, y));
}

void IBKnobMultiControlQx::OnMouseUp(float, float, const IMouseModifiers&) {
  mMouseDown = false;
  if (mHideCursorOnDrag) ombrel_editor::HideCursor(*this, false);
}

void IBKnobMultiControlQx::OnMouseDrag(float, float, float dX, float dY, const IMouseModifiers& mod) {
  // With A held the press has already reset the value to its default, and a small movement before
  // release must not overwrite that.
  if (mod.A) return;
  // Direction 2 is a vertical drag with the sign reversed; DragValue gets it as kVertical plus the
  // inverted flag.
  const bool inverted = mDirection == 2;
  mDragValue = KnobGesture::DragValue(mDragValue, inverted ? plugfw::gfx::kVertical : mDirection, inverted,
                                      GetDragBounds(), mGearing, dX, dY, mod);
  // The snapped value goes to the control while mDragValue stays unsnapped, so small moves add up.
  // With steps of 0.1, moves of 0.02 would be cut back to nothing each time if the snapped value
  // were fed back.
  SetValue(KnobGesture::SnapDown(*this, mDragValue), 0);
  SetDirty(true, -1);
}

void IBKnobMultiControlQx::OnMouseDoubleClick(float x, float y, const IMouseModifiers&) {
  if (GetPromptDisabled() || !GetUI()) return;
  IRect box = ValueBox(*GetUI());
  // The same shift as in Draw, so the entry box lines up with the text it replaces.
  if (GetText().mAlign == plugfw::gfx::kAlignFar) box.R += mRightAlignOffset;
  // The typed value comes back later through SetValueFromUserInput, when the mouse may be over
  // another control.
  mSavedMouseOverIdx = GetUI()->GetMouseOverIdx();
  GetUI()->PromptUserInput(*this, box, GetValIdxAtPoint(x, y));
}

void IBKnobMultiControlQx::SetValueFromUserInput(double value, int valIdx) {
  // The scope needs its name: an unnamed temporary would end on this line, and the base call below
  // would run with the current index instead of the saved one.
  const ombrel_editor::SavedMouseOverScope hovered(GetUI(), mSavedMouseOverIdx);
  IBKnobControl::SetValueFromUserInput(value, valIdx);
}

void IBKnobMultiControlQx::OnMouseWheel(float, float, const IMouseModifiers& mod, float delta) {
  SetValue(KnobGesture::WheelValue(*this, mod, delta, 0.0), 0);
  SetDirty(true);
}

void IBKnobMultiControlQx::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  mHover = true;
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IBKnobMultiControlQx::OnMouseOut() {
  mHover = false;
  IControl::OnMouseOut();
  SetDirty(false);
}

// ---- IBParameterControlQx ----

IBParameterControlQx::IBParameterControlQx(float x, float y, int paramIdx, const IBitmap& bitmap,
                                           const ITextStyle& text)
    : IKnobControlBase(plugfw::gfx::FrameRectAt(bitmap, x, y), paramIdx, plugfw::gfx::kVertical, 4.0),
      IBitmapBase(bitmap) {
  AttachBitmapControl(this);
  SetHideCursorOnDrag(true);
  DisablePrompt(false);
  SetText(text);
}

void IBParameterControlQx::ValueText(plugfw::TextBuffer& out) const {
  ombrel_editor::DisplayText(*this, mShowLabel, out);
}

void IBParameterControlQx::Draw(IGfx& graphics) {
  DrawBitmap(graphics);
  plugfw::TextBuffer text;
  ValueText(text);
  graphics.DrawText(ombrel_editor::ValueTextStyle(*this), text.Get(), GetRECT());
}

void IBParameterControlQx::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag) ombrel_editor::HideCursor(*this, true);
  if (mod.A) SetValueToDefault(GetValIdxAtPoint(x, y));
}

void IBParameterControlQx::OnMouseUp(float, float, const IMouseModifiers&) {
  mMouseDown = false;
  if (mHideCursorOnDrag) ombrel_editor::HideCursor(*this, false);
}

void IBParameterControlQx::OnMouseDrag(float, float, float dX, float dY, const IMouseModifiers& mod) {
  if (mod.A) return;
  // Direction 0 is a vertical drag and any other value a horizontal one; there is no inverted form
  // here. The constructor passes a gearing of 4, so dragging across the full drag bounds covers a
  // quarter of the range.
  mDragValue = KnobGesture::DragValue(mDragValue, mDirection == 0 ? plugfw::gfx::kVertical
                                                                  : plugfw::gfx::kHorizontal,
                                      false, GetDragBounds(), mGearing, dX, dY, mod);
  SetValue(KnobGesture::SnapDown(*this, mDragValue), 0);
  SetDirty(true, -1);
}

void IBParameterControlQx::OnMouseDoubleClick(float x, float y, const IMouseModifiers&) {
  if (GetPromptDisabled() || !GetUI()) return;
  mSavedMouseOverIdx = GetUI()->GetMouseOverIdx();
  GetUI()->PromptUserInput(*this, GetRECT(), GetValIdxAtPoint(x, y));
}

void IBParameterControlQx::SetValueFromUserInput(double value, int valIdx) {
  const ombrel_editor::SavedMouseOverScope hovered(GetUI(), mSavedMouseOverIdx);
  IKnobControlBase::SetValueFromUserInput(value, valIdx);
}

void IBParameterControlQx::OnMouseWheel(float, float, const IMouseModifiers& mod, float delta) {
  // This factor keeps three decimals and does not pull the value onto whole steps as the knob
  // does. With step 1, turning up from 440.5 gives 441.5 here, where the knob would round to 442.
  SetValue(KnobGesture::WheelValue(*this, mod, delta, ombrel_editor::kFieldRounding), 0);
  SetDirty(true);
}

void IBParameterControlQx::OnRescale() { ombrel_editor::ReloadBitmap(*this, *this); }

// ---- IBCornerResizerControlQx ----

IBCornerResizerControlQx::IBCornerResizerControlQx(const IRect& graphicsBounds, const IBitmap& bitmap,
                                                   int sizeRescaleId, int sizeResetId, int scaleRescaleId,
                                                   int scaleResetId, int handleMode)
    : ICornerResizerControl(IRect(graphicsBounds.R - float(bitmap.W()), graphicsBounds.B - float(bitmap.W()),
                                  graphicsBounds.R, graphicsBounds.B)),
      IBitmapBase(bitmap),
      mSizeRescaleId(sizeRescaleId),
      mSizeResetId(sizeResetId),
      mScaleRescaleId(scaleRescaleId),
      mScaleResetId(scaleResetId),
      mHandleMode(handleMode) {
  AttachBitmapControl(this);
}

bool IBCornerResizerControlQx::ScaleMode() const {
  // Without graphics the answer is false, which callers treat as size mode.
  return GetUI() && GetUI()->GetResizerMode() == IGfx::kResizerModeScale;
}

void IBCornerResizerControlQx::ChooseResizeMode(const IMouseModifiers& mod) {
  if (!GetUI()) return;
  // A handle mode other than these three leaves the graphics' resizer mode as it was.
  if (mHandleMode == kScaleWithControlKey) {
    GetUI()->SetResizerMode(mod.C ? IGfx::kResizerModeScale : IGfx::kResizerModeSize);
  } else if (mHandleMode == kAlwaysSize) {
    GetUI()->SetResizerMode(IGfx::kResizerModeSize);
  } else if (mHandleMode == kAlwaysScale) {
    GetUI()->SetResizerMode(IGfx::kResizerModeScale);
  }
}

void IBCornerResizerControlQx::OnMouseDown(float, float, const IMouseModifiers& mod) {
  // The mode is chosen before the drag starts, so the drag begins in the mode that the key asks
  // for.
  ChooseResizeMode(mod);
  if (GetUI()) GetUI()->StartDragResize();
}

void IBCornerResizerControlQx::OnMouseDoubleClick(float, float, const IMouseModifiers& mod) {
  ChooseResizeMode(mod);
  // A negative handle mode sends no pseudo id, here and in OnRescale, though the bitmap is still
  // reloaded there.
  if (mHandleMode < 0) return;
  ombrel_editor::SendPseudoId(*this, ScaleMode() ? mScaleResetId : mSizeResetId);
}

void IBCornerResizerControlQx::OnRescale() {
  ombrel_editor::ReloadBitmap(*this, *this);
  if (mHandleMode < 0 || !GetUI()) return;
  // The id follows the resizer mode in force at this moment, which is the one set by the latest
  // press or double click unless other code has changed it.
  ombrel_editor::SendPseudoId(*this, ScaleMode() ? mScaleRescaleId : mSizeRescaleId);
}

void IBCornerResizerControlQx::OnResize() {
  IGfx* graphics = GetUI();
  if (!graphics) return;
  // The bitmap's width serves for both sides, as in the constructor, which keeps the handle a
  // square in the bottom right corner. A bitmap 20 wide in an 800 by 600 editor gives the
  // rectangle 780, 580, 800, 600.
  const float w = float(mBitmap.W());
  const float width = float(graphics->Width());
  const float height = float(graphics->Height());
  SetTargetAndDrawRECTs(IRect(width - w, height - w, width, height));
}

void IBCornerResizerControlQx::Draw(IGfx& graphics) {
  // During a resize the pointer can leave the handle, so the drag state keeps the active frame
  // shown as well.
  const bool active = mHover || graphics.IsDragResizing();
  IRect r = GetRECT();
  // The offsets move a local copy of the rectangle, so the drawing shifts while the control's own
  // rectangle stays in the corner.
  r = IRect(r.L + mDrawOffsetX, r.T + mDrawOffsetY, r.R + mDrawOffsetX, r.B + mDrawOffsetY);
  graphics.DrawBitmapFrame(mBitmap, r, active ? 2 : 1, GetBlend());
}

// The base shows the diagonal-resize cursor while the mouse is over the handle and puts the
// previous cursor back when it leaves.
void IBCornerResizerControlQx::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  mHover = true;
  ICornerResizerControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IBCornerResizerControlQx::OnMouseOut() {
  mHover = false;
  ICornerResizerControl::OnMouseOut();
  SetDirty(false);
}
