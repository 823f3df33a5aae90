// Second-order sections, pole/zero layouts, section chains and the Direct Form II state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/Sections.h"

namespace {

using Dsp::Complex;
using Dsp::RootLayout;
using Dsp::Section;
using Dsp::SectionChain;
using Dsp::SectionRoots;

constexpr double kPi = 3.14159265358979323846;

// The a values belong to the denominator and the b values to the numerator, in the same order as
// the arguments of SetCoefficients.
struct Coefficients {
  double a0, a1, a2, b0, b1, b2;
};

// This takes a copy of the values, so a section can be compared with its own state before a
// change.
Coefficients Stored(const Section& s) { return {s.A0(), s.A1(), s.A2(), s.B0(), s.B1(), s.B2()}; }

// The default tolerance of 0 is meant for sections that must not have changed at all.
void ExpectCoefficients(const Section& s, const Coefficients& want, double tolerance = 0.0) {
  EXPECT_NEAR(s.A0(), want.a0, tolerance);
  EXPECT_NEAR(s.A1(), want.a1, tolerance);
  EXPECT_NEAR(s.A2(), want.a2, tolerance);
  EXPECT_NEAR(s.B0(), want.b0, tolerance);
  EXPECT_NEAR(s.B1(), want.b1, tolerance);
  EXPECT_NEAR(s.B2(), want.b2, tolerance);
}

void ExpectComplex(const Complex& actual, const Complex& want, double tolerance) {
  EXPECT_NEAR(actual.real(), want.real(), tolerance);
  EXPECT_NEAR(actual.imag(), want.imag(), tolerance);
}

// A layout with its own storage.
struct OwnedLayout {
  explicit OwnedLayout(int capacity) : entries(static_cast<size_t>((capacity + 1) / 2)) {
    layout.SetStorage(capacity, entries.data());
  }
  std::vector<SectionRoots> entries;
  RootLayout layout;
};

struct OwnedChain {
  // Capacity counts sections here, not poles as in OwnedLayout, so a layout for 4 poles goes with
  // a chain for 2 sections.
  explicit OwnedChain(int capacity) : sections(static_cast<size_t>(capacity)) {
    chain.SetStorage(capacity, sections.data());
  }
  std::vector<Section> sections;
  SectionChain chain;
};

// --- Section setters -------------------------------------------------------------------

struct SetterCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*apply)(Section&);
  Coefficients want;
};

// Each row applies one setter to a fresh section. In the first row a0 keeps its value of 2 while
// the other five coefficients are stored divided by it.
const SetterCase kSetterCases[] = {
    {"coefficients are divided by a0",
     [](Section& s) { s.SetCoefficients(2, 4, 6, 8, 10, 12); },
     {2, 2, 3, 4, 5, 6}},
    {"identity", [](Section& s) { s.SetIdentity(); }, {1, 0, 0, 1, 0, 0}},
    {"one pole ignores imaginary parts",
     [](Section& s) { s.SetOnePole(Complex(0.5, 0.3), Complex(-0.25, 2.0)); },
     {1, -0.5, 0, 0.25, 1, 0}},
    {"two poles from a conjugate pair",
     [](Section& s) {
       // The arguments alternate pole, zero, pole, zero. The poles sum to 1 and multiply to 0.5,
       // which gives a1 = -1 and a2 = 0.5, and the double zero at -1 gives 1, 2, 1.
       s.SetTwoPole(Complex(0.5, 0.5), Complex(-1, 0), Complex(0.5, -0.5), Complex(-1, 0));
     },
     {1, -1, 0.5, 1, 2, 1}},
    {"two real poles and zeros",
     [](Section& s) {
       // Real roots need not be equal, so both count: 0.2 and -0.4 give a1 = 0.2 and a2 = -0.08,
       // and the zeros 1 and -1 give b1 = 0 and b2 = -1.
       s.SetTwoPole(Complex(0.2, 0), Complex(1, 0), Complex(-0.4, 0), Complex(-1, 0));
     },
     {1, 0.2, -0.08, 1, 0, -1}},
    {"a complex first root ignores the second",
     [](Section& s) {
       // A complex root implies its conjugate, so a1 is minus twice its real part and a2 its
       // squared size, 0.25. The 7s and 9s would spoil the result if they were used.
       s.SetTwoPole(Complex(0, 0.5), Complex(0, 1), Complex(7, 7), Complex(9, 9));
     },
     {1, 0, 0.25, 1, 0, 1}},
    {"scale multiplies the numerator only",
     [](Section& s) {
       s.SetCoefficients(1, 0.5, 0.25, 1, 2, 3);
       s.ApplyScale(2);
     },
     {1, 0.5, 0.25, 2, 4, 6}},
};

