// Elliptic prototype and designs: the integral and the factoring, known roots, the bounded
// iterations, responses against the reference table, processing and hostile parameters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FamilyTestSupport.h"
#include "dsp/Elliptic.h"

namespace {

using namespace FamilyTest;
namespace Ell = Dsp::Elliptic;

// A prototype with storage for the given number of poles.
template <int Capacity>
struct OwnedPrototype {
  // The constructor body runs after the members are initialised, so entries already exists when
  // its address is handed over. Build then writes the roots there, where the tests read them
  // directly. One entry holds two poles, so the array size rounds up: capacity 16 needs 8 entries,
  // capacity 5 needs 3.
  OwnedPrototype() { layout.SetStorage(Capacity, entries); }
  Dsp::SectionRoots entries[(Capacity + 1) / 2] = {};
  Ell::AnalogLowPassPrototype layout;
};

using Prototype = OwnedPrototype<16>;

// The margin is absolute, the same for a root near 0.09 as for one near 7.
void ExpectRoot(const Complex& actual, double re, double im, const std::string& what) {
  EXPECT_NEAR(actual.real(), re, 5e-6) << what;
  EXPECT_NEAR(actual.imag(), im, 5e-6) << what;
}

// --- Integral and factoring -------------------------------------------------------------------

TEST(FilterEllipticMath, CompleteEllipticIntegral) {
  // The argument is the modulus k, not the parameter m = k^2: K(k = 0.5) is 1.68575, while reading
  // 0.5 as m would give 1.85407.
  EXPECT_NEAR(Ell::CompleteEllipticIntegral(0.5), 1.68575035481260, 1e-13);
  EXPECT_NEAR(Ell::CompleteEllipticIntegral(0.0), kPi / 2, 1e-15);
  // K grows without bound towards k = 1 and the mean still settles.
  EXPECT_EQ(Ell::CompleteEllipticIntegral(1.0), kInf);
  // Above k = 1 the term sqrt(1 - k^2) has no real value, so the integral is NaN, and the
  // iteration must still end on it.
  EXPECT_TRUE(std::isnan(Ell::CompleteEllipticIntegral(kNaN)));
  EXPECT_TRUE(std::isnan(Ell::CompleteEllipticIntegral(2.0)));

  // Rolloff 0: xi = 2.83940, K = K(1 / xi), K' = K(sqrt(1 - 1 / xi^2)).
  Prototype p;
  ASSERT_TRUE(p.layout.Build(2, 1.0, 0.0));
  // With xi = 2.83940 the modulus is 1 / xi = 0.35219 and the complementary one sqrt(1 -
  // 0.35219^2) = 0.93593. The larger modulus gives the larger integral.
  EXPECT_NEAR(p.layout.CompleteIntegral(), 1.62323, 5e-6);
  EXPECT_NEAR(p.layout.ComplementaryIntegral(), 2.47720, 5e-6);
}

TEST(FilterEllipticMath, FactorQuadraticsSplitsAKnownPolynomial) {
  // 2 (x^2 + 2x + 5)(x^2 - x + 3)(x + 4), descending powers.
  double a[] = {2, 10, 20, 50, 38, 120};
  // A degree of 5 splits into two quadratics x^2 + r x + s and one real root, so two slots of r
  // and s are filled here. The leading factor 2 must be divided out, since the factors are monic.
  double r[3] = {};
  double s[3] = {};
  double realRoot = 0;
  ASSERT_TRUE(Ell::FactorQuadratics(a, 5, r, s, realRoot));
  EXPECT_NEAR(realRoot, -4.0, 1e-9);
  // The order in which the factors are found isn't part of the contract. This loose comparison
  // only decides which slot holds x^2 + 2x + 5; the checks below apply the tight margin.
  const bool firstIsPlusTwo = std::fabs(r[0] - 2.0) < 1e-6;
  EXPECT_NEAR(r[firstIsPlusTwo ? 0 : 1], 2.0, 1e-9);
  EXPECT_NEAR(s[firstIsPlusTwo ? 0 : 1], 5.0, 1e-9);
  EXPECT_NEAR(r[firstIsPlusTwo ? 1 : 0], -1.0, 1e-9);
  EXPECT_NEAR(s[firstIsPlusTwo ? 1 : 0], 3.0, 1e-9);

  double quadratic[] = {4, 8, 12};  // 4 (x^2 + 2x + 3)
  // A single quadratic only needs dividing by its leading coefficient: 8 / 4 = 2 and 12 / 4 = 3,
  // both exact.
  ASSERT_TRUE(Ell::FactorQuadratics(quadratic, 2, r, s, realRoot));
  EXPECT_EQ(r[0], 2.0);
  EXPECT_EQ(s[0], 3.0);
  // realRoot still holds about -4 from the first call, so a zero here shows that an even degree
  // resets it.
  EXPECT_EQ(realRoot, 0.0);
}

// The unbounded iteration would spin forever on these.
TEST(FilterEllipticMath, FactorQuadraticsGivesUpWithinItsBound) {
  double r[4] = {};
  double s[4] = {};
  double realRoot = 0;
  double cycling[] = {1, 0, 1, 0, 1};  // x^4 + x^2 + 1: never settles from r = s = 0
  EXPECT_FALSE(Ell::FactorQuadratics(cycling, 4, r, s, realRoot));
  double notANumber[] = {1, kNaN, 2, 3, 4};
  EXPECT_FALSE(Ell::FactorQuadratics(notANumber, 4, r, s, realRoot));
  double infinite[] = {1, kInf, 2, 3, 4, 5, 6};
  EXPECT_FALSE(Ell::FactorQuadratics(infinite, 6, r, s, realRoot));
  double fine[] = {1, 2, 3};
  // The array holds three coefficients, so a degree of kWorkSize has to be refused before any
  // coefficient is read. The negative degree and the null pointer need the same early check.
  EXPECT_FALSE(Ell::FactorQuadratics(fine, -1, r, s, realRoot));
  EXPECT_FALSE(Ell::FactorQuadratics(fine, Ell::kWorkSize, r, s, realRoot));
  EXPECT_FALSE(Ell::FactorQuadratics(nullptr, 2, r, s, realRoot));
}

// --- Prototype --------------------------------------------------------------------------------

TEST(FilterEllipticPrototype, KnownRoots) {
  Prototype one;
  ASSERT_TRUE(one.layout.Build(1, 1.0, 0.0));
  ASSERT_EQ(one.layout.poleCount, 1);
  // The first-order pole follows from the ripple alone: 1 / sqrt(10^0.1 - 1) = 1.96523 for 1 dB.
  // With no finite zero to pair it with, the zero is stored as infinite.
  ExpectRoot(one.entries[0].poles.first, -1.96523, 0, "n=1");
  EXPECT_TRUE(Dsp::IsInfinite(one.entries[0].zeros.first));
  EXPECT_EQ(one.layout.normalGain, 1.0);

  Prototype two;
  ASSERT_TRUE(two.layout.Build(2, 1.0, 0.0));
  ASSERT_EQ(two.layout.poleCount, 2);
  ExpectRoot(two.entries[0].poles.first, -0.527484, 0.926476, "n=2 pole");
  ExpectRoot(two.entries[0].poles.second, -0.527484, -0.926476, "n=2 conjugate");
  ExpectRoot(two.entries[0].zeros.first, 0, 3.95067, "n=2 zero");
  // An even order starts at the bottom of its ripple, so its gain at frequency zero is 10^(-1/20)
  // = 0.891251 for 1 dB. The odd order above starts at the top, with gain 1.
  EXPECT_NEAR(two.layout.normalGain, 0.891251, 5e-7);
  EXPECT_EQ(two.layout.normalFrequency, 0.0);

  Prototype three;
  ASSERT_TRUE(three.layout.Build(3, 0.5, 0.0));
  ASSERT_EQ(three.layout.poleCount, 3);
  ExpectRoot(three.entries[0].poles.first, -0.292443, 1.02975, "n=3 pole");
  ExpectRoot(three.entries[0].zeros.first, 0, 3.25218, "n=3 zero");
  // The real pole of an odd order sits in the last entry, after the conjugate pairs, and that
  // entry counts as single.
  ExpectRoot(three.entries[1].poles.first, -0.655954, 0, "n=3 single");
  EXPECT_TRUE(three.entries[1].IsSingle());

  Prototype four;
  ASSERT_TRUE(four.layout.Build(4, 1.0, 0.0));
  ASSERT_EQ(four.layout.poleCount, 4);
  // The order of the entries is checked along with the values: the pair nearest the imaginary axis
  // comes first and is matched with the zero farthest out, 7.21515 before 3.05881.
  ExpectRoot(four.entries[0].poles.first, -0.131018, 0.986210, "n=4 first pole");
  ExpectRoot(four.entries[0].zeros.first, 0, 7.21515, "n=4 first zero");
  ExpectRoot(four.entries[1].poles.first, -0.343633, 0.423332, "n=4 second pole");
  ExpectRoot(four.entries[1].zeros.first, 0, 3.05881, "n=4 second zero");

  Prototype five;
  ASSERT_TRUE(five.layout.Build(5, 1.0, 1.0));
  ASSERT_EQ(five.layout.poleCount, 5);
  ExpectRoot(five.entries[0].poles.first, -0.0882464, 0.990409, "n=5 first pole");
  ExpectRoot(five.entries[0].zeros.first, 0, 10.1610, "n=5 first zero");
  ExpectRoot(five.entries[1].poles.first, -0.234085, 0.615323, "n=5 second pole");
  ExpectRoot(five.entries[1].zeros.first, 0, 6.30455, "n=5 second zero");
  ExpectRoot(five.entries[2].poles.first, -0.291708, 0, "n=5 single");
}

TEST(FilterEllipticPrototype, BuildReusesRootsOnlyForTheSameArguments) {
  Prototype p;
  // Before the first Build the cached count is -1, which no valid order equals, so the first call
  // can't mistake empty storage for a hit.
  EXPECT_EQ(p.layout.CachedCount(), -1);
  ASSERT_TRUE(p.layout.Build(4, 1.0, 0.0));
  // The test writes into the storage behind the prototype's back. If the marker survives a Build,
  // the roots were reused; if it is gone, they were computed again.
  p.entries[0].poles.first = Complex(42, 0);  // a marker a recomputation would overwrite
  ASSERT_TRUE(p.layout.Build(4, 1.0, 0.0));
  EXPECT_EQ(p.entries[0].poles.first, Complex(42, 0));
  ASSERT_TRUE(p.layout.Build(4, 1.0, 0.5));  // only the rolloff changes
  EXPECT_NE(p.entries[0].poles.first, Complex(42, 0));
  EXPECT_EQ(p.layout.CachedRolloff(), 0.5);
  // The recomputation above removed the marker, so it has to be set again before the ripple is
  // tested.
  p.entries[0].poles.first = Complex(42, 0);
  ASSERT_TRUE(p.layout.Build(4, 2.0, 0.5));  // only the ripple changes
  EXPECT_NE(p.entries[0].poles.first, Complex(42, 0));
  EXPECT_EQ(p.layout.CachedRippleDb(), 2.0);
}

// Parameters that keep the factoring or the series from settling: the build gives up within
// its bounds and keeps the previous layout and cache.
TEST(FilterEllipticPrototype, NonConvergenceKeepsThePreviousLayout) {
  struct Hostile {
    double ripple;
    double rolloff;
  };
  // NaN and infinity are not the only cases: a finite rolloff of -1000 has to be given up as well.
  const Hostile cases[] = {{kNaN, 0.0}, {1.0, kNaN}, {kInf, 0.0}, {1.0, -1000.0}, {1.0, -kInf}};
  for (const Hostile& c : cases) {
    SCOPED_TRACE(std::to_string(c.ripple) + " / " + std::to_string(c.rolloff));
    Prototype p;
    // A successful build comes first, with arguments that differ from those of the failing one, so
    // that there is a layout and a cache to preserve. Its six poles fill three entries, copied
    // below for the comparison.
    ASSERT_TRUE(p.layout.Build(6, 0.5, 1.0));
    std::vector<Dsp::SectionRoots> before(p.entries, p.entries + 3);
    EXPECT_FALSE(p.layout.Build(6, c.ripple, c.rolloff));
    EXPECT_EQ(p.layout.poleCount, 6);
    // The cache must keep describing the roots that are stored. Had the rejected arguments been
    // recorded, repeating them would look like a hit and return the old roots as their result.
    EXPECT_EQ(p.layout.CachedCount(), 6);
    EXPECT_EQ(p.layout.CachedRippleDb(), 0.5);
    EXPECT_EQ(p.layout.CachedRolloff(), 1.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p.entries[i].poles.first, before[i].poles.first) << i;
      EXPECT_EQ(p.entries[i].zeros.first, before[i].zeros.first) << i;
    }
  }
}

