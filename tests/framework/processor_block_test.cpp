// Per-block work of the processor: block size changes, attaching float and double host
// buffers, processing and converting back, and host blocks longer than the block size.
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IPluginProcessor.h"
#include "framework/SampleConversion.h"
#include "TestSupport.h"
#include "processor_test_support.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;
using plugfw_test::Ramp;
using plugfw_test::TestProcessor;

// Tests call this before attaching, because an output that is not connected takes no host buffer.
// The counts come from the processor, so it fits whatever I/O string the test chose.
void ConnectAll(IPluginProcessor& processor) {
  processor.SetChannelConnections(kInputDirection, 0, processor.NChannels(kInputDirection), true);
  processor.SetChannelConnections(kOutputDirection, 0, processor.NChannels(kOutputDirection),
                                  true);
}

// Each entry in calls is one block the processor was asked to run, so the list shows how a host
// block was split: 1000 frames at block size 256 give {256, 256, 256, 232}.
std::vector<int> CallLengths(const TestProcessor& processor) {
  std::vector<int> lengths;
  for (const TestProcessor::Call& call : processor.calls) lengths.push_back(call.nFrames);
  return lengths;
}

// Fills the scratch buffer of an unconnected output through its slot.
void FillOutputScratch(TestProcessor& processor, int channel, double value) {
  // Disconnecting makes the channel's slot point at its scratch buffer, so the pointer read next
  // is scratch memory. The block size has to be set first: at size 0 the loop writes nothing.
  processor.SetChannelConnections(kOutputDirection, channel, 1, false);
  double* scratch = processor.GetChannelPointers(kOutputDirection)[channel];
  for (int i = 0; i < processor.GetBlockSize(); ++i) scratch[i] = value + i;
}

TEST(ProcessorBlockSize, SameSizeKeepsTheScratchBuffers) {
  TestProcessor processor("1-1");
  ASSERT_TRUE(processor.SetBlockSize(64));
  FillOutputScratch(processor, 0, 5.0);
  EXPECT_TRUE(processor.SetBlockSize(64));
  // Frame 10 of the ramp is 5.0 + 10 = 15.0. A call that cleared or replaced the buffer at an
  // unchanged size would lose it.
  EXPECT_EQ(processor.GetChannelData(kOutputDirection, 0)->scratch.Get()[10], 15.0);
}

TEST(ProcessorBlockSize, NewSizeResizesAndZeroesEveryScratchBuffer) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.SetBlockSize(64));
  FillOutputScratch(processor, 1, 5.0);
  // The sizes grow, shrink, drop to zero and grow again from nothing, so stale samples would show
  // after a shrink as well as after a growth.
  for (int size : {1000, 16, 0, 300}) {
    ASSERT_TRUE(processor.SetBlockSize(size));
    EXPECT_EQ(processor.GetBlockSize(), size);
    for (ChannelDirection direction : {kInputDirection, kOutputDirection}) {
      for (int c = 0; c < 2; ++c) {
        const ChannelData& channel = *processor.GetChannelData(direction, c);
        ASSERT_EQ(channel.scratch.GetSize(), size);
        for (int i = 0; i < size; ++i) ASSERT_EQ(channel.scratch.Get()[i], 0.0);
      }
    }
    // The unconnected channel's slot follows its scratch buffer.
    const ChannelData& unconnected = *processor.GetChannelData(kOutputDirection, 1);
    // The slot is a plain pointer into the scratch storage, which a resize may move. It has to be
    // set again after each resize, or processing would write through the old address.
    EXPECT_EQ(*unconnected.slot, unconnected.scratch.Get()) << size;
  }
}