TEST(FilterSection, SettersStoreTheExpectedCoefficients) {
  for (const SetterCase& c : kSetterCases) {
    SCOPED_TRACE(c.name);
    Section s;
    c.apply(s);
    ExpectCoefficients(s, c.want, 1e-15);
  }
}

TEST(FilterSection, ResponseMatchesTheTransferFunction) {
  Section s;
  s.SetCoefficients(2, -0.6, 0.2, 0.5, 0.4, 0.3);
  for (double f : {0.0, 0.05, 0.125, 0.3, 0.5}) {
    const Complex z1 = std::polar(1.0, -2 * kPi * f);
    // These are the coefficients from above divided by a0 = 2. The frequency f is in cycles per
    // sample, so 0.5 is half the sample rate.
    const Complex want = (0.25 + 0.2 * z1 + 0.15 * z1 * z1) / (1.0 - 0.3 * z1 + 0.1 * z1 * z1);
    ExpectComplex(s.Response(f), want, 1e-14);
  }
}

TEST(FilterSection, ZeroOrInfiniteDenominatorGivesNaN) {
  Section zeroAtDc;
  // At frequency 0 the denominator is the plain sum 1 - 2 + 1 = 0.
  zeroAtDc.SetCoefficients(1, -2, 1, 1, 0, 0);
  Section infinite;
  // An infinite denominator would otherwise make the quotient look like silence, so NaN is
  // expected in both parts here too.
  infinite.SetCoefficients(1, INFINITY, 0, 1, 0, 0);
  for (const Section* s : {&zeroAtDc, &infinite}) {
    const Complex h = s->Response(0.0);
    EXPECT_TRUE(std::isnan(h.real()));
    EXPECT_TRUE(std::isnan(h.imag()));
  }
}

TEST(FilterSection, RootFormOfAComplexSection) {
  Section s;
  s.SetCoefficients(1, -1, 0.5, 1, 2, 1);
  const Dsp::SectionRootForm form = s.RootForm();
  // The discriminant is 1 - 2 = -1, so the poles are 0.5 ± 0.5i. The root with the negative
  // imaginary part comes first.
  ExpectComplex(form.roots.poles.first, Complex(0.5, -0.5), 1e-15);
  ExpectComplex(form.roots.poles.second, Complex(0.5, 0.5), 1e-15);
  ExpectComplex(form.roots.zeros.first, Complex(-1, 0), 1e-15);
  ExpectComplex(form.roots.zeros.second, Complex(-1, 0), 1e-15);
  EXPECT_DOUBLE_EQ(form.gain, 1.0);
}

TEST(FilterSection, RootFormOfAFirstOrderSection) {
  Section s;
  s.SetCoefficients(1, -0.5, 0, 2, 1, 0);
  const Dsp::SectionRootForm form = s.RootForm();
  // With a2 and b2 both 0 there is only one pole and one zero, so the entry counts as single.
  EXPECT_TRUE(form.roots.IsSingle());
  ExpectComplex(form.roots.poles.first, Complex(0.5, 0), 1e-15);
  ExpectComplex(form.roots.zeros.first, Complex(-2, 0), 1e-15);
  EXPECT_DOUBLE_EQ(form.gain, 2.0);
  ASSERT_EQ(s.PoleZeroList().size(), 1u);
}

