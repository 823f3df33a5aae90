// Per-thread message queues and thread timers. Every member is used with the process lock held.
//
// Retrieval follows Windows' order: posted messages, then the quit flag, then due timers.
// Sent messages (before posted ones), input and WM_PAINT (between the quit flag and timers)
// slot into the same chain when windows arrive.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "windows.h"

namespace standin::detail {

// The window filter that asks for thread messages only.
inline HWND ThreadMessagesOnly() { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)); }

struct MessageFilter {
  HWND window;  // NULL: any; ThreadMessagesOnly(): thread messages only
  UINT first;
  UINT last;  // first == last == 0: every message

  bool AcceptsWindow(HWND target) const;
  bool AcceptsMessage(UINT message) const;
};

struct ThreadTimer {
  HWND window;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  uint64_t due;
};

// A message sent from another thread, answered when the owner retrieves messages.
struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
};

struct ThreadQueue {
  // Windows' default limit of posted messages per queue.
  static constexpr size_t kPostedLimit = 10000;

  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  LPARAM lastExtraInfo = 0;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<ThreadTimer> timers;  // in creation order
  DWORD lastMessageTime = 0;
  // The thread has called GetMessageA: it runs a message loop.
  bool runsLoop = false;
  // The thread waits in GetMessageA, for what this filter accepts.
  bool waiting = false;
  MessageFilter waitFilter{};

  // Takes (or with remove false, copies) the next message the filter accepts. `paint` makes
  // a WM_PAINT for a window of the thread with an update region (between quit and timers).
  bool Retrieve(const MessageFilter& filter, bool remove, uint64_t now, MSG* out,
                const std::function<bool(const MessageFilter&, MSG*)>& paint = nullptr);
  // When the next timer the filter accepts comes due; UINT64_MAX without one.
  uint64_t NextTimerDue(const MessageFilter& filter) const;
  ThreadTimer* FindTimer(HWND window, UINT_PTR id);
  bool RemoveTimer(HWND window, UINT_PTR id);

 private:
  bool RetrievePosted(const MessageFilter& filter, bool remove, MSG* out);
  bool RetrieveQuit(const MessageFilter& filter, bool remove, uint64_t now, MSG* out);
  bool RetrieveTimer(const MessageFilter& filter, bool remove, uint64_t now, MSG* out);
};

class MessageQueues {
 public:
  // The thread's queue, made on first use as Windows does on the first message call.
  ThreadQueue& Of(DWORD threadId) { return queues_[threadId]; }
  ThreadQueue* Find(DWORD threadId);
  void Remove(DWORD threadId) { queues_.erase(threadId); }
  // Empties every queue and drops every timer; the queues themselves stay.
  void Clear();
  // Window-less timer ids are unique in the process and never 0.
  UINT_PTR NewTimerId() { return nextTimerId_++; }
  bool IsLiveTimerProc(TIMERPROC proc) const;
  // Calls f(threadId, queue) for every queue.
  template <class F>
  void ForEach(F f) {
    for (auto& entry : queues_) f(entry.first, entry.second);
  }

 private:
  std::unordered_map<DWORD, ThreadQueue> queues_;
  UINT_PTR nextTimerId_ = 1;
};

}  // namespace standin::detail
