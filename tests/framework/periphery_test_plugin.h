// The plug-in the periphery tests work on: the recording plug-in with a host-notification
// count, and a snapshot of everything a failed load must leave as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api_base_recording_plugin.h"

namespace plugfw_test {

// Supplies a recording plug-in whose chunk support is chosen per test, and the means to prove that
// an operation left it unchanged. A test takes one PluginSnapshot before the operation and another
// after it, then compares them with ==. The file helpers read and write whole byte vectors in
// binary mode, so the bytes compared are exactly those on disk.
inline plugfw::PluginConfig PeripheryConfig(int nParams, int nPresets, bool doesChunks) {
  plugfw::PluginConfig config = RecordingConfig(nParams, nPresets);
  config.doesChunks = doesChunks;
  return config;
}

class PeripheryPlugin : public RecordingPlugin {
 public:
  PeripheryPlugin(int nParams, int nPresets, bool doesChunks)
      : RecordingPlugin(PeripheryConfig(nParams, nPresets, doesChunks)) {
    // A new instance is ready for use; tests that need other parameter types build a
    // RecordingPlugin and initialize each parameter themselves.
    DeclareDoubleParams();
  }

  // Only counts the call; nothing is passed on to the base class.
  void NotifyHostAllParams() override { ++allParamsNotifications; }

  int allParamsNotifications = 0;
};

// Everything a load may change.
struct PluginSnapshot {
  struct Slot {
    std::string name;
    bool initialized;
    std::vector<uint8_t> state;
    bool operator==(const Slot& other) const {
      return name == other.name && initialized == other.initialized && state == other.state;
    }
  };

  explicit PluginSnapshot(const plugfw::IPluginBase& plugin)
      : currentPresetIdx(plugin.GetCurrentPresetIdx()) {
    for (int i = 0; i < plugin.NParams(); ++i) values.push_back(plugin.GetParam(i)->Value());
    for (int i = 0; i < plugin.NPresets(); ++i) {
      const plugfw::Preset* preset = plugin.GetPreset(i);
      // Name and state are copied, so the snapshot stays valid when the plug-in changes its slots
      // later.
      slots.push_back({preset->name, preset->initialized,
                       std::vector<uint8_t>(preset->state.GetData(),
                                            preset->state.GetData() + preset->state.Size())});
    }
  }

  // Values are compared exactly, without a tolerance, so a snapshot that holds a NaN equals
  // nothing, not even itself.
  bool operator==(const PluginSnapshot& other) const {
    return values == other.values && slots == other.slots &&
           currentPresetIdx == other.currentPresetIdx;
  }

  std::vector<double> values;
  std::vector<Slot> slots;
  int currentPresetIdx;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The {} is a default-constructed iterator, which marks the end of the stream. A file that
  // cannot be opened gives an empty vector, just as an empty file does.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
  // Mode "rb" never creates the file. One that is there but cannot be read counts as missing.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

}  // namespace plugfw_test
