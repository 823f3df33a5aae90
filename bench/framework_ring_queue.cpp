// RingQueue against a mutex-guarded std::deque of the same capacity: single-thread round
// trips and a producer/consumer pair.
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "framework/MidiMessages.h"
#include "framework/RingQueue.h"

namespace {

using plugfw::ParamValueUpdate;
using plugfw::RingQueue;

// Bounded queue with the Push and Pop calls the benchmarks make, so the same templates run on
// either type. Each method holds the mutex for its whole body, which makes the size check and the
// change one step for other threads.
class LockedDeque {
 public:
  explicit LockedDeque(size_t capacity) : mCapacity(capacity) {}

  bool Push(const ParamValueUpdate& item) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mItems.size() >= mCapacity) return false;
    mItems.push_back(item);
    return true;
  }

  bool Pop(ParamValueUpdate& item) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Leaves item untouched on an empty queue; the false result ends the drain loop in Batch.
    if (mItems.empty()) return false;
    item = mItems.front();
    mItems.pop_front();
    return true;
  }

 private:
  std::mutex mMutex;
  std::deque<ParamValueUpdate> mItems;
  size_t mCapacity;
};

constexpr int kCapacity = 512;
constexpr int64_t kPairItems = 1 << 20;

// Each Push is followed by a Pop, so this measures the cost of the calls on a nearly empty queue,
// without contention.
template <typename Queue>
void RoundTrip(benchmark::State& state) {
  Queue queue(kCapacity);
  ParamValueUpdate in{3, 0.5};
  ParamValueUpdate out{};
  for (auto _ : state) {
    queue.Push(in);
    queue.Pop(out);
    benchmark::DoNotOptimize(out);
    ++in.paramIdx;
  }
  state.SetItemsProcessed(state.iterations());
}

// Fills the queue to capacity, then drains it.
template <typename Queue>
void Batch(benchmark::State& state) {
  Queue queue(kCapacity);
  ParamValueUpdate item{1, 0.25};
  for (auto _ : state) {
    for (int i = 0; i < kCapacity; ++i) queue.Push(item);
    while (queue.Pop(item)) benchmark::DoNotOptimize(item);
  }
  state.SetItemsProcessed(state.iterations() * kCapacity);
}

// One producer thread hands kPairItems records to the consumer (this thread).
template <typename Queue>
void ProducerConsumer(benchmark::State& state) {
  for (auto _ : state) {
    // A new queue and thread are made in each iteration, so their setup is part of the measured
    // time.
    Queue queue(kCapacity);
    std::thread producer([&queue] {
      for (int64_t n = 0; n < kPairItems;) {
        // n advances only when Push succeeds, so a record refused by a full queue is tried again
        // and none is lost.
        if (queue.Push(ParamValueUpdate{static_cast<int32_t>(n), static_cast<double>(n)})) {
          ++n;
        } else {
          std::this_thread::yield();
        }
      }
    });
    ParamValueUpdate item{};
    for (int64_t received = 0; received < kPairItems;) {
      if (queue.Pop(item)) {
        ++received;
      } else {
        std::this_thread::yield();
      }
    }
    // The producer holds a reference to queue, so it must finish before queue goes out of scope.
    producer.join();
    benchmark::DoNotOptimize(item);
  }
  state.SetItemsProcessed(state.iterations() * kPairItems);
}

BENCHMARK_TEMPLATE(RoundTrip, RingQueue<ParamValueUpdate>);
BENCHMARK_TEMPLATE(RoundTrip, LockedDeque);
BENCHMARK_TEMPLATE(Batch, RingQueue<ParamValueUpdate>);
BENCHMARK_TEMPLATE(Batch, LockedDeque);
// The work is spread over two threads, so wall-clock time is measured rather than this thread's
// CPU time.
BENCHMARK_TEMPLATE(ProducerConsumer, RingQueue<ParamValueUpdate>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(ProducerConsumer, LockedDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
