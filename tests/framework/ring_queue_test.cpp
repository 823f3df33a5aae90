#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/MidiMessages.h"
#include "framework/RingQueue.h"

namespace plugfw {
namespace {

TEST(RingQueue, FullQueueDropsAndOrderIsKept) {
  RingQueue<int> queue(4);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(queue.Push(i));
  EXPECT_FALSE(queue.Push(5));
  EXPECT_EQ(queue.ElementsAvailable(), 4u);

  int item = 0;
  EXPECT_TRUE(queue.Pop(item));
  EXPECT_EQ(item, 1);
  EXPECT_TRUE(queue.Push(6));
  EXPECT_FALSE(queue.Push(7));

  std::vector<int> rest;
  while (queue.Pop(item)) rest.push_back(item);
  EXPECT_EQ(rest, (std::vector<int>{2, 3, 4, 6}));
  item = 42;
  EXPECT_FALSE(queue.Pop(item));
  EXPECT_EQ(item, 42);
}

TEST(RingQueue, ElementsAvailableAcrossWrapAround) {
  // Five slots; after these steps the write index has wrapped below the read index.
  RingQueue<int> queue(4);
  struct Step {
    int pushes;
    int pops;
    size_t available;
  };
  const Step steps[] = {{4, 0, 4}, {0, 3, 1}, {3, 0, 4}, {0, 2, 2}, {2, 1, 3}, {0, 3, 0}};
  int item = 0;
  for (const Step& step : steps) {
    for (int i = 0; i < step.pushes; ++i) EXPECT_TRUE(queue.Push(i));
    for (int i = 0; i < step.pops; ++i) EXPECT_TRUE(queue.Pop(item));
    EXPECT_EQ(queue.ElementsAvailable(), step.available);
  }
}

TEST(RingQueue, QueueWithoutRoomAcceptsNothing) {
  for (int capacity : {0, -3}) {
    RingQueue<int> queue(capacity);
    int item = 0;
    EXPECT_FALSE(queue.Push(1));
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_EQ(queue.ElementsAvailable(), 0u);
  }
}

// A record whose words all derive from its number, so a torn copy shows. It spans several
// cache lines, so that a copy takes long enough for the other thread to meet it.
struct Numbered {
  static constexpr int kWords = 32;
  uint64_t number;
  uint64_t words[kWords];
};

uint64_t WordOf(uint64_t number, int i) { return (number * 0x9E3779B97F4A7C15ull) ^ ~static_cast<uint64_t>(i); }

Numbered Make(uint64_t n) {
  Numbered record;
  record.number = n;
  for (int i = 0; i < Numbered::kWords; ++i) record.words[i] = WordOf(n, i);
  return record;
}

bool Intact(const Numbered& r) {
  for (int i = 0; i < Numbered::kWords; ++i) {
    if (r.words[i] != WordOf(r.number, i)) return false;
  }
  return true;
}

// Where a side of the queue sleeps until the other has moved on. A ring costs a lock only while
// a side sleeps here.
class Doorbell {
 public:
  // Read before the attempt that may fail; Wait then returns at once if a ring came since.
  uint64_t Ticket() const { return mRings.load(); }

  void Ring() {
    mRings.fetch_add(1);
    if (!mSleeping.load()) return;
    { std::lock_guard<std::mutex> lock(mMutex); }
    mWake.notify_one();
  }

  void Wait(uint64_t ticket) {
    std::unique_lock<std::mutex> lock(mMutex);
    mSleeping.store(true);
    mWake.wait(lock, [&] { return mRings.load() != ticket; });
    mSleeping.store(false);
  }

