/*
 * Checks MultiStageConvolver against a plain direct-form convolution. A typical test loads random
 * taps into an ImpulseResponse, lets SetImpulse plan the stages, streams random input through in
 * blocks, and compares the output with Convolve by its worst difference. The plan tests read the
 * shape of the stages instead, and some channel and silence tests also read slot or partition
 * flags to see which path the engine took. The update tests swap the impulse between blocks.
 * Signals and block lengths come from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsp/MultiStageConvolver.h"
#include "tests/dsp/ConvolutionTestSupport.h"

namespace {

using convtest::Channels;
using convtest::Convolve;
using convtest::RandomBlocks;
using convtest::RandomImpulse;
using convtest::Stream;
using convtest::WorstDifference;
using ffttest::Random;

// Scaled where it is used, since rounding error grows with the impulse: usually by the sum of the
// tap magnitudes, so a sum of 50 allows 5e-11, and in two update tests by the number of taps.
constexpr double kTolerance = 1e-12;

// Each channel has a seed of its own, 17 apart, so that mixed-up channels show as a difference:
// seed 200 gives channel 0 the seed 200 and channel 1 the seed 217.
Channels RandomInput(int channels, int length, uint64_t seed) {
  Channels input;
  for (int c = 0; c < channels; ++c) input.push_back(Random(seed + 17 * static_cast<uint64_t>(c)).Signal(length));
  return input;
}

// The plug-in's use: N taps, known block size 4N, latency allowance 1, channels separate.
int SetPluginPlan(MultiStageConvolver& engine, const ImpulseResponse& impulse, int taps) {
  // After the impulse the arguments are largest FFT, known block size, length limit, offset,
  // latency allowance and keep-separate. Zero for the largest FFT or the length sets no limit. The
  // return value is the latency, or -1 when the call is refused.
  return engine.SetImpulse(impulse, 0, 4 * taps, 0, 0, 1, true);
}

// Expected shape of one stage. An FFT stage has partitions of half its FFT size, and the last may
// be partly filled: 8976 taps at FFT size 2048 make 9 partitions of 1024. A direct stage has 0
// partitions, and its fftSize is not compared.
struct StageShape {
  bool direct;
  int fftSize;
  int offset;
  int length;
  int partitions;
};

// The count is asserted first because the loop dereferences GetStage(i) for each expected entry. A
// failed ASSERT leaves only this helper, so the calling test runs on.
void ExpectStages(const MultiStageConvolver& engine, const std::vector<StageShape>& expected) {
  ASSERT_EQ(engine.GetStageCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const FftConvolver* stage = engine.GetStage(static_cast<int>(i));
    EXPECT_EQ(stage->IsDirect(), expected[i].direct) << "stage " << i;
    if (!expected[i].direct) {
      EXPECT_EQ(stage->GetFftSize(), expected[i].fftSize) << "stage " << i;
    }
    EXPECT_EQ(stage->GetImpulseOffset(), expected[i].offset) << "stage " << i;
    EXPECT_EQ(stage->GetImpulseLength(), expected[i].length) << "stage " << i;
    EXPECT_EQ(stage->GetPartitionCount(), expected[i].partitions) << "stage " << i;
  }
}

// ---------------------------------------------------------------------------------
// Stage plans

TEST(ConvolutionPlan, PluginPlanIsOneStageOfTwiceTheTapsWithLatencyN) {
  // The known block of 4N is halved to an FFT of 2N, whose partition of N holds the whole impulse.
  // For 256 taps that is block size 1024, FFT size 512, one partition and a latency of 256.
  for (int taps : {256, 512, 1024, 2048, 4096}) {
    ImpulseResponse impulse;
    convtest::Load(impulse, {RandomImpulse(taps, 1), RandomImpulse(taps, 2)});
    MultiStageConvolver engine;
    EXPECT_EQ(SetPluginPlan(engine, impulse, taps), taps);
    EXPECT_EQ(engine.Latency(), taps);
    ExpectStages(engine, {{false, 2 * taps, 0, taps, 1}});
  }
}

// The direct stage answers at once and covers the first 64 taps. Each FFT stage then starts at an
// offset equal to its own partition size (64, 256, 1024), so the time it waits for a full
// partition is covered by the taps before it. The lengths 64, 192, 768 and 8976 add up to the
// 10000 taps.
TEST(ConvolutionPlan, ZeroLatencyLongImpulseGrowsItsStages) {
  ImpulseResponse impulse;
  convtest::Load(impulse, {RandomImpulse(10000, 3)});
  MultiStageConvolver engine;
  EXPECT_EQ(engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false), 0);
  EXPECT_EQ(engine.Latency(), 0);
  ExpectStages(engine, {{true, 0, 0, 64, 0}, {false, 128, 64, 192, 3}, {false, 512, 256, 768, 3}, {false, 2048, 1024, 8976, 9}});
}

// Each row is an exact plan, so a change to the planner's rules has to be reflected here. The
// allowance picks the first FFT but is no upper bound on latency: 1000 gives 512, while 1 gives 32
// from the 64-point FFT. A known block of 1000 has no effect, as it is not a power of two. Stage
// offsets count from the start of the slice, so with offset 1000 and length 600 the first stage is
// still at 0, and 64 + 536 makes 600.
TEST(ConvolutionPlan, PlanArgumentsShapeTheStages) {
  const struct {
    const char* name;
    int taps, maxFft, knownBlock, maxLength, offset, allowance;
    int latency;
    std::vector<StageShape> stages;
  } cases[] = {
      {"default first size", 100, 0, 0, 0, 0, 1, 32, {{false, 64, 0, 100, 4}}},
      {"allowance picks the first size", 5000, 0, 0, 0, 0, 1000, 512,
       {{false, 1024, 0, 1024, 2}, {false, 2048, 1024, 3976, 4}}},
      {"block size 4N halves", 9000, 0, 1024, 0, 0, 1, 256,
       {{false, 512, 0, 512, 2}, {false, 1024, 512, 1536, 3}, {false, 4096, 2048, 6952, 4}}},
      {"block size not a power of two", 300, 0, 1000, 0, 0, 1, 32, {{false, 64, 0, 64, 2}, {false, 128, 64, 236, 4}}},
      {"largest FFT caps the tail", 5000, 64, 0, 0, 0, 1, 32,
       {{false, 64, 0, 64, 2}, {false, 128, 64, 4936, 78}}},
      {"largest FFT not a power of two", 5000, 100, 0, 0, 0, 1, 32,
       {{false, 64, 0, 64, 2}, {false, 128, 64, 4936, 78}}},
      {"offset and length limit", 5000, 0, 0, 600, 1000, 0, 0,
       {{true, 0, 0, 64, 0}, {false, 128, 64, 536, 9}}},
      {"short impulse is one direct stage", 100, 0, 0, 0, 0, 0, 0, {{true, 0, 0, 100, 0}}},
      {"empty slice still makes a stage", 100, 0, 0, 0, 100, 1, 32, {{false, 64, 0, 0, 0}}},
  };
  // Impulse and engine are created anew for each row, so no plan depends on the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImpulseResponse impulse;
    convtest::Load(impulse, {RandomImpulse(c.taps, 4)});
    MultiStageConvolver engine;
    EXPECT_EQ(engine.SetImpulse(impulse, c.maxFft, c.knownBlock, c.maxLength, c.offset, c.allowance, false), c.latency);
    EXPECT_EQ(engine.Latency(), c.latency);
    ExpectStages(engine, c.stages);
  }
}

// Both calls must return -1 before they touch anything. The plan set first differs from an empty
// engine, so the last check shows that neither call cleared the stages.
TEST(ConvolutionPlan, NegativeOffsetIsRefusedAndKeepsTheStages) {
  ImpulseResponse impulse;
  convtest::Load(impulse, {RandomImpulse(512, 5)});
  MultiStageConvolver engine;
  ASSERT_EQ(SetPluginPlan(engine, impulse, 512), 512);
  EXPECT_EQ(engine.SetImpulse(impulse, 0, 2048, 0, -1, 1, true), -1);
  EXPECT_EQ(engine.UpdateImpulse(impulse, 0, 2048, 0, -1, 1, true), -1);
  ExpectStages(engine, {{false, 1024, 0, 512, 1}});
}

// ---------------------------------------------------------------------------------
// Streaming accuracy

TEST(ConvolutionStream, PluginPlanReturnsEachBlockInFull) {
  // The reported latency of N is the wait for a partition to fill. A block of exactly N samples
  // fills one, so its output is ready in the same call and, with a unit pulse, equals the block
  // just added. The output is read before Consume gives it up.
  for (int taps : {256, 1024, 4096}) {
    ImpulseResponse impulse;
    std::vector<double> pulse(static_cast<size_t>(taps), 0.0);
    pulse[0] = 1.0;
    convtest::Load(impulse, {pulse, pulse});
    MultiStageConvolver engine;
    SetPluginPlan(engine, impulse, taps);
    const Channels input = RandomInput(2, 4 * taps, 9);
    for (int block = 0; block < 4; ++block) {
      const double* in[2] = {input[0].data() + block * taps, input[1].data() + block * taps};
      engine.AddInput(in, taps, 2);
      ASSERT_EQ(engine.Available(taps, true), taps) << "taps " << taps << " block " << block;
      const double* const* out = engine.OutputChannels();
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < taps; ++i) ASSERT_NEAR(out[c][i], in[c][i], 1e-14) << "channel " << c << " sample " << i;
      }
      engine.Consume(taps);
    }
  }
}

// One row of the streaming tests. The rows below are filled in by position, so the order of the
// fields matters. maxFft to keepSeparate follow the order of SetImpulse's arguments, and maxBlock
// is the limit given to RandomBlocks.
struct StreamCase {
  const char* name;
  int taps;
  int inputChannels;
  int impulseChannels;  // 2: different taps per channel
  int maxFft, knownBlock, maxLength, offset, allowance;
  bool keepSeparate;
  int maxBlock;
};

class ConvolutionMatchesDirectForm : public ::testing::TestWithParam<StreamCase> {};

// Streams one random signal in uneven blocks and compares each channel with the direct form of the
// taps it should have met. Since the block lengths rarely match a partition, this also covers
// partly filled input queues.
TEST_P(ConvolutionMatchesDirectForm, RandomImpulseAndBlockLengths) {
  const StreamCase& c = GetParam();
  Channels taps;
  for (int j = 0; j < c.impulseChannels; ++j) taps.push_back(RandomImpulse(c.taps, 100 + static_cast<uint64_t>(j)));
  ImpulseResponse impulse;
  convtest::Load(impulse, taps);
  MultiStageConvolver engine;
  const int latency = engine.SetImpulse(impulse, c.maxFft, c.knownBlock, c.maxLength, c.offset, c.allowance, c.keepSeparate);

  const int total = 12000;
  const Channels input = RandomInput(c.inputChannels, total, 200);
  const Channels output = Stream(engine, input, RandomBlocks(total, c.maxBlock, 300), true);

  for (int ch = 0; ch < c.inputChannels; ++ch) {
    // An input channel beyond the impulse's channels uses the last one, so with a one-channel
    // impulse both inputs meet taps[0].
    const std::vector<double>& full = taps[static_cast<size_t>(std::min(ch, c.impulseChannels - 1))];
    // The engine sees only a slice of the taps, so the reference must be cut alike. A maxLength of
    // 0 means up to the end. Offset 300 with length 1200 gives taps 300 to 1499 out of 2000, and a
    // slice that runs past the end is cut there.
    const size_t end = c.maxLength > 0 ? static_cast<size_t>(c.offset + c.maxLength) : full.size();
    const std::vector<double> slice(full.begin() + c.offset, full.begin() + static_cast<long>(std::min(end, full.size())));
    const std::vector<double> expected = Convolve(input[static_cast<size_t>(ch)], slice);
    const std::vector<double>& got = output[static_cast<size_t>(ch)];
    // Input still waiting in an unfilled partition has produced no output yet, so the stream may
    // come out short. With latency 512 at least 12000 - 1024 = 10976 samples must arrive, and for
    // latencies up to 64 at least 11872.
    EXPECT_GE(got.size(), static_cast<size_t>(total - 2 * std::max(latency, 64))) << "channel " << ch;
    EXPECT_LE(WorstDifference(got, expected), kTolerance * convtest::SumOfMagnitudes(slice)) << "channel " << ch;
  }
}

// Some rows pair a plan with blocks that do not suit it: PluginPlanOddBlocks announces blocks of
// 2048 but sends random lengths up to 1500, and SingleSampleBlocks sends one sample at a time. The
// names become test names, so GoogleTest needs them unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Plans, ConvolutionMatchesDirectForm,
    ::testing::Values(
        StreamCase{"ZeroLatencyMono", 3000, 1, 1, 0, 0, 0, 0, 0, false, 700},
        StreamCase{"ZeroLatencyStereoPaired", 3000, 2, 1, 0, 0, 0, 0, 0, false, 700},
        StreamCase{"ZeroLatencyStereoImpulse", 2500, 2, 2, 0, 0, 0, 0, 0, true, 300},
        StreamCase{"LowLatencyStereoImpulse", 2000, 2, 2, 0, 0, 0, 0, 1, true, 500},
        StreamCase{"SharedImpulseChannels", 2000, 2, 2, 0, 0, 0, 0, 1, false, 500},
        StreamCase{"AllowanceHundred", 700, 2, 2, 0, 0, 0, 0, 100, true, 900},
        StreamCase{"CappedFftManyPartitions", 5000, 1, 1, 64, 0, 0, 0, 1, false, 400},
        StreamCase{"OffsetAndLengthLimit", 2000, 2, 1, 0, 0, 1200, 300, 0, false, 600},
        StreamCase{"PluginPlanOddBlocks", 512, 2, 2, 0, 2048, 0, 0, 1, true, 1500},
        StreamCase{"SingleSampleBlocks", 200, 1, 1, 0, 0, 0, 0, 0, false, 1}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A pulse at tap 0 makes the output equal to the input without any delay in the samples
// themselves. The 2999 zero taps after it still make the impulse long, so later stages are planned
// and must add nothing audible at any of the three allowances.
TEST(ConvolutionStream, UnitPulsePassesTheInputThrough) {
  for (int allowance : {0, 1, 300}) {
    std::vector<double> pulse(3000, 0.0);
    pulse[0] = 1.0;
    ImpulseResponse impulse;
    convtest::Load(impulse, {pulse});
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, allowance, false);
    const Channels input = RandomInput(2, 8000, 11);
    const Channels output = Stream(engine, input, RandomBlocks(8000, 500, 12));
    for (int c = 0; c < 2; ++c) {
      EXPECT_LE(WorstDifference(output[static_cast<size_t>(c)], input[static_cast<size_t>(c)]), 1e-14)
          << "allowance " << allowance;
    }
  }
}

// SetImpulse is called with an impulse that was never loaded. The comparison is exact and includes
// the length, so all 3000 samples must come out unchanged, even with an allowance of 1 that would
// otherwise bring latency.
TEST(ConvolutionStream, EmptyImpulsePassesTheInputThrough) {
  for (int allowance : {0, 1}) {
    ImpulseResponse impulse;
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, allowance, false);
    const Channels input = RandomInput(2, 3000, 13);
    const Channels output = Stream(engine, input, RandomBlocks(3000, 300, 14));
    for (int c = 0; c < 2; ++c) EXPECT_EQ(output[static_cast<size_t>(c)], input[static_cast<size_t>(c)]);
  }
}

// The 1024 samples fill four partitions of 256, so far more than 100 are ready. Available limits
// its answer to the request, and after Consume the remainder must still be there for the next one.
TEST(ConvolutionStream, AvailableNeverReturnsMoreThanAsked) {
  ImpulseResponse impulse;
  convtest::Load(impulse, {RandomImpulse(256, 15)});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, 256);
  std::vector<double> block(1024, 0.5);
  const double* in[1] = {block.data()};
  engine.AddInput(in, 1024, 1);
  EXPECT_EQ(engine.Available(100, true), 100);
  engine.Consume(100);
  EXPECT_EQ(engine.Available(100, true), 100);
}

// SetImpulse is never called here, unlike in the empty-impulse test, so the engine has no stages
// and gives nothing back. The array of output pointers exists even then, but its entries are null.
TEST(ConvolutionStream, NothingIsReadyWithoutAnImpulse) {
  MultiStageConvolver engine;
  std::vector<double> block(64, 1.0);
  const double* in[1] = {block.data()};
  engine.AddInput(in, 64, 1);
  EXPECT_EQ(engine.Available(64, true), 0);
  EXPECT_EQ(engine.OutputChannels()[0], nullptr);
  EXPECT_EQ(engine.Latency(), 0);
}

// Two kinds of missing input are covered. The right channel's pointer is null in every block, and
// at sample 1000 the whole array is null, which silences the left channel too. Hence the reference
// input is cleared from 1000 to 1099, while time goes on for both channels and the right output is
// exactly zero.
TEST(ConvolutionStream, MissingChannelsFeedZeros) {
  const std::vector<double> taps = RandomImpulse(300, 16);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false);
  const std::vector<double> left = Random(17).Signal(2000);
  std::vector<double> gotLeft, gotRight;
  for (int start = 0; start < 2000; start += 100) {
    const double* in[2] = {left.data() + start, nullptr};
    engine.AddInput(start == 1000 ? nullptr : in, 100, 2);
    const int ready = engine.Available(100, true);
    const double* const* out = engine.OutputChannels();
    gotLeft.insert(gotLeft.end(), out[0], out[0] + ready);
    gotRight.insert(gotRight.end(), out[1], out[1] + ready);
    engine.Consume(ready);
  }
  std::vector<double> expectedInput = left;
  std::fill(expectedInput.begin() + 1000, expectedInput.begin() + 1100, 0.0);
  EXPECT_LE(WorstDifference(gotLeft, Convolve(expectedInput, taps)), kTolerance * convtest::SumOfMagnitudes(taps));
  EXPECT_EQ(gotRight, std::vector<double>(gotRight.size(), 0.0));
}

// Without the reset, the tail of the first stream would run up to 1999 samples into the second.
// The impulse is not set again, so Reset has to clear the history and keep the stages and their
// taps.
TEST(ConvolutionStream, ResetStartsAgainFromSilence) {
  const std::vector<double> taps = RandomImpulse(2000, 18);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false);
  Stream(engine, RandomInput(1, 3000, 19), RandomBlocks(3000, 400, 20));
  engine.Reset();
  const Channels input = RandomInput(1, 5000, 21);
  const Channels output = Stream(engine, input, RandomBlocks(5000, 400, 22));
  EXPECT_LE(WorstDifference(output[0], Convolve(input[0], taps)), kTolerance * convtest::SumOfMagnitudes(taps));
}

// ---------------------------------------------------------------------------------
// Channels

TEST(ConvolutionChannels, CountsAboveTwoAreClamped) {
  const std::vector<double> taps = RandomImpulse(700, 23);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  // Only one channel was loaded, and the count is raised afterwards. Both outputs are later
  // compared with the same taps, so the channel added here must filter like the first.
  impulse.SetChannelCount(3);
  EXPECT_EQ(impulse.GetChannelCount(), 2);

  MultiStageConvolver engine;
  engine.SetImpulse(impulse, 0, 0, 0, 0, 0, true);
  const Channels input = RandomInput(2, 3000, 24);
  std::vector<double> got[2];
  for (int start = 0; start < 3000; start += 250) {
    // Five channels are announced, but the engine takes the first two. The null entries would
    // otherwise count as silent channels.
    const double* in[5] = {input[0].data() + start, input[1].data() + start, nullptr, nullptr, nullptr};
    engine.AddInput(in, 250, 5);
    EXPECT_EQ(engine.GetChannelCount(), 2);
    const int ready = engine.Available(250, true);
    for (int c = 0; c < 2; ++c) got[c].insert(got[c].end(), engine.OutputChannels()[c], engine.OutputChannels()[c] + ready);
    engine.Consume(ready);
  }
  for (int c = 0; c < 2; ++c) {
    EXPECT_LE(WorstDifference(got[c], Convolve(input[static_cast<size_t>(c)], taps)), kTolerance * convtest::SumOfMagnitudes(taps));
  }
}

// A block of 256 would fill a partition, so if one of the three bad calls had queued anything of
// that size, the first check would find output ready. The valid call at the end shows that they
// left the engine usable.
TEST(ConvolutionChannels, BadInputCallsAreIgnored) {
  const std::vector<double> taps = RandomImpulse(256, 25);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, 256);
  std::vector<double> block(256, 1.0);
  const double* in[1] = {block.data()};
  engine.AddInput(in, -5, 1);
  engine.AddInput(in, 256, 0);
  engine.AddInput(in, 256, -3);
  EXPECT_EQ(engine.Available(256, true), 0);
  engine.AddInput(in, 256, 1);
  EXPECT_EQ(engine.Available(256, true), 256);
}

// The first part is exactly two partitions of 256, so nothing is pending when the second channel
// joins. The reference is therefore the convolution of the tail alone, and all 4 * 256 samples
// come out for both channels. Input left in the queue at the change is covered by
// JoiningChannelStartsLevelWithTheFirst.
TEST(ConvolutionChannels, ChangingTheChannelCountRestartsTheHistoryAndKeepsChannelsLevel) {
  const int taps = 256;
  const std::vector<double> h = RandomImpulse(taps, 26);
  ImpulseResponse impulse;
  convtest::Load(impulse, {h});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, taps);
  const Channels input = RandomInput(2, 6 * taps, 27);

  Stream(engine, {std::vector<double>(input[0].begin(), input[0].begin() + 2 * taps)}, {taps, taps});
  // Two channels from here: the stage starts over with cleared history.
  const Channels tail = {std::vector<double>(input[0].begin() + 2 * taps, input[0].end()),
                         std::vector<double>(input[1].begin() + 2 * taps, input[1].end())};
  const Channels output = Stream(engine, tail, convtest::EvenBlocks(4 * taps, taps));
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(output[static_cast<size_t>(c)].size(), static_cast<size_t>(4 * taps));
    EXPECT_LE(WorstDifference(output[static_cast<size_t>(c)], Convolve(tail[static_cast<size_t>(c)], h)),
              kTolerance * convtest::SumOfMagnitudes(h));
  }
}

// Two inputs against a one-channel impulse: each channel's block is a slot of its own.
TEST(ConvolutionChannels, OneImpulseChannelFiltersBothInputs) {
  const std::vector<double> taps = RandomImpulse(1024, 73);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, 1024);
  const Channels input = RandomInput(2, 4096, 74);
  const Channels output = Stream(engine, input, convtest::EvenBlocks(4096, 1024));
  // The plan has a single partition, so slot 0 is the only slot and holds the last block. The two
  // inputs differ, so each must have stored its own transform.
  EXPECT_EQ(engine.GetStage(0)->GetSlotFlag(0, 0), FftConvolver::kSlotOwn);
  EXPECT_EQ(engine.GetStage(0)->GetSlotFlag(1, 0), FftConvolver::kSlotOwn);
  for (int c = 0; c < 2; ++c) {
    EXPECT_LE(WorstDifference(output[static_cast<size_t>(c)], Convolve(input[static_cast<size_t>(c)], taps)),
              kTolerance * convtest::SumOfMagnitudes(taps));
  }
}

// A channel's output depends on its own input alone, bit for bit: changing the other
// channel's input (or silencing it) leaves it exactly as it was, whatever the impulse's
// channel count and the plan.
TEST(ConvolutionChannels, EachOutputIgnoresTheOtherChannelsInput) {
  struct Case {
    int taps, impulseChannels, allowance, knownBlock;
  };
  // The first two rows give the plug-in's one-stage plan (4096 is four times 1024 taps), the last
  // two a zero-latency plan with several stages. Each is run with one and with two impulse
  // channels.
  for (const Case& c : {Case{1024, 1, 1, 4096}, Case{1024, 2, 1, 4096}, Case{3000, 1, 0, 0}, Case{3000, 2, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.taps << " taps, " << c.impulseChannels << " impulse channels, allowance "
                                      << c.allowance);
    Channels h;
    for (int j = 0; j < c.impulseChannels; ++j) h.push_back(RandomImpulse(c.taps, 80 + static_cast<uint64_t>(j)));
    const Channels input = RandomInput(2, 8192, 82);
    Channels otherRight = input;
    otherRight[1] = Random(83).Signal(8192);
    Channels silentRight = input;
    std::fill(silentRight[1].begin(), silentRight[1].end(), 0.0);
    Channels outputs[3];
    const Channels* inputs[3] = {&input, &otherRight, &silentRight};
    for (int run = 0; run < 3; ++run) {
      ImpulseResponse impulse;
      convtest::Load(impulse, h);
      MultiStageConvolver engine;
      engine.SetImpulse(impulse, 0, c.knownBlock, 0, 0, c.allowance, true);
      outputs[run] = Stream(engine, *inputs[run], convtest::EvenBlocks(8192, 1024));
    }
    // The lengths are asserted before the loop, which indexes all three outputs by the length of
    // the first. The values are then compared without tolerance, because even rounding noise
    // leaking over from the right channel would break the promise.
    ASSERT_EQ(outputs[0][0].size(), outputs[1][0].size());
    ASSERT_EQ(outputs[0][0].size(), outputs[2][0].size());
    for (int run = 1; run < 3; ++run) {
      for (size_t i = 0; i < outputs[0][0].size(); ++i) {
        ASSERT_EQ(outputs[run][0][i], outputs[0][0][i]) << "run " << run << " sample " << i;
      }
    }
  }
}

// A channel that joins while the first one has input pending starts level with it: its
// output is led by as many zeros as the first channel had samples queued.
TEST(ConvolutionChannels, JoiningChannelStartsLevelWithTheFirst) {
  const int taps = 256;
  const std::vector<double> h = RandomImpulse(taps, 75);
  ImpulseResponse impulse;
  convtest::Load(impulse, {h});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, taps);
  const Channels input = RandomInput(2, 3000, 76);
  const int lead = 300;  // one partition done, 44 samples pending
  // Of the 300 samples, 256 fill a partition and come out, and 44 stay in the queue. When the
  // second channel joins, those 44 are still to be processed, now as the start of a new history.
  const Channels first = Stream(engine, {std::vector<double>(input[0].begin(), input[0].begin() + lead)}, {lead});
  ASSERT_EQ(first[0].size(), 256u);
  const Channels tail = {std::vector<double>(input[0].begin() + lead, input[0].end()),
                         std::vector<double>(input[1].begin() + lead, input[1].end())};
  const Channels output = Stream(engine, tail, RandomBlocks(2700, 300, 77));
  ASSERT_EQ(output[0].size(), output[1].size());
  // The first channel's history restarts with its pending samples.
  const std::vector<double> restarted(input[0].begin() + 256, input[0].end());
  // The joining channel's reference is led by 300 - 256 = 44 zeros, matching the samples the first
  // channel had queued. Without them the two outputs would be 44 samples apart.
  std::vector<double> expectedJoined = Convolve(tail[1], h);
  expectedJoined.insert(expectedJoined.begin(), 44, 0.0);
  EXPECT_LE(WorstDifference(output[0], Convolve(restarted, h)), kTolerance * convtest::SumOfMagnitudes(h));
  EXPECT_LE(WorstDifference(output[1], expectedJoined), kTolerance * convtest::SumOfMagnitudes(h));
}

// Two different impulse channels and identical input: the shared transform must give what
// separate processing gives, also when one channel was silent alone in the history.
TEST(ConvolutionChannels, SharedInputGivesTheSameOutputAsSeparateChannels) {
  // At zero latency the last stage starts at tap 1024 with partitions of 1024, so its second and
  // last partition holds taps 2048 to 2999. That is the range silenced in the left channel below.
  const int taps = 3000;
  Channels h = {RandomImpulse(taps, 28), RandomImpulse(taps, 29)};
  // The last partition of the left channel is silent while the right one sounds: the
  // shared product must still use it for the right channel.
  std::fill(h[0].begin() + 2048, h[0].end(), 0.0);
  ImpulseResponse impulse;
  convtest::Load(impulse, h);

  const int total = 9000;
  std::vector<double> common = Random(30).Signal(total);
  Channels input = {common, common};
  // One block of the last stage (1024-sample partitions) where only the right channel
  // sounds, then identical again right at the next block.
  std::fill(input[0].begin() + 2048, input[0].begin() + 3072, 0.0);

  // Both runs use the same block lengths, so their outputs can be compared in size as well as in
  // content.
  const std::vector<int> blocks = RandomBlocks(total, 400, 31);
  bool sharedSeen = false;
  Channels results[2];
  // The first run switches the detection of equal channels off and fills results[0], the second
  // leaves it on and fills results[1].
  for (bool noDetection : {true, false}) {
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, 0, true);
    // The slots are looked at on every block because later blocks overwrite them. A direct stage
    // has no partitions, so the inner loop passes it by. If neither run ever shared a transform,
    // the test fails instead of comparing two separate runs.
    results[noDetection ? 0 : 1] = Stream(engine, input, blocks, noDetection, [&](size_t, size_t) {
      for (int s = 0; s < engine.GetStageCount(); ++s) {
        for (int slot = 0; slot < engine.GetStage(s)->GetPartitionCount(); ++slot) {
          sharedSeen |= engine.GetStage(s)->GetSlotFlag(0, slot) == FftConvolver::kSlotShared;
        }
      }
    });
  }
  EXPECT_TRUE(sharedSeen);
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> expected = Convolve(input[static_cast<size_t>(c)], h[static_cast<size_t>(c)]);
    const double tolerance = kTolerance * convtest::SumOfMagnitudes(h[static_cast<size_t>(c)]);
    EXPECT_LE(WorstDifference(results[0][static_cast<size_t>(c)], expected), tolerance) << "separate, channel " << c;
    EXPECT_LE(WorstDifference(results[1][static_cast<size_t>(c)], expected), tolerance) << "shared, channel " << c;
    EXPECT_EQ(results[0][static_cast<size_t>(c)].size(), results[1][static_cast<size_t>(c)].size());
  }
}

// ---------------------------------------------------------------------------------
// Impulse updates

// The plug-in reloads a fresh impulse before every block; each block must come out
// convolved with the impulse in force when it arrived.
TEST(ConvolutionUpdate, EveryBlockUsesTheImpulseGivenWithIt) {
  const struct {
    int taps;
    int impulseChannels;
    bool keepSeparate;
  } cases[] = {{256, 2, true}, {1024, 2, true}, {512, 1, false}, {512, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.taps << " taps, " << c.impulseChannels << " impulse channels");
    const int blocks = 10;
    const Channels input = RandomInput(2, blocks * c.taps, 32);
    std::vector<Channels> impulses;
    for (int b = 0; b < blocks; ++b) {
      Channels h = {RandomImpulse(c.taps, 40 + 2 * static_cast<uint64_t>(b))};
      // Every other block the two channels of a two-channel impulse are equal.
      if (c.impulseChannels == 2) h.push_back(b % 2 ? h[0] : RandomImpulse(c.taps, 41 + 2 * static_cast<uint64_t>(b)));
      impulses.push_back(h);
    }
    ImpulseResponse impulse;
    convtest::Load(impulse, impulses[0]);
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 4 * c.taps, 0, 0, 1, c.keepSeparate);
    // Stream calls back before it adds block b, so the update is in force for that block. The
    // first update reloads the impulse already set. Each call must return the unchanged latency,
    // as the plan stays the same.
    const Channels output = Stream(engine, input, convtest::EvenBlocks(blocks * c.taps, c.taps), true, [&](size_t b, size_t) {
      convtest::Load(impulse, impulses[b]);
      EXPECT_EQ(engine.UpdateImpulse(impulse, 0, 4 * c.taps, 0, 0, 1, c.keepSeparate), c.taps);
    });
    for (int ch = 0; ch < 2; ++ch) {
      std::vector<std::vector<double>> perBlock;
      for (const Channels& h : impulses) perBlock.push_back(h[static_cast<size_t>(std::min(ch, c.impulseChannels - 1))]);
      // Each block is convolved with its own impulse and the tails are added up, so the tail of
      // block 3 keeps the taps of block 3 even while block 4 plays with new ones.
      const std::vector<double> expected =
          convtest::ConvolvePerBlock(input[static_cast<size_t>(ch)], convtest::EvenBlocks(blocks * c.taps, c.taps), perBlock);
      ASSERT_EQ(output[static_cast<size_t>(ch)].size(), expected.size());
      EXPECT_LE(WorstDifference(output[static_cast<size_t>(ch)], expected), kTolerance * c.taps) << "channel " << ch;
    }
  }
}

// With several partitions the history is convolved with the impulse in force, so once
// the old tails have left, the output is the whole input convolved with the new impulse.
// Switching between equal and different impulse channels changes how the history of
// two channels is stored; it must survive that.
TEST(ConvolutionUpdate, HistoryCarriesOverToTheNewImpulse) {
  const int taps = 3000;
  const std::vector<double> g = RandomImpulse(taps, 50);
  const std::vector<double> g2 = RandomImpulse(taps, 51);
  const struct {
    const char* name;
    Channels before, after;
  } cases[] = {{"equal then different", {g, g}, {g, g2}}, {"different then equal", {g, g2}, {g2, g2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImpulseResponse impulse;
    convtest::Load(impulse, c.before);
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false);
    // switchAt is a multiple of the 200-sample blocks, so one callback starts exactly there; any
    // other value would leave the impulse unswitched. Output before 6000 must follow the old
    // impulse and output from 8048 on the new one. The stretch between mixes both and is not
    // compared.
    const int total = 12000;
    const int switchAt = 6000;
    const Channels input = RandomInput(2, total, 52);
    const Channels output = Stream(engine, input, convtest::EvenBlocks(total, 200), true, [&](size_t, size_t start) {
      if (static_cast<int>(start) != switchAt) return;
      convtest::Load(impulse, c.after);
      engine.UpdateImpulse(impulse, 0, 0, 0, 0, 0, false);
    });
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<double>& x = input[static_cast<size_t>(ch)];
      const std::vector<double>& got = output[static_cast<size_t>(ch)];
      const std::vector<double> before = Convolve(x, c.before[static_cast<size_t>(ch)]);
      const std::vector<double> after = Convolve(x, c.after[static_cast<size_t>(ch)]);
      const double tolerance = kTolerance * taps;
      EXPECT_LE(WorstDifference(std::vector<double>(got.begin(), got.begin() + switchAt), before), tolerance) << ch;
      // The largest stage has partitions of 1024 samples: two of them flush the old tails.
      EXPECT_LE(WorstDifference(got, after, switchAt + 2048), tolerance) << ch;
    }
  }
}

// An impulse whose plan differs cannot be reloaded in place: the engine starts afresh
// as SetImpulse would, also when the number of stages happens to stay the same.
TEST(ConvolutionUpdate, DifferentPlanFallsBackToAFullLoad) {
  // Both 10000 and 9000 taps give four stages, so comparing the stage count alone would miss the
  // second case. There only the tail changes, from 8976 taps in 9 partitions to 9000 - 1024 = 7976
  // taps in 8.
  const struct {
    const char* name;
    int tapsBefore, tapsAfter;
    std::vector<StageShape> stagesAfter;
  } cases[] = {
      {"more stages", 200, 10000,
       {{true, 0, 0, 64, 0}, {false, 128, 64, 192, 3}, {false, 512, 256, 768, 3}, {false, 2048, 1024, 8976, 9}}},
      {"same stages, shorter tail", 10000, 9000,
       {{true, 0, 0, 64, 0}, {false, 128, 64, 192, 3}, {false, 512, 256, 768, 3}, {false, 2048, 1024, 7976, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImpulseResponse impulse;
    convtest::Load(impulse, {RandomImpulse(c.tapsBefore, 53)});
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false);
    Stream(engine, RandomInput(1, 3000, 54), RandomBlocks(3000, 300, 55));

    const std::vector<double> after = RandomImpulse(c.tapsAfter, 56);
    convtest::Load(impulse, {after});
    EXPECT_EQ(engine.UpdateImpulse(impulse, 0, 0, 0, 0, 0, false), 0);
    ExpectStages(engine, c.stagesAfter);

    // The reference is the new input alone, although 3000 samples were streamed before the update.
    // Here the history is dropped, while an update with the same plan keeps it.
    const Channels input = RandomInput(1, 12000, 57);
    const Channels output = Stream(engine, input, RandomBlocks(12000, 700, 58));
    EXPECT_LE(WorstDifference(output[0], Convolve(input[0], after)), kTolerance * convtest::SumOfMagnitudes(after));
  }
}

// The middle stages drop the silence they were fed first; an update that comes before
// that output was read must not lose the drop.
TEST(ConvolutionUpdate, UpdateBeforeTheFirstOutputKeepsStagesAligned) {
  const std::vector<double> taps = RandomImpulse(6000, 58);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  ASSERT_EQ(engine.SetImpulse(impulse, 0, 0, 0, 0, 1, false), 32);
  ASSERT_GE(engine.GetStageCount(), 3);
  // The first two blocks hold 17 samples, fewer than the 32 that make the first partition, so
  // nothing has come out when the updates before blocks 0, 1 and 2 run. At least three stages are
  // required above, so that there is a middle one to go wrong.
  std::vector<int> blocks = {10, 7};
  const std::vector<int> rest = RandomBlocks(8000 - 17, 300, 59);
  blocks.insert(blocks.end(), rest.begin(), rest.end());
  const Channels input = RandomInput(1, 8000, 60);
  const Channels output = Stream(engine, input, blocks, true, [&](size_t b, size_t) {
    if (b < 3) engine.UpdateImpulse(impulse, 0, 0, 0, 0, 1, false);
  });
  EXPECT_LE(WorstDifference(output[0], Convolve(input[0], taps)), kTolerance * convtest::SumOfMagnitudes(taps));
}

// ---------------------------------------------------------------------------------
// Silence and hygiene

TEST(ConvolutionSilence, SilentImpulsePartitionsAreSkippedAndStayExact) {
  std::vector<double> taps = RandomImpulse(10000, 61);
  // The last stage has partitions of 1024 samples from sample 1024 on.
  std::fill(taps.begin() + 1024 + 2 * 1024, taps.begin() + 1024 + 5 * 1024, 0.0);
  // The right channel is copied after partitions 2 to 4 were silenced, so both channels share that
  // gap, but before partition 6 (taps 7168 to 8191) is silenced in the left one alone. In the
  // right one the ten samples of 0.25 must be written after the 1e-16 fill, which would erase
  // them.
  std::vector<double> right = taps;
  std::fill(right.begin() + 1024 + 6 * 1024, right.begin() + 1024 + 7 * 1024, 1e-16);
  std::fill(taps.begin() + 1024 + 6 * 1024, taps.begin() + 1024 + 7 * 1024, 0.0);
  std::fill(right.begin() + 1024 + 6 * 1024, right.begin() + 1024 + 6 * 1024 + 10, 0.25);
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps, right});
  MultiStageConvolver engine;
  engine.SetImpulse(impulse, 0, 0, 0, 0, 0, true);
  const FftConvolver* last = engine.GetStage(engine.GetStageCount() - 1);
  ASSERT_EQ(last->GetPartitionCount(), 9);
  // The flag is 0 where the partition is silent in both channels, 1 where it is silent in this
  // channel but sounds in the other, and 2 where it sounds here. Only partition 6 differs: 1 on
  // the left, 2 on the right.
  const uint8_t expectedLeft[] = {2, 2, 0, 0, 0, 2, 1, 2, 2};
  const uint8_t expectedRight[] = {2, 2, 0, 0, 0, 2, 2, 2, 2};
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(last->GetPartitionFlag(0, k), expectedLeft[k]) << "partition " << k;
    EXPECT_EQ(last->GetPartitionFlag(1, k), expectedRight[k]) << "partition " << k;
  }
  const Channels input = RandomInput(2, 14000, 62);
  const Channels output = Stream(engine, input, RandomBlocks(14000, 900, 63));
  EXPECT_LE(WorstDifference(output[0], Convolve(input[0], taps)), kTolerance * convtest::SumOfMagnitudes(taps));
  EXPECT_LE(WorstDifference(output[1], Convolve(input[1], right)), kTolerance * convtest::SumOfMagnitudes(right));
}

TEST(ConvolutionSilence, SilentInputBlocksAreSkippedAndTailsGoOn) {
  const int taps = 1024;
  const std::vector<double> h = RandomImpulse(taps, 64);
  ImpulseResponse impulse;
  convtest::Load(impulse, {h});
  MultiStageConvolver engine;
  SetPluginPlan(engine, impulse, taps);
  std::vector<double> x = Random(65).Signal(6 * taps);
  std::fill(x.begin() + 2 * taps, x.begin() + 4 * taps, 0.0);
  x[3 * taps + 5] = 1e-13;  // below the silence threshold
  const FftConvolver* stage = engine.GetStage(0);
  std::vector<int> flags;
  // The callback comes before block b is added, so slot 0 still describes block b - 1. The first
  // call has nothing to report, which leaves five flags for blocks 0 to 4. Blocks 2 and 3 are the
  // silent ones, and block 3 counts as silent despite its 1e-13 sample.
  const Channels output = Stream(engine, {x}, convtest::EvenBlocks(6 * taps, taps), true, [&](size_t b, size_t) {
    if (b > 0) flags.push_back(stage->GetSlotFlag(0, 0));
  });
  EXPECT_EQ(flags, (std::vector<int>{FftConvolver::kSlotOwn, FftConvolver::kSlotOwn, 0, 0, FftConvolver::kSlotOwn}));
  // The engine took the tiny sample for silence, so the reference is computed with a true zero in
  // its place.
  x[3 * taps + 5] = 0.0;
  EXPECT_LE(WorstDifference(output[0], Convolve(x, h)), kTolerance * convtest::SumOfMagnitudes(h));
  // The tail of the last sounding block fills the first silent one.
  EXPECT_GT(std::fabs(output[0][2 * taps + 10]), 1e-6);
}

TEST(ConvolutionHygiene, NonFiniteAndTinyInputsLeaveTheOutputFiniteAndExact) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {nan, inf, -inf, 1e-300, -4e-17, std::numeric_limits<double>::denorm_min()};
  // A one-channel impulse pairs the two input channels in one transform; a two-channel
  // one kept separate transforms each alone.
  for (int impulseChannels : {1, 2}) {
  for (int allowance : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "allowance " << allowance << ", impulse channels " << impulseChannels);
    const std::vector<double> taps = RandomImpulse(2500, 66);
    ImpulseResponse impulse;
    convtest::Load(impulse, Channels(static_cast<size_t>(impulseChannels), taps));
    MultiStageConvolver engine;
    engine.SetImpulse(impulse, 0, 0, 0, 0, allowance, true);
    Channels input = RandomInput(2, 10000, 67);
    Channels cleaned = input;
    Random random(68);
    // Even i puts NaN, -infinity and -4e-17 into channel 0, odd i puts infinity, 1e-300 and the
    // smallest denormal into channel 1. Hitting one position twice does no harm, since its
    // reference stays zero. The positions lie in the first half of the input, so the second half
    // shows whether the engine is still exact after the last of them.
    for (int i = 0; i < 60; ++i) {
      const size_t at = static_cast<size_t>(random.Between(0, 5000));
      const double v = specials[i % 6];
      input[static_cast<size_t>(i % 2)][at] = v;
      cleaned[static_cast<size_t>(i % 2)][at] = 0.0;
    }
    const Channels output = Stream(engine, input, RandomBlocks(10000, 600, 69));
    for (int c = 0; c < 2; ++c) {
      for (double v : output[static_cast<size_t>(c)]) ASSERT_TRUE(std::isfinite(v));
      EXPECT_LE(WorstDifference(output[static_cast<size_t>(c)], Convolve(cleaned[static_cast<size_t>(c)], taps)),
                kTolerance * convtest::SumOfMagnitudes(taps));
    }
  }
  }
}

TEST(ConvolutionHygiene, NonFiniteImpulseSamplesCountAsZero) {
  std::vector<double> taps = RandomImpulse(1500, 70);
  std::vector<double> cleaned = taps;
  // Taps 3 and 40 lie in the direct stage's first 64 taps, 200 and 1400 in the FFT stages behind
  // it, so both ways of loading are covered. The odd position 3 gets infinity, the even ones NaN.
  for (size_t at : {3u, 40u, 200u, 1400u}) {
    taps[at] = at % 2 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    cleaned[at] = 0.0;
  }
  ImpulseResponse impulse;
  convtest::Load(impulse, {taps});
  MultiStageConvolver engine;
  engine.SetImpulse(impulse, 0, 0, 0, 0, 0, false);
  const Channels input = RandomInput(1, 5000, 71);
  const Channels output = Stream(engine, input, RandomBlocks(5000, 500, 72));
  for (double v : output[0]) ASSERT_TRUE(std::isfinite(v));
  EXPECT_LE(WorstDifference(output[0], Convolve(input[0], cleaned)), kTolerance * convtest::SumOfMagnitudes(cleaned));
}

}  // namespace