TEST(FilterSection, SetRootFormRebuildsTheSection) {
  const Coefficients cases[] = {{2, -1, 0.5, 3, 2, 1}, {1, 0.1, -0.2, 1, -0.5, 0.06},
                                {4, -2, 2, 2, 0, -2}};
  for (const Coefficients& c : cases) {
    Section original;
    original.SetCoefficients(c.a0, c.a1, c.a2, c.b0, c.b1, c.b2);
    Section rebuilt;
    // The 9s make sure that a coefficient SetRootForm failed to write would be noticed.
    rebuilt.SetCoefficients(9, 9, 9, 9, 9, 9);
    rebuilt.SetRootForm(original.RootForm());
    const Coefficients want = Stored(original);
    // The original keeps the a0 it was given, 2 or 4 in two of the cases, while a section built
    // from roots starts at 1. The other coefficients are already divided and can be compared
    // directly.
    ExpectCoefficients(rebuilt, {1, want.a1, want.a2, want.b0, want.b1, want.b2}, 1e-14);
  }
}

TEST(FilterSection, SetRootFormOfASingleEntryScalesByTheGain) {
  Dsp::SectionRootForm form;
  form.roots.poles = {Complex(0.4, 0), Complex(0, 0)};
  form.roots.zeros = {Complex(-2, 0), Complex(0, 0)};
  form.gain = 0.5;
  Section s;
  s.SetRootForm(form);
  // The zero at -2 gives the numerator 2, 1, and the gain of 0.5 halves it to 1, 0.5. The
  // denominator is not scaled.
  ExpectCoefficients(s, {1, -0.4, 0, 1, 0.5, 0});
}

// --- Layouts ---------------------------------------------------------------------------

TEST(FilterLayout, StepsFillEntriesTwoPolesEach) {
  OwnedLayout owned(6);
  RootLayout& layout = owned.layout;
  // Only one root of each pair is passed in. The layout adds the conjugates itself, as the checks
  // on the first entry show.
  EXPECT_TRUE(layout.AddConjugatePairs(Complex(0.5, 0.5), Complex(-1, 0.25)));
  EXPECT_TRUE(layout.AddPair({Complex(0.1, 0), Complex(0.2, 0)}, {Complex(1, 0), Complex(-1, 0)}));
  EXPECT_TRUE(layout.AddSingle(Complex(0.3, 0), Complex(-1, 0)));
  layout.SetNormal(1.5, 2.0);
  EXPECT_EQ(layout.poleCount, 5);
  const SectionRoots& first = owned.entries[0];
  ExpectComplex(first.poles.second, Complex(0.5, -0.5), 0);
  ExpectComplex(first.zeros.second, Complex(-1, -0.25), 0);
  EXPECT_FALSE(first.IsSingle());
  ExpectComplex(owned.entries[1].poles.second, Complex(0.2, 0), 0);
  EXPECT_TRUE(owned.entries[2].IsSingle());
  EXPECT_DOUBLE_EQ(layout.normalFrequency, 1.5);
  EXPECT_DOUBLE_EQ(layout.normalGain, 2.0);

  layout.Reset();
  EXPECT_EQ(layout.poleCount, 0);
  // Reset only sets the count back to 0, and the old roots stay in the storage until they are
  // overwritten.
  ExpectComplex(owned.entries[0].poles.first, Complex(0.5, 0.5), 0);
}

