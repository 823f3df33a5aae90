/*
 * Reads SVG attribute values (numbers, lengths, colours and transform lists) from text and
 * provides the matrix arithmetic of Xform. ReadNumber is the base of the numeric parsers: it
 * consumes one number at a position and leaves the rest, such as a unit or a percent sign, to its
 * caller. The Parse functions cover a whole attribute and return false on leftover or unknown
 * text. ParseTransform reads a list function by function and multiplies each into one matrix.
 * Nothing is shared between calls except constant tables.
 */
#include "graphics/svg/SvgValues.h"

#include <cmath>
#include <cstring>

#include "graphics/svg/SvgImage.h"

namespace plugsvg {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

struct NamedColor {
  const char* name;
  uint8_t r, g, b;
};

// Searched in order by ParseColor; names outside this list are rejected. The zeros of
// "transparent" match black, so ParseColor tells them apart by name.
const NamedColor kNamedColors[] = {
    {"black", 0, 0, 0},          {"white", 255, 255, 255},    {"red", 255, 0, 0},
    {"green", 0, 128, 0},        {"blue", 0, 0, 255},         {"yellow", 255, 255, 0},
    {"cyan", 0, 255, 255},       {"aqua", 0, 255, 255},       {"magenta", 255, 0, 255},
    {"fuchsia", 255, 0, 255},    {"gray", 128, 128, 128},     {"grey", 128, 128, 128},
    {"silver", 192, 192, 192},   {"maroon", 128, 0, 0},       {"olive", 128, 128, 0},
    {"lime", 0, 255, 0},         {"teal", 0, 128, 128},       {"navy", 0, 0, 128},
    {"purple", 128, 0, 128},     {"orange", 255, 165, 0},     {"brown", 165, 42, 42},
    {"pink", 255, 192, 203},     {"gold", 255, 215, 0},       {"darkgray", 169, 169, 169},
    {"darkgrey", 169, 169, 169}, {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211},
    {"dimgray", 105, 105, 105},  {"dimgrey", 105, 105, 105},  {"darkred", 139, 0, 0},
    {"darkgreen", 0, 100, 0},    {"darkblue", 0, 0, 139},     {"transparent", 0, 0, 0},
};

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseHexColor(std::string_view hex, uint32_t& color) {
  int digits[6];
  // The length check comes first because digits has room for only 6 entries.
  if (hex.size() != 3 && hex.size() != 6) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    digits[i] = HexDigit(hex[i]);
    if (digits[i] < 0) return false;
  }
  if (hex.size() == 3) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88", and f becomes 255.
    color = PackColor(uint8_t(digits[0] * 17), uint8_t(digits[1] * 17), uint8_t(digits[2] * 17));
  } else {
    color = PackColor(uint8_t(digits[0] * 16 + digits[1]), uint8_t(digits[2] * 16 + digits[3]),
                      uint8_t(digits[4] * 16 + digits[5]));
  }
  return true;
}

// Clamps before rounding, so the cast to 8 bits can't wrap. 50% is 127.5 and rounds to 128; 300
// gives 255 and -5 gives 0.
uint8_t ColorChannel(double value, bool percent) {
  if (percent) value = value * 255.0 / 100.0;
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return uint8_t(std::lround(value));
}

bool ParseRgbColor(std::string_view args, uint32_t& color) {
  uint8_t channels[3];
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !SkipSeparators(args, pos)) return false;
    double value;
    if (!ReadNumber(args, pos, value)) return false;
    // Decided for each channel separately, so percentages and plain numbers may be mixed.
    const bool percent = pos < args.size() && args[pos] == '%';
    if (percent) ++pos;
    channels[i] = ColorChannel(value, percent);
  }
  while (pos < args.size() && IsSpace(args[pos])) ++pos;
  // Anything after the third channel, such as a fourth value, makes the colour invalid.
  if (pos != args.size()) return false;
  color = PackColor(channels[0], channels[1], channels[2]);
  return true;
}

// Unit names are case-sensitive and must directly follow the number, since a leading space would
// match none of them. At 96 dpi, 72pt, 6pc, 25.4mm and 1in all come to 96 pixels.
bool UnitToPixels(std::string_view unit, double value, const LengthContext& context, double& pixels) {
  if (unit.empty() || unit == "px") {
    pixels = value;
  } else if (unit == "pt") {
    pixels = value * context.dpi / 72.0;
  } else if (unit == "pc") {
    pixels = value * context.dpi / 6.0;
  } else if (unit == "mm") {
    pixels = value * context.dpi / 25.4;
  } else if (unit == "cm") {
    pixels = value * context.dpi / 2.54;
  } else if (unit == "in") {
    pixels = value * context.dpi;
  } else if (unit == "em") {
    pixels = value * context.fontSize;
  } else if (unit == "ex") {
    // Takes the x-height as a fixed 0.52 of the font size instead of measuring a font.
    pixels = value * context.fontSize * 0.52;
  } else if (unit == "%") {
    pixels = value / 100.0 * context.percentBase;
  } else {
    return false;
  }
  // A huge value can overflow during conversion even though the number itself was finite.
  return std::isfinite(pixels);
}

