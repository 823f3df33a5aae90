// How the idle work of a VST3 plug-in object reaches the host's UI thread on Linux, where
// no host runs a Win32 message loop. On Windows the host's loop services the idle timer and
// none of this exists: the host-call guard is empty there.
#pragma once

#include "framework/Timer.h"
#include "pluginterfaces/base/funknown.h"

#if defined(__linux__)
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Mutex.h"
#include "framework/VST3/VST3HostNotifications.h"
#include "pluginterfaces/gui/iplugview.h"
#endif

namespace plugfw {

class IPluginVST3;

// A host's call into a plug-in object, from its start to its end, on the calling thread's
// chain of such calls. As the object's first call on the chain ends (its outermost one here),
// the object hears whether that call was the thread's outermost one too
// (IPluginVST3::HostCallEnded): what an object asked to tell at once is its own, and is told
// only where no other host call is in progress on the thread.
class VST3HostCallFrame {
 public:
  explicit VST3HostCallFrame(IPluginVST3& plugin);
  ~VST3HostCallFrame() { End(); }
  VST3HostCallFrame(const VST3HostCallFrame&) = delete;
  VST3HostCallFrame& operator=(const VST3HostCallFrame&) = delete;

  // Leaves the chain, then tells the object; once.
  void End();
  // A host call into any object is in progress on the calling thread.
  static bool InsideHostCall();
  bool Outermost() const { return mOuter == nullptr; }

 private:
  IPluginVST3& mPlugin;
  VST3HostCallFrame* mOuter;
  bool mFirstOfObject;
  bool mEnded = false;
};

#if defined(__linux__)

// Design. The idle timer is a thread timer of the host's UI thread (the "home" thread: the one
// its UI-thread calls come from, IPluginVST3::FollowUiThread) and fires only when something
// retrieves that thread's messages:
// - a host that offers Steinberg::Linux::IRunLoop (plug frame of an attached view, or the host
//   context) calls our run-loop timer on its UI thread, and each call services the home
//   thread's due timers and posted messages;
// - a host that pumps the home thread's messages itself fires it from its own loop;
// - for a host that is not seen serving either, every host call the wrapper takes on the
//   home thread services what is due first, and the process's idle thread runs the idle work
//   once it is overdue by a few periods (when the host offers a run loop, only once the loop
//   has stayed silent for long). The wrapper's guard, held by the idle timer's callback, by
//   the idle thread's run and by the host's UI-thread calls, keeps that work and those calls
//   apart. A host seen pumping the home thread is never served this way again; one seen
//   running its run loop is not while that loop stays registered (a loop taken back, with
//   its view or by terminate, serves nothing until a loop is seen running again).
// The host hears of what the idle work asked for (restarts, a changed latency) only where it
// may call back in, through the object's one deliverer (VST3HostHearing::Deliver): at an idle
// call outside every call of the host's, once the guard, the timer registry's lock and every
// lock of the plug-in are left. That is right after the timer's callback has returned
// (Timer::AfterCallbacks) at the run loop's or the host's own loop's call; for idle work a
// host call ran, at the next such call, or for a host that serves no loop, at the idle
// thread's next tick, which is not the UI thread. Never from inside a host call: a host may
// hold its own locks around it, which its restart takes again.
// Lock order: the timer registry's lock (held while a timer's callback runs) before the
// guard. A host call on the home thread therefore dispatches the thread's due timers before
// it takes the guard, and its other due messages under the guard.
class VST3HostLoop {
 public:
  static constexpr uint32_t kRunLoopIntervalMs = 10;
  // How long the idle work may be overdue before the idle thread runs it.
  static constexpr uint64_t kOverdueMs = 40;
  // How long a run loop the host offers may stay silent before the idle thread stands in
  // for it: far longer than a busy UI thread keeps its loop waiting.
  static constexpr uint64_t kSilentLoopMs = 1000;

  explicit VST3HostLoop(IPluginVST3& plugin);
  ~VST3HostLoop();
  VST3HostLoop(const VST3HostLoop&) = delete;
  VST3HostLoop& operator=(const VST3HostLoop&) = delete;

  // The idle timer's callback: the idle work under the guard.
  void OnIdleTimer(Timer& timer);
  // The home thread moves: `move` runs under the guard (no idle work meanwhile), and whether
  // the new one pumps is to be seen again. Not inside a host call of the object's.
  void MoveHome(const std::function<void()>& move);

  // initialize: the host context's run loop when it answers one, else the idle thread.
  void Attach(Steinberg::FUnknown* hostContext);
  // terminate: leaves the run loop and the idle thread.
  void Detach();
  // A view attached to a plug frame: its run loop is used while it is there; null detaches.
  void SetFrame(Steinberg::FUnknown* frame);

  // Called at each process call: the calling thread is one of the host's audio threads.
  static void MarkAudioThread();

  // Held for a host call: keeps the idle work out, and on the home thread first services
  // what is due. An audio thread of the host (one that calls process) takes no lock here,
  // whatever it calls. As it ends, with the guard left, the call leaves its frame
  // (VST3HostCallFrame).
  class HostCall {
   public:
    explicit HostCall(IPluginVST3& plugin);
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

   private:
    VST3HostCallFrame mFrame;
    VST3HostLoop& mLoop;
    bool mLocked;
  };

  struct IdleEntry;
  // Called by the idle thread on each of its ticks: runs the idle work when it is overdue.
  // The object's deliverer when the host is to be told what is pending now (once every lock
  // is left), else null.
  std::shared_ptr<VST3HostHearing> RunOverdueIdle(uint64_t now);

 private:
  class RunLoopTimer;

  bool IsHomeThread() const;
  // The host's run loop or its own message loop has been seen serving the home thread.
  bool HostServesIdle() const;
  void ServiceHomeThread();
  // The two halves of it for a host call: the thread timers, then everything else.
  void ServiceHomeThreadTimers();
  void ServiceHomeThreadMessages();
  void OnRunLoopTimer();
  // Registers with the run loop that should serve now, or with the idle thread.
  void UpdateService();
  void RegisterLoop(Steinberg::Linux::IRunLoop* loop);
  void UnregisterLoop();
  void JoinIdleThread();
  void LeaveIdleThread();

  IPluginVST3& mPlugin;
  Mutex mGuard;
  bool mAttached = false;
  Steinberg::Linux::IRunLoop* mContextLoop = nullptr;
  Steinberg::Linux::IRunLoop* mFrameLoop = nullptr;
  Steinberg::Linux::IRunLoop* mRegisteredLoop = nullptr;
  RunLoopTimer* mRunLoopTimer = nullptr;
  std::shared_ptr<IdleEntry> mIdleEntry;
  std::atomic<uint64_t> mLastIdle;
  std::atomic<bool> mHomePumps{false};
  // Host calls that keep the idle work out, from their start to their end.
  std::atomic<int> mCallsInProgress{0};
  // The run loop the host offers has called us: the host runs it.
  std::atomic<bool> mLoopRuns{false};
  // When the run loop now registered was registered (never 0); 0 while none is.
  std::atomic<uint64_t> mLoopOfferedAt{0};
};

using VST3HostCall = VST3HostLoop::HostCall;

#else

// Windows hosts run the UI thread's message loop; a host call only keeps its frame.
using VST3HostCall = VST3HostCallFrame;

#endif

}  // namespace plugfw
