/*
 * Decodes and encodes UTF-8 one character at a time and builds strict whole-string conversions on
 * top. The decoder takes the sequence length and the allowed second byte from the lead byte, and
 * reports malformed input as kInvalidSequence, which the strict conversion turns into false. The
 * encoder does not check its value, so callers test it with IsScalarValue first.
 */
#include "utf8.h"

namespace standin::detail {
namespace {

struct ByteRange {
  unsigned char low;
  unsigned char high;
};

// The continuation count and the range of the first continuation byte for a lead byte;
// later continuation bytes are always 0x80..0xBF.
bool DescribeLead(unsigned char lead, size_t* continuations, ByteRange* second) {
  *second = {0x80, 0xBF};
  // The narrowed ranges leave one encoding per character: 0xC0, 0xC1 and the limits after 0xE0 and
  // 0xF0 exclude overlong forms, 0xED excludes surrogates, and 0xF4 stops at U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    *continuations = 1;
  } else if (lead == 0xE0) {
    *continuations = 2;
    *second = {0xA0, 0xBF};
  } else if (lead == 0xED) {
    *continuations = 2;
    *second = {0x80, 0x9F};
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    *continuations = 2;
  } else if (lead == 0xF0) {
    *continuations = 3;
    *second = {0x90, 0xBF};
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    *continuations = 3;
  } else if (lead == 0xF4) {
    *continuations = 3;
    *second = {0x80, 0x8F};
  } else {
    return false;
  }
  return true;
}

}  // namespace

size_t DecodeUtf8(const unsigned char* bytes, size_t length, char32_t* codePoint) {
  unsigned char lead = bytes[0];
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  size_t continuations = 0;
  ByteRange range{};
  if (!DescribeLead(lead, &continuations, &range)) {
    *codePoint = kInvalidSequence;
    return 1;
  }
  // The shift leaves the lead's payload bits: masks 0x1F, 0x0F and 0x07 for one, two and three
  // continuations. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  char32_t value = lead & (0x3F >> continuations);
  for (size_t i = 1; i <= continuations; ++i) {
    if (i >= length || bytes[i] < range.low || bytes[i] > range.high) {
      *codePoint = kInvalidSequence;
      // The offending byte is not consumed: E2 82 41 returns 2, and 41 is decoded by the next
      // call.
      return i;
    }
    value = (value << 6) | (bytes[i] & 0x3F);
    range = {0x80, 0xBF};
  }
  *codePoint = value;
  return continuations + 1;
}

size_t EncodeUtf8(char32_t value, char* out) {
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  if (value < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (value >> 12));
    out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (value >> 18));
  out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (value & 0x3F));
  return 4;
}

bool WideToUtf8Strict(const wchar_t* text, std::string* out) {
  // On failure `out` keeps the characters converted before the bad one.
  out->clear();
  char bytes[4];
  for (; *text; ++text) {
    char32_t value = static_cast<char32_t>(*text);
    if (!IsScalarValue(value)) return false;
    out->append(bytes, EncodeUtf8(value, bytes));
  }
  return true;
}

bool Utf8ToWideStrict(const std::string& text, std::wstring* out) {
  out->clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t position = 0;
  while (position < text.size()) {
    char32_t value = 0;
    position += DecodeUtf8(bytes + position, text.size() - position, &value);
    if (value == kInvalidSequence) return false;
    out->push_back(static_cast<wchar_t>(value));
  }
  return true;
}

}  // namespace standin::detail
