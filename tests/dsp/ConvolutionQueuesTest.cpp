/*
 * Checks two byte queues and an impulse buffer against plain vectors that hold the expected
 * samples. The queues take sizes and offsets in bytes, hence the factors of 8 for doubles, while
 * ImpulseResponse lengths count samples. Tests of failing memory arm a shared count of allocation
 * failures and set it back to 0 before they end, so leftovers cannot reach later code. After a
 * failed add the queues must keep their pending data, whereas a failed impulse resize must leave
 * both channels empty.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "dsp/BlockQueue.h"
#include "dsp/FftConvolver.h"
#include "dsp/SampleQueue.h"
#include "framework/HeapAllocation.h"

namespace {

// Consecutive whole numbers make every sample distinct, so a lost, repeated or misplaced one shows
// up, and they compare exactly as doubles.
std::vector<double> Ramp(int count, double start) {
  std::vector<double> v(static_cast<size_t>(count));
  std::iota(v.begin(), v.end(), start);
  return v;
}

// Copies the unread samples without consuming them. A drained queue hands out a null pointer,
// which becomes an empty vector here.
std::vector<double> Read(const SampleQueue& queue) {
  const double* data = static_cast<const double*>(queue.GetData());
  const int count = queue.GetAvailable() / static_cast<int>(sizeof(double));
  return data ? std::vector<double>(data, data + count) : std::vector<double>();
}

// ---------------------------------------------------------------------------------
// SampleQueue

TEST(ConvolutionSampleQueue, ReadsBackInOrderAcrossCompaction) {
  SampleQueue queue;
  std::vector<double> expected;
  double next = 0;
  for (int round = 0; round < 50; ++round) {
    const int add = 37 + round % 11;
    const std::vector<double> values = Ramp(add, next);
    next += add;
    queue.Add(add * 8, values.data());
    expected.insert(expected.end(), values.begin(), values.end());
    // Adds cycle through 37 to 47 samples and takes through 30 to 42, with different periods, so
    // the backlog grows and shrinks: round 0 leaves 7 samples, while round 11 adds 37 and takes
    // 41. The backlog always covers the take, which the erase below relies on.
    const int take = 30 + round % 13;
    queue.Advance(take * 8);
    expected.erase(expected.begin(), expected.begin() + take);
    ASSERT_EQ(Read(queue), expected) << "round " << round;
  }
}

TEST(ConvolutionSampleQueue, NullDataAddsZerosAndAdvanceIsClamped) {
  SampleQueue queue;
  const std::vector<double> values = {1, 2, 3};
  queue.Add(24, values.data());
  double* zeros = static_cast<double*>(queue.Add(16, nullptr));
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(Read(queue), (std::vector<double>{1, 2, 3, 0, 0}));
  // A negative advance must change nothing, so all 5 samples (40 bytes) stay unread.
  queue.Advance(-100);
  EXPECT_EQ(queue.GetAvailable(), 40);
  queue.Advance(1000);
  EXPECT_EQ(queue.GetAvailable(), 0);
  EXPECT_EQ(queue.GetData(), nullptr);
  // Null is also the result of a zero-byte add, even with valid data, so null alone does not mean
  // that memory ran out.
  EXPECT_EQ(queue.Add(0, values.data()), nullptr);
}

TEST(ConvolutionSampleQueue, FailedGrowthAddsNothing) {
  SampleQueue queue;
  const std::vector<double> values = Ramp(10, 1);
  queue.Add(80, values.data());
  const std::vector<double> big(100000, 5.0);
  plugfw::heap::FailNextAllocations(2);
  EXPECT_EQ(queue.Add(static_cast<int>(big.size() * 8), big.data()), nullptr);
  plugfw::heap::FailNextAllocations(0);
  EXPECT_EQ(Read(queue), values);
}

// ---------------------------------------------------------------------------------
// BlockQueue

TEST(ConvolutionBlockQueue, CopiesOutAcrossBlocksWithSkip) {
  BlockQueue queue;
  // Chunks that do not fit the remaining room start new blocks.
  std::vector<double> all;
  for (int chunk = 0; chunk < 5; ++chunk) {
    const std::vector<double> values = Ramp(3000, chunk * 3000.0);
    ASSERT_NE(queue.Add(values.data(), static_cast<int>(values.size() * 8)), nullptr);
    all.insert(all.end(), values.begin(), values.end());
  }
  EXPECT_EQ(queue.GetAvailable(), static_cast<int>(all.size() * 8));
  std::vector<double> out(4000);
  EXPECT_EQ(queue.CopyOut(7000 * 8, out.data(), 4000 * 8), 4000 * 8);
  EXPECT_EQ(out, std::vector<double>(all.begin() + 7000, all.begin() + 11000));
  // CopyOut consumes nothing; only Advance moves the read position, and the skip counts from
  // there. Of 15000 samples 7000 remain, so skipping 6000 below leaves 1000 to copy.
  queue.Advance(8000 * 8);
  EXPECT_EQ(queue.CopyOut(0, out.data(), 4000 * 8), 4000 * 8);
  EXPECT_EQ(out, std::vector<double>(all.begin() + 8000, all.begin() + 12000));
  // Asking past the end copies what there is.
  EXPECT_EQ(queue.CopyOut(6000 * 8, out.data(), 4000 * 8), 1000 * 8);
}

// Peek hands out the unread bytes in place only where they lie in one block.
TEST(ConvolutionBlockQueue, PeekReadsInPlaceWithinOneBlockOnly) {
  BlockQueue queue;
  std::vector<double> all;
  for (int chunk = 0; chunk < 3; ++chunk) {
    const std::vector<double> values = Ramp(3000, chunk * 3000.0);
    ASSERT_NE(queue.Add(values.data(), static_cast<int>(values.size() * 8)), nullptr);
    all.insert(all.end(), values.begin(), values.end());
  }
  // Blocks: samples 0..5999 and 6000..8999.
  const double* first = static_cast<const double*>(queue.Peek(6000 * 8));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::vector<double>(first, first + 6000), std::vector<double>(all.begin(), all.begin() + 6000));
  // One sample more than the first block holds would need bytes from two blocks.
  EXPECT_EQ(queue.Peek(6001 * 8), nullptr);
  queue.Advance(5000 * 8);
  // Only 1000 samples are left in the first block, so 1001 straddle the boundary although 4000 are
  // unread.
  EXPECT_EQ(queue.Peek(1001 * 8), nullptr);
  // Using up the first block exactly makes the second one the front, and its 3000 samples can then
  // be read in place.
  queue.Advance(1000 * 8);
  const double* second = static_cast<const double*>(queue.Peek(3000 * 8));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::vector<double>(second, second + 3000), std::vector<double>(all.begin() + 6000, all.end()));
  for (int bytes : {0, -8, 3001 * 8}) EXPECT_EQ(queue.Peek(bytes), nullptr) << bytes;
  queue.Advance(3000 * 8);
  EXPECT_EQ(queue.Peek(8), nullptr);
}

TEST(ConvolutionBlockQueue, ZerosForNullDataAndNothingForEmptyAdds) {
  BlockQueue queue;
  EXPECT_EQ(queue.Add(nullptr, 0), nullptr);
  EXPECT_EQ(queue.Add(nullptr, -8), nullptr);
  ASSERT_NE(queue.Add(nullptr, 24), nullptr);
  // Starting from ones shows that the zeros were really copied out.
  double out[3] = {1, 1, 1};
  EXPECT_EQ(queue.CopyOut(0, out, 24), 24);
  EXPECT_EQ(out[0] + out[1] + out[2], 0.0);
}

TEST(ConvolutionBlockQueue, SteadyUseReusesSpareBlocksWithoutAllocating) {
  BlockQueue queue;
  const std::vector<double> block = Ramp(4096, 0);
  const int bytes = static_cast<int>(block.size() * 8);
  // Each add is followed by an advance of the same size, so the queue is empty after every step
  // and its blocks can be reused.
  auto cycle = [&] {
    for (int i = 0; i < 20; ++i) {
      if (!queue.Add(block.data(), bytes)) return false;
      queue.Advance(bytes);
    }
    return true;
  };
  ASSERT_TRUE(cycle());
  plugfw::heap::FailNextAllocations(1000);
  EXPECT_TRUE(cycle());
  // The untouched count proves that the second cycle did not even attempt an allocation, which
  // successful adds alone would not show.
  EXPECT_EQ(plugfw::heap::PendingAllocationFailures(), 1000);
  plugfw::heap::FailNextAllocations(0);
}

TEST(ConvolutionBlockQueue, FailedAllocationLeavesThePendingBytes) {
  BlockQueue queue;
  const std::vector<double> values = Ramp(100, 0);
  queue.Add(values.data(), 800);
  plugfw::heap::FailNextAllocations(1);
  const std::vector<double> big(10000, 1.0);
  EXPECT_EQ(queue.Add(big.data(), 80000), nullptr);
  plugfw::heap::FailNextAllocations(0);
  EXPECT_EQ(queue.GetAvailable(), 800);
  std::vector<double> out(100);
  EXPECT_EQ(queue.CopyOut(0, out.data(), 800), 800);
  EXPECT_EQ(out, values);
}

TEST(ConvolutionBlockQueue, ClearEmptiesAndAdvancePastTheEndStartsOver) {
  BlockQueue queue;
  const std::vector<double> values = Ramp(100, 0);
  queue.Add(values.data(), 800);
  // The advance stops at the 800 bytes present. The surplus 4200 is not held against the next add,
  // which reads back from its first sample.
  queue.Advance(5000);
  EXPECT_EQ(queue.GetAvailable(), 0);
  queue.Add(values.data(), 800);
  std::vector<double> out(100);
  EXPECT_EQ(queue.CopyOut(0, out.data(), 800), 800);
  EXPECT_EQ(out, values);
  queue.Clear();
  EXPECT_EQ(queue.GetAvailable(), 0);
  EXPECT_EQ(queue.CopyOut(0, out.data(), 800), 0);
}

// ---------------------------------------------------------------------------------
// ImpulseResponse

TEST(ConvolutionImpulseResponse, ChannelCountIsClampedAndNewChannelsCopyChannelZero) {
  ImpulseResponse impulse;
  EXPECT_EQ(impulse.GetChannelCount(), 1);
  EXPECT_EQ(impulse.GetSampleRate(), 44100.0);
  ASSERT_EQ(impulse.SetLength(4), 4);
  for (int i = 0; i < 4; ++i) impulse.GetChannel(0)[i] = i + 1.0;
  // The request for 3 is clamped to 2, and the new channel starts with the samples of channel 0.
  impulse.SetChannelCount(3);
  ASSERT_EQ(impulse.GetChannelCount(), 2);
  EXPECT_EQ(std::vector<double>(impulse.GetChannel(1), impulse.GetChannel(1) + 4), (std::vector<double>{1, 2, 3, 4}));
  impulse.SetChannelCount(0);
  EXPECT_EQ(impulse.GetChannelCount(), 1);
  EXPECT_EQ(impulse.GetChannel(1), nullptr);
  EXPECT_EQ(impulse.GetChannelLength(1), 0);
}

TEST(ConvolutionImpulseResponse, GrowingZeroesTheNewSamples) {
  ImpulseResponse impulse;
  impulse.SetChannelCount(2);
  impulse.SetLength(2);
  // Only channel 1 gets the 7, so the check after growing shows that it keeps its own samples
  // rather than copying channel 0 again.
  impulse.GetChannel(1)[1] = 7;
  ASSERT_EQ(impulse.SetLength(5), 5);
  EXPECT_EQ(std::vector<double>(impulse.GetChannel(1), impulse.GetChannel(1) + 5), (std::vector<double>{0, 7, 0, 0, 0}));
  EXPECT_EQ(impulse.GetChannelLength(1), 5);
}

TEST(ConvolutionImpulseResponse, FailedResizeFreesBothChannels) {
  ImpulseResponse impulse;
  impulse.SetChannelCount(2);
  impulse.SetLength(8);
  plugfw::heap::FailNextAllocations(4);
  // A failed resize returns 0 rather than the old length 8, and the old samples are gone, so
  // callers must go by the returned length.
  EXPECT_EQ(impulse.SetLength(100000), 0);
  plugfw::heap::FailNextAllocations(0);
  EXPECT_EQ(impulse.GetLength(), 0);
  EXPECT_EQ(impulse.GetChannelLength(1), 0);
}

}  // namespace
