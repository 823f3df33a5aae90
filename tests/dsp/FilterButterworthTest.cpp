// Butterworth designs: known response points, order limits and hostile parameters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "FilterTestSupport.h"
#include "dsp/Butterworth.h"

namespace {

using namespace FilterTest;
namespace Bw = Dsp::Butterworth;

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Response takes the frequency as a fraction of the sample rate, so 6000 Hz at 48000 Hz is asked
// for as 0.125 and half the rate as 0.5.
double ChainDb(const Dsp::SectionChain& chain, double hz, double fs) {
  return MagnitudeDb(chain.Response(hz / fs));
}

// --- Known response points at 44100 Hz --------------------------------------------------------

struct ResponsePoint {
  Kind kind;
  int order;
  double fc;
  double bw;
  // Matters to the shelf kinds; the pass and stop rows leave it at 0.
  double gainDb;
  double hz;
  double wantDb;
  // Usually half a unit in the last digit given for wantDb: -12.39 goes with 5e-3 and -98.6 with
  // 0.05.
  double toleranceDb;
};

// The figures include the frequency warping of the digital design. For the second-order low pass
// at 2000 Hz, tan(pi * 2000 / 44100) / tan(pi * 1000 / 44100) is about 2.010, and 10 * log10(1 +
// 2.010^4) gives 12.39 dB down. The analog curve with its ratio of 2 would give only 12.30.
const ResponsePoint kResponsePoints[] = {
    {Kind::LowPass, 2, 1000, 0, 0, 10, 0.000, 5e-4},
    {Kind::LowPass, 2, 1000, 0, 0, 1000, -3.010, 5e-4},
    {Kind::LowPass, 2, 1000, 0, 0, 2000, -12.39, 5e-3},
    {Kind::LowPass, 4, 1000, 0, 0, 2000, -24.28, 5e-3},
    {Kind::HighPass, 1, 1000, 0, 0, 1000, -3.010, 5e-4},
    {Kind::HighPass, 1, 1000, 0, 0, 100, -20.06, 5e-3},
    {Kind::LowShelf, 1, 1000, 0, -6, 0, -6.000, 5e-4},
    {Kind::LowShelf, 3, 1000, 0, -6, 0, -6.000, 5e-4},
    {Kind::LowShelf, 3, 1000, 0, -6, 1000, -3.000, 5e-4},
    {Kind::LowShelf, 8, 1000, 0, -6, 1000, -3.000, 5e-4},
    {Kind::LowShelf, 8, 1000, 0, -6, 22049, 0.000, 5e-4},
    {Kind::HighShelf, 3, 1000, 0, -6, 0, 0.000, 5e-4},
    {Kind::HighShelf, 3, 1000, 0, -6, 1000, -3.000, 5e-4},
    {Kind::HighShelf, 8, 1000, 0, -6, 22050, -6.000, 5e-4},
    {Kind::BandPass, 2, 1000, 0.7, 0, 1000, 0.000, 5e-3},
    {Kind::BandPass, 2, 1000, 0.7, 0, 500, -1.16, 5e-3},
    {Kind::BandPass, 2, 1000, 0.7, 0, 2000, -1.14, 5e-3},
    {Kind::BandStop, 2, 1000, 0.7, 0, 1000, -98.6, 0.05},
    {Kind::BandStop, 2, 1000, 0.7, 0, 10, 0.000, 5e-4},
    {Kind::BandShelf, 2, 1000, 0.7, -6, 1000, -6.000, 5e-4},
    {Kind::BandShelf, 2, 1000, 0.7, -6, 10, 0.000, 5e-4},
};

TEST(FilterButterworth, KnownResponsePoints) {
  for (const ResponsePoint& p : kResponsePoints) {
    // A new filter for each row keeps the previous row's design and state out of the result.
    auto filter = MakeFilter(p.kind);
    filter->SetParams(MakeParams(p.kind, p.order, 44100, p.fc, p.bw, p.gainDb));
    EXPECT_NEAR(ResponseDb(*filter, p.hz, 44100), p.wantDb, p.toleranceDb)
        << KindName(p.kind) << " order " << p.order << " at " << p.hz << " Hz";
  }
}

TEST(FilterButterworth, NormalizationPointsHaveUnitGain) {
  struct NormalCase {
    Kind kind;
    double fc;
    double hz;
  };
  // Each kind is paired with the frequency where its gain is pinned to 1. For a shelf that is the
  // end away from the shelf, so the 9 dB passed below must not show there.
  const NormalCase cases[] = {
      {Kind::LowPass, 3000, 0},       {Kind::HighPass, 3000, 22050},
      {Kind::LowShelf, 3000, 22050},  {Kind::HighShelf, 3000, 0},
      {Kind::BandStop, 3000, 0},      {Kind::BandShelf, 3000, 22050},
      {Kind::BandShelf, 15000, 0},  // centre above a quarter of the rate: unit gain at 0 Hz
  };
  for (const NormalCase& c : cases) {
    // Odd and even orders are both needed, because an odd order adds a first-order section with
    // its own scaling.
    for (int order = 1; order <= 16; ++order) {
      auto filter = MakeFilter(c.kind);
      filter->SetParams(MakeParams(c.kind, order, 44100, c.fc, 2, 9));
      EXPECT_NEAR(std::abs(filter->ResponseAt(c.hz / 44100)), 1.0, 1e-12)
          << KindName(c.kind) << " order " << order;
    }
  }
}

// The first-order section puts its real zero as b0 = -zero, b1 = 1: odd high passes come out
// with inverted polarity (-1 at half the sample rate), even ones and every low pass do not.
TEST(FilterButterworth, OddHighPassesInvertThePolarity) {
  for (int order = 1; order <= 16; ++order) {
    HighPassFilter high;
    high.SetParams(MakeParams(Kind::HighPass, order, 44100, 1000, 0, 0));
    const Dsp::Complex atNyquist = high.ResponseAt(0.5);
    // The sign is the point here, so the real part is compared; a magnitude would be 1 for either
    // polarity.
    EXPECT_NEAR(atNyquist.real(), order % 2 == 1 ? -1.0 : 1.0, 1e-12) << order;
    LowPassFilter low;
    low.SetParams(MakeParams(Kind::LowPass, order, 44100, 1000, 0, 0));
    EXPECT_NEAR(low.ResponseAt(0.0).real(), 1.0, 1e-12) << order;
  }
}

TEST(FilterButterworth, SymmetricBandDesignsMeetTheirEdges) {
  const double fs = 48000;
  const double centre = 6000;
  const double width = 1200;
  // The edges lie evenly around the centre in Hz, at 5400 and 6600.
  for (int order : {1, 2, 5, 16}) {
    Bw::BandPassSymmetric<16> pass;
    pass.Setup(order, fs, centre, width);
    Bw::BandStopSymmetric<16> stop;
    stop.Setup(order, fs, centre, width);
    Bw::BandShelfSymmetric<16> shelf;
    shelf.Setup(order, fs, centre, width, 8);
    // A band transform doubles the poles, so order n fills n two-pole sections.
    EXPECT_EQ(pass.Chain().Count(), order);
    for (double edge : {centre - width / 2, centre + width / 2}) {
      // Half power is 10 * log10(0.5) = -3.0103 dB, and it falls on the edges at every order; only
      // the steepness beyond them changes.
      EXPECT_NEAR(ChainDb(pass.Chain(), edge, fs), -3.0103, 1e-3) << order;
      EXPECT_NEAR(ChainDb(stop.Chain(), edge, fs), -3.0103, 1e-3) << order;
      // The shelf's edges are where half its gain in dB is reached: 4 of the 8 dB.
      EXPECT_NEAR(ChainDb(shelf.Chain(), edge, fs), 4.0, 1e-3) << order;
    }
    EXPECT_NEAR(ChainDb(stop.Chain(), 0, fs), 0.0, 1e-9);
    // The notch sits at the angle of the stop's zero, converted from radians per sample to Hz. It
    // is not exactly the centre: the geometric mean of the warped edges lies near 5976 Hz, hence
    // the 30 Hz allowance. Measuring the depth at this angle rather than at 6000 Hz hits the
    // actual minimum.
    const double notchHz = std::arg(stop.DigitalLayout().entries[0].zeros.first) * fs / (2 * kPi);
    EXPECT_NEAR(notchHz, centre, 30.0);
    EXPECT_LT(ChainDb(stop.Chain(), notchHz, fs), -100.0);
    EXPECT_NEAR(ChainDb(shelf.Chain(), fs / 2, fs), 0.0, 1e-9);
    // normalFrequency is in radians per sample, so dividing by 2 pi gives the fraction that
    // Response expects.
    const double normal = pass.DigitalLayout().normalFrequency;
    EXPECT_NEAR(std::abs(pass.Chain().Response(normal / (2 * kPi))), 1.0, 1e-12);
  }
}

TEST(FilterButterworth, SetupWithTheSameOrderReusesThePrototype) {
  Bw::Design::LowShelf<16> shelf;
  // -1 marks an empty cache. Orders are clamped to at least 1, so it cannot equal a real request.
  EXPECT_EQ(shelf.Analog().CachedCount(), -1);
  EXPECT_EQ(shelf.Chain().Count(), 0);
  shelf.Setup(5, 44100, 1000, 6);
  EXPECT_EQ(shelf.Analog().CachedCount(), 5);
  const double first = ChainDb(shelf.Chain(), 1000, 44100);
  shelf.Setup(5, 44100, 4000, 6);
  // Moving the cutoff must carry the same level with it: half of the 6 dB gain, now at 4000 Hz
  // instead of 1000.
  EXPECT_NEAR(ChainDb(shelf.Chain(), 4000, 44100), first, 1e-12);
  EXPECT_NEAR(first, 3.0, 1e-9);
}

// --- Order limits -------------------------------------------------------------------------

struct OrderCase {
  int requested;
  int designed;
};

// The integer extremes matter because sums such as order + 1, or the doubling for band designs,
// would overflow if done before the clamp.
const OrderCase kOrderCases[] = {
    {1, 1}, {16, 16}, {17, 16}, {1000, 16}, {INT_MAX, 16}, {0, 1}, {-3, 1}, {INT_MIN, 1},
};

TEST(FilterButterworth, OrdersOutsideTheStorageAreClamped) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.requested);
    Bw::Design::LowPass<16> low;
    low.Setup(c.requested, 44100, 1000);
    EXPECT_EQ(low.DigitalLayout().poleCount, c.designed);
    // Two poles share a section and an odd one takes its own, so order 1 needs one section and
    // order 16 needs eight.
    EXPECT_EQ(low.Chain().Count(), (c.designed + 1) / 2);
    Bw::Design::BandShelf1<16> band;
    band.Setup(c.requested, 44100, 1000, 2, 6);
    EXPECT_EQ(band.DigitalLayout().poleCount, 2 * c.designed);
    EXPECT_EQ(band.Chain().Count(), c.designed);
    EXPECT_NEAR(ChainDb(low.Chain(), 1000, 44100), -3.0103, 1e-3);
  }
}

