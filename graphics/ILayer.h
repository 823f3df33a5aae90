// Offscreen layers: a back-end bitmap a control draws into once and draws again later, or onto
// which a drop shadow is applied; and the handle of a parsed SVG image.
#pragma once

#include <memory>

#include "graphics/IDrawingTypes.h"
#include "graphics/IGfxStructs.h"
#include "graphics/svg/SvgImage.h"

namespace plugfw {
namespace gfx {

class IControl;

class ILayer {
 public:
  ILayer(APIBitmap* bitmap, const IRect& layerRect, IControl* control, const IRect& controlRect)
      : mBitmap(bitmap), mControl(control), mControlRECT(controlRect), mRECT(layerRect) {}
  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  void Invalidate() { mInvalid = true; }
  const APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  APIBitmap* GetAPIBitmap() { return mBitmap.get(); }
  // Hands the bitmap to the caller (the layer keeps none).
  APIBitmap* TakeAPIBitmap() { return mBitmap.release(); }
  // The bitmap as a one-frame strip of the layer's size in editor units.
  IBitmap GetBitmap() const;
  const IRect& Bounds() const { return mRECT; }
  IControl* GetControl() const { return mControl; }
  const IRect& GetControlRECT() const { return mControlRECT; }
  void SetControlRECT(const IRect& rect) { mControlRECT = rect; }
  bool IsInvalid() const { return mInvalid; }

 private:
  std::unique_ptr<APIBitmap> mBitmap;
  IControl* mControl;
  IRect mControlRECT;
  IRect mRECT;
  bool mInvalid = false;
};

using ILayerHandle = std::unique_ptr<ILayer>;

// A borrowed handle of a parsed SVG image owned by the shared SVG cache.
struct ISVG {
  const plugsvg::Image* mImage = nullptr;

  ISVG() = default;
  explicit ISVG(const plugsvg::Image* image) : mImage(image) {}
  bool IsValid() const { return mImage != nullptr; }
  float W() const { return mImage ? mImage->width : 0.f; }
  float H() const { return mImage ? mImage->height : 0.f; }
};

}  // namespace gfx
}  // namespace plugfw
