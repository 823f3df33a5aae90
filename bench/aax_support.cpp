// AAX_CAtomicQueue against the framework's RingQueue and a mutex-guarded deque, handing
// pointers from one producer to one consumer; and the per-call cost of an AAX parameter's
// value-to-text and text-to-value conversions.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "AAX_SDK/Interfaces/AAX_CAtomicQueue.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"
#include "AAX_SDK/Interfaces/AAX_CStringDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CUnitDisplayDelegateDecorator.h"
#include "framework/AAX/AAX_CIPluginTaperDelegate.h"
#include "framework/IParam.h"
#include "framework/RingQueue.h"

namespace {

// Times two separate things: handing pointers through three queues, and converting AAX parameter
// values to and from text. The queue benchmarks are templates over a class with Push and Pop, so
// each queue runs the same loops, once on a single thread and once between a producer thread and
// the calling thread. The queues carry Item pointers and own none of them; the items live in the
// benchmark function. The conversion benchmarks build a Parameters set and reach one member
// through Pick, by the benchmark's argument.
struct Item {
  int64_t sequence;
};

constexpr int kCapacity = 256;
// 262144 items, 1024 times the capacity, so the items cannot all fit at once and the consumer has
// to keep draining.
constexpr int64_t kPairItems = 1 << 18;

// The three queues behind one face: Push gives true when stored, Pop null when empty.
class AtomicQueue {
 public:
  bool Push(Item* item) { return mQueue.Push(item) == AAX_IContainer::eStatus_Success; }
  Item* Pop() { return mQueue.Pop(); }

 private:
  AAX_CAtomicQueue<Item, kCapacity> mQueue;
};

class FrameworkRingQueue {
 public:
  bool Push(Item* item) { return mQueue.Push(item); }
  // The ring queue reports success apart from the value, so empty is turned into null here. A
  // stored null could not be told from an empty queue.
  Item* Pop() {
    Item* item = nullptr;
    return mQueue.Pop(item) ? item : nullptr;
  }

 private:
  plugfw::RingQueue<Item*> mQueue{kCapacity};
};

class LockedQueue {
 public:
  bool Push(Item* item) {
    std::lock_guard<std::mutex> lock(mMutex);
    // A deque would grow without limit; refusing at kCapacity makes a full queue push back on the
    // producer.
    if (mItems.size() >= kCapacity) return false;
    mItems.push_back(item);
    return true;
  }
  Item* Pop() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mItems.empty()) return nullptr;
    Item* item = mItems.front();
    mItems.pop_front();
    return item;
  }

 private:
  std::mutex mMutex;
  std::deque<Item*> mItems;
};

// One thread pushes and pops in turn, so the queue never holds more than one item and there is no
// contention.
template <typename Queue>
void PushPopRoundTrip(benchmark::State& state) {
  auto queue = std::make_unique<Queue>();
  Item item{0};
  for (auto _ : state) {
    queue->Push(&item);
    benchmark::DoNotOptimize(queue->Pop());
  }
  state.SetItemsProcessed(state.iterations());
}

// One producer thread hands kPairItems pointers to the consumer (this thread).
template <typename Queue>
void OneProducerOneConsumer(benchmark::State& state) {
  std::vector<Item> items(kPairItems);
  for (auto _ : state) {
    // A new queue and thread for each iteration: their setup is timed too, but spread over
    // kPairItems items.
    auto queue = std::make_unique<Queue>();
    std::thread producer([&] {
      for (int64_t n = 0; n < kPairItems;) {
        // n advances only after a successful Push, so a full queue means the same item is tried
        // again and none is skipped.
        if (queue->Push(&items[n])) {
          ++n;
        } else {
          std::this_thread::yield();
        }
      }
    });
    int64_t received = 0;
    while (received < kPairItems) {
      if (Item* item = queue->Pop()) {
        benchmark::DoNotOptimize(item);
        ++received;
      } else {
        std::this_thread::yield();
      }
    }
    // The join must follow the receiving loop. Joined earlier, the producer would retry forever on
    // a full queue that nobody empties.
    producer.join();
  }
  state.SetItemsProcessed(state.iterations() * kPairItems);
}

