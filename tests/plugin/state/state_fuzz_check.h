// One read of the state reader with the checks every input must pass, shared by the
// deterministic mutation test and the libFuzzer target: a refused input changes nothing, and
// an accepted one leaves a state the plug-in saves, loads back and saves to the same bytes.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "state_test_plugin.h"
#include "state_test_support.h"

namespace state_test {

// The position a reader returns for a block it accepts at start, from the header.
inline int64_t AcceptedEnd(const std::vector<uint8_t>& bytes, int start) {
  if (start < 0 || static_cast<int64_t>(start) + 8 > static_cast<int64_t>(bytes.size())) return -1;
  const int32_t outer = Int32At(bytes, static_cast<size_t>(start) + 4);
  return static_cast<int64_t>(start) + 8 + outer + (outer % 2 != 0 ? 1 : 0);
}

// The state the plug-in saves now must load into a fresh plug-in, leave it with the same
// values and name, and save there to the same bytes; an empty text when it does, else what
// failed.
inline std::string SavedStateFailure(const StateTestPlugin& plugin) {
  plugfw::StateChunk saved;
  if (!plugin.SerializeState(saved)) return "the accepted state could not be saved";
  StateTestPlugin fresh;
  if (fresh.UnserializeState(saved, 0) != saved.Size()) return "the plug-in refused its own save";
  if (fresh.Values() != plugin.Values()) return "the plug-in's save loaded other values";
  if (std::string(fresh.GetPresetName(0)) != plugin.GetPresetName(0)) {
    return "the plug-in's save loaded another name";
  }
  if (fresh.ReadSerializedState(saved, 0).changes) return "the plug-in's save compares as a change";
  plugfw::StateChunk again;
  if (!fresh.SerializeState(again)) return "the reloaded state could not be saved";
  if (BytesOf(again) != BytesOf(saved)) return "the plug-in's save saved again to other bytes";
  return std::string();
}

// Reads the bytes at start; an empty text when every check passed, else what failed.
inline std::string ReadAndCheck(StateTestPlugin& plugin, const std::vector<uint8_t>& bytes,
                                int start) {
  const std::vector<double> before = plugin.Values();
  plugin.ResetCounters();
  const int result = plugin.UnserializeState(ChunkOf(bytes), start);
  const std::vector<double> after = plugin.Values();
  for (int i = 0; i < plugin.NParams(); ++i) {
    const plugfw::IParam* param = plugin.GetParam(i);
    if (!std::isfinite(after[i]) || after[i] < param->GetMin() || after[i] > param->GetMax()) {
      return "parameter " + std::to_string(i) + " left its range";
    }
  }
  const bool accepted = plugin.paramChanges > 0;
  if (!accepted) {
    if (after != before) return "a rejected input changed a parameter";
    const bool known = result == -1 || result == start || result == start + 12 ||
                       result == start + 16 || result == start + 28;
    if (!known) return "a rejected input gave position " + std::to_string(result);
    return std::string();
  }
  if (plugin.paramChanges != plugin.NParams()) return "the plug-in was not told once per parameter";
  if (result != AcceptedEnd(bytes, start)) return "an accepted block gave a wrong position";
  return SavedStateFailure(plugin);
}

}  // namespace state_test
