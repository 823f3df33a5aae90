#include "framework/VST3/VST3HostNotifications.h"

#include <chrono>
#include <thread>
#include <utility>

#include "framework/VST3/VST3HostBoundary.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Calls into a handler the calling thread is inside.
thread_local int tCallsInFlight = 0;

constexpr uint64_t kLatencyBits = 0xFFFFFFFFu;

uint64_t Learned(uint64_t count, int latency) {
  return (count << 32) | (static_cast<uint64_t>(static_cast<uint32_t>(latency)) & kLatencyBits);
}

int LatencyOf(uint64_t learned) { return static_cast<int>(static_cast<uint32_t>(learned & kLatencyBits)); }

uint64_t CountOf(uint64_t learned) { return learned >> 32; }

}  // namespace

VST3HostHearing::VST3HostHearing(int latency) : mLatency(latency), mLatencyLearned(Learned(0, latency)) {}

// The old handler's last reference may go here, outside the lock.
void VST3HostHearing::SetHandler(IPtr<IComponentHandler> handler) {
  HandlerRef given = handler ? std::make_shared<const IPtr<IComponentHandler>>(std::move(handler)) : nullptr;
  HandlerRef old;
  {
    std::lock_guard<std::mutex> hold(mHandlerLock);
    const bool same = given && mHandler && given->get() == mHandler->get();
    if (same) return;
    old = std::move(mHandler);
    mHandler = std::move(given);
    mGeneration.fetch_add(1);
  }
}

void VST3HostHearing::WaitForCallsInFlight() const {
  if (tCallsInFlight > 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestCallWaitMs);
  while (mCallsInFlight.load() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void VST3HostHearing::SetLatency(int latency) { mLatency.store(latency); }

void VST3HostHearing::LatencyRead(int latency) {
  uint64_t learned = mLatencyLearned.load();
  while (!mLatencyLearned.compare_exchange_weak(learned, Learned(CountOf(learned) + 1, latency))) {
  }
}

void VST3HostHearing::KeepRestart(int32 flags) { mKeptRestart.fetch_or(flags); }

bool VST3HostHearing::HasHandler() const {
  std::lock_guard<std::mutex> hold(mHandlerLock);
  return mHandler != nullptr;
}

bool VST3HostHearing::Pending() const {
  if (!HasHandler()) return false;
  return mKeptRestart.load() != 0 || LatencyOf(mLatencyLearned.load()) != mLatency.load();
}

void VST3HostHearing::Deliver() {
  if (BecomeDeliverer(false)) DeliverAsked();
}

void VST3HostHearing::DeliverLatencyChange() {
  if (!HasHandler()) return;
  KeepRestart(kLatencyChanged);
  if (BecomeDeliverer(true)) DeliverAsked();
}

bool VST3HostHearing::BecomeDeliverer(bool atOnce) {
  std::unique_lock<std::mutex> hold(mDeliveryLock);
  if (atOnce && mDelivering && mDeliverer != std::this_thread::get_id()) {
    ++mWaitingAtOnce;
    mDeliveryEnded.wait_for(hold, std::chrono::milliseconds(kLongestDeliveryWaitMs), [this] { return !mDelivering; });
    --mWaitingAtOnce;
  }
  if (mDelivering) {
    mAsked = true;
    return false;
  }
  mDelivering = true;
  mDeliverer = std::this_thread::get_id();
  return true;
}

// A caller waiting to be told at once takes over what is asked: it takes all that is
// pending, on its own thread.
void VST3HostHearing::DeliverAsked() {
  for (;;) {
    Taken taken;
    if (Take(taken)) Tell(taken);
    std::lock_guard<std::mutex> hold(mDeliveryLock);
    if (!mAsked || mWaitingAtOnce > 0) {
      mDelivering = false;
      mDeliverer = std::thread::id();
      mDeliveryEnded.notify_all();
      return;
    }
    mAsked = false;
  }
}

bool VST3HostHearing::Take(Taken& taken) {
  {
    std::lock_guard<std::mutex> hold(mHandlerLock);
    if (!mHandler) return false;
    taken.handler = mHandler;
    taken.generation = mGeneration.load();
  }
  taken.flags = mKeptRestart.exchange(0);
  const int latency = mLatency.load();
  uint64_t learned = mLatencyLearned.load();
  if (LatencyOf(learned) != latency) {
    const uint64_t told = Learned(CountOf(learned) + 1, latency);
    // A host that read the latency meanwhile knows it already.
    if (mLatencyLearned.compare_exchange_strong(learned, told)) {
      taken.flags |= kLatencyChanged;
      taken.learnedBefore = learned;
      taken.learnedTold = told;
    }
  }
  return taken.flags != 0;
}

void VST3HostHearing::Tell(const Taken& taken) {
  if (!BeginCall(taken.generation)) return GiveBack(taken);
  const IPtr<IComponentHandler>& handler = *taken.handler;
  VST3ContainHostCall(kInternalError, [&] { return handler->restartComponent(taken.flags); });
  if (!EndCall(taken.generation)) GiveBack(taken);
}

// The latency is unlearned again, unless the host has learned of it since.
void VST3HostHearing::GiveBack(const Taken& taken) {
  KeepRestart(taken.flags & ~kLatencyChanged);
  if (taken.learnedTold == 0) return;
  uint64_t told = taken.learnedTold;
  mLatencyLearned.compare_exchange_strong(told, Learned(CountOf(told) + 1, LatencyOf(taken.learnedBefore)));
}

// The count goes up before the generation is read, and a change of handler moves the
// generation before it reads the count: either the call sees the change, or the change
// sees the call (and waits for it).
bool VST3HostHearing::BeginCall(uint64_t generation) {
  mCallsInFlight.fetch_add(1);
  if (mGeneration.load() != generation) {
    mCallsInFlight.fetch_sub(1);
    return false;
  }
  ++tCallsInFlight;
  return true;
}

bool VST3HostHearing::EndCall(uint64_t generation) {
  --tCallsInFlight;
  const bool current = mGeneration.load() == generation;
  mCallsInFlight.fetch_sub(1);
  return current;
}

}  // namespace plugfw
