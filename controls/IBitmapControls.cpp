/*
 * Implements controls whose look comes from bitmaps. Each constructor sizes the control, hands the
 * bitmap to IBitmapBase and attaches the control to it, which lets the shared drawing code read
 * the value, rectangle and blend. A rescale reloads that bitmap through the graphics object, if
 * there is one. The slider also derives track bounds in OnResize, and its handle position is
 * computed from them at draw time.
 */
#include "controls/IBitmapControls.h"

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// A value that reaches 1 through rounding error stays on the last frame.
constexpr double kSwitchWrapAbove = 1.001;

// The length runs along the direction of travel, and the handle bitmap sets the other dimension.
IRect SliderBounds(float x, float y, float length, const IBitmap& handle, int direction) {
  if (direction == kHorizontal) return IRect(x, y, x + length, y + float(handle.H()));
  return IRect(x, y, x + float(handle.W()), y + length);
}

// The handle's extent along the direction of travel, which the slider base receives as its handle
// size.
float HandleSize(const IBitmap& handle, int direction) {
  return float(direction == kHorizontal ? handle.W() : handle.H());
}

}  // namespace

// ---- IBSwitchControl ----

IBSwitchControl::IBSwitchControl(const IRect& bounds, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(FrameRectCentredIn(bitmap, bounds), paramIdx, nullptr, 2), IBitmapBase(bitmap) {
  // IBitmapBase starts with a null control and DrawBitmap returns early while it is null, so
  // nothing would be drawn without this call.
  AttachBitmapControl(this);
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(FrameRectAt(bitmap, x, y), paramIdx, nullptr, 2), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
}

void IBSwitchControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseModifiers&) {
  const int n = mBitmap.N();
  // Five frames give a step of 0.25, so four presses lead from 0 to the last frame at 1. A bitmap
  // with a single frame uses a step of 1, which avoids dividing by zero.
  const double step = n > 1 ? 1.0 / double(n - 1) : 1.0;
  SetValue(GetValue(0) + step, 0);
  if (GetValue(0) > kSwitchWrapAbove) SetValue(0.0, 0);
  SetDirty(true, -1);
}

// ---- IBKnobControl ----

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, int direction,
                             double gearing)
    : IKnobControlBase(FrameRectAt(bitmap, x, y), paramIdx, direction, gearing), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
  SetHideCursorOnDrag(true);
}

void IBKnobControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

void IBKnobControl::DrawRotatedKnobBitmap(IGfx& graphics) {
  // Draws the whole bitmap at an angle instead of choosing a frame, so FrameForValue plays no part
  // here.
  const IRect& r = GetRECT();
  graphics.DrawRotatedBitmap(mBitmap, r.MW(), r.MH(), GetValue(0) * 260.0 - 130.0, GetBlend());
}

// ---- IBButtonControl ----

IBButtonControl::IBButtonControl(const IRect& bounds, const IBitmap& bitmap, IControlFunction action)
    : IButtonControlBase(FrameRectCentredIn(bitmap, bounds), std::move(action)), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
}

IBButtonControl::IBButtonControl(float x, float y, const IBitmap& bitmap, IControlFunction action)
    : IButtonControlBase(FrameRectAt(bitmap, x, y), std::move(action)), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
}

void IBButtonControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

// ---- IBSliderControl ----

IBSliderControl::IBSliderControl(const IRect& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                                 int paramIdx, int direction, double gearing)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, HandleSize(handleBitmap, direction)),
      IBitmapBase(handleBitmap),
      mTrackBitmap(trackBitmap) {
  AttachBitmapControl(this);
}

IBSliderControl::IBSliderControl(float x, float y, float length, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, int direction, double gearing)
    : IBSliderControl(SliderBounds(x, y, length, handleBitmap, direction), handleBitmap, trackBitmap, paramIdx,
                      direction, gearing) {}

// Recomputes mTrackBounds from the draw rectangle. GetHandleBounds reads the stored result, so
// this has to run after the rectangle changes and before the handle is placed.
void IBSliderControl::OnResize() {
  const IRect& r = GetRECT();
  if (mTrackBitmap.IsValid()) {
    mTrackBounds = FrameRectCentredIn(mTrackBitmap, r);
  } else if (mDirection == kVertical) {
    // Without a track bitmap the track spans the full length of the control and is as wide as the
    // handle: a 20-wide handle centred on x = 50 gives 40 to 60.
    const float half = float(mBitmap.W()) / 2.f;
    mTrackBounds = IRect(r.MW() - half, r.T, r.MW() + half, r.B);
  } else {
    const float half = float(mBitmap.H()) / 2.f;
    mTrackBounds = IRect(r.L, r.MH() - half, r.R, r.MH() + half);
  }
  SetDirty(false, -1);
}

IRect IBSliderControl::GetHandleBounds(double value) const {
  const double v = value < 0.0 ? GetValue(0) : value;
  const IRect& t = mTrackBounds;
  float left = t.L;
  float top = t.T;
  // The handle's own size is taken off the travel so that it stays within the track. The vertical
  // case is inverted because y grows downwards: with a track from 0 to 100 and a handle 20 high,
  // value 1 puts the top at 0, value 0.25 at 60 and value 0 at 80.
  if (mDirection == kHorizontal) left = t.L + float((t.R - t.L - float(mBitmap.W())) * v);
  else top = t.T + float((t.B - t.T - float(mBitmap.H())) * (1.0 - v));
  return IRect(left, top, left + float(mBitmap.FW()), top + float(mBitmap.FH()));
}

// The track goes first so that the handle lies over it. The handle stays on frame 1; the value
// moves it rather than changing its picture.
void IBSliderControl::Draw(IGfx& graphics) {
  if (mTrackBitmap.IsValid())
    graphics.DrawBitmap(mTrackBitmap, FrameRectCentredIn(mTrackBitmap, GetRECT()), 0, 0, GetBlend());
  graphics.DrawBitmapFrame(mBitmap, GetHandleBounds(), 1, GetBlend());
}

void IBSliderControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

// ---- IBTextControl ----

IBTextControl::IBTextControl(const IRect& bounds, const IBitmap& bitmapFont, const ITextStyle& text,
                             const char* str, int charWidth, int charHeight, int charOffset, bool multiLine,
                             bool vCenter, EBlendMode blend)
    : ITextControl(bounds, str, text, ColorTransparent, false),
      IBitmapBase(bitmapFont),
      mCharWidth(charWidth),
      mCharHeight(charHeight),
      mCharOffset(charOffset),
      mMultiLine(multiLine),
      mVCentre(vCenter) {
  AttachBitmapControl(this);
  SetBlend(IBlend(blend, 1.f));
}

void IBTextControl::Draw(IGfx& graphics) {
  // An empty string leaves the control's area undrawn.
  if (mStr.GetLength() == 0) return;
  graphics.DrawBitmapText(mBitmap, GetRECT(), GetText(), GetBlend(), mStr.Get(), mVCentre, mMultiLine,
                          mCharWidth, mCharHeight, mCharOffset);
}

void IBTextControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

}  // namespace gfx
}  // namespace plugfw
