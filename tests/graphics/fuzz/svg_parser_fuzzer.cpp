// libFuzzer target of the SVG parser: every input is parsed in two unit systems, and the
// result must be empty or consistent (the checks of the deterministic mutation test).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "svg_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  for (const char* units : {"px", "mm"}) {
    if (!svg_test::IsConsistent(plugsvg::Parse(text, size, units, 96))) {
      std::fprintf(stderr, "inconsistent image for units %s\n", units);
      std::abort();
    }
  }
  return 0;
}
