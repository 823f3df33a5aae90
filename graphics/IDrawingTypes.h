// The records the drawing operations hand to the back end: transform matrices, fill and
// stroke sources, stroke and fill options, shadows, and the back end's bitmap base.
#pragma once

#include <cstdint>

#include "graphics/IGraphicsStructs.h"

namespace plugfw {
namespace gfx {

// 2-D affine transform: (x, y) maps to (xx·x + xy·y + tx, yx·x + yy·y + ty).
struct IMatrix {
  double mXX = 1.0;
  double mYX = 0.0;
  double mXY = 0.0;
  double mYY = 1.0;
  double mTX = 0.0;
  double mTY = 0.0;

  constexpr IMatrix() = default;
  constexpr IMatrix(double xx, double yx, double xy, double yy, double tx, double ty)
      : mXX(xx), mYX(yx), mXY(xy), mYY(yy), mTX(tx), mTY(ty) {}
};

enum EPatternType : int32_t { kSolidPattern = 0, kLinearPattern = 1, kRadialPattern = 2 };
enum EPatternExtend : int32_t { kExtendNone = 0, kExtendPad, kExtendReflect, kExtendRepeat };

// A fill or stroke source: a solid colour or a gradient of up to 16 stops.
struct IPattern {
  static constexpr int kMaxStops = 16;

  // Solid: the colour as stop 0 at offset 0, pad extend, identity transform.
  IPattern(const IColor& color) : mType(kSolidPattern), mNStops(1) {  // NOLINT: implicit on purpose
    mStops[0].color = color;
  }
  // A gradient type with no stop in use yet.
  explicit IPattern(EPatternType type) : mType(type) {}

  EPatternType mType = kSolidPattern;
  EPatternExtend mExtend = kExtendPad;
  IColorStop mStops[kMaxStops];
  int32_t mNStops = 0;
  IMatrix mTransform;
};

enum ELineCap : int32_t { kCapButt = 0, kCapRound, kCapSquare };
enum ELineJoin : int32_t { kJoinMiter = 0, kJoinRound, kJoinBevel };
enum EFillRule : int32_t { kFillWinding = 0, kFillEvenOdd = 1 };

struct IStrokeOptions {
  static constexpr int kMaxDashes = 8;

  float mMiterLimit = 10.f;
  bool mPreserve = false;
  ELineCap mCapOption = kCapButt;
  ELineJoin mJoinOption = kJoinMiter;
  float mDashArray[kMaxDashes] = {};
  float mDashOffset = 0.f;
  int32_t mDashCount = 0;
};

struct IFillOptions {
  EFillRule mFillRule = kFillWinding;
  bool mPreserve = false;
};

// A drop shadow composed from a layer's blurred alpha.
struct IShadow {
  IPattern mPattern = IPattern(ColorBlack);
  float mBlurSize = 0.f;
  float mXOffset = 0.f;
  float mYOffset = 0.f;
  float mOpacity = 1.f;
  bool mDrawForeground = true;
};

// Base of the back end's bitmaps: its handle, pixel size and the scales it was made for.
class APIBitmap {
 public:
  APIBitmap() = default;
  APIBitmap(void* handle, int32_t width, int32_t height, float scale, float drawScale)
      : mBitmap(handle), mWidth(width), mHeight(height), mScale(scale), mDrawScale(drawScale) {}
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;
  virtual ~APIBitmap() = default;

  void* GetBitmap() const { return mBitmap; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  float GetScale() const { return mScale; }
  float GetDrawScale() const { return mDrawScale; }

 protected:
  void SetBitmap(void* handle, int32_t width, int32_t height, float scale, float drawScale) {
    mBitmap = handle;
    mWidth = width;
    mHeight = height;
    mScale = scale;
    mDrawScale = drawScale;
  }

 private:
  void* mBitmap = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  float mScale = 1.f;
  float mDrawScale = 1.f;
};

}  // namespace gfx
}  // namespace plugfw