TEST(FilterEllipticDesign, FailedSetupLeavesTheDesignUnchanged) {
  Ell::Design::BandStop<16> stop;
  ASSERT_TRUE(stop.Setup(5, 44100, 2000, 800, 0.5, 0.0));
  // The chain works on frequencies relative to the sample rate, so one probe at 1500 / 44100 can
  // compare it before and after, whatever rate a later Setup names.
  const double before = ChainDb(stop.Chain(), 1500, 44100);
  // Sample rate, frequency and width change along with the bad ripple, so a Setup that applied
  // some of them before failing would show in the probe.
  EXPECT_FALSE(stop.Setup(5, 48000, 3000, 500, kNaN, 0.0));
  // A band stop doubles the order: 5 becomes 10 poles, which make 5 sections.
  EXPECT_EQ(stop.Chain().Count(), 5);
  EXPECT_EQ(ChainDb(stop.Chain(), 1500, 44100), before);
  EXPECT_TRUE(stop.Setup(5, 48000, 3000, 500, 0.5, 0.0));
  // The same call with a valid ripple does move the probe, which shows that the equality above
  // wasn't due to an insensitive frequency.
  EXPECT_NE(ChainDb(stop.Chain(), 1500, 44100), before);
}

// --- Reference table --------------------------------------------------------------------------

