// The second base of every bitmap control: the bitmap strip and the frame that matches the
// owning control's value.
#pragma once

#include "graphics/IGfxStructs.h"

namespace plugfw {
namespace gfx {

class IControl;
class IGfx;

class IBitmapBase {
 public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // Frame int(v × (N − 1) + 0.5) + 1 of value 0, clamped to 1..N (1 when N < 2).
  static int FrameForValue(double value, int nFrames);
  // The frame for the control's value, centred in its draw rectangle with its blend.
  void DrawBitmap(IGfx& graphics);
  // The same strip again from the graphics at the whole part of its screen scale.
  void RescaleBitmap(IGfx& graphics);

  const IBitmap& GetBitmap() const { return mBitmap; }
  void SetBitmap(const IBitmap& bitmap) { mBitmap = bitmap; }
  IControl* GetBitmapControl() const { return mControl; }

 protected:
  void AttachBitmapControl(IControl* control) { mControl = control; }

  IBitmap mBitmap;
  IControl* mControl = nullptr;
};

// A frame-size rectangle centred in the bounds, and one with its top left at (x, y).
IRect FrameRectCentredIn(const IBitmap& bitmap, const IRect& bounds);
IRect FrameRectAt(const IBitmap& bitmap, float x, float y);

}  // namespace gfx
}  // namespace plugfw
