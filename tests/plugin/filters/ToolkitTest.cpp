/*
 * Checks the toolkit's channel buffers, windows and Fourier transforms, and the ProcessorChain
 * that passes audio through a row of elements. Expected values come from closed formulas, a
 * directly summed DFT or numbers small enough to work out by hand, so an error in the toolkit
 * cannot confirm itself. Transform data is interleaved, with the real part at 2k and the imaginary
 * part at 2k + 1. The chain takes ownership of the elements it is given, and they report to an
 * ElementLog that must outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "TiltTestSignals.h"
#include "plugin/filters/ProcessorChain.h"
#include "plugin/filters/SignalToolkit.h"

namespace {

using tilt_test::kPi;

// ---- Channel buffers ----

TEST(ToolkitBuffers, AllocZeroCopyAndFree) {
  double** a = AllocChannelBuffers(8, 2);
  double** b = AllocChannelBuffers(12, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ZeroChannelBuffers(b, 12, 2);
  for (int c = 0; c < 2; ++c) {
    // Each value is unique and none is zero: channel 1 starts at 101. A swapped channel or a
    // shifted sample would therefore show.
    for (int i = 0; i < 8; ++i) a[c][i] = c * 100 + i + 1;
  }
  // The last argument is the offset into the destination. Eight samples from position 4 fill the
  // 12-sample buffer exactly, and the four before them must keep their zeros.
  CopyChannelBuffers(a, b, 8, 2, 4);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[c][i], 0.0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[c][4 + i], c * 100 + i + 1);
  }
  FreeChannelBuffers(a, 2);
  FreeChannelBuffers(b, 2);
}

TEST(ToolkitBuffers, MissingChannelsAreSkipped) {
  double source0[3] = {1, 2, 3};
  double dest0[3] = {0, 0, 0};
  double dest1[3] = {7, 7, 7};
  const double* sources[2] = {source0, nullptr};
  double* destinations[2] = {dest0, dest1};
  // The second source channel is null, so its destination keeps the 7s while the first channel is
  // still copied.
  CopyChannelBuffers(sources, destinations, 3, 2, 0);
  EXPECT_EQ(dest0[2], 3.0);
  EXPECT_EQ(dest1[0], 7.0);
  // A null channel array and a null single destination are both ignored, so neither call may crash
  // or alter dest0.
  CopyChannelBuffers(nullptr, destinations, 3, 2, 0);
  CopyChannelBuffer(source0, nullptr, 3, 0);
  EXPECT_EQ(dest0[0], 1.0);
}

TEST(ToolkitBuffers, NegativeCountsAllocateNothing) {
  EXPECT_EQ(AllocChannelBuffers(-1, 2), nullptr);
  EXPECT_EQ(AllocChannelBuffers(4, -1), nullptr);
  // Freeing null has to do nothing, so the result of a refused allocation can be passed on without
  // a check.
  FreeChannelBuffers(nullptr, 3);
}

// ---- Windows ----

struct WindowCase {
  int kind;
  int n;
  double first;   // value at sample 0
  double centre;  // value at sample (n - 1) / 2 of an odd n
};

class ToolkitWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ToolkitWindow, EndsAndCentre) {
  const WindowCase& c = GetParam();
  // The window comes back in an owning pointer that is empty on refusal. The assertion therefore
  // has to come before the first element access.
  auto w = MakeWindow(c.n, c.kind, false);
  ASSERT_TRUE(w);
  EXPECT_NEAR(w[0], c.first, 1e-12);
  EXPECT_NEAR(w[(c.n - 1) / 2], c.centre, 1e-12);
}

TEST_P(ToolkitWindow, NormalisedSumsToOne) {
  const WindowCase& c = GetParam();
  auto plain = MakeWindow(c.n, c.kind, false);
  auto unit = MakeWindow(c.n, c.kind, true);
  double sum = 0.0, plainSum = 0.0;
  for (int i = 0; i < c.n; ++i) {
    sum += unit[i];
    plainSum += plain[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Normalising may only scale the window. Sample 3 is compared because several kinds are zero at
  // sample 0, where any scale would pass.
  EXPECT_NEAR(unit[3] * plainSum, plain[3], 1e-12);
}

// Value of a Kaiser window at sample 0. Positions are counted from n / 2 and divided by n - 1, so
// for n = 33 the edge lies at r = -16/32 = -0.5, not at -1. The argument of the Bessel function
// there is beta * sqrt(0.75), and the edge stays well above zero.
double KaiserEdge(double beta, int n) {
  const double r = -static_cast<double>(n / 2) / (n - 1);
  return std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, beta);
}

// For the cosine sums, the terms alternate in sign at sample 0 and all add up at the centre: kind
// 9 goes from about 0.00006 to 1. Kind 12 measures from n / 2 = 16.5, so its centre sample 16 is
// half a step off the peak and slightly below 1. Kind 42 expects the values of kind 0, which is
// what an unknown kind falls back to.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolkitWindow,
    ::testing::Values(WindowCase{0, 33, 0.53836 - 0.46164, 1.0}, WindowCase{1, 33, 0.0, 1.0},
                      WindowCase{2, 33, KaiserEdge(4.0, 33), 1.0}, WindowCase{3, 33, KaiserEdge(5.0, 33), 1.0},
                      WindowCase{4, 33, KaiserEdge(6.0, 33), 1.0}, WindowCase{5, 33, KaiserEdge(8.0, 33), 1.0},
                      WindowCase{6, 33, 1.0, 1.0}, WindowCase{7, 33, 0.0, 1.0}, WindowCase{8, 33, 0.0, 1.0},
                      WindowCase{9, 33, 0.358750287312166 - 0.4882901074726 + 0.141279712970519 - 0.011679892244715,
                                 0.358750287312166 + 0.4882901074726 + 0.141279712970519 + 0.011679892244715},
                      WindowCase{10, 33, 0.0, 4.636}, WindowCase{11, 33, 0.0, 1.0},
                      WindowCase{12, 33, std::sin(16.5 / kPi * 0.25) / (16.5 / kPi * 0.25),
                                 std::sin(0.5 / kPi * 0.25) / (0.5 / kPi * 0.25)},
                      WindowCase{13, 33,
                                 0.2712203605850388 - 0.4334446123274422 + 0.2180041228929303 - 0.06578534329560609 +
                                     0.01076186730534183 - 0.0007700127105808265 + 0.00001368088305992921,
                                 0.2712203605850388 + 0.4334446123274422 + 0.2180041228929303 + 0.06578534329560609 +
                                     0.01076186730534183 + 0.0007700127105808265 + 0.00001368088305992921},
                      WindowCase{42, 33, 0.53836 - 0.46164, 1.0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return "Kind" + std::to_string(info.param.kind); });

TEST(ToolkitWindowEdges, RectangularNormalisedIsOneOverN) {
  auto w = MakeWindow(10, kWindowRectangular, true);
  // Ten equal samples that sum to one are 0.1 each.
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(w[i], 0.1);
}

TEST(ToolkitWindowEdges, KaiserMatchesBesselRatioEverywhere) {
  // An even length has no middle sample. The peak sits at index 10, and r runs from -10/19 to
  // 9/19, so the window is not symmetric and the last sample is higher than the first.
  const int n = 20;
  auto w = MakeWindow(n, kWindowKaiser8, false);
  for (int i = 0; i < n; ++i) {
    const double r = static_cast<double>(i - n / 2) / (n - 1);
    EXPECT_NEAR(w[i], std::cyl_bessel_i(0.0, 8.0 * std::sqrt(1 - r * r)) / std::cyl_bessel_i(0.0, 8.0), 1e-13);
  }
}

TEST(ToolkitWindowEdges, TooShortWindowsAreRefused) {
  EXPECT_FALSE(MakeWindow(1, kWindowHann, false));
  EXPECT_FALSE(MakeWindow(0, kWindowKaiser4, false));
  double one = 5.0;
  // With one sample the divisor n - 1 would be zero. The refusal has to come before any write,
  // which the untouched 5.0 shows.
  EXPECT_EQ(KaiserWindow(&one, 1, 4.0, false), nullptr);
  EXPECT_EQ(one, 5.0);
  EXPECT_EQ(KaiserWindow(nullptr, 8, 4.0, false), nullptr);
}

TEST(ToolkitFunctions, SincAndPowInt) {
  EXPECT_EQ(Sinc(0.0), 1.0);
  EXPECT_EQ(Sinc(1e-15), 1.0);
  // Sinc is sin(x) / x without a factor of pi, so half of pi gives 1 / (pi / 2). Zero needs a case
  // of its own, as the quotient would be 0 / 0.
  EXPECT_DOUBLE_EQ(Sinc(kPi / 2), 2.0 / kPi);
  EXPECT_DOUBLE_EQ(PowInt(2.0, 10), 1024.0);
  EXPECT_DOUBLE_EQ(PowInt(2.0, -2), 0.25);
  EXPECT_DOUBLE_EQ(PowInt(-3.0, 3), -27.0);
}

// ---- Transforms ----

std::vector<std::complex<double>> PlusDft(const std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    for (size_t j = 0; j < n; ++j) out[k] += x[j] * std::polar(1.0, 2.0 * kPi * static_cast<double>(j * k % n) / n);
  }
  return out;
}

TEST(ToolkitTransform, ComplexForwardIsPlusSignDftAndInverseRestores) {
  for (int nn : {1, 2, 8, 64}) {
    // Seeding with the size gives every length its own data. A seed of zero would not work,
    // because the generator's shifts and xors keep a zero state at zero.
    tilt_test::Noise noise(nn);
    std::vector<double> data(2 * nn);
    std::vector<std::complex<double>> x(nn);
    for (int i = 0; i < nn; ++i) {
      x[i] = {noise.Next(), noise.Next()};
      data[2 * i] = x[i].real();
      data[2 * i + 1] = x[i].imag();
    }
    ASSERT_TRUE(ComplexFourierTransform(data.data(), nn, 1));
    const auto expected = PlusDft(x);
    for (int k = 0; k < nn; ++k) {
      EXPECT_NEAR(data[2 * k], expected[k].real(), 1e-11) << nn << " bin " << k;
      EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), 1e-11) << nn << " bin " << k;
    }
    // The inverse includes the factor 1 / n, so the input comes back without scaling here.
    ASSERT_TRUE(ComplexFourierTransform(data.data(), nn, -1));
    for (int i = 0; i < nn; ++i) {
      EXPECT_NEAR(data[2 * i], x[i].real(), 1e-13);
      EXPECT_NEAR(data[2 * i + 1], x[i].imag(), 1e-13);
    }
  }
}

TEST(ToolkitTransform, RealForwardLayoutAndRoundTrip) {
  for (int n : {4, 8, 256}) {
    tilt_test::Noise noise(n);
    // A real transform of n samples yields n / 2 + 1 bins of two values, which takes n + 2 places:
    // for n = 8, five bins in ten. The callers' buffer must have that room because the result
    // replaces the input.
    std::vector<double> data(n + 2, 0.0);
    std::vector<std::complex<double>> x(n);
    for (int i = 0; i < n; ++i) {
      data[i] = noise.Next();
      x[i] = data[i];
    }
    const std::vector<double> original(data.begin(), data.begin() + n);
    ASSERT_TRUE(RealFourierTransform(data.data(), n, 1));
    const auto expected = PlusDft(x);
    for (int k = 0; k < n / 2; ++k) {
      EXPECT_NEAR(data[2 * k], expected[k].real(), 1e-11) << n << " bin " << k;
      // Bin 0 is the plain sum of real samples, so its imaginary part is zero. The same holds for
      // the bin at half the rate, stored last at n and n + 1.
      EXPECT_NEAR(data[2 * k + 1], k == 0 ? 0.0 : expected[k].imag(), 1e-11) << n << " bin " << k;
    }
    EXPECT_NEAR(data[n], expected[n / 2].real(), 1e-11);
    EXPECT_EQ(data[n + 1], 0.0);
    ASSERT_TRUE(RealFourierTransform(data.data(), n, -1));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(data[i], original[i], 1e-13) << n << " sample " << i;
  }
}

// Refused are lengths that are no power of two, direction 0, a null buffer and a real length of 2.
// The data is compared at the end because the transforms work in place and must check before they
// write.
TEST(ToolkitTransform, BadSizesAndDirectionsLeaveDataAlone) {
  double data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(ComplexFourierTransform(data, 3, 1));
  EXPECT_FALSE(ComplexFourierTransform(data, 4, 0));
  EXPECT_FALSE(ComplexFourierTransform(nullptr, 4, 1));
  EXPECT_FALSE(RealFourierTransform(data, 2, 1));
  EXPECT_FALSE(RealFourierTransform(data, 6, 1));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], i + 1);
}

TEST(ToolkitTransform, PolarAndRectangularPairs) {
  const double rect[4] = {0.0, -1.0, 3.0, 4.0};
  double polar[4];
  // The count is in doubles, so 4 means two pairs. (0, -1) becomes magnitude 1 at -pi/2, and (3,
  // 4) becomes magnitude 5.
  RectangularToPolar(rect, 0, polar, 0, 4);
  EXPECT_DOUBLE_EQ(polar[0], 1.0);
  EXPECT_DOUBLE_EQ(polar[1], -kPi / 2);
  EXPECT_DOUBLE_EQ(polar[2], 5.0);
  double back[4];
  PolarToRectangular(polar, 0, back, 0, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], rect[i], 1e-15);
}

TEST(ToolkitTransform, OverlappingRangesConvertEveryPair) {
  // Three pairs moved up by one pair inside the same array.
  double data[8] = {1.0, 0.0, 0.0, 2.0, -3.0, 0.0, 99.0, 99.0};
  // Running front to back would write the first result over (0, 2) before that pair was read.
  // Moving up therefore has to start at the last pair, while the move down below has to start at
  // the first.
  RectangularToPolar(data, 0, data, 2, 6);
  EXPECT_DOUBLE_EQ(data[2], 1.0);
  EXPECT_DOUBLE_EQ(data[3], 0.0);
  EXPECT_DOUBLE_EQ(data[4], 2.0);
  EXPECT_DOUBLE_EQ(data[5], kPi / 2);
  EXPECT_DOUBLE_EQ(data[6], 3.0);
  EXPECT_DOUBLE_EQ(data[7], kPi);
  // And down by one pair.
  double down[6] = {99.0, 99.0, 2.0, 0.0, 1.0, kPi};
  PolarToRectangular(down, 2, down, 0, 4);
  EXPECT_DOUBLE_EQ(down[0], 2.0);
  EXPECT_DOUBLE_EQ(down[1], 0.0);
  EXPECT_DOUBLE_EQ(down[2], -1.0);
  EXPECT_NEAR(down[3], 0.0, 1e-15);
}

// ---- Processor chain ----

struct ElementLog {
  int destroyed = 0;
  std::vector<std::string> calls;
};

// Computes input * scale + offset. Scaling and adding do not commute, so the result reveals the
// order in which elements ran. The channel count is zero until the chain is configured, and
// Process writes nothing before that.
class ScaleElement : public ChainElement {
 public:
  ScaleElement(ElementLog& log, double scale, double offset, bool active)
      : mLog(log), mScale(scale), mOffset(offset), mActive(active) {}
  ~ScaleElement() override { ++mLog.destroyed; }
  void Process(double** inputs, double** outputs, int frames) override {
    for (int c = 0; c < mChannels; ++c) {
      for (int i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * mScale + mOffset;
    }
  }
  void SetChannelCount(int channels) override {
    mChannels = channels;
    mLog.calls.push_back("channels " + std::to_string(channels));
  }
  void SetIntSetting(int value) override { mLog.calls.push_back("int " + std::to_string(value)); }
  void SetRealSetting(double value) override { mLog.calls.push_back("real " + std::to_string(value)); }
  int IsActive() override { return mActive ? 1 : 0; }

 private:
  ElementLog& mLog;
  double mScale, mOffset;
  bool mActive;
  int mChannels = 0;
};

TEST(ToolkitChain, GetWalksTheCursorBothWays) {
  ElementLog log;
  ProcessorChain chain;
  EXPECT_EQ(chain.Get(0), nullptr);
  ChainElement* items[4];
  for (auto& item : items) {
    item = new ScaleElement(log, 1, 0, true);
    ASSERT_TRUE(chain.Add(item));
  }
  EXPECT_EQ(chain.GetSize(), 4);
  // The order of these calls matters: from the first element to the last, then back, then past
  // both ends. The final Get(2) shows that failed lookups do not upset later ones.
  EXPECT_EQ(chain.Get(0), items[0]);
  EXPECT_EQ(chain.Get(3), items[3]);
  EXPECT_EQ(chain.Get(1), items[1]);
  EXPECT_EQ(chain.Get(4), nullptr);
  EXPECT_EQ(chain.Get(-1), nullptr);
  EXPECT_EQ(chain.Get(2), items[2]);
  EXPECT_FALSE(chain.Add(nullptr));
}

TEST(ToolkitChain, ReleasesEveryElement) {
  ElementLog log;
  {
    ProcessorChain chain;
    // The chain goes out of scope at the closing brace while the log lives on, so the deletions
    // can be counted.
    for (int i = 0; i < 3; ++i) chain.Add(new ScaleElement(log, 1, 0, true));
  }
  EXPECT_EQ(log.destroyed, 3);
}

TEST(ToolkitChain, ConfigureHandsSettingsToEachElementInOrder) {
  ElementLog log;
  ProcessorChain chain;
  chain.Add(new ScaleElement(log, 1, 0, true));
  chain.Add(new ScaleElement(log, 1, 0, true));
  chain.Configure(2, 7, 0.5);
  // Each element gets all three settings before the next one gets any. As the whole log is
  // compared, it also shows that Add passes on no settings. std::to_string prints a double with
  // six decimals.
  const std::vector<std::string> expected = {"channels 2", "int 7", "real 0.500000",
                                             "channels 2", "int 7", "real 0.500000"};
  EXPECT_EQ(log.calls, expected);
  EXPECT_EQ(chain.GetChannelCount(), 2);
  EXPECT_EQ(chain.GetIntSetting(), 7);
  EXPECT_EQ(chain.GetRealSetting(), 0.5);
}

struct ChainCase {
  const char* name;
  std::vector<std::pair<double, bool>> elements;  // scale and active flag; each adds 1 after scaling
  double expected;                                // output for input 3, with the output preset to -1
};

class ToolkitChainProcess : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ToolkitChainProcess, RunsActiveElementsInOrder) {
  ElementLog log;
  ProcessorChain chain;
  for (const auto& e : GetParam().elements) chain.Add(new ScaleElement(log, e.first, 1.0, e.second));
  // Has to come before Process, because it gives the elements the two channels they loop over.
  chain.Configure(2, 0, 0.0);
  double in0[4] = {3, 3, 3, 3}, in1[4] = {3, 3, 3, 3};
  double out0[4] = {-1, -1, -1, -1}, out1[4] = {-1, -1, -1, -1};
  double* in[2] = {in0, in1};
  double* out[2] = {out0, out1};
  chain.Process(in, out, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out0[i], GetParam().expected);
    EXPECT_EQ(out1[i], GetParam().expected);
    // The input must survive the run, so the chain may not use the caller's buffers as working
    // space between elements.
    EXPECT_EQ(in0[i], 3.0);
  }
}

// Two elements in order give 3 * 2 + 1 = 7, then 7 * 10 + 1 = 71; reversed, the result would be
// 63. Skipping the middle one gives 7 * 3 + 1 = 22. An empty chain copies input to output, whereas
// a chain with no active element leaves the output at its preset -1.
INSTANTIATE_TEST_SUITE_P(Cases, ToolkitChainProcess,
                         ::testing::Values(ChainCase{"Empty", {}, 3.0}, ChainCase{"One", {{2.0, true}}, 7.0},
                                           ChainCase{"TwoInOrder", {{2.0, true}, {10.0, true}}, 71.0},
                                           ChainCase{
                                               "InactiveSkipped", {{2.0, true}, {10.0, false}, {3.0, true}}, 22.0},
                                           ChainCase{"NoneActive", {{2.0, false}}, -1.0}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