BENCHMARK_TEMPLATE(PushPopRoundTrip, AtomicQueue);
BENCHMARK_TEMPLATE(PushPopRoundTrip, FrameworkRingQueue);
BENCHMARK_TEMPLATE(PushPopRoundTrip, LockedQueue);
// Real time is used because the work is shared by two threads, while the default CPU time covers
// just the calling one.
BENCHMARK_TEMPLATE(OneProducerOneConsumer, AtomicQueue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(OneProducerOneConsumer, FrameworkRingQueue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(OneProducerOneConsumer, LockedQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three kinds of parameter the effect makes: a double with a unit, an enum by texts,
// and the bypass switch.
struct Parameters {
  Parameters() {
    // Must be initialised before the next statement, which hands its address to the taper
    // delegate.
    frequencyParam.InitDouble("Center", 1000.0, 20.0, 20000.0, 0.01, "Hz");
    frequency = std::make_unique<AAX_CParameter<double>>(
        "5", AAX_CString("Center"), 1000.0, plugfw::AAX_CIPluginTaperDelegate<double>(&frequencyParam),
        AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 2, 0>(), AAX_CString("Hz")),
        true);
    // The taper's range 0 to 2 matches the three text keys; a further text needs a higher upper
    // bound as well.
    mode = std::make_unique<AAX_CParameter<int>>(
        "14", AAX_CString("Filter Mode"), 0, AAX_CLinearTaperDelegate<int, 1>(0, 2),
        AAX_CStringDisplayDelegate<int>({{0, AAX_CString("LP")}, {1, AAX_CString("NP")}, {2, AAX_CString("ZD")}}),
        true);
    bypass = std::make_unique<AAX_CParameter<bool>>("MasterBypassID", AAX_CString("Master Bypass"), false,
                                                    AAX_CBinaryTaperDelegate<bool>(),
                                                    AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
  }
  // Declared before frequency so that it is destroyed after the parameter whose taper was given
  // its address.
  plugfw::IParam frequencyParam;
  std::unique_ptr<AAX_CParameter<double>> frequency;
  std::unique_ptr<AAX_CParameter<int>> mode;
  std::unique_ptr<AAX_CParameter<bool>> bypass;
};

// The reference points into parameters, which must outlive it. Kinds other than 0 and 1 give the
// bypass.
AAX_IParameter& Pick(Parameters& parameters, int64_t kind) {
  if (kind == 0) return *parameters.frequency;
  if (kind == 1) return *parameters.mode;
  return *parameters.bypass;
}

// Argument: 0 double with unit, 1 enum texts, 2 bypass.
void ValueToText(benchmark::State& state) {
  Parameters parameters;
  AAX_IParameter& parameter = Pick(parameters, state.range(0));
  AAX_CString text;
  double normalized = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parameter.NormalizedToTextOfLength(normalized, 16, text));
    // Sweeps the value in steps of 0.01 so that the conversions do not repeat a single text; above
    // 0.99 it returns to 0 instead of stepping past 1.
    normalized = normalized > 0.99 ? 0.0 : normalized + 0.01;
  }
  state.SetItemsProcessed(state.iterations());
}

void TextToValue(benchmark::State& state) {
  Parameters parameters;
  AAX_IParameter& parameter = Pick(parameters, state.range(0));
  // The order must match Pick, since the same argument selects both the parameter and its text.
  const AAX_CString texts[] = {AAX_CString("1234.56Hz"), AAX_CString("NP"), AAX_CString("on")};
  const AAX_CString& text = texts[state.range(0)];
  double normalized = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parameter.TextToNormalized(text, &normalized));
    benchmark::DoNotOptimize(normalized);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ValueToText)->DenseRange(0, 2);
BENCHMARK(TextToValue)->DenseRange(0, 2);

}  // namespace
