// GetTickCount, Sleep and the clock hooks.
#include "clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "standin_test.h"
#include "state.h"

namespace standin::detail {
namespace {

// Derives the tick counts and the performance counter from one base, real or held, plus an offset
// that the hooks raise. Both values are atomics, so reading the time takes no lock. Holding,
// releasing or advancing the clock stores the new value first and then wakes the waiters. Sleep
// takes no part in this and waits in real time.
std::atomic<uint64_t> clockOffsetMs{0};
// The real time (100 ns units) at which the clock was held, or -1 while it follows real time.
std::atomic<int64_t> heldAtTicks{-1};

void WakeWaiters() {
  ProcessState& state = Process();
  // A waiter that checks the clock under this lock cannot miss the wake between its check and its
  // wait.
  std::lock_guard<std::mutex> hold(state.lock);
  state.changed.notify_all();
}

}  // namespace

namespace {

uint64_t RealTicks100ns() {
  auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceBoot).count()) / 100;
}

// Real time, or the moment the clock was held, in 100 ns units; the offset comes on top.
uint64_t BaseTicks100ns() {
  const int64_t heldAt = heldAtTicks.load();
  return heldAt >= 0 ? static_cast<uint64_t>(heldAt) : RealTicks100ns();
}

}  // namespace

// A millisecond is 10000 units of 100 ns, so an offset of 5 adds 50000.
uint64_t NowTicks100ns() { return BaseTicks100ns() + clockOffsetMs.load() * 10000; }

uint64_t NowMs() { return BaseTicks100ns() / 10000 + clockOffsetMs.load(); }

void HoldClockAtNow(bool hold) {
  if (!hold) {
    heldAtTicks.store(-1);
  } else if (heldAtTicks.load() < 0) {
    heldAtTicks.store(static_cast<int64_t>(RealTicks100ns()));
  }
  WakeWaiters();
}

bool ClockHeld() { return heldAtTicks.load() >= 0; }

void AdvanceClockMs(uint64_t milliseconds) {
  clockOffsetMs.fetch_add(milliseconds);
  WakeWaiters();
}

void ResetClockOffset() {
  heldAtTicks.store(-1);
  clockOffsetMs.store(0);
}

}  // namespace standin::detail

ULONGLONG GetTickCount64(void) { return standin::detail::NowMs(); }

// The cast wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount(void) { return static_cast<DWORD>(standin::detail::NowMs()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(standin::detail::NowTicks100ns());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // Ten million counts a second match the 100 ns units of the counter.
  frequency->QuadPart = 10000000;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void standin::AdvanceClock(uint32_t milliseconds) { detail::AdvanceClockMs(milliseconds); }

void standin::HoldClock(bool hold) { detail::HoldClockAtNow(hold); }
