/*
 * Draws a button, a knob, a slider and a switch from SVG images, picking, turning or placing an
 * image by the control's value. The value is read again at each draw, so no image index or angle
 * is stored. The slider alone keeps geometry: OnResize works out the track and handle rectangles
 * that Draw and GetHandleBounds use, so it must run before the first draw and after a change of
 * bounds.
 */
#include "controls/ISVGControls.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

// ---- Button ----

ISVGButtonControl::ISVGButtonControl(const IRect& bounds, IControlFunction action, const ISVG& offImage,
                                     const ISVG& onImage)
    : IButtonControlBase(bounds, std::move(action)), mOffSVG(offImage), mOnSVG(onImage) {}

void ISVGButtonControl::Draw(IGfx& graphics) {
  graphics.DrawSVG(GetValue(0) > 0.5 ? mOnSVG : mOffSVG, GetRECT(), GetBlend());
}

// ---- Knob ----

ISVGKnobControl::ISVGKnobControl(const IRect& bounds, const ISVG& svg, int paramIdx)
    : IKnobControlBase(bounds, paramIdx, kVertical, 4.0), mSVG(svg) {
  SetHideCursorOnDrag(true);
}

float ISVGKnobControl::GetAngle() const { return mStartAngle + float(GetValue(0)) * (mEndAngle - mStartAngle); }

void ISVGKnobControl::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  graphics.DrawRotatedSVG(mSVG, r.MW(), r.MH(), r.W(), r.H(), GetAngle(), GetBlend());
}

void ISVGKnobControl::SetImage(const ISVG& svg) {
  mSVG = svg;
  // Asks for a redraw without running the action, since the value has not changed.
  SetDirty(false, -1);
}

// ---- Slider ----

ISVGSliderControl::ISVGSliderControl(const IRect& bounds, const ISVG& handleImage, const ISVG& trackImage,
                                     int paramIdx, int direction, double gearing)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, 0.f), mHandleSVG(handleImage), mTrackSVG(trackImage) {}

void ISVGSliderControl::OnResize() {
  const IRect& d = GetRECT();
  // Images without a size (not loaded) give aspects of 0 and the fallbacks below.
  const float trackAspect = mTrackSVG.H() > 0.f ? mTrackSVG.W() / mTrackSVG.H() : 0.f;
  const float handleAspect = mHandleSVG.H() > 0.f ? mHandleSVG.W() / mHandleSVG.H() : 0.f;
  // Handle height over track height, so both images share one scale. A track image 10 high and a
  // handle image 20 high give 2; a track drawn 15 high then gets a handle 30 high.
  const float k = mTrackSVG.H() > 0.f ? mHandleSVG.H() / mTrackSVG.H() : 0.f;
  if (mDirection == kHorizontal) {
    const float w = d.W();
    float h = trackAspect > 0.f ? w / trackAspect : 0.f;
    if (h <= 0.f) h = std::max(1.f, w);
    mTrackSVGBounds = d.GetCentredInside(w, h);
    float hh = k * mTrackSVGBounds.H();
    const float hw = std::max(1.f, hh * handleAspect);
    // With no usable scale the handle becomes a square of its width, which is at least 1.
    if (hh <= 0.f) hh = hw;
    const float cy = mTrackSVGBounds.MH();
    mHandleBoundsAtMax = IRect(mTrackSVGBounds.R - hw, cy - hh / 2.f, mTrackSVGBounds.R, cy + hh / 2.f);
    mTrackBounds = mTrackSVGBounds.GetPadded(hw, 0.f, 0.f, 0.f);
  } else {
    const float h = d.H();
    const float w = std::max(1.f, h * trackAspect);
    mTrackSVGBounds = d.GetCentredInside(w, h);
    float hh = k * h;
    const float hw = std::max(1.f, h * handleAspect * k);
    if (hh <= 0.f) hh = hw;
    const float cx = mTrackSVGBounds.MW();
    mHandleBoundsAtMax = IRect(cx - hw / 2.f, mTrackSVGBounds.T, cx + hw / 2.f, mTrackSVGBounds.T + hh);
    mTrackBounds = mTrackSVGBounds.GetPadded(0.f, hh, 0.f, 0.f);
  }
  SetTargetRECT(GetRECT());
  SetDirty(false, -1);
}

IRect ISVGSliderControl::GetHandleBounds(double value) const {
  if (value < 0.0) value = GetValue(0);
  // Distance from the maximum as a fraction: at 1 the handle stays at mHandleBoundsAtMax, at 0.75
  // it moves a quarter of mTrackBounds, left when horizontal and down when vertical.
  const float back = float(1.0 - value);
  if (mDirection == kHorizontal) return mHandleBoundsAtMax.GetTranslated(-mTrackBounds.W() * back, 0.f);
  return mHandleBoundsAtMax.GetTranslated(0.f, mTrackBounds.H() * back);
}

void ISVGSliderControl::Draw(IGfx& graphics) {
  graphics.DrawSVG(mTrackSVG, mTrackSVGBounds, GetBlend());
  graphics.DrawSVG(mHandleSVG, GetHandleBounds(), GetBlend());
}

// ---- Switch ----

ISVGSwitchControl::ISVGSwitchControl(const IRect& bounds, std::initializer_list<ISVG> svgs, int paramIdx,
                                     IControlFunction action)
    : ISwitchControlBase(bounds, paramIdx, std::move(action), int(svgs.size())), mSVGs(svgs) {}

// A parameter with more values than images shows the last image for the extra states.
int ISVGSwitchControl::ImageIdxForValue(double value) const {
  // Must come before the clamp below, whose upper limit would be -1 for an empty list.
  if (mSVGs.empty()) return -1;
  value = value >= 0.0 ? std::min(value, 1.0) : 0.0;  // NaN reads as 0
  // Rounds to the nearest state: with 3 states 0.5 gives int(1.5) = 1. With 5 states and 3 images,
  // 1.0 gives 4, clamped to 2.
  const int idx = mNumStates > 1 ? int(value * double(mNumStates - 1) + 0.5) : 0;
  return std::clamp(idx, 0, int(mSVGs.size()) - 1);
}

void ISVGSwitchControl::Draw(IGfx& graphics) {
  const int idx = ImageIdxForValue(GetValue(0));
  if (idx < 0) return;
  graphics.DrawSVG(mSVGs[size_t(idx)], GetRECT(), GetBlend());
}

}  // namespace gfx
}  // namespace plugfw
