// How the host's UI thread lets time pass between its calls, in one of three ways a Linux
// or Windows host does: it pumps the Win32 message loop (as every Windows host does), it runs
// a Linux run loop that it offers to plug-ins (Steinberg::Linux::IRunLoop), or it runs
// nothing a plug-in could use (as most Linux hosts do without an open editor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/gui/iplugview.h"

namespace vst3host {

enum class HostLoopMode { kNone, kRunLoop, kPump };

// "none", "runloop", "pump"; false for any other text.
bool ParseHostLoopMode(const std::string& text, HostLoopMode* mode);
const char* HostLoopModeName(HostLoopMode mode);

// The host's run loop: timers and file-descriptor handlers that plug-ins register, called
// on the host's UI thread as their time comes (on the stand-in's clock).
class RunLoop : public Steinberg::Linux::IRunLoop {
 public:
  ~RunLoop();

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

  // Calls the handlers whose descriptors are readable and the timers that are due.
  void RunDue();
  size_t TimerCount() const { return timers_.size(); }
  size_t EventHandlerCount() const { return handlers_.size(); }
  // Calls of registered timers so far.
  uint64_t TimerCalls() const { return timerCalls_; }

 private:
  struct Timer {
    Steinberg::Linux::ITimerHandler* handler;
    uint64_t interval;
    uint64_t due;
  };
  struct EventHandler {
    Steinberg::Linux::IEventHandler* handler;
    Steinberg::Linux::FileDescriptor fd;
  };

  std::vector<Timer> timers_;
  std::vector<EventHandler> handlers_;
  uint64_t timerCalls_ = 0;
  HostReferences references_;
};

class HostLoop {
 public:
  explicit HostLoop(HostLoopMode mode) : mode_(mode) {}

  HostLoopMode Mode() const { return mode_; }
  // The run loop offered to plug-ins; null unless the mode is runloop.
  RunLoop* OfferedRunLoop() { return mode_ == HostLoopMode::kRunLoop ? &runLoop_ : nullptr; }

  // The stand-in's clock jumps by the time audio took, then the UI thread does its idle work.
  void Advance(uint64_t milliseconds);
  // Idle time without audio, in 1 ms steps so every period comes due.
  void Wait(unsigned milliseconds);

 private:
  void RunIdle();

  HostLoopMode mode_;
  RunLoop runLoop_;
};

}  // namespace vst3host
