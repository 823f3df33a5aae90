// Case changes of ASCII letters only, whatever the process locale.
#pragma once

namespace plugfw {

inline char AsciiToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiToUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void AsciiLowerInPlace(char* text) {
  for (; text && *text; ++text) *text = AsciiToLower(*text);
}
inline void AsciiUpperInPlace(char* text) {
  for (; text && *text; ++text) *text = AsciiToUpper(*text);
}

}  // namespace plugfw
