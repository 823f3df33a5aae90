/*
 * Checks how HeapBuffer sizes its block, when it moves or frees it, and what it keeps when memory
 * runs out. The used size and the allocated size are tested separately, because the block is
 * usually larger than the request. Fill writes a byte pattern and HoldsPattern looks for it after
 * a resize or copy, which shows whether the contents survived. FailAllocations makes the given
 * number of allocations fail within its scope, so one failure reaches the fallback and two defeat
 * Resize. TypedBuffer is checked as a layer that counts elements instead of bytes.
 */
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "framework/HeapBuffer.h"
#include "TestSupport.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;

// Byte i becomes seed + i modulo 256, so lost or shifted contents show up. An empty buffer is left
// alone, as the loop runs over the used size.
void Fill(HeapBuffer& buffer, unsigned char seed) {
  auto* bytes = static_cast<unsigned char*>(buffer.Get());
  for (int i = 0; i < buffer.GetSize(); ++i) bytes[i] = static_cast<unsigned char>(seed + i);
}

// The count is separate from the buffer's size because only the bytes from before a growth are
// defined, such as 100 of 5000.
bool HoldsPattern(const HeapBuffer& buffer, int count, unsigned char seed) {
  const auto* bytes = static_cast<const unsigned char*>(buffer.Get());
  for (int i = 0; i < count; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed + i)) return false;
  }
  return true;
}

struct GrowthCase {
  int granularity;
  int newSize;
  int allocated;
};

TEST(HeapBuffer, GrowthFromEmptyFollowsThePolicy) {
  // The extra step is the larger of the granularity and half the size, at most 4 MB. For 20000000
  // bytes that is 4194304, giving 24194304. Rounded down to 5906 pages of 4096 this is 24190976,
  // and less 96 it is 24190880.
  const GrowthCase cases[] = {
      {4096, 10000, 12192},        // whole pages less 96 bytes
      {128, 100, 228},             // size plus the granularity
      {128, 667, 1000},            // size plus half the size
      {4096, 1, 4000},             // one page less 96
      {8192, 100, 8096},           // step truncated to pages
      {4096, 20000000, 24190880},  // step capped at 4 MB
  };
  for (const GrowthCase& c : cases) {
    HeapBuffer buffer(c.granularity);
    EXPECT_NE(buffer.Resize(c.newSize), nullptr);
    EXPECT_EQ(buffer.GetSize(), c.newSize) << c.granularity << "/" << c.newSize;
    EXPECT_EQ(buffer.GetAllocatedSize(), c.allocated) << c.granularity << "/" << c.newSize;
  }
}

TEST(HeapBuffer, ResizeToZeroFreesOnlyWithShrinking) {
  HeapBuffer kept(128);
  kept.Resize(100);
  EXPECT_EQ(kept.Resize(0, false), nullptr);
  EXPECT_EQ(kept.GetSize(), 0);
  EXPECT_EQ(kept.GetAllocatedSize(), 228);
  // Get() returns null at size 0 even while 228 bytes are still held, so a null pointer doesn't
  // mean that there is no block.
  EXPECT_EQ(kept.Get(), nullptr);

  HeapBuffer freed(128);
  freed.Resize(100);
  EXPECT_EQ(freed.Resize(0, true), nullptr);
  EXPECT_EQ(freed.GetAllocatedSize(), 0);
}

TEST(HeapBuffer, ResizeToTheUsedSizeChangesNothing) {
  HeapBuffer buffer(128);
  // 900 bytes plus half of that gives the block of 1350.
  void* data = buffer.Resize(900);
  for (bool allowShrink : {false, true}) {
    EXPECT_EQ(buffer.Resize(900, allowShrink), data);
    EXPECT_EQ(buffer.GetSize(), 900);
    EXPECT_EQ(buffer.GetAllocatedSize(), 1350);
  }
}

