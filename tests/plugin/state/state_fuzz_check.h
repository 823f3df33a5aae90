// One read of the state reader with the checks every input must pass, shared by the
// deterministic mutation test and the libFuzzer target.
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
  return std::string();
}

}  // namespace state_test