// A resize is all or nothing: if one channel's buffer cannot be had, no channel may keep the new
// size, since processing relies on all scratch buffers being as long as the block size.
TEST(ProcessorBlockSize, FailedResizeLeavesEverythingAsItWas) {
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.SetBlockSize(64));
  FillOutputScratch(processor, 0, 3.0);
  const double* before = processor.GetChannelData(kOutputDirection, 0)->scratch.Get();

  {
    // The braces end the guard's life here, before the vectors further down need memory of their
    // own.
    FailAllocations fail(2);
    EXPECT_FALSE(processor.SetBlockSize(100000));
  }
  // INT_MAX / 4 is 536,870,911 samples. At 8 bytes per double that is 4,294,967,288 bytes, more
  // than a 32-bit signed byte count holds, and the size is refused with no guard active.
  EXPECT_FALSE(processor.SetBlockSize(INT_MAX / 4));
  EXPECT_FALSE(processor.SetBlockSize(-1));

  EXPECT_EQ(processor.GetBlockSize(), 64);
  for (ChannelDirection direction : {kInputDirection, kOutputDirection}) {
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(processor.GetChannelData(direction, c)->scratch.GetSize(), 64);
    }
  }
  const ChannelData& filled = *processor.GetChannelData(kOutputDirection, 0);
  // The same address as before means the old storage was kept, not released and filled again with
  // equal values.
  EXPECT_EQ(filled.scratch.Get(), before);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(filled.scratch.Get()[i], 3.0 + i);

  // Blocks of the old size still run.
  processor.useGain = true;
  processor.gain = 2.0;
  ConnectAll(processor);
  std::vector<float> in = Ramp(64);
  std::vector<float> out(64, 0.0f);
  // Both channels share one input and one output array. That is harmless here, since both write
  // the same doubled samples.
  float* ins[] = {in.data(), in.data()};
  float* outs[] = {out.data(), out.data()};
  processor.AttachBuffers(kInputDirection, 0, 2, ins, 64);
  processor.AttachBuffers(kOutputDirection, 0, 2, outs, 64);
  processor.ProcessAttachedBuffers(64);
  // Exact comparison works because widening float to double loses nothing and doubling a binary
  // floating-point value does not round.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], 2.0f * in[i]);
}

// No process call is made: attaching alone has to fill the scratch buffer, so a host must have
// written its input before it attaches.
TEST(ProcessorBuffers, FloatInputsAreConvertedAtAttachTime) {
  TestProcessor processor("1-1");
  processor.SetBlockSize(32);
  ConnectAll(processor);
  std::vector<float> in(32);
  for (int i = 0; i < 32; ++i) in[i] = 0.1f * static_cast<float>(i) - 1.3f;
  float* ins[] = {in.data()};
  processor.AttachBuffers(kInputDirection, 0, 1, ins, 32);
  const ChannelData& channel = *processor.GetChannelData(kInputDirection, 0);
  EXPECT_EQ(*channel.slot, channel.scratch.Get());
  // The host pointer is kept beside the converted copy; the slot itself can't hold it, because
  // slots point at doubles.
  EXPECT_EQ(channel.hostFloat, in.data());
  for (int i = 0; i < 32; ++i) ASSERT_EQ(channel.scratch.Get()[i], static_cast<double>(in[i]));
}

TEST(ProcessorBuffers, OnlyConnectedOutputsTakeHostBuffersAndAreConverted) {
  TestProcessor processor("2-2");
  processor.useGain = true;
  processor.gain = 2.0;
  processor.SetBlockSize(64);
  processor.SetChannelConnections(kInputDirection, 0, 2, true);
  processor.SetChannelConnections(kOutputDirection, 0, 2, false);
  processor.SetChannelConnections(kOutputDirection, 1, 1, true);

  // The two ramps differ, so a result taken from the wrong input channel would not match.
  std::vector<float> left = Ramp(64, 1.0f);
  std::vector<float> right = Ramp(64, -20.0f);
  std::vector<float> hostOut(64, 9.0f);
  std::vector<float> untouched(64, 9.0f);
  float* ins[] = {left.data(), right.data()};
  float* outs[] = {hostOut.data(), untouched.data()};
  processor.AttachBuffers(kInputDirection, 0, 2, ins, 64);
  processor.AttachBuffers(kOutputDirection, 0, 2, outs, 64);
  processor.ProcessAttachedBuffers(64);

  ASSERT_EQ(CallLengths(processor), std::vector<int>{64});
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(hostOut[i], 2.0f * right[i]) << i;  // the connected output 1 took the first buffer
    // One connected output uses up one host pointer. The second pointer is left over, and its 9.0
    // fill must survive.
    ASSERT_EQ(untouched[i], 9.0f);
  }
  // The unconnected output was processed in its scratch buffer.
  const ChannelData& scratchOutput = *processor.GetChannelData(kOutputDirection, 0);
  // A null host pointer marks a channel that has nothing to convert back after processing.
  EXPECT_EQ(scratchOutput.hostFloat, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(scratchOutput.scratch.Get()[i], 2.0 * left[i]);
}

