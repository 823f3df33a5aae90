// Thread and window timers. A timer belongs to the thread that made it (for a window timer,
// the window's thread) and fires only through that thread's message retrieval.
#include <algorithm>

#include "clock.h"
#include "errors.h"
#include "state.h"
#include "threads.h"
#include "window_system.h"

using namespace standin::detail;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD error = 0;
  if (TakeFault("SetTimer", ERROR_NOT_ENOUGH_MEMORY, &error)) {
    SetLastError(error);
    return 0;
  }
  UINT interval = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  uint64_t due = NowMs() + interval;
  if (window) {
    Window* w = Windows().Find(window);
    if (!w || w->thread != self) {
      SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    ThreadQueue& queue = state.queues.Of(self);
    if (ThreadTimer* existing = queue.FindTimer(window, id)) {
      *existing = ThreadTimer{window, id, interval, proc, due};
    } else {
      queue.timers.push_back(ThreadTimer{window, id, interval, proc, due});
    }
    state.changed.notify_all();
    return id ? id : 1;
  }
  ThreadQueue& queue = state.queues.Of(self);
  // An id of one of the thread's own timers replaces that timer; any other id is ignored.
  if (ThreadTimer* existing = id ? queue.FindTimer(nullptr, id) : nullptr) {
    *existing = ThreadTimer{nullptr, id, interval, proc, due};
    return id;
  }
  UINT_PTR newId = state.queues.NewTimerId();
  queue.timers.push_back(ThreadTimer{nullptr, newId, interval, proc, due});
  state.changed.notify_all();
  return newId;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  if (window) {
    Window* w = Windows().Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    self = w->thread;
  }
  ThreadQueue* queue = state.queues.Find(self);
  if (!queue || !queue->RemoveTimer(window, id)) return FailWith(ERROR_INVALID_PARAMETER);
  // A WM_TIMER is made at retrieval, so none of this timer is left behind.
  return TRUE;
}
