// Base64 text (RFC 4648, standard alphabet, "=" padding, no line breaks).
#pragma once

#include <cstdint>

namespace plugfw {

// Characters of the text of byteCount bytes, terminator not included (0 for a count of
// 0 or less).
constexpr long long Base64TextLength(int byteCount) {
  return byteCount > 0 ? 4LL * ((static_cast<long long>(byteCount) + 2) / 3) : 0;
}

// Writes the text of data[0..byteCount) followed by a NUL; text has room for
// Base64TextLength(byteCount) + 1 characters. A count of 0 or less writes the empty text.
void Base64Encode(const uint8_t* data, char* text, int byteCount);

// Decodes into out[0..byteCount), stopping at the first character outside the alphabet
// (the pad character and the terminator included) or once byteCount bytes are produced.
// Returns the number of bytes produced; the others are left as they were.
int Base64Decode(const char* text, uint8_t* out, int byteCount);

}  // namespace plugfw
