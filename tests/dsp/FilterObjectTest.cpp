// Filter objects: identity, design from parameter sets, processing, reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilterTestSupport.h"

namespace {

using namespace FilterTest;

// Runs filter objects through construction, parameter setting, processing and reset. A filter
// starts without a design; SetParams computes one, and the processing calls then overwrite the
// caller's buffers and keep a history until ResetState clears it. The expected output is worked
// out here: ChainOf fetches the designed sections, Impulse makes the input, and RunSections
// filters it with a plain loop whose result has to match exactly. SineGain checks the processing
// from outside, by measuring a steady tone against what ResponseAt reports.
constexpr double kPi = 3.14159265358979323846;

// Three parameters are sample rate, order and frequency; a count of 4 adds either a bandwidth or a
// gain, and 5 adds both.
struct IdentityCase {
  Kind kind;
  int kindCode;
  const char* name;
  int paramCount;
  const char* frequencyLabel;
};

const IdentityCase kIdentities[] = {
    {Kind::LowPass, 0, "Butterworth Low Pass", 3, "Cutoff Frequency"},
    {Kind::HighPass, 1, "Butterworth High Pass", 3, "Cutoff Frequency"},
    {Kind::BandPass, 1, "Butterworth Band Pass", 4, "Center Frequency"},
    {Kind::BandStop, 1, "Butterworth Band Stop", 4, "Center Frequency"},
    {Kind::LowShelf, 4, "Butterworth Low Shelf", 4, "Cutoff Frequency"},
    {Kind::HighShelf, 5, "Butterworth High Shelf", 4, "Cutoff Frequency"},
    {Kind::BandShelf, 6, "Butterworth Band Shelf", 5, "Center Frequency"},
};

TEST(FilterObject, IdentityAndParameterPositions) {
  for (const IdentityCase& c : kIdentities) {
    auto filter = MakeFilter(c.kind);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter->KindCode(), c.kindCode);
    EXPECT_EQ(filter->DisplayName(), c.name);
    EXPECT_EQ(filter->ParamCount(), c.paramCount);
    EXPECT_EQ(filter->ChannelCount(), 1);
    EXPECT_EQ(filter->DescribeParam(0).id, Dsp::ParamId::SampleRate);
    EXPECT_EQ(filter->DescribeParam(1).id, Dsp::ParamId::Order);
    EXPECT_EQ(filter->DescribeParam(2).id, Dsp::ParamId::Frequency);
    // The labels are C strings, so EXPECT_STREQ compares their characters; EXPECT_EQ on two char
    // pointers would compare addresses.
    EXPECT_STREQ(filter->DescribeParam(2).label, c.frequencyLabel);
    EXPECT_TRUE(filter->PoleZeroPairs().empty()) << "nothing is designed at construction";
  }
  // Position 3 changes its meaning with the kind: a bandwidth for band pass and band shelf, a gain
  // for low shelf.
  EXPECT_EQ(BandPassFilter().DescribeParam(3).id, Dsp::ParamId::BandwidthHz);
  EXPECT_EQ(LowShelfFilter().DescribeParam(3).id, Dsp::ParamId::Gain);
  EXPECT_EQ(BandShelfFilter().DescribeParam(3).id, Dsp::ParamId::BandwidthHz);
}

TEST(FilterObject, DefaultLowPassIsThreeDecibelsDownAtItsCutoff) {
  LowPassFilter low;
  low.SetParams(low.DefaultParams());
  // ResponseAt takes the frequency as a fraction of the sample rate, so the default 2000 Hz at
  // 44100 Hz becomes about 0.0454. Half power at the cutoff is an amplitude of 1/sqrt(2), about
  // 0.707.
  EXPECT_NEAR(std::abs(low.ResponseAt(2000.0 / 44100.0)), 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(low.PoleZeroPairs().size(), 1u);
}

// The order travels as a double and loses its fraction: 2.9 designs 2 poles and 3.99 designs a
// third-order shelf with 3 pairs, where rounding would give 3 and 4.
TEST(FilterObject, FractionalOrdersAreTruncated) {
  LowPassFilter low;
  low.SetParams(MakeParams(Kind::LowPass, 2.9, 44100, 1000, 0, 0));
  EXPECT_EQ(low.Design().DigitalLayout().poleCount, 2);
  BandShelfFilter shelf;
  shelf.SetParams(MakeParams(Kind::BandShelf, 3.99, 44100, 1000, 2, 6));
  EXPECT_EQ(shelf.PoleZeroPairs().size(), 3u);
}

TEST(FilterObject, PoleZeroPairsCopyTheDigitalLayout) {
  HighPassFilter high;
  high.SetParams(MakeParams(Kind::HighPass, 5, 48000, 700, 0, 0));
  const auto pairs = high.PoleZeroPairs();
  // Order 5 gives two conjugate pairs and one real pole, hence three entries with the single one
  // last. The assertion stops the test before pairs[2] could be read out of range.
  ASSERT_EQ(pairs.size(), 3u);
  const Dsp::RootLayout& layout = high.Design().DigitalLayout();
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].poles.first, layout.entries[i].poles.first);
    EXPECT_EQ(pairs[i].zeros.second, layout.entries[i].zeros.second);
  }
  EXPECT_TRUE(pairs[2].IsSingle());
}

