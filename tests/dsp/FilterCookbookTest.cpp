// Cookbook and pole/zero sections: the published values, coefficients against the bilinear
// images of the cookbook's analog prototypes, processing and hostile parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "FamilyTestSupport.h"
#include "dsp/Cookbook.h"

namespace {

using namespace FamilyTest;
namespace Cb = Dsp::Cookbook;

// The numeric value of a kind is what the failure messages print, through static_cast<int>:
// LowPass shows as 0, BandShelf as 6 and HighShelf as 8. Reordering the enumerators changes how
// those messages read.
enum class Kind {
  LowPass,
  HighPass,
  BandPass1,
  BandPass2,
  BandStop,
  AllPass,
  BandShelf,
  LowShelf,
  HighShelf
};

struct KindName {
  Kind kind;
  const char* name;
};

// The loops over kinds walk this array, and the loader of the reference table looks its kind words
// up here. An enumerator without an entry would drop out of both.
const KindName kKindNames[] = {
    {Kind::LowPass, "lowpass"},     {Kind::HighPass, "highpass"},   {Kind::BandPass1, "bandpass1"},
    {Kind::BandPass2, "bandpass2"}, {Kind::BandStop, "bandstop"},   {Kind::AllPass, "allpass"},
    {Kind::BandShelf, "bandshelf"}, {Kind::LowShelf, "lowshelf"},   {Kind::HighShelf, "highshelf"},
};

// Linear search by exact spelling. On a miss the result is false and the output argument keeps the
// value it had, so callers must test the result before using the kind.
bool KindFromName(const std::string& name, Kind& kind) {
  for (const KindName& k : kKindNames) {
    if (name == k.name) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

// The arguments of every cookbook design; each kind reads the ones it takes.
struct Args {
  // The tests fill this struct by position, so the field order is part of its contract: {44100,
  // 1000, 0, 6, 1, 0} means q 0, gain 6 dB, bandwidth 1, slope 0. The defaults are the published
  // design point of the kinds that take a Q, which is why their rows can pass {}.
  double fs = 44100;
  double f = 1000;
  double q = 0.7;
  double gainDb = 0;
  double bandwidth = 0;
  double slope = 0;
};

// Builds the concrete design for the kind and returns it as a plain Dsp::Section, so the tests
// handle all nine kinds through one type. Fields a kind doesn't take are ignored: the low pass
// never sees gainDb, bandwidth or slope.
Dsp::Section Design(Kind kind, const Args& a) {
  switch (kind) {
    case Kind::LowPass: {
      Cb::LowPass s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    case Kind::HighPass: {
      Cb::HighPass s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    case Kind::BandPass1: {
      Cb::BandPass1 s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    case Kind::BandPass2: {
      Cb::BandPass2 s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    case Kind::BandStop: {
      Cb::BandStop s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    case Kind::AllPass: {
      Cb::AllPass s;
      s.Setup(a.fs, a.f, a.q);
      return s;
    }
    // The shelving kinds take the gain where the others take Q. The fourth argument is the
    // bandwidth here but the slope for the low and high shelf.
    case Kind::BandShelf: {
      Cb::BandShelf s;
      s.Setup(a.fs, a.f, a.gainDb, a.bandwidth);
      return s;
    }
    case Kind::LowShelf: {
      Cb::LowShelf s;
      s.Setup(a.fs, a.f, a.gainDb, a.slope);
      return s;
    }
    case Kind::HighShelf: {
      Cb::HighShelf s;
      s.Setup(a.fs, a.f, a.gainDb, a.slope);
      return s;
    }
  }
  // Reached only when kind holds a value outside the enumerators; it gives every path a return
  // value.
  return Dsp::Section();
}

// Response takes the frequency as a fraction of the sample rate: 22050 Hz at 44100 Hz is passed as
// 0.5.
double SectionDb(const Dsp::Section& s, double hz, double fs) {
  return MagnitudeDb(s.Response(hz / fs));
}

// --- The published values at 44100 Hz and 1000 Hz ----------------------------------------------

struct StoredValues {
  Kind kind;
  Args args;
  double a0, a1, a2, b1, b2, b0;  // a0, then the others over a0, as stored
};

// In the rows with default arguments, w = 2 pi 1000 / 44100 = 0.142476 and alpha = sin(w) / (2 *
// 0.7) = 0.101424. That gives a0 = 1 + alpha = 1.10142 and a2 / a0 = (1 - alpha) / a0 = 0.815830.
// Mind the column order: b0 comes last, after b2.
const StoredValues kPublished[] = {
    {Kind::LowPass, {}, 1.10142, -1.79743, 0.815830, 0.00919947, 0.00459974, 0.00459974},
    {Kind::HighPass, {}, 1.10142, -1.79743, 0.815830, -1.80663, 0.903315, 0.903315},
    {Kind::AllPass, {}, 1.10142, -1.79743, 0.815830, -1.79743, 1.0, 0.815830},
    {Kind::BandShelf,
     {44100, 1000, 0, 6, 1, 0},
     1.03567, -1.91156, 0.931124, -1.91156, 0.896850, 1.03427},
    {Kind::LowShelf,
     {44100, 1000, 0, 6, 0, 1},
     3.05956, -1.83074, 0.843988, -1.82415, 0.815104, 1.03548},
    {Kind::HighShelf,
     {44100, 1000, 0, 6, 0, 1},
     2.24284, -1.76165, 0.787178, -3.52766, 1.62628, 1.92690},
};

// Six significant digits.
void ExpectSixDigits(double actual, double want, const char* what) {
  // The tolerance is relative above magnitude 1 and a flat 5e-6 below it: 3.05956 may be off by
  // about 1.5e-5, while 0.00459974 may be off by 5e-6.
  EXPECT_NEAR(actual, want, 5e-6 * std::max(1.0, std::fabs(want))) << what;
}

TEST(FilterCookbook, PublishedStoredValues) {
  for (const StoredValues& v : kPublished) {
    SCOPED_TRACE(static_cast<int>(v.kind));
    const Dsp::Section s = Design(v.kind, v.args);
    ExpectSixDigits(s.A0(), v.a0, "a0");
    ExpectSixDigits(s.A1(), v.a1, "a1/a0");
    ExpectSixDigits(s.A2(), v.a2, "a2/a0");
    ExpectSixDigits(s.B1(), v.b1, "b1/a0");
    ExpectSixDigits(s.B2(), v.b2, "b2/a0");
    ExpectSixDigits(s.B0(), v.b0, "b0/a0");
  }
  // Every Q design shares the denominator.
  for (Kind kind : {Kind::BandPass1, Kind::BandPass2, Kind::BandStop}) {
    const Dsp::Section s = Design(kind, Args{});
    ExpectSixDigits(s.A0(), 1.10142, "a0");
    ExpectSixDigits(s.A1(), -1.79743, "a1/a0");
    ExpectSixDigits(s.A2(), 0.815830, "a2/a0");
  }
}

struct ResponsePoint {
  Kind kind;
  Args args;
  double hz;
  double wantDb;
};

// Low pass and BandPass1 have magnitude Q at the design frequency, and 20 log10(0.7) = -3.098 dB.
// The low and high shelf reach half their gain there, 3 of 6 dB, with the full gain at one end of
// the band and 0 dB at the other. The band shelf has its full gain at the centre.
const ResponsePoint kResponses[] = {
    {Kind::LowPass, {}, 1000, -3.098},
    {Kind::BandPass1, {}, 1000, 20 * std::log10(0.7)},
    {Kind::BandPass2, {}, 1000, 0.0},
    {Kind::BandShelf, {44100, 1000, 0, 6, 1, 0}, 1000, 6.0},
    {Kind::BandShelf, {44100, 1000, 0, 6, 1, 0}, 0, 0.0},
    {Kind::LowShelf, {44100, 1000, 0, 6, 0, 1}, 0, 6.0},
    {Kind::LowShelf, {44100, 1000, 0, 6, 0, 1}, 1000, 3.0},
    {Kind::LowShelf, {44100, 1000, 0, 6, 0, 1}, 22050, 0.0},
    {Kind::HighShelf, {44100, 1000, 0, 6, 0, 1}, 0, 0.0},
    {Kind::HighShelf, {44100, 1000, 0, 6, 0, 1}, 1000, 3.0},
    {Kind::HighShelf, {44100, 1000, 0, 6, 0, 1}, 22050, 6.0},
};

TEST(FilterCookbook, PublishedResponses) {
  for (const ResponsePoint& p : kResponses) {
    const Dsp::Section s = Design(p.kind, p.args);
    // The margin of 5e-4 dB is half a unit in the third decimal, the precision to which -3.098 is
    // written.
    EXPECT_NEAR(SectionDb(s, p.hz, p.args.fs), p.wantDb, 5e-4)
        << static_cast<int>(p.kind) << " at " << p.hz << " Hz";
  }
  // The all pass keeps every magnitude.
  const Dsp::Section all = Design(Kind::AllPass, Args{});
  for (double hz : {0.0, 100.0, 1000.0, 9000.0, 22050.0}) {
    EXPECT_NEAR(std::abs(all.Response(hz / 44100)), 1.0, 1e-12) << hz;
  }
}

TEST(FilterPoleZero, OnePoleAndTwoPole) {
  Dsp::PoleZero::OnePole one;
  // Gain 2, pole 0.5, zero -1: a1 is the negated pole, and b1 = -gain * zero = 2. These numbers
  // are exact in binary, so the checks can ask for equality.
  one.Setup(2, 0.5, -1);
  EXPECT_EQ(one.A0(), 1.0);
  EXPECT_EQ(one.A1(), -0.5);
  EXPECT_EQ(one.A2(), 0.0);
  EXPECT_EQ(one.B0(), 2.0);
  EXPECT_EQ(one.B1(), 2.0);
  EXPECT_EQ(one.B2(), 0.0);

  Dsp::PoleZero::TwoPole two;
  // Gain first, then radius and angle of the poles, then of the zeros. A conjugate pair gives a1 =
  // -2 r cos(angle) = -0.9 and a2 = r^2 = 0.81; the zeros follow the same rule, scaled by the gain
  // of 0.5.
  two.Setup(0.5, 0.9, kPi / 3, 1.0, kPi / 2);
  EXPECT_EQ(two.A0(), 1.0);
  EXPECT_NEAR(two.A1(), -2 * 0.9 * std::cos(kPi / 3), 1e-15);
  EXPECT_NEAR(two.A2(), 0.81, 1e-15);
  EXPECT_NEAR(two.B1(), 0.0, 1e-15);  // zeros at +-i
  EXPECT_NEAR(two.B2(), 0.5, 1e-15);
  EXPECT_EQ(two.B0(), 0.5);
  // An angle of pi / 2 is a quarter of the sample rate. The cosine of the rounded pi / 2 isn't
  // exactly zero, so the check asks for a very deep notch instead of minus infinity.
  EXPECT_LT(SectionDb(two, 0.25 * 44100, 44100), -250.0);  // the zero on the unit circle

  // Angle 0: two real poles at the radius.
  two.Setup(1, 0.5, 0, 0.25, 0);
  // Both poles at 0.5 give (1 - 0.5/z)^2 = 1 - 1/z + 0.25/z^2, and both zeros at 0.25 give 1 -
  // 0.5/z + 0.0625/z^2.
  EXPECT_NEAR(two.A1(), -1.0, 1e-15);
  EXPECT_NEAR(two.A2(), 0.25, 1e-15);
  EXPECT_NEAR(two.B1(), -0.5, 1e-15);
  EXPECT_NEAR(two.B2(), 0.0625, 1e-15);
}

// --- Reference coefficients --------------------------------------------------------------------

struct ReferenceCoefficients {
  Kind kind = Kind::LowPass;
  Args args;
  double a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
};

// A file that can't be opened yields an empty table and no error here; the size check in the test
// turns that into a failure.
std::vector<ReferenceCoefficients> LoadCoefficients() {
  std::vector<ReferenceCoefficients> table;
  std::ifstream file(DSP_COOKBOOK_REFERENCE_TABLE);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    // Numbers in the table use a decimal point, so parsing must not depend on the global locale,
    // which could expect a comma.
    in.imbue(std::locale::classic());
    std::string tag;
    std::string kind;
    in >> tag;
    // Only rows tagged C hold coefficients. A blank line leaves the tag empty and is skipped too.
    if (tag != "C") continue;
    ReferenceCoefficients c;
    in >> kind >> c.args.fs >> c.args.f >> c.args.q >> c.args.gainDb >> c.args.bandwidth >>
        c.args.slope >> c.a1 >> c.a2 >> c.b0 >> c.b1 >> c.b2;
    if (!KindFromName(kind, c.kind)) continue;
    table.push_back(c);
  }
  return table;
}

// The bilinear images of the cookbook's analog prototypes, prewarped at the design frequency,
// are the same sections: every coefficient agrees to rounding.
TEST(FilterCookbookReference, CoefficientsMatchTheBilinearPrototypes) {
  const std::vector<ReferenceCoefficients> table = LoadCoefficients();
  ASSERT_GT(table.size(), 200u) << "missing " << DSP_COOKBOOK_REFERENCE_TABLE;
  int mismatches = 0;
  for (const ReferenceCoefficients& c : table) {
    const Dsp::Section s = Design(c.kind, c.args);
    const double actual[] = {s.A1(), s.A2(), s.B0(), s.B1(), s.B2()};
    const double want[] = {c.a1, c.a2, c.b0, c.b1, c.b2};
    for (int i = 0; i < 5; ++i) {
      // The comparison is written so that a NaN counts as a mismatch: NaN <= x is false, so the
      // loop doesn't continue. Turning it round to test for a larger error would let NaN pass.
      if (std::fabs(actual[i] - want[i]) <= 1e-12 * std::max(1.0, std::fabs(want[i]))) continue;
      // Mismatches are counted to the end, but only the first 20 are printed, to keep a broad
      // failure readable.
      if (++mismatches <= 20) {
        ADD_FAILURE() << static_cast<int>(c.kind) << " fs " << c.args.fs << " f " << c.args.f
                      << " q " << c.args.q << " gain " << c.args.gainDb << " bw "
                      << c.args.bandwidth << " slope " << c.args.slope << " coefficient " << i
                      << ": " << actual[i] << " want " << want[i];
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// --- Processing --------------------------------------------------------------------------------

template <class Sample>
std::vector<Sample> RunSection(const Dsp::Section& section, std::vector<Sample> samples) {
  // A new delay for each call, so that runs don't influence one another. The samples arrive by
  // value and are processed in place in that copy, which leaves the caller's vector as it was.
  Dsp::DirectFormII::Delay delay;
  Dsp::DirectFormII::Process(static_cast<int>(samples.size()), samples.data(), section, delay);
  return samples;
}

// One section in Direct Form II, written out here.
template <class Sample>
std::vector<Sample> RunByHand(const Dsp::Section& s, std::vector<Sample> samples) {
  // The state stays in double for float samples as well; only the output is narrowed.
  double d1 = 0;
  double d2 = 0;
  for (Sample& sample : samples) {
    // For a unit impulse the first w is 1 and the output b0; the next w is -a1 and the output b1 -
    // a1 b0. The callers compare with exact equality, so even the order of the additions matters:
    // regrouping them can change the last bit.
    const double w = static_cast<double>(sample) - s.A1() * d1 - s.A2() * d2;
    const double y = s.B1() * d1 + s.B0() * w + s.B2() * d2;
    // d2 must take the old d1 before d1 is overwritten, or both would hold the newest value.
    d2 = d1;
    d1 = w;
    sample = static_cast<Sample>(y);
  }
  return samples;
}

TEST(FilterCookbook, ImpulseResponseEqualsTheSectionInDirectFormII) {
  for (const KindName& k : kKindNames) {
    const Args args{48000, 2500, 1.3, -7.5, 1.5, 0.8};
    const Dsp::Section s = Design(k.kind, args);
    EXPECT_EQ(RunSection(s, Impulse<double>(256)), RunByHand(s, Impulse<double>(256))) << k.name;
    EXPECT_EQ(RunSection(s, Impulse<float>(256)), RunByHand(s, Impulse<float>(256))) << k.name;
  }
  Dsp::PoleZero::TwoPole two;
  two.Setup(0.7, 0.95, 0.4, 0.8, 1.9);
  EXPECT_EQ(RunSection(two, Impulse<double>(256)), RunByHand(two, Impulse<double>(256)));
}

// Amplitude of a steady sine after the section, measured by projection over whole periods.
double SineGain(const Dsp::Section& s, int period) {
  // Samples before this point are left out of the measurement, to let the transient of the filter
  // die away.
  const int settle = 8192;
  const int length = settle + 64 * period;
  std::vector<double> samples(static_cast<size_t>(length));
  for (int n = 0; n < length; ++n) samples[n] = std::sin(2 * kPi * n / period);
  samples = RunSection(s, samples);
  double inPhase = 0;
  double quadrature = 0;
  for (int n = settle; n < length; ++n) {
    inPhase += samples[n] * std::sin(2 * kPi * n / period);
    quadrature += samples[n] * std::cos(2 * kPi * n / period);
  }
  // Over N samples of whole periods, a sine of amplitude A projects to A N / 2, hence the factor 2
  // / N with N = 64 * period. Combining both projections makes the result independent of the phase
  // shift.
  return 2.0 * std::hypot(inPhase, quadrature) / (64 * period);
}

TEST(FilterCookbook, SinesComeOutScaledByTheResponse) {
  const Args args{44100, 1000, 2.0, 9.0, 1.0, 1.0};
  for (const KindName& k : kKindNames) {
    const Dsp::Section s = Design(k.kind, args);
    // At 44100 Hz these periods are 100 Hz, about 1002 Hz and 4410 Hz: below, next to and above
    // the design frequency.
    for (int period : {441, 44, 10}) {
      const double expected = std::abs(s.Response(1.0 / period));
      // The absolute part of the margin matters where the expected gain is close to zero, as for
      // the band stop near its centre.
      EXPECT_NEAR(SineGain(s, period), expected, 1e-6 + 1e-6 * expected)
          << k.name << " period " << period;
    }
  }
}

// A new Setup rewrites the coefficients only: the state of whoever runs the section stays.
TEST(FilterCookbook, SetupKeepsTheProcessingState) {
  Cb::LowShelf shelf;
  shelf.Setup(44100, 500, 6, 1);
  std::vector<double> split = Impulse<double>(64);
  Dsp::DirectFormII::Delay delay;
  Dsp::DirectFormII::Process(10, split.data(), shelf, delay);
  // The arguments repeat the first call, so the coefficients are the same and any difference from
  // the unsplit run of 10 + 54 samples must come from the delay.
  shelf.Setup(44100, 500, 6, 1);
  Dsp::DirectFormII::Process(54, split.data() + 10, shelf, delay);
  EXPECT_EQ(split, RunSection(shelf, Impulse<double>(64)));
}

TEST(FilterCookbook, HostileParametersNeitherCrashNorHang) {
  const double values[] = {kNaN, kInf, -kInf, 0.0, -1.0, 1e-300, 1e300, 22050.0, 44100.0};
  for (const KindName& k : kKindNames) {
    for (double v : values) {
      // Each set puts the hostile value into one argument and keeps the other five ordinary, so a
      // failure points at a single parameter.
      const Args sets[] = {
          {v, 1000, 1, 6, 1, 1}, {44100, v, 1, 6, 1, 1}, {44100, 1000, v, 6, 1, 1},
          {44100, 1000, 1, v, 1, 1}, {44100, 1000, 1, 6, v, 1}, {44100, 1000, 1, 6, 1, v},
      };
      // The results are discarded because NaN or infinite output is acceptable here; the test asks
      // only that each call returns.
      for (const Args& a : sets) {
        const Dsp::Section s = Design(k.kind, a);
        (void)s.Response(0.1);
        (void)s.PoleZeroList();
        (void)RunSection(s, std::vector<double>(32, 0.5));
      }
    }
  }
  Dsp::PoleZero::OnePole one;
  one.Setup(kNaN, kInf, -kInf);
  Dsp::PoleZero::TwoPole two;
  two.Setup(kNaN, -1, kInf, kNaN, -kInf);
  (void)RunSection(two, std::vector<double>(32, 0.5));
  Dsp::DirectFormII::Delay delay;
  // A null buffer with a positive count, and then with a negative one: Process has to return
  // without touching the samples.
  Dsp::DirectFormII::Process(5, static_cast<double*>(nullptr), two, delay);
  Dsp::DirectFormII::Process(-1, static_cast<float*>(nullptr), two, delay);
}

}  // namespace