// The arguments of one transform function, between its parentheses.
bool ReadArguments(std::string_view text, size_t& pos, double* args, int maxArgs, int& count) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos >= text.size() || text[pos] != '(') return false;
  ++pos;
  count = 0;
  for (;;) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    // Checked before a separator is skipped, so "(1 2 )" is accepted while "(1,)" fails for want
    // of a number. Empty parentheses pass with count 0, which no transform function accepts.
    if (pos < text.size() && text[pos] == ')') {
      ++pos;
      return true;
    }
    // Stops before writing past the end of args.
    if (count == maxArgs) return false;
    if (count > 0 && !SkipSeparators(text, pos)) return false;
    if (!ReadNumber(text, pos, args[count])) return false;
    ++count;
  }
}

// The name and the argument count must both match; names are case-sensitive. xform changes only on
// success.
bool ApplyTransformFunction(std::string_view name, const double* a, int n, Xform& xform) {
  Xform step;
  if (name == "matrix" && n == 6) {
    step = Xform{{a[0], a[1], a[2], a[3], a[4], a[5]}};
  } else if (name == "translate" && (n == 1 || n == 2)) {
    step = Xform::Translate(a[0], n == 2 ? a[1] : 0);
  } else if (name == "scale" && (n == 1 || n == 2)) {
    step = Xform::Scale(a[0], n == 2 ? a[1] : a[0]);
  } else if (name == "rotate" && (n == 1 || n == 3)) {
    const double r = a[0] * kPi / 180.0, c = std::cos(r), s = std::sin(r);
    step = Xform{{c, s, -s, c, 0, 0}};
    // Rotation about a point, read right to left: move the centre to the origin, rotate, move it
    // back.
    if (n == 3) step = Xform::Translate(a[1], a[2]).After(step).After(Xform::Translate(-a[1], -a[2]));
  } else if (name == "skewX" && n == 1) {
    step = Xform{{1, 0, std::tan(a[0] * kPi / 180.0), 1, 0, 0}};
  } else if (name == "skewY" && n == 1) {
    step = Xform{{1, std::tan(a[0] * kPi / 180.0), 0, 1, 0, 0}};
  } else {
    return false;
  }
  // The new step acts on points before those already collected, as SVG lists require:
  // "translate(10) scale(2)" takes x = 3 to 6 and then to 16.
  xform = xform.After(step);
  return true;
}

}  // namespace

// The product that applies b first and this matrix second. The six values are stored by column:
// m[0], m[1] are the image of the x axis, m[2], m[3] that of the y axis, and m[4], m[5] the
// translation.
Xform Xform::After(const Xform& b) const {
  const double* a = m;
  return {{a[0] * b.m[0] + a[2] * b.m[1], a[1] * b.m[0] + a[3] * b.m[1], a[0] * b.m[2] + a[2] * b.m[3],
           a[1] * b.m[2] + a[3] * b.m[3], a[0] * b.m[4] + a[2] * b.m[5] + a[4],
           a[1] * b.m[4] + a[3] * b.m[5] + a[5]}};
}

bool Xform::Inverse(Xform& out) const {
  const double det = m[0] * m[3] - m[2] * m[1];
  // Refuses matrices that flatten the plane or nearly do; a uniform scale of 1e-7 has determinant
  // 1e-14 and fails. out is untouched in that case.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  const double inv = 1.0 / det;
  // out must be a different object from this one, because m is still read after the first elements
  // are written.
  out.m[0] = m[3] * inv;
  out.m[1] = -m[1] * inv;
  out.m[2] = -m[2] * inv;
  out.m[3] = m[0] * inv;
  // The translation is undone through the inverted linear part: for {2, 0, 0, 4, 10, 20} the
  // determinant is 8 and both offsets become -5.
  out.m[4] = (m[2] * m[5] - m[3] * m[4]) * inv;
  out.m[5] = (m[1] * m[4] - m[0] * m[5]) * inv;
  return true;
}

void Xform::Apply(double x, double y, double& outX, double& outY) const {
  outX = m[0] * x + m[2] * y + m[4];
  outY = m[1] * x + m[3] * y + m[5];
}

// Geometric mean of the lengths the two unit axes are mapped to: a scale of 2 by 8 gives 4, and
// rotation doesn't affect it.
double Xform::MeanScale() const {
  const double sx = std::hypot(m[0], m[1]);
  const double sy = std::hypot(m[2], m[3]);
  return std::sqrt(sx * sy);
}

