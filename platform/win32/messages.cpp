// Messages: posting, retrieval (sent, posted, quit, paint, timers), translation and dispatch.
#include <algorithm>
#include <chrono>

#include "clock.h"
#include "errors.h"
#include "standin_test.h"
#include "state.h"
#include "threads.h"
#include "window_system.h"

using namespace standin::detail;

namespace standin::detail {

namespace {

// How long the pointer rests before a tracked hover is posted, Windows' default.
constexpr uint64_t kHoverTimeMs = 400;

// Under the process lock: the window of the thread whose hover is tracked, or null.
Window* HoverWindowOf(DWORD thread) {
  WindowSystem& ws = Windows();
  if (!(ws.trackFlags & TME_HOVER) || !ws.trackWindow) return nullptr;
  Window* w = ws.Find(ws.trackWindow);
  return w && w->thread == thread ? w : nullptr;
}

// Under the process lock: when the hover of one of the thread's windows comes due;
// UINT64_MAX when none of its windows is tracked. Only that thread takes the hover.
uint64_t HoverDue(DWORD thread) {
  return HoverWindowOf(thread) ? Windows().lastMoveTime + kHoverTimeMs : UINT64_MAX;
}

}  // namespace

// Under the process lock.
void PostLocked(ProcessState& state, const Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                DWORD extra) {
  MSG msg{};
  msg.hwnd = window.handle;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(NowMs());
  msg.lPrivate = extra;  // the input's extra information
  POINT cursor = Windows().cursor;
  msg.pt = cursor;
  state.queues.Of(window.thread).posted.push_back(msg);
  state.changed.notify_all();
}

// Posts WM_MOUSEHOVER once the pointer rested for the hover time over a tracked window.
void PostDueHover(ProcessState& state, DWORD thread) {
  Window* w = HoverWindowOf(thread);
  WindowSystem& ws = Windows();
  if (!w || NowMs() < ws.lastMoveTime + kHoverTimeMs) return;
  ws.trackFlags &= ~DWORD(TME_HOVER);
  POINT origin = ws.ClientOrigin(w->handle);
  PostLocked(state, *w, WM_MOUSEHOVER, 0, MAKELPARAM(ws.cursor.x - origin.x, ws.cursor.y - origin.y), 0);
}

}  // namespace standin::detail

namespace {

bool IsWindowFilter(HWND window) { return window && window != ThreadMessagesOnly(); }

// Under the process lock: a WM_PAINT for the first window of the thread with an update region.
bool PaintFor(DWORD self, const MessageFilter& filter, MSG* out) {
  for (auto& entry : Windows().windows) {
    const Window& w = *entry.second;
    if (w.destroying || w.thread != self || w.update.Empty() || !filter.AcceptsWindow(w.handle)) continue;
    *out = MSG{};
    out->hwnd = w.handle;
    out->message = WM_PAINT;
    return true;
  }
  return false;
}

// Answers the messages other threads sent to this one; the lock is released around each call.
void DeliverSent(ProcessState& state, std::unique_lock<std::mutex>& hold, DWORD self) {
  ThreadQueue& queue = state.queues.Of(self);
  while (!queue.sent.empty()) {
    std::shared_ptr<SentMessage> sent = queue.sent.front();
    queue.sent.pop_front();
    Window* w = Windows().Find(sent->msg.hwnd);
    WNDPROC proc = w ? w->proc : nullptr;
    hold.unlock();
    LRESULT result = proc ? proc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam) : 0;
    hold.lock();
    sent->result = result;
    sent->done = true;
    state.changed.notify_all();
  }
}

// Under the process lock.
bool TryRetrieve(ProcessState& state, DWORD self, const MessageFilter& filter, bool remove, MSG* msg) {
  PostDueHover(state, self);
  ThreadQueue& queue = state.queues.Of(self);
  auto paint = [self](const MessageFilter& f, MSG* out) { return PaintFor(self, f, out); };
  if (!queue.Retrieve(filter, remove, NowMs(), msg, paint)) return false;
  if (remove) {
    queue.lastMessageTime = msg->time;
    queue.lastExtraInfo = msg->lPrivate;
  }
  return true;
}

