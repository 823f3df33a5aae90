/*
 * Exercises a growable list of pointers, a MIDI message list kept in offset order, value clamping
 * and a lock. Small helpers flatten a list into a plain vector, so that one comparison covers
 * order and length together. Tests of failed growth fill a list to its capacity first and only
 * then put a scoped allocation failure in place, which forces the next addition to ask for memory.
 * The MIDI tests move the read position by hand to split consumed entries from pending ones.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Clamp.h"
#include "framework/MidiOutputList.h"
#include "framework/Mutex.h"
#include "framework/PointerList.h"
#include "TestSupport.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;

// A null entry turns into -1, so it still takes up a place in the result.
std::vector<int> Values(const PointerList<int>& list) {
  std::vector<int> values;
  for (int i = 0; i < list.GetSize(); ++i) values.push_back(list.Get(i) ? *list.Get(i) : -1);
  return values;
}

TEST(PointerList, AddGetFindDelete) {
  int a = 1, b = 2, c = 3;
  PointerList<int> list;
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_TRUE(list.Add(&a));
  EXPECT_TRUE(list.Add(&b));
  EXPECT_TRUE(list.Add(&c));
  EXPECT_EQ(list.GetSize(), 3);
  for (int index : {-1, 3, 100}) EXPECT_EQ(list.Get(index), nullptr);
  EXPECT_EQ(list.Find(&b), 1);
  EXPECT_EQ(list.Find(nullptr), -1);

  list.Delete(1);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  // Two entries remain, so -1 and 2 lie just outside the valid range 0 to 1, and both calls leave
  // the list alone.
  list.Delete(-1);
  list.Delete(2);
  EXPECT_EQ(list.GetSize(), 2);
}

TEST(PointerList, InsertClampsTheIndex) {
  int a = 1, b = 2, c = 3, d = 4;
  PointerList<int> list;
  list.Add(&a);
  list.Add(&b);
  // -3 is clamped to the front, giving 3, 1, 2; 99 is then clamped to the current size of 3, which
  // appends.
  EXPECT_EQ(list.Insert(-3, &c), &c);
  EXPECT_EQ(list.Insert(99, &d), &d);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2, 4}));
}

TEST(PointerList, FailedGrowthStoresNothing) {
  int a = 1, b = 2;
  PointerList<int> list;
  // The first block holds 500 pointers (4096 - 96 bytes); the next entry needs a new one.
  for (int i = 0; i < 500; ++i) list.Add(&a);
  FailAllocations fail(4);
  EXPECT_FALSE(list.Add(&b));
  // Insert returns its argument even when nothing was stored, so the size and Find checks below
  // are what prove the failure.
  EXPECT_EQ(list.Insert(0, &b), &b);
  EXPECT_EQ(list.GetSize(), 500);
  EXPECT_EQ(list.Find(&b), -1);
}

int gDestroyed = 0;
void CountingDestroy(int* item) {
  ++gDestroyed;
  delete item;
}

TEST(PointerList, EmptyWithDeletionSkipsNullEntries) {
  PointerList<int> list;
  list.Add(new int(1));
  list.Add(nullptr);
  list.Add(new int(2));
  // The counter is a global because the destroy callback is a plain function; it must be reset
  // before each count.
  gDestroyed = 0;
  list.Empty(true, CountingDestroy);
  EXPECT_EQ(gDestroyed, 2);
  EXPECT_EQ(list.GetSize(), 0);

  list.Add(new int(3));
  list.Empty(true);  // plain deletion
  EXPECT_EQ(list.GetSize(), 0);

  // This int lives on the stack, so Empty must not delete it when passed false.
  int kept = 4;
  list.Add(&kept);
  list.Empty(false);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(kept, 4);
}

// Starts at the read position, so consumed entries never show up in the result.
std::vector<int> Offsets(const MidiOutputList& list) {
  std::vector<int> offsets;
  for (int i = list.GetReadPosition(); i < list.GetCount(); ++i)
    offsets.push_back(list.GetItems()[i].offset);
  return offsets;
}

// The tag goes into data1 to tell apart messages that share an offset.
MidiMessage Message(int offset, uint8_t tag) {
  MidiMessage message;
  message.offset = offset;
  message.status = 0x90;
  message.data1 = tag;
  return message;
}

TEST(MidiOutputList, KeepsOffsetOrderAndArrivalOrderForEqualOffsets) {
  MidiOutputList list(512, 512);
  // The list evolves as 5, then 3 5, then 3 5 5, then 0 3 5 5; the tags 0 and 2 show which 5
  // arrived first.
  const int offsets[] = {5, 3, 5, 0};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(list.InsertSorted(Message(offsets[i], static_cast<uint8_t>(i))));
  EXPECT_EQ(Offsets(list), (std::vector<int>{0, 3, 5, 5}));
  EXPECT_EQ(list.GetItems()[2].data1, 0);  // the first 5 stays in front
  EXPECT_EQ(list.GetItems()[3].data1, 2);
}

TEST(MidiOutputList, NeverInsertsInFrontOfTheReadPosition) {
  MidiOutputList list(8, 8);
  for (int offset : {1, 2, 3}) list.InsertSorted(Message(offset, 0));
  list.SetReadPosition(2);
  // Offset 0 would sort to the very front, but indexes 0 and 1 are already consumed, so it lands
  // at index 2, ahead of the pending 3.
  list.InsertSorted(Message(0, 9));
  EXPECT_EQ(list.GetReadPosition(), 2);
  EXPECT_EQ(Offsets(list), (std::vector<int>{0, 3}));
  EXPECT_EQ(list.GetItems()[0].offset, 1);
  EXPECT_EQ(list.GetItems()[1].offset, 2);
}

TEST(MidiOutputList, DropsConsumedEntriesBeforeGrowing) {
  MidiOutputList list(4, 4);
  for (int offset : {1, 2, 3, 4}) list.InsertSorted(Message(offset, 0));
  list.SetReadPosition(2);
  // The list is full with two entries consumed. Dropping those moves 3 and 4 to the front, resets
  // the read position to 0 and leaves room for 5 at the same capacity.
  EXPECT_TRUE(list.InsertSorted(Message(5, 0)));
  EXPECT_EQ(list.GetCapacity(), 4);
  EXPECT_EQ(list.GetReadPosition(), 0);
  EXPECT_EQ(Offsets(list), (std::vector<int>{3, 4, 5}));

  list.InsertSorted(Message(6, 0));
  EXPECT_TRUE(list.InsertSorted(Message(7, 0)));  // full, nothing consumed: grows
  EXPECT_EQ(list.GetCapacity(), 8);
  EXPECT_EQ(Offsets(list), (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST(MidiOutputList, GrowthCases) {
  struct Case {
    int capacity;
    int step;
    bool grows;
    int newCapacity;
  };
  // Growth goes to the next multiple of the step above the current capacity: 6 with step 4 becomes
  // 8, not 10. A step of 0 refuses to grow.
  const Case cases[] = {{512, 512, true, 1024}, {6, 4, true, 8}, {0, 4, true, 4}, {8, 0, false, 8}};
  for (const Case& c : cases) {
    MidiOutputList list(c.capacity, c.step);
    EXPECT_EQ(list.Grow(), c.grows);
    EXPECT_EQ(list.GetCapacity(), c.newCapacity);
  }
}

TEST(MidiOutputList, MessageIsDroppedWhenTheListCannotGrow) {
  MidiOutputList noStep(2, 0);
  noStep.InsertSorted(Message(1, 0));
  noStep.InsertSorted(Message(2, 0));
  EXPECT_FALSE(noStep.InsertSorted(Message(3, 0)));
  EXPECT_EQ(Offsets(noStep), (std::vector<int>{1, 2}));

  MidiOutputList noMemory(2, 2);
  noMemory.InsertSorted(Message(1, 0));
  noMemory.InsertSorted(Message(2, 0));
  FailAllocations fail(1);
  // Offset 0 belongs in front, so the unchanged 1, 2 below also shows that no entry was shifted
  // before the failure.
  EXPECT_FALSE(noMemory.InsertSorted(Message(0, 0)));
  EXPECT_EQ(noMemory.GetCapacity(), 2);
  EXPECT_EQ(Offsets(noMemory), (std::vector<int>{1, 2}));
}

TEST(MidiOutputList, ReserveMakesRoomInOneStepAndSetsTheGrowthStep) {
  MidiOutputList list(512, 512);
  list.InsertSorted(Message(7, 0));
  ASSERT_TRUE(list.Reserve(1 << 20, 1 << 20));
  EXPECT_EQ(list.GetCapacity(), 1 << 20);
  EXPECT_EQ(list.GetGrowthStep(), 1 << 20);
  EXPECT_EQ(Offsets(list), (std::vector<int>{7}));
  // A smaller room keeps the larger one.
  ASSERT_TRUE(list.Reserve(1024, 1024));
  EXPECT_EQ(list.GetCapacity(), 1 << 20);
  EXPECT_EQ(list.GetGrowthStep(), 1024);

  // Room that cannot be had, or no step, changes nothing.
  MidiOutputList small(4, 4);
  {
    // The inner scope ends the allocation failure early, so the second Reserve is refused for its
    // zero step alone.
    FailAllocations fail(1);
    EXPECT_FALSE(small.Reserve(4096, 4096));
  }
  EXPECT_FALSE(small.Reserve(4096, 0));
  EXPECT_EQ(small.GetCapacity(), 4);
  EXPECT_EQ(small.GetGrowthStep(), 4);
}

TEST(Clamp, Cases) {
  struct IntCase {
    int value, low, high, expected;
  };
  // In the last two cases low is above high, and the upper bound wins: 5 and -5 both give 0.
  const IntCase ints[] = {
      {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 0}, {-5, 10, 0, 0}};
  for (const IntCase& c : ints) EXPECT_EQ(Clamp(c.value, c.low, c.high), c.expected);

  EXPECT_EQ(Clamp(1.5, 0.0, 1.0), 1.0);
  EXPECT_EQ(Clamp(-0.25f, 0.0f, 1.0f), 0.0f);
  // NaN is unordered against both bounds and comes back as NaN instead of being forced to either.
  EXPECT_TRUE(std::isnan(Clamp(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0)));
  EXPECT_TRUE(std::isnan(Clamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f)));
}

TEST(Mutex, LocksNestOnOneThreadAndANullLockDoesNothing) {
  Mutex mutex;
  {
    MutexLock outer(&mutex);
    // The same thread takes the mutex a second time here; with a non-recursive lock the test would
    // hang.
    MutexLock inner(&mutex);
    MutexLock none(nullptr);
  }
  MutexLock again(&mutex);
}

}  // namespace
}  // namespace plugfw
