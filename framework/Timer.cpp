#include "framework/Timer.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/Mutex.h"
#include "framework/PointerList.h"

namespace plugfw {

namespace {

// Set when the registry below is destroyed with the module's statics. A host may release a
// plug-in after that (from an exit handler): its timer then only kills the system timer and
// touches nothing of the registry. A plain flag of static storage stays readable as long
// as the module is loaded.
bool sRegistryGone = false;

// The running timers of this module, in start order, and the lock that guards them.
// The lock is re-entrant and held while a callback runs.
struct TimerRegistry {
  Mutex lock;
  PointerList<Timer_impl> running;

  TimerRegistry() = default;
  ~TimerRegistry() { sRegistryGone = true; }
  TimerRegistry(const TimerRegistry&) = delete;
  TimerRegistry& operator=(const TimerRegistry&) = delete;
};

TimerRegistry sRegistry;

// Per thread: the depth of timer callbacks, and the work to run once the outermost one has
// returned. A plain pointer, so a thread that ends after the module unloads runs no
// destructor of ours.
using AfterWork = std::vector<std::function<void()>>;
thread_local int tCallbacks = 0;
thread_local AfterWork* tAfterCallbacks = nullptr;

// Work handed over while this runs waits for the next round.
void RunAfterCallbacks() {
  while (tAfterCallbacks) {
    std::unique_ptr<AfterWork> work(tAfterCallbacks);
    tAfterCallbacks = nullptr;
    for (std::function<void()>& step : *work) step();
  }
}

}  // namespace

void Timer::AfterCallbacks(std::function<void()> work) {
  if (!work) return;
  if (tCallbacks == 0) {
    work();
    return;
  }
  if (!tAfterCallbacks) tAfterCallbacks = new (std::nothrow) AfterWork();
  if (!tAfterCallbacks || tAfterCallbacks->size() == tAfterCallbacks->max_size()) return;
  tAfterCallbacks->push_back(std::move(work));
}

Timer* Timer::Create(Callback callback, uint32_t intervalMs) {
  return new (std::nothrow) Timer_impl(std::move(callback), intervalMs);
}

Timer_impl::Timer_impl(Callback callback, uint32_t intervalMs)
    : mCallback(std::move(callback)), mInterval(intervalMs) {
  mId = SetTimer(nullptr, 0, mInterval, TimerProc);
  if (mId == 0) return;
  if (sRegistryGone) {
    KillTimer(nullptr, mId);
    mId = 0;
    return;
  }
  MutexLock lock(&sRegistry.lock);
  if (!sRegistry.running.Add(this)) {
    // Unregistered, the events could not reach this timer.
    KillTimer(nullptr, mId);
    mId = 0;
  }
}

Timer_impl::~Timer_impl() { Stop(); }

void Timer_impl::Stop() {
  if (mId == 0) return;
  KillTimer(nullptr, mId);
  if (!sRegistryGone) {
    MutexLock lock(&sRegistry.lock);
    sRegistry.running.Delete(sRegistry.running.Find(this));
  }
  mId = 0;
}

void CALLBACK Timer_impl::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (sRegistryGone) return;
  ++tCallbacks;
  RunCallback(id);
  if (--tCallbacks == 0) RunAfterCallbacks();
}

void Timer_impl::RunCallback(UINT_PTR id) {
  MutexLock lock(&sRegistry.lock);
  const int count = sRegistry.running.GetSize();
  for (int i = 0; i < count; ++i) {
    Timer_impl* timer = sRegistry.running.Get(i);
    if (timer && timer->mId == id) {
      // The callback may stop or delete this timer: nothing of it is touched afterwards.
      if (timer->mCallback) timer->mCallback(*timer);
      return;
    }
  }
}

}  // namespace plugfw