TEST(ProcessorBuffers, DoubleBuffersAreUsedInPlace) {
  TestProcessor processor("2-2");
  processor.useGain = true;
  processor.gain = 0.5;
  processor.SetBlockSize(256);
  ConnectAll(processor);

  const int frames = 1000;  // longer than the block size: no scratch buffer is involved
  std::vector<double> in0(frames), in1(frames), out0(frames, 7.0), out1(frames, 7.0);
  for (int i = 0; i < frames; ++i) {
    in0[i] = i;
    in1[i] = -i;
  }
  double* ins[] = {in0.data(), in1.data()};
  double* outs[] = {out0.data(), out1.data()};
  processor.AttachBuffersDouble(kInputDirection, 0, 2, ins);
  processor.AttachBuffersDouble(kOutputDirection, 0, 2, outs);
  processor.ProcessAttachedBuffersDouble(frames);

  // One call covers all 1000 frames although the block size is 256: with every channel connected
  // to a double buffer, the scratch length sets no limit.
  ASSERT_EQ(CallLengths(processor), std::vector<int>{frames});
  EXPECT_EQ(processor.calls[0].firstInput, in0.data());
  EXPECT_EQ(processor.calls[0].firstOutput, out0.data());
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(out0[i], 0.5 * i);
    ASSERT_EQ(out1[i], -0.5 * i);
  }
}

struct LongBlockCase {
  const char* what;
  bool inPlace;
  bool accumulate;
};

TEST(ProcessorBuffers, LongFloatBlocksRunInPiecesOfTheBlockSize) {
  const LongBlockCase cases[] = {
      {"separate buffers", false, false},
      {"in-place buffers", true, false},
      {"accumulating", false, true},
  };
  // Each case gets a new processor, so the recorded calls and attached buffers of one case can't
  // reach the next.
  for (const LongBlockCase& c : cases) {
    TestProcessor processor("1-1");
    processor.useGain = true;
    processor.gain = 2.0;
    processor.SetBlockSize(256);
    ConnectAll(processor);

    const int frames = 1000;
    // The expected values need their own copy of the signal, because the in-place case overwrites
    // the input with the output.
    const std::vector<float> signal = Ramp(frames);
    std::vector<float> in = signal;
    // The 1.0 fill tells the two modes apart: accumulating must give 1 + 2 * signal, while the
    // replacing call must leave no trace of it.
    std::vector<float> separate(frames, 1.0f);
    float* out = c.inPlace ? in.data() : separate.data();
    float* ins[] = {in.data()};
    float* outs[] = {out};
    // 1000 frames don't fit a 256-sample scratch buffer, so attaching can't convert them all.
    // Later pieces are converted during processing, and in place each piece must be read before
    // its output is written over it.
    processor.AttachBuffers(kInputDirection, 0, 1, ins, frames);
    processor.AttachBuffers(kOutputDirection, 0, 1, outs, frames);
    if (c.accumulate) {
      processor.ProcessAttachedBuffersAccumulating(frames);
    } else {
      processor.ProcessAttachedBuffers(frames);
    }

    // Three full pieces cover 768 frames, and 1000 - 768 = 232 remain for the last.
    EXPECT_EQ(CallLengths(processor), (std::vector<int>{256, 256, 256, 232})) << c.what;
    for (int i = 0; i < frames; ++i) {
      const float expected = (c.accumulate ? 1.0f : 0.0f) + 2.0f * signal[i];
      ASSERT_EQ(out[i], expected) << c.what << " frame " << i;
    }
  }
}

