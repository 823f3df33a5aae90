// How the idle work of a VST3 plug-in object reaches the host's UI thread, and the module's
// own idle thread that stands in where nothing of the host's comes by.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Mutex.h"
#include "framework/Timer.h"
#include "framework/VST3/VST3HostNotifications.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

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

// Which thread is the host's UI thread, and what happens when the host breaks the thread
// rules. This is the one place that says it.
// - The UI thread is the thread of the host's latest UI-thread call (initialize, createView;
//   IPluginVST3::FollowUiThread), not the one that made the object: a host may make it on a
//   loader thread that then ends. The idle timer, a thread timer, is made again on it.
// - A host that makes such a call on a thread that then ends (a loader thread) breaks the
//   rules: that thread is not counted on once it has ended. The next call the host makes on
//   a thread that is not one of its audio threads (one that calls process), nor the module's
//   idle thread, makes that thread the UI thread (IPluginVST3::FollowUiThreadIfEnded); a host
//   told at once hears there what that call changed before it returns.
// - Where nothing of the host's serves the idle timer (the UI thread ended, or it is never
//   pumped, or its run loop calls on another thread), the module's idle thread stands in: on
//   Linux at once for a host seen serving nothing that offers no run loop; for any other
//   host (every Windows host) once the timer has gone unserved for kSilentLoopMs while no
//   editor is shown. What it tells the host then comes from that thread, not the UI thread.
//
// How the timer is served. It fires only when something retrieves the UI thread's (the "home"
// thread's) messages:
// - a Windows host's message loop, or a Linux host that pumps the home thread's messages;
// - on Linux, a host that offers Steinberg::Linux::IRunLoop (plug frame of an attached view,
//   or the host context) calls our run-loop timer on its UI thread, and each call services
//   the home thread's due timers and posted messages;
// - on Linux, for a host not seen serving either, every host call the wrapper takes on the
//   home thread services what is due first;
// - the module's idle thread, as above. The wrapper's guard, held by the idle timer's
//   callback, by the idle thread's run and by the host's calls, keeps that work and those
//   calls apart.
// The host hears of what the idle work asked for (restarts, a changed latency) only where it
// may call back in, through the object's one deliverer (VST3HostHearing::Deliver): at an idle
// call outside every call of the host's, once the guard, the timer registry's lock and every
// lock of the plug-in are left. That is right after the timer's callback has returned
// (Timer::AfterCallbacks) at the host's loop's call; for idle work a host call ran, at the
// next such call, or where the idle thread stands in, at its next tick. Never from inside a
// host call: a host may hold its own locks around it, which its restart takes again.
// Lock order: the timer registry's lock (held while a timer's callback runs) before the
// guard. A host call on the home thread therefore dispatches the thread's due timers before
// it takes the guard, and its other due messages under the guard.
class VST3HostLoop {
 public:
  static constexpr uint32_t kRunLoopIntervalMs = 10;
  // How long the idle work may be overdue before the idle thread runs it.
  static constexpr uint64_t kOverdueMs = 40;
  // How long the host's loop may leave the idle timer unserved (and a run loop offered may
  // stay silent) before the idle thread stands in for it: far longer than a busy UI thread
  // keeps its loop waiting.
  static constexpr uint64_t kSilentLoopMs = 1000;

  explicit VST3HostLoop(IPluginVST3& plugin);
  ~VST3HostLoop();
  VST3HostLoop(const VST3HostLoop&) = delete;
  VST3HostLoop& operator=(const VST3HostLoop&) = delete;

  // The idle timer's callback: the idle work under the guard.
  void OnIdleTimer(Timer& timer);
  // The home thread moves: `move` runs under the guard (no idle work meanwhile), and whether
  // the new one is served is to be seen again. Not while the calling thread holds the guard
  // already (an outer call of the object's): the new timer, made before, takes the registry's
  // lock, which comes first.
  void MoveHome(const std::function<void()>& move);

  // initialize: the host context's run loop when it answers one (Linux); the idle thread.
  void Attach(Steinberg::FUnknown* hostContext);
  // terminate: leaves the run loop and the idle thread.
  void Detach();
#if defined(__linux__)
  // A view attached to a plug frame: its run loop is used while it is there; null detaches.
  void SetFrame(Steinberg::FUnknown* frame);
#endif

  // Called at each process call: the calling thread is one of the host's audio threads.
  static void MarkAudioThread();

  // Held for a host call: keeps the idle work out, and on Linux on the home thread first
  // services what is due. An audio thread of the host (one that calls process) takes no lock
  // here, whatever it calls. A call on another thread while the home thread has ended makes
  // it the home thread first. As it ends, with the guard left, the call leaves its frame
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
  // Stops the idle thread as the module is about to unload (its exit call), and lets it start
  // again when the module is entered again.
  static void StopIdleThread();
  static void AllowIdleThread();

 private:
  class RunLoopTimer;

  bool IsHomeThread() const;
  // The host's loop (its run loop or its own message loop) has served the home thread within
  // kSilentLoopMs.
  bool HostServesIdle(uint64_t now) const;
  // From when the idle thread may stand in for the host's loop.
  uint64_t StandInFrom() const;
  void JoinIdleThread();
  void LeaveIdleThread();
#if defined(__linux__)
  void ServiceHomeThread();
  // The two halves of it for a host call: the thread timers, then everything else.
  void ServiceHomeThreadTimers();
  void ServiceHomeThreadMessages();
  void OnRunLoopTimer();
  // Registers with the run loop that should serve now.
  void UpdateRunLoop();
  void RegisterLoop(Steinberg::Linux::IRunLoop* loop);
  void UnregisterLoop();

  Steinberg::Linux::IRunLoop* mContextLoop = nullptr;
  Steinberg::Linux::IRunLoop* mFrameLoop = nullptr;
  Steinberg::Linux::IRunLoop* mRegisteredLoop = nullptr;
  RunLoopTimer* mRunLoopTimer = nullptr;
  // When the run loop the host offers last called us on the home thread; 0 once it is taken
  // back.
  std::atomic<uint64_t> mLoopServedAt{0};
  // When the run loop now registered was registered (never 0); 0 while none is.
  std::atomic<uint64_t> mLoopOfferedAt{0};
#endif

  IPluginVST3& mPlugin;
  Mutex mGuard;
  bool mAttached = false;
  std::shared_ptr<IdleEntry> mIdleEntry;
  std::atomic<uint64_t> mLastIdle;
  // When the home thread was last chosen.
  std::atomic<uint64_t> mHomeSince;
  // When the host's own message loop last fired the idle timer on the home thread (0: not
  // since the home thread was chosen), and whether it ever did.
  std::atomic<uint64_t> mPumpServedAt{0};
  std::atomic<bool> mHostPumps{false};
  // Host calls that keep the idle work out, from their start to their end.
  std::atomic<int> mCallsInProgress{0};
};

using VST3HostCall = VST3HostLoop::HostCall;

}  // namespace plugfw
