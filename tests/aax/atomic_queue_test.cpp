// AAX_CAtomicQueue: capacity, order across many wraps, empty pops, null items, and several
// pushing threads against one popping thread.
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_CAtomicQueue.h"
#include "platform_test.h"

namespace {

struct Item {
  int producer = 0;
  int sequence = 0;
};

// Items owned by the test; the queue only hands pointers around.
std::vector<Item> MakeItems(int count) {
  std::vector<Item> items(count);
  for (int i = 0; i < count; ++i) items[i].sequence = i;
  return items;
}

TEST(AtomicQueue, HoldsExactlyNItemsAndRefusesTheNextOne) {
  AAX_CAtomicQueue<Item, 256> queue;
  auto items = MakeItems(258);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(queue.Push(&items[i]), AAX_IContainer::eStatus_Success) << i;
  EXPECT_EQ(queue.Push(&items[256]), AAX_IContainer::eStatus_Overflow);
  EXPECT_EQ(queue.Peek(), &items[0]);
  // One pop makes room for exactly one more push.
  EXPECT_EQ(queue.Pop(), &items[0]);
  EXPECT_EQ(queue.Push(&items[256]), AAX_IContainer::eStatus_Success);
  EXPECT_EQ(queue.Push(&items[257]), AAX_IContainer::eStatus_Overflow);
  // The refused pushes changed nothing: everything comes out in order.
  for (int i = 1; i <= 256; ++i) ASSERT_EQ(queue.Pop(), &items[i]) << i;
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(AtomicQueue, EmptyQueueAnswersNullAndStaysUsable) {
  AAX_CAtomicQueue<Item, 256> queue;
  auto items = MakeItems(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.Pop(), nullptr);
  }
  EXPECT_EQ(queue.Push(&items[0]), AAX_IContainer::eStatus_Success);
  EXPECT_EQ(queue.Push(&items[1]), AAX_IContainer::eStatus_Success);
  EXPECT_EQ(queue.Peek(), &items[0]);
  EXPECT_EQ(queue.Peek(), &items[0]);
  EXPECT_EQ(queue.Pop(), &items[0]);
  EXPECT_EQ(queue.Pop(), &items[1]);
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(AtomicQueue, NullItemIsRefusedWithoutTouchingTheQueue) {
  AAX_CAtomicQueue<Item, 256> queue;
  Item item;
  EXPECT_EQ(queue.Push(nullptr), AAX_IContainer::eStatus_Unsupported);
  EXPECT_EQ(queue.Pop(), nullptr);
  EXPECT_EQ(queue.Push(&item), AAX_IContainer::eStatus_Success);
  EXPECT_EQ(queue.Push(nullptr), AAX_IContainer::eStatus_Unsupported);
  EXPECT_EQ(queue.Pop(), &item);
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(AtomicQueue, ClearEmptiesEverySlot) {
  AAX_CAtomicQueue<Item, 256> queue;
  auto items = MakeItems(10);
  for (auto& item : items) queue.Push(&item);
  queue.Clear();
  EXPECT_EQ(queue.Peek(), nullptr);
  EXPECT_EQ(queue.Pop(), nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(queue.Push(&items[i % 10]), AAX_IContainer::eStatus_Success);
}

// Fill levels and empty pops at every position of the ring, many times round: the indices
// fold back and the order holds.
TEST(AtomicQueue, KeepsOrderAcrossManyWrapsWithEmptyPopsBetween) {
  AAX_CAtomicQueue<Item, 256> queue;
  auto items = MakeItems(512);
  int next = 0;
  int expected = 0;
  for (int round = 0; round < 300; ++round) {
    const int burst = 1 + (round * 37) % 256;
    for (int i = 0; i < burst; ++i) {
      ASSERT_EQ(queue.Push(&items[next % 512]), AAX_IContainer::eStatus_Success);
      ++next;
    }
    while (Item* item = queue.Pop()) {
      ASSERT_EQ(item, &items[expected % 512]);
      ++expected;
    }
    ASSERT_EQ(queue.Pop(), nullptr);
  }
  EXPECT_EQ(expected, next);
}

TEST(AtomicQueue, WorksWithoutAPusherLock) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  platform_test::Fail("CreateMutexA");
  AAX_CAtomicQueue<Item, 512> queue;
  auto items = MakeItems(513);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(queue.Push(&items[i]), AAX_IContainer::eStatus_Success);
  EXPECT_EQ(queue.Push(&items[512]), AAX_IContainer::eStatus_Overflow);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(queue.Pop(), &items[i]);
}

// Several pushers and one popper: every item arrives exactly once and each pusher's items
// arrive in the order it pushed them.
TEST(AtomicQueue, SeveralPushersOnePopperLoseAndDuplicateNothing) {
  constexpr int kPushers = 4;
  constexpr int kPerPusher = 20000;
  AAX_CAtomicQueue<Item, 256> queue;
  std::vector<std::vector<Item>> items(kPushers, std::vector<Item>(kPerPusher));
  std::vector<std::thread> pushers;
  for (int p = 0; p < kPushers; ++p) {
    for (int i = 0; i < kPerPusher; ++i) items[p][i] = Item{p, i};
    pushers.emplace_back([&queue, &items, p] {
      for (int i = 0; i < kPerPusher;) {
        if (queue.Push(&items[p][i]) == AAX_IContainer::eStatus_Success) {
          ++i;
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  std::vector<int> nextOf(kPushers, 0);
  int received = 0;
  bool inOrder = true;
  while (received < kPushers * kPerPusher) {
    Item* item = queue.Pop();
    if (!item) {
      std::this_thread::yield();
      continue;
    }
    if (item->sequence != nextOf[item->producer]) inOrder = false;
    nextOf[item->producer] = item->sequence + 1;
    ++received;
  }
  for (auto& pusher : pushers) pusher.join();
  EXPECT_TRUE(inOrder);
  for (int p = 0; p < kPushers; ++p) EXPECT_EQ(nextOf[p], kPerPusher);
  EXPECT_EQ(queue.Pop(), nullptr);
}

}  // namespace
