/*
 * Drives a plug-in's idle work in one of three modes: none, a Linux run loop, or a message pump.
 * Plug-ins register descriptors and timers with RunLoop, which holds a reference to each handler
 * while it is registered. HostLoop's Wait steps through Advance to RunIdle, and that calls RunDue
 * or Pump according to the mode. Handlers therefore run only inside these calls, on the calling
 * thread.
 */
#include "hosts/vst3/HostLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/win32/standin_test.h"

namespace vst3host {

using namespace Steinberg;

bool ParseHostLoopMode(const std::string& text, HostLoopMode* mode) {
  // Compares with HostLoopModeName, so parsing and printing share one set of names. Unknown text
  // leaves *mode untouched.
  for (HostLoopMode m : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
    if (text == HostLoopModeName(m)) {
      *mode = m;
      return true;
    }
  }
  return false;
}

const char* HostLoopModeName(HostLoopMode mode) {
  switch (mode) {
    case HostLoopMode::kNone:
      return "none";
    case HostLoopMode::kRunLoop:
      return "runloop";
    case HostLoopMode::kPump:
      return "pump";
  }
  return "pump";
}

RunLoop::~RunLoop() {
  for (Timer& timer : timers_) timer.handler->release();
  for (EventHandler& handler : handlers_) handler.handler->release();
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  handler->addRef();
  handlers_.push_back(EventHandler{handler, fd});
  return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(),
                         [handler](const EventHandler& h) { return h.handler == handler; });
  if (it == handlers_.end()) return kResultFalse;
  Linux::IEventHandler* found = it->handler;
  handlers_.erase(it);
  found->release();
  return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  // An interval of 0 is refused, as such a timer would be due on every pass.
  if (!handler || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  timers_.push_back(Timer{handler, milliseconds, GetTickCount64() + milliseconds});
  return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [handler](const Timer& t) { return t.handler == handler; });
  if (it == timers_.end()) return kResultFalse;
  // The pointer is saved because erase invalidates the iterator. Releasing last means that a
  // handler destroyed by it is already off the list.
  Linux::ITimerHandler* found = it->handler;
  timers_.erase(it);
  found->release();
  return kResultOk;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IRunLoop)
  QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
  *obj = nullptr;
  return kNoInterface;
}

// A handler may register or unregister during its call: each is looked up again first.
void RunLoop::RunDue() {
  // Walks a copy, since a callback that registers or unregisters changes handlers_ and would
  // invalidate the iteration. The copy holds no references, so a handler must be found in the live
  // list before it is called.
  std::vector<EventHandler> handlers = handlers_;
  for (const EventHandler& h : handlers) {
    pollfd p{h.fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once, so a quiet descriptor never blocks the host.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) continue;
    auto still = std::find_if(handlers_.begin(), handlers_.end(),
                              [&h](const EventHandler& e) { return e.handler == h.handler; });
    if (still != handlers_.end()) h.handler->onFDIsSet(h.fd);
  }
  const uint64_t now = GetTickCount64();
  std::vector<Linux::ITimerHandler*> due;
  for (Timer& timer : timers_) {
    if (timer.due > now) continue;
    // Counts from now and not from the old due time, so a late timer fires once and missed periods
    // are dropped: due at 100 with an interval of 10, run at 135, it fires once and is next due at
    // 145.
    timer.due = now + timer.interval;
    // Due handlers are gathered before any is called, because onTimer may change timers_ while
    // this loop walks it.
    due.push_back(timer.handler);
  }
  for (Linux::ITimerHandler* handler : due) {
    auto still = std::find_if(timers_.begin(), timers_.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (still == timers_.end()) continue;
    ++timerCalls_;
    handler->onTimer();
  }
}

void HostLoop::RunIdle() {
  // In mode kNone neither line applies, and idle does nothing.
  if (mode_ == HostLoopMode::kPump) standin::Pump(0);
  if (mode_ == HostLoopMode::kRunLoop) runLoop_.RunDue();
}

void HostLoop::Advance(uint64_t milliseconds) {
  if (milliseconds > 0) standin::AdvanceClock(static_cast<uint32_t>(milliseconds));
  RunIdle();
}

// A host without a loop of its own still lets real time pass, in which a plug-in's own
// threads may do their work.
void HostLoop::Wait(unsigned milliseconds) {
  RunIdle();
  // Moves on one millisecond at a time so that idle work runs between steps and not just once at
  // the end: Wait(3) runs it four times, once before the loop and once per step.
  for (unsigned step = 0; step < milliseconds; ++step) {
    Advance(1);
    if (mode_ == HostLoopMode::kNone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace vst3host
