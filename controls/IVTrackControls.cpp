/*
 * Turns a set of values into rectangles and draws them as bars or handles. OnResize lays out one
 * rectangle per value and, when steps are asked for, a shared list of step cells; drawing and hit
 * tests then read those lists, so layout has to come first. The range slider reuses this storage
 * but gives every value the same line, and works with handle squares computed from the current
 * values instead of bars. Its hover or press picks a handle index, which later drags use to move
 * that value between its neighbours.
 */
#include "controls/IVTrackControls.h"

#include <algorithm>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// Inclusive containment: a point on any edge of the rectangle counts.
bool ContainsInclusive(const IRect& r, float x, float y) {
  // With inclusive edges, an unset rectangle at the origin would otherwise claim the point (0, 0).
  if (r.Empty()) return false;
  return x >= r.L && x <= r.R && y >= r.T && y <= r.B;
}

}  // namespace

// ---- Track base ----

IVTrackControlBase::IVTrackControlBase(const IRect& bounds, const char* label, const IVectorStyle& style,
                                       std::initializer_list<int> params, int numSteps, int direction,
                                       std::initializer_list<const char*> trackNames)
    : IControl(bounds), IVectorBase(style, false, false), mDirection(direction), mNSteps(std::max(0, numSteps)) {
  // The count is set before the loop so that each value index has its slot when a parameter is
  // bound to it.
  SetValueCount(int(params.size()));
  int valIdx = 0;
  for (int paramIdx : params) SetParamIdx(paramIdx, valIdx++);
  // Gives each value an empty rectangle, so lookups by track index stay in range before the first
  // OnResize.
  mTrackBounds.resize(params.size());
  for (const char* name : trackNames) mTrackNames.emplace_back(name ? name : "");
  AttachIControl(this, label);
}

const char* IVTrackControlBase::TrackName(int idx) const {
  // There may be fewer names than tracks; the tracks left over get an empty name.
  if (idx < 0 || idx >= int(mTrackNames.size())) return "";
  return mTrackNames[size_t(idx)].Get();
}

void IVTrackControlBase::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  IControl::OnMouseOut();
  // A virtual call: the range slider's override runs here and puts its single line in place of the
  // parallel tracks.
  MakeTrackRects(mWidgetBounds);
  MakeStepRects(mWidgetBounds, mNSteps);
  SetDirty(false, -1);
}

void IVTrackControlBase::MakeTrackRects(const IRect& b) {
  const int n = NTracks();
  mTrackBounds.assign(size_t(n), IRect());
  const float p = mTrackGap;
  for (int i = 0; i < n; ++i) {
    if (mDirection == kHorizontal) {
      // The gap is taken off both the top and bottom of a row. With a height of 100, four tracks
      // and a gap of 2, track 1 runs from 27 to 48 below the top. With no tracks the loop is
      // skipped, so there is no division by zero.
      const float h = b.H() / float(n);
      mTrackBounds[size_t(i)] = IRect(b.L, b.T + float(i) * h + p, b.R, b.T + float(i + 1) * h - p);
    } else {
      const float w = b.W() / float(n);
      mTrackBounds[size_t(i)] = IRect(b.L + float(i) * w, b.T, b.L + float(i + 1) * w - p, b.B - p);
    }
  }
}

void IVTrackControlBase::MakeStepRects(const IRect& b, int numSteps) {
  mStepBounds.clear();
  if (numSteps <= 0) return;
  // A zero step adds a cell for the value 0, so 4 steps make 5 cells. The loop runs backwards,
  // which puts cell 0 at the bottom of a vertical control and at the right of a horizontal one.
  const int n = mZeroStep ? numSteps + 1 : numSteps;
  for (int k = n - 1; k >= 0; --k) {
    if (mDirection == kHorizontal) {
      const float w = b.W() / float(n);
      mStepBounds.emplace_back(b.L + float(k) * w, b.T, b.L + float(k + 1) * w, b.B);
    } else {
      const float h = b.H() / float(n);
      mStepBounds.emplace_back(b.L, b.T + float(k) * h, b.R, b.T + float(k + 1) * h);
    }
  }
}