TEST(FilterLayout, StepsRefuseWhenTheStorageIsFull) {
  OwnedLayout owned(3);
  RootLayout& layout = owned.layout;
  EXPECT_TRUE(layout.AddConjugatePairs(Complex(0.5, 0.5), Complex(-1, 0)));
  // With 2 of 3 poles used, another pair would need room for 4 and is refused, but a single pole
  // still fits. A refused step leaves the count unchanged.
  EXPECT_FALSE(layout.AddConjugatePairs(Complex(0.1, 0.1), Complex(-1, 0)));
  EXPECT_FALSE(layout.AddPair({Complex(0.1, 0), Complex(0.2, 0)}, {}));
  EXPECT_TRUE(layout.AddSingle(Complex(0.3, 0), Complex(-1, 0)));
  EXPECT_FALSE(layout.AddSingle(Complex(0.4, 0), Complex(-1, 0)));
  EXPECT_EQ(layout.poleCount, 3);

  // A layout without storage has no room at all, so even a single pole is refused.
  RootLayout unconnected;
  EXPECT_FALSE(unconnected.AddSingle(Complex(0.3, 0), Complex(-1, 0)));
  EXPECT_EQ(unconnected.poleCount, 0);
}

// --- Chains ----------------------------------------------------------------------------

TEST(FilterChain, ThreePolesGiveASecondOrderAndAFirstOrderSection) {
  OwnedLayout owned(4);
  owned.layout.AddConjugatePairs(Complex(0.5, 0.4), Complex(-1, 0));
  owned.layout.AddSingle(Complex(0.3, 0), Complex(-1, 0));
  // The normal has to be set before SetLayout, which uses it to scale the first section.
  owned.layout.SetNormal(0.0, 1.0);
  OwnedChain chain(2);
  chain.chain.SetLayout(owned.layout);
  ASSERT_EQ(chain.chain.Count(), 2);
  const Section& second = chain.chain.SectionAt(1);
  // The single entry becomes a section of first order with a2 and b2 exactly 0. Its b1 is still
  // exactly 1 because the scale goes to the first section alone.
  EXPECT_EQ(second.A2(), 0.0);
  EXPECT_EQ(second.B2(), 0.0);
  EXPECT_EQ(second.B1(), 1.0);
  EXPECT_EQ(chain.chain.PoleZeroList().size(), 2u);
}

TEST(FilterChain, NormalizationSetsTheGainAtTheNormalOnTheFirstSection) {
  struct NormalCase {
    double frequency;
    double gain;
  };
  // The three cases cover frequency 0, half the sample rate and a point between them, each with a
  // different gain.
  for (const NormalCase& n : {NormalCase{0.0, 1.0}, NormalCase{kPi, 0.5},
                              NormalCase{1.0, 2.0}}) {
    OwnedLayout owned(6);
    owned.layout.AddConjugatePairs(Complex(0.6, 0.3), Complex(-0.5, 0));
    owned.layout.AddConjugatePairs(Complex(0.2, 0.7), Complex(0.3, 0.9));
    owned.layout.AddSingle(Complex(-0.5, 0), Complex(0.5, 0));
    owned.layout.SetNormal(n.frequency, n.gain);
    OwnedChain chain(3);
    chain.chain.SetLayout(owned.layout);
    // The normal is in radians per sample but Response takes cycles per sample, hence the division
    // by 2 * pi.
    EXPECT_NEAR(std::abs(chain.chain.Response(n.frequency / (2 * kPi))), n.gain, 1e-12);

    // The same three sections are built by hand without normalization to show which coefficients
    // the chain changed.
    Section unscaled[3];
    unscaled[0].SetTwoPole(Complex(0.6, 0.3), Complex(-0.5, 0), Complex(0.6, -0.3),
                           Complex(-0.5, 0));
    // Both first roots are complex, so the second ones are ignored and can be left empty.
    unscaled[1].SetTwoPole(Complex(0.2, 0.7), Complex(0.3, 0.9), {}, {});
    unscaled[2].SetOnePole(Complex(-0.5, 0), Complex(0.5, 0));
    // The scale is taken from b0 alone. The comparison then proves that b1 and b2 carry the same
    // factor and that the denominator does not.
    const double scale = chain.chain.SectionAt(0).B0() / unscaled[0].B0();
    Coefficients first = Stored(unscaled[0]);
    first.b0 *= scale;
    first.b1 *= scale;
    first.b2 *= scale;
    ExpectCoefficients(chain.chain.SectionAt(0), first, 1e-15);
    for (int i = 1; i < 3; ++i) ExpectCoefficients(chain.chain.SectionAt(i), Stored(unscaled[i]));
  }
}

