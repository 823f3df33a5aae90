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

VST3HostHearing::VST3HostHearing(int latency) : mLatencyLearned(Learned(0, latency)) {}

void VST3HostHearing::HandlerChanged() { mGeneration.fetch_add(1); }

void VST3HostHearing::WaitForCallsInFlight() const {
  if (tCallsInFlight > 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestCallWaitMs);
  while (mCallsInFlight.load() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void VST3HostHearing::LatencyRead(int latency) {
  uint64_t learned = mLatencyLearned.load();
  while (!mLatencyLearned.compare_exchange_weak(learned, Learned(CountOf(learned) + 1, latency))) {
  }
}

void VST3HostHearing::KeepRestart(int32 flags) { mKeptRestart.fetch_or(flags); }

VST3HostNotifications VST3HostHearing::TakeKept(IPtr<IComponentHandler> handler, int latency) {
  if (!handler) return {};
  int32 flags = mKeptRestart.exchange(0);
  if (LatencyOf(mLatencyLearned.load()) != latency) flags |= kLatencyChanged;
  return Make(std::move(handler), flags, latency);
}

VST3HostNotifications VST3HostHearing::Now(IPtr<IComponentHandler> handler, int32 flags, int latency) {
  if (!handler) return {};
  return Make(std::move(handler), flags, latency);
}

VST3HostNotifications VST3HostHearing::Make(IPtr<IComponentHandler> handler, int32 flags, int latency) {
  VST3HostNotifications taken;
  taken.handler = std::move(handler);
  taken.restartFlags = flags;
  taken.hearing = shared_from_this();
  taken.generation = mGeneration.load();
  taken.latency = latency;
  taken.learnedWhenTaken = mLatencyLearned.load();
  return taken;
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

void VST3HostHearing::LatencyDelivered(uint64_t learnedWhenTaken, int latency) {
  mLatencyLearned.compare_exchange_strong(learnedWhenTaken, Learned(CountOf(learnedWhenTaken) + 1, latency));
}

void VST3HostNotifications::Deliver() const {
  if (Empty() || !hearing) return;
  const int32 kept = restartFlags & ~kLatencyChanged;
  if (!hearing->BeginCall(generation)) {
    hearing->KeepRestart(kept);
    return;
  }
  VST3ContainHostCall(kInternalError, [&] { return handler->restartComponent(restartFlags); });
  if (!hearing->EndCall(generation)) {
    hearing->KeepRestart(kept);
    return;
  }
  if (restartFlags & kLatencyChanged) hearing->LatencyDelivered(learnedWhenTaken, latency);
}

}  // namespace plugfw
