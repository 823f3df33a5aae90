#pragma once
// A parsed SVG image: shapes made of cubic Bezier paths in image coordinates, with their fill
// and stroke paints. Everything is resolved at parse time (transforms, units, the view box,
// gradient references), so drawing needs nothing but this data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plugsvg {

enum class PaintType { kNone, kColor, kLinearGradient, kRadialGradient };
enum class Spread { kPad, kReflect, kRepeat };
enum class LineJoin { kMiter = 0, kRound = 1, kBevel = 2 };
enum class LineCap { kButt = 0, kRound = 1, kSquare = 2 };
enum class FillRule { kNonZero = 0, kEvenOdd = 1 };

// Colours are packed as bytes 0, 1, 2, 3 = red, green, blue, alpha (0xAABBGGRR).
constexpr uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

struct GradientStop {
  uint32_t color = 0;
  float offset = 0;
};

struct Gradient {
  // Maps image coordinates to gradient space: a linear gradient runs from (0, 0) to (0, 1)
  // there, a radial one is centred on (0, 0) with radius 1. Order xx, yx, xy, yy, tx, ty.
  float xform[6] = {1, 0, 0, 1, 0, 0};
  Spread spread = Spread::kPad;
  float fx = 0, fy = 0;  // radial focus in gradient space
  std::vector<GradientStop> stops;
};

struct Paint {
  PaintType type = PaintType::kNone;
  uint32_t color = 0;
  std::shared_ptr<const Gradient> gradient;  // for the gradient types
};

// One sub-path: a start point followed by groups of three (control 1, control 2, end).
struct Path {
  std::vector<float> points;  // x, y pairs
  bool closed = false;
  float bounds[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
  int PointCount() const { return int(points.size() / 2); }
};

constexpr int kMaxDashes = 8;

struct Shape {
  std::string id;
  Paint fill;
  Paint stroke;
  float opacity = 1;
  float strokeWidth = 1;
  float strokeDashOffset = 0;
  float strokeDashArray[kMaxDashes] = {};
  int strokeDashCount = 0;
  LineJoin strokeLineJoin = LineJoin::kMiter;
  LineCap strokeLineCap = LineCap::kButt;
  float miterLimit = 4;
  FillRule fillRule = FillRule::kNonZero;
  bool visible = true;
  float bounds[4] = {0, 0, 0, 0};
  std::vector<Path> paths;
};

struct Image {
  float width = 0;
  float height = 0;
  std::vector<Shape> shapes;

  // An empty image (no size) is what a refused document gives.
  bool IsEmpty() const { return !(width > 0) || !(height > 0); }
};

// Parses SVG text. `units` are the units of the result ("px", "pt", "pc", "mm", "cm", "in";
// anything else means "px"), `dpi` converts physical units. Text that is not a well-formed
// document of the supported subset (malformed markup or numbers, text, images, filters,
// masks, clipping, references to other elements, style sheets, a missing or empty size) gives
// an empty image.
Image Parse(const char* text, size_t length, const char* units, float dpi);

}  // namespace plugsvg