int IVTrackControlBase::GetValIdxAtPoint(float x, float y) const {
  // The first match wins. In the range slider all rectangles coincide, so a point on the line
  // gives 0 whichever handle is near.
  for (int i = 0; i < int(mTrackBounds.size()); ++i) {
    if (mTrackBounds[size_t(i)].Contains(x, y)) return i;
  }
  return -1;
}

void IVTrackControlBase::OnMouseOver(float x, float y, const IMouseModifiers&) {
  mMouseOverTrack = GetValIdxAtPoint(x, y);
  SetDirty(false, -1);
}

void IVTrackControlBase::OnMouseOut() {
  mMouseOverTrack = -1;
  SetDirty(false, -1);
}

void IVTrackControlBase::DrawBackground(IGfx& graphics, const IRect& bounds) {
  IVectorBase::DrawBackground(graphics, bounds);
  // A base of 0 is the bars' ordinary starting edge and gets no line.
  if (mBaseValue <= 0.0) return;
  if (mDirection == kHorizontal) {
    graphics.DrawVerticalLine(GetColor(kSH), bounds, float(mBaseValue), nullptr, 1.f);
  } else {
    graphics.DrawHorizontalLine(GetColor(kSH), bounds, float(mBaseValue), nullptr, 1.f);
  }
}

void IVTrackControlBase::DrawWidget(IGfx& graphics) {
  for (int i = 0; i < NTracks(); ++i) DrawTrack(graphics, mTrackBounds[size_t(i)], i);
}

int IVTrackControlBase::StepIdxAt(float x, float y) const {
  // An edge shared by two cells goes to the lower index, which is the lower cell when vertical and
  // the right one when horizontal.
  for (int i = 0; i < int(mStepBounds.size()); ++i) {
    if (ContainsInclusive(mStepBounds[size_t(i)], x, y)) return i;
  }
  return -1;
}

IRect IVTrackControlBase::GetBarBounds(int trackIdx) const {
  const IRect& t = mTrackBounds[size_t(trackIdx)];
  const double v = GetValue(trackIdx);
  const double b = mBaseValue;
  // With a base, the bar spans the distance between base and value. On a vertical track from 0 to
  // 100, value 0.25 and base 0.5 give a bar from 50 to 75; without a base it runs from 75 to 100.
  const double lo = b > 0.0 ? std::min(v, b) : 0.0;
  const double hi = b > 0.0 ? std::max(v, b) : v;
  const bool horizontal = mDirection == kHorizontal;
  IRect bar = horizontal ? IRect(t.L + t.W() * float(lo), t.T, t.L + t.W() * float(hi), t.B)
                         : IRect(t.L, t.B - t.H() * float(hi), t.R, t.B - t.H() * float(lo));
  if (mStepBounds.empty()) return bar;
  // The bar's far end picks the cell, and the bar then shrinks to that cell along its direction.
  // With five cells of 20 on a vertical track from 0 to 100, value 0.5 puts the top at 50 and
  // gives the cell from 40 to 60. If no cell holds the point, the plain bar is kept.
  const int step = horizontal ? StepIdxAt(bar.R, bar.T) : StepIdxAt(bar.MW(), bar.T);
  if (step < 0) return bar;
  const IRect& cell = mStepBounds[size_t(step)];
  if (horizontal) {
    bar.L = cell.L;
    bar.R = cell.R;
  } else {
    bar.T = cell.T;
    bar.B = cell.B;
  }
  return bar;
}