// Under the process lock, which the wait releases: until something changes or the first of
// what this thread can take comes due, its next timer or the hover of one of its windows.
// Nothing that only another thread takes shortens the wait, so a thread never spins on it.
// A held clock moves only by the hooks, which wake every waiter: the wait then has no end.
void WaitForChangeOrDue(ProcessState& state, std::unique_lock<std::mutex>& hold, DWORD self,
                        const MessageFilter& filter) {
  const uint64_t due = std::min(state.queues.Of(self).NextTimerDue(filter), HoverDue(self));
  const uint64_t now = NowMs();
  if (due == UINT64_MAX || ClockHeld()) {
    state.changed.wait(hold);
  } else if (due > now) {
    state.changed.wait_for(hold, std::chrono::milliseconds(due - now));
  }
}

// Under the process lock: marks the thread as waiting in GetMessageA for what the filter
// accepts (null: no longer waiting), and tells Settle when it starts to wait.
void SetWaiting(ProcessState& state, DWORD self, const MessageFilter* filter) {
  ThreadQueue& queue = state.queues.Of(self);
  queue.waiting = filter != nullptr;
  if (!filter) return;
  queue.waitFilter = *filter;
  state.settled.notify_all();
}

// Under the process lock: whether every thread but `self` that runs a message loop waits in
// GetMessageA with nothing it could take now (nothing sent to it, nothing its filter accepts).
bool OtherLoopsWait(ProcessState& state, DWORD self) {
  bool all = true;
  state.queues.ForEach([&](DWORD thread, ThreadQueue& queue) {
    if (!all || thread == self || !queue.runsLoop) return;
    MSG msg;
    all = queue.waiting && queue.sent.empty() && !TryRetrieve(state, thread, queue.waitFilter, false, &msg);
  });
  return all;
}

bool ValidFilter(HWND window) {
  return !IsWindowFilter(window) || Windows().Find(window) != nullptr;
}

}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  if (!ValidFilter(window)) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  DeliverSent(state, hold, self);
  return TryRetrieve(state, self, MessageFilter{window, filterMin, filterMax}, (remove & PM_REMOVE) != 0, msg);
}

// Blocks until a message or a due timer; FALSE for WM_QUIT, -1 on bad arguments.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  if (!msg || !ValidFilter(window)) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  MessageFilter filter{window, filterMin, filterMax};
  state.queues.Of(self).runsLoop = true;
  for (;;) {
    DeliverSent(state, hold, self);
    if (TryRetrieve(state, self, filter, true, msg)) break;
    SetWaiting(state, self, &filter);
    WaitForChangeOrDue(state, hold, self, filter);
    SetWaiting(state, self, nullptr);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

bool standin::Settle(unsigned limitMs) {
  const DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!OtherLoopsWait(state, self)) {
    if (state.settled.wait_until(hold, until) == std::cv_status::timeout) return OtherLoopsWait(state, self);
  }
  return true;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  // Posting makes the caller's own queue; another thread must have made its queue already.
  ThreadQueue* queue = threadId == self ? &state.queues.Of(self) : state.queues.Find(threadId);
  if (!queue) return FailWith(ERROR_INVALID_THREAD_ID);
  if (queue->posted.size() >= ThreadQueue::kPostedLimit) return FailWith(ERROR_NOT_ENOUGH_QUOTA);
  MSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(NowMs());
  queue->posted.push_back(msg);
  state.changed.notify_all();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue& queue = state.queues.Of(self);
  queue.quitPosted = true;
  queue.quitCode = exitCode;
  state.changed.notify_all();
}

// A key press that makes a character posts WM_CHAR (WM_SYSCHAR is not made); every key
// message reports TRUE, as on Windows.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      BYTE keys[256];
      GetKeyboardState(keys);
      WORD ch = 0;
      if (ToAscii(UINT(msg->wParam), 0, keys, &ch, 0) == 1) PostMessageA(msg->hwnd, WM_CHAR, ch & 0xFF, msg->lParam);
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    {
      // As on Windows, only a procedure of a live timer is called: a forged WM_TIMER cannot
      // make the stand-in jump to an arbitrary address.
      ProcessState& state = Process();
      std::lock_guard<std::mutex> hold(state.lock);
      if (!state.queues.IsLiveTimerProc(proc)) return 0;
    }
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC proc = nullptr;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Window* w = Windows().Find(msg->hwnd);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    proc = w->proc;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime(void) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue* queue = state.queues.Find(self);
  return queue ? queue->lastMessageTime : 0;
}

LPARAM GetMessageExtraInfo(void) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue* queue = state.queues.Find(self);
  return queue ? queue->lastExtraInfo : 0;
}