// One unconnected output is enough to force the split: it is rendered into a scratch buffer of 256
// samples, so no call may be longer, even though the other channels use host memory.
TEST(ProcessorBuffers, LongDoubleBlockWithAScratchChannelRunsInPieces) {
  TestProcessor processor("1-2");
  processor.useGain = true;
  processor.gain = 3.0;
  processor.SetBlockSize(256);
  processor.SetChannelConnections(kInputDirection, 0, 1, true);
  processor.SetChannelConnections(kOutputDirection, 0, 1, true);
  processor.SetChannelConnections(kOutputDirection, 1, 1, false);

  const int frames = 600;
  std::vector<double> in(frames), out(frames, 0.0);
  for (int i = 0; i < frames; ++i) in[i] = i + 1;
  double* ins[] = {in.data()};
  double* outs[] = {out.data()};
  processor.AttachBuffersDouble(kInputDirection, 0, 1, ins);
  // The 2 counts processor outputs, not host pointers. Output 1 is unconnected and takes none, so
  // one entry is enough.
  processor.AttachBuffersDouble(kOutputDirection, 0, 2, outs);
  processor.ProcessAttachedBuffersDouble(frames);

  EXPECT_EQ(CallLengths(processor), (std::vector<int>{256, 256, 88}));
  EXPECT_EQ(processor.calls[1].firstInput, in.data() + 256);  // host buffers in place
  for (int i = 0; i < frames; ++i) ASSERT_EQ(out[i], 3.0 * (i + 1));
  // The slots point where the wrapper put them again.
  EXPECT_EQ(processor.GetChannelPointers(kInputDirection)[0], in.data());
  // The slots move forward with each piece. Without the reset they would stay at the start of the
  // last one, frame 512, and a later call on the same buffers would begin there.
  EXPECT_EQ(processor.GetChannelPointers(kOutputDirection)[0], out.data());
}

// SetBlockSize is never called, so there is no scratch memory to convert into. The processor is
// not run, and the output is zeroed instead of keeping its old 5.0 samples.
TEST(ProcessorBuffers, BlockWithoutScratchBuffersWritesSilence) {
  TestProcessor processor("1-1");
  ConnectAll(processor);
  std::vector<float> in = Ramp(64);
  std::vector<float> out(64, 5.0f);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  processor.AttachBuffers(kInputDirection, 0, 1, ins, 64);
  processor.AttachBuffers(kOutputDirection, 0, 1, outs, 64);
  processor.ProcessAttachedBuffers(64);
  EXPECT_TRUE(processor.calls.empty());
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
}

// With useGain left alone the base class does the work: output 0 copies input 0, and output 1,
// which has no input to copy, is cleared of its 9.0 fill.
TEST(ProcessorBuffers, BaseProcessBlockCopiesAndZeroesExtraOutputs) {
  TestProcessor processor("1-2");
  processor.SetBlockSize(32);
  ConnectAll(processor);
  std::vector<float> in = Ramp(32);
  std::vector<float> out0(32, 9.0f), out1(32, 9.0f);
  float* ins[] = {in.data()};
  float* outs[] = {out0.data(), out1.data()};
  processor.AttachBuffers(kInputDirection, 0, 1, ins, 32);
  processor.AttachBuffers(kOutputDirection, 0, 2, outs, 32);
  processor.ProcessAttachedBuffers(32);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(out0[i], in[i]);
    ASSERT_EQ(out1[i], 0.0f);
  }
}

TEST(SampleConversion, ConvertsElementWise) {
  // 3.0e38f lies close to the largest float. Comparing -0.0f only checks its value, since -0.0 ==
  // 0.0 holds.
  const float floats[] = {0.0f, -1.5f, 0.1f, 3.0e38f, -0.0f};
  double doubles[5] = {};
  ConvertFloatToDouble(doubles, floats, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(doubles[i], static_cast<double>(floats[i]));

  // 0.1 rounds to the nearest float, 1e300 is beyond the float range and becomes infinity, and
  // 1e-300 is below the smallest subnormal float and becomes zero.
  const double wide[] = {0.1, -2.75, 1e300, 1e-300};
  float narrow[4] = {};
  ConvertDoubleToFloat(narrow, wide, 4);
  EXPECT_EQ(narrow[0], 0.1f);
  EXPECT_EQ(narrow[1], -2.75f);
  EXPECT_TRUE(std::isinf(narrow[2]));
  EXPECT_EQ(narrow[3], 0.0f);

  // A count of zero or less must write nothing, so the 7.0 values stay.
  for (int count : {0, -4}) {
    float target[2] = {7.0f, 7.0f};
    ConvertDoubleToFloat(target, wide, count);
    EXPECT_EQ(target[0], 7.0f);
    double other[2] = {7.0, 7.0};
    ConvertFloatToDouble(other, floats, count);
    EXPECT_EQ(other[0], 7.0);
  }
}

}  // namespace
}  // namespace plugfw