const ReferenceTable& Table() {
  // Loaded on first use and then shared by the tests that need it, so the file is parsed once per
  // run.
  static const ReferenceTable table = LoadReferenceTable(DSP_ELLIPTIC_REFERENCE_TABLE);
  return table;
}

// The elliptic-sine series stops after its first term below 1e-7, as the design intends: the
// zero frequencies land within 4e-8 of the exact ones (relative), the poles built from them
// within 1e-9.
constexpr double kRootTolerance = 1e-7;

TEST(FilterEllipticReference, PrototypeRootsMatch) {
  const ReferenceTable& table = Table();
  ASSERT_GT(table.prototypes.size(), 100u) << "missing " << DSP_ELLIPTIC_REFERENCE_TABLE;
  int mismatches = 0;
  double worstPole = 0;
  double worstZero = 0;
  for (const ReferencePrototype& ref : table.prototypes) {
    // A new prototype for each row, so that no result can come from the cache of the row before.
    Prototype p;
    ASSERT_TRUE(p.layout.Build(ref.order, ref.r, ref.rolloff));
    const LayoutRoots roots = RootsOf(p.layout);
    const double poleError = RootMismatch(roots.poles, ref.poles);
    const double zeroError = RootMismatch(roots.finiteZeros, ref.zeros);
    worstPole = std::max(worstPole, poleError);
    worstZero = std::max(worstZero, zeroError);
    // A NaN error makes its comparison false and the row a mismatch. The running maxima don't show
    // it, because std::max(worst, NaN) returns its first argument.
    const bool ok = poleError <= kRootTolerance && zeroError <= kRootTolerance &&
                    std::fabs(MagnitudeDb(p.layout.normalGain) - ref.dbAtZero) <= 1e-9;
    if (!ok && ++mismatches <= 20) {
      ADD_FAILURE() << "order " << ref.order << " ripple " << ref.r << " rolloff "
                    << ref.rolloff << ": poles off by " << poleError << ", zeros off by "
                    << zeroError;
    }
  }
  EXPECT_EQ(mismatches, 0) << "worst pole " << worstPole << " zero " << worstZero;
}