TEST(FilterButterworth, SmallerStorageClampsToItsOwnMaximum) {
  Bw::Design::HighPass<4> high;
  high.Setup(16, 44100, 1000);
  // The template argument sets the limit, not the 16 used elsewhere: four poles fit two sections,
  // and a band design of order 3 takes six poles in three.
  EXPECT_EQ(high.MaxOrder(), 4);
  EXPECT_EQ(high.Chain().Count(), 2);
  EXPECT_EQ(high.Chain().Capacity(), 2);
  Bw::Design::BandStop1<3> stop;
  stop.Setup(9, 44100, 1000, 2);
  EXPECT_EQ(stop.Chain().Count(), 3);
  EXPECT_EQ(stop.DigitalLayout().poleCount, 6);
}

TEST(FilterButterworth, OrderParametersOutsideTheRangeAreClamped) {
  // The order arrives as a double. Converting NaN or 1e300 straight to int is undefined in C++, so
  // the limits have to be applied before the conversion.
  for (double order : {kNaN, kInf, -kInf, 1e300, -1e300, 16.9, 17.0, 0.5, -0.5}) {
    for (Kind kind : kAllKinds) {
      auto filter = MakeFilter(kind);
      filter->SetParams(MakeParams(kind, order, 44100, 1000, 2, 6));
      const auto pairs = filter->PoleZeroPairs();
      EXPECT_GE(pairs.size(), 1u) << KindName(kind) << " order " << order;
      // Sixteen is reached by band kinds at order 16, whose 32 poles form 16 pairs.
      EXPECT_LE(pairs.size(), 16u) << KindName(kind) << " order " << order;
    }
  }
}

