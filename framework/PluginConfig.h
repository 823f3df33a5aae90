// The construction record of the plug-in base classes, filled by the plug-in class.
#pragma once

#include <cstdint>

namespace plugfw {

struct PluginConfig {
  int32_t nParams = 0;
  int32_t nPresets = 0;
  const char* channelIOString = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* makerName = "";
  int32_t version = 0;   // version word: major << 16 | minor << 8 | patch
  int32_t uniqueId = 0;  // four-character code of the plug-in
  int32_t makerId = 0;   // four-character code of the maker
  int32_t latency = 0;   // samples
  bool midiIn = false;
  bool midiOut = false;
  bool mpe = false;
  bool doesChunks = false;
  int32_t plugType = 0;  // 0 effect, 1 instrument, 2 MIDI effect
  bool hasUI = false;
  int32_t editorWidth = 0;
  int32_t editorHeight = 0;
  int32_t minWidth = 0;
  int32_t maxWidth = 0;
  int32_t minHeight = 0;
  int32_t maxHeight = 0;
  bool hostMayResize = false;
  const char* bundleId = "";
};

// Four-character code as an int32 ('Qx72' → 0x51783732).
constexpr int32_t FourCharCode(const char (&code)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

}  // namespace plugfw
