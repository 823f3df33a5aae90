/*
 * Wraps a std::string behind the host's string interface and adds number formatting and parsing.
 * Editing calls work on mText directly, and the number variants first build their text with
 * FixedText, DecimalText or HexadecimalText. Parsing skips leading space, measures the number with
 * NumberLength, then converts just that stretch. Conversions use to_chars and from_chars, so the
 * decimal point does not change with the locale.
 */
#include "AAX_SDK/Interfaces/AAX_CString.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <utility>

namespace {

// Building a std::string from a null pointer is undefined, so null is turned into empty text
// first.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of text: sign, digits, point and exponent.
size_t NumberLength(const char* text, bool allowFraction) {
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (IsDigit(text[i])) ++i, ++digits;
  if (allowFraction && text[i] == '.') {
    ++i;
    while (IsDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point is not a number, so "-" and "." both give 0, while ".5" gives 2.
  if (digits == 0) return 0;
  if (allowFraction && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    // The exponent counts only if a digit follows: "2e" has length 1, and "1.5e-3x" has length 6.
    if (IsDigit(text[e])) {
      while (IsDigit(text[e])) ++e;
      i = e;
    }
  }
  return i;
}

// The cast is needed because isspace is undefined for negative char values, which bytes above 127
// can be. The scan stops at the terminator.
const char* SkipSpace(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

}  // namespace

AAX_CString::AAX_CString(const char* text) : mText(TextOrEmpty(text)) {}

AAX_CString::AAX_CString(const std::string& text) : mText(text) {}

AAX_CString::AAX_CString(const AAX_IString& other) : mText(TextOrEmpty(other.Get())) {}

// The exchange guarantees that the source ends up empty; a plain string move would leave its
// content unspecified.
AAX_CString::AAX_CString(AAX_CString&& other) noexcept
    : mText(std::exchange(other.mText, std::string())) {}

AAX_CString& AAX_CString::operator=(const AAX_CString& other) {
  if (this != &other) mText = other.mText;
  return *this;
}

AAX_CString& AAX_CString::operator=(const std::string& text) {
  if (&text != &mText) mText = text;
  return *this;
}

// Swapping leaves this string's old text in the source, unlike the move constructor, which empties
// it.
AAX_CString& AAX_CString::operator=(AAX_CString&& other) noexcept {
  mText.swap(other.mText);
  return *this;
}

uint32_t AAX_CString::Length() const { return static_cast<uint32_t>(mText.size()); }

uint32_t AAX_CString::MaxLength() const { return kMaxLength; }

const char* AAX_CString::Get() const { return mText.c_str(); }

void AAX_CString::Set(const char* text) { mText.assign(text); }

AAX_IString& AAX_CString::AssignText(const char* text) {
  mText.assign(text);
  return *this;
}

AAX_IString& AAX_CString::AssignString(const AAX_IString& other) {
  mText.assign(TextOrEmpty(other.Get()));
  return *this;
}

void AAX_CString::MakeEmpty() { mText.clear(); }

bool AAX_CString::IsEmpty() const { return mText.empty(); }

// A count that runs past the end is cut short: "abcdef" with pos 4 and n 10 becomes "abcd". A pos
// beyond the length makes std::string throw out_of_range; one equal to it removes nothing.
AAX_CString& AAX_CString::RemoveRange(uint32_t pos, uint32_t n) {
  mText.erase(pos, n);
  return *this;
}

AAX_CString& AAX_CString::AppendText(const AAX_CString& text) { return AppendText(text.Get()); }

AAX_CString& AAX_CString::AppendText(const char* text) {
  mText.append(text);
  return *this;
}

AAX_CString& AAX_CString::AppendFixed(double value, int32_t precision) {
  mText += FixedText(value, precision);
  return *this;
}

AAX_CString& AAX_CString::AppendDecimal(int32_t value) {
  mText += DecimalText(value);
  return *this;
}

AAX_CString& AAX_CString::AppendHexadecimal(int32_t value, int32_t width) {
  mText += HexadecimalText(value, width);
  return *this;
}

AAX_CString& AAX_CString::InsertText(uint32_t pos, const AAX_CString& text) {
  return InsertText(pos, text.Get());
}

AAX_CString& AAX_CString::InsertText(uint32_t pos, const char* text) {
  mText.insert(pos, text);
  return *this;
}

// As with the other inserts, pos may equal the length, which appends, but a larger one throws
// out_of_range.
AAX_CString& AAX_CString::InsertFixed(uint32_t pos, double value, int32_t precision) {
  mText.insert(pos, FixedText(value, precision));
  return *this;
}

AAX_CString& AAX_CString::InsertDecimal(uint32_t pos, int32_t value) {
  mText.insert(pos, DecimalText(value));
  return *this;
}

AAX_CString& AAX_CString::InsertHexadecimal(uint32_t pos, int32_t value, int32_t width) {
  mText.insert(pos, HexadecimalText(value, width));
  return *this;
}

AAX_CString& AAX_CString::ReplaceRange(uint32_t pos, uint32_t n, const AAX_CString& text) {
  return ReplaceRange(pos, n, text.Get());
}

// The new text need not be as long as the old: "abcdef" with pos 1, n 2 and "XYZ" becomes
// "aXYZdef".
AAX_CString& AAX_CString::ReplaceRange(uint32_t pos, uint32_t n, const char* text) {
  mText.replace(pos, n, text);
  return *this;
}

// The range is cut before out is tested, so a pos beyond the length throws even when out is null.
void AAX_CString::CopyRange(uint32_t pos, uint32_t n, AAX_IString* out) const {
  const std::string range = mText.substr(pos, n);
  if (out) out->Set(range.c_str());
}

// Text after the number is ignored: " +12.5dB" skips the space, measures 5 characters, steps over
// the plus and yields 12.5. Words such as "inf" measure 0 and fail. A failure, including a value
// out of range, stores 0.0, and out may be null.
bool AAX_CString::ParseDouble(double* out) const {
  const char* start = SkipSpace(mText.c_str());
  const size_t length = NumberLength(start, true);
  double value = 0.0;
  // from_chars reads no leading '+' and uses no locale.
  const char* digits = (length > 0 && *start == '+') ? start + 1 : start;
  const bool parsed =
      length > 0 && std::from_chars(digits, start + length, value).ec == std::errc();
  if (out) *out = parsed ? value : 0.0;
  return parsed;
}

// Reads whole digits only, so "3.7" gives 3 and "1e3" gives 1, both as successes. "3000000000"
// does not fit, so it stores 0 and returns false.
bool AAX_CString::ParseInt32(int32_t* out) const {
  const char* start = SkipSpace(mText.c_str());
  const size_t length = NumberLength(start, false);
  int32_t value = 0;
  const char* digits = (length > 0 && *start == '+') ? start + 1 : start;
  const bool parsed =
      length > 0 && std::from_chars(digits, start + length, value).ec == std::errc();
  if (out) *out = parsed ? value : 0;
  return parsed;
}

uint32_t AAX_CString::FindFirst(const char*) const { return kNotFound; }
uint32_t AAX_CString::FindFirst(char) const { return kNotFound; }
uint32_t AAX_CString::FindLast(const char*) const { return kNotFound; }
uint32_t AAX_CString::FindLast(char) const { return kNotFound; }
uint32_t AAX_CString::FindFirstOf(const char*) const { return kNotFound; }
uint32_t AAX_CString::FindLastOf(const char*) const { return kNotFound; }

AAX_CString& AAX_CString::operator+=(const AAX_CString& text) { return AppendText(text.Get()); }

AAX_CString& AAX_CString::operator+=(const std::string& text) { return AppendText(text.c_str()); }

AAX_CString& AAX_CString::operator+=(const char* text) { return AppendText(text); }

// Compares bytes up to the first terminator, so case matters.
bool AAX_CString::operator==(const AAX_CString& other) const {
  return std::strcmp(Get(), other.Get()) == 0;
}

bool AAX_CString::operator==(const char* other) const { return std::strcmp(Get(), other) == 0; }

// The order is by byte value and not alphabetical: "B" sorts before "a".
bool AAX_CString::operator<(const AAX_CString& other) const {
  return std::strcmp(Get(), other.Get()) < 0;
}

bool AAX_CString::operator>(const AAX_CString& other) const {
  return std::strcmp(Get(), other.Get()) > 0;
}

std::string AAX_CString::FixedText(double value, int32_t precision) {
  // Digits beyond the exact binary value are zeros: at most 1100 are written.
  constexpr int kMaxDigits = 1100;
  const int digits = precision < 0 ? 0 : (precision > kMaxDigits ? kMaxDigits : precision);
  // The largest double has 309 digits before the point; with a sign and the point that is 311, so
  // 330 leaves room beside the fraction digits.
  std::string buffer(static_cast<size_t>(digits) + 330, '\0');
  const std::to_chars_result result = std::to_chars(&buffer[0], &buffer[0] + buffer.size(), value,
                                                    std::chars_format::fixed, digits);
  if (result.ec != std::errc()) return std::string();
  // Cuts the unused tail, so 2.5 with precision 3 comes back as exactly "2.500".
  buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
  return buffer;
}

std::string AAX_CString::DecimalText(int32_t value) {
  // The longest result, "-2147483648", takes 11 characters. No terminator is written, so the
  // string is built from the end pointer.
  char buffer[16];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// The cast to unsigned shows negatives as two's complement: -1 gives "0xffffffff". Width counts
// digits without the prefix, so 255 with width 4 gives "0x00ff"; a longer number is never cut.
std::string AAX_CString::HexadecimalText(int32_t value, int32_t width) {
  char buffer[16];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof(buffer), static_cast<uint32_t>(value), 16);
  std::string digits(buffer, result.ptr);
  if (width > static_cast<int32_t>(digits.size())) digits.insert(0, width - digits.size(), '0');
  return "0x" + digits;
}

std::ostream& operator<<(std::ostream& stream, const AAX_CString& text) {
  return stream << text.Get();
}

// Extraction into a std::string skips leading whitespace and stops at the next, so one word is
// read, not a line.
std::istream& operator>>(std::istream& stream, AAX_CString& text) {
  return stream >> text.Storage();
}
