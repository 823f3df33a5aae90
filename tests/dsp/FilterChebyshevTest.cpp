// Chebyshev type I and II prototypes and designs: known roots, the prototype cache, responses
// against the reference table, processing, order limits and hostile parameters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FamilyTestSupport.h"
#include "dsp/Chebyshev.h"

namespace {

using namespace FamilyTest;
namespace Cheb1 = Dsp::ChebyshevI;
namespace Cheb2 = Dsp::ChebyshevII;

// A prototype with storage for 16 poles.
template <class Prototype>
struct Owned {
  // Connects the array to the prototype, so that Build writes its roots where the tests can read
  // and alter them. Eight entries hold 16 poles at two per entry.
  Owned() { layout.SetStorage(16, entries); }
  Dsp::SectionRoots entries[8] = {};
  Prototype layout;
};

// Real and imaginary parts are checked separately, to about the precision of the printed
// constants. The sign of the imaginary part counts, so a pair stored in the opposite order fails.
void ExpectRoot(const Complex& actual, double re, double im, const std::string& what) {
  EXPECT_NEAR(actual.real(), re, 5e-6) << what;
  EXPECT_NEAR(actual.imag(), im, 5e-6) << what;
}

// --- Prototypes with known roots ------------------------------------------------------------

TEST(FilterChebyshevPrototype, TypeOneLowPassRoots) {
  Owned<Cheb1::AnalogLowPassPrototype> three;
  // With 1 dB of ripple eps is sqrt(10^0.1 - 1) = 0.50885, and sinh(asinh(1 / eps) / 3) =
  // 0.494171. That is the distance of the single real pole from the origin; the pair has half of
  // it as real part, since sin(30 degrees) is 0.5.
  three.layout.Build(3, 1.0);
  ASSERT_EQ(three.layout.poleCount, 3);
  ExpectRoot(three.entries[0].poles.first, -0.247085, -0.965999, "n=3 pair");
  ExpectRoot(three.entries[0].poles.second, -0.247085, 0.965999, "n=3 conjugate");
  ExpectRoot(three.entries[1].poles.first, -0.494171, 0.0, "n=3 single");
  // An odd order leaves one real pole over, stored last in an entry of its own.
  EXPECT_TRUE(three.entries[1].IsSingle());
  EXPECT_TRUE(Dsp::IsInfinite(three.entries[0].zeros.first));
  EXPECT_EQ(three.layout.normalGain, 1.0);

  Owned<Cheb1::AnalogLowPassPrototype> four;
  four.layout.Build(4, 1.0);
  ASSERT_EQ(four.layout.poleCount, 4);
  ExpectRoot(four.entries[0].poles.first, -0.139536, -0.983379, "n=4 first pair");
  ExpectRoot(four.entries[1].poles.first, -0.336870, -0.407329, "n=4 second pair");
  // An even order starts at the bottom of the ripple at 0 Hz, so its gain there is 10^(-1 / 20) =
  // 0.891251, while an odd order starts at 1.
  EXPECT_NEAR(four.layout.normalGain, 0.891251, 5e-7);
  EXPECT_EQ(four.layout.normalFrequency, 0.0);
}

TEST(FilterChebyshevPrototype, TypeTwoLowPassRoots) {
  Owned<Cheb2::AnalogLowPassPrototype> three;
  three.layout.Build(3, 40.0);
  ASSERT_EQ(three.layout.poleCount, 3);
  ExpectRoot(three.entries[0].poles.first, -0.161149, -0.295933, "n=3 pair");
  // Type II zeros lie on the imaginary axis at 1 / cos of the Chebyshev angles: 1 / cos(30
  // degrees) = 1.15470 for order 3, and 1.08239 and 2.61313 from 22.5 and 67.5 degrees for order
  // 4.
  ExpectRoot(three.entries[0].zeros.first, 0.0, 1.15470, "n=3 zero");
  ExpectRoot(three.entries[0].zeros.second, 0.0, -1.15470, "n=3 conjugate zero");
  ExpectRoot(three.entries[1].poles.first, -0.352300, 0.0, "n=3 single");
  // The middle angle of an odd order is 90 degrees, where the cosine is 0, so the zero paired with
  // the real pole goes to infinity.
  EXPECT_TRUE(Dsp::IsInfinite(three.entries[1].zeros.first));
  EXPECT_EQ(three.layout.normalGain, 1.0);

  Owned<Cheb2::AnalogLowPassPrototype> four;
  four.layout.Build(4, 40.0);
  ASSERT_EQ(four.layout.poleCount, 4);
  ExpectRoot(four.entries[0].poles.first, -0.171160, -0.476102, "n=4 first pair");
  ExpectRoot(four.entries[0].zeros.first, 0.0, 1.08239, "n=4 first zero");
  ExpectRoot(four.entries[1].poles.first, -0.504537, -0.240790, "n=4 second pair");
  ExpectRoot(four.entries[1].zeros.first, 0.0, 2.61313, "n=4 second zero");
}

TEST(FilterChebyshevPrototype, ShelfRootsAndTheirSwapWithTheGainSign) {
  Owned<Dsp::ChebyshevShelfPrototype> boost;
  // The arguments are order, gain in dB and ripple in dB. Unlike the low passes, a shelf has as
  // many finite zeros as poles.
  boost.layout.Build(3, 6.0, 1.0);
  ASSERT_EQ(boost.layout.poleCount, 3);
  ExpectRoot(boost.entries[0].poles.first, -0.216626, 0.943812, "pole pair");
  ExpectRoot(boost.entries[0].zeros.first, -0.336745, 1.04412, "zero pair");
  ExpectRoot(boost.entries[1].poles.first, -0.433252, 0.0, "single pole");
  ExpectRoot(boost.entries[1].zeros.first, -0.673489, 0.0, "single zero");
  // The shelf's gain sits at 0 Hz, so the point of unit gain is the far end, pi.
  EXPECT_DOUBLE_EQ(boost.layout.normalFrequency, kPi);
  EXPECT_EQ(boost.layout.normalGain, 1.0);

  Owned<Dsp::ChebyshevShelfPrototype> cut;
  cut.layout.Build(3, -6.0, 1.0);
  // Negating the gain inverts the response, which exchanges poles and zeros. Two entries cover
  // order 3: one pair and the single root.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(std::abs(cut.entries[i].poles.first - boost.entries[i].zeros.first), 0, 1e-12);
    EXPECT_NEAR(std::abs(cut.entries[i].zeros.first - boost.entries[i].poles.first), 0, 1e-12);
  }
}

