// Bessel and Legendre prototypes and designs: known roots, the prototype cache, responses
// against the reference table, processing, order limits and hostile parameters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FamilyTestSupport.h"
#include "dsp/Bessel.h"

namespace {

using namespace FamilyTest;
namespace Bes = Dsp::Bessel;
namespace Leg = Dsp::Legendre;

// The solvers and the polynomial builder a design borrows.
struct Workspaces {
  // Members are initialised in declaration order, so the solver and the polynomial must stay above
  // the two workspaces built from them. Both workspaces use the same solver.
  Dsp::PolynomialSolver solver;
  Leg::OptimumPolynomial polynomial;
  Bes::Workspace bessel{solver};
  Leg::Workspace legendre{polynomial, solver};
};

// A prototype with storage for the given number of poles.
template <class Prototype, int Capacity = 26>
struct Owned {
  // An entry holds two roots, so the array length rounds up: 25 or 26 poles need 13 entries. The
  // layout writes its roots into this object's own array, which is why the tests read `entries`
  // directly and use an Owned in place without copying it.
  Owned() { layout.SetStorage(Capacity, entries); }
  Dsp::SectionRoots entries[(Capacity + 1) / 2] = {};
  Prototype layout;
};

// The expected roots are written with at least five decimals, and 5e-6 is the largest rounding
// error five decimals can carry.
void ExpectRoot(const Complex& actual, double re, double im, const std::string& what) {
  EXPECT_NEAR(actual.real(), re, 5e-6) << what;
  EXPECT_NEAR(actual.imag(), im, 5e-6) << what;
}

// Lists one member of each conjugate pair; the other has the opposite imaginary part. `single` is
// read only for odd orders, so the 0 given for even ones is just a filler.
struct KnownRoots {
  int order;
  std::vector<Complex> pairs;  // first members, positive imaginary parts
  double single;               // the real pole of an odd order
};

TEST(FilterBesselPrototype, LowPassRoots) {
  // The values can be checked by hand for low orders: order 2 has the polynomial s^2 + 3s + 3,
  // with roots -1.5 +/- i sqrt(3)/2, which is 0.866025.
  const KnownRoots cases[] = {
      {1, {}, -1.0},
      {2, {{-1.5, 0.866025}}, 0},
      {3, {{-1.83891, 1.75438}}, -2.32219},
      {4, {{-2.10379, 2.65742}, {-2.89621, 0.867234}}, 0},
  };
  auto ws = std::make_unique<Workspaces>();
  for (const KnownRoots& c : cases) {
    const std::string what = "order " + std::to_string(c.order);
    Owned<Bes::AnalogLowPassPrototype> p;
    p.layout.Build(c.order, ws->bessel);
    ASSERT_EQ(p.layout.poleCount, c.order) << what;
    // Pairs fill the entries from index 0 in the listed order, so this also fixes the order in
    // which the prototype stores its roots.
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      ExpectRoot(p.entries[i].poles.first, c.pairs[i].real(), c.pairs[i].imag(), what);
      ExpectRoot(p.entries[i].poles.second, c.pairs[i].real(), -c.pairs[i].imag(), what);
      EXPECT_TRUE(Dsp::IsInfinite(p.entries[i].zeros.first)) << what;
    }
    if (c.order % 2 == 1) {
      // The real pole comes after the pairs: order 3 has its pair in entry 0 and the single pole
      // in entry 3 / 2 = 1.
      const Dsp::SectionRoots& single = p.entries[c.order / 2];
      EXPECT_TRUE(single.IsSingle()) << what;
      ExpectRoot(single.poles.first, c.single, 0, what);
    }
    // A low-pass is scaled to gain 1 at frequency 0, the middle of its pass band.
    EXPECT_EQ(p.layout.normalFrequency, 0.0);
    EXPECT_EQ(p.layout.normalGain, 1.0);
  }
}

