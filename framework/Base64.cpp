/*
 * Converts bytes to Base64 text and back, three bytes to four characters, using only the caller's
 * buffers.
 */
#include "framework/Base64.h"

namespace plugfw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void Base64Encode(const uint8_t* data, char* text, int byteCount) {
  if (!text) return;
  char* out = text;
  // The long long index can't overflow when 3 is added close to INT_MAX.
  for (long long i = 0; data && i < byteCount; i += 3) {
    const long long remaining = byteCount - i;
    // Missing bytes count as zero bits: the single byte 0x4D gives the group 0x4D0000, digits 19
    // and 16, and so "TQ==".
    const uint32_t group = (static_cast<uint32_t>(data[i]) << 16) |
                           (remaining > 1 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                           (remaining > 2 ? static_cast<uint32_t>(data[i + 2]) : 0);
    *out++ = kAlphabet[(group >> 18) & 0x3F];
    *out++ = kAlphabet[(group >> 12) & 0x3F];
    *out++ = remaining > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    *out++ = remaining > 2 ? kAlphabet[group & 0x3F] : '=';
  }
  *out = '\0';
}

int Base64Decode(const char* text, uint8_t* out, int byteCount) {
  uint32_t bits = 0;
  int bitCount = 0;
  int produced = 0;
  for (const char* c = text; c && produced < byteCount; ++c) {
    const int digit = Base64Digit(*c);
    if (digit < 0) break;
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    bitCount += 6;
    // At most 6 bits wait here, so one digit completes at most one byte. "TQ==" reaches 12 bits,
    // yields 0x4D and drops the 4 left over.
    if (bitCount >= 8) {
      bitCount -= 8;
      out[produced++] = static_cast<uint8_t>((bits >> bitCount) & 0xFF);
    }
  }
  return produced;
}

}  // namespace plugfw
