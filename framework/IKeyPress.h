// A key event passed from the host's view to the editor.
#pragma once

#include <cstdint>
#include <cstring>

namespace plugfw {

struct IKeyPress {
  static constexpr int kMaxTextBytes = 4;

  IKeyPress() = default;
  // Keeps at most kMaxTextBytes bytes of the text, never part of a UTF-8 character.
  IKeyPress(const char* text, int32_t virtualKey, bool shiftDown = false, bool controlDown = false,
            bool altDown = false)
      : vk(virtualKey), shift(shiftDown), control(controlDown), alt(altDown) {
    if (!text) return;
    size_t length = std::strlen(text);
    if (length > kMaxTextBytes) {
      length = kMaxTextBytes;
      // Step back over continuation bytes to the start of the cut character.
      while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(utf8, text, length);
    utf8[length] = '\0';
  }

  int32_t vk = 0;                      // virtual key code
  char utf8[kMaxTextBytes + 1] = {};   // UTF-8 text of the key, NUL-terminated
  bool shift = false;
  bool control = false;
  bool alt = false;
};

}  // namespace plugfw
