// One non-finite input sample (NaN, +inf or -inf) in every filter mode, mono and stereo:
// the output is finite again within a block (plus the mode's latency) and then equals
// that of a fresh instance fed the same later input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;
using vst3host::AudioBuffer;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int64_t kBadFrame = 3 * kBlock + 100;
// The block after the bad one, where the later input starts.
constexpr int64_t kLaterInput = 4 * kBlock;
// The filters' fade-in after a reset (one second) and the mix's glide have passed.
constexpr int64_t kSettled = kLaterInput + static_cast<int64_t>(1.2 * kRate);
constexpr int64_t kFrames = kSettled + 8192;

struct Case {
  const char* mode;
  double value;
  int channels;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.mode << " " << c.value << " " << c.channels << "ch";
}

// First frame from which every output sample of every channel is finite; -1 when the
// last one is not.
int64_t FiniteFrom(const AudioBuffer& audio) {
  int64_t from = 0;
  for (const auto& channel : audio.channels) {
    for (int64_t i = 0; i < static_cast<int64_t>(channel.size()); ++i) {
      if (!std::isfinite(channel[i])) from = std::max(from, i + 1);
    }
  }
  return from >= audio.Frames() ? -1 : from;
}

AudioBuffer LaterPart(const AudioBuffer& audio, int64_t from) {
  AudioBuffer later(audio.ChannelCount(), audio.Frames() - from, audio.sampleRate);
  for (int c = 0; c < audio.ChannelCount(); ++c) {
    std::copy(audio.channels[c].begin() + from, audio.channels[c].end(), later.channels[c].begin());
  }
  return later;
}

TEST(HostNonFiniteInput, OneBadSampleIsForgottenWithinABlockInEveryMode) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<Case> cases;
  for (const char* mode : {"LP", "NP", "ZD"}) {
    for (double value : {kNan, kInf, -kInf}) {
      for (int channels : {1, 2}) cases.push_back({mode, value, channels});
    }
  }
  RenderOptions options;
  options.sampleRate = kRate;
  options.blockSize = kBlock;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    const std::vector<std::string> sets = {std::string("Filter Mode=") + c.mode, "Slope=80", "Mix=70"};
    AudioBuffer input = host_test::MakeNoise(c.channels, kFrames, kRate, 0.25, 11);
    input.channels[0][kBadFrame] = c.value;

    Steinberg::uint32 latency = 0;
    const AudioBuffer output = host_test::RenderThrough(sets, input, options, &latency);
    ASSERT_EQ(output.Frames(), kFrames);
    // Within the block after the bad one, delayed by the latency; the FIR path's output
    // block that took the bad sample is the one block more it may need.
    const int64_t fir = latency > 0 ? 2 * 256 : 0;
    const int64_t finiteFrom = FiniteFrom(output);
    EXPECT_GE(finiteFrom, 0) << "the output stays non-finite";
    EXPECT_LE(finiteFrom, kLaterInput + latency + fir);

    const AudioBuffer fresh = host_test::RenderThrough(sets, LaterPart(input, kLaterInput), options);
    EXPECT_LT(host_test::MaxDifference(output, fresh, kLaterInput, kSettled, kFrames), 1e-6);
  }
}

}  // namespace