// The zeros are the roots of the pole polynomial with its constant term multiplied by the linear
// gain, 10^(6/20) = 1.99526 for 6 dB. For order 1 that turns s + 1 into s + 1.99526.
TEST(FilterBesselPrototype, LowShelfZeros) {
  auto ws = std::make_unique<Workspaces>();
  Owned<Bes::AnalogLowShelfPrototype> one;
  ASSERT_TRUE(one.layout.Build(1, 6.0, ws->bessel));
  ExpectRoot(one.entries[0].poles.first, -1.0, 0, "order 1 pole");
  ExpectRoot(one.entries[0].zeros.first, -1.99526, 0, "order 1 zero");

  Owned<Bes::AnalogLowShelfPrototype> two;
  ASSERT_TRUE(two.layout.Build(2, 6.0, ws->bessel));
  // Here the constant term 3 becomes 5.98579, so the zeros are -1.5 +/- i sqrt(5.98579 - 2.25),
  // and the imaginary part is 1.93282. The poles keep their low-pass places.
  ExpectRoot(two.entries[0].zeros.first, -1.5, 1.93282, "order 2 zero");
  ExpectRoot(two.entries[0].poles.first, -1.5, 0.866025, "order 2 pole");

  Owned<Bes::AnalogLowShelfPrototype> three;
  ASSERT_TRUE(three.layout.Build(3, 6.0, ws->bessel));
  ExpectRoot(three.entries[0].zeros.first, -0.938763, 2.52560, "order 3 zero");
  ExpectRoot(three.entries[1].zeros.first, -4.12247, 0, "order 3 single zero");
  // A shelf changes the low end, so its reference point is the top of the band, at pi, where the
  // gain stays 1.
  EXPECT_DOUBLE_EQ(three.layout.normalFrequency, kPi);
  EXPECT_EQ(three.layout.normalGain, 1.0);
}

// Orders 1 and 2 coincide with the Butterworth poles, hence 0.707107 for order 2. The layout is
// the same as for Bessel: pairs first, then the real pole of an odd order.
TEST(FilterLegendrePrototype, LowPassRoots) {
  const KnownRoots cases[] = {
      {1, {}, -1.0},
      {2, {{-0.707107, 0.707107}}, 0},
      {3, {{-0.345186, 0.900866}}, -0.620332},
      {4, {{-0.231689, 0.945511}, {-0.549743, 0.358572}}, 0},
  };
  auto ws = std::make_unique<Workspaces>();
  for (const KnownRoots& c : cases) {
    const std::string what = "order " + std::to_string(c.order);
    Owned<Leg::AnalogLowPassPrototype> p;
    p.layout.Build(c.order, ws->legendre);
    ASSERT_EQ(p.layout.poleCount, c.order) << what;
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      ExpectRoot(p.entries[i].poles.first, c.pairs[i].real(), c.pairs[i].imag(), what);
    }
    if (c.order % 2 == 1) ExpectRoot(p.entries[c.order / 2].poles.first, c.single, 0, what);
  }
}

TEST(FilterBesselPrototype, BuildReusesRootsOnlyForTheSameArguments) {
  auto ws = std::make_unique<Workspaces>();
  Owned<Bes::AnalogLowPassPrototype> low;
  // The cached count is -1 until the first Build, a value no order can match, so the first call
  // cannot mistake empty storage for a result.
  EXPECT_EQ(low.layout.CachedCount(), -1);
  low.layout.Build(5, ws->bessel);
  low.entries[0].poles.first = Complex(42, 0);  // a marker a recomputation would overwrite
  low.layout.Build(5, ws->bessel);
  EXPECT_EQ(low.entries[0].poles.first, Complex(42, 0));
  // Another order has to recompute, which overwrites the marker. Together with the step before,
  // this shows that the order is part of the cache key.
  low.layout.Build(6, ws->bessel);
  EXPECT_NE(low.entries[0].poles.first, Complex(42, 0));

  Owned<Bes::AnalogLowShelfPrototype> shelf;
  ASSERT_TRUE(shelf.layout.Build(4, 6.0, ws->bessel));
  shelf.entries[0].zeros.first = Complex(42, 0);
  ASSERT_TRUE(shelf.layout.Build(4, 6.0, ws->bessel));
  EXPECT_EQ(shelf.entries[0].zeros.first, Complex(42, 0));
  // The order is unchanged and only the gain differs, so the shelf must compare both. A key
  // without the gain would return boost zeros for a cut.
  ASSERT_TRUE(shelf.layout.Build(4, -6.0, ws->bessel));
  EXPECT_NE(shelf.entries[0].zeros.first, Complex(42, 0));

  Owned<Leg::AnalogLowPassPrototype> legendre;
  legendre.layout.Build(3, ws->legendre);
  legendre.entries[0].poles.first = Complex(42, 0);
  legendre.layout.Build(3, ws->legendre);
  EXPECT_EQ(legendre.entries[0].poles.first, Complex(42, 0));
}