// --- Hostile frequencies and gains ---------------------------------------------------------

TEST(FilterButterworth, NonFiniteAndOutOfRangeParametersNeitherCrashNorHang) {
  const double values[] = {kNaN, kInf, -kInf, 0.0, -1000.0, 1e-300, 1e300, 22050.0, 44100.0};
  std::vector<double> block(64);
  // The pointer stays valid through the loops because assign with an unchanged size does not
  // reallocate the vector.
  double* channels[] = {block.data()};
  for (Kind kind : kAllKinds) {
    auto filter = MakeFilter(kind);
    for (double v : values) {
      // The value takes the place of rate, frequency, width and gain in turn, then of all four
      // together at order 16.
      const Dsp::Params sets[] = {
          MakeParams(kind, 4, v, 1000, 2, 6),    MakeParams(kind, 4, 44100, v, 2, 6),
          MakeParams(kind, 4, 44100, 1000, v, 6), MakeParams(kind, 4, 44100, 1000, 2, v),
          MakeParams(kind, 16, v, v, v, v),
      };
      for (const Dsp::Params& p : sets) {
        // One filter goes through all the sets of its kind, so whatever a bad design leaves behind
        // meets the next one. Nothing is asserted about these outputs; the calls only have to
        // return.
        filter->SetParams(p);
        (void)filter->ResponseAt(0.1);
        (void)filter->PoleZeroPairs();
        block.assign(block.size(), 0.5);
        filter->ProcessDouble(static_cast<int>(block.size()), channels);
        filter->ResetState();
      }
    }
    // After the bad values an ordinary design must work again. A NaN left in the coefficients or
    // the state would spread through the impulse response, so each sample is checked.
    filter->SetParams(MakeParams(kind, 4, 44100, 1000, 2, 6));
    block.assign(block.size(), 0.0);
    block[0] = 1.0;
    filter->ProcessDouble(static_cast<int>(block.size()), channels);
    for (double s : block) EXPECT_TRUE(std::isfinite(s)) << KindName(kind);
  }
}

}  // namespace