// Runs the object's own sections in Direct Form II, written out here.
template <class Sample>
std::vector<Sample> RunSections(const Dsp::SectionChain& chain, std::vector<Sample> samples) {
  // One pair of delays per section, starting at zero, which matches a filter that has just been
  // reset.
  std::vector<double> d1(static_cast<size_t>(chain.Count()), 0.0);
  std::vector<double> d2(d1.size(), 0.0);
  for (Sample& sample : samples) {
    // The cascade runs in double even for float samples, so rounding to the sample type happens
    // once, at the very end.
    double x = sample;
    for (int i = 0; i < chain.Count(); ++i) {
      const Dsp::Section& s = chain.SectionAt(i);
      const double w = x - s.A1() * d1[i] - s.A2() * d2[i];
      // The callers compare for exact equality and floating-point addition is not associative, so
      // reordering these terms can change the last bit and fail the tests.
      const double y = s.B1() * d1[i] + s.B0() * w + s.B2() * d2[i];
      // The older delay has to take d1 before d1 is overwritten with the new w.
      d2[i] = d1[i];
      d1[i] = w;
      // The output of this section is the input of the next one in the chain.
      x = y;
    }
    sample = static_cast<Sample>(x);
  }
  return samples;
}

// Reaches the sections through an unchecked downcast, so kind must be the one the filter was made
// with; a mismatch is undefined behaviour. The result is a reference, so the filter has to outlive
// its use.
const Dsp::SectionChain& ChainOf(const Dsp::Filter& filter, Kind kind) {
  switch (kind) {
    case Kind::LowPass: return static_cast<const LowPassFilter&>(filter).Design().Chain();
    case Kind::HighPass: return static_cast<const HighPassFilter&>(filter).Design().Chain();
    case Kind::BandPass: return static_cast<const BandPassFilter&>(filter).Design().Chain();
    case Kind::BandStop: return static_cast<const BandStopFilter&>(filter).Design().Chain();
    case Kind::LowShelf: return static_cast<const LowShelfFilter&>(filter).Design().Chain();
    case Kind::HighShelf: return static_cast<const HighShelfFilter&>(filter).Design().Chain();
    case Kind::BandShelf: return static_cast<const BandShelfFilter&>(filter).Design().Chain();
  }
  return static_cast<const LowPassFilter&>(filter).Design().Chain();
}

template <class Sample>
std::vector<Sample> Impulse(size_t length) {
  // A length of at least 1 is required, because the first sample is written without a check.
  std::vector<Sample> samples(length, Sample(0));
  samples[0] = Sample(1);
  return samples;
}

TEST(FilterObject, ImpulseResponseEqualsItsOwnSectionsInDirectFormII) {
  for (Kind kind : kAllKinds) {
    // Orders 1 and 7 are odd and bring in a single real pole, and 16 is the top of the order
    // parameter's range.
    for (int order : {1, 2, 7, 16}) {
      auto filter = MakeFilter(kind);
      filter->SetParams(MakeParams(kind, order, 44100, 1500, 1.5, -9));
      const Dsp::SectionChain& chain = ChainOf(*filter, kind);
      // With an empty chain RunSections would return the impulse unchanged, and a filter that did
      // nothing would pass the comparisons below.
      ASSERT_GT(chain.Count(), 0);

      std::vector<double> impulse = Impulse<double>(512);
      double* channels[] = {impulse.data()};
      filter->ResetState();
      filter->ProcessDouble(static_cast<int>(impulse.size()), channels);
      EXPECT_EQ(impulse, RunSections(chain, Impulse<double>(512)))
          << KindName(kind) << " order " << order;

      std::vector<float> floats = Impulse<float>(512);
      float* floatChannels[] = {floats.data()};
      // The double run has just used this object, while the reference starts from zero delays, so
      // the history must be cleared before the float run.
      filter->ResetState();
      filter->ProcessFloat(static_cast<int>(floats.size()), floatChannels);
      EXPECT_EQ(floats, RunSections(chain, Impulse<float>(512)))
          << KindName(kind) << " order " << order;
    }
  }
}

TEST(FilterObject, ResetStateClearsTheHistory) {
  for (Kind kind : kAllKinds) {
    auto filter = MakeFilter(kind);
    filter->SetParams(MakeParams(kind, 4, 44100, 800, 2, 6));
    std::vector<double> first = Impulse<double>(256);
    double* channels[] = {first.data()};
    filter->ResetState();
    filter->ProcessDouble(256, channels);

    // The same impulse is fed again on top of the history of the first run, whose remaining tail
    // adds to the output and makes it differ. The third run resets first and has to repeat the
    // first one exactly.
    std::vector<double> carried = Impulse<double>(256);
    channels[0] = carried.data();
    filter->ProcessDouble(256, channels);
    EXPECT_NE(carried, first) << KindName(kind) << ": the state carries over without a reset";

    std::vector<double> again = Impulse<double>(256);
    channels[0] = again.data();
    filter->ResetState();
    filter->ProcessDouble(256, channels);
    EXPECT_EQ(again, first) << KindName(kind);
  }
}

