#include "plugin/state/XmlValueText.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

constexpr int kFixedDecimals = 6;
constexpr double kNotSetMarker = 9.999e-8;

bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

bool IsHexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

// The magnitude of a number too large or too small for a double: infinity or zero,
// decided by the order of the number (digits before the point, or zeros after it,
// plus the exponent). The text starts at the first digit or point.
double OutOfRangeMagnitude(const char* begin, const char* end, bool hex) {
  const char exponentMark = hex ? 'p' : 'e';
  const char* mark = begin;
  while (mark < end && (*mark | 0x20) != exponentMark) ++mark;
  long long order = 0;
  const char* p = begin;
  while (p < mark && *p == '0') ++p;
  if (p < mark && *p != '.') {
    for (; p < mark && *p != '.'; ++p) ++order;
  } else if (p < mark) {
    for (++p; p < mark && *p == '0'; ++p) --order;
  }
  constexpr long long kLimit = 1LL << 40;
  long long exponent = 0;
  if (mark + 1 < end) {
    const char* digits = mark + 1;
    const bool negative = *digits == '-';
    if (*digits == '+' || *digits == '-') ++digits;
    if (std::from_chars(digits, end, exponent).ec != std::errc()) exponent = kLimit;
    if (exponent > kLimit) exponent = kLimit;
    if (negative) exponent = -exponent;
  }
  const long long scale = hex ? 4 * order + exponent : order + exponent;
  return scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

void FormatXmlValue(double value, char (&text)[kXmlValueTextSize]) {
  // A file never carries the not-set marker of a value array.
  if (value == kNotSetMarker) value = 0.0;
  char* const last = text + kXmlValueTextSize - 1;
  auto fixed = std::to_chars(text, last, value, std::chars_format::fixed, kFixedDecimals);
  if (fixed.ec == std::errc()) {
    *fixed.ptr = '\0';
    double back = 0.0;
    if (ScanXmlValue(text, &back) && SameBits(back, value)) return;
  }
  auto shortest = std::to_chars(text, last, value);
  *(shortest.ec == std::errc() ? shortest.ptr : text) = '\0';
}

bool ScanXmlValue(const char* text, double* value) {
  if (!text || !value) return false;
  const char* p = text;
  while (IsScanSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p == '+' || *p == '-') return false;
  const char* end = p + std::strlen(p);
  double magnitude = 0.0;
  std::from_chars_result result{};
  if (IsHexPrefix(p)) {
    result = std::from_chars(p + 2, end, magnitude, std::chars_format::hex);
    // "0x" without hexadecimal digits is the number 0 followed by other text.
    if (result.ec == std::errc::invalid_argument) {
      magnitude = 0.0;
      result.ec = std::errc();
    }
  } else {
    result = std::from_chars(p, end, magnitude, std::chars_format::general);
  }
  if (result.ec == std::errc::invalid_argument) return false;
  if (result.ec == std::errc::result_out_of_range) {
    const bool hex = IsHexPrefix(p);
    magnitude = OutOfRangeMagnitude(hex ? p + 2 : p, result.ptr, hex);
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}
