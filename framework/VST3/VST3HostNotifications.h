// What a VST3 host hears from the plug-in besides its answers: restarts of the component.
// VST3HostHearing keeps what the host has learned and what it is still to hear; a
// VST3HostNotifications is one delivery of it, taken while the plug-in holds what it needs and
// delivered once it holds no lock (the host may call back in, or release the plug-in, from
// inside). A delivery shares the hearing, so it may end after the plug-in object is gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace plugfw {

class VST3HostHearing;

struct VST3HostNotifications {
  Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
  Steinberg::int32 restartFlags = 0;
  std::shared_ptr<VST3HostHearing> hearing;
  // The handler's generation when it was taken, the latency told, and what the hearing held
  // of the learned latency then.
  uint64_t generation = 0;
  int latency = 0;
  uint64_t learnedWhenTaken = 0;

  // Nothing to tell, or no handler to tell it to.
  bool Empty() const { return !handler || restartFlags == 0; }
  // Nothing reaches a handler the host has taken back since: what was taken for it stays
  // for the current one, and so does what a delivery carried when the handler changed while
  // it was being told. What a host object throws stays here.
  void Deliver() const;
};

class VST3HostHearing : public std::enable_shared_from_this<VST3HostHearing> {
 public:
  // How long a host taking its handler back waits for a call into it to return: a host may
  // hold, around that, a lock its handler waits for.
  static constexpr int kLongestCallWaitMs = 100;

  // The host starts out knowing the latency the plug-in starts with.
  explicit VST3HostHearing(int latency);

  // The host gave another handler or took its handler back (also by terminating or
  // releasing the plug-in): nothing taken before reaches the old one.
  void HandlerChanged();
  // Returns once the calls into a handler that had begun have returned, or after a short
  // while; at once on a thread inside such a call.
  void WaitForCallsInFlight() const;

  // The host read the latency: it knows it.
  void LatencyRead(int latency);
  // Restart flags for the host's next idle call outside its calls.
  void KeepRestart(Steinberg::int32 flags);

  // What the host is to hear at an idle call: the flags kept, and latency changed when
  // `latency` is not the one it learned. Empty (and everything kept) without a handler.
  VST3HostNotifications TakeKept(Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler,
                                 int latency);
  // A restart to tell at once.
  VST3HostNotifications Now(Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler,
                            Steinberg::int32 flags, int latency);

 private:
  friend struct VST3HostNotifications;

  VST3HostNotifications Make(Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler,
                             Steinberg::int32 flags, int latency);
  // False when the handler of that generation has been taken back: nothing is called.
  bool BeginCall(uint64_t generation);
  // Whether the handler of that generation was still the host's when the call returned.
  bool EndCall(uint64_t generation);
  // A delivery of the latency returned: the host knows it, unless it learned another since
  // the delivery was taken.
  void LatencyDelivered(uint64_t learnedWhenTaken, int latency);

  std::atomic<uint64_t> mGeneration{0};
  std::atomic<int> mCallsInFlight{0};
  std::atomic<Steinberg::int32> mKeptRestart{0};
  // What the host learned of the latency: a count of what it learned, then the latency.
  std::atomic<uint64_t> mLatencyLearned;
};

}  // namespace plugfw