TEST(FilterChain, EmptyChainRespondsWithExactlyOne) {
  OwnedChain chain(4);
  for (double f : {0.0, 0.1, 0.25, 0.5}) EXPECT_EQ(chain.chain.Response(f), Complex(1.0, 0.0));
  // A chain that never got storage behaves like an empty one and leaves the signal unchanged.
  SectionChain unconnected;
  EXPECT_EQ(unconnected.Count(), 0);
  EXPECT_EQ(unconnected.Capacity(), 0);
  EXPECT_EQ(unconnected.Response(0.2), Complex(1.0, 0.0));
}

TEST(FilterChain, MoreEntriesThanSectionsUseOnlyTheCapacity) {
  OwnedLayout owned(6);
  for (int i = 0; i < 3; ++i) owned.layout.AddConjugatePairs(Complex(0.1 * i, 0.2), Complex(-1, 0));
  owned.layout.SetNormal(0.0, 1.0);
  OwnedChain chain(2);
  chain.chain.SetLayout(owned.layout);
  // The third pair has no section to go to and is dropped, so the count stops at the capacity.
  EXPECT_EQ(chain.chain.Count(), 2);
}

TEST(FilterChain, ChainScaleAppliesToTheFirstSection) {
  OwnedLayout owned(4);
  owned.layout.AddConjugatePairs(Complex(0.5, 0.4), Complex(-1, 0));
  owned.layout.AddConjugatePairs(Complex(0.2, 0.4), Complex(-1, 0));
  owned.layout.SetNormal(0.0, 1.0);
  OwnedChain chain(2);
  chain.chain.SetLayout(owned.layout);
  // The copies are needed because ApplyScale changes the sections in place. Scaling both sections
  // by 3 would raise the total gain by 9, so the second has to stay exactly as it was.
  const Coefficients before0 = Stored(chain.chain.SectionAt(0));
  const Coefficients before1 = Stored(chain.chain.SectionAt(1));
  chain.chain.ApplyScale(3.0);
  EXPECT_DOUBLE_EQ(chain.chain.SectionAt(0).B0(), 3.0 * before0.b0);
  EXPECT_DOUBLE_EQ(chain.chain.SectionAt(0).B2(), 3.0 * before0.b2);
  ExpectCoefficients(chain.chain.SectionAt(1), before1);
}

// --- Processing ------------------------------------------------------------------------

// The one-sample delay: one single entry with its pole and its zero at 0.
struct DelayChain {
  DelayChain() : layout(2), chain(1) {
    // A pole and a zero at 0 give b0 = 0, b1 = 1 and a1 = 0, so each output is the previous input.
    // The response at frequency 0 is already 1, which makes the normalization a factor of 1.
    layout.layout.AddSingle(Complex(0, 0), Complex(0, 0));
    layout.layout.SetNormal(0.0, 1.0);
    chain.chain.SetLayout(layout.layout);
  }
  OwnedLayout layout;
  OwnedChain chain;
};

TEST(FilterProcessing, PoleAndZeroAtTheOriginDelayByOneSample) {
  DelayChain delay;
  Dsp::ChannelState<1> state;
  double block[] = {1, 0, 0};
  state.Process(3, block, delay.chain.chain);
  EXPECT_EQ(block[0], 0.0);
  EXPECT_EQ(block[1], 1.0);
  EXPECT_EQ(block[2], 0.0);
}

