// The one clock of the stand-in: monotonic milliseconds since boot plus a test offset.
#pragma once

#include <cstdint>

namespace standin::detail {

uint64_t NowMs();
// The same clock in 100 ns units (the performance counter).
uint64_t NowTicks100ns();
void AdvanceClockMs(uint64_t milliseconds);
void ResetClockOffset();

}  // namespace standin::detail
