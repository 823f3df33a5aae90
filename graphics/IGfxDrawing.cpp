// Drawing operations built on the back end's path primitives: shapes, strokes and fills,
// the transform stack, clipping, bitmaps, text and SVG images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {
namespace {

constexpr float kPiF = 3.1415927f;

IStrokeOptions DashedStroke(float dashLength) {
  IStrokeOptions options;
  options.mDashArray[0] = dashLength;
  options.mDashCount = 1;
  return options;
}

// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

}  // namespace

// ---- Path shapes ----

void IGfx::PathRect(const IRect& r) {
  PathMoveTo(r.L, r.T);
  PathLineTo(r.R, r.T);
  PathLineTo(r.R, r.B);
  PathLineTo(r.L, r.B);
  PathClose();
}

// The outline runs clockwise from the lower end of the top-left corner. Angles are in degrees with
// 0 pointing up and 90 to the right, so the top-left arc goes from 270 (left) to 360 (top). With L
// = 0, T = 0 and tl = 10 the path starts at (0, 10), and the arc about (10, 10) ends at (10, 0).
// The straight sides are not added here; the code relies on PathArc joining each arc to the point
// before it.
void IGfx::PathRoundRect(const IRect& r, float tl, float tr, float br, float bl) {
  // A corner whose radius is not positive is square: a negative radius would put its arc's
  // centre outside the rectangle, and the corner there.
  auto corner = [](float radius) { return radius > 0.f ? radius : 0.f; };
  tl = corner(tl), tr = corner(tr), br = corner(br), bl = corner(bl);
  if (tl == 0.f && tr == 0.f && br == 0.f && bl == 0.f) {
    PathRect(r);
    return;
  }
  PathMoveTo(r.L, r.T + tl);
  PathArc(r.L + tl, r.T + tl, tl, 270.f, 360.f);
  PathArc(r.R - tr, r.T + tr, tr, 0.f, 90.f);
  PathArc(r.R - br, r.B - br, br, 90.f, 180.f);
  PathArc(r.L + bl, r.B - bl, bl, 180.f, 270.f);
  PathClose();
}

// The start point is the top of the circle, where angle 0 of the arc lies, so no extra line leads
// into the arc.
void IGfx::PathCircle(float cx, float cy, float r) {
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.f, 360.f);
  PathClose();
}

// Builds a unit circle at the origin and lets the transform shape it: the points are scaled, then
// turned, then moved to (cx, cy), while the calls come in the reverse of that order. With rotate
// and scale swapped the angle would have no effect, since turning a circle changes nothing.
void IGfx::PathEllipse(float cx, float cy, float r1, float r2, float angle) {
  if (r1 <= 0.f || r2 <= 0.f) return;
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(angle);
  PathTransformScale(r1, r2);
  PathCircle(0.f, 0.f, 1.f);
  // Restoring before the caller strokes or fills makes the paint call run under the caller's own
  // transform, not under the scale by r1 and r2.
  PathTransformRestore();
}

void IGfx::PathConvexPolygon(const float* x, const float* y, int n) {
  // Such input adds nothing to the path. DrawConvexPolygon and FillConvexPolygon still go on to
  // paint, with the path they have just cleared.
  if (x == nullptr || y == nullptr || n < 1) return;
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < n; ++i) PathLineTo(x[i], y[i]);
  PathClose();
}

void IGfx::PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
}

void IGfx::PathRadialLine(float cx, float cy, float angle, float r1, float r2) {
  // Subtracting 90 turns an angle with 0 at the top into the one cos and sin expect, with y
  // growing downwards: angle 0 gives (cx, cy - r1) and angle 90 gives (cx + r1, cy).
  const float a = (angle - 90.f) / 180.f * kPiF;
  PathMoveTo(cx + r1 * std::cos(a), cy + r1 * std::sin(a));
  PathLineTo(cx + r2 * std::cos(a), cy + r2 * std::sin(a));
}

// ---- Strokes and fills ----

void IGfx::DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* blend, float thickness) {
  // The current path outlives a single call, so it is cleared first; points left from an earlier
  // path would otherwise be painted along with the new line. The shape methods below follow the
  // same order: clear, build, then stroke or fill once.
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::DrawDottedLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* blend,
                          float thickness, float dashLen) {
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(IPattern(c), thickness, DashedStroke(dashLen), blend);
}