TEST(FilterProcessing, ResetMakesTheNextBlockIndependent) {
  DelayChain delay;
  Dsp::ChannelState<1> state;
  double first[] = {5, 7};
  state.Process(2, first, delay.chain.chain);
  double carried[] = {0, 0};
  state.Process(2, carried, delay.chain.chain);
  // Process works in place, so first now holds 0 and 5, and the 7 is still waiting in the state.
  // It comes out as the first sample of the next block.
  EXPECT_EQ(carried[0], 7.0);

  // The buffer now feeds in 0 and 5, which leaves a 5 in the state. Without the Reset, fresh[0]
  // would be 5.
  state.Process(2, first, delay.chain.chain);
  state.Reset();
  double fresh[] = {0, 0};
  state.Process(2, fresh, delay.chain.chain);
  EXPECT_EQ(fresh[0], 0.0);
  EXPECT_EQ(fresh[1], 0.0);
}

TEST(FilterProcessing, DirectFormIIFollowsTheDifferenceEquation) {
  OwnedLayout owned(4);
  owned.layout.AddConjugatePairs(Complex(0.7, 0.2), Complex(-1, 0));
  owned.layout.AddSingle(Complex(0.4, 0), Complex(0.5, 0));
  owned.layout.SetNormal(0.0, 1.0);
  OwnedChain chain(2);
  chain.chain.SetLayout(owned.layout);

  std::vector<double> input(64);
  // The sine starts at 0, so the added 1 excites the filter from the very first sample.
  for (size_t n = 0; n < input.size(); ++n) input[n] = std::sin(0.3 * n) + (n == 0 ? 1.0 : 0.0);
  std::vector<double> want = input;
  for (int i = 0; i < 2; ++i) {  // direct form I, section after section
    const Section& s = chain.chain.SectionAt(i);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : want) {
      const double y = s.B0() * v + s.B1() * x1 + s.B2() * x2 - s.A1() * y1 - s.A2() * y2;
      // The older value has to be moved first, or x2 would receive the current sample.
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      // The output replaces the sample, so the next section takes it as its input.
      v = y;
    }
  }
  Dsp::ChannelState<2> state;
  std::vector<double> actual = input;
  state.Process(static_cast<int>(actual.size()), actual.data(), chain.chain);
  for (size_t n = 0; n < want.size(); ++n) EXPECT_NEAR(actual[n], want[n], 1e-12) << n;

  std::vector<float> floats(input.begin(), input.end());
  // The float run has to start from an empty state like the double run, or the tail of that run
  // would leak into it.
  state.Reset();
  state.Process(static_cast<int>(floats.size()), floats.data(), chain.chain);
  // The tolerance is wider because the samples are rounded to float on the way in and out.
  for (size_t n = 0; n < want.size(); ++n) EXPECT_NEAR(floats[n], want[n], 1e-5) << n;
}

TEST(FilterProcessing, EmptyChainPassesSamplesThrough) {
  OwnedChain chain(2);
  Dsp::ChannelState<2> state;
  double block[] = {0.25, -1, 3};
  // No section is in use, so the samples must come back exactly as they were.
  state.Process(3, block, chain.chain);
  EXPECT_EQ(block[0], 0.25);
  EXPECT_EQ(block[1], -1.0);
  EXPECT_EQ(block[2], 3.0);
}

TEST(FilterProcessing, StateSmallerThanTheChainRunsOnlyItsSections) {
  OwnedLayout owned(4);
  owned.layout.AddSingle(Complex(0, 0), Complex(0, 0));
  owned.layout.SetNormal(0.0, 1.0);
  // The chain has room for two sections, but the layout fills only one, which a state for one
  // section can run.
  OwnedChain chain(2);
  chain.chain.SetLayout(owned.layout);
  Dsp::ChannelState<1> state;
  double block[] = {1, 0};
  state.Process(2, block, chain.chain);
  EXPECT_EQ(block[1], 1.0);
  // A negative count and a null buffer must both be ignored. Running the block again would delay
  // it once more and turn block[1] into 0.
  state.Process(-5, block, chain.chain);
  state.Process(2, static_cast<double*>(nullptr), chain.chain);
  EXPECT_EQ(block[1], 1.0);
}

}  // namespace
