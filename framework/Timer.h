// Repeating timer that calls a function at a fixed interval on the thread that created
// it, through that thread's message loop.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32.h"

namespace plugfw {

class Timer {
 public:
  using Callback = std::function<void(Timer&)>;

  // A running timer owned by the caller (delete it through this base), or null when
  // the object cannot be made. A timer the system refused exists but never fires.
  static Timer* Create(Callback callback, uint32_t intervalMs);

  virtual ~Timer() = default;
  // Stops the timer; harmless when it is already stopped.
  virtual void Stop() = 0;

  // Runs `work` on the calling thread once it has left every timer callback, and with them
  // the registry's lock that is held while one runs; at once on a thread inside none. A
  // callback hands over here what must not run under that lock: a call into a host, which
  // may wait for another thread that is making a timer (a new plug-in object). Work that
  // cannot be kept (no memory) is dropped.
  static void AfterCallbacks(std::function<void()> work);
};

class Timer_impl final : public Timer {
 public:
  Timer_impl(Callback callback, uint32_t intervalMs);
  ~Timer_impl() override;
  Timer_impl(const Timer_impl&) = delete;
  Timer_impl& operator=(const Timer_impl&) = delete;

  void Stop() override;

  // Called by the system for each timer event of any timer of this module.
  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

 private:
  // The callback of the running timer with the id, under the registry's lock.
  static void RunCallback(UINT_PTR id);

  UINT_PTR mId = 0;
  Callback mCallback;
  uint32_t mInterval;
};

}  // namespace plugfw
