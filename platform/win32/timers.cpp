// Thread timers. Window-less timers belong to the thread that made them and fire only through
// its message retrieval.
#include <algorithm>

#include "clock.h"
#include "errors.h"
#include "state.h"
#include "threads.h"

using namespace standin::detail;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DWORD error = 0;
  if (TakeFault("SetTimer", ERROR_NOT_ENOUGH_MEMORY, &error)) {
    SetLastError(error);
    return 0;
  }
  UINT interval = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue& queue = state.queues.Of(self);
  uint64_t due = NowMs() + interval;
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
  if (window) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue* queue = state.queues.Find(self);
  if (!queue || !queue->RemoveTimer(nullptr, id)) return FailWith(ERROR_INVALID_PARAMETER);
  return TRUE;
}
