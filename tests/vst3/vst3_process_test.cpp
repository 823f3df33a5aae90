// The per-block path on audio: parameter points, bypass, buffers and the transport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::AudioBlock;
using vst3_test::PluginOptions;
using vst3_test::Session;
using vst3_test::TestParamChanges;

// Kept apart from the plain indices 0 to 3 that the tests use for other parameters.
// IdsOfNoParameterAreIgnored sends the ids directly below and above it, and neither may switch the
// bypass.
constexpr ParamID kBypassId = 0x10000;
// A marker that processed audio cannot produce here: the signal peaks at about 0.25, so even a
// gain of 1.6 stays far below it. It is a whole number that float and double both hold exactly, so
// outputs can be compared with it by equality.
constexpr float kUntouched = 123.0f;

// Distinct ramps per channel, continuing from `start` so consecutive blocks join up.
double Signal(int channel, long long index) {
  // The + 1 keeps frame 0 away from zero (about 0.0025 on channel 0), so a lost first frame does
  // not pass for silence. Sign, size and offset differ between the channels, so swapped channels
  // fail the comparison too.
  return (channel == 0 ? 0.25 : -0.125) * std::sin(0.01 * static_cast<double>(index + 1)) +
         0.001 * channel;
}

// Both precisions are filled from the same double, the float one rounded. ExpectScaledDelayed
// recomputes exactly these values from Signal, so the two must change together.
void FillInput(AudioBlock& block, long long start) {
  for (size_t c = 0; c < block.in32.size(); ++c) {
    for (size_t i = 0; i < block.in32[c].size(); ++i) {
      const double x = Signal(static_cast<int>(c), start + static_cast<long long>(i));
      block.in32[c][i] = static_cast<float>(x);
      block.in64[c][i] = x;
    }
  }
}

// Must run before the call under test, because ExpectUntouched looks for this marker afterwards.
void MarkOutputs(AudioBlock& block) {
  for (auto& channel : block.out32) std::fill(channel.begin(), channel.end(), kUntouched);
  for (auto& channel : block.out64) std::fill(channel.begin(), channel.end(), kUntouched);
}

// out[i] == gain * in[i - delay] for the frames from `from` on (input before the block
// start from the same signal).
void ExpectScaledDelayed(const AudioBlock& block, long long start, int frames, double gain,
                         int delay, bool doublePrecision, int from = 0) {
  // The channel count comes from the 32-bit buffers in both precisions, so a block needs as many
  // 64-bit channels. A failed ASSERT leaves only this helper; the calling test runs on.
  for (size_t c = 0; c < block.out32.size(); ++c) {
    for (int i = from; i < frames; ++i) {
      // With start 256 and delay 64, frame 0 is compared with signal index 192, a sample that came
      // in with the block before. This is why callers advance start by the block length.
      const long long source = start + i - delay;
      double x = 0.0;
      // An index below 0 lies before the stream began, so silence is expected: with start 0 and
      // delay 64, frames 0 to 63 must be 0.
      if (source >= 0) {
        // For 32-bit blocks the source is rounded to float as FillInput did, so the rounding of
        // the input does not count as an error of the output.
        x = doublePrecision ? Signal(static_cast<int>(c), source)
                            : static_cast<double>(static_cast<float>(
                                  Signal(static_cast<int>(c), source)));
      }
      const double expected = gain * x;
      const double actual = doublePrecision ? block.out64[c][static_cast<size_t>(i)]
                                            : block.out32[c][static_cast<size_t>(i)];
      ASSERT_NEAR(actual, expected, doublePrecision ? 1e-15 : 1e-7)
          << "channel " << c << " frame " << i;
    }
  }
}

// Looks at the 32-bit outputs only; a test that hands over 64-bit buffers has to check those
// itself.
void ExpectUntouched(const AudioBlock& block) {
  for (const auto& channel : block.out32) {
    for (float value : channel) ASSERT_EQ(value, kUntouched);
  }
}

TEST(Vst3ProcessTest, BlocksAreScaledByLevelIn32And64Bits) {
  for (const bool doublePrecision : {false, true}) {
    Session session;
    // The set-up and the block have to name the same sample size, otherwise the call is refused,
    // so each precision gets its own session. The gain of 0.5 expected below is the level in
    // effect when no parameter was set.
    session.Start(512, doublePrecision ? kSample64 : kSample32);
    AudioBlock block(2, 256);
    FillInput(block, 0);
    EXPECT_EQ(session.Process(block, 256, doublePrecision), kResultOk);
    ExpectScaledDelayed(block, 0, 256, 0.5, 0, doublePrecision);
  }
}

