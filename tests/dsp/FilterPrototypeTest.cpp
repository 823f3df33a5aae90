// Analog prototypes and their mappings into digital layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/AnalogPrototype.h"
#include "dsp/Butterworth.h"

namespace {

using Dsp::Complex;
using Dsp::RootLayout;
using Dsp::SectionRoots;

constexpr double kPi = 3.14159265358979323846;
// This is pi minus 0.001 in radians per sample, the value the clamp cases below expect for an
// upper edge that would pass half the sample rate.
constexpr double kHighestEdge = 3.1405926535897932;

// The real and imaginary parts are compared separately, so a tolerance of 0 demands an exact match
// in both.
void ExpectComplex(const Complex& actual, const Complex& want, double tolerance) {
  EXPECT_NEAR(actual.real(), want.real(), tolerance);
  EXPECT_NEAR(actual.imag(), want.imag(), tolerance);
}

// A prototype or digital layout with its own storage.
template <class Layout>
struct Owned {
  // Capacity counts poles while an entry holds up to two, so the division rounds up: 16 poles need
  // 8 entries and 3 need 2. The layout writes through the pointer it is given here, so the vector
  // must not be resized afterwards.
  explicit Owned(int capacity) : entries(static_cast<size_t>((capacity + 1) / 2)) {
    layout.SetStorage(capacity, entries.data());
  }
  std::vector<SectionRoots> entries;
  Layout layout;
};

using LowPassPrototype = Owned<Dsp::Butterworth::AnalogLowPassPrototype>;
using ShelfPrototype = Owned<Dsp::Butterworth::AnalogLowShelfPrototype>;

// --- Prototypes ------------------------------------------------------------------------

TEST(FilterPrototype, ConstructionSetsTheNormalAndNoDesign) {
  Dsp::Butterworth::AnalogLowPassPrototype lowPass;
  // No order equals -1, so a first Build cannot be mistaken for a repeat of an earlier one.
  EXPECT_EQ(lowPass.CachedCount(), -1);
  EXPECT_EQ(lowPass.normalFrequency, 0.0);
  EXPECT_EQ(lowPass.normalGain, 1.0);
  Dsp::Butterworth::AnalogLowShelfPrototype shelf;
  EXPECT_EQ(shelf.CachedCount(), -1);
  // A low shelf leaves the top of the band alone, so its unit gain is pinned at pi, whereas the
  // low pass is pinned at 0.
  EXPECT_DOUBLE_EQ(shelf.normalFrequency, kPi);
  EXPECT_EQ(shelf.normalGain, 1.0);
}

TEST(FilterPrototype, LowPassPolesLieOnTheLeftUnitHalfCircle) {
  LowPassPrototype one(16);
  one.layout.Build(1);
  ASSERT_EQ(one.layout.poleCount, 1);
  EXPECT_TRUE(one.entries[0].IsSingle());
  ExpectComplex(one.entries[0].poles.first, Complex(-1, 0), 0);
  // The low pass prototype has no finite zeros. The mappings later turn this infinite root into a
  // zero at a band end or at the notch.
  EXPECT_TRUE(Dsp::IsInfinite(one.entries[0].zeros.first));

  LowPassPrototype two(16);
  two.layout.Build(2);
  ASSERT_EQ(two.layout.poleCount, 2);
  // For order 2 the poles stand at 135 and 225 degrees, which makes both parts sqrt(0.5) in size.
  // The root with the positive imaginary part comes first.
  ExpectComplex(two.entries[0].poles.first, Complex(-std::sqrt(0.5), std::sqrt(0.5)), 1e-15);
  ExpectComplex(two.entries[0].poles.second, Complex(-std::sqrt(0.5), -std::sqrt(0.5)), 1e-15);

  for (int order = 1; order <= 16; ++order) {
    LowPassPrototype p(16);
    p.layout.Build(order);
    EXPECT_EQ(p.layout.poleCount, order);
    EXPECT_EQ(p.layout.CachedCount(), order);
    // Checking the first pole of an entry is enough, because the second is its conjugate. For an
    // odd order the last entry holds the lone real pole.
    for (int i = 0; i < (order + 1) / 2; ++i) {
      EXPECT_NEAR(std::abs(p.entries[i].poles.first), 1.0, 1e-15);
      EXPECT_LT(p.entries[i].poles.first.real(), 0.0);
    }
  }
}

TEST(FilterPrototype, LowPassBuildWithTheSameOrderKeepsTheRoots) {
  LowPassPrototype p(16);
  p.layout.Build(4);
  // The planted 42 lies far off the unit circle, so no Build can produce it. It survives only if
  // the repeated order 4 skips the computation, and order 3 has to overwrite it.
  p.entries[0].poles.first = Complex(42, 0);
  p.layout.Build(4);
  EXPECT_EQ(p.entries[0].poles.first, Complex(42, 0));
  p.layout.Build(3);
  EXPECT_NE(p.entries[0].poles.first, Complex(42, 0));
}

TEST(FilterPrototype, ShelfRootsLieOnCirclesSetByTheGain) {
  const double gainDb = 12.0;
  for (int order : {1, 2, 5, 16}) {
    ShelfPrototype p(16);
    p.layout.Build(order, gainDb);
    ASSERT_EQ(p.layout.poleCount, order);
    // The linear gain is spread over the roots as its 2n-th root. At order 1, 12 dB is a factor of
    // 3.981 and bigG is 1.995, so the zero has radius 1.995 and the pole 0.501. Their ratio is
    // 3.981 again, which is the shelf gain at frequency 0.
    const double bigG = std::pow(std::pow(10.0, gainDb / 20.0), 1.0 / (2 * order));
    for (int i = 0; i < (order + 1) / 2; ++i) {
      EXPECT_NEAR(std::abs(p.entries[i].poles.first), 1.0 / bigG, 1e-14);
      EXPECT_NEAR(std::abs(p.entries[i].zeros.first), bigG, 1e-14);
      EXPECT_LE(p.entries[i].poles.first.real(), 0.0);
    }
    // Integer division finds the entry after all the pairs: order 5 has pairs in entries 0 and 1
    // and its real root in entry 2.
    if (order % 2 == 1) {
      EXPECT_TRUE(p.entries[order / 2].IsSingle());
      EXPECT_NEAR(p.entries[order / 2].poles.first.real(), -1.0 / bigG, 1e-15);
    }
  }
}

TEST(FilterPrototype, ShelfBuildRecomputesOnlyWhenOrderOrGainChange) {
  ShelfPrototype p(16);
  p.layout.Build(2, -6.0);
  p.entries[0].poles.first = Complex(42, 0);
  p.layout.Build(2, -6.0);
  EXPECT_EQ(p.entries[0].poles.first, Complex(42, 0));
  // The order stays at 2 here, so only a comparison of the gain can trigger the new computation.
  p.layout.Build(2, -3.0);
  EXPECT_NE(p.entries[0].poles.first, Complex(42, 0));
  EXPECT_EQ(p.layout.CachedGainDb(), -3.0);
}

// --- Low and high pass mappings -----------------------------------------------------------

TEST(FilterMapping, LowAndHighPassOfAOnePolePrototypeAtAQuarterOfTheRate) {
  LowPassPrototype analog(16);
  analog.layout.Build(1);
  // These values differ from the defaults, so the test can see what each mapping does with them:
  // the low pass keeps 0.3, the high pass mirrors it to pi - 0.3, and both carry the gain over
  // unchanged.
  analog.layout.SetNormal(0.3, 0.7);

  Owned<RootLayout> low(16);
  Dsp::LowPassMapping(0.25).Map(analog.layout, low.layout);
  ASSERT_EQ(low.layout.poleCount, 1);
  EXPECT_TRUE(low.entries[0].IsSingle());
  // At a quarter of the rate tan(pi * 0.25) is 1, so the analog pole at -1 lands on (1 - 1) / (1 +
  // 1) = 0, up to rounding.
  EXPECT_NEAR(low.entries[0].poles.first.real(), 0.0, 1e-15);
  ExpectComplex(low.entries[0].zeros.first, Complex(-1, 0), 0);
  EXPECT_EQ(low.layout.normalFrequency, 0.3);
  EXPECT_EQ(low.layout.normalGain, 0.7);

  Owned<RootLayout> high(16);
  Dsp::HighPassMapping(0.25).Map(analog.layout, high.layout);
  ASSERT_EQ(high.layout.poleCount, 1);
  EXPECT_NEAR(high.entries[0].poles.first.real(), 0.0, 1e-15);
  ExpectComplex(high.entries[0].zeros.first, Complex(1, 0), 0);
  EXPECT_DOUBLE_EQ(high.layout.normalFrequency, kPi - 0.3);
  EXPECT_EQ(high.layout.normalGain, 0.7);
}

TEST(FilterMapping, RootMapsSendInfinityToTheBandEnds) {
  const Dsp::LowPassMapping low(0.1);
  const Dsp::HighPassMapping high(0.1);
  EXPECT_EQ(low.MapRoot(Dsp::InfiniteRoot()), Complex(-1, 0));
  EXPECT_EQ(high.MapRoot(Dsp::InfiniteRoot()), Complex(1, 0));
  // Here f is about 0.3249, and both expressions below come to 0.5095. The two filters share the
  // pole for the analog root -1 and differ in where infinity goes.
  const double f = std::tan(kPi * 0.1);
  ExpectComplex(low.MapRoot(Complex(-1, 0)), Complex((1 - f) / (1 + f), 0), 1e-15);
  ExpectComplex(high.MapRoot(Complex(-1, 0)), Complex(-(1 - 1 / f) / (1 + 1 / f), 0), 1e-15);
}

TEST(FilterMapping, DigitalCountEqualsAnalogCountForLowAndHighPass) {
  for (int order = 1; order <= 16; ++order) {
    LowPassPrototype analog(16);
    analog.layout.Build(order);
    Owned<RootLayout> digital(16);
    Dsp::HighPassMapping(0.1).Map(analog.layout, digital.layout);
    EXPECT_EQ(digital.layout.poleCount, order);
    for (int i = 0; i < (order + 1) / 2; ++i) {
      // A digital pole must lie strictly inside the unit circle, or the filter's output would not
      // die away.
      EXPECT_LT(std::abs(digital.entries[i].poles.first), 1.0) << "stable, order " << order;
    }
  }
}

// --- Band edges ---------------------------------------------------------------------------

TEST(FilterBandEdges, HertzEdgesFollowTheBandwidthMapping) {
  struct EdgeCase {
    double fs, fc, bw, lowerHz, upperHz, toleranceHz;
  };
  // The expected edges are fc divided and multiplied by 1 + 1 / bw, so a larger bw means a
  // narrower band. With bw 1 the factor is 2, giving 500 and 2000 Hz around 1000. With bw 0.1 it
  // is 11, giving 22 Hz above and a lower edge that the 1 Hz floor replaces.
  const EdgeCase cases[] = {
      {44100, 2000, 1720, 2000 - 1.16, 2000 + 1.16, 0.01},
      {44100, 1000, 0.7, 411.8, 2428.6, 0.1},
      {48000, 1000, 1, 500, 2000, 1e-9},
      {44100, 2, 0.1, 1, 22, 1e-9},  // the lower edge never falls below 1 Hz
  };
  for (const EdgeCase& c : cases) {
    const Dsp::BandEdges edges = Dsp::BandEdgesHz(c.fs, c.fc, c.bw);
    // Edges are held in radians per sample, so they are scaled by fs / (2 * pi) to compare them in
    // Hertz.
    EXPECT_NEAR(edges.lower * c.fs / (2 * kPi), c.lowerHz, c.toleranceHz) << c.fc << " " << c.bw;
    EXPECT_NEAR(edges.upper * c.fs / (2 * kPi), c.upperHz, c.toleranceHz) << c.fc << " " << c.bw;
  }
  const Dsp::BandEdges narrow = Dsp::BandEdgesHz(44100, 2000, 1720);
  EXPECT_NEAR(narrow.lower, 0.284786, 1e-6);
  EXPECT_NEAR(narrow.upper, 0.285117, 1e-6);
}

TEST(FilterBandEdges, EdgesAreClampedInsideTheBand) {
  struct ClampCase {
    Dsp::BandEdges edges;
    double lower, upper;
  };
  // The first case would reach down to 0.001 - 0.005, below zero, and is held at 1e-8. The second
  // and third would pass half the rate at 0.55 and at 40000 Hz. The last one needs no clamp and
  // must come through unchanged.
  const ClampCase cases[] = {
      {Dsp::SymmetricBandEdges(0.001, 0.01), 1e-8, 2 * kPi * 0.006},
      {Dsp::SymmetricBandEdges(0.45, 0.2), 2 * kPi * 0.35, kHighestEdge},
      {Dsp::BandEdgesHz(44100, 20000, 1), 2 * kPi * 10000 / 44100, kHighestEdge},
      {Dsp::SymmetricBandEdges(0.1, 0.02), 2 * kPi * 0.09, 2 * kPi * 0.11},
  };
  for (const ClampCase& c : cases) {
    EXPECT_NEAR(c.edges.lower, c.lower, 1e-12);
    EXPECT_NEAR(c.edges.upper, c.upper, 1e-12);
  }
}

// --- Band mappings ------------------------------------------------------------------------

TEST(FilterMapping, BandMappingsDoubleThePoleCount) {
  for (int order = 1; order <= 16; ++order) {
    LowPassPrototype analog(16);
    analog.layout.Build(order);
    // A band mapping turns one analog pole into two digital ones, so order 16 needs room for 32.
    Owned<RootLayout> pass(32);
    Dsp::BandPassMapping(0.1, 0.05).Map(analog.layout, pass.layout);
    Owned<RootLayout> stop(32);
    Dsp::BandStopMappingHz(44100, 1000, 2).Map(analog.layout, stop.layout);
    for (const auto* digital : {&pass, &stop}) {
      EXPECT_EQ(digital->layout.poleCount, 2 * order);
      // Even the lone real pole of an odd order becomes a full entry, so order n fills exactly n
      // entries and none is single.
      for (int i = 0; i < order; ++i) {
        EXPECT_FALSE(digital->entries[i].IsSingle());
        EXPECT_LT(std::abs(digital->entries[i].poles.first), 1.0);
        EXPECT_LT(std::abs(digital->entries[i].poles.second), 1.0);
      }
    }
  }
}

TEST(FilterMapping, BandStopZerosSitOnTheUnitCircleAtTheNotch) {
  for (int order : {1, 2, 3, 8}) {
    LowPassPrototype analog(16);
    analog.layout.Build(order);
    const Dsp::BandStopMapping mapping(0.1, 0.04);
    Owned<RootLayout> digital(32);
    mapping.Map(analog.layout, digital.layout);
    const Dsp::BandEdges& e = mapping.Edges();
    // All analog zeros are infinite, so they all map to the same pair a ± i * sqrt(1 - a * a). For
    // edges at 0.08 and 0.12 of the rate, a is about 0.8154 and the imaginary part about 0.5788.
    const double a = std::cos((e.upper + e.lower) / 2) / std::cos((e.upper - e.lower) / 2);
    for (int i = 0; i < order; ++i) {
      for (const Complex& z : {digital.entries[i].zeros.first, digital.entries[i].zeros.second}) {
        EXPECT_NEAR(z.real(), a, 1e-12);
        EXPECT_NEAR(std::abs(z.imag()), std::sqrt(1 - a * a), 1e-7);
      }
    }
  }
}

TEST(FilterMapping, BandNormals) {
  LowPassPrototype analog(16);
  analog.layout.Build(2);

  Owned<RootLayout> pass(32);
  const Dsp::BandPassMappingHz passHz(44100, 1000, 0.7);
  passHz.Map(analog.layout, pass.layout);
  const Dsp::BandEdges& e = passHz.Edges();
  // The pass band is normalized at the geometric mean of the two edges after the tangent warping,
  // not at their plain average.
  EXPECT_NEAR(pass.layout.normalFrequency,
              2 * std::atan(std::sqrt(std::tan(e.lower / 2) * std::tan(e.upper / 2))), 1e-15);
  EXPECT_EQ(pass.layout.normalGain, 1.0);

  struct StopCase {
    double normal;
    double want;
  };
  Owned<RootLayout> stop(32);
  Dsp::BandStopMappingHz(44100, 1000, 0.7).Map(analog.layout, stop.layout);
  // The same layout serves three mappings, so each normal is read before the next Map overwrites
  // it. The plain mapping picks pi for a centre at 0.1 and 0 for one at 0.3, while the Hertz one
  // gives 0 here.
  const double hzNormal = stop.layout.normalFrequency;
  Dsp::BandStopMapping(0.1, 0.05).Map(analog.layout, stop.layout);
  const double lowNormal = stop.layout.normalFrequency;
  Dsp::BandStopMapping(0.3, 0.05).Map(analog.layout, stop.layout);
  const double highNormal = stop.layout.normalFrequency;
  for (const StopCase& c : {StopCase{hzNormal, 0.0}, StopCase{lowNormal, kPi},
                            StopCase{highNormal, 0.0}}) {
    EXPECT_DOUBLE_EQ(c.normal, c.want);
  }
}

TEST(FilterMapping, MappingIntoASmallLayoutStopsAtItsCapacity) {
  LowPassPrototype analog(16);
  analog.layout.Build(16);
  // The mapping would produce 32 poles, but this storage has only 8 entries. It has to stop at 16
  // poles rather than write past the vector.
  Owned<RootLayout> digital(16);
  Dsp::BandPassMapping(0.1, 0.05).Map(analog.layout, digital.layout);
  EXPECT_EQ(digital.layout.poleCount, 16);
}

}  // namespace