// Holds one design of each kind and reuses it from call to call. Setup returns a pointer to the
// member it configured, so the result lives as long as this struct and changes with the next
// successful Setup of that kind. A null result means either an unknown kind or a Setup that
// failed. The width is ignored for low pass and high pass.
struct EllipticDesigns {
  Ell::Design::LowPass<16> lowPass;
  Ell::Design::HighPass<16> highPass;
  Ell::Design::BandPass<16> bandPass;
  Ell::Design::BandStop<16> bandStop;

  const Dsp::DesignCore* Setup(const std::string& kind, int order, double fs, double fc,
                               double width, double ripple, double rolloff) {
    // The name is tested first, so the short circuit keeps the designs of the other kinds
    // untouched.
    if (kind == "lowpass" && lowPass.Setup(order, fs, fc, ripple, rolloff)) return &lowPass;
    if (kind == "highpass" && highPass.Setup(order, fs, fc, ripple, rolloff)) return &highPass;
    if (kind == "bandpass" && bandPass.Setup(order, fs, fc, width, ripple, rolloff)) {
      return &bandPass;
    }
    if (kind == "bandstop" && bandStop.Setup(order, fs, fc, width, ripple, rolloff)) {
      return &bandStop;
    }
    return nullptr;
  }
};

// Passband and transition (down to -40 dB) agree within a micro-decibel. In the stop band the
// attenuation near each zero is so steep that the 4e-8 placement of the zeros shows: there the
// magnitudes agree within 0.005 dB (the worst seen is 0.003 dB, at -222 dB).
double ToleranceDb(double wantDb) { return wantDb >= -40.0 ? 1e-6 : 5e-3; }