// Skips whitespace with at most one comma in it. In "1,,2" it stops at the second comma, and the
// ReadNumber that follows then fails.
bool SkipSeparators(std::string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
  }
  return pos <= text.size() && start <= pos;
}

// Reads the longest number at pos and stops at the first character that can't belong to it, so
// "1.5.5" yields 1.5 and then .5, and "10-5" yields 10 and then -5. On failure pos has moved past
// leading whitespace at most.
bool ReadNumber(std::string_view text, size_t& pos, double& value) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  size_t i = pos;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double mantissa = 0;
  int scale = 0;
  int digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // Only the first 18 digits enter the mantissa. Later integer digits raise the scale to keep
    // the magnitude, and later fraction digits are dropped. "1.25" becomes 125 with scale -2.
    if (digits < 18) {
      mantissa = mantissa * 10 + (text[i] - '0');
    } else {
      ++scale;
    }
    ++digits;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      if (digits < 18) {
        mantissa = mantissa * 10 + (text[i] - '0');
        --scale;
      }
      ++digits;
      ++i;
    }
  }
  // A lone sign or dot isn't a number, but ".5" and "5." are.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    int expSign = 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      if (text[j] == '-') expSign = -1;
      ++j;
    }
    // The e counts as an exponent only if digits follow; otherwise i stays on it, which lets "2em"
    // read as 2 with the unit "em".
    if (j < text.size() && IsDigit(text[j])) {
      int exponent = 0;
      while (j < text.size() && IsDigit(text[j])) {
        // Stops accumulating once large, so a long exponent can't overflow the int, while its
        // digits are still consumed.
        if (exponent < 10000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      scale += expSign * exponent;
      i = j;
    }
  }
  // Beyond these bounds the outcome is the same: pow gives 0 at the low end, and at the high end
  // infinity, which the finite check rejects.
  if (scale < -400) scale = -400;
  if (scale > 400) scale = 400;
  value = sign * mantissa * std::pow(10.0, scale);
  if (!std::isfinite(value)) return false;
  pos = i;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, double& value) {
  text = Trim(text);
  size_t pos = 0;
  // The whole trimmed text must be the number, so "5px" fails.
  return ReadNumber(text, pos, value) && pos == text.size();
}

bool ParseFraction(std::string_view text, double& value) {
  text = Trim(text);
  size_t pos = 0;
  if (!ReadNumber(text, pos, value)) return false;
  if (pos < text.size() && text[pos] == '%') {
    value /= 100.0;
    ++pos;
  }
  if (pos != text.size()) return false;
  // Out-of-range values are clamped, not rejected: "150%" gives 1 and "-0.2" gives 0.
  value = value < 0 ? 0 : (value > 1 ? 1 : value);
  return true;
}

bool ParseLength(std::string_view text, const LengthContext& context, double& pixels) {
  text = Trim(text);
  size_t pos = 0;
  double value;
  if (!ReadNumber(text, pos, value)) return false;
  // Whatever follows the number is taken as the unit: with a font size of 16, "2em" gives 32.
  return UnitToPixels(text.substr(pos), value, context, pixels);
}

bool ParseColor(std::string_view text, uint32_t& color) {
  text = Trim(text);
  if (!text.empty() && text[0] == '#') return ParseHexColor(text.substr(1), color);
  if (text.size() > 4 && EqualsNoCase(text.substr(0, 4), "rgb(") && text.back() == ')') {
    // Drops the 4 characters of "rgb(" and the closing parenthesis: for "rgb(1,2,3)", 10
    // characters long, this leaves the 5 of "1,2,3".
    return ParseRgbColor(text.substr(4, text.size() - 5), color);
  }
  for (const NamedColor& named : kNamedColors) {
    if (EqualsNoCase(text, named.name)) {
      const bool transparent = std::strcmp(named.name, "transparent") == 0;
      color = PackColor(named.r, named.g, named.b, transparent ? 0 : 255);
      return true;
    }
  }
  return false;
}

// Blank text succeeds and leaves a default Xform. On failure xform holds the product of the
// functions before the bad one.
bool ParseTransform(std::string_view text, Xform& xform) {
  xform = Xform{};
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && (IsSpace(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) return true;
    const size_t start = pos;
    while (pos < text.size() && ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z'))) {
      ++pos;
    }
    const std::string_view name = text.substr(start, pos - start);
    double args[6];
    int count = 0;
    // An empty name means a character that isn't a letter, such as a digit or stray parenthesis;
    // rejecting it here also keeps the loop from standing still.
    if (name.empty() || !ReadArguments(text, pos, args, 6, count)) return false;
    if (!ApplyTransformFunction(name, args, count, xform)) return false;
  }
}

}  // namespace plugsvg
