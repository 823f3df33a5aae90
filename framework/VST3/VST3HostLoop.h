// How the idle work of a VST3 plug-in object reaches the host's UI thread on Linux, where
// no host runs a Win32 message loop. On Windows the host's loop services the idle timer and
// none of this exists: the host-call guard is empty there.
#pragma once

#include "framework/Timer.h"
#include "pluginterfaces/base/funknown.h"

#if defined(__linux__)
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/Mutex.h"
#include "pluginterfaces/gui/iplugview.h"
#endif

namespace plugfw {

class IPluginVST3;

#if defined(__linux__)

// Design. The idle timer is a thread timer of the thread that made the object (the host's UI
// thread, the "home" thread) and fires only when something retrieves that thread's messages:
// - a host that offers Steinberg::Linux::IRunLoop (plug frame of an attached view, or the host
//   context) calls our run-loop timer on its UI thread, and each call services the home
//   thread's due timers and posted messages;
// - every host call the wrapper takes on the home thread services what is due first;
// - for a host that never lets its UI thread run our messages (no run loop, no pump), the
//   process's idle thread runs the idle work once it is overdue by a few periods. The
//   wrapper's guard, held by the idle timer's callback, by the idle thread's run and by the
//   host's UI-thread calls, keeps that work and those calls apart; the restart the work asks
//   for is called after the guard is left, from the idle thread (hosts without a run loop
//   accept it there). A home thread once seen pumping its own loop is never served this way.
// A latency that a host call on the home thread changes does not wait for the idle work:
// as the outermost such call ends, the plug-in reports it, and every restart asked for on
// the home thread inside our calls or idle work is called once the outermost of them has
// left the guard (and every lock of the plug-in), so the host may call back in from it.
// Lock order: the timer registry's lock (held while a timer's callback runs) before the
// guard. A host call on the home thread therefore dispatches the thread's due timers before
// it takes the guard, and its other due messages under the guard.
class VST3HostLoop {
 public:
  static constexpr uint32_t kRunLoopIntervalMs = 10;
  // How long the idle work may be overdue before the idle thread runs it.
  static constexpr uint64_t kOverdueMs = 40;

  explicit VST3HostLoop(IPluginVST3& plugin);
  ~VST3HostLoop();
  VST3HostLoop(const VST3HostLoop&) = delete;
  VST3HostLoop& operator=(const VST3HostLoop&) = delete;

  // The idle timer's callback: the idle work under the guard.
  void OnIdleTimer(Timer& timer);

  // initialize: the host context's run loop when it answers one, else the idle thread.
  void Attach(Steinberg::FUnknown* hostContext);
  // terminate: leaves the run loop and the idle thread.
  void Detach();
  // A view attached to a plug frame: its run loop is used while it is there; null detaches.
  void SetFrame(Steinberg::FUnknown* frame);

  // On the idle thread the restart is kept for after the idle work; on the home thread,
  // inside a host call or idle work, for the end of the outermost of them. True when kept.
  bool DeferRestart(Steinberg::int32 flags);

  // Called at each process call: the calling thread is one of the host's audio threads.
  static void MarkAudioThread();

  // Held for a host call: keeps the idle work out, and on the home thread first services
  // what is due. An audio thread of the host (one that calls process) takes no lock here,
  // whatever it calls.
  class HostCall {
   public:
    explicit HostCall(IPluginVST3& plugin);
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

   private:
    VST3HostLoop& mLoop;
    bool mHome;
    bool mLocked;
  };

  struct IdleEntry;
  struct PendingRestart;
  // Called by the idle thread on each of its ticks: runs the idle work when it is overdue
  // and hands out the restart it asked for, to be called once every lock is left.
  void RunOverdueIdle(uint64_t now, PendingRestart& restart);

 private:
  class RunLoopTimer;

  bool IsHomeThread() const;
  // Around a host call or the idle work on the home thread; leaving the outermost calls
  // the restarts kept meanwhile.
  void EnterHome() { ++mHomeDepth; }
  void LeaveHome();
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
  const DWORD mHomeThread;
  Mutex mGuard;
  bool mAttached = false;
  Steinberg::Linux::IRunLoop* mContextLoop = nullptr;
  Steinberg::Linux::IRunLoop* mFrameLoop = nullptr;
  Steinberg::Linux::IRunLoop* mRegisteredLoop = nullptr;
  RunLoopTimer* mRunLoopTimer = nullptr;
  std::shared_ptr<IdleEntry> mIdleEntry;
  std::atomic<uint64_t> mLastIdle;
  std::atomic<bool> mHomePumps{false};
  std::atomic<Steinberg::int32> mPendingRestart{0};
  // Home thread only: the depth of host calls and idle work, and the restarts kept.
  int mHomeDepth = 0;
  Steinberg::int32 mHomeRestart = 0;
};

using VST3HostCall = VST3HostLoop::HostCall;

#else

// Windows hosts run the UI thread's message loop; a host call needs nothing more.
class VST3HostCall {
 public:
  explicit VST3HostCall(IPluginVST3&) {}
};

#endif

}  // namespace plugfw
