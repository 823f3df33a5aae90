#include "framework/Timer.h"

#include <new>
#include <utility>

#include "framework/Mutex.h"
#include "framework/PointerList.h"

namespace plugfw {

namespace {

// The running timers of this module, in start order, and the lock that guards them.
// The lock is re-entrant and held while a callback runs. The registry lives as long as the
// process and is never destroyed: a host may release a plug-in after this module's statics
// are gone (from an exit handler), and stopping its timer must still find the registry.
struct TimerRegistry {
  Mutex lock;
  PointerList<Timer_impl> running;
};

TimerRegistry& Registry() {
  static TimerRegistry* const registry = new TimerRegistry;
  return *registry;
}

}  // namespace

Timer* Timer::Create(Callback callback, uint32_t intervalMs) {
  return new (std::nothrow) Timer_impl(std::move(callback), intervalMs);
}

Timer_impl::Timer_impl(Callback callback, uint32_t intervalMs)
    : mCallback(std::move(callback)), mInterval(intervalMs) {
  mId = SetTimer(nullptr, 0, mInterval, TimerProc);
  if (mId == 0) return;
  TimerRegistry& registry = Registry();
  MutexLock lock(&registry.lock);
  if (!registry.running.Add(this)) {
    // Unregistered, the events could not reach this timer.
    KillTimer(nullptr, mId);
    mId = 0;
  }
}

Timer_impl::~Timer_impl() { Stop(); }

void Timer_impl::Stop() {
  if (mId == 0) return;
  KillTimer(nullptr, mId);
  TimerRegistry& registry = Registry();
  MutexLock lock(&registry.lock);
  registry.running.Delete(registry.running.Find(this));
  mId = 0;
}

void CALLBACK Timer_impl::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  TimerRegistry& registry = Registry();
  MutexLock lock(&registry.lock);
  const int count = registry.running.GetSize();
  for (int i = 0; i < count; ++i) {
    Timer_impl* timer = registry.running.Get(i);
    if (timer && timer->mId == id) {
      // The callback may stop or delete this timer: nothing of it is touched afterwards.
      if (timer->mCallback) timer->mCallback(*timer);
      return;
    }
  }
}

}  // namespace plugfw
