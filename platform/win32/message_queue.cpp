/*
 * Picks a thread's next message and keeps its timers. Retrieve tries posted messages, the quit
 * flag, painting and due timers, and stops at the first match, so a timer fires only when nothing
 * else fits the filter. Quit and timer messages are not stored but built on request from the flag
 * and the timer list. With `remove` false these sources stay unchanged, so the same message can be
 * found again. Nothing here locks; callers must hold the process lock.
 */
#include "message_queue.h"

#include <algorithm>

namespace standin::detail {
bool MessageFilter::AcceptsWindow(HWND target) const {
  if (!window) return true;
  // Thread messages are the ones posted without a window.
  if (window == ThreadMessagesOnly()) return target == nullptr;
  return target == window;
}

bool MessageFilter::AcceptsMessage(UINT message) const {
  if (first == 0 && last == 0) return true;
  return first <= message && message <= last;
}

bool ThreadQueue::Retrieve(const MessageFilter& filter, bool remove, uint64_t now, MSG* out,
                           const std::function<bool(const MessageFilter&, MSG*)>& paint) {
  if (RetrievePosted(filter, remove, out) || RetrieveQuit(filter, remove, now, out)) return true;
  if (paint && filter.AcceptsMessage(WM_PAINT) && paint(filter, out)) {
    out->time = static_cast<DWORD>(now);
    return true;
  }
  return RetrieveTimer(filter, remove, now, out);
}

bool ThreadQueue::RetrievePosted(const MessageFilter& filter, bool remove, MSG* out) {
  auto it = std::find_if(posted.begin(), posted.end(), [&filter](const MSG& msg) {
    return filter.AcceptsWindow(msg.hwnd) && filter.AcceptsMessage(msg.message);
  });
  if (it == posted.end()) return false;
  *out = *it;
  if (remove) posted.erase(it);
  return true;
}

// WM_QUIT ignores the range filter, as on Windows, but never reaches a window's filter.
bool ThreadQueue::RetrieveQuit(const MessageFilter& filter, bool remove, uint64_t now, MSG* out) {
  if (!quitPosted || !filter.AcceptsWindow(nullptr)) return false;
  *out = MSG{};
  out->message = WM_QUIT;
  out->wParam = static_cast<WPARAM>(quitCode);
  out->time = static_cast<DWORD>(now);
  if (remove) quitPosted = false;
  return true;
}

// One WM_TIMER per due timer, made now; taking it starts the next interval.
bool ThreadQueue::RetrieveTimer(const MessageFilter& filter, bool remove, uint64_t now, MSG* out) {
  if (!filter.AcceptsMessage(WM_TIMER)) return false;
  ThreadTimer* next = nullptr;
  for (ThreadTimer& timer : timers) {
    if (timer.due > now || !filter.AcceptsWindow(timer.window)) continue;
    // The earliest due time wins; on a tie the strict comparison keeps the timer created first.
    if (!next || timer.due < next->due) next = &timer;
  }
  if (!next) return false;
  *out = MSG{};
  out->hwnd = next->window;
  out->message = WM_TIMER;
  out->wParam = next->id;
  out->lParam = reinterpret_cast<LPARAM>(next->proc);
  out->time = static_cast<DWORD>(now);
  // Counts from now and not from the old due time, so missed intervals are not made up: a 100 ms
  // timer due at 1000 but taken at 1350 is next due at 1450.
  if (remove) next->due = now + next->interval;
  return true;
}

uint64_t ThreadQueue::NextTimerDue(const MessageFilter& filter) const {
  uint64_t due = UINT64_MAX;
  if (!filter.AcceptsMessage(WM_TIMER)) return due;
  for (const ThreadTimer& timer : timers) {
    // The result may already lie in the past; WaitForChangeOrDue then returns without waiting.
    if (filter.AcceptsWindow(timer.window)) due = std::min(due, timer.due);
  }
  return due;
}

ThreadTimer* ThreadQueue::FindTimer(HWND window, UINT_PTR id) {
  for (ThreadTimer& timer : timers) {
    if (timer.window == window && timer.id == id) return &timer;
  }
  return nullptr;
}

bool ThreadQueue::RemoveTimer(HWND window, UINT_PTR id) {
  auto it = std::find_if(timers.begin(), timers.end(), [window, id](const ThreadTimer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

ThreadQueue* MessageQueues::Find(DWORD threadId) {
  auto it = queues_.find(threadId);
  return it == queues_.end() ? nullptr : &it->second;
}

void MessageQueues::Clear() {
  for (auto& entry : queues_) {
    ThreadQueue& queue = entry.second;
    queue.posted.clear();
    queue.quitPosted = false;
    queue.quitCode = 0;
    queue.timers.clear();
    queue.lastMessageTime = 0;
    queue.lastExtraInfo = 0;
    // A sender may still share this message, so it is marked as answered before the queue lets go
    // of it.
    for (auto& sent : queue.sent) sent->done = true;
    queue.sent.clear();
  }
}

// Looks through the timers of all threads and compares the procedure alone, so DispatchMessageA
// drops a WM_TIMER whose procedure no remaining timer uses.
bool MessageQueues::IsLiveTimerProc(TIMERPROC proc) const {
  for (const auto& entry : queues_) {
    for (const ThreadTimer& timer : entry.second.timers) {
      if (timer.proc == proc) return true;
    }
  }
  return false;
}

}  // namespace standin::detail
