// Resizing the editor and following the scales.
#include <algorithm>
#include <cmath>

#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr float kMaxDragPosition = 1.0e6f;

int ClampInt(int value, int low, int high) { return std::min(high, std::max(value, low)); }

}  // namespace

void IGfx::Resize(int width, int height, float scale, bool needsPlatformResize) {
  Resize(width, height, scale, needsPlatformResize, true);
}

void IGfx::Resize(int width, int height, float scale, bool needsPlatformResize,
                  bool limitsInEditorUnits) {
  // A scale that is not a number keeps the current one.
  if (std::isnan(scale)) scale = mDrawScale;
  scale = std::min(std::max(scale, mMinScale), mMaxScale);
  if (limitsInEditorUnits) {
    width = ClampInt(width, mDelegate.GetMinWidth(), mDelegate.GetMaxWidth());
    height = ClampInt(height, mDelegate.GetMinHeight(), mDelegate.GetMaxHeight());
  } else {
    const float scaledW = std::trunc(static_cast<float>(width) * scale);
    const float scaledH = std::trunc(static_cast<float>(height) * scale);
    const float clampedW = std::min(std::max(scaledW, static_cast<float>(mDelegate.GetMinWidth())),
                                    static_cast<float>(mDelegate.GetMaxWidth()));
    const float clampedH = std::min(std::max(scaledH, static_cast<float>(mDelegate.GetMinHeight())),
                                    static_cast<float>(mDelegate.GetMaxHeight()));
    width = static_cast<int>(clampedW / scale);
    height = static_cast<int>(clampedH / scale);
  }
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;
  ApplySize(width, height, scale, needsPlatformResize);
}

void IGfx::ApplySize(int width, int height, float scale, bool needsPlatformResize) {
  ReleaseMouseCapture();
  mDrawScale = scale;
  mWidth = width;
  mHeight = height;
  if (mCornerResizer) mCornerResizer->OnRescale();
  PlatformResize(mDelegate.RequestEditorResize(WindowWidth(), WindowHeight(), needsPlatformResize));
  ForAllControls([](IControl& control) { control.OnResize(); });
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize) mDelegate.LayoutUI(this);
}

void IGfx::SetScreenScale(float scale) {
  // The platform reports whole DPI scales; anything not positive keeps the current one.
  if (!(scale > 0.f) || !std::isfinite(scale)) return;
  mScreenScale = scale;
  PlatformResize(mDelegate.RequestEditorResize(WindowWidth(), WindowHeight(), true));
  ForAllControls([](IControl& control) { control.OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
}

void IGfx::OnDragResize(float x, float y) {
  // Positions come from the platform; keep them where whole numbers exist.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  x = std::min(std::max(x, -kMaxDragPosition), kMaxDragPosition);
  y = std::min(std::max(y, -kMaxDragPosition), kMaxDragPosition);
  if (mResizerMode == kResizerModeScale) {
    // The press position is where the drag began; a press at the window's edge gives no
    // ratio, and the scale then stays.
    if (!(mMouseDownX > 0.f) || !(mMouseDownY > 0.f)) return;
    const float scale = std::min(mDrawScale * y / mMouseDownY, mDrawScale * x / mMouseDownX);
    Resize(mWidth, mHeight, scale, true);
  } else if (mResizerMode == kResizerModeSize) {
    Resize(static_cast<int>(x), static_cast<int>(y), mDrawScale, true);
  }
}

void IGfx::EndDragResize() {
  mResizingInProcess = false;
  if (mResizerMode == kResizerModeScale) {
    ForAllControls([](IControl& control) { control.OnRescale(); });
  }
  SetAllControlsDirty();
}

}  // namespace gfx
}  // namespace plugfw