// A gain whose linear value is not finite would only feed NaN into the root search: the shelf
// refuses it and keeps what it had.
TEST(FilterBesselPrototype, ShelfRefusesANonFiniteGain) {
  auto ws = std::make_unique<Workspaces>();
  Owned<Bes::AnalogLowShelfPrototype> shelf;
  ASSERT_TRUE(shelf.layout.Build(3, 6.0, ws->bessel));
  const Complex zero = shelf.entries[0].zeros.first;
  // 1e300 is a finite number of decibels, but its linear value 10^(1e300/20) overflows to
  // infinity, so testing the argument alone for finiteness would let it through.
  for (double gain : {kNaN, kInf, 1e300}) {
    EXPECT_FALSE(shelf.layout.Build(3, gain, ws->bessel)) << gain;
    EXPECT_EQ(shelf.layout.poleCount, 3);
    // The cached gain must still describe the roots in storage. If it took the refused value, a
    // later Build could reuse roots that do not belong to its arguments.
    EXPECT_EQ(shelf.layout.CachedGainDb(), 6.0);
    EXPECT_EQ(shelf.entries[0].zeros.first, zero);
  }
  Bes::Design::LowShelf<8> design;
  ASSERT_TRUE(design.Setup(3, 44100, 1000, 6.0, ws->bessel));
  const double before = ChainDb(design.Chain(), 500, 44100);
  // Sample rate and cutoff change as well, so the unchanged response below shows that a refused
  // gain leaves the whole digital chain as it was, not just the prototype.
  EXPECT_FALSE(design.Setup(3, 48000, 2000, kNaN, ws->bessel));
  EXPECT_EQ(ChainDb(design.Chain(), 500, 44100), before);
  // An endless cut puts a zero at the origin: still a design, silent at 0 Hz.
  EXPECT_TRUE(design.Setup(4, 44100, 1000, -kInf, ws->bessel));
  // Minus infinity decibels is a linear gain of 0, which is finite and therefore accepted. The
  // level is tested against a low limit because the logarithm of a value at or near zero has no
  // useful exact target.
  EXPECT_LT(ChainDb(design.Chain(), 0, 44100), -200.0);
  EXPECT_NEAR(ChainDb(design.Chain(), 22050, 44100), 0.0, 1e-9);
}

// --- Reference table --------------------------------------------------------------------------

const ReferenceTable& Table() {
  // Loaded on the first call and then shared by the tests that need it; the path is a macro
  // supplied by the build.
  static const ReferenceTable table = LoadReferenceTable(DSP_BESSEL_REFERENCE_TABLE);
  return table;
}

// Root positions relative to their size (at least 1). The reference roots are scipy's Bessel
// roots and, for the shelf zeros and Legendre, roots polished in long double from exact
// coefficients. The Laguerre search here works in double on polynomials whose conditioning
// worsens quickly with the order (the reverse Bessel coefficients reach 10^16 at order 16),
// so its roots agree within 1e-8 up to order 16 (worst seen 4e-9) and within 1e-3 up to
// order 25 (worst seen 4e-4).
double RootTolerance(int order) { return order <= 16 ? 1e-8 : 1e-3; }
// The gain at 0 that the shelf roots give, in dB (worst seen 2e-8 and 2e-3).
double DbAtZeroTolerance(int order) { return order <= 16 ? 1e-6 : 1e-2; }