TEST(FilterObject, RedesignKeepsTheState) {
  LowPassFilter split;
  const Dsp::Params params = MakeParams(Kind::LowPass, 6, 44100, 500, 0, 0);
  split.SetParams(params);
  std::vector<double> block = Impulse<double>(128);
  double* channels[] = {block.data()};
  split.ProcessDouble(1, channels);
  // Designing again between sample 0 and sample 1 must not touch the delays. The impulse lies
  // wholly in sample 0 and the other 127 inputs are zero, so a cleared history would leave the
  // rest of the block silent.
  split.SetParams(params);
  channels[0] = block.data() + 1;
  split.ProcessDouble(127, channels);

  LowPassFilter whole;
  whole.SetParams(params);
  std::vector<double> want = Impulse<double>(128);
  channels[0] = want.data();
  whole.ProcessDouble(128, channels);
  EXPECT_EQ(block, want);
}

// Amplitude of a steady sine after the filter, measured by projection over whole periods.
double SineGain(Dsp::Filter& filter, double hz, double fs) {
  const int periods = 64;
  // The period is cut to whole samples and the tone is moved to fit: 3000 Hz at 44100 Hz gives 14
  // samples and 3150 Hz. It must come out at 3 or more, since a sine sampled twice per period from
  // phase zero is zero throughout.
  const int period = static_cast<int>(fs / hz);
  const double exactHz = fs / period;
  // The first 16384 samples let the transient die away, and only the 64 periods after them are
  // measured.
  std::vector<double> samples(static_cast<size_t>(16384 + periods * period));
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = std::sin(2 * kPi * exactHz * n / fs);
  double* channels[] = {samples.data()};
  filter.ResetState();
  filter.ProcessDouble(static_cast<int>(samples.size()), channels);
  double inPhase = 0;
  double quadrature = 0;
  for (size_t n = 16384; n < samples.size(); ++n) {
    inPhase += samples[n] * std::sin(2 * kPi * exactHz * n / fs);
    quadrature += samples[n] * std::cos(2 * kPi * exactHz * n / fs);
  }
  // Over N samples of whole periods sin squared sums to N/2, so 2/N turns the sums into an
  // amplitude. Combining sine and cosine parts makes the result independent of the filter's phase
  // shift.
  return 2.0 * std::hypot(inPhase, quadrature) / (periods * period);
}

TEST(FilterObject, SinesComeOutScaledByTheReportedResponse) {
  const double fs = 44100;
  for (Kind kind : kAllKinds) {
    auto filter = MakeFilter(kind);
    filter->SetParams(MakeParams(kind, 4, fs, 2000, 1, 9));
    for (double hz : {441.0, 2205.0, 4410.0, 11025.0}) {
      const double period = std::floor(fs / hz);
      // 1/period is the normalized frequency that SineGain really plays after its own truncation,
      // so both sides refer to the same tone.
      const double expected = std::abs(filter->ResponseAt(1.0 / period));
      // The absolute part of the tolerance covers responses close to zero, the relative part those
      // raised by the gain.
      EXPECT_NEAR(SineGain(*filter, hz, fs), expected, 1e-6 + 1e-6 * expected)
          << KindName(kind) << " at " << hz << " Hz";
    }
  }
}

TEST(FilterObject, ProcessingBeforeAnyDesignPassesSamplesThrough) {
  for (Kind kind : kAllKinds) {
    auto filter = MakeFilter(kind);
    std::vector<double> block = {0.5, -0.25, 1.0};
    double* channels[] = {block.data()};
    filter->ProcessDouble(3, channels);
    EXPECT_EQ(block, (std::vector<double>{0.5, -0.25, 1.0})) << KindName(kind);
    // A null channel array, a negative count and a zero count just have to return; there is no
    // output to compare.
    filter->ProcessDouble(3, nullptr);
    filter->ProcessDouble(-1, channels);
    filter->ProcessFloat(0, nullptr);
  }
}

TEST(FilterObject, EveryChannelHasItsOwnState) {
  Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<8>, 2, Dsp::DirectFormII> stereo;
  EXPECT_EQ(stereo.ChannelCount(), 2);
  stereo.SetParams(MakeParams(Kind::LowPass, 3, 48000, 1000, 0, 0));
  std::vector<double> left = Impulse<double>(64);
  // The right channel is silent while the left one rings. If the two shared delays, the tail of
  // the left impulse would leak into these zeros.
  std::vector<double> right(64, 0.0);
  double* channels[] = {left.data(), right.data()};
  stereo.ProcessDouble(64, channels);
  EXPECT_EQ(left, RunSections(stereo.Design().Chain(), Impulse<double>(64)));
  EXPECT_EQ(right, std::vector<double>(64, 0.0));
}

}  // namespace
