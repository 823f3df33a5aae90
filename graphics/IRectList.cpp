/*
 * Keeps rectangles in a resizable buffer and simplifies them by comparing pairs. Optimize first
 * drops contained rectangles and cuts overlapping ones through Shrink or Split, then joins
 * neighbours whose union is itself a rectangle. Split appends one of its two pieces to the list,
 * so the first pass meets that piece later in the same walk.
 */
#include "graphics/IRectList.h"

#include <algorithm>

namespace plugfw {
namespace gfx {
namespace {

bool Contains(const IRect& a, const IRect& b) {
  return !a.Empty() && !b.Empty() && b.L >= a.L && b.R <= a.R && b.T >= a.T && b.B <= a.B;
}

// Touching edges count as intersecting.
bool Intersect(const IRect& a, const IRect& b) {
  return !a.Empty() && !b.Empty() && a.R >= b.L && a.L < b.R && a.B >= b.T && a.T < b.B;
}

IRect Intersection(const IRect& a, const IRect& b) {
  if (!Intersect(a, b)) return IRect();
  return IRect(std::max(a.L, b.L), std::max(a.T, b.T), std::min(a.R, b.R), std::min(a.B, b.B));
}

bool Within(float v, float low, float high) { return v >= low && v <= high; }

// True for an empty rectangle, or when two sides are equal and the ranges on the other axis meet:
// (0, 0, 10, 5) and (0, 5, 10, 9) join to (0, 0, 10, 9).
bool Mergeable(const IRect& a, const IRect& b) {
  if (a.Empty() || b.Empty()) return true;
  if (a.L == b.L && a.R == b.R && (Within(a.T, b.T, b.B) || Within(b.T, a.T, a.B))) return true;
  return a.T == b.T && a.B == b.B && (Within(a.L, b.L, b.R) || Within(b.L, a.L, a.R));
}

float Area(const IRect& r) { return (r.B - r.T) * (r.R - r.L); }

}  // namespace

bool IRectList::Add(const IRect& rect) {
  const int count = Size();
  IRect* rects = mRects.Resize(count + 1, false);
  if (rects == nullptr || Size() != count + 1) return false;
  rects[count] = rect;
  return true;
}

void IRectList::Delete(int index) {
  const int count = Size();
  if (index < 0 || index >= count) return;
  IRect* rects = mRects.Get();
  std::copy(rects + index + 1, rects + count, rects + index);
  mRects.Resize(count - 1, false);
}

IRect IRectList::Bounds() const {
  IRect bounds;
  for (int i = 0; i < Size(); ++i) bounds = bounds.Union(Get(i));
  return bounds;
}

IRect IRectList::Shrink(const IRect& r, const IRect& x) const {
  if (x.L != r.L) return IRect(r.L, r.T, x.L, r.B);
  if (x.T != r.T) return IRect(r.L, r.T, r.R, x.T);
  if (x.R != r.R) return IRect(x.R, r.T, r.R, r.B);
  return IRect(r.L, x.B, r.R, r.B);
}

IRect IRectList::Split(const IRect& r, const IRect& x) {
  // With r = (0, 0, 10, 10) and x = (6, 6, 10, 10), the strip (0, 0, 10, 6) is appended and (0, 6,
  // 6, 10) returned.
  if (x.L != r.L && x.T != r.T) {
    Add(IRect(r.L, r.T, r.R, x.T));
    return IRect(r.L, x.T, x.L, r.B);
  }
  if (x.L != r.L) {
    Add(IRect(r.L, r.T, x.L, x.B));
    return IRect(r.L, x.B, r.R, r.B);
  }
  if (x.T != r.T) {
    Add(IRect(r.L, r.T, r.R, x.T));
    return IRect(x.R, x.T, r.R, r.B);
  }
  Add(IRect(x.R, r.T, r.R, x.B));
  return IRect(r.L, x.B, r.R, r.B);
}

void IRectList::Optimize() {
  // Pass 1: remove containment and overlap.
  for (int i = 0; i < Size(); ++i) {
    for (int j = i + 1; j < Size();) {
      // Copies, not references: Split grows the buffer while a and b are still needed.
      const IRect a = Get(i), b = Get(j);
      if (Contains(a, b)) {
        Delete(j);
        continue;
      }
      if (Contains(b, a)) {
        Delete(i);
        // Another rectangle now sits at i, so its comparisons start over.
        j = i + 1;
        if (i >= Size()) break;
        continue;
      }
      if (Intersect(a, b)) {
        const IRect x = Intersection(a, b);
        if (Mergeable(a, x)) {
          Set(i, Shrink(a, x));
        } else if (Mergeable(b, x)) {
          Set(j, Shrink(b, x));
        } else if (Area(b) > Area(a)) {
          Set(i, Split(a, x));
        } else {
          Set(j, Split(b, x));
        }
      }
      ++j;
    }
  }
  // Pass 2: merge neighbours until no pair is mergeable.
  for (int k = 0; k < Size();) {
    int l = k + 1;
    while (l < Size() && !Mergeable(Get(k), Get(l))) ++l;
    if (l < Size()) {
      // Written before the deletion, while l is still the right index.
      Set(l, Get(k).Union(Get(l)));
      Delete(k);
      // The union may fit a pair passed over earlier. Each merge removes one entry, so the
      // restarts end.
      k = 0;
    } else {
      ++k;
    }
  }
}

}  // namespace gfx
}  // namespace plugfw