TEST(FilterBesselReference, PrototypeRootsMatch) {
  const ReferenceTable& table = Table();
  // An empty table would let the loop below pass without comparing anything, so a minimum row
  // count is required first.
  ASSERT_GT(table.prototypes.size(), 50u) << "missing " << DSP_BESSEL_REFERENCE_TABLE;
  auto ws = std::make_unique<Workspaces>();
  int mismatches = 0;
  for (const ReferencePrototype& ref : table.prototypes) {
    // Fresh prototypes for each row mean that no result can come from the cache of an earlier row.
    Owned<Bes::AnalogLowPassPrototype> bessel;
    Owned<Bes::AnalogLowShelfPrototype> shelf;
    Owned<Leg::AnalogLowPassPrototype> legendre;
    // Points at whichever of the three prototypes the row selects, so it is valid only within this
    // iteration.
    const Dsp::RootLayout* layout = nullptr;
    if (ref.family == "legendre") {
      legendre.layout.Build(ref.order, ws->legendre);
      layout = &legendre.layout;
    } else if (ref.kind == "lowshelf") {
      ASSERT_TRUE(shelf.layout.Build(ref.order, ref.gainDb, ws->bessel));
      layout = &shelf.layout;
    } else {
      bessel.layout.Build(ref.order, ws->bessel);
      layout = &bessel.layout;
    }
    const LayoutRoots roots = RootsOf(*layout);
    const double poleError = RootMismatch(roots.poles, ref.poles);
    const double zeroError = RootMismatch(roots.finiteZeros, ref.zeros);
    // A shelf is normalised at pi, so its level at 0 has to be worked out from the roots. The
    // low-pass kinds are normalised at 0, where normalGain is already the answer.
    const double dbAtZero =
        ref.kind == "lowshelf" ? ShelfDbAtZero(roots) : MagnitudeDb(layout->normalGain);
    // Written as "within tolerance" rather than "outside tolerance" because comparisons with NaN
    // are false: a NaN error then counts as a mismatch.
    const bool ok = poleError <= RootTolerance(ref.order) &&
                    zeroError <= RootTolerance(ref.order) &&
                    std::fabs(dbAtZero - ref.dbAtZero) <= DbAtZeroTolerance(ref.order);
    // The counter rises for each failing row, but only the first 20 are described, which keeps the
    // output readable if a whole family is off.
    if (!ok && ++mismatches <= 20) {
      ADD_FAILURE() << ref.family << " " << ref.kind << " order " << ref.order << " gain "
                    << ref.gainDb << ": poles off by " << poleError << ", zeros off by "
                    << zeroError << ", dB at 0 " << dbAtZero << " want " << ref.dbAtZero;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// One design of each kind with room for order 16, all built through the same workspaces. The setup
// functions return a pointer into this object, so a later setup of the same kind changes what an
// earlier pointer shows.
struct Designs {
  Bes::Design::LowPass<16> besselLowPass;
  Bes::Design::HighPass<16> besselHighPass;
  Bes::Design::BandPass<16> besselBandPass;
  Bes::Design::BandStop<16> besselBandStop;
  Bes::Design::LowShelf<16> besselLowShelf;
  Leg::Design::LowPass<16> legendreLowPass;
  Leg::Design::HighPass<16> legendreHighPass;
  Leg::Design::BandPass<16> legendreBandPass;
  Leg::Design::BandStop<16> legendreBandStop;
  Workspaces ws;

  // Takes the full parameter set for all kinds and passes on only what the kind uses: width
  // matters to the band filters, gainDb to the shelf. An unknown kind gives null.
  const Dsp::DesignCore* SetupBessel(const std::string& kind, int order, double fs, double fc,
                                     double width, double gainDb) {
    if (kind == "lowpass") {
      besselLowPass.Setup(order, fs, fc, ws.bessel);
      return &besselLowPass;
    }
    if (kind == "highpass") {
      besselHighPass.Setup(order, fs, fc, ws.bessel);
      return &besselHighPass;
    }
    if (kind == "bandpass") {
      besselBandPass.Setup(order, fs, fc, width, ws.bessel);
      return &besselBandPass;
    }
    if (kind == "bandstop") {
      besselBandStop.Setup(order, fs, fc, width, ws.bessel);
      return &besselBandStop;
    }
    // The shelf is the one kind here whose Setup can refuse. A refusal falls through to the null
    // return, so callers never receive a design that still holds old values.
    if (kind == "lowshelf" && besselLowShelf.Setup(order, fs, fc, gainDb, ws.bessel)) {
      return &besselLowShelf;
    }
    return nullptr;
  }

  // Legendre has no shelf, so "lowshelf" returns null here like any unknown kind.
  const Dsp::DesignCore* SetupLegendre(const std::string& kind, int order, double fs, double fc,
                                       double width) {
    if (kind == "lowpass") {
      legendreLowPass.Setup(order, fs, fc, ws.legendre);
      return &legendreLowPass;
    }
    if (kind == "highpass") {
      legendreHighPass.Setup(order, fs, fc, ws.legendre);
      return &legendreHighPass;
    }
    if (kind == "bandpass") {
      legendreBandPass.Setup(order, fs, fc, width, ws.legendre);
      return &legendreBandPass;
    }
    if (kind == "bandstop") {
      legendreBandStop.Setup(order, fs, fc, width, ws.legendre);
      return &legendreBandStop;
    }
    return nullptr;
  }

  // Any family other than "bessel" is treated as Legendre, and the gain is dropped on that path.
  const Dsp::DesignCore* Setup(const std::string& family, const std::string& kind, int order,
                               double fs, double fc, double width, double gainDb) {
    return family == "bessel" ? SetupBessel(kind, order, fs, fc, width, gainDb)
                              : SetupLegendre(kind, order, fs, fc, width);
  }
};

// Up to order 16 the digital responses agree within a micro-decibel everywhere in the table.
TEST(FilterBesselReference, MagnitudesMatch) {
  const ReferenceTable& table = Table();
  ASSERT_GT(table.designs.size(), 500u);
  // The same objects are set up again for row after row, so leftovers from an earlier order or
  // cutoff would show up as wrong magnitudes.
  auto designs = std::make_unique<Designs>();
  int compared = 0;
  int mismatches = 0;
  double worst = 0;
  for (const ReferenceDesign& d : table.designs) {
    const Dsp::DesignCore* design =
        designs->Setup(d.family, d.kind, d.order, d.fs, d.fc, d.width, d.gainDb);
    ASSERT_NE(design, nullptr) << d.family << " " << d.kind;
    // A row has one magnitude more than the frequency grid shared by its sample rate, so the index
    // goes through FrequencyAt instead of straight into the grid.
    ASSERT_EQ(d.magnitudesDb.size(), table.grids.at(d.fs).size() + 1);
    for (size_t i = 0; i < d.magnitudesDb.size(); ++i) {
      const double hz = table.FrequencyAt(d, i);
      const double actual = ChainDb(design->Chain(), hz, d.fs);
      const double error = std::fabs(actual - d.magnitudesDb[i]);
      ++compared;
      worst = std::max(worst, error);
      // A NaN error fails this test and is counted below, although std::max leaves `worst`
      // unchanged for it. A large mismatch count with a small worst value therefore points to NaN.
      if (error <= 1e-6) continue;
      if (++mismatches <= 20) {
        ADD_FAILURE() << d.family << " " << d.kind << " order " << d.order << " fs " << d.fs
                      << " fc " << d.fc << " width " << d.width << " gain " << d.gainDb
                      << " at " << hz << " Hz: " << actual << " dB, reference "
                      << d.magnitudesDb[i] << " dB";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " compared magnitudes, worst " << worst;
}

// --- Designs ----------------------------------------------------------------------------------

TEST(FilterBesselDesign, NormalizationAndShelfEnds) {
  // Each kind is measured at the frequency where it is normalised: 0 Hz for low-pass and
  // band-stop, half the sample rate for high-pass and shelf. Those points are held to 1e-12.
  auto designs = std::make_unique<Designs>();
  const double fs = 48000;
  for (int order = 1; order <= 16; ++order) {
    SCOPED_TRACE(order);
    designs->SetupBessel("lowpass", order, fs, 2000, 0, 0);
    EXPECT_NEAR(ChainDb(designs->besselLowPass.Chain(), 0, fs), 0.0, 1e-12);
    designs->SetupBessel("highpass", order, fs, 2000, 0, 0);
    EXPECT_NEAR(ChainDb(designs->besselHighPass.Chain(), fs / 2, fs), 0.0, 1e-12);
    designs->SetupBessel("lowshelf", order, fs, 2000, 0, -7.5);
    EXPECT_NEAR(ChainDb(designs->besselLowShelf.Chain(), fs / 2, fs), 0.0, 1e-12);
    // The level at 0 Hz is not normalised but results from the computed poles and zeros, so it
    // carries the error of the root search and gets a wider tolerance.
    EXPECT_NEAR(ChainDb(designs->besselLowShelf.Chain(), 0, fs), -7.5, 1e-6);
    designs->SetupLegendre("lowpass", order, fs, 2000, 0);
    EXPECT_NEAR(ChainDb(designs->legendreLowPass.Chain(), 0, fs), 0.0, 1e-12);
    // The optimum L response: -3.01 dB at the cutoff, |H|^2 = 1 / (1 + L_n(1)).
    EXPECT_NEAR(ChainDb(designs->legendreLowPass.Chain(), 2000, fs), -3.0103, 1e-4);
    designs->SetupLegendre("bandstop", order, fs, 2000, 1000);
    EXPECT_NEAR(ChainDb(designs->legendreBandStop.Chain(), 0, fs), 0.0, 1e-12);
  }
}

// Cut shelves of even order (below -2.5 dB for order 2) have two real zeros: they must stay two
// distinct zeros.
TEST(FilterBesselDesign, CutShelvesOfEvenOrderKeepBothRealZeros) {
  // For order 2 the zeros solve s^2 + 3s + 3g = 0 and are real once g is below 0.75. At -3 dB, g
  // is 0.70795 and they lie near -1.145 and -1.855; treating them as a conjugate pair would lose
  // one of them.
  auto ws = std::make_unique<Workspaces>();
  for (int order : {2, 4, 6, 8}) {
    for (double gain : {-3.0, -6.0, -18.0}) {
      SCOPED_TRACE(std::to_string(order) + " / " + std::to_string(gain));
      Bes::Design::LowShelf<8> shelf;
      ASSERT_TRUE(shelf.Setup(order, 44100, 1000, gain, ws->bessel));
      // The two real zeros share the last entry: index 0 for order 2, index 1 for order 4.
      const Dsp::SectionRoots& last = shelf.Analog().entries[order / 2 - 1];
      EXPECT_EQ(last.zeros.first.imag(), 0.0);
      EXPECT_EQ(last.zeros.second.imag(), 0.0);
      EXPECT_NE(last.zeros.first.real(), last.zeros.second.real());
      // The level at 0 Hz depends on the product of all zeros, so storing one real zero twice
      // would shift it even if the other checks passed.
      EXPECT_NEAR(ChainDb(shelf.Chain(), 0, 44100), gain, 1e-9);
      EXPECT_NEAR(ChainDb(shelf.Chain(), 22050, 44100), 0.0, 1e-12);
    }
  }
}

TEST(FilterBesselDesign, ImpulseResponseEqualsItsOwnSectionsInDirectFormII) {
  auto d = std::make_unique<Designs>();
  // Covers a lone single pole, one full pair, an odd order that mixes pairs with a single, and the
  // full capacity of 16.
  for (int order : {1, 2, 7, 16}) {
    const std::string what = "order " + std::to_string(order);
    // All kinds get the same cutoff and width; SetupBessel drops the width for those that do not
    // use it.
    d->SetupBessel("lowpass", order, 44100, 1500, 800, 0);
    ExpectImpulseMatchesSections(d->besselLowPass, "bessel lowpass " + what);
    d->SetupBessel("highpass", order, 44100, 1500, 800, 0);
    ExpectImpulseMatchesSections(d->besselHighPass, "bessel highpass " + what);
    d->SetupBessel("bandpass", order, 44100, 1500, 800, 0);
    ExpectImpulseMatchesSections(d->besselBandPass, "bessel bandpass " + what);
    d->SetupBessel("bandstop", order, 44100, 1500, 800, 0);
    ExpectImpulseMatchesSections(d->besselBandStop, "bessel bandstop " + what);
    d->SetupBessel("lowshelf", order, 44100, 1500, 800, -9);
    ExpectImpulseMatchesSections(d->besselLowShelf, "bessel lowshelf " + what);
    d->SetupLegendre("lowpass", order, 44100, 1500, 800);
    ExpectImpulseMatchesSections(d->legendreLowPass, "legendre lowpass " + what);
    d->SetupLegendre("highpass", order, 44100, 1500, 800);
    ExpectImpulseMatchesSections(d->legendreHighPass, "legendre highpass " + what);
    d->SetupLegendre("bandpass", order, 44100, 1500, 800);
    ExpectImpulseMatchesSections(d->legendreBandPass, "legendre bandpass " + what);
    d->SetupLegendre("bandstop", order, 44100, 1500, 800);
    ExpectImpulseMatchesSections(d->legendreBandStop, "legendre bandstop " + what);
  }
}

TEST(FilterBesselDesign, SetupWithTheSameOrderReusesThePrototype) {
  auto ws = std::make_unique<Workspaces>();
  Leg::Design::HighPass<16> high;
  // A design that has not been set up has no sections, so its chain is empty rather than
  // undefined.
  EXPECT_EQ(high.Chain().Count(), 0);
  high.Setup(6, 44100, 1000, ws->legendre);
  EXPECT_EQ(high.Analog().CachedCount(), 6);
  const double at = ChainDb(high.Chain(), 1000, 44100);
  // The prototype depends only on the order, so a new cutoff redoes just the mapping to digital.
  // The response at the cutoff must then be the same at 4000 Hz as it was at 1000 Hz.
  high.Setup(6, 44100, 4000, ws->legendre);
  EXPECT_NEAR(ChainDb(high.Chain(), 4000, 44100), at, 1e-9);
}

// Every order the solvers hold is found without the search giving up, with all poles in the
// left half plane.
TEST(FilterBesselDesign, EveryOrderTheSolverHoldsIsFound) {
  auto ws = std::make_unique<Workspaces>();
  // Capacity equals the solver's highest degree, so the loop reaches its limit without the order
  // being clamped by storage.
  auto bessel = std::make_unique<Bes::Design::LowPass<Dsp::PolynomialSolver::kMaxDegree>>();
  auto shelf = std::make_unique<Bes::Design::LowShelf<Dsp::PolynomialSolver::kMaxDegree>>();
  for (int order = 1; order <= Dsp::PolynomialSolver::kMaxDegree; ++order) {
    SCOPED_TRACE(order);
    ASSERT_NO_THROW(bessel->Setup(order, 44100, 1000, ws->bessel));
    ASSERT_EQ(bessel->Analog().poleCount, order);
    // Even orders get a cut and odd ones a boost, so the search also meets the even-order cuts,
    // whose zeros include two real ones.
    ASSERT_NO_THROW(shelf->Setup(order, 44100, 1000, order % 2 == 0 ? -6.0 : 6.0, ws->bessel));
    // The comparison is strict because a pole on the imaginary axis would ring without decaying.
    for (const Complex& p : RootsOf(bessel->Analog()).poles) ASSERT_LT(p.real(), 0.0);
  }
  auto legendre = std::make_unique<Leg::Design::LowPass<Leg::OptimumPolynomial::kMaxOrder>>();
  // Legendre has its own limit, set by the polynomial builder rather than by the solver's degree.
  for (int order = 1; order <= Leg::OptimumPolynomial::kMaxOrder; ++order) {
    SCOPED_TRACE(order);
    ASSERT_NO_THROW(legendre->Setup(order, 44100, 1000, ws->legendre));
    ASSERT_EQ(legendre->Analog().poleCount, order);
    for (const Complex& p : RootsOf(legendre->Analog()).poles) ASSERT_LT(p.real(), 0.0);
  }
}

// --- Order limits and hostile parameters ------------------------------------------------------

struct OrderCase {
  int requested;
  int designed;
};

TEST(FilterBesselDesign, OrdersOutsideTheStorageAreClamped) {
  auto ws = std::make_unique<Workspaces>();
  // Anything below 1 becomes 1 and anything above the capacity becomes 16. The int extremes are
  // included because arithmetic on the order before the clamp, such as doubling it, would
  // overflow.
  const OrderCase cases[] = {{1, 1},         {16, 16}, {17, 16}, {1000, 16},
                             {INT_MAX, 16}, {0, 1},   {-3, 1},  {INT_MIN, 1}};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.requested);
    Bes::Design::BandStop<16> stop;
    stop.Setup(c.requested, 44100, 1000, 500, ws->bessel);
    // The band transform turns each prototype pole into two, so order 16 gives 32 poles. At two
    // poles per section that is 16 sections, the same number as the order.
    EXPECT_EQ(stop.DigitalLayout().poleCount, 2 * c.designed);
    EXPECT_EQ(stop.Chain().Count(), c.designed);
    Leg::Design::LowPass<16> low;
    low.Setup(c.requested, 44100, 1000, ws->legendre);
    EXPECT_EQ(low.DigitalLayout().poleCount, c.designed);
    Bes::Design::LowShelf<16> shelf;
    ASSERT_TRUE(shelf.Setup(c.requested, 44100, 1000, 6, ws->bessel));
    EXPECT_EQ(shelf.DigitalLayout().poleCount, c.designed);
  }
}

// A smaller solver bounds the order as well: n for Bessel, n = degree / 2 for Legendre.
TEST(FilterBesselDesign, TheWorkspaceSolverBoundsTheOrder) {
  // With degree 6, a request for 12 becomes 6 for Bessel and 6 / 2 = 3 for Legendre, even though
  // both designs have storage for 16.
  Dsp::PolynomialSolver small(6);
  Leg::OptimumPolynomial polynomial;
  Bes::Workspace bessel{small};
  Leg::Workspace legendre{polynomial, small};
  Bes::Design::LowPass<16> low;
  low.Setup(12, 44100, 1000, bessel);
  EXPECT_EQ(low.DigitalLayout().poleCount, 6);
  Leg::Design::HighPass<16> high;
  high.Setup(12, 44100, 1000, legendre);
  EXPECT_EQ(high.DigitalLayout().poleCount, 3);
  // Storage for 40 exceeds the polynomial builder's range, so here the builder's limit decides the
  // order.
  auto large = std::make_unique<Leg::Design::LowPass<40>>();
  auto ws = std::make_unique<Workspaces>();
  large->Setup(40, 44100, 1000, ws->legendre);
  EXPECT_EQ(large->DigitalLayout().poleCount, Leg::OptimumPolynomial::kMaxOrder);
  // No SetStorage call comes before this Build, so there is nowhere to write roots and the pole
  // count must stay 0.
  Bes::AnalogLowPassPrototype unconnected;
  unconnected.Build(3, ws->bessel);
  EXPECT_EQ(unconnected.poleCount, 0);
}

TEST(FilterBesselDesign, NonFiniteAndOutOfRangeParametersNeitherCrashNorHang) {
  // Mixes non-finite, zero, negative, tiny and huge values with two plausible ones that sit on
  // limits at 44100 Hz: half the sample rate and the sample rate itself.
  const double values[] = {kNaN, kInf, -kInf, 0.0, -1000.0, 1e-300, 1e300, 22050.0, 44100.0};
  auto d = std::make_unique<Designs>();
  for (const char* kind : {"lowpass", "highpass", "bandpass", "bandstop", "lowshelf"}) {
    for (double v : values) {
      // One argument is replaced at a time and then all together at full order. Results are
      // ignored, since a refused shelf and a missing Legendre shelf return null; what counts is
      // that each call returns.
      d->SetupBessel(kind, 5, v, 1000, 500, 6);
      d->SetupBessel(kind, 5, 44100, v, 500, 6);
      d->SetupBessel(kind, 5, 44100, 1000, v, 6);
      d->SetupBessel(kind, 5, 44100, 1000, 500, v);
      d->SetupBessel(kind, 16, v, v, v, v);
      d->SetupLegendre(kind, 5, v, 1000, 500);
      d->SetupLegendre(kind, 5, 44100, v, 500);
      d->SetupLegendre(kind, 16, v, v, v);
    }
  }
  // The band designs are run in the state left by the last setup of the loops, order 16 with 44100
  // for each parameter.
  RunBurst(d->besselBandPass);
  RunBurst(d->legendreBandStop);
  ExpectWithinCapacity(d->besselBandStop.DigitalLayout(), d->besselBandStop.Chain());
  // A normal setup on the same object must give a correct filter again, which shows that no bad
  // value survives in the design or in the shared workspaces.
  d->SetupBessel("lowpass", 4, 44100, 1000, 0, 0);
  EXPECT_NEAR(ChainDb(d->besselLowPass.Chain(), 0, 44100), 0.0, 1e-12);
}

}  // namespace
