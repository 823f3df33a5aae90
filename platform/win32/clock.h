// The one clock of the stand-in: monotonic milliseconds since boot plus a test offset.
#pragma once

#include <cstdint>

namespace standin::detail {

uint64_t NowMs();
void AdvanceClockMs(uint64_t milliseconds);
void ResetClockOffset();

}  // namespace standin::detail
