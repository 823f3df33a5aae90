// The bypass path: inputs to outputs through the latency delay line, in float and double
// host buffers, with latency changes and failures.
#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IPluginProcessor.h"
#include "framework/LatencyDelayLine.h"
#include "TestSupport.h"
#include "processor_test_support.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;
using plugfw_test::Ramp;
using plugfw_test::TestProcessor;

// Runs a stereo float signal through the bypass path in host blocks of blockFrames and
// returns what the host got on each channel.
std::vector<std::vector<float>> BypassFloat(TestProcessor& processor,
                                            const std::vector<std::vector<float>>& inputs,
                                            int blockFrames, bool inPlace = false) {
  const int nIn = static_cast<int>(inputs.size());
  // The output count comes from the processor and may exceed the number of inputs, as with "1-2".
  const int nOut = processor.NChannels(kOutputDirection);
  const int total = static_cast<int>(inputs[0].size());
  std::vector<std::vector<float>> in = inputs;
  // The 7.0 fill makes a frame that the bypass path failed to write visible as neither silence nor
  // input.
  std::vector<std::vector<float>> out(nOut, std::vector<float>(total, 7.0f));
  if (inPlace) {
    // In place, the output array carries the input. Only channels that exist in both directions
    // can share memory, hence both limits.
    for (int c = 0; c < nIn && c < nOut; ++c) out[c] = in[c];
  }
  for (int start = 0; start < total; start += blockFrames) {
    // The last block takes what is left: 2000 frames in blocks of 700 run as 700, 700 and 600.
    const int frames = std::min(blockFrames, total - start);
    std::vector<float*> ins, outs;
    for (int c = 0; c < nIn; ++c) {
      // Input and output then get the same address at the same offset, so the path must read a
      // frame before it writes that frame.
      ins.push_back((inPlace && c < nOut ? out[c] : in[c]).data() + start);
    }
    for (int c = 0; c < nOut; ++c) outs.push_back(out[c].data() + start);
    // Connections come before attaching, because attaching skips unconnected outputs. Float inputs
    // are converted as they are attached, so they have to be attached again for each block, before
    // the copy.
    processor.SetChannelConnections(kInputDirection, 0, nIn, true);
    processor.SetChannelConnections(kOutputDirection, 0, nOut, true);
    processor.AttachBuffers(kInputDirection, 0, nIn, ins.data(), frames);
    processor.AttachBuffers(kOutputDirection, 0, nOut, outs.data(), frames);
    processor.CopyInputsToOutputs(frames);
  }
  return out;
}

// The channels carry different ramps, so swapped or mixed delay lines would not compare equal.
std::vector<std::vector<float>> StereoRamps(int frames) {
  return {Ramp(frames, 1.0f), Ramp(frames, -500.0f)};
}

// Output n of each channel is input n - latency, zero before that.
void ExpectDelayed(const std::vector<std::vector<float>>& in,
                   const std::vector<std::vector<float>>& out, int latency) {
  // The loop runs over the inputs, so extra outputs have to be checked by the caller, and out must
  // have at least as many channels as in.
  for (size_t c = 0; c < in.size(); ++c) {
    for (size_t n = 0; n < in[c].size(); ++n) {
      // At latency 128, frame 127 must be zero and frame 128 must be the first input sample. The
      // subtraction happens only from n = latency on, so the unsigned index can't wrap below zero.
      const float expected = static_cast<int>(n) < latency ? 0.0f : in[c][n - latency];
      ASSERT_EQ(out[c][n], expected) << "channel " << c << " frame " << n;
    }
  }
}

// The host block may be shorter or longer than the block size, and the latency may exceed the
// block size too, as with 300 against 256.
struct DelayCase {
  const char* what;
  int latency;
  int blockSize;
  int hostBlock;
  bool inPlace;
};

TEST(ProcessorBypass, FloatBypassIsSampleExact) {
  const DelayCase cases[] = {
      {"latency 128", 128, 512, 200, false},
      {"latency 0 copies in the same block", 0, 512, 200, false},
      {"latency 128, in place", 128, 512, 200, true},
      {"latency 128, host blocks longer than the block size", 128, 256, 1000, false},
      {"latency 300, long in-place host blocks", 300, 256, 700, true},
      {"latency 0, long host blocks", 0, 100, 333, false},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestProcessor processor("1-1 2-2");
    // The line is created empty and gets its length from SetLatency. It has to exist first:
    // without one, the bypass path copies the input undelayed.
    ASSERT_TRUE(processor.CreateLatencyDelayLine(0));
    ASSERT_TRUE(processor.SetBlockSize(c.blockSize));
    processor.SetLatency(c.latency);
    // 2000 frames take several host blocks in each case, so the delay must carry over from one
    // call to the next.
    const auto in = StereoRamps(2000);
    ExpectDelayed(in, BypassFloat(processor, in, c.hostBlock, c.inPlace), c.latency);
  }
}