void IVTrackControlBase::DrawTrack(IGfx& graphics, const IRect& bounds, int trackIdx) {
  DrawTrackBackground(graphics, bounds, trackIdx);
  if (!mTrackNames.empty()) DrawTrackName(graphics, bounds, trackIdx);
  const double v = GetValue(trackIdx);
  const bool above = v > mBaseValue;
  const IRect bar = GetBarBounds(trackIdx);
  if (!mStepBounds.empty()) {
    // Without a zero step, the lowest cell already stands for a value above 0, so a value of 0
    // must draw nothing.
    if (mZeroStep || v > 0.0) DrawTrackHandle(graphics, bar, trackIdx, above);
  } else {
    DrawTrackHandle(graphics, bar, trackIdx, above);
    // The peak sits at the value's end of the bar.
    const bool valueAtFar = mBaseValue <= 0.0 || v >= mBaseValue;
    const float s = mPeakSize;
    IRect peak;
    // Below the base, the value is at the near end: for the bar from 50 to 75 with a peak size of
    // 1, the peak covers 74 to 75.
    if (mDirection == kHorizontal) {
      peak = valueAtFar ? IRect(bar.R - s, bar.T, bar.R, bar.B) : IRect(bar.L, bar.T, bar.L + s, bar.B);
    } else {
      peak = valueAtFar ? IRect(bar.L, bar.T, bar.R, bar.T + s) : IRect(bar.L, bar.B - s, bar.R, bar.B);
    }
    DrawPeak(graphics, peak, trackIdx, above);
  }
  DrawTrackFrame(graphics, bounds);
}

void IVTrackControlBase::DrawTrackFrame(IGfx& graphics, const IRect& bounds) {
  if (!mStyle.mDrawFrame || !mDrawTrackFrame) return;
  graphics.DrawRect(GetColor(kFR), bounds, GetBlend(), mStyle.mFrameThickness);
}

void IVTrackControlBase::DrawTrackBackground(IGfx& graphics, const IRect& bounds, int trackIdx) {
  graphics.FillRect(trackIdx == mSelectedTrack ? GetColor(kHL) : ColorTransparent, bounds, nullptr);
}

void IVTrackControlBase::DrawTrackName(IGfx& graphics, const IRect& bounds, int trackIdx) {
  graphics.DrawText(GetText(), TrackName(trackIdx), bounds, nullptr);
}

void IVTrackControlBase::DrawTrackHandle(IGfx& graphics, const IRect& bounds, int trackIdx, bool) {
  graphics.FillRect(trackIdx == mSelectedTrack ? GetColor(kX1) : GetColor(kFG), bounds, GetBlend());
  // Painted over the first fill, so a selected track can show its hover too.
  if (trackIdx == mMouseOverTrack) graphics.FillRect(GetColor(kHL), bounds, GetBlend());
}

void IVTrackControlBase::DrawPeak(IGfx& graphics, const IRect& bounds, int, bool) {
  graphics.FillRect(GetColor(kFR), bounds, GetBlend());
}

// ---- Range slider ----

IVRangeSliderControl::IVRangeSliderControl(const IRect& bounds, std::initializer_list<int> params,
                                           const char* label, const IVectorStyle& style, int direction,
                                           float handleSize, float trackSize)
    : IVTrackControlBase(bounds, label, style, params, 0, direction), mHandleSize(handleSize) {
  // An inherited member cannot go in the initializer list, so it is assigned in the body.
  mTrackSize = trackSize;
}

void IVRangeSliderControl::MakeTrackRects(const IRect& b) {
  const float hs = mHandleSize;
  const float ts = mTrackSize;
  const IRect line = mDirection == kHorizontal ? IRect(b.L + hs, b.MH() - ts, b.R - hs, b.MH() + ts)
                                               : IRect(b.MW() - ts, b.T + hs, b.MW() + ts, b.B - hs);
  mTrackBounds.assign(size_t(NTracks()), line);
}

IRect IVRangeSliderControl::GetHandleBounds(int i) const {
  const IRect& t = mTrackBounds[size_t(i)];
  const float v = float(GetValue(i));
  const float hs = mHandleSize;
  const float m = mTrackSize;
  const float o = mStyle.mDrawShadows && mShape != IVectorShape::Ellipse ? mStyle.mShadowOffset / 2.f : 0.f;
  const bool odd = (i % 2) == 1;
  if (mDirection == kHorizontal) {
    const float x = t.L + t.W() * v;
    const float cy = t.MH() + o;
    // Odd and even handles sit on opposite sides of the line, so two neighbours with equal values
    // can both still be seen and grabbed. On a line from 8 to 108 with handle size 8, value 0.5
    // puts the centre at 58 and the square from 50 to 66.
    return odd ? IRect(x - hs, cy - 2.f * hs, x + hs, cy) : IRect(x - hs, cy + m, x + hs, cy + m + 2.f * hs);
  }
  const float y = t.B - t.H() * v;
  const float cx = t.MW() + o;
  return odd ? IRect(cx + m, y - hs, cx + m + 2.f * hs, y + hs) : IRect(cx - 2.f * hs, y - hs, cx, y + hs);
}

void IVRangeSliderControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  DrawWidget(graphics);
}

void IVRangeSliderControl::DrawWidget(IGfx& graphics) {
  if (NTracks() == 0) return;
  const IRect& t = mTrackBounds[0];
  DrawTrackBackground(graphics, t, 0);
  for (int i = 0; i + 1 < NTracks(); ++i) {
    const float a = float(GetValue(i));
    const float b = float(GetValue(i + 1));
    // Dragging keeps the values in order, but values set by other means may not be; sorting each
    // pair keeps the span's width from going negative.
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const IRect span = mDirection == kHorizontal ? IRect(t.L + t.W() * lo, t.T, t.L + t.W() * hi, t.B)
                                                 : IRect(t.L, t.B - t.H() * hi, t.R, t.B - t.H() * lo);
    graphics.FillRect(GetColor(kX1), span, GetBlend());
  }
  DrawTrackFrame(graphics, t);
  // Handles come last so that the fill and frame do not cover them.
  for (int i = 0; i < NTracks(); ++i) DrawTrack(graphics, t, i);
}

void IVRangeSliderControl::DrawTrack(IGfx& graphics, const IRect&, int i) {
  const bool odd = (i % 2) == 1;
  // The two sides differ by half a turn, so the triangles of odd and even handles face opposite
  // ways.
  const float angle = mDirection == kHorizontal ? (odd ? 180.f : 0.f) : (odd ? 270.f : 90.f);
  const bool over = i == mMouseOverHandle;
  DrawPressableTriangle(graphics, GetHandleBounds(i), over && mMouseDown, over, angle, IsDisabled());
}

int IVRangeSliderControl::HandleIdxAt(float x, float y) const {
  // Where handles overlap, the lowest index is taken.
  for (int i = 0; i < NTracks(); ++i) {
    if (GetHandleBounds(i).Contains(x, y)) return i;
  }
  return -1;
}

void IVRangeSliderControl::OnMouseOver(float x, float y, const IMouseModifiers&) {
  mMouseOverHandle = HandleIdxAt(x, y);
  mMouseOverTrack = GetValIdxAtPoint(x, y);
  SetDirty(false, -1);
}

void IVRangeSliderControl::OnMouseOut() {
  // With no handle set, OnMouseDrag returns at once until a hover or press picks one again.
  mMouseOverHandle = -1;
  mMouseOverTrack = -1;
  SetDirty(false, -1);
}

// A press that arrives without a hover before it (a touch, a press right after the
// editor opened) takes the handle under the point; a press beside every handle moves none.
void IVRangeSliderControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  mMouseDown = true;
  if (mMouseOverHandle < 0) mMouseOverHandle = HandleIdxAt(x, y);
  // Running the drag code on the press moves the handle to the point at once, without waiting for
  // movement.
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void IVRangeSliderControl::OnMouseUp(float, float, const IMouseModifiers&) { mMouseDown = false; }

void IVRangeSliderControl::OnTouchCancelled(float, float, const IMouseModifiers&) {
  mMouseDown = false;
  SetDirty(false, -1);
}

void IVRangeSliderControl::OnMouseDrag(float x, float y, float, float, const IMouseModifiers&) {
  const int h = mMouseOverHandle;
  if (h < 0 || h >= NTracks()) return;
  // Neighbouring values are the limits, with 0 and 1 at the ends: for values 0.2, 0.5 and 0.9,
  // handle 1 may move from 0.2 to 0.9.
  const double low = h > 0 ? GetValue(h - 1) : 0.0;
  const double high = h + 1 < NTracks() ? GetValue(h + 1) : 1.0;
  SetValueFromPoint(x, y, mDirection == kHorizontal, mWidgetBounds, h, low, high);
}

}  // namespace gfx
}  // namespace plugfw
