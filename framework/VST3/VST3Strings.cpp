/*
 * Widens byte text straight into a caller's UTF-16 array, and takes UTF-16 text the other way
 * through a temporary wide string to UTF-8 or the system code page.
 */
#include "framework/VST3/VST3Strings.h"

#include <string>

#include "framework/TextConversion.h"

namespace plugfw {

namespace {

// UTF-16 units to the platform's wide text: surrogate pairs combine where wchar_t holds
// a whole code point.
std::wstring ToWide(const Steinberg::Vst::TChar* text) {
  std::wstring wide;
  if (!text) return wide;
  for (int i = 0; text[i] != 0; ++i) {
    const uint32_t unit = static_cast<uint16_t>(text[i]);
    // The unit at i is not 0, so this reads at most the terminator, which never completes a pair.
    const uint32_t next = static_cast<uint16_t>(text[i + 1]);
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000;
    if (sizeof(wchar_t) >= 4 && pair) {
      // For example 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
      ++i;
    } else {
      wide.push_back(static_cast<wchar_t>(unit));
    }
  }
  return wide;
}

}  // namespace

void WidenBytes(Steinberg::Vst::TChar* out, int capacity, const char* text) {
  if (!out || capacity <= 0) return;
  int count = 0;
  if (text) {
    for (; count < capacity - 1 && text[count] != '\0'; ++count) {
      // Byte 0xE9 becomes 0xFFE9, not 0x00E9; ASCII keeps its value.
      out[count] = static_cast<Steinberg::Vst::TChar>(
          static_cast<int16_t>(static_cast<signed char>(text[count])));
    }
  }
  // Null text leaves count at 0, giving an empty string.
  out[count] = 0;
}

void Utf16ToUtf8(TextBuffer& out, const Steinberg::Vst::TChar* text) {
  WideToUtf8(out, ToWide(text).c_str());
}

void Utf16ToAnsi(TextBuffer& out, const Steinberg::Vst::TChar* text) {
  WideToAnsi(out, ToWide(text).c_str());
}

}  // namespace plugfw
