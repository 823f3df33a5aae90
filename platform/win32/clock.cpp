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

void WakeWaiters() {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.changed.notify_all();
}

}  // namespace

uint64_t NowTicks100ns() {
  auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceBoot).count();
  return static_cast<uint64_t>(ns) / 100 + clockOffsetMs.load() * 10000;
}

uint64_t NowMs() {
  auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count();
  return static_cast<uint64_t>(ms) + clockOffsetMs.load();
}

void AdvanceClockMs(uint64_t milliseconds) {
  clockOffsetMs.fetch_add(milliseconds);
  WakeWaiters();
}

void ResetClockOffset() { clockOffsetMs.store(0); }

}  // namespace standin::detail

ULONGLONG GetTickCount64(void) { return standin::detail::NowMs(); }

DWORD GetTickCount(void) { return static_cast<DWORD>(standin::detail::NowMs()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(standin::detail::NowTicks100ns());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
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
