// A growable list of rectangles, and its simplification into fewer, non-overlapping pieces.
#pragma once

#include "framework/HeapBuffer.h"
#include "graphics/IGfxStructs.h"

namespace plugfw {
namespace gfx {

class IRectList {
 public:
  bool Add(const IRect& rect);
  int Size() const { return mRects.GetSize(); }
  const IRect& Get(int index) const { return mRects.Get()[index]; }
  void Set(int index, const IRect& rect) { mRects.Get()[index] = rect; }
  void Delete(int index);
  void Clear() { mRects.Resize(0); }
  // The union of every rectangle (empty ones ignored).
  IRect Bounds() const;
  // Rewrites the list to cover the same area with fewer pieces that do not overlap.
  void Optimize();

 private:
  IRect Shrink(const IRect& r, const IRect& x) const;
  IRect Split(const IRect& r, const IRect& x);

  TypedBuffer<IRect> mRects;
};

}  // namespace gfx
}  // namespace plugfw