TEST(ProcessorBypass, DoubleBypassUsesHostBuffersInPlace) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(128));
  processor.SetLatency(128);
  processor.SetBlockSize(64);
  processor.SetChannelConnections(kInputDirection, 0, 2, true);
  processor.SetChannelConnections(kOutputDirection, 0, 2, true);

  const int frames = 500;
  std::vector<double> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = i + 1;
    right[i] = -(i + 1);
  }
  // The host buffers serve as input and output at once, so the originals are saved before the call
  // overwrites them.
  const std::vector<double> leftIn = left, rightIn = right;
  double* buffers[] = {left.data(), right.data()};
  processor.AttachBuffersDouble(kInputDirection, 0, 2, buffers);
  processor.AttachBuffersDouble(kOutputDirection, 0, 2, buffers);
  processor.CopyInputsToOutputsDouble(frames);
  for (int i = 0; i < frames; ++i) {
    // left[128] must be leftIn[0], which is 1. The ramps start at 1 and -1, so the first real
    // sample differs from the silence before it.
    ASSERT_EQ(left[i], i < 128 ? 0.0 : leftIn[i - 128]) << i;
    ASSERT_EQ(right[i], i < 128 ? 0.0 : rightIn[i - 128]) << i;
  }
}

TEST(ProcessorBypass, EachBypassPeriodStartsFromSilence) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(0));
  processor.SetBlockSize(512);
  processor.SetLatency(64);
  processor.SetBypassed(true);
  // The output is ignored; the run is there to leave audio in the line. After 300 frames at a
  // delay of 64 it holds input frames 236 to 299.
  BypassFloat(processor, StereoRamps(300), 300);

  // Processing in between, then bypass again: no audio of the first period comes back.
  processor.SetBypassed(false);
  processor.SetBypassed(true);
  const auto in = StereoRamps(400);
  // If the line were not cleared between the two periods, the first 64 frames here would be the
  // end of the earlier signal instead of zeros.
  ExpectDelayed(in, BypassFloat(processor, in, 128), 64);
  EXPECT_TRUE(processor.GetBypassed());
}

TEST(ProcessorBypass, LatencyChangeRestartsFromSilence) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(0));
  processor.SetBlockSize(512);
  processor.SetLatency(128);
  // This leaves frames 172 to 299 in the line, the audio that must not be heard once the length
  // changes.
  BypassFloat(processor, StereoRamps(300), 300);

  processor.SetLatency(64);
  EXPECT_EQ(processor.GetLatency(), 64);
  // The line follows the processor's latency without being created again.
  EXPECT_EQ(processor.GetLatencyDelayLine()->GetLength(), 64);
  const auto in = StereoRamps(400);
  ExpectDelayed(in, BypassFloat(processor, in, 128), 64);
}

// Output 1 has no input: after a processed block left audio in its scratch buffer, the
// bypass path must give silence there, not that audio again.
TEST(ProcessorBypass, OutputsWithoutAnInputAreZeroed) {
  // Zero latency is a case of its own, because an empty delay line writes nothing and the outputs
  // must be filled another way.
  for (int latency : {0, 128}) {
    SCOPED_TRACE(latency);
    TestProcessor processor("1-2");
    ASSERT_TRUE(processor.CreateLatencyDelayLine(latency));
    processor.SetLatency(latency);
    processor.SetBlockSize(256);

    // With useGain set, the test processor feeds the one input to both outputs, which the check on
    // right[255] confirms. Output 1 thus holds audio before the bypass starts.
    processor.useGain = true;
    std::vector<float> audio = Ramp(256, 3.0f);
    std::vector<float> left(256), right(256);
    float* ins[] = {audio.data()};
    float* outs[] = {left.data(), right.data()};
    processor.SetChannelConnections(kInputDirection, 0, 1, true);
    processor.SetChannelConnections(kOutputDirection, 0, 2, true);
    processor.AttachBuffers(kInputDirection, 0, 1, ins, 256);
    processor.AttachBuffers(kOutputDirection, 0, 2, outs, 256);
    processor.ProcessAttachedBuffers(256);
    ASSERT_EQ(right[255], audio[255]);

    const std::vector<std::vector<float>> in = {Ramp(600)};
    const auto out = BypassFloat(processor, in, 200);
    // Only output 0 has an input to be compared with; output 1 must be silent for all 600 frames,
    // over three host blocks.
    ExpectDelayed(in, {out[0]}, latency);
    for (float sample : out[1]) ASSERT_EQ(sample, 0.0f);
  }
}