TEST(Vst3ProcessTest, DoubleBuffersAreProcessedInPlace) {
  Session session;
  session.Start(512, kSample64);
  AudioBlock block(2, 128);
  FillInput(block, 0);
  // Input and output now point to the same memory, so the result is read from in64 and out64 is
  // not used. A wrapper that wrote an output before it had read that input would spoil the samples
  // here.
  block.outPtr64 = block.inPtr64;
  session.Process(block, 128, true);
  for (size_t c = 0; c < 2; ++c) {
    for (size_t i = 0; i < 128; ++i) {
      // Equality instead of a tolerance works because halving a double of this size only lowers
      // its exponent and rounds nothing.
      ASSERT_EQ(block.in64[c][i], 0.5 * Signal(static_cast<int>(c), static_cast<long long>(i)));
    }
  }
}

TEST(Vst3ProcessTest, ParameterPointsReachThePluginInOrderWithTheirOffsets) {
  Session session;
  session.Start();
  // Whatever was recorded during the start is dropped, so the count below covers the points of
  // this block alone.
  session.plugin().changes.clear();
  TestParamChanges changes;
  changes.Add(0, 10, 0.2);
  changes.Add(0, 100, 0.8);
  changes.Add(3, 50, 0.5);
  AudioBlock block(2, 256);
  FillInput(block, 0);
  session.Process(block, 256, false, &changes);

  const auto& seen = session.plugin().changes;
  ASSERT_EQ(seen.size(), 3u);
  const struct {
    int index;
    int offset;
  } expected[] = {{0, 10}, {0, 100}, {3, 50}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].paramIdx, expected[i].index);
    EXPECT_EQ(seen[i].source, plugfw::kParamChangeHost);
    EXPECT_EQ(seen[i].sampleOffset, expected[i].offset);
  }
  // Normalized 0.8 gives a level of 1.6, and the last point of the block wins over the 0.2 at
  // frame 10.
  EXPECT_DOUBLE_EQ(session.plugin().GetParam(0)->Value(), 1.6);
  // The whole block is expected at 1.6, also the frames before offset 100: the offsets are passed
  // on to the plug-in, but the rendering is not split at them.
  ExpectScaledDelayed(block, 0, 256, 1.6, 0, false);
}

TEST(Vst3ProcessTest, BypassPointsSwitchToTheDrySignalAlignedWithTheLatency) {
  constexpr int kLatency = 64;
  constexpr int kFrames = 256;
  PluginOptions options;
  options.latency = kLatency;
  Session session(options);
  session.Start();
  AudioBlock block(2, kFrames);
  long long start = 0;

  FillInput(block, start);
  session.Process(block, kFrames);
  // The first 64 frames have to be 0 here, because their source lies before the start of the
  // stream.
  ExpectScaledDelayed(block, start, kFrames, 0.5, kLatency, false);
  start += kFrames;

  TestParamChanges bypassOn;
  // 0.7 switches the bypass on, while the 0.5 sent further down switches it off, so neither end of
  // the range is needed to flip it.
  bypassOn.Add(kBypassId, 17, 0.7);
  FillInput(block, start);
  session.Process(block, kFrames, false, &bypassOn);
  EXPECT_TRUE(session.plugin().GetBypassed());
  // The check starts at frame 64, whose source is the first input frame of this block (256 + 64 -
  // 64 = 256). The frames before it, where the output still carries input of the previous block,
  // are left open.
  ExpectScaledDelayed(block, start, kFrames, 1.0, kLatency, false, kLatency);
  start += kFrames;

  FillInput(block, start);
  session.Process(block, kFrames);
  // From the second bypassed block on each frame counts: frame 0 must be input 512 - 64 = 448, so
  // the dry path has to carry its delayed samples across the block border.
  ExpectScaledDelayed(block, start, kFrames, 1.0, kLatency, false);
  start += kFrames;

  TestParamChanges bypassOff;
  bypassOff.Add(kBypassId, 0, 0.5);
  FillInput(block, start);
  session.Process(block, kFrames, false, &bypassOff);
  EXPECT_FALSE(session.plugin().GetBypassed());
  // The controller reads back 0.0 and not the 0.5 that was sent: the bypass is held as a switch,
  // not as the raw value of the point.
  EXPECT_EQ(session.controller()->getParamNormalized(kBypassId), 0.0);
}