 private:
  std::atomic<uint64_t> mRings{0};
  std::atomic<bool> mSleeping{false};
  std::mutex mMutex;
  std::condition_variable mWake;
};

// A producer and a consumer thread pass numbered records through a small queue: every record
// arrives whole and in order. Where the two threads run at once, they meet at the full and at
// the empty queue, each retrying its push or pop at once: the consumer copies a slot the
// moment it is published, so a queue that published a slot before its copy was made hands
// over torn or old records. A side that has retried for a few hundred microseconds (the other
// thread is not running) sleeps until the other has moved half the queue on, instead of
// spinning or yielding on: where the threads share a busy core, they take turns about once
// per half a queue and are woken when the other is done, so the test's time does not grow
// with how the scheduler hands the core over.
TEST(RingQueue, ProducerAndConsumerThreadsPassEveryRecordIntactInOrder) {
  constexpr uint64_t kRecords = 200000;
  constexpr int kCapacity = 64;
  constexpr size_t kHalf = kCapacity / 2;
  constexpr int kRetries = 100000;
  RingQueue<Numbered> queue(kCapacity);
  Doorbell dataCame;
  Doorbell roomMade;
  std::atomic<bool> allPushed{false};

  std::thread producer([&] {
    for (uint64_t n = 0; n < kRecords; ++n) {
      const Numbered record = Make(n);
      for (int misses = 0;;) {
        const uint64_t ticket = roomMade.Ticket();
        if (queue.Push(record)) break;
        if (++misses < kRetries) continue;
        roomMade.Wait(ticket);
        misses = 0;
      }
      if (queue.ElementsAvailable() >= kHalf) dataCame.Ring();
    }
    allPushed = true;
    dataCame.Ring();
  });

  // The consumer takes what comes until the producer is done and the queue is empty, so that
  // a queue that loses or makes up records fails the test rather than hanging it.
  uint64_t received = 0;
  uint64_t wrong = 0;  // records torn, or not the next number
  int misses = 0;
  Numbered record{};
  for (;;) {
    const uint64_t ticket = dataCame.Ticket();
    const bool producerDone = allPushed.load();
    if (queue.Pop(record)) {
      if (record.number != received || !Intact(record)) ++wrong;
      ++received;
      misses = 0;
      if (queue.ElementsAvailable() <= kHalf) roomMade.Ring();
      continue;
    }
    if (producerDone) break;
    if (++misses < kRetries) continue;
    dataCame.Wait(ticket);
    misses = 0;
  }
  producer.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(received, kRecords);
}

TEST(SysexBlock, CopiesAtMost512BytesAndZeroesTheRest) {
  std::vector<uint8_t> bytes(600);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);

  struct Case {
    int32_t size;
    bool withData;
    int32_t blockSize;
  };
  const Case cases[] = {
      {3, false, 3}, {3, true, 3}, {512, true, 512}, {600, true, 512}, {-4, true, 0}};
  for (const Case& c : cases) {
    const SysexMessage message(17, c.size, c.withData ? bytes.data() : nullptr);
    const SysexBlock block(message);
    EXPECT_EQ(block.offset, 17);
    EXPECT_EQ(block.size, c.blockSize);
    for (int i = 0; i < SysexBlock::kMaxSize; ++i) {
      const uint8_t expected = (c.withData && i < c.blockSize) ? bytes[static_cast<size_t>(i)] : 0;
      ASSERT_EQ(block.data[i], expected) << c.size << " byte " << i;
    }
  }
}

TEST(SysexBlock, MessageFromBlockPointsAtItsBytes) {
  const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
  const SysexBlock block(SysexMessage(9, 3, bytes));
  const SysexMessage message(block);
  EXPECT_EQ(message.offset, 9);
  EXPECT_EQ(message.size, 3);
  EXPECT_EQ(message.data, block.data);
}

TEST(MidiMessage, DefaultIsZero) {
  const MidiMessage message;
  EXPECT_EQ(message.offset, 0);
  EXPECT_EQ(message.status | message.data1 | message.data2, 0);
  const ParamValueUpdate update;
  EXPECT_EQ(update.paramIdx, 0);
  EXPECT_EQ(update.value, 0.0);
}

}  // namespace
}  // namespace plugfw
