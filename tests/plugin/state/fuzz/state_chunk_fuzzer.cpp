// libFuzzer target of the state reader: every input is read as a state chunk (at
// position 0, and at a start taken from its first byte) by a plug-in in a temporary data
// folder, with the checks of the deterministic mutation test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "state_fuzz_check.h"

namespace {

state_test::StateTestPlugin* Plugin() {
  static state_test::TempDataHome home;
  static std::unique_ptr<state_test::StateTestPlugin> plugin(new state_test::StateTestPlugin());
  return plugin.get();
}

void Check(const std::vector<uint8_t>& bytes, int start) {
  const std::string failure = state_test::ReadAndCheck(*Plugin(), bytes, start);
  if (failure.empty()) return;
  std::fprintf(stderr, "state reader check failed: %s\n", failure.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Check(bytes, 0);
  if (size > 0) Check(bytes, static_cast<int>(data[0] % 40) - 4);
  return 0;
}
