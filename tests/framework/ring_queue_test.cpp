#include <cstdint>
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

// A record whose fields all derive from its number, so a torn copy shows.
struct Numbered {
  uint64_t number;
  uint64_t inverted;
  double half;
  uint32_t low;
  uint32_t high;
};

Numbered Make(uint64_t n) {
  return Numbered{n, ~n, static_cast<double>(n) * 0.5, static_cast<uint32_t>(n),
                  static_cast<uint32_t>(n >> 32)};
}

bool Intact(const Numbered& r) {
  return r.inverted == ~r.number && r.half == static_cast<double>(r.number) * 0.5 &&
         r.low == static_cast<uint32_t>(r.number) &&
         r.high == static_cast<uint32_t>(r.number >> 32);
}

TEST(RingQueue, ProducerAndConsumerThreadsPassEveryRecordIntactInOrder) {
  constexpr uint64_t kRecords = 3000000;
  RingQueue<Numbered> queue(64);

  std::thread producer([&queue] {
    for (uint64_t n = 0; n < kRecords;) {
      if (queue.Push(Make(n))) {
        ++n;
      } else {
        std::this_thread::yield();
      }
    }
  });

  uint64_t expected = 0;
  uint64_t broken = 0;
  Numbered record{};
  while (expected < kRecords) {
    if (!queue.Pop(record)) {
      std::this_thread::yield();
      continue;
    }
    if (record.number != expected || !Intact(record)) ++broken;
    expected = record.number + 1;
  }
  producer.join();
  EXPECT_EQ(broken, 0u);
  EXPECT_EQ(queue.ElementsAvailable(), 0u);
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
