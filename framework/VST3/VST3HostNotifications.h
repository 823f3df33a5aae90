// What a VST3 host hears from the plug-in outside a block besides its answers: restarts of
// the component (the latency changed, parameter titles, values to read again). One
// VST3HostHearing per plug-in object keeps what the host has learned and what it is still to
// hear, and is the one place that tells it. The object shares it with the deliveries it
// hands on (after a timer's callback, from the module's idle thread), so a delivery may end
// after the object is gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace plugfw {

class VST3HostHearing {
 public:
  // How long a host taking its handler back waits for a call into it to return: a host may
  // hold, around that, a lock its handler waits for.
  static constexpr int kLongestCallWaitMs = 100;
  // How long a host told at once waits, at the end of its call, for a delivery another thread
  // has begun to return before it is told itself: far longer than a host's restart takes.
  // Past it, what the call changed is left to that thread.
  static constexpr int kLongestDeliveryWaitMs = 500;

  // The host starts out knowing the latency the plug-in starts with.
  explicit VST3HostHearing(int latency);

  // The handler the host gave (null: none, or taken back, also by terminating or releasing
  // the plug-in). Nothing taken for an earlier handler reaches it: it stays for the next.
  void SetHandler(Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler);
  // Returns once the calls into a handler that had begun have returned, or after a short
  // while; at once on a thread inside such a call.
  void WaitForCallsInFlight() const;

  // The plug-in's latency now; the host is to hear of it when it has not learned it.
  void SetLatency(int latency);
  // The host read the latency: it knows it.
  void LatencyRead(int latency);
  // Restart flags for the host's next hearing.
  void KeepRestart(Steinberg::int32 flags);
  // Something is to be told and there is a handler to tell it to.
  bool Pending() const;

  // Tells the host what is pending: the flags kept, and latency changed when the latency is
  // not the one it learned. What is pending is taken in one step and counts as told once
  // taken; nothing is taken without a handler. Called with no lock of the plug-in's or the
  // module's held: the host may call back in, or release the plug-in, from inside. Never on
  // two threads at once: a call while another thread delivers leaves its work to that
  // thread, which takes it before it returns (as does a call the host makes back in from
  // its restart, after that restart has returned).
  void Deliver();
  // Deliver, with latency changed among what is told whether or not the host has read the
  // latency since it changed, on the calling thread: a host told at once hears of every
  // change its call made before the call returns. While another thread delivers, it waits
  // for that delivery to return (at most kLongestDeliveryWaitMs), then tells what is left;
  // inside a restart on this thread, the restart's delivery tells it once the restart has
  // returned. Nothing without a handler.
  void DeliverLatencyChange();

 private:
  using HandlerRef = std::shared_ptr<const Steinberg::IPtr<Steinberg::Vst::IComponentHandler>>;

  // One delivery: what was taken, for the handler of which generation.
  struct Taken {
    HandlerRef handler;
    uint64_t generation = 0;
    Steinberg::int32 flags = 0;
    uint64_t learnedBefore = 0;
    uint64_t learnedTold = 0;
  };

  // Whether the host has given a handler it has not taken back.
  bool HasHandler() const;
  // True when the calling thread is now the one delivering; else what it asked is left to
  // the thread delivering. Told `atOnce`, it first waits for another thread's delivery to end.
  bool BecomeDeliverer(bool atOnce);
  // Delivers until no delivery is asked for, then lets a waiting caller in.
  void DeliverAsked();
  bool Take(Taken& taken);
  void Tell(const Taken& taken);
  // A delivery that did not reach the handler it was taken for: it stays pending.
  void GiveBack(const Taken& taken);
  // False when the handler of that generation has been taken back: nothing is called.
  bool BeginCall(uint64_t generation);
  // Whether the handler of that generation was still the host's when the call returned.
  bool EndCall(uint64_t generation);

  // Guards only the handler and its generation; never held across a call into the host.
  mutable std::mutex mHandlerLock;
  HandlerRef mHandler;
  std::atomic<uint64_t> mGeneration{0};
  std::atomic<int> mCallsInFlight{0};
  std::atomic<Steinberg::int32> mKeptRestart{0};
  std::atomic<int> mLatency;
  // What the host learned of the latency: a count of what it learned, then the latency.
  std::atomic<uint64_t> mLatencyLearned;
  // Who delivers. Guards only these; never held across a call into the host.
  std::mutex mDeliveryLock;
  std::condition_variable mDeliveryEnded;
  // A thread is delivering; which one.
  bool mDelivering = false;
  std::thread::id mDeliverer;
  // A delivery was asked for while one was in progress: the deliverer takes it before it ends.
  bool mAsked = false;
  // Callers told at once waiting for the delivery in progress to end.
  int mWaitingAtOnce = 0;
};

}  // namespace plugfw