// With r at or above |gain| the shelf takes eps = G - 1: any such r gives the same roots.
TEST(FilterChebyshevPrototype, ShelfWithRippleAboveTheGainIgnoresTheRipple) {
  Owned<Dsp::ChebyshevShelfPrototype> a;
  a.layout.Build(5, 6.0, 6.0);
  Owned<Dsp::ChebyshevShelfPrototype> b;
  b.layout.Build(5, 6.0, 40.0);
  Owned<Dsp::ChebyshevShelfPrototype> c;
  c.layout.Build(5, 6.0, 5.0);
  // Exact equality is intended: once the ripple is out of the formula, 6 and 40 dB must run
  // through identical arithmetic. The third prototype, with 5 dB below the 6 dB gain, shows that
  // the ripple does count there. Three entries hold the five roots.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.entries[i].poles.first, b.entries[i].poles.first) << i;
    EXPECT_EQ(a.entries[i].zeros.first, b.entries[i].zeros.first) << i;
    EXPECT_NE(a.entries[i].poles.first, c.entries[i].poles.first) << i;
  }
}

TEST(FilterChebyshevPrototype, BuildReusesRootsOnlyForTheSameArguments) {
  Owned<Cheb1::AnalogLowPassPrototype> low;
  EXPECT_EQ(low.layout.CachedCount(), -1);
  low.layout.Build(4, 1.0);
  const Complex first = low.entries[0].poles.first;
  low.entries[0].poles.first = Complex(42, 0);  // a marker a recomputation would overwrite
  low.layout.Build(4, 1.0);
  EXPECT_EQ(low.entries[0].poles.first, Complex(42, 0));
  low.layout.Build(4, 2.0);
  EXPECT_NE(low.entries[0].poles.first, Complex(42, 0));
  // Differing from the first root as well shows that the roots were designed for 2 dB, not
  // restored from the 1 dB design.
  EXPECT_NE(low.entries[0].poles.first, first);
  EXPECT_EQ(low.layout.CachedRippleDb(), 2.0);

  Owned<Dsp::ChebyshevShelfPrototype> shelf;
  shelf.layout.Build(3, 6.0, 1.0);
  shelf.entries[0].poles.first = Complex(42, 0);
  shelf.layout.Build(3, 6.0, 1.0);
  EXPECT_EQ(shelf.entries[0].poles.first, Complex(42, 0));
  shelf.layout.Build(3, 6.0, 2.0);  // only r changes
  EXPECT_NE(shelf.entries[0].poles.first, Complex(42, 0));
  // The previous Build replaced the marker, so it has to be set again before the gain is tested on
  // its own.
  shelf.entries[0].poles.first = Complex(42, 0);
  shelf.layout.Build(3, 7.0, 2.0);  // only the gain changes
  EXPECT_NE(shelf.entries[0].poles.first, Complex(42, 0));

  // A NaN never matches the cache: every call with it designs again.
  Owned<Cheb2::AnalogLowPassPrototype> stop;
  stop.layout.Build(2, kNaN);
  stop.entries[0].poles.first = Complex(42, 0);
  stop.layout.Build(2, kNaN);
  // Holds whether the new root is finite or NaN, because a NaN compares unequal to everything.
  EXPECT_NE(stop.entries[0].poles.first, Complex(42, 0));
}

