// The one clock of the stand-in: monotonic milliseconds since boot (or the moment it was held)
// plus a test offset.
#pragma once

#include <cstdint>

namespace standin::detail {

uint64_t NowMs();
// The same clock in 100 ns units (the performance counter).
uint64_t NowTicks100ns();
void AdvanceClockMs(uint64_t milliseconds);
// Held, the clock stops following real time; released, it follows it again (and jumps on by
// the real time that passed meanwhile).
void HoldClockAtNow(bool hold);
// Whether the clock is held; it then moves only by the hooks, which wake every waiter.
bool ClockHeld();
// Offset 0 and the clock released.
void ResetClockOffset();

}  // namespace standin::detail