TEST(HeapBuffer, NegativeSizeCountsAsZero) {
  HeapBuffer buffer(128);
  buffer.Resize(10);
  EXPECT_EQ(buffer.Resize(-5, false), nullptr);
  EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(HeapBuffer, ShrinkingKeepsTheBlockAboveTheThreshold) {
  // A block of 1000 bytes with 900 in use: the threshold is min(500, 1000 - 512) = 488.
  HeapBuffer buffer(128);
  buffer.Resize(667);
  // 900 still fits into the 1000 bytes allocated for 667, so the block stays as it is.
  buffer.Resize(900, false);
  ASSERT_EQ(buffer.GetAllocatedSize(), 1000);
  Fill(buffer, 7);

  // 500 is not below 488, so the block stays although shrinking is allowed.
  buffer.Resize(500, true);
  EXPECT_EQ(buffer.GetAllocatedSize(), 1000);
  EXPECT_EQ(buffer.GetSize(), 500);

  // 400 is below 488. The new block follows the growth policy again: 400 + 200 = 600.
  buffer.Resize(400, true);
  EXPECT_EQ(buffer.GetAllocatedSize(), 600);
  EXPECT_EQ(buffer.GetSize(), 400);
  EXPECT_TRUE(HoldsPattern(buffer, 400, 7));
}

TEST(HeapBuffer, GrowthWithoutShrinkFlagNeverReallocatesDownward) {
  HeapBuffer buffer(128);
  buffer.Resize(667);
  buffer.Resize(10, false);
  EXPECT_EQ(buffer.GetAllocatedSize(), 1000);
  // The block kept at size 10 has room for 999, so growing back needs no allocation.
  buffer.Resize(999, false);
  EXPECT_EQ(buffer.GetAllocatedSize(), 1000);
}

TEST(HeapBuffer, FailedReallocationFallsBackToAFreshBlock) {
  HeapBuffer buffer(128);
  buffer.Resize(100);
  Fill(buffer, 3);
  {
    FailAllocations fail(1);  // realloc fails, malloc works
    EXPECT_NE(buffer.Resize(5000), nullptr);
  }
  EXPECT_EQ(buffer.GetSize(), 5000);
  EXPECT_EQ(buffer.GetAllocatedSize(), 7500);
  // A fresh block starts without the old contents, so the fallback has to copy the 100 used bytes
  // itself.
  EXPECT_TRUE(HoldsPattern(buffer, 100, 3));
}

// A failed Resize returns the old pointer, not null, which is null only if there was no block
// before. Callers detect the failure by comparing GetSize() with the size they asked for.
TEST(HeapBuffer, FailedAllocationKeepsBlockContentsAndSizes) {
  struct Case {
    int granularity;
    int startSize;
    int newSize;
    bool allowShrink;
  };
  const Case cases[] = {
      {128, 100, 5000, false},  // growth
      {4096, 10000, 9000000, true},
      {128, 900, 10, true},  // shrinking reallocation
      {128, 0, 50, false},   // first allocation
  };
  for (const Case& c : cases) {
    HeapBuffer buffer(c.granularity);
    buffer.Resize(c.startSize);
    Fill(buffer, 11);
    void* data = buffer.Get();
    const int allocated = buffer.GetAllocatedSize();
    {
      // Two failures cover both the reallocation and the fresh block tried after it.
      FailAllocations fail(2);
      EXPECT_EQ(buffer.Resize(c.newSize, c.allowShrink), data);
    }
    EXPECT_EQ(buffer.Get(), data);
    EXPECT_EQ(buffer.GetSize(), c.startSize);
    EXPECT_EQ(buffer.GetAllocatedSize(), allocated);
    EXPECT_TRUE(HoldsPattern(buffer, c.startSize, 11));
  }
}

TEST(HeapBuffer, SizesBeyondIntFailLikeAllocationFailures) {
  for (int granularity : {128, 4096}) {
    HeapBuffer buffer(granularity);
    buffer.Resize(64);
    Fill(buffer, 5);
    // The request itself fits an int, but the size with the extra step added does not.
    EXPECT_NE(buffer.Resize(INT_MAX), nullptr);
    EXPECT_EQ(buffer.GetSize(), 64);
    EXPECT_TRUE(HoldsPattern(buffer, 64, 5));
  }

  TypedBuffer<double> values;
  values.Resize(4);
  // The element count fits an int, but at 8 bytes each it comes to 4294967288 bytes.
  EXPECT_NE(values.Resize(INT_MAX / 4), nullptr);
  EXPECT_EQ(values.GetSize(), 4);
}

TEST(HeapBuffer, CopyFromMakesAnExactCopyOrEmpties) {
  HeapBuffer source(128);
  source.Resize(300);
  Fill(source, 21);

  HeapBuffer target(4096);
  target.Resize(10);
  target.CopyFrom(source);
  EXPECT_EQ(target.GetSize(), 300);
  EXPECT_TRUE(HoldsPattern(target, 300, 21));

  HeapBuffer failing(128);
  failing.Resize(10);
  {
    FailAllocations fail(2);
    // Unlike a failed Resize, a failed copy gives up the old contents and the block, so the target
    // never passes for a copy of the source.
    failing.CopyFrom(source);
  }
  EXPECT_EQ(failing.GetSize(), 0);
  EXPECT_EQ(failing.GetAllocatedSize(), 0);

  target.CopyFrom(target);
  EXPECT_TRUE(HoldsPattern(target, 300, 21));
}

TEST(HeapBuffer, CopyConstructorTakesTheSourceBlockSize) {
  HeapBuffer source(128);
  source.Resize(667);
  // Leaves 300 bytes in use within a block of 1000. The copy must take over the 1000, where the
  // growth policy would give 450 for 300 bytes.
  source.Resize(300, false);
  Fill(source, 9);

  HeapBuffer copy(source);
  EXPECT_EQ(copy.GetGranularity(), 128);
  EXPECT_EQ(copy.GetAllocatedSize(), 1000);
  EXPECT_EQ(copy.GetSize(), 300);
  EXPECT_TRUE(HoldsPattern(copy, 300, 9));

  // One failure is enough here, as the constructor ends up empty without a second attempt.
  FailAllocations fail(1);
  HeapBuffer failed(source);
  EXPECT_EQ(failed.GetSize(), 0);
  EXPECT_EQ(failed.Get(), nullptr);
  EXPECT_EQ(failed.GetAllocatedSize(), 0);
}

TEST(TypedBuffer, CountsElements) {
  TypedBuffer<double> values(128);
  double* data = values.Resize(10);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(values.GetSize(), 10);
  EXPECT_EQ(values.GetBuffer().GetSize(), 80);
  for (int i = 0; i < 10; ++i) data[i] = i * 0.5;

  TypedBuffer<double> copy(values);
  EXPECT_EQ(copy.GetSize(), 10);
  EXPECT_EQ(copy.GetBuffer().GetGranularity(), 128);
  EXPECT_EQ(copy.Get()[9], 4.5);

  EXPECT_EQ(values.Resize(-1), nullptr);
  EXPECT_EQ(values.GetSize(), 0);
}

}  // namespace
}  // namespace plugfw
