// GetTickCount, Sleep and the clock hooks.
#include "clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "standin_test.h"
#include "state.h"

namespace standin::detail {
namespace {

std::atomic<uint64_t> clockOffsetMs{0};
// The real time at which the clock was held, or -1 while it follows real time.
std::atomic<int64_t> heldAtMs{-1};

void WakeWaiters() {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.changed.notify_all();
}

}  // namespace

uint64_t RealMs() {
  auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

uint64_t NowMs() {
  const int64_t heldAt = heldAtMs.load();
  const uint64_t base = heldAt >= 0 ? static_cast<uint64_t>(heldAt) : RealMs();
  return base + clockOffsetMs.load();
}

void HoldClockAtNow(bool hold) {
  if (!hold) {
    heldAtMs.store(-1);
  } else if (heldAtMs.load() < 0) {
    heldAtMs.store(static_cast<int64_t>(RealMs()));
  }
  WakeWaiters();
}

void AdvanceClockMs(uint64_t milliseconds) {
  clockOffsetMs.fetch_add(milliseconds);
  WakeWaiters();
}

void ResetClockOffset() {
  heldAtMs.store(-1);
  clockOffsetMs.store(0);
}

}  // namespace standin::detail

ULONGLONG GetTickCount64(void) { return standin::detail::NowMs(); }

DWORD GetTickCount(void) { return static_cast<DWORD>(standin::detail::NowMs()); }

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