TEST(ProcessorBypass, DoubleOutputsWithoutAnInputAreZeroed) {
  TestProcessor processor("1-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(16));
  processor.SetLatency(16);
  processor.SetBlockSize(64);
  processor.SetChannelConnections(kInputDirection, 0, 1, true);
  processor.SetChannelConnections(kOutputDirection, 0, 2, true);
  // A constant input of 1.0 turns the delay into a step: 16 zeros, then ones. The 7.0 in out1 must
  // be overwritten, not just left alone.
  std::vector<double> in(64, 1.0), out0(64, 7.0), out1(64, 7.0);
  double* ins[] = {in.data()};
  double* outs[] = {out0.data(), out1.data()};
  processor.AttachBuffersDouble(kInputDirection, 0, 1, ins);
  processor.AttachBuffersDouble(kOutputDirection, 0, 2, outs);
  processor.CopyInputsToOutputsDouble(64);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(out0[i], i < 16 ? 0.0 : 1.0);
    ASSERT_EQ(out1[i], 0.0);
  }
}

// The reported latency and the delay applied are separate: GetLatency gives 128, while the samples
// arrive with a delay of 0.
TEST(ProcessorBypass, WithoutADelayLineTheInputIsCopiedUndelayed) {
  TestProcessor processor("2-2");
  processor.SetBlockSize(256);
  processor.SetLatency(128);
  EXPECT_EQ(processor.GetLatency(), 128);
  const auto in = StereoRamps(500);
  ExpectDelayed(in, BypassFloat(processor, in, 256), 0);
}

TEST(ProcessorBypass, RingThatCannotGrowKeepsItsLength) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(128));
  processor.SetBlockSize(256);
  processor.SetLatency(128);
  BypassFloat(processor, StereoRamps(300), 300);

  {
    // 1 << 20 frames for two inputs would need 2,097,152 samples, far more than the 256 the ring
    // has.
    FailAllocations fail(2);
    processor.SetLatency(1 << 20);
  }
  // INT_MAX frames times two inputs does not fit an int, so this length must be refused even when
  // memory is available.
  processor.SetLatency(INT_MAX);
  const LatencyDelayLine* line = processor.GetLatencyDelayLine();
  EXPECT_EQ(line->GetLength(), 128);
  EXPECT_EQ(line->RingSize(), line->GetLength() * line->NInputs());
  // The processor reports the latency last asked for, although the line stayed at 128. Code that
  // needs the real delay has to ask the line.
  EXPECT_EQ(processor.GetLatency(), INT_MAX);

  // The line restarted from silence at its old length.
  const auto in = StereoRamps(400);
  ExpectDelayed(in, BypassFloat(processor, in, 256), 128);

  // A negative latency is ignored and leaves the earlier value in place.
  processor.SetLatency(-5);
  EXPECT_EQ(processor.GetLatency(), INT_MAX);
}

TEST(ProcessorBypass, FailedDelayLineCreationKeepsTheOldLine) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.CreateLatencyDelayLine(32));
  const LatencyDelayLine* old = processor.GetLatencyDelayLine();
  {
    // The old line may go only once the new one is complete, so the pointer taken above stays
    // valid and can still be read after the failure.
    FailAllocations fail(2);
    EXPECT_FALSE(processor.CreateLatencyDelayLine(1 << 20));
  }
  EXPECT_EQ(processor.GetLatencyDelayLine(), old);
  EXPECT_EQ(old->GetLength(), 32);
  EXPECT_FALSE(processor.CreateLatencyDelayLine(-1));
}

TEST(LatencyDelayLine, DelaysInPlaceBuffers) {
  LatencyDelayLine line(2, 2);
  ASSERT_TRUE(line.SetLength(3));
  EXPECT_EQ(line.RingSize(), 6);
  double a[] = {1, 2, 3, 4, 5};
  double b[] = {10, 20, 30, 40, 50};
  double* channels[] = {a, b};
  // Process returns the number of channels it wrote, here two; the single-channel line in a later
  // test returns 1.
  EXPECT_EQ(line.Process(channels, channels, 5), 2);
  // Frames 0 to 2 read the three zeroed cells and store 1, 2, 3. Frame 3 wraps to the first cell,
  // reads 1 and stores 4; frame 4 reads 2. The next write position is 5 mod 3 = 2.
  EXPECT_EQ(std::vector<double>(a, a + 5), (std::vector<double>{0, 0, 0, 1, 2}));
  EXPECT_EQ(std::vector<double>(b, b + 5), (std::vector<double>{0, 0, 0, 10, 20}));
  EXPECT_EQ(line.GetWritePosition(), 2);
}