// --- Reference table --------------------------------------------------------------------------

const ReferenceTable& Table() {
  // A function-local static is loaded on the first call and then shared, so the reference tests
  // read the table once per run.
  static const ReferenceTable table = LoadReferenceTable(DSP_CHEBYSHEV_REFERENCE_TABLE);
  return table;
}

// Root positions relative to their size (at least 1); the reference roots are scipy's, or for
// the shelves the solutions of T_n(w) = +-j G / eps and +-j / eps.
constexpr double kRootTolerance = 1e-13;

TEST(FilterChebyshevReference, PrototypeRootsAndGainAtZeroMatch) {
  const ReferenceTable& table = Table();
  // Without a minimum size an empty table would skip the loop and let the test pass with nothing
  // compared.
  ASSERT_GT(table.prototypes.size(), 100u) << "missing " << DSP_CHEBYSHEV_REFERENCE_TABLE;
  int mismatches = 0;
  for (const ReferencePrototype& ref : table.prototypes) {
    // New prototypes for each row start with an empty cache, so every row is really computed. The
    // layout pointer below refers to these locals and is valid only within the iteration.
    Owned<Cheb1::AnalogLowPassPrototype> one;
    Owned<Cheb2::AnalogLowPassPrototype> two;
    Owned<Dsp::ChebyshevShelfPrototype> shelf;
    const Dsp::RootLayout* layout = nullptr;
    // The kind is tested before the family because the shelves of both families use the same
    // prototype.
    if (ref.kind == "lowshelf") {
      shelf.layout.Build(ref.order, ref.gainDb, ref.r);
      layout = &shelf.layout;
    } else if (ref.family == "cheby1") {
      one.layout.Build(ref.order, ref.r);
      layout = &one.layout;
    } else {
      two.layout.Build(ref.order, ref.r);
      layout = &two.layout;
    }
    const LayoutRoots roots = RootsOf(*layout);
    const double poleError = RootMismatch(roots.poles, ref.poles);
    const double zeroError = RootMismatch(roots.finiteZeros, ref.zeros);
    // A low pass is normalised at 0 Hz, so its normalGain is already the gain wanted. A shelf is
    // normalised at the other end, and its gain at 0 Hz has to be worked out from the roots.
    const double dbAtZero =
        ref.kind == "lowshelf" ? ShelfDbAtZero(roots) : MagnitudeDb(layout->normalGain);
    // Poles without a finite zero must have one at infinity: a type II low pass of order 3 has
    // three poles and two finite zeros, which leaves one. The comparisons are written so that a
    // NaN makes them false and counts as a mismatch.
    const bool ok = poleError <= kRootTolerance && zeroError <= kRootTolerance &&
                    roots.infiniteZeros == static_cast<int>(ref.poles.size() - ref.zeros.size()) &&
                    std::fabs(dbAtZero - ref.dbAtZero) <= 1e-11;
    // The counter rises for every bad row, but only the first 20 are printed; the check after the
    // loop reports the full number.
    if (!ok && ++mismatches <= 20) {
      ADD_FAILURE() << ref.family << " " << ref.kind << " order " << ref.order << " gain "
                    << ref.gainDb << " r " << ref.r << ": poles off by " << poleError
                    << ", zeros off by " << zeroError << ", dB at 0 " << dbAtZero << " want "
                    << ref.dbAtZero;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// These names must match the strings that DesignSet compares against.
const char* const kKinds[] = {"lowpass",  "highpass",  "bandpass", "bandstop",
                              "lowshelf", "highshelf", "bandshelf"};

// Holds one design of each kind for a family and picks among them by name, so that table rows and
// loops can drive seven different types through one call. The members live on between calls, so a
// Setup works on top of the previous design of that kind, including its cached prototype.
template <class LowPass, class HighPass, class BandPass, class BandStop, class LowShelf,
          class HighShelf, class BandShelf>
struct DesignSet {
  LowPass lowPass;
  HighPass highPass;
  BandPass bandPass;
  BandStop bandStop;
  LowShelf lowShelf;
  HighShelf highShelf;
  BandShelf bandShelf;

  // Takes every parameter and passes on only those the kind uses; a low pass ignores width and
  // gainDb. The pointer returned refers to a member, so it lasts as long as the set, and the next
  // Setup of the same kind changes what it shows.
  const Dsp::DesignCore* Setup(const std::string& kind, int order, double fs, double fc,
                               double width, double gainDb, double r) {
    if (kind == "lowpass") {
      lowPass.Setup(order, fs, fc, r);
      return &lowPass;
    }
    if (kind == "highpass") {
      highPass.Setup(order, fs, fc, r);
      return &highPass;
    }
    if (kind == "bandpass") {
      bandPass.Setup(order, fs, fc, width, r);
      return &bandPass;
    }
    if (kind == "bandstop") {
      bandStop.Setup(order, fs, fc, width, r);
      return &bandStop;
    }
    if (kind == "lowshelf") {
      lowShelf.Setup(order, fs, fc, gainDb, r);
      return &lowShelf;
    }
    if (kind == "highshelf") {
      highShelf.Setup(order, fs, fc, gainDb, r);
      return &highShelf;
    }
    if (kind == "bandshelf") {
      bandShelf.Setup(order, fs, fc, width, gainDb, r);
      return &bandShelf;
    }
    // An unknown name designs nothing, and callers that use the result must check for null.
    return nullptr;
  }

  // Checks the design as the last Setup of this kind left it, so call Setup with the same name
  // first. A name that matches none of the kinds checks nothing.
  void ExpectImpulse(const std::string& kind, const std::string& what) {
    if (kind == "lowpass") ExpectImpulseMatchesSections(lowPass, what);
    if (kind == "highpass") ExpectImpulseMatchesSections(highPass, what);
    if (kind == "bandpass") ExpectImpulseMatchesSections(bandPass, what);
    if (kind == "bandstop") ExpectImpulseMatchesSections(bandStop, what);
    if (kind == "lowshelf") ExpectImpulseMatchesSections(lowShelf, what);
    if (kind == "highshelf") ExpectImpulseMatchesSections(highShelf, what);
    if (kind == "bandshelf") ExpectImpulseMatchesSections(bandShelf, what);
  }
};

using TypeOneDesigns =
    DesignSet<Cheb1::Design::LowPass<16>, Cheb1::Design::HighPass<16>,
              Cheb1::Design::BandPass<16>, Cheb1::Design::BandStop<16>,
              Cheb1::Design::LowShelf<16>, Cheb1::Design::HighShelf<16>,
              Cheb1::Design::BandShelf<16>>;
using TypeTwoDesigns =
    DesignSet<Cheb2::Design::LowPass<16>, Cheb2::Design::HighPass<16>,
              Cheb2::Design::BandPass<16>, Cheb2::Design::BandStop<16>,
              Cheb2::Design::LowShelf<16>, Cheb2::Design::HighShelf<16>,
              Cheb2::Design::BandShelf<16>>;

// scipy's designs are exact to rounding: every magnitude, down to the deepest stop band of the
// table, agrees within a micro-decibel.
constexpr double kToleranceDb = 1e-6;

TEST(FilterChebyshevReference, MagnitudesMatch) {
  const ReferenceTable& table = Table();
  ASSERT_GT(table.designs.size(), 1000u);
  auto one = std::make_unique<TypeOneDesigns>();
  auto two = std::make_unique<TypeTwoDesigns>();
  int compared = 0;
  int mismatches = 0;
  double worst = 0;
  for (const ReferenceDesign& d : table.designs) {
    const Dsp::DesignCore* design =
        d.family == "cheby1" ? one->Setup(d.kind, d.order, d.fs, d.fc, d.width, d.gainDb, d.r)
                             : two->Setup(d.kind, d.order, d.fs, d.fc, d.width, d.gainDb, d.r);
    // Must stop the test here, as the pointer is dereferenced for every frequency below.
    ASSERT_NE(design, nullptr) << d.kind;
    // A row has one magnitude more than the grid for its sample rate has frequencies. FrequencyAt
    // turns the index into Hz, the additional one included.
    ASSERT_EQ(d.magnitudesDb.size(), table.grids.at(d.fs).size() + 1);
    for (size_t i = 0; i < d.magnitudesDb.size(); ++i) {
      const double hz = table.FrequencyAt(d, i);
      const double actual = ChainDb(design->Chain(), hz, d.fs);
      ++compared;
      const double error = std::fabs(actual - d.magnitudesDb[i]);
      worst = std::max(worst, error);
      // A NaN fails this comparison and so falls through to the mismatch count. std::max keeps its
      // first argument when the second is NaN, so worst shows the largest numeric error only.
      if (error <= kToleranceDb) continue;
      if (++mismatches <= 20) {
        ADD_FAILURE() << d.family << " " << d.kind << " order " << d.order << " fs " << d.fs
                      << " fc " << d.fc << " width " << d.width << " gain " << d.gainDb << " r "
                      << d.r << " at " << hz << " Hz: " << actual << " dB, reference "
                      << d.magnitudesDb[i] << " dB";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " compared magnitudes, worst " << worst;
}

// --- Responses --------------------------------------------------------------------------------

// Type I: equal ripple between 0 and -r dB up to the cutoff, -r dB at it, falling above.
// Type II: 0 dB at 0 Hz, at least A dB down from the cutoff to half the sample rate.
TEST(FilterChebyshevDesign, PassbandRippleAndStopbandFloor) {
  const double fs = 48000;
  const double cutoff = 3000;
  for (int order : {1, 2, 5, 8, 16}) {
    SCOPED_TRACE(order);
    Cheb1::Design::LowPass<16> one;
    one.Setup(order, fs, cutoff, 1.5);
    double lowest = 0;
    double highest = -100;
    // A 5 Hz step takes 601 samples and lands exactly on the 3000 Hz cutoff, so the lowest value
    // includes the edge itself.
    for (double hz = 0; hz <= cutoff; hz += 5) {
      const double db = ChainDb(one.Chain(), hz, fs);
      lowest = std::min(lowest, db);
      highest = std::max(highest, db);
    }
    EXPECT_NEAR(ChainDb(one.Chain(), cutoff, fs), -1.5, 1e-9);
    EXPECT_GE(lowest, -1.5 - 1e-9);
    EXPECT_LE(highest, 1e-9);
    if (order > 1) {
      EXPECT_NEAR(highest, 0.0, 1e-3) << "the ripple reaches 0 dB";
    }
    // Starts one step above the cutoff, where the level is exactly -1.5 dB and a strict comparison
    // would fail. It ends short of half the rate, where the zeros of a low pass drive the level
    // towards minus infinity.
    for (double hz = cutoff + 5; hz < fs / 2; hz += 25) {
      ASSERT_LT(ChainDb(one.Chain(), hz, fs), -1.5) << hz;
    }

    Cheb2::Design::LowPass<16> two;
    two.Setup(order, fs, cutoff, 50);
    EXPECT_NEAR(ChainDb(two.Chain(), 0, fs), 0.0, 1e-12);
    EXPECT_NEAR(ChainDb(two.Chain(), cutoff, fs), -50.0, 1e-9);
    // Begins at the cutoff, where the level equals -50 dB, so the limit needs a small margin for
    // rounding.
    for (double hz = cutoff; hz < fs / 2; hz += 25) {
      ASSERT_LE(ChainDb(two.Chain(), hz, fs), -50.0 + 1e-9) << hz;
    }
  }
}

// Each design is 1 at its normal; the shelves reach their gain at the other end.
TEST(FilterChebyshevDesign, NormalizationAndShelfEnds) {
  const double fs = 44100;
  for (int order = 1; order <= 16; ++order) {
    SCOPED_TRACE(order);
    Cheb1::Design::HighPass<16> high;
    high.Setup(order, fs, 2000, 0.5);
    // The high pass mirrors the low pass: at its top an odd order reaches 0 dB, and an even order
    // sits at the bottom of the 0.5 dB ripple.
    const double topDb = order % 2 == 1 ? 0.0 : -0.5;
    EXPECT_NEAR(ChainDb(high.Chain(), fs / 2, fs), topDb, 1e-9);
    Cheb2::Design::BandStop<16> stop;
    stop.Setup(order, fs, 2000, 1000, 40);
    EXPECT_NEAR(ChainDb(stop.Chain(), 0, fs), 0.0, 1e-9);
    // A band stop passes both ends, so unit gain has to hold at half the rate as well as at 0 Hz.
    EXPECT_NEAR(ChainDb(stop.Chain(), fs / 2, fs), 0.0, 1e-9);
    Cheb1::Design::LowShelf<16> low;
    low.Setup(order, fs, 1000, -9, 0.5);
    EXPECT_NEAR(ChainDb(low.Chain(), fs / 2, fs), 0.0, 1e-9);
    // An even order ends one ripple short of its gain at 0 Hz: -9 + 0.5 = -8.5 dB.
    EXPECT_NEAR(ChainDb(low.Chain(), 0, fs), order % 2 == 1 ? -9.0 : -8.5, 1e-9);
    Cheb2::Design::HighShelf<16> highShelf;
    highShelf.Setup(order, fs, 1000, 9, 3);
    EXPECT_NEAR(ChainDb(highShelf.Chain(), 0, fs), 0.0, 1e-9);
    Cheb1::Design::BandShelf<16> band;
    band.Setup(order, fs, 3000, 2000, 8, 1);
    EXPECT_NEAR(ChainDb(band.Chain(), fs / 2, fs), 0.0, 1e-9);
    // The same object is designed again, and its point of unit gain has to move from half the rate
    // to 0 Hz, since 15000 is above 11025.
    band.Setup(order, fs, 15000, 2000, 8, 1);  // centre above a quarter of the rate
    EXPECT_NEAR(ChainDb(band.Chain(), 0, fs), 0.0, 1e-9);
  }
}

TEST(FilterChebyshevDesign, SetupWithTheSameArgumentsReusesThePrototype) {
  Cheb2::Design::HighShelf<16> shelf;
  EXPECT_EQ(shelf.Analog().CachedCount(), -1);
  EXPECT_EQ(shelf.Chain().Count(), 0);
  shelf.Setup(6, 44100, 1000, 6, 3);
  EXPECT_EQ(shelf.Analog().CachedCount(), 6);
  // Gain and ripple belong to the cache key along with the order, whereas the cutoff does not: it
  // enters only when the prototype is transformed.
  EXPECT_EQ(shelf.Analog().CachedR(), 3.0);
  EXPECT_EQ(shelf.Analog().CachedGainDb(), 6.0);
  const double at = ChainDb(shelf.Chain(), 1000, 44100);
  shelf.Setup(6, 44100, 5000, 6, 3);
  // The level at the cutoff depends on the prototype alone, so it must be the same at 5000 Hz as
  // it was at 1000.
  EXPECT_NEAR(ChainDb(shelf.Chain(), 5000, 44100), at, 1e-9);
}

// --- Processing ------------------------------------------------------------------------------

TEST(FilterChebyshevDesign, ImpulseResponseEqualsItsOwnSectionsInDirectFormII) {
  auto one = std::make_unique<TypeOneDesigns>();
  auto two = std::make_unique<TypeTwoDesigns>();
  for (const char* kind : kKinds) {
    // Order 1 gives the smallest chain, 7 mixes pairs with a single pole, and 16 fills the
    // storage.
    for (int order : {1, 2, 7, 16}) {
      const std::string what = std::string(kind) + " order " + std::to_string(order);
      one->Setup(kind, order, 44100, 1500, 800, -9, 0.5);
      one->ExpectImpulse(kind, what);
      // The last argument differs by family: 0.5 dB is a ripple for type I, while 30 dB is the
      // stop band attenuation of the type II pass and stop designs.
      two->Setup(kind, order, 44100, 1500, 800, -9, 30);
      two->ExpectImpulse(kind, what);
    }
  }
}

// --- Order limits and hostile parameters ------------------------------------------------------

struct OrderCase {
  int requested;
  int designed;
};

const OrderCase kOrderCases[] = {
    {1, 1}, {16, 16}, {17, 16}, {1000, 16}, {INT_MAX, 16}, {0, 1}, {-3, 1}, {INT_MIN, 1},
};

TEST(FilterChebyshevDesign, OrdersOutsideTheStorageAreClamped) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.requested);
    Cheb1::Design::LowPass<16> low;
    low.Setup(c.requested, 44100, 1000, 1);
    EXPECT_EQ(low.DigitalLayout().poleCount, c.designed);
    EXPECT_EQ(low.Chain().Count(), (c.designed + 1) / 2);
    Cheb2::Design::BandShelf<16> band;
    band.Setup(c.requested, 44100, 1000, 500, 6, 20);
    EXPECT_EQ(band.DigitalLayout().poleCount, 2 * c.designed);
    EXPECT_EQ(band.Chain().Count(), c.designed);
    // The level at the cutoff is minus the ripple for any order, so it shows that a clamped
    // request still yields a complete design.
    EXPECT_NEAR(ChainDb(low.Chain(), 1000, 44100), -1.0, 1e-6);
  }
  Cheb2::Design::HighPass<5> small;
  small.Setup(9, 44100, 1000, 40);
  EXPECT_EQ(small.DigitalLayout().poleCount, 5);
  // Five poles make two pairs and a single one, so the odd maximum rounds up to three sections.
  EXPECT_EQ(small.Chain().Count(), 3);
  EXPECT_EQ(small.Chain().Capacity(), 3);
}

// A prototype built on its own never writes past its storage.
TEST(FilterChebyshevPrototype, BuildIsLimitedToTheLayoutCapacity) {
  Dsp::SectionRoots entries[3] = {};
  Cheb1::AnalogLowPassPrototype low;
  // Three entries could hold six poles, but the capacity given is 5, and that is the limit Build
  // must keep to.
  low.SetStorage(5, entries);
  low.Build(40, 1);
  EXPECT_EQ(low.poleCount, 5);
  // The cache records the limited order, not the 40 asked for.
  EXPECT_EQ(low.CachedCount(), 5);
  Dsp::ChebyshevShelfPrototype shelf;
  // Reuses the same array, which is fine because the checks on the first prototype are finished.
  shelf.SetStorage(4, entries);
  shelf.Build(INT_MAX, 6, 1);
  EXPECT_EQ(shelf.poleCount, 4);
  // With no SetStorage call there is nowhere to write, so Build must leave the layout empty.
  Cheb2::AnalogLowPassPrototype unconnected;
  unconnected.Build(3, 40);
  EXPECT_EQ(unconnected.poleCount, 0);
}

TEST(FilterChebyshevDesign, NonFiniteAndOutOfRangeParametersNeitherCrashNorHang) {
  const double values[] = {kNaN, kInf, -kInf, 0.0, -1000.0, 1e-300, 1e300, 22050.0, 44100.0};
  auto one = std::make_unique<TypeOneDesigns>();
  auto two = std::make_unique<TypeTwoDesigns>();
  for (const char* kind : kKinds) {
    for (double v : values) {
      // The value replaces rate, frequency, width, gain and ripple one at a time, then all of them
      // at once at order 16. Type II repeats only the ripple and the combined case.
      one->Setup(kind, 4, v, 1000, 500, 6, 1);
      one->Setup(kind, 4, 44100, v, 500, 6, 1);
      one->Setup(kind, 4, 44100, 1000, v, 6, 1);
      one->Setup(kind, 4, 44100, 1000, 500, v, 1);
      one->Setup(kind, 4, 44100, 1000, 500, 6, v);
      one->Setup(kind, 16, v, v, v, v, v);
      two->Setup(kind, 4, 44100, 1000, 500, 6, v);
      two->Setup(kind, 16, v, v, v, v, v);
    }
    // Processes audio with whatever the last bad values left. In the early rounds these two
    // members have not been set up yet, so the burst also meets a design without sections.
    RunBurst(one->bandShelf);
    RunBurst(two->bandStop);
  }
  // Even after bad input the counts of poles and sections must stay within the storage.
  ExpectWithinCapacity(one->bandShelf.DigitalLayout(), one->bandShelf.Chain());
  ExpectWithinCapacity(two->lowPass.DigitalLayout(), two->lowPass.Chain());
  // A sane design afterwards is whole again.
  one->Setup("lowpass", 4, 44100, 1000, 0, 0, 1);
  // Minus the 1 dB ripple at the cutoff, the same level a newly created design gives.
  EXPECT_NEAR(ChainDb(one->lowPass.Chain(), 1000, 44100), -1.0, 1e-9);
}

}  // namespace
