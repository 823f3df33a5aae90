// UTF-8 decoding and encoding shared by the conversions and the path functions.
#pragma once

#include <cstddef>
#include <string>

namespace standin::detail {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kInvalidSequence = 0xFFFFFFFF;

// Decodes the sequence at the start of `bytes` (length >= 1). Returns the bytes consumed; an
// invalid sequence gives kInvalidSequence and consumes its maximal valid prefix (at least one
// byte), so each broken sequence becomes one replacement character.
size_t DecodeUtf8(const unsigned char* bytes, size_t length, char32_t* codePoint);

// A Unicode scalar value: not a surrogate, not above U+10FFFF.
inline bool IsScalarValue(char32_t value) {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Writes 1 to 4 bytes of a scalar value and returns their number.
size_t EncodeUtf8(char32_t value, char* out);

// Strict conversions for paths: false on any invalid sequence or value.
bool WideToUtf8Strict(const wchar_t* text, std::string* out);
bool Utf8ToWideStrict(const std::string& text, std::wstring* out);

}  // namespace standin::detail