TEST(Vst3ProcessTest, IdsOfNoParameterAreIgnored) {
  Session session;
  session.Start();
  session.plugin().changes.clear();
  TestParamChanges changes;
  // The ids are the neighbours of the bypass id, a small index with no parameter, and the largest
  // signed and unsigned 32-bit values. The last one turns into -1 if it is narrowed to int, so a
  // check against the upper bound alone would let it through.
  for (ParamID id : {0x10001u, 15u, 0xFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    changes.Add(id, 0, 1.0);
  }
  AudioBlock block(2, 64);
  FillInput(block, 0);
  session.Process(block, 64, false, &changes);
  EXPECT_TRUE(session.plugin().changes.empty());
  // An unknown id must not come out as a MIDI message either.
  EXPECT_TRUE(session.plugin().midiIn.empty());
  EXPECT_FALSE(session.plugin().GetBypassed());
  // Each point carried 1.0, which would mean a level of 2.0 if one of them had landed on parameter
  // 0; the gain of 0.5 shows that none did.
  ExpectScaledDelayed(block, 0, 64, 0.5, 0, false);
}

TEST(Vst3ProcessTest, NotFiniteUnreadableAndMissingPointsAreSkipped) {
  Session session;
  session.Start();
  session.plugin().changes.clear();
  TestParamChanges changes;
  changes.Add(0, 0, std::numeric_limits<double>::quiet_NaN());
  changes.Add(0, 1, std::numeric_limits<double>::infinity());
  // Comparisons with NaN are false, so a range check can let it pass. The bypass takes another
  // path than the plain parameters and needs its own case.
  changes.Add(kBypassId, 0, std::numeric_limits<double>::quiet_NaN());
  changes.Add(1, 3, 0.5);
  changes.Add(1, 4, 1.0);
  // Index 1 is the second point of parameter 1, the one at offset 4. Reading it fails, but the
  // point at offset 3 in the same queue still has to count.
  changes.queues.back()->unreadable.push_back(1);
  // A missing queue in the middle of the list must not end the walk: the point of parameter 2
  // behind it is still expected.
  changes.queues.emplace_back(nullptr);
  changes.Add(2, 5, 0.0);
  AudioBlock block(2, 64);
  session.Process(block, 64, false, &changes);

  const auto& seen = session.plugin().changes;
  // Of all the points sent only two remain, parameter 1 at offset 3 and parameter 2 at offset 5.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].paramIdx, 1);
  EXPECT_EQ(seen[0].sampleOffset, 3);
  EXPECT_EQ(seen[1].paramIdx, 2);
  EXPECT_EQ(session.plugin().GetParam(0)->Value(), 0.5);
  EXPECT_EQ(session.plugin().GetParam(1)->Value(), 2.0);
  EXPECT_FALSE(session.plugin().GetBypassed());
}

// A point of a parameter the plug-in takes, after the host set a value before: with a
// point (the sound took it) or on the controller (a host's own edit reaches the controller
// first and the processor with its next call, as the double or as a float). The value in
// effect sent back, exactly or as a float, is no change: no reaction, the value stays. The
// controller's value the sound has not taken yet is the host's edit: its point, as a
// double or a float, makes the sound take that value, not the float's. Any other value is
// an edit, even one that rounds to the same float as the value in effect.
TEST(Vst3ProcessTest, OnlyTheValueInEffectSentBackIsNoChange) {
  constexpr ParamID kLevel = 0;
  constexpr ParamID kFreq = 3;
  // kFloatThenController: the block brings the float of the host's edit first, then the
  // controller gets the double.
  enum class Before { kPoint, kController, kFloatThenController };
  // One row per history. The value set before and the point sent now are separate fields because a
  // row often sends the same edit once as a double and once as its float.
  struct Case {
    const char* name;
    ParamID id;
    Before before;
    double set;    // normalized, as the host set it before
    double point;  // normalized
    bool reaction;
    double value;  // normalized whose value the parameter then holds
  };
  const double level = 0.15;  // 0.3, not a float
  // Widened back to double this is about 0.15000000596, so it equals 0.15 only when both are
  // compared as floats.
  const double levelAsFloat = static_cast<float>(level);
  // The nearest larger float, about 1.5e-8 higher. It is the smallest step a host that sends
  // floats can make, and it must count as an edit.
  const double levelFloatAbove = std::nextafter(static_cast<float>(level), 1.0f);
  // Far below the spacing of floats at 0.15, so a comparison made in float alone would take this
  // edit for the value in effect.
  const double levelWithinAFloat = level + 1e-12;
  ASSERT_EQ(static_cast<float>(levelWithinAFloat), static_cast<float>(level));
  // A float whose value, on the exponential curve, does not map back to it exactly.
  Session probe;
  probe.Initialize();
  const plugfw::IParam& freq = *probe.plugin().GetParam(static_cast<int>(kFreq));
  double freqFloat = -1.0;
  // Takes the first of the floats nearest to 0.001, 0.002 and so on that does not survive the way
  // to hertz and back. The -1 stays if none is found, and the assertion behind the loop then stops
  // the test, since the row built on this value would prove nothing.
  for (int i = 1; i < 1000 && freqFloat < 0.0; ++i) {
    const double candidate = static_cast<float>(i / 1000.0);
    if (freq.ToNormalized(freq.FromNormalized(candidate)) != candidate) freqFloat = candidate;
  }
  ASSERT_GE(freqFloat, 0.0);
  const double freq5k = freq.ToNormalized(5000.0);
  // In the first row the point puts 0.15 in effect, so its float 0.15000000596 changes nothing and
  // the value stays that of 0.15. After an edit on the controller the sound still has its old
  // level, so the same float does cause a reaction, yet the value taken is the one of the double
  // 0.15.
  const Case cases[] = {
      {"its float after a point", kLevel, Before::kPoint, level, levelAsFloat, false, level},
      {"the value in effect after a point", kLevel, Before::kPoint, level, level, false, level},
      {"a host's edit as a double, then its float", kLevel, Before::kController, level, levelAsFloat, true, level},
      {"a host's edit as a double, then the double", kLevel, Before::kController, level, level, true, level},
      {"5000 Hz as a double, then its float", kFreq, Before::kController, freq5k, static_cast<float>(freq5k), true,
       freq5k},
      {"the float of a host's edit, the double, then the float", kLevel, Before::kFloatThenController, level,
       levelAsFloat, true, level},
      {"the float of 5000 Hz, the double, then the float", kFreq, Before::kFloatThenController, freq5k,
       static_cast<float>(freq5k), true, freq5k},
      {"a host's edit of a float, then the float", kLevel, Before::kController, levelAsFloat, levelAsFloat, true,
       levelAsFloat},
      {"a host's edit that misses its round trip, then it", kFreq, Before::kController, freqFloat, freqFloat, true,
       freqFloat},
      {"one float above", kLevel, Before::kPoint, level, levelFloatAbove, true, levelFloatAbove},
      {"a double within a float of the value in effect", kLevel, Before::kPoint, level, levelWithinAFloat, true,
       levelWithinAFloat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    // Each row starts from a new session, since the outcome depends on which value is in effect
    // and on what the controller holds.
    session.Start();
    AudioBlock block(2, 64);
    FillInput(block, 0);
    // This block puts a value in effect: the set value for kPoint, the float for
    // kFloatThenController. It must come before the controller call below, or the third history
    // would turn into another one.
    if (c.before != Before::kController) {
      TestParamChanges first;
      first.Add(c.id, 0, c.before == Before::kPoint ? c.set : c.point);
      session.Process(block, 64, false, &first);
    }
    // Reaches the controller only. No block runs in between, so the value held and the value in
    // effect now differ until the next process call.
    if (c.before != Before::kPoint) {
      ASSERT_EQ(session.controller()->setParamNormalized(c.id, c.set), kResultOk);
    }
    const plugfw::IParam& param = *session.plugin().GetParam(static_cast<int>(c.id));
    // Cleared after the preparation, because the first block may have recorded a change of its
    // own.
    session.plugin().changes.clear();
    TestParamChanges changes;
    changes.Add(c.id, 7, c.point);
    session.Process(block, 64, false, &changes);
    const auto& seen = session.plugin().changes;
    ASSERT_EQ(seen.size(), c.reaction ? 1u : 0u);
    if (c.reaction) {
      EXPECT_EQ(seen[0].paramIdx, static_cast<int>(c.id));
      EXPECT_EQ(seen[0].sampleOffset, 7);
    }
    // Compared exactly, so a row fails if the float's value was taken where the double's is
    // expected, although the two differ by only about 1e-8.
    EXPECT_EQ(param.Value(), param.FromNormalized(c.value));
    // After a process call nothing may be left pending, whether the point counted as a change or
    // not.
    EXPECT_EQ(param.ValueInEffect(), param.Value());
  }
}

// The value in effect sent to the controller, exactly or as a float, leaves the value held
// as it is (a value that misses its round trip does not move); another value is held.
TEST(Vst3ProcessTest, TheValueInEffectSentToTheControllerChangesNothing) {
  constexpr ParamID kFreq = 3;
  Session session;
  session.Start();
  plugfw::IParam& param = *session.plugin().GetParam(static_cast<int>(kFreq));
  // The 1000 Hz in effect is the starting value; no point has been sent yet.
  ASSERT_EQ(param.Value(), 1000.0);
  const double own = param.ToNormalized(1000.0);
  // The case needs a value that moves on its round trip. Otherwise a controller that simply stored
  // the converted value would also end at 1000.0 and pass.
  ASSERT_NE(param.FromNormalized(own), 1000.0) << "1000 Hz survives its round trip: the case shows nothing";
  for (const double host : {own, static_cast<double>(static_cast<float>(own))}) {
    ASSERT_EQ(session.controller()->setParamNormalized(kFreq, host), kResultOk);
    EXPECT_EQ(param.Value(), 1000.0);
  }
  // The next double above is the smallest possible edit. It has to be held, so only the exact
  // value or its float may be taken as the value in effect.
  const double other = std::nextafter(own, 1.0);
  ASSERT_EQ(session.controller()->setParamNormalized(kFreq, other), kResultOk);
  EXPECT_EQ(param.Value(), param.FromNormalized(other));
  EXPECT_EQ(param.ValueInEffect(), 1000.0) << "the controller puts no value in effect";
}

TEST(Vst3ProcessTest, ZeroSampleFlushAppliesParametersAndRendersNothing) {
  Session session;
  session.Start();
  session.plugin().changes.clear();
  TestParamChanges changes;
  changes.Add(0, 0, 0.3);  // Level 0.6 (0.5 is in effect)
  // Sets no buses or buffers, the form in which a host sends parameters while no audio runs.
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = 0;
  data.inputParameterChanges = &changes;
  EXPECT_EQ(session.processor()->process(data), kResultOk);
  EXPECT_EQ(session.plugin().changes.size(), 1u);
  EXPECT_EQ(session.plugin().processedBlocks, 0);

  // The second form of the flush has buffers but a length of 0. The marker shows that they are not
  // written, not even with silence.
  AudioBlock block(2, 16);
  MarkOutputs(block);
  EXPECT_EQ(session.Process(block, 0), kResultOk);
  ExpectUntouched(block);
  EXPECT_EQ(session.plugin().processedBlocks, 0);
}

TEST(Vst3ProcessTest, BlocksLongerThanTheMaximumAreRenderedInPieces) {
  for (const bool doublePrecision : {false, true}) {
    Session session;
    session.Start(64, doublePrecision ? kSample64 : kSample32);
    AudioBlock block(2, 1000);
    FillInput(block, 0);
    session.Process(block, 1000, doublePrecision);
    ExpectScaledDelayed(block, 0, 1000, 0.5, 0, doublePrecision);
    // With a maximum of 64, the 1000 float frames need at least 16 pieces, for instance 15 of 64
    // and one of 40. For doubles the bound is the block itself, so this line demands no splitting
    // there.
    EXPECT_LE(session.plugin().longestBlock, doublePrecision ? 1000 : 64);
  }
}

TEST(Vst3ProcessTest, BypassedLongBlocksStayAligned) {
  constexpr int kLatency = 100;
  PluginOptions options;
  options.latency = kLatency;
  Session session(options);
  session.Start(64);
  TestParamChanges bypassOn;
  bypassOn.Add(kBypassId, 0, 1.0);
  AudioBlock block(2, 700);
  FillInput(block, 0);
  session.Process(block, 700, false, &bypassOn);
  // The latency of 100 is longer than the 64 frames of a piece, so output frame 100 needs input
  // frame 0 from an earlier piece. A dry path that delayed only within one piece would fail here.
  ExpectScaledDelayed(block, 0, 700, 1.0, kLatency, false, kLatency);
}

// Blocks the wrapper cannot process are refused and change nothing: no parameter point is
// applied and no output written. The zero-sample block that only carries parameter changes
// needs no buffers and is taken.
TEST(Vst3ProcessTest, BlocksThatCannotBeProcessedAreRefusedAndChangeNothing) {
  Session session;
  session.Start();
  AudioBlock block(2, 64);
  FillInput(block, 0);
  AudioBusBuffers input = {};
  AudioBusBuffers output = {};
  input.numChannels = 2;
  output.numChannels = 2;
  // Copies made while the channel pointers are still null. The pointers given to input and output
  // at the end of the test do not reach them.
  AudioBusBuffers buses[2] = {input, output};
  const struct {
    const char* what;
    int32 numSamples;
    int32 numInputs;
    AudioBusBuffers* inputs;
    int32 numOutputs;
    AudioBusBuffers* outputs;
  } cases[] = {
      {"input bus announced but not given", 64, 1, nullptr, 1, &buses[1]},
      {"output bus announced but not given", 64, 1, &buses[0], 1, nullptr},
      {"buses without channel arrays", 64, 1, &buses[0], 1, &buses[1]},
      {"a negative sample count", -5, 0, nullptr, 0, nullptr},
      {"a negative bus count", 64, -1, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestParamChanges changes;
    // 0.1 means a level of 0.2, not the 0.5 in effect, so a point applied in spite of the refusal
    // would show.
    changes.Add(0, 0, 0.1);
    ProcessData data;
    data.symbolicSampleSize = kSample32;
    data.numSamples = c.numSamples;
    data.numInputs = c.numInputs;
    data.inputs = c.inputs;
    data.numOutputs = c.numOutputs;
    data.outputs = c.outputs;
    data.inputParameterChanges = &changes;
    const double level = session.plugin().GetParam(0)->Value();
    // The list is not cleared between the rows, so its length before the call is what has to stay
    // the same.
    const size_t changesBefore = session.plugin().changes.size();
    EXPECT_EQ(session.processor()->process(data), kInvalidArgument);
    EXPECT_EQ(session.plugin().GetParam(0)->Value(), level);
    EXPECT_EQ(session.plugin().changes.size(), changesBefore);
  }

  // The zero-sample block: its points are applied, no buffer is needed.
  TestParamChanges changes;
  changes.Add(0, 0, 0.1);
  ProcessData flush;
  flush.symbolicSampleSize = kSample32;
  flush.numSamples = 0;
  // One bus is announced on each side and none is given, as in the refused rows above; only the
  // length of 0 makes the call acceptable.
  flush.numInputs = 1;
  flush.numOutputs = 1;
  flush.inputParameterChanges = &changes;
  EXPECT_EQ(session.processor()->process(flush), kResultOk);
  // A tolerance is needed because the value makes the round trip from normalized to level and
  // back.
  EXPECT_NEAR(session.plugin().GetParam(0)->ToNormalized(session.plugin().GetParam(0)->Value()), 0.1,
              1e-12);

  // A missing input channel reads as silence; a missing output channel is skipped.
  float* inputs[2] = {nullptr, block.inPtr32[1]};
  float* outputs[2] = {block.outPtr32[0], nullptr};
  input.channelBuffers32 = inputs;
  output.channelBuffers32 = outputs;
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = 64;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &input;
  data.outputs = &output;
  // With the marker in place, the zeros expected below must have been written by the call; they
  // cannot be left over from an earlier state.
  MarkOutputs(block);
  EXPECT_EQ(session.processor()->process(data), kResultOk);
  for (float value : block.out32[0]) ASSERT_EQ(value, 0.0f);
}

// Before the first accepted set-up there is nothing to process with: the call is refused,
// and neither its parameter points nor its audio reach the plug-in.
TEST(Vst3ProcessTest, ProcessBeforeSetupIsRefusedAndChangesNothing) {
  Session session;
  // Initializes and activates the buses but leaves out the set-up that Start would bring, so the
  // set-up is the one step missing.
  ASSERT_EQ(session.Initialize(), kResultOk);
  session.ActivateBuses();
  AudioBlock block(2, 64);
  FillInput(block, 0);
  MarkOutputs(block);
  TestParamChanges changes;
  changes.Add(0, 0, 0.1);
  const double level = session.plugin().GetParam(0)->Value();
  EXPECT_EQ(session.Process(block, 64, false, &changes), kNotInitialized);
  ExpectUntouched(block);
  EXPECT_EQ(session.plugin().GetParam(0)->Value(), level);
  EXPECT_EQ(session.plugin().processedBlocks, 0);
  // A refused set-up does not count either.
  EXPECT_EQ(session.Setup(48000.0, 512, 2), kResultFalse);
  EXPECT_EQ(session.Process(block, 64), kNotInitialized);
  ASSERT_EQ(session.Setup(48000.0, 512), kResultOk);
  EXPECT_EQ(session.Process(block, 64), kResultOk);
  // The level is still 0.5, so the point of the refused call was not kept back and applied once
  // processing became possible.
  ExpectScaledDelayed(block, 0, 64, 0.5, 0, false);
}

// A block whose samples are not of the size the set-up chose is refused before anything is
// taken: no parameter point, no render, no output. The host's buffers are of the size the
// block names (for a size the wrapper does not know, of the set-up's size). A zero-sample
// block has no samples, so its size does not matter: its points are taken.
TEST(Vst3ProcessTest, BlocksOfAnotherSampleSizeThanTheSetUpsAreRefusedAndChangeNothing) {
  const struct {
    const char* what;
    int32 setUp;
    int32 block;
  } cases[] = {
      {"64-bit block after a 32-bit set-up", kSample32, kSample64},
      {"32-bit block after a 64-bit set-up", kSample64, kSample32},
      {"unknown sample size after a 32-bit set-up", kSample32, 2},
      {"unknown sample size after a 64-bit set-up", kSample64, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    session.Start(512, c.setUp);
    session.plugin().changes.clear();
    // For the row with -1 after a 64-bit set-up the second half holds and the double buffers are
    // used; for 2 after a 32-bit set-up neither half does and the float buffers are.
    const bool doubleBuffers = c.block == kSample64 || (c.block != kSample32 && c.setUp == kSample64);
    AudioBlock block(2, 64);
    FillInput(block, 0);
    MarkOutputs(block);
    AudioBusBuffers input = {};
    AudioBusBuffers output = {};
    input.numChannels = 2;
    output.numChannels = 2;
    if (doubleBuffers) {
      input.channelBuffers64 = block.inPtr64.data();
      output.channelBuffers64 = block.outPtr64.data();
    } else {
      input.channelBuffers32 = block.inPtr32.data();
      output.channelBuffers32 = block.outPtr32.data();
    }
    TestParamChanges changes;
    changes.Add(0, 0, 0.1);
    // The bypass is not listed among the recorded changes, so it needs its own point and its own
    // check below.
    changes.Add(kBypassId, 0, 1.0);
    ProcessData data;
    data.symbolicSampleSize = c.block;
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &changes;
    const double level = session.plugin().GetParam(0)->Value();
    EXPECT_EQ(session.processor()->process(data), kInvalidArgument);
    EXPECT_EQ(session.plugin().GetParam(0)->Value(), level);
    EXPECT_TRUE(session.plugin().changes.empty());
    EXPECT_FALSE(session.plugin().GetBypassed());
    EXPECT_EQ(session.plugin().processedBlocks, 0);
    ExpectUntouched(block);
    // ExpectUntouched reads only the 32-bit outputs, so the doubles are compared here. Both kinds
    // were marked, whichever of them the block carries.
    for (const auto& channel : block.out64) {
      for (double value : channel) ASSERT_EQ(value, kUntouched);
    }

    // The zero-sample block of the same size carries its points only: they are taken.
    ProcessData flush;
    flush.symbolicSampleSize = c.block;
    flush.numSamples = 0;
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(session.processor()->process(flush), kResultOk);
    // One entry for two points: the level is recorded, while the bypass shows only in GetBypassed.
    EXPECT_EQ(session.plugin().changes.size(), 1u);
    EXPECT_TRUE(session.plugin().GetBypassed());
    EXPECT_EQ(session.plugin().processedBlocks, 0);
  }
}

TEST(Vst3ProcessTest, InactiveBusesStaySilentExceptForHostsThatNeverActivate) {
  const struct {
    const char* host;
    bool rendered;
  } cases[] = {{"Test Host", false}, {"Cakewalk by BandLab", true}, {"Audacity", true}};
  for (const auto& c : cases) {
    Session session(PluginOptions(), c.host);
    session.Start();
    // Comes after Start and takes the activation back, which leaves the session running with its
    // buses off, like a host that never switches them on.
    session.ActivateBuses(false);
    AudioBlock block(2, 64);
    FillInput(block, 0);
    MarkOutputs(block);
    session.Process(block, 64);
    if (c.rendered) {
      ExpectScaledDelayed(block, 0, 64, 0.5, 0, false);
    } else {
      // The marker has to survive, so for this host the output is left alone and not filled with
      // zeros.
      ExpectUntouched(block);
    }
  }
}

TEST(Vst3ProcessTest, ChannelsOfExtraHostBusesAreNotConnected) {
  Session session;
  session.Start();
  AudioBlock block(2, 64);
  AudioBlock side(2, 64);
  FillInput(block, 0);
  AudioBusBuffers inputs[2] = {};
  // The first bus brings one channel only. If the channels were counted across the buses, the
  // first channel of the second bus would end up as input 1.
  inputs[0].numChannels = 1;
  inputs[0].channelBuffers32 = block.inPtr32.data();
  inputs[1].numChannels = 2;
  inputs[1].channelBuffers32 = side.inPtr32.data();
  // At a gain of 0.5 this input would come out as 4.5, the value that channel 1 must not show
  // below.
  for (auto& channel : side.in32) std::fill(channel.begin(), channel.end(), 9.0f);
  AudioBusBuffers output = {};
  output.numChannels = 2;
  output.channelBuffers32 = block.outPtr32.data();
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = 64;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = inputs;
  data.outputs = &output;
  session.processor()->process(data);
  EXPECT_TRUE(session.plugin().IsChannelConnected(plugfw::kInputDirection, 0));
  EXPECT_FALSE(session.plugin().IsChannelConnected(plugfw::kInputDirection, 1));
  for (size_t i = 0; i < 64; ++i) {
    ASSERT_NEAR(block.out32[0][i], 0.5 * block.in32[0][i], 1e-7);
    ASSERT_NE(block.out32[1][i], 4.5f);
  }
}

TEST(Vst3ProcessTest, MonoBusesProcessTheOneChannel) {
  Session session;
  session.Initialize();
  // An arrangement is a set of bits with one bit per speaker, so a value with a single bit set
  // means one channel.
  SpeakerArrangement mono = 0x80000;
  // The arrangement is agreed before the set-up and the activation, because VST 3 lets a host
  // change it only while the component is inactive.
  ASSERT_EQ(session.processor()->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
  session.Setup(48000.0, 512);
  session.ActivateBuses();
  AudioBlock block(1, 128);
  FillInput(block, 0);
  session.Process(block, 128);
  ExpectScaledDelayed(block, 0, 128, 0.5, 0, false);
  EXPECT_FALSE(session.plugin().IsChannelConnected(plugfw::kOutputDirection, 1));
}

TEST(Vst3ProcessTest, TransportFillsTheTimeInfoAndIsKeptBetweenBlocks) {
  Session session;
  session.Start();
  ProcessContext context = {};
  context.state = ProcessContext::kPlaying | ProcessContext::kCycleActive | (1u << 9);
  context.tempo = 140.0;
  context.projectTimeSamples = 48000;
  context.projectTimeMusic = 3.5;
  context.barPositionMusic = 2.0;
  context.cycleStartMusic = 1.0;
  context.cycleEndMusic = 9.0;
  context.timeSigNumerator = 7;
  context.timeSigDenominator = 8;
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  // No length is set, so these calls carry zero samples; the transport has to be read from such
  // blocks too.
  data.processContext = &context;
  session.processor()->process(data);
  // The second call brings no context. The checks below run after it, so they show that the values
  // of the first call are kept and not reset.
  data.processContext = nullptr;
  session.processor()->process(data);

  const plugfw::TimeInfo& info = session.plugin().GetTimeInfo();
  EXPECT_EQ(info.tempo, 140.0);
  EXPECT_EQ(info.samplePos, 48000.0);
  EXPECT_EQ(info.ppqPos, 3.5);
  EXPECT_EQ(info.lastBarPos, 2.0);
  EXPECT_EQ(info.cycleStart, 1.0);
  EXPECT_EQ(info.cycleEnd, 9.0);
  EXPECT_EQ(info.numerator, 7);
  EXPECT_EQ(info.denominator, 8);
  EXPECT_TRUE(info.transportIsRunning);
  EXPECT_TRUE(info.transportLoopEnabled);

  // The context still holds 48000 as its project time, but without the playing flag the position
  // is expected to read -1, and the running flag has to be cleared.
  context.state = 0;
  data.processContext = &context;
  session.processor()->process(data);
  EXPECT_EQ(session.plugin().GetTimeInfo().samplePos, -1.0);
  EXPECT_FALSE(session.plugin().GetTimeInfo().transportIsRunning);
}

TEST(Vst3ProcessTest, WithoutAContextTheTransportReadsZero) {
  Session session;
  session.Start();
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  session.processor()->process(data);
  const plugfw::TimeInfo& info = session.plugin().GetTimeInfo();
  EXPECT_EQ(info.tempo, 0.0);
  // The position reads -1, as it does for a context with no flags set, so it cannot be mistaken
  // for sample 0, the start of the project.
  EXPECT_EQ(info.samplePos, -1.0);
  EXPECT_EQ(info.numerator, 0);
}

}  // namespace
