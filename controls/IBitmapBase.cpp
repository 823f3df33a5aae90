/*
 * Turns a control's value into a frame of its bitmap strip, draws that frame centred in the
 * control's rectangle, and fetches the strip again for a new screen scale.
 */
#include "controls/IBitmapBase.h"

#include <algorithm>

#include "controls/IControl.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

int IBitmapBase::FrameForValue(double value, int nFrames) {
  if (nFrames < 2) return 1;
  // Adding 0.5 rounds to the nearest frame: value 0.5 with 4 frames gives 2.0, so frame 3. The
  // range checks come before the cast because converting an out-of-range double to int is
  // undefined.
  const double position = value * double(nFrames - 1) + 0.5;
  if (!(position >= 0.0)) return 1;  // negative or NaN
  if (position >= double(nFrames)) return nFrames;
  return std::clamp(int(position) + 1, 1, nFrames);
}

void IBitmapBase::DrawBitmap(IGfx& graphics) {
  if (!mControl) return;
  const int frame = FrameForValue(mControl->GetValue(0), mBitmap.N());
  const IRect r = FrameRectCentredIn(mBitmap, mControl->GetRECT());
  graphics.DrawBitmapFrame(mBitmap, r, frame, mControl->GetBlend());
}

void IBitmapBase::RescaleBitmap(IGfx& graphics) {
  const int scale = std::max(1, int(graphics.GetScreenScale()));
  const IBitmap loaded = graphics.LoadBitmap(mBitmap.GetResourceName(), mBitmap.N(),
                                             mBitmap.GetFramesAreHorizontal(), scale);
  // A failed load keeps the old strip, so the control still has something to draw.
  if (loaded.IsValid()) mBitmap = loaded;
}

IRect FrameRectCentredIn(const IBitmap& bitmap, const IRect& bounds) {
  const float fw = float(bitmap.FW());
  const float fh = float(bitmap.FH());
  const float l = bounds.MW() - fw / 2.f;
  const float t = bounds.MH() - fh / 2.f;
  return IRect(l, t, l + fw, t + fh);
}

IRect FrameRectAt(const IBitmap& bitmap, float x, float y) {
  return IRect(x, y, x + float(bitmap.FW()), y + float(bitmap.FH()));
}

}  // namespace gfx
}  // namespace plugfw