TEST(FilterEllipticReference, MagnitudesMatch) {
  const ReferenceTable& table = Table();
  ASSERT_GT(table.designs.size(), 1000u);
  // Allocated on the heap to keep four designs with their storage off the stack.
  auto designs = std::make_unique<EllipticDesigns>();
  int compared = 0;
  int mismatches = 0;
  double worst = 0;
  for (const ReferenceDesign& d : table.designs) {
    const Dsp::DesignCore* design =
        designs->Setup(d.kind, d.order, d.fs, d.fc, d.width, d.r, d.rolloff);
    ASSERT_NE(design, nullptr) << d.kind;
    // A row holds one magnitude more than the shared grid of its sample rate has frequencies, so
    // the index can't be looked up in the grid alone; FrequencyAt maps it for the given row.
    ASSERT_EQ(d.magnitudesDb.size(), table.grids.at(d.fs).size() + 1);
    for (size_t i = 0; i < d.magnitudesDb.size(); ++i) {
      const double hz = table.FrequencyAt(d, i);
      const double actual = ChainDb(design->Chain(), hz, d.fs);
      const double error = std::fabs(actual - d.magnitudesDb[i]);
      ++compared;
      // Updated before the tolerance check, so the final message also covers errors that were
      // accepted.
      worst = std::max(worst, error);
      if (error <= ToleranceDb(d.magnitudesDb[i])) continue;
      if (++mismatches <= 20) {
        ADD_FAILURE() << d.kind << " order " << d.order << " fs " << d.fs << " fc " << d.fc
                      << " width " << d.width << " ripple " << d.r << " rolloff " << d.rolloff
                      << " at " << hz << " Hz: " << actual << " dB, reference "
                      << d.magnitudesDb[i] << " dB";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " compared magnitudes, worst " << worst;
}

// --- Designs ----------------------------------------------------------------------------------

// Equal ripple: between 0 and -r dB up to the cutoff, -r dB at it.
TEST(FilterEllipticDesign, PassbandRipple) {
  const double fs = 48000;
  const double cutoff = 2000;
  for (int order : {1, 2, 3, 6, 11, 16}) {
    SCOPED_TRACE(order);
    Ell::Design::LowPass<16> low;
    ASSERT_TRUE(low.Setup(order, fs, cutoff, 0.8, 0.5));
    // Starting values on the far side of the expected range, so that the first sample at 0 Hz
    // already replaces the maximum.
    double lowest = 0;
    double highest = -100;
    // Steps of 2 Hz give 1001 points from 0 to the cutoff, both ends included.
    for (double hz = 0; hz <= cutoff; hz += 2) {
      const double db = ChainDb(low.Chain(), hz, fs);
      lowest = std::min(lowest, db);
      highest = std::max(highest, db);
    }
    EXPECT_NEAR(ChainDb(low.Chain(), cutoff, fs), -0.8, 1e-6);
    EXPECT_GE(lowest, -0.8 - 1e-6);
    EXPECT_LE(highest, 1e-9);
    // Odd orders have their real pole and start at the top of the ripple, 0 dB; even orders start
    // at the bottom, -0.8 dB.
    EXPECT_NEAR(ChainDb(low.Chain(), 0, fs), order % 2 == 1 ? 0.0 : -0.8, 1e-9);
  }
}

// Every order the work arrays hold settles over the whole rolloff range. The poles stay inside
// the unit circle; at the steepest rolloff, where the analog poles of high orders sit within
// rounding of the imaginary axis, they may round onto it but never beyond.
TEST(FilterEllipticDesign, EveryOrderUpToTheLimitConverges) {
  auto low = std::make_unique<Ell::Design::LowPass<Ell::AnalogLowPassPrototype::kMaxOrder>>();
  for (int order = 1; order <= Ell::AnalogLowPassPrototype::kMaxOrder; ++order) {
    for (double rolloff : {-16.0, -4.0, 0.0, 4.0}) {
      for (double ripple : {0.001, 1.0, 12.0}) {
        const std::string what = "order " + std::to_string(order) + " rolloff " +
                                 std::to_string(rolloff) + " ripple " + std::to_string(ripple);
        ASSERT_TRUE(low->Setup(order, 44100, 1000, ripple, rolloff)) << what;
        ASSERT_EQ(low->DigitalLayout().poleCount, order) << what;
        // The check below is a strict less-than. With the next double after 1 as the limit, a
        // magnitude of exactly 1 still passes and anything larger fails; for the other rolloffs 1
        // itself is refused.
        const double limit = rolloff > -16.0 ? 1.0 : std::nextafter(1.0, 2.0);
        for (const Dsp::SectionRoots& e : low->PoleZeroPairs()) {
          // Finiteness is tested first so that a NaN or infinite pole is reported as such and not
          // as a pole outside the circle.
          ASSERT_TRUE(std::isfinite(std::abs(e.poles.first))) << what;
          ASSERT_LT(std::abs(e.poles.first), limit) << what;
        }
      }
    }
  }
}

TEST(FilterEllipticDesign, ImpulseResponseEqualsItsOwnSectionsInDirectFormII) {
  auto designs = std::make_unique<EllipticDesigns>();
  // Orders 1 and 7 include a section with a single real pole, 2 is one full pair, and 16 fills the
  // storage.
  for (int order : {1, 2, 7, 16}) {
    const std::string what = "order " + std::to_string(order);
    ASSERT_NE(designs->Setup("lowpass", order, 44100, 1500, 800, 0.5, 0.5), nullptr);
    ExpectImpulseMatchesSections(designs->lowPass, "lowpass " + what);
    ASSERT_NE(designs->Setup("highpass", order, 44100, 1500, 800, 0.5, 0.5), nullptr);
    ExpectImpulseMatchesSections(designs->highPass, "highpass " + what);
    ASSERT_NE(designs->Setup("bandpass", order, 44100, 1500, 800, 0.5, 0.5), nullptr);
    ExpectImpulseMatchesSections(designs->bandPass, "bandpass " + what);
    ASSERT_NE(designs->Setup("bandstop", order, 44100, 1500, 800, 0.5, 0.5), nullptr);
    ExpectImpulseMatchesSections(designs->bandStop, "bandstop " + what);
  }
}

TEST(FilterEllipticDesign, SetupWithTheSameArgumentsReusesThePrototype) {
  Ell::Design::HighPass<16> high;
  // A design that was never set up has an empty chain.
  EXPECT_EQ(high.Chain().Count(), 0);
  ASSERT_TRUE(high.Setup(7, 44100, 1000, 0.5, 1.0));
  EXPECT_EQ(high.Analog().CachedCount(), 7);
  const double at = ChainDb(high.Chain(), 1000, 44100);
  // Only the cutoff changes, so the prototype's arguments match its cache. The digital sections
  // must still be computed anew: the response at the new cutoff of 3000 Hz has to equal the
  // earlier one at 1000 Hz.
  ASSERT_TRUE(high.Setup(7, 44100, 3000, 0.5, 1.0));
  EXPECT_NEAR(ChainDb(high.Chain(), 3000, 44100), at, 1e-9);
}

// --- Order limits and hostile parameters ------------------------------------------------------

struct OrderCase {
  int requested;
  int designed;
};

TEST(FilterEllipticDesign, OrdersOutsideTheStorageAreClamped) {
  // Requests are clamped to the range 1 to 16 instead of being refused, so Setup succeeds even for
  // INT_MIN. The two extreme integers would expose arithmetic on the order done before the clamp.
  const OrderCase cases[] = {{1, 1},         {16, 16}, {17, 16}, {1000, 16},
                             {INT_MAX, 16}, {0, 1},   {-3, 1},  {INT_MIN, 1}};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.requested);
    Ell::Design::LowPass<16> low;
    ASSERT_TRUE(low.Setup(c.requested, 44100, 1000, 1, 0));
    EXPECT_EQ(low.DigitalLayout().poleCount, c.designed);
    // Two poles share a section and an odd one takes its own: order 1 gives (1 + 1) / 2 = 1, order
    // 16 gives 8. The band stop doubles the poles, so its section count equals the order.
    EXPECT_EQ(low.Chain().Count(), (c.designed + 1) / 2);
    EXPECT_NEAR(ChainDb(low.Chain(), 1000, 44100), -1.0, 1e-6);
    Ell::Design::BandStop<16> band;
    ASSERT_TRUE(band.Setup(c.requested, 44100, 1000, 500, 1, 0));
    EXPECT_EQ(band.DigitalLayout().poleCount, 2 * c.designed);
    EXPECT_EQ(band.Chain().Count(), c.designed);
  }
  // Storage beyond what the work arrays hold: the prototype's own limit applies.
  auto large = std::make_unique<Ell::Design::LowPass<60>>();
  ASSERT_TRUE(large->Setup(60, 44100, 1000, 1, 0));
  EXPECT_EQ(large->DigitalLayout().poleCount, Ell::AnalogLowPassPrototype::kMaxOrder);
  OwnedPrototype<8> small;
  // The smaller limit wins: here the storage for 8 poles cuts the request for 30.
  ASSERT_TRUE(small.layout.Build(30, 1, 0));
  EXPECT_EQ(small.layout.poleCount, 8);
  Ell::AnalogLowPassPrototype unconnected;
  // Without storage there is room for no pole, so the count must stay 0. The return value is not
  // part of what is checked.
  unconnected.Build(3, 1, 0);
  EXPECT_EQ(unconnected.poleCount, 0);
}

TEST(FilterEllipticDesign, NonFiniteAndOutOfRangeParametersNeitherCrashNorHang) {
  const double values[] = {kNaN, kInf, -kInf, 0.0, -1000.0, 1e-300, 1e300, 22050.0, 44100.0};
  auto designs = std::make_unique<EllipticDesigns>();
  for (const char* kind : {"lowpass", "highpass", "bandpass", "bandstop"}) {
    for (double v : values) {
      // The return values are dropped because a hostile value may be accepted or refused. The
      // first five calls vary one parameter each, the last two combine several, once at the full
      // order of 16.
      designs->Setup(kind, 5, v, 1000, 500, 1, 0);
      designs->Setup(kind, 5, 44100, v, 500, 1, 0);
      designs->Setup(kind, 5, 44100, 1000, v, 1, 0);
      designs->Setup(kind, 5, 44100, 1000, 500, v, 0);
      designs->Setup(kind, 5, 44100, 1000, 500, 1, v);
      designs->Setup(kind, 16, v, v, v, v, v);
      designs->Setup(kind, 2, 44100, 1000, 500, v, v);
    }
  }
  // The designs now hold whatever the last accepted Setup left behind, and they must still process
  // samples and stay within their capacity.
  RunBurst(designs->lowPass);
  RunBurst(designs->bandStop);
  ExpectWithinCapacity(designs->bandPass.DigitalLayout(), designs->bandPass.Chain());
  // Ordinary arguments must work again afterwards, so nothing from the hostile calls may linger in
  // the design or the cache. The width of 0 plays no part in a low pass.
  ASSERT_NE(designs->Setup("lowpass", 4, 44100, 1000, 0, 1, 0), nullptr);
  EXPECT_NEAR(ChainDb(designs->lowPass.Chain(), 1000, 44100), -1.0, 1e-6);
}

}  // namespace
