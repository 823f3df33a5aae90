// The frame loop: collecting dirty rectangles, drawing a frame per optimised rectangle, and
// drawing one control clipped to its grown rectangle within a dirty one.
#include <cmath>

#include "controls/IControl.h"
#include "graphics/IGfx.h"
#include "platform/win32.h"

namespace plugfw {
namespace gfx {
namespace {

// Edges moved outwards to whole device pixels; 1/s in double precision, products in float.
IRect AlignToPixels(const IRect& r, float s) {
  const double inverse = 1.0 / double(s);
  // At s = 1.5 a left edge of 10.3 is 15.45 pixels, floors to 15 and comes back as 10.0; a right
  // edge of 20.1 is 30.15, rises to 31 and comes back as about 20.67.
  return IRect(float(std::floor(r.L * s) * inverse), float(std::floor(r.T * s) * inverse),
               float(std::ceil(r.R * s) * inverse), float(std::ceil(r.B * s) * inverse));
}

double SteadySeconds() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const long long f = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  const long long c = count.QuadPart;
  // Whole seconds and the remainder are converted apart, because multiplying the full count by 1e9
  // could overflow 64 bits. With f = 3000000 and c = 7500000 the sum is 2000000000 + 500000000 ns,
  // or 2.5 s.
  const long long ns = f == 10000000 ? c * 100 : c / f * 1000000000LL + (c % f) * 1000000000LL / f;
  static const long long start = ns;  // taken on the first frame that measures
  return double(ns - start) / 1e9;
}

}  // namespace

bool IGfx::IsDirty(IRectList& rects) {
  if (mFrameHook) mFrameHook();
  // Animation gets its own pass ahead of the dirty check, so a mark that one control's animation
  // sets on another still counts in this frame.
  ForAllControls([](IControl& control) { control.Animate(); });
  bool dirty = false;
  ForAllControls([&](IControl& control) {
    if (!control.IsDirty()) return;
    // The margin matches the 0.75 by which DrawControl grows its clip; a smaller one here would
    // leave the control's outer edge undrawn.
    rects.Add(control.GetRECT().GetPadded(0.75f));
    dirty = true;
  });
  return dirty;
}

void IGfx::Draw(IRectList& rects) {
  if (rects.Size() == 0) return;
  const float s = GetTotalScale();
  BeginFrame();
  if (mUnionDrawing) {
    const IRect area = AlignToPixels(rects.Bounds(), s);
    ForAllControls([&](IControl& control) { DrawControl(&control, area, s); });
  } else {
    // Alignment comes before Optimize, so merging works on the pixel-aligned rectangles that are
    // drawn. The loop below reads the size afresh, since merging may change it.
    for (int i = 0; i < rects.Size(); ++i) rects.Set(i, AlignToPixels(rects.Get(i), s));
    rects.Optimize();
    for (int i = 0; i < rects.Size(); ++i) {
      const IRect area = rects.Get(i);
      ForAllControls([&](IControl& control) { DrawControl(&control, area, s); });
    }
  }
  EndFrame();
}

void IGfx::DrawControlsInRect(const IRect& rect, float scale) {
  ForAllControls([&](IControl& control) { DrawControl(&control, rect, scale); });
}

void IGfx::DrawControl(IControl* control, const IRect& dirty, float s) {
  if (control == nullptr) return;
  // Control 0 is drawn even while hidden; other hidden controls are skipped.
  if (control->IsHidden() && GetControl(0) != control) return;
  const IRect& r = control->GetRECT();
  const double inverse = 1.0 / double(s);
  const IRect clip(float(std::floor((r.L - 0.75f) * s) * inverse), float(std::floor((r.T - 0.75f) * s) * inverse),
                   float(std::ceil((r.R + 0.75f) * s) * inverse), float(std::ceil((r.B + 0.75f) * s) * inverse));
  IRect area;
  const bool overlap = !dirty.Empty() && !clip.Empty() && clip.L <= dirty.R && clip.R > dirty.L &&
                       clip.T <= dirty.B && clip.B > dirty.T;
  if (overlap) {
    area = IRect(std::fmax(clip.L, dirty.L), std::fmax(clip.T, dirty.T), std::fmin(clip.R, dirty.R),
                 std::fmin(clip.B, dirty.B));
  }
  // Rectangles that merely touch can pass the overlap test: clip.L = dirty.R = 50 gives an area of
  // width 0, which is dropped here.
  if (area.W() <= 0.f || area.H() <= 0.f) return;
  PathTransformReset(true);
  PathClear();
  SetClipRegion(area);
  mClipRECT = area;
  control->Draw(*this);
  control->DrawHostHighlight(*this);
  AfterDrawControl(area);
}

void IGfx::BeginFrame() {
  IFPSDisplayControl* display = GetFPSDisplay();
  if (display == nullptr) return;
  const double now = SteadySeconds();
  display->AddFrameTime(float(now - mPrevTimestamp));
  mPrevTimestamp = now;
}

void IGfx::SetUnionDrawing(bool unionDrawing) {
  mUnionDrawing = unionDrawing;
  ForAllControls([](IControl& control) { control.SetDirty(false, -1); });
}

}  // namespace gfx
}  // namespace plugfw