void IGfx::DrawTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                        const IBlend* blend, float thickness) {
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                        const IBlend* blend) {
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawRect(const IColor& c, const IRect& r, const IBlend* blend, float thickness) {
  PathClear();
  PathRect(r);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillRect(const IColor& c, const IRect& r, const IBlend* blend) { PatternFillRect(IPattern(c), r, blend); }

void IGfx::PatternFillRect(const IPattern& pattern, const IRect& r, const IBlend* blend) {
  PathClear();
  PathRect(r);
  PathFill(pattern, IFillOptions(), blend);
}

void IGfx::DrawDottedRect(const IColor& c, const IRect& r, const IBlend* blend, float thickness, float dashLen) {
  PathClear();
  PathRect(r);
  PathStroke(IPattern(c), thickness, DashedStroke(dashLen), blend);
}

void IGfx::DrawRoundRectCorners(const IColor& c, const IRect& r, float tl, float tr, float br, float bl,
                                const IBlend* blend, float thickness) {
  PathClear();
  PathRoundRect(r, tl, tr, br, bl);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillRoundRectCorners(const IColor& c, const IRect& r, float tl, float tr, float br, float bl,
                                const IBlend* blend) {
  PathClear();
  PathRoundRect(r, tl, tr, br, bl);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawRoundRect(const IColor& c, const IRect& r, float radius, const IBlend* blend, float thickness) {
  DrawRoundRectCorners(c, r, radius, radius, radius, radius, blend, thickness);
}

void IGfx::FillRoundRect(const IColor& c, const IRect& r, float radius, const IBlend* blend) {
  FillRoundRectCorners(c, r, radius, radius, radius, radius, blend);
}

void IGfx::DrawArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                   float thickness) {
  PathClear();
  PathArc(cx, cy, r, a1, a2);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

// Starting at the centre and closing the path makes a pie slice: out to the start of the arc,
// along it, and back. DrawArc does neither and so strokes the curve alone.
void IGfx::FillArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend) {
  PathClear();
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2);
  PathClose();
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend, float thickness) {
  PathClear();
  PathCircle(cx, cy, r);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend) {
  PathClear();
  PathCircle(cx, cy, r);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawEllipse(const IColor& c, const IRect& r, const IBlend* blend, float thickness) {
  PathClear();
  PathEllipse(r);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillEllipse(const IColor& c, const IRect& r, const IBlend* blend) {
  PathClear();
  PathEllipse(r);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawRotatedEllipse(const IColor& c, float cx, float cy, float r1, float r2, float angle,
                              const IBlend* blend, float thickness) {
  PathClear();
  PathEllipse(cx, cy, r1, r2, angle);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillRotatedEllipse(const IColor& c, float cx, float cy, float r1, float r2, float angle,
                              const IBlend* blend) {
  PathClear();
  PathEllipse(cx, cy, r1, r2, angle);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend,
                             float thickness) {
  PathClear();
  PathConvexPolygon(x, y, n);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::FillConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend) {
  PathClear();
  PathConvexPolygon(x, y, n);
  PathFill(IPattern(c), IFillOptions(), blend);
}

void IGfx::DrawPoint(const IColor& c, float x, float y, const IBlend* blend) {
  FillRect(c, IRect(x, y, x + 1.f, y + 1.f), blend);
}

void IGfx::DrawGrid(const IColor& c, const IRect& r, float xStep, float yStep, const IBlend* blend,
                    float thickness) {
  PathClear();
  // A step of 1 or less switches off the lines in this direction. The test also keeps the loop
  // finite, as a step of 0 would never bring x to r.R.
  if (xStep > 1.f) {
    for (int k = 1;; ++k) {
      // Computing each position from r.L, not from the previous line, stops rounding errors from
      // building up. The borders are left out: L = 0, R = 100 and a step of 25 give lines at 25,
      // 50 and 75.
      const float x = r.L + float(k) * xStep;
      // The negated test also ends the loop when x is NaN, which x >= r.R would not.
      if (!(x < r.R)) break;
      PathMoveTo(x, r.T);
      PathLineTo(x, r.B);
    }
  }
  if (yStep > 1.f) {
    for (int k = 1;; ++k) {
      const float y = r.T + float(k) * yStep;
      if (!(y < r.B)) break;
      PathMoveTo(r.L, y);
      PathLineTo(r.R, y);
    }
  }
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

// The values are fractions of the height, 0 at the bottom edge and 1 at the top. They are not
// clamped, so 1.2 lands above r. If xPositions is given, it holds fractions of the width; the
// first point sits at the left edge either way.
void IGfx::DrawData(const IColor& c, const IRect& r, const float* values, int n, const float* xPositions,
                    const IBlend* blend, float thickness) {
  if (values == nullptr || n < 1) return;
  PathClear();
  PathMoveTo(r.L, r.B - (r.B - r.T) * values[0]);
  for (int i = 1; i < n; ++i) {
    // Without xPositions the points are spread evenly from edge to edge: a width of 100 and n = 5
    // put i = 1 at 25 and i = 4 at 100. For n = 1 the loop does not run, so n - 1 is not 0 here.
    const float x = xPositions ? r.L + (r.R - r.L) * xPositions[i] : r.L + (r.R - r.L) / float(n - 1) * float(i);
    PathLineTo(x, r.B - (r.B - r.T) * values[i]);
  }
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

void IGfx::DrawHorizontalLine(const IColor& c, const IRect& r, float yFraction, const IBlend* blend,
                              float thickness) {
  // The fraction counts up from the bottom edge: 0.25 between T = 0 and B = 200 gives y = 150.
  const float y = r.B - (r.B - r.T) * Clamp01(yFraction);
  DrawLine(c, r.L, y, r.R, y, blend, thickness);
}

void IGfx::DrawVerticalLine(const IColor& c, const IRect& r, float xFraction, const IBlend* blend,
                            float thickness) {
  // The offset from the left edge is cut to a whole number, so a width of 101 and a fraction of
  // 0.5 give r.L + 50. A fractional r.L is kept as it is.
  const float x = r.L + std::trunc((r.R - r.L) * Clamp01(xFraction));
  DrawLine(c, x, r.T, x, r.B, blend, thickness);
}

void IGfx::DrawHorizontalLine(const IColor& c, float y, float x1, float x2, const IBlend* blend, float thickness) {
  DrawLine(c, x1, y, x2, y, blend, thickness);
}

void IGfx::DrawVerticalLine(const IColor& c, float x, float y1, float y2, const IBlend* blend, float thickness) {
  DrawLine(c, x, y1, x, y2, blend, thickness);
}

void IGfx::DrawRadialLine(const IColor& c, float cx, float cy, float angle, float r1, float r2,
                          const IBlend* blend, float thickness) {
  PathClear();
  PathRadialLine(cx, cy, angle, r1, r2);
  PathStroke(IPattern(c), thickness, IStrokeOptions(), blend);
}

// ---- Transforms and clipping ----

void IGfx::PathTransformSave() { mTransformStack.push_back(mTransform); }

// Undoes the changes made since the matching PathTransformSave. mTransform is the copy kept here
// and SetTransform passes it to the back end, so a change to one must be followed by the other or
// the two drift apart. A restore on an empty stack does nothing.
void IGfx::PathTransformRestore() {
  if (mTransformStack.empty()) return;
  mTransform = mTransformStack.back();
  mTransformStack.pop_back();
  SetTransform(mTransform);
}

// With clearStack false the saved matrices stay, so a later PathTransformRestore can still bring
// back an earlier transform.
void IGfx::PathTransformReset(bool clearStack) {
  if (clearStack) mTransformStack.clear();
  mTransform = IMatrix();
  SetTransform(mTransform);
}

void IGfx::PathTransformTranslate(float x, float y) {
  mTransform.Translate(x, y);
  SetTransform(mTransform);
}

void IGfx::PathTransformScale(float x, float y) {
  mTransform.Scale(x, y);
  SetTransform(mTransform);
}

void IGfx::PathTransformRotate(float degrees) {
  mTransform.Rotate(degrees);
  SetTransform(mTransform);
}

void IGfx::PathTransformSkew(float xDegrees, float yDegrees) {
  mTransform.Skew(xDegrees, yDegrees);
  SetTransform(mTransform);
}

void IGfx::PathTransformMatrix(const IMatrix& m) {
  mTransform.Transform(m);
  SetTransform(mTransform);
}

// Limits r to the bounds of the last layer, or to mClipRECT if there are no layers. An empty r
// asks for that whole base area, while an r outside it gives an empty rectangle. A base of (0, 0,
// 100, 100) and an r of (80, 50, 150, 90) give (80, 50, 100, 90).
void IGfx::PathClipRegion(const IRect& r) {
  const IRect base = mLayers.empty() ? mClipRECT : mLayers.back()->Bounds();
  IRect clip = base;
  if (!r.Empty()) {
    const bool overlap = !base.Empty() && r.R >= base.L && r.L < base.R && r.B >= base.T && r.T < base.B;
    clip = overlap ? IRect(std::max(r.L, base.L), std::max(r.T, base.T), std::min(r.R, base.R),
                           std::min(r.B, base.B))
                   : IRect();
  }
  // The clip rectangle is in untransformed coordinates, so the back end gets the identity matrix
  // while the clip is set. mTransform is not touched and is put back straight after, so later
  // drawing keeps its transform.
  SetTransform(IMatrix());
  SetClipRegion(clip);
  SetTransform(mTransform);
}

// ---- Bitmaps ----

void IGfx::DrawFittedBitmap(const IBitmap& bitmap, const IRect& r, const IBlend* blend) {
  if (bitmap.W() <= 0 || bitmap.H() <= 0) return;
  PathTransformSave();
  PathTransformTranslate(r.L, r.T);
  // The axes scale separately, so the bitmap fills r without keeping its proportions: 200 x 100
  // drawn into 100 x 100 is scaled by 0.5 across and by 1 down.
  PathTransformScale(r.W() / float(bitmap.W()), r.H() / float(bitmap.H()));
  DrawBitmap(bitmap, IRect(0.f, 0.f, float(bitmap.W()), float(bitmap.H())), 0, 0, blend);
  PathTransformRestore();
}

void IGfx::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angle, const IBlend* blend) {
  const APIBitmap* api = bitmap.GetAPIBitmap();
  // Dividing by the draw scale turns the bitmap's size into drawing units: a width of 128 at scale
  // 2 is drawn 64 wide. Without an API bitmap the scale counts as 1.
  const float drawScale = api ? api->GetDrawScale() : 1.f;
  const float w = float(bitmap.W()) / drawScale, h = float(bitmap.H()) / drawScale;
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(float(angle));
  // The rectangle is centred on the origin, so the bitmap turns about its middle and that middle
  // ends up at (cx, cy).
  DrawBitmap(bitmap, IRect(-w / 2.f, -h / 2.f, w / 2.f, h / 2.f), 0, 0, blend);
  PathTransformRestore();
}

void IGfx::DrawBitmapFrame(const IBitmap& bitmap, const IRect& r, int frame, const IBlend* blend) {
  int srcX = 0, srcY = 0;
  const int n = bitmap.N();
  // Frames count from 1: zero and negative numbers select the first, numbers above n the last.
  // With fewer than two frames the source offset stays 0, and the divisions by n are not reached.
  const int clamped = frame <= 0 ? 1 : std::min(frame, n);
  if (n >= 2 && clamped != 1) {
    if (bitmap.GetFramesAreHorizontal()) {
      // Multiplying before dividing avoids losing the remainder for every frame: with a width of
      // 11 and 3 frames, frame 3 starts at 22 / 3 = 7, where 2 * (11 / 3) would give 6.
      srcX = (clamped - 1) * bitmap.W() / n;
    } else {
      srcY = (clamped - 1) * bitmap.H() / n;
    }
  }
  DrawBitmap(bitmap, r, srcX, srcY, blend);
}

void IGfx::DrawBitmapText(const IBitmap& bitmap, const IRect& r, const ITextStyle& style, const IBlend* blend,
                          const char* text, bool vCenter, bool multiline, int charWidth, int charHeight,
                          int charOffset) {
  if (text == nullptr || text[0] == 0) return;
  const int length = int(std::strlen(text));
  const float cw = float(charWidth), ch = float(charHeight);
  const float y0 = vCenter ? r.T + (r.H() - ch) / 2.f : r.T;
  const float total = cw * float(length);
  float x0 = 0.f;
  if (style.mAlign == kAlignNear) x0 = r.L;
  if (style.mAlign == kAlignCenter) x0 = r.L + (r.W() - total) / 2.f;
  if (style.mAlign == kAlignFar) x0 = r.R - total;
  // Neither count needs to exceed the text's length (which keeps both within an int).
  const int perLine = cw > 0.f && r.W() > 0.f ? int(std::min(r.W() / cw, float(length))) : 0;
  int lines = 1;
  // Rows are cut by character count, not at word breaks. With cells 10 wide, 12 characters and a
  // width of 50, perLine is 5 and lines is int(120 / 50) + 1 = 3, giving rows of 5, 5 and 2. With
  // multiline off there is one row, and characters beyond perLine are not drawn.
  if (multiline && total > r.W() && r.W() > 0.f) lines = int(std::min(total / r.W(), float(length))) + 1;
  int index = 0;
  float y = y0;
  for (int line = 0; line < lines && index < length; ++line, y += ch) {
    for (int k = 0; k < perLine && index < length; ++k, ++index) {
      // Frame 1 stands for the space, code 32, so 'A' with code 65 takes frame 34. Control
      // characters are raised to frame 1, and so are bytes above 127, which the signed cast makes
      // negative. Codes past the last frame use the last one.
      const int frame = std::min(std::max(int(static_cast<signed char>(text[index])) - 31, 1), std::max(bitmap.N(), 1));
      const float x = x0 + (float(charOffset) + cw) * float(k);
      DrawBitmapFrame(bitmap, IRect(x, y, x + cw, y + ch), frame, blend);
    }
  }
}

// ---- Text ----

void IGfx::DrawText(const ITextStyle& style, const char* text, const IRect& r, const IBlend* blend) {
  if (text == nullptr || text[0] == 0) return;
  DoDrawText(style, text, r, blend);
}

// The rectangle has no size, so its edges and its middle coincide at (x, y). With alignment by
// TextAlignmentOffsets, the style then decides which edge or centre of the text meets the point.
void IGfx::DrawTextAtPoint(const ITextStyle& style, const char* text, float x, float y, const IBlend* blend) {
  DrawText(style, text, IRect(x, y, x, y), blend);
}

float IGfx::MeasureText(const ITextStyle& style, const char* text, IRect& bounds) {
  // For null or empty text bounds keeps what the caller had in it, so a caller that may pass such
  // text has to initialise it.
  if (text == nullptr || text[0] == 0) return 0.f;
  return DoMeasureText(style, text, bounds);
}

// Works out how far the measured box must move to sit aligned in target. measured is an output
// too: with an angle set it comes back as the upright box around the rotated text. A target of
// (100, 100, 200, 120) and a measured box of (0, -10, 40, 0), centred both ways, give dx = 150 -
// 20 = 130 and dy = 110 + 5 = 115.
void IGfx::TextAlignmentOffsets(const ITextStyle& style, const IRect& target, IRect& measured, float& dx,
                                float& dy) {
  if (style.mAngle != 0.f) {
    IMatrix rotation;
    rotation.Rotate(style.mAngle);
    double xs[4] = {measured.L, measured.R, measured.R, measured.L};
    double ys[4] = {measured.T, measured.T, measured.B, measured.B};
    // The limits start at the opposite extremes so that the first corner replaces them. The upper
    // ones use the negated maximum because numeric_limits<double>::min() is a tiny positive
    // number.
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (int i = 0; i < 4; ++i) {
      // The point is changed in place. The turn is about the origin, so the box moves as well; the
      // offsets below allow for that because they use the new box. At 90 degrees a box of 40 by 10
      // becomes 10 by 40.
      rotation.TransformPoint(xs[i], ys[i]);
      minX = std::min(minX, xs[i]);
      maxX = std::max(maxX, xs[i]);
      minY = std::min(minY, ys[i]);
      maxY = std::max(maxY, ys[i]);
    }
    measured = IRect(float(minX), float(minY), float(maxX), float(maxY));
  }
  dx = style.mAlign == kAlignNear   ? target.L - measured.L
       : style.mAlign == kAlignFar  ? target.R - measured.R
                                    : target.MW() - measured.MW();
  dy = style.mVAlign == kVAlignTop      ? target.T - measured.T
       : style.mVAlign == kVAlignBottom ? target.B - measured.B
                                        : target.MH() - measured.MH();
}

void IGfx::AlignMeasuredText(const ITextStyle& style, const IRect& target, IRect& measured) {
  float dx = 0.f, dy = 0.f;
  TextAlignmentOffsets(style, target, measured, dx, dy);
  measured = measured.GetTranslated(dx, dy);
}

// ---- SVG ----

void IGfx::DrawSVG(const ISVG& svg, const IRect& r, const IBlend* blend) {
  if (!svg.IsValid() || svg.W() <= 0.f || svg.H() <= 0.f) return;
  // The smaller ratio keeps the proportions and fits both ways: an image of 100 x 50 in a
  // rectangle of 200 x 200 gets min(2, 4) = 2 and covers 200 x 100 from the top-left corner.
  const float s = std::min(r.W() / svg.W(), r.H() / svg.H());
  PathTransformSave();
  PathTransformTranslate(r.L, r.T);
  PathTransformScale(s, s);
  DoDrawSVG(*svg.mImage, blend);
  PathTransformRestore();
}

void IGfx::DrawRotatedSVG(const ISVG& svg, float cx, float cy, float width, float height, double angle,
                          const IBlend* blend) {
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(float(angle));
  DrawSVG(svg, IRect(-width / 2.f, -height / 2.f, width / 2.f, height / 2.f), blend);
  PathTransformRestore();
}

// Packed colours hold red in the lowest byte, then green and blue: 0x332211 gives red 0x11, green
// 0x22 and blue 0x33. For a plain colour, alpha comes from opacity alone, so 0.5 gives 128, and
// the top byte is not read.
IPattern IGfx::PatternFromSVGPaint(const plugsvg::Paint& paint, float opacity) {
  const int alpha = std::min(255, std::max(0, int(std::lround(opacity * 255.f))));
  auto channel = [](uint32_t color, int byte) { return int32_t((color >> (8 * byte)) & 0xFF); };
  if (paint.type == plugsvg::PaintType::kColor) {
    return IPattern(IColor(alpha, channel(paint.color, 0), channel(paint.color, 1), channel(paint.color, 2)));
  }
  const bool linear = paint.type == plugsvg::PaintType::kLinearGradient;
  // A paint that is neither a colour nor a gradient with data becomes black at the given opacity,
  // so the gradient can be dereferenced below.
  if ((!linear && paint.type != plugsvg::PaintType::kRadialGradient) || !paint.gradient) {
    return IPattern(IColor(alpha, 0, 0, 0));
  }
  const plugsvg::Gradient& gradient = *paint.gradient;
  IPattern pattern(linear ? kLinearPattern : kRadialPattern);
  pattern.mExtend = gradient.spread == plugsvg::Spread::kReflect  ? kExtendReflect
                    : gradient.spread == plugsvg::Spread::kRepeat ? kExtendRepeat
                                                                  : kExtendPad;
  const int stops = std::min(int(gradient.stops.size()), IPattern::kMaxStops);
  for (int i = 0; i < stops; ++i) {
    const uint32_t color = gradient.stops[size_t(i)].color;
    pattern.mStops[i].color = IColor(255, channel(color, 0), channel(color, 1), channel(color, 2));
    pattern.mStops[i].offset = gradient.stops[size_t(i)].offset;
  }
  pattern.mNStops = stops;
  const float* m = gradient.xform;
  pattern.mTransform = IMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
  return pattern;
}

// Returns where the line through a1 and a2 meets the line through b1 and b2, as a fraction along
// b: 0 at b1, 1 at b2, outside that range beyond its ends. For a from (0, 0) to (10, 0) and b from
// (5, -5) to (5, 5) the result is 50 / 100 = 0.5.
double IGfx::SegmentIntersection(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                                 double b2x, double b2y) {
  const double dx = a2x - a1x, dy = a2y - a1y, ex = b2x - b1x, ey = b2y - b1y;
  const double denominator = ey * dx - ex * dy;
  // Parallel lines have no single meeting point. NaN fails the range tests in DoDrawSVG, so such a
  // pair counts as no crossing.
  if (std::fabs(denominator) < 1e-8) return std::numeric_limits<double>::quiet_NaN();
  return -(dx * (b1y - a1y) - dy * (b1x - a1x)) / denominator;
}

// Paints the shapes in list order, so later ones cover earlier ones. The outlines of one shape are
// gathered into a single path, which lets an inner outline cut a hole in an outer one. Coordinates
// are the image's own; the caller sets the transform.
void IGfx::DoDrawSVG(const plugsvg::Image& image, const IBlend* blend) {
  for (const plugsvg::Shape& shape : image.shapes) {
    if (!shape.visible) continue;
    PathClear();
    for (size_t p = 0; p < shape.paths.size(); ++p) {
      const plugsvg::Path& path = shape.paths[p];
      const std::vector<float>& pts = path.points;
      // The points are x, y pairs: a start point, then two control points and an end point for
      // each curve, six floats in all. A path must hold at least its start point.
      PathMoveTo(pts[0], pts[1]);
      for (size_t i = 2; i + 5 < pts.size(); i += 6) {
        PathCubicBezierTo(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], pts[i + 4], pts[i + 5]);
      }
      if (path.closed) PathClose();
      // Winding: count crossings of a ray from the first point towards the box's corner.
      const double ox = pts[0], oy = pts[1];
      // Going one unit past the corner keeps the ray from having zero length when the first point
      // is that corner.
      const double tx = path.bounds[0] - 1.0, ty = path.bounds[1] - 1.0;
      int crossings = 0;
      for (size_t q = 0; q < shape.paths.size(); ++q) {
        const std::vector<float>& other = shape.paths[q].points;
        if (q == p || other.size() / 2 <= 3) continue;
        const size_t ends = other.size() / 2;
        for (size_t k = 0; k < ends; k += 3) {
          // Every third point is the end of a curve, so the edges tested are straight chords
          // between curve ends. With 7 points they run 0 to 3, 3 to 6 and 6 back to 0, closing the
          // outline even if the path is open.
          const size_t next = k + 3 < ends ? k + 3 : 0;
          const double e1x = other[2 * k], e1y = other[2 * k + 1];
          const double e2x = other[2 * next], e2y = other[2 * next + 1];
          // tEdge is the fraction along the edge and tRay the one along the ray. Leaving 1 out of
          // the edge's range keeps a corner shared by two edges from counting twice. tRay has no
          // upper limit, so the ray runs on past the target point.
          const double tEdge = SegmentIntersection(ox, oy, tx, ty, e1x, e1y, e2x, e2y);
          const double tRay = SegmentIntersection(e1x, e1y, e2x, e2y, ox, oy, tx, ty);
          if (tEdge >= 0.0 && tEdge < 1.0 && tRay >= 0.0) ++crossings;
          if (next == 0) break;
        }
      }
      // An odd count means the path starts inside another outline: the inner ring of an O crosses
      // the outer one once and gets true, while the outer ring crosses nothing and gets false.
      PathSetWinding(crossings % 2 == 1);
    }
    const bool hasStroke = shape.stroke.type != plugsvg::PaintType::kNone;
    if (shape.fill.type != plugsvg::PaintType::kNone) {
      IFillOptions fill;
      fill.mFillRule = static_cast<EFillRule>(2);
      // The stroke reuses the path, so the fill must leave it in place when one follows.
      fill.mPreserve = hasStroke;
      PathFill(PatternFromSVGPaint(shape.fill, shape.opacity), fill, blend);
    }
    if (hasStroke) {
      IStrokeOptions stroke;
      stroke.mMiterLimit = shape.miterLimit;
      const int cap = int(shape.strokeLineCap), join = int(shape.strokeLineJoin);
      // The casts rely on both sides numbering their caps and joins alike. Values outside 0 to 2
      // fall back to 0.
      stroke.mCapOption = static_cast<ELineCap>(cap >= 0 && cap <= 2 ? cap : 0);
      stroke.mJoinOption = static_cast<ELineJoin>(join >= 0 && join <= 2 ? join : 0);
      // The limit keeps the loop below inside mDashArray; further dashes are dropped.
      stroke.mDashCount = std::min(shape.strokeDashCount, int(IStrokeOptions::kMaxDashes));
      for (int i = 0; i < stroke.mDashCount; ++i) stroke.mDashArray[i] = shape.strokeDashArray[i];
      stroke.mDashOffset = shape.strokeDashOffset;
      stroke.mPreserve = false;
      PathStroke(PatternFromSVGPaint(shape.stroke, shape.opacity), shape.strokeWidth, stroke, blend);
    }
  }
}

}  // namespace gfx
}  // namespace plugfw
