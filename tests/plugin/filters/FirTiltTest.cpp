/*
 * Checks the tilt filter against a slow model of the same rule. DesignedGains turns settings into
 * bin gains, ReferenceImpulse turns gains into an impulse, and ReferenceStream convolves input
 * blocks with it, while RunStream and MeasureImpulses obtain the filter's own output to compare.
 * Settings have to be applied after a design, because a design puts the slope back to 0. Further
 * tests cover latency, restarts, refused arguments, non-finite input and the small helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "TiltTestSignals.h"
#include "framework/HeapAllocation.h"
#include "plugin/filters/TiltFirFilter.h"

namespace {

using tilt_test::Noise;
using Complex = std::complex<double>;

constexpr double kFs = 48000.0;
constexpr int kLinear = 0;   // filter mode "LP"
constexpr int kMinimum = 1;  // filter mode "NP"

// The defaults describe a flat tilt: with slope 0 each designed gain is 1, whatever the centre and
// map.
struct Settings {
  double slope = 0.0;
  double centre = 1000.0;
  bool limit = false;
  int map = TiltFirFilter::kMapBoth;
};

// A fatal assertion in a void helper returns from the helper alone. If a setter refuses its value
// the failure is recorded, the remaining settings are skipped and the calling test carries on.
void Apply(TiltFirFilter& filter, const Settings& s) {
  ASSERT_TRUE(filter.SetSlope(s.slope));
  ASSERT_TRUE(filter.SetCenterFrequency(s.centre));
  filter.SetLimitSpectrum(s.limit);
  filter.SetChannelMap(s.map);
}

void DesignFilter(TiltFirFilter& filter, int n, int mode, const Settings& s) {
  ASSERT_EQ(filter.Design(kFs, n, mode != kLinear), n);
  Apply(filter, s);
}

struct Stereo {
  std::vector<double> left, right;
};

// Runs the owner's per-sample block exchange over both channels.
Stereo RunStream(TiltFirFilter& filter, const std::vector<double>& left, const std::vector<double>& right) {
  // The left input sets the length, so the right one must be at least as long. Block position and
  // tails stay in the filter, and a second call continues the same stream.
  Stereo out{std::vector<double>(left.size()), std::vector<double>(left.size())};
  for (size_t i = 0; i < left.size(); ++i) filter.ExchangeSample(left[i], right[i], out.left[i], out.right[i]);
  return out;
}

// ---- The design rule, written out independently of the filter ----

// Gains of bins 0 .. n-1 (mirrored above n/2) for one channel.
std::vector<double> DesignedGains(int n, const Settings& s, int channel) {
  // A channel the map does not select keeps unit gains, so it passes through with the delay alone.
  const bool tilted = s.map == TiltFirFilter::kMapBoth || (s.map == TiltFirFilter::kMapChannel0 && channel == 0) ||
                      (s.map == TiltFirFilter::kMapChannel1 && channel == 1);
  const int h = n / 2;
  // Bins are kFs / n apart. At n = 256 that is 187.5 Hz, so a centre of 1000 Hz gives 5.33 and
  // truncates to bin 5. The lower bound of 1 keeps log2 from being taken of zero for centres below
  // the first bin.
  const int centreBin = std::max(1, static_cast<int>(s.centre / (kFs / 2.0 / h)));
  std::vector<double> gains(n, 1.0);
  if (!tilted) return gains;
  for (int i = 0; i <= h; ++i) {
    // Bin 0 has no logarithm and is treated like bin 1, so both get the same gain.
    const double octaves = (i == 0 ? 0.0 : std::log2(i)) - std::log2(centreBin);
    // A slope of 6 doubles the gain per octave. With the centre at bin 5, bin 10 gets 2 at slope 6
    // and about 1.414 at slope 3.
    double g = std::pow(2.0, octaves * s.slope / 6.0);
    // The limit removes the boosted side of the tilt and leaves the attenuated side as it was.
    if (s.limit) g = std::min(g, 1.0);
    gains[i] = g;
    // Bins 0 and n / 2 have no mirror partner, and n - 0 would lie past the end. The symmetry of
    // the others is what makes the impulse real.
    if (i > 0 && i < h) gains[n - i] = g;
  }
  return gains;
}

// Averages both channels over bins 0 to n / 2, which is 129 bins at n = 256. The mirrored half is
// left out, and an untilted channel still counts with its ones.
double MeanGain(int n, const Settings& s) {
  const std::vector<double> g0 = DesignedGains(n, s, 0), g1 = DesignedGains(n, s, 1);
  double sum = 0.0;
  for (int i = 0; i <= n / 2; ++i) sum += (g0[i] + g1[i]) / 2.0;
  return sum / (n / 2 + 1);
}

// Reference impulses: a zero-phase impulse centred at n/2, or the cepstral minimum phase.
std::vector<double> ReferenceImpulse(int n, int mode, const std::vector<double>& gains) {
  std::vector<Complex> spectrum(gains.begin(), gains.end());
  if (mode == kMinimum) {
    std::vector<Complex> cepstrum(n);
    // The logarithm needs positive gains, which the powers of two in DesignedGains provide.
    for (int i = 0; i < n; ++i) cepstrum[i] = std::log(gains[i]);
    tilt_test::InverseDft(cepstrum);
    // Folds the cepstrum onto its first half: entries 0 and n / 2 stay, those between are doubled
    // and the rest are cleared. The log magnitude is unchanged by this, while the imaginary part
    // that appears after the transform is the minimum phase.
    for (int i = 1; i < n / 2; ++i) cepstrum[i] *= 2.0;
    for (int i = n / 2 + 1; i < n; ++i) cepstrum[i] = 0.0;
    tilt_test::Dft(cepstrum);
    for (int i = 0; i < n; ++i) spectrum[i] = std::exp(cepstrum[i]);
  }
  tilt_test::InverseDft(spectrum);
  std::vector<double> h(n);
  for (int t = 0; t < n; ++t) h[t] = spectrum[t].real();
  // The inverse transform of real, symmetric gains peaks at sample 0 and wraps around. Rotating by
  // half the length puts the centre at n / 2, giving the linear-phase impulse its extra delay.
  if (mode == kLinear) std::rotate(h.begin(), h.begin() + n / 2, h.end());
  return h;
}

// The steady-state impulses, measured: a unit pulse at the start of the third block.
Stereo MeasureImpulses(TiltFirFilter& filter) {
  const int n = filter.GetLength();
  std::vector<double> pulse(4 * n, 0.0);
  pulse[2 * n] = 1.0;
  const Stereo out = RunStream(filter, pulse, pulse);
  // Output lags input by one block, so a pulse at 2 * n answers from 3 * n on. At n = 256 the
  // pulse goes in at 512 and the impulse is read from 768 to 1023.
  return {std::vector<double>(out.left.begin() + 3 * n, out.left.end()),
          std::vector<double>(out.right.begin() + 3 * n, out.right.end())};
}

// ---- Designed response over the grid ----

struct GridCase {
  int n;
  int mode;
};

class TiltFirGrid : public ::testing::TestWithParam<GridCase> {};

// Builds 40 settings: five slopes, limit off and on, four map values. The centre is tied to the
// map instead of adding another loop, so high, very low and middle centres are covered without
// more cases.
std::vector<Settings> GridSettings(int n) {
  std::vector<Settings> all;
  const double belowFirstBin = 0.5 * kFs / n;  // the centre bin is then 1
  for (double slope : {-6.0, -2.5, 0.0, 3.0, 6.0}) {
    for (bool limit : {false, true}) {
      for (int map : {0, 1, 2, 5}) {
        Settings s;
        s.slope = slope;
        s.limit = limit;
        s.map = map;
        s.centre = map == 1 ? 15000.0 : (map == 2 ? belowFirstBin : 1000.0);
        all.push_back(s);
      }
    }
  }
  return all;
}

// Compares the spectrum of the measured impulse with the designed gain in all n bins. Linear phase
// is checked as a complex value, sign included; minimum phase is checked by magnitude here, its
// phase being covered by the shape and stream tests.
TEST_P(TiltFirGrid, ImpulseSpectrumEqualsTheDesignedBinGains) {
  const GridCase& c = GetParam();
  for (const Settings& s : GridSettings(c.n)) {
    SCOPED_TRACE("slope " + std::to_string(s.slope) + " limit " + std::to_string(s.limit) + " map " +
                 std::to_string(s.map));
    // A new filter per setting keeps tails and block position of the previous one out of the
    // measurement.
    TiltFirFilter filter;
    DesignFilter(filter, c.n, c.mode, s);
    const Stereo h = MeasureImpulses(filter);
    EXPECT_NEAR(filter.GetAverageGain(), MeanGain(c.n, s), 1e-12);
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<double>& impulse = channel == 0 ? h.left : h.right;
      const std::vector<double> gains = DesignedGains(c.n, s, channel);
      const std::vector<Complex> spectrum = tilt_test::DftOf(impulse);
      int worst = -1;
      for (int k = 0; k < c.n; ++k) {
        // Relative above a gain of 1, absolute below it. At n = 4096, slope 6 and a 1000 Hz
        // centre, the top bin has a gain of 2048 / 85, about 24.1, and so a tolerance of 2.4e-8.
        const double tolerance = 1e-9 * std::max(1.0, gains[k]);
        // Linear phase: the real gain with the delay of n/2 samples, (-1)^k.
        const bool good = c.mode == kLinear
                              ? std::abs(spectrum[k] - Complex((k % 2 ? -1.0 : 1.0) * gains[k], 0.0)) <= tolerance
                              : std::fabs(std::abs(spectrum[k]) - gains[k]) <= tolerance;
        // Holds the first failing bin, not the one with the largest error.
        if (!good && worst < 0) worst = k;
      }
      EXPECT_EQ(worst, -1) << "channel " << channel << ": bin " << worst << " is " << spectrum[std::max(worst, 0)]
                           << ", designed " << gains[std::max(worst, 0)];
    }
  }
}

TEST_P(TiltFirGrid, ImpulseShape) {
  const GridCase& c = GetParam();
  for (double slope : {-6.0, 6.0}) {
    Settings s;
    s.slope = slope;
    TiltFirFilter filter;
    DesignFilter(filter, c.n, c.mode, s);
    const std::vector<double> h = MeasureImpulses(filter).left;
    const int half = c.n / 2;
    if (c.mode == kLinear) {
      // Symmetry is about sample n / 2. Sample 0 has no partner inside the impulse and is left
      // out.
      for (int k = 1; k < half; ++k) ASSERT_NEAR(h[half + k], h[half - k], 1e-12) << "slope " << slope << " k " << k;
    } else {
      // Of all impulses with this magnitude, the minimum-phase one has its energy first:
      // at every length its partial energy is at least that of the linear-phase impulse.
      const std::vector<double> linear = ReferenceImpulse(c.n, kLinear, DesignedGains(c.n, s, 0));
      double energy = 0.0, linearEnergy = 0.0;
      int worst = -1;
      for (int t = 0; t < c.n; ++t) {
        energy += h[t] * h[t];
        linearEnergy += linear[t] * linear[t];
        if (energy < linearEnergy - 1e-9 * linearEnergy && worst < 0) worst = t;
      }
      EXPECT_EQ(worst, -1) << "slope " << slope;
      // Equal magnitudes in the bins mean equal total energy by Parseval's theorem; the two phases
      // differ just in when that energy arrives.
      EXPECT_NEAR(energy, linearEnergy, 1e-9 * energy);
      const auto peak =
          std::max_element(h.begin(), h.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
      EXPECT_LT(peak - h.begin(), 4) << "slope " << slope;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LengthsAndModes, TiltFirGrid,
                         ::testing::Values(GridCase{256, kLinear}, GridCase{256, kMinimum}, GridCase{512, kLinear},
                                           GridCase{512, kMinimum}, GridCase{1024, kLinear}, GridCase{1024, kMinimum},
                                           GridCase{2048, kLinear}, GridCase{2048, kMinimum}, GridCase{4096, kLinear},
                                           GridCase{4096, kMinimum}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           // Googletest needs unique names made of letters, digits or underscores,
                           // so mode and length are joined without a separator, as in LP256.
                           return std::string(info.param.mode == kLinear ? "LP" : "NP") + std::to_string(info.param.n);
                         });

// ---- Delay, latency and restarts ----

class TiltFirDelay : public ::testing::TestWithParam<GridCase> {};

// With unit gains the impulse is a single 1, at sample n / 2 for linear phase and at sample 0 for
// minimum phase. Adding the one-block lag gives delays of 384 and 256 samples at n = 256, and the
// output must be the input shifted by exactly that.
TEST_P(TiltFirDelay, FlatTiltIsAPureDelay) {
  const GridCase& c = GetParam();
  TiltFirFilter filter;
  DesignFilter(filter, c.n, c.mode, Settings());
  const int delay = c.mode == kLinear ? c.n + c.n / 2 : c.n;
  EXPECT_EQ(filter.Latency(), delay);
  Noise noise;
  const std::vector<double> left = noise.Block(5 * c.n), right = noise.Block(5 * c.n);
  const Stereo out = RunStream(filter, left, right);
  for (int t = 0; t < 5 * c.n; ++t) {
    ASSERT_NEAR(out.left[t], t < delay ? 0.0 : left[t - delay], 1e-12) << t;
    ASSERT_NEAR(out.right[t], t < delay ? 0.0 : right[t - delay], 1e-12) << t;
  }
  EXPECT_NEAR(filter.GetAverageGain(), 1.0, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(LengthsAndModes, TiltFirDelay,
                         ::testing::Values(GridCase{256, kLinear}, GridCase{256, kMinimum}, GridCase{4096, kLinear},
                                           GridCase{4096, kMinimum}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return std::string(info.param.mode == kLinear ? "LP" : "NP") + std::to_string(info.param.n);
                         });

// The latency a filter mode would have, known before the filter is designed for it: the one
// that design then gives.
TEST(TiltFirLatency, EitherPhaseAtTheDesignedLengthIsTheLatencyItsDesignGives) {
  for (int quality = 0; quality <= 4; ++quality) {
    for (int mode : {0, 1}) {
      TiltFirFilter filter;
      ASSERT_GT(filter.SetQuality(kFs, quality, mode), 0);
      // Both predictions are read before the filter is redesigned, then each is compared with the
      // latency after switching to that phase.
      const int linear = filter.LatencyInPhase(true);
      const int minimum = filter.LatencyInPhase(false);
      EXPECT_EQ(filter.Latency(), mode == 0 ? linear : minimum) << quality;
      // The quality stays the same, so the length is equal before and after the call and the order
      // in which the two arguments are evaluated does not matter.
      EXPECT_EQ(filter.SetQuality(kFs, quality, 0), filter.GetLength());
      EXPECT_EQ(filter.Latency(), linear) << quality << " " << mode;
      EXPECT_EQ(filter.SetQuality(kFs, quality, 1), filter.GetLength());
      EXPECT_EQ(filter.Latency(), minimum) << quality << " " << mode;
    }
  }
  TiltFirFilter undesigned;
  EXPECT_EQ(undesigned.LatencyInPhase(true), 0);
  EXPECT_EQ(undesigned.LatencyInPhase(false), 0);
}

TEST(TiltFirLatency, QualitySelectsTheLength) {
  // Qualities outside 0 to 4 design 512 samples, yet GetQualityIndex still reports the number that
  // was passed in.
  const struct { int quality, n; } cases[] = {{0, 256}, {1, 512}, {2, 1024}, {3, 2048}, {4, 4096}, {7, 512}, {-1, 512}};
  for (const auto& q : cases) {
    TiltFirFilter filter;
    EXPECT_EQ(filter.SetQuality(kFs, q.quality, 1), q.n) << q.quality;
    EXPECT_EQ(filter.GetLength(), q.n);
    EXPECT_EQ(filter.GetQualityIndex(), q.quality);
    EXPECT_FALSE(filter.IsLinearPhase());
    EXPECT_EQ(filter.Latency(), q.n);
    EXPECT_EQ(filter.SetQuality(kFs, q.quality, 0), q.n);
    EXPECT_TRUE(filter.IsLinearPhase());
    EXPECT_EQ(filter.Latency(), q.n + q.n / 2);
  }
  TiltFirFilter undesigned;
  EXPECT_FALSE(undesigned.IsReady());
  EXPECT_EQ(undesigned.Latency(), 0);
  // Starting from 1 shows that an undesigned filter writes zeros instead of leaving the outputs
  // untouched.
  double a = 1.0, b = 1.0;
  undesigned.ExchangeSample(0.5, 0.5, a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
}

struct RestartCase {
  const char* name;
  int fromQuality, fromMode, toQuality, toMode;
};

class TiltFirRestart : public ::testing::TestWithParam<RestartCase> {};

// Runs a signal, redesigns in the middle of a block and requires exact zeros for one new block. A
// leftover input sample or convolution tail from the old design would show up there.
TEST_P(TiltFirRestart, FirstBlockAfterAChangeIsSilent) {
  const RestartCase& c = GetParam();
  TiltFirFilter filter;
  filter.SetQuality(kFs, c.fromQuality, c.fromMode);
  Settings tilted;
  tilted.slope = 4.5;
  Apply(filter, tilted);
  Noise noise;
  // Leaves 77 samples in a started block, so the restart has a partial block to discard as well as
  // a tail.
  const int before = 3 * filter.GetLength() + 77;  // stop mid-block
  RunStream(filter, noise.Block(before), noise.Block(before));

  const int n = filter.SetQuality(kFs, c.toQuality, c.toMode);
  EXPECT_EQ(filter.GetSlope(), 0.0);
  EXPECT_EQ(filter.GetBlockPosition(), 0);
  // The redesign has put the slope back to 0, so the tilt must be set again before the next
  // stream.
  Apply(filter, tilted);
  const std::vector<double> left = noise.Block(4 * n), right = noise.Block(4 * n);
  const Stereo out = RunStream(filter, left, right);
  for (int t = 0; t < n; ++t) {
    ASSERT_EQ(out.left[t], 0.0) << t;
    ASSERT_EQ(out.right[t], 0.0) << t;
  }
  // Guards against a filter that meets the silence check by staying silent for good.
  double energy = 0.0;
  for (int t = n; t < 4 * n; ++t) energy += out.left[t] * out.left[t];
  EXPECT_GT(energy, 1.0);
}

// SameAgain repeats an identical design: that too must restart the filter, not be treated as
// nothing to do.
INSTANTIATE_TEST_SUITE_P(Changes, TiltFirRestart,
                         ::testing::Values(RestartCase{"Quality", 0, kMinimum, 2, kMinimum},
                                           RestartCase{"Mode", 1, kMinimum, 1, kLinear},
                                           RestartCase{"QualityAndMode", 3, kLinear, 0, kMinimum},
                                           RestartCase{"SameAgain", 1, kLinear, 1, kLinear}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// ---- Settings changing while the signal runs ----

struct SlopeChange {
  int sample;  // the settings apply from this input sample on
  Settings settings;
};

// Output of the block-by-block rule: each block of n inputs is convolved, when the next
// sample arrives, with the impulse designed from the settings in effect then (a change
// at that sample included); the convolution's tail runs into the following blocks and the
// output lags by one block.
Stereo ReferenceStream(int n, int mode, const std::vector<double>& left, const std::vector<double>& right,
                       const std::vector<SlopeChange>& changes) {
  const int length = static_cast<int>(left.size());
  Stereo out{std::vector<double>(length, 0.0), std::vector<double>(length, 0.0)};
  // Handles whole blocks; a partial block at the end contributes nothing, as its output would
  // begin past the stream.
  for (int start = 0; start + n <= length; start += n) {
    const int processedAt = start + n;  // the block is processed before sample start + n is read
    Settings s;
    // The last change at or before the processing point wins, so the list must be in ascending
    // order. With n = 256 and changes at 1027 and 1279, the block processed at 1280 uses the
    // second, and the first shapes no block at all.
    for (const SlopeChange& c : changes) {
      if (c.sample <= processedAt) s = c.settings;
    }
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<double> h = ReferenceImpulse(n, mode, DesignedGains(n, s, channel));
      const std::vector<double>& in = channel == 0 ? left : right;
      std::vector<double>& y = channel == 0 ? out.left : out.right;
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
          // Input sample start + i times tap k lands one block later, at start + n + i + k. Sums
          // past the end of the stream are dropped.
          const int t = processedAt + i + k;
          if (t < length) y[t] += in[start + i] * h[k];
        }
      }
    }
  }
  return out;
}

class TiltFirStream : public ::testing::TestWithParam<GridCase> {};

// Drives the filter sample by sample with changing settings and compares it with ReferenceStream.
// It fails if a change acts a block early or late, if a superseded setting reaches the output, or
// if the tail of an earlier block is recomputed with new gains.
TEST_P(TiltFirStream, SlopeChangesFollowTheBlockByBlockRule) {
  const GridCase& c = GetParam();
  const int n = c.n;
  Settings flat, up, down, limited;
  up.slope = 6.0;
  down.slope = -4.0;
  down.centre = 300.0;
  limited.slope = 3.0;
  limited.limit = true;
  limited.map = TiltFirFilter::kMapChannel1;
  // Changes between and inside blocks, including two within one block.
  const std::vector<SlopeChange> changes = {
      {0, flat}, {n, up}, {2 * n + n / 2, down}, {4 * n + 3, limited}, {4 * n + n - 1, up}, {6 * n, flat}};

  TiltFirFilter filter;
  DesignFilter(filter, n, c.mode, flat);
  Noise noise(17);
  // The last change comes at 6 * n, so three further blocks show the return to flat with the old
  // tail running out.
  const int length = 9 * n;
  const std::vector<double> left = noise.Block(length), right = noise.Block(length);
  Stereo out{std::vector<double>(length), std::vector<double>(length)};
  size_t next = 0;
  for (int t = 0; t < length; ++t) {
    while (next < changes.size() && changes[next].sample == t) Apply(filter, changes[next++].settings);
    // Changes for sample t have been applied by now, which matters at block boundaries: the
    // reference counts a change at the boundary sample as in effect for the block just completed.
    filter.ExchangeSample(left[t], right[t], out.left[t], out.right[t]);
  }
  const Stereo expected = ReferenceStream(n, c.mode, left, right, changes);
  for (int t = 0; t < length; ++t) {
    ASSERT_NEAR(out.left[t], expected.left[t], 1e-9) << t;
    ASSERT_NEAR(out.right[t], expected.right[t], 1e-9) << t;
  }
}

// The reference needs n * n products per block and channel, 65536 at n = 256, so long lengths
// would be slow here.
INSTANTIATE_TEST_SUITE_P(LengthsAndModes, TiltFirStream,
                         ::testing::Values(GridCase{256, kLinear}, GridCase{256, kMinimum}, GridCase{512, kMinimum}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return std::string(info.param.mode == kLinear ? "LP" : "NP") + std::to_string(info.param.n);
                         });

// Calls ProcessBlock directly, without the per-sample exchange. The one-block lag is absent then:
// the output array already holds the convolution of the block passed in the same call.
TEST(TiltFirStream, ProcessBlockOnSeparateArrays) {
  const int n = 256;
  TiltFirFilter filter;
  Settings s;
  s.slope = -3.0;
  DesignFilter(filter, n, kMinimum, s);
  Noise noise(3);
  const std::vector<double> first = noise.Block(n), second = noise.Block(n);
  std::vector<double> zeros(n, 0.0), out0(n), out1(n);
  const std::vector<double> h = ReferenceImpulse(n, kMinimum, DesignedGains(n, s, 0));
  for (int block = 0; block < 2; ++block) {
    const double* in[2] = {block == 0 ? first.data() : second.data(), zeros.data()};
    double* out[2] = {out0.data(), out1.data()};
    filter.ProcessBlock(in, out, n);
    for (int i = 0; i < n; ++i) {
      double expected = 0.0;
      for (int k = 0; k <= i; ++k) expected += h[k] * (block == 0 ? first : second)[i - k];
      if (block == 1) {
        // Adds the tail of the first block. For i = 0 and k = 1 the index is n - 1, the last
        // sample before the second block began.
        for (int k = i + 1; k < n; ++k) expected += h[k] * first[n + i - k];
      }
      ASSERT_NEAR(out0[i], expected, 1e-9) << block << " " << i;
      ASSERT_NEAR(out1[i], 0.0, 1e-15);  // a mono path: channel 1 convolves zeros
    }
  }
}

TEST(TiltFirStream, SteadyStateBlocksAllocateNothing) {
  for (int mode : {kLinear, kMinimum}) {
    const int n = 512;
    // The twin gets the same design and input as the filter under test and supplies the
    // undisturbed output for comparison.
    TiltFirFilter filter, reference;
    Settings s;
    s.slope = 5.0;
    DesignFilter(filter, n, mode, s);
    DesignFilter(reference, n, mode, s);
    Noise noise(5);
    const std::vector<double> warm = noise.Block(3 * n), left = noise.Block(6 * n), right = noise.Block(6 * n);
    RunStream(filter, warm, warm);
    RunStream(reference, warm, warm);
    const Stereo expected = RunStream(reference, left, right);
    // Every allocation from here on would fail (and be counted as taken).
    plugfw::heap::FailNextAllocations(1000);
    Stereo out{std::vector<double>(6 * n), std::vector<double>(6 * n)};
    for (int t = 0; t < 6 * n; ++t) {
      // Falls inside the third block, which is processed when sample 3 * n arrives. The new slope
      // therefore cannot affect output before 3 * n, which is why the comparison below stops
      // there.
      if (t == 2 * n + 5) filter.SetSlope(-3.0);
      filter.ExchangeSample(left[t], right[t], out.left[t], out.right[t]);
    }
    const int pending = plugfw::heap::PendingAllocationFailures();
    plugfw::heap::FailNextAllocations(0);
    EXPECT_EQ(pending, 1000) << "mode " << mode;
    // Up to the slope change the output is the undisturbed one.
    for (int t = 0; t < 3 * n; ++t) ASSERT_EQ(out.left[t], expected.left[t]) << t;
  }
}

// ---- Bad input ----

TEST(TiltFirInput, NonFiniteInputIsGoneAfterARedesign) {
  for (int mode : {kLinear, kMinimum}) {
    TiltFirFilter filter;
    filter.SetQuality(kFs, 0, mode);
    Settings s;
    s.slope = 6.0;
    Apply(filter, s);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Quality 0 means blocks of 256, so the NaN lies in the first block and both infinities in the
    // second, followed by a third block that can carry their tail.
    std::vector<double> bad(3 * 256, 0.25);
    bad[10] = nan;
    bad[300] = inf;
    bad[301] = -inf;
    RunStream(filter, bad, bad);
    // Redesigning with the same arguments must still clear the stored input and tails, since one
    // NaN left in an overlap would spread through later sums.
    filter.SetQuality(kFs, 0, mode);
    Apply(filter, s);
    Noise noise;
    const std::vector<double> clean = noise.Block(6 * 256);
    const Stereo out = RunStream(filter, clean, clean);
    for (int t = 0; t < 6 * 256; ++t) {
      ASSERT_TRUE(std::isfinite(out.left[t]) && std::isfinite(out.right[t])) << "mode " << mode << " sample " << t;
    }
  }
}

TEST(TiltFirInput, BadDesignArgumentsChangeNothing) {
  TiltFirFilter filter;
  ASSERT_EQ(filter.Design(kFs, 512, true), 512);
  // Each refused call asks for linear phase while the filter is in minimum phase, so a
  // half-applied design would show in IsLinearPhase below.
  for (int n : {0, 32, 300, 1 << 20}) EXPECT_EQ(filter.Design(kFs, n, false), -1) << n;
  EXPECT_EQ(filter.Design(0.0, 512, false), -1);
  EXPECT_EQ(filter.Design(std::numeric_limits<double>::quiet_NaN(), 512, false), -1);
  EXPECT_TRUE(filter.IsReady());
  EXPECT_EQ(filter.GetLength(), 512);
  EXPECT_FALSE(filter.IsLinearPhase());
  EXPECT_FALSE(filter.SetSlope(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(filter.SetSlope(1e6));
  EXPECT_FALSE(filter.SetCenterFrequency(0.0));
  EXPECT_FALSE(filter.SetCenterFrequency(-5.0));
  EXPECT_FALSE(filter.SetCenterFrequency(std::numeric_limits<double>::infinity()));
  // The refused setter calls must leave the values a fresh design has: slope 0 and a centre of
  // 1000 Hz.
  EXPECT_EQ(filter.GetSlope(), 0.0);
  EXPECT_EQ(filter.GetCenterFrequency(), 1000.0);
}

// ---- Helpers ----

TEST(TiltFirHelpers, RotateSamples) {
  // A positive shift moves samples towards the end with wrap-around, and shifts are taken modulo
  // the length: 12 on five samples acts like 2, and -10 like 0.
  const struct {
    int shift;
    std::vector<double> expected;
  } cases[] = {{0, {0, 1, 2, 3, 4}}, {2, {3, 4, 0, 1, 2}},  {-1, {1, 2, 3, 4, 0}},
               {5, {0, 1, 2, 3, 4}}, {12, {3, 4, 0, 1, 2}}, {-10, {0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    std::vector<double> v = {0, 1, 2, 3, 4};
    RotateSamples(v.data(), 5, c.shift);
    EXPECT_EQ(v, c.expected) << c.shift;
  }
  // A null pointer must be ignored, even with a nonzero length and shift.
  RotateSamples(nullptr, 5, 1);
}

TEST(TiltFirHelpers, ChannelMapsOfTheChannelModes) {
  const int expected[] = {0, 1, 2, 1, 2, 0};
  for (int mode = 0; mode < 6; ++mode) EXPECT_EQ(TiltFirFilter::ChannelMapForMode(mode), expected[mode]) << mode;
}

TEST(TiltFirHelpers, MinimumPhaseOfAOneZeroFilter) {
  // H(z) = 1 - 0.5 z^-1 is minimum phase: its log magnitude must give back its own phase.
  const int n = 256;
  TiltFirFilter filter;
  ASSERT_EQ(filter.Design(kFs, n, true), n);
  std::vector<FftComplex> values(n);
  std::vector<double> weights(n);
  std::vector<Complex> expected(n);
  for (int k = 0; k < n; ++k) {
    expected[k] = 1.0 - 0.5 * std::polar(1.0, -2.0 * tilt_test::kPi * k / n);
    // Only the log magnitude goes in; the imaginary part starts at 0 and has to be reconstructed.
    // At bin 0 the magnitude is 0.5, at bin n / 2 it is 1.5.
    values[k] = {std::log(std::abs(expected[k])), 0.0};
  }
  filter.MinimumPhase(values.data(), n, weights.data());
  for (int k = 0; k < n; ++k) {
    ASSERT_NEAR(values[k].re, std::log(std::abs(expected[k])), 1e-12) << k;
    // The imaginary part comes back as the negative of the phase angle, so a caller has to allow
    // for the sign.
    ASSERT_NEAR(values[k].im, -std::arg(expected[k]), 1e-12) << k;
  }
  // The call also fills the folding weights: 1 at both ends of the half range, 2 between them and
  // 0 beyond, the same fold that ReferenceImpulse writes out by hand.
  EXPECT_EQ(weights[0], 1.0);
  EXPECT_EQ(weights[1], 2.0);
  EXPECT_EQ(weights[n / 2], 1.0);
  EXPECT_EQ(weights[n - 1], 0.0);
}

}  // namespace