TEST(LatencyDelayLine, EmptyRingOrMissingArraysWriteNothing) {
  double samples[] = {1, 2};
  double* channels[] = {samples};

  LatencyDelayLine empty(1, 1);
  // No length was set, so the ring is empty. The result 0 tells the caller that the outputs were
  // not written and that it must fill them itself.
  EXPECT_EQ(empty.Process(channels, channels, 2), 0);
  EXPECT_EQ(samples[0], 1.0);

  LatencyDelayLine noInputs(0, 2);
  // A line without inputs accepts a length, but its ring is 64 * 0 = 0 samples, so it has nothing
  // to delay either.
  EXPECT_TRUE(noInputs.SetLength(64));
  EXPECT_EQ(noInputs.RingSize(), 0);
  EXPECT_EQ(noInputs.Process(channels, channels, 2), 0);

  LatencyDelayLine line(1, 1);
  ASSERT_TRUE(line.SetLength(4));
  EXPECT_EQ(line.Process(nullptr, channels, 2), 0);
  EXPECT_EQ(line.Process(channels, nullptr, 2), 0);
  EXPECT_EQ(samples[1], 2.0);
}

}  // namespace
}  // namespace plugfw

namespace plugfw {
namespace {

TEST(LatencyDelayLine, LengthsWithinTheReservedRoomStartWithTheNextBlockWithoutAllocating) {
  LatencyDelayLine line(1, 1);
  ASSERT_TRUE(line.Reserve(64));
  ASSERT_TRUE(line.SetLength(8));
  {
    plugfw_test::FailAllocations fail(1000);
    // 64 is exactly the reserved room and must still need no allocation. Both changes come before
    // a block runs, and the later one, 3, is what counts.
    EXPECT_TRUE(line.SetLength(64));
    EXPECT_TRUE(line.SetLength(3));
  }
  EXPECT_EQ(line.GetLength(), 3);
  std::vector<double> samples = {1, 2, 3, 4, 5};
  double* channels[] = {samples.data()};
  EXPECT_EQ(line.Process(channels, channels, 5), 1);
  EXPECT_EQ(samples, (std::vector<double>{0, 0, 0, 1, 2}));
  EXPECT_FALSE(line.Reserve(-1));
}

// The UI thread changes the latency while the audio thread runs the bypass path: the
// storage never moves (AddressSanitizer would report a use after free) and every output
// block is a delayed copy of the input with silence in front. The overlap is made, not left
// to the scheduler: the UI thread changes the length until the blocks are done, and every
// few blocks the audio thread waits for a change made since its last wait.
TEST(LatencyDelayLine, LatencyChangesWhileBlocksRun) {
  constexpr int kBlocks = 2000;
  constexpr int kBlocksPerChange = 50;
  LatencyDelayLine line(2, 2);
  // 6144 is the largest length the other thread asks for, so no change needs new storage while a
  // block is reading the ring.
  ASSERT_TRUE(line.Reserve(6144));
  std::atomic<bool> done{false};
  std::atomic<bool> changed{false};
  // The lambda holds references to locals, so the thread must be joined before they go. A fatal
  // assertion before the join would return early and destroy a running std::thread, which ends the
  // program; the loop therefore collects its result in delayedCopies.
  std::thread ui([&] {
    // The lengths step through 0 to 6144 by 389, wrapping: no product to overflow however
    // long the thread runs.
    for (int length = 0; !done.load(); length = (length + 389) % 6145) {
      line.SetLength(length);
      // Set after SetLength returns, so the waiting side knows that a whole change has gone
      // through.
      changed = true;
    }
  });
  std::vector<double> left(512), right(512);
  double* channels[] = {left.data(), right.data()};
  bool delayedCopies = true;
  for (int block = 0; block < kBlocks && delayedCopies; ++block) {
    // 2000 blocks with a wait every 50 give 40 waits. The exchange takes the flag back, so each
    // wait needs a new change.
    if (block % kBlocksPerChange == 0) {
      while (!changed.exchange(false)) std::this_thread::yield();
    }
    // The last call overwrote the buffers with its output. With a constant input of 1.0, a delayed
    // copy can hold only 0.0 or 1.0 whatever the length is, so the check needs no knowledge of the
    // current one.
    std::fill(left.begin(), left.end(), 1.0);
    std::fill(right.begin(), right.end(), 1.0);
    line.Process(channels, channels, 512);
    for (double v : left) delayedCopies = delayedCopies && (v == 0.0 || v == 1.0);
  }
  // The other thread loops until it sees this flag, so the join would never return if it came
  // first.
  done = true;
  ui.join();
  EXPECT_TRUE(delayedCopies);
}

}  // namespace
}  // namespace plugfw
