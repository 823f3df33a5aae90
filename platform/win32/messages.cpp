// Thread messages: posting, retrieval, translation and dispatch.
#include <chrono>

#include "clock.h"
#include "errors.h"
#include "state.h"
#include "threads.h"

using namespace standin::detail;

namespace {

// Windows come later: until then only thread messages can be asked for.
bool IsThreadTarget(HWND window) { return !window || window == ThreadMessagesOnly(); }

// Under the process lock.
bool TryRetrieve(ProcessState& state, DWORD self, const MessageFilter& filter, bool remove,
                 MSG* msg) {
  ThreadQueue& queue = state.queues.Of(self);
  if (!queue.Retrieve(filter, remove, NowMs(), msg)) return false;
  queue.lastMessageTime = msg->time;
  return true;
}

}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FailWith(ERROR_INVALID_PARAMETER);
  if (!IsThreadTarget(window)) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return TryRetrieve(state, self, MessageFilter{window, filterMin, filterMax},
                     (remove & PM_REMOVE) != 0, msg);
}

// Blocks until a message or a due timer; FALSE for WM_QUIT, -1 on bad arguments.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg || !IsThreadTarget(window)) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  DWORD self = CurrentThreadId();
  MessageFilter filter{window, filterMin, filterMax};
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  while (!TryRetrieve(state, self, filter, true, msg)) {
    uint64_t due = state.queues.Of(self).NextTimerDue(filter);
    uint64_t now = NowMs();
    if (due == UINT64_MAX) {
      state.changed.wait(hold);
    } else if (due > now) {
      state.changed.wait_for(hold, std::chrono::milliseconds(due - now));
    }
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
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

// Key messages report TRUE whether or not they make characters, as on Windows; no
// character messages are made yet.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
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
  if (msg->hwnd) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

DWORD GetMessageTime(void) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  ThreadQueue* queue = state.queues.Find(self);
  return queue ? queue->lastMessageTime : 0;
}
