// The host's transport as the processor keeps it; -1 positions mean the host gave none.
#pragma once

#include <cstdint>

namespace plugfw {

struct TimeInfo {
  double tempo = 120.0;
  double samplePos = -1.0;
  double ppqPos = -1.0;          // quarter notes
  double lastBarPos = -1.0;      // quarter notes
  double cycleStart = -1.0;
  double cycleEnd = -1.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  bool transportIsRunning = false;
  bool transportLoopEnabled = false;
};

}  // namespace plugfw
