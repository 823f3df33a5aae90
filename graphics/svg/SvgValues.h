#pragma once
// Attribute values of the SVG parser: numbers, lengths, colours and transforms.
#include <cstdint>
#include <string_view>

namespace plugsvg {

// A 2-D affine transform, order xx, yx, xy, yy, tx, ty: (x, y) -> (xx x + xy y + tx, yx x + yy y + ty).
struct Xform {
  double m[6] = {1, 0, 0, 1, 0, 0};

  static Xform Translate(double x, double y) { return {{1, 0, 0, 1, x, y}}; }
  static Xform Scale(double x, double y) { return {{x, 0, 0, y, 0, 0}}; }
  // This transform applied after `inner`.
  Xform After(const Xform& inner) const;
  bool Inverse(Xform& out) const;
  void Apply(double x, double y, double& outX, double& outY) const;
  // The mean length scale, for stroke widths and dashes.
  double MeanScale() const;
};

// Reads a number (locale-independent) at `pos`, advancing past it. Leading white space and
// one comma are skipped first.
bool ReadNumber(std::string_view text, size_t& pos, double& value);
bool SkipSeparators(std::string_view text, size_t& pos);  // spaces and at most one comma

struct LengthContext {
  double dpi = 96;
  double percentBase = 100;  // the viewport length that 100 % stands for
  double fontSize = 16;
};

// A length with an optional unit, converted to pixels. Nothing may follow it.
bool ParseLength(std::string_view text, const LengthContext& context, double& pixels);
// A plain number with nothing after it (optionally a percentage when `percent` is given,
// which then receives the fraction).
bool ParseNumber(std::string_view text, double& value);
bool ParseFraction(std::string_view text, double& value);  // number or percentage, as 0..1 clamped

// A colour: "#rgb", "#rrggbb", "rgb(r, g, b)" (numbers or percentages) or a known name.
// Packed as in the image (bytes red, green, blue; alpha 255).
bool ParseColor(std::string_view text, uint32_t& color);

// A transform list: matrix, translate, scale, rotate, skewX, skewY.
bool ParseTransform(std::string_view text, Xform& xform);

std::string_view Trim(std::string_view text);

}  // namespace plugsvg
