// The real transforms on every instruction-set path (plain C++, SSE2, AVX2 with FMA)
// against a direct DFT in long double, at every size from 2 to 524288: even, odd and
// random signals, signals with only odd-numbered samples, single samples; the inverse
// from Hermitian spectra; the zero-padded forward; the bin order of the half spectrum;
// and the sums of products over half spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dsp/Fft.h"
#include "dsp/FftTables.h"
#include "tests/dsp/FftPathScope.h"
#include "tests/dsp/FftTestSignals.h"

namespace {

using ffttest::kAllPaths;
using ffttest::PathName;
using ffttest::PathScope;
using ffttest::Random;
using LongComplex = std::complex<long double>;

constexpr double kRelativeTolerance = 1e-12;

std::vector<int> AllSizes() {
  std::vector<int> sizes;
  for (int n = kFftMinSize; n <= kFftMaxSize; n *= 2) sizes.push_back(n);
  return sizes;
}

// e^(2 pi i k / n) for every k, in long double.
class UnitCircle {
 public:
  explicit UnitCircle(int n) : mSize(static_cast<uint64_t>(n)), mUnit(static_cast<size_t>(n)) {
    const long double twoPi = 6.283185307179586476925286766559L;
    for (int k = 0; k < n; ++k) {
      const long double angle = twoPi * k / n;
      mUnit[static_cast<size_t>(k)] = LongComplex(std::cos(angle), std::sin(angle));
    }
  }
  // e^(sign 2 pi i j k / n), the product j k reduced exactly.
  LongComplex Power(uint64_t j, uint64_t k, int sign) const {
    const uint64_t turn = (j * k) % mSize;
    return mUnit[static_cast<size_t>(sign < 0 ? (mSize - turn) % mSize : turn)];
  }

 private:
  uint64_t mSize;
  std::vector<LongComplex> mUnit;
};

// Bin b of the forward DFT (e^(-2 pi i j b / n)) of a real signal.
LongComplex DftBin(const UnitCircle& circle, const std::vector<double>& x, int bin) {
  LongComplex sum = 0;
  for (size_t j = 0; j < x.size(); ++j) sum += static_cast<long double>(x[j]) * circle.Power(j, static_cast<uint64_t>(bin), -1);
  return sum;
}

// The values of a half spectrum to check: all of them for small sizes, else value 0, the
// first and last few and a spread of others.
std::vector<int> SlotsToCheck(int n, uint64_t seed) {
  const int half = n / 2;
  std::vector<int> slots;
  if (n <= 2048) {
    for (int s = 0; s < half; ++s) slots.push_back(s);
    return slots;
  }
  slots = {0, 1, 2, 3, half / 4, half / 2 - 1, half / 2, half - 1};
  Random random(seed);
  for (int i = 0; i < 8; ++i) slots.push_back(random.Between(0, half - 1));
  return slots;
}

// The bins value `slot` holds: one, or bins 0 and n/2 for value 0.
LongComplex ExpectedSlot(const UnitCircle& circle, const std::vector<double>& x, int n, int slot) {
  if (slot == 0) return LongComplex(DftBin(circle, x, 0).real(), DftBin(circle, x, n / 2).real());
  return DftBin(circle, x, FftRealSlotBin(n, slot));
}

double Distance(const FftComplex& a, const LongComplex& b) {
  return std::hypot(static_cast<double>(a.re - b.real()), static_cast<double>(a.im - b.imag()));
}

double Largest(const std::vector<double>& x) {
  double largest = 0;
  for (double v : x) largest = std::max(largest, std::fabs(v));
  return largest;
}

// ---------------------------------------------------------------------------------
// Signals

struct Signal {
  std::string kind;
  std::vector<double> samples;
};

std::vector<Signal> Signals(int n, uint64_t seed) {
  Random random(seed);
  std::vector<Signal> signals;
  signals.push_back({"random", random.Signal(n)});
  // Even: x[n - j] = x[j], a real spectrum. Odd: x[n - j] = -x[j], an imaginary one.
  std::vector<double> even(static_cast<size_t>(n)), odd(static_cast<size_t>(n), 0.0);
  for (int j = 0; j <= n / 2; ++j) {
    even[static_cast<size_t>(j)] = even[static_cast<size_t>((n - j) % n)] = random.Signed();
    if (j == 0 || 2 * j == n) continue;
    odd[static_cast<size_t>(j)] = random.Signed();
    odd[static_cast<size_t>(n - j)] = -odd[static_cast<size_t>(j)];
  }
  signals.push_back({"even", even});
  signals.push_back({"odd", odd});
  std::vector<double> oddSamples(static_cast<size_t>(n), 0.0);
  for (int j = 1; j < n; j += 2) oddSamples[static_cast<size_t>(j)] = random.Signed();
  signals.push_back({"odd-numbered samples", oddSamples});
  std::vector<double> single(static_cast<size_t>(n), 0.0);
  single[static_cast<size_t>(n > 2 ? n / 2 + 1 : 1)] = 1.0;
  signals.push_back({"single sample", single});
  std::vector<double> alternating(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) alternating[static_cast<size_t>(j)] = j % 2 ? -0.5 : 0.5;
  signals.push_back({"alternating", alternating});
  return signals;
}

std::vector<FftComplex> ForwardOn(FftPath path, std::vector<double> x) {
  PathScope scope(path);
  std::vector<FftComplex> spectrum(x.size() / 2);
  FftRealForward(x.data(), spectrum.data(), static_cast<int>(x.size()));
  return spectrum;
}

std::vector<double> InverseOn(FftPath path, std::vector<FftComplex> spectrum) {
  PathScope scope(path);
  std::vector<double> x(2 * spectrum.size());
  FftRealInverse(spectrum.data(), x.data(), static_cast<int>(x.size()));
  return x;
}

// ---------------------------------------------------------------------------------
// Tests

class FftRealEverySize : public ::testing::TestWithParam<int> {};

TEST_P(FftRealEverySize, ForwardMatchesDirectDftOnEveryPath) {
  const int n = GetParam();
  const UnitCircle circle(n);
  for (const Signal& signal : Signals(n, 40 + static_cast<uint64_t>(n))) {
    const std::vector<int> slots = SlotsToCheck(n, 3);
    std::vector<LongComplex> expected;
    double largest = 0;
    for (int slot : slots) {
      expected.push_back(ExpectedSlot(circle, signal.samples, n, slot));
      largest = std::max({largest, std::fabs(static_cast<double>(expected.back().real())),
                          std::fabs(static_cast<double>(expected.back().imag()))});
    }
    // A spectrum that is zero where it is checked (the alternating signal away from
    // bin n/2) is held to the signal's scale.
    const double limit = kRelativeTolerance * std::max(largest, Largest(signal.samples));
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const std::vector<FftComplex> spectrum = ForwardOn(path, signal.samples);
      for (size_t i = 0; i < slots.size(); ++i) {
        ASSERT_LE(Distance(spectrum[static_cast<size_t>(slots[i])], expected[i]), limit)
            << PathName(path) << ", " << signal.kind << ", size " << n << ", value " << slots[i];
      }
    }
  }
}

// Sample m of the inverse is the sum over every bin b of X[b] e^(+2 pi i m b / n), the
// bins left out of the half spectrum being the conjugates of those in it.
TEST_P(FftRealEverySize, InverseMatchesDirectDftOnEveryPath) {
  const int n = GetParam();
  const UnitCircle circle(n);
  Random random(900 + static_cast<uint64_t>(n));
  for (const char* kind : {"random", "real (even signal)", "imaginary (odd signal)"}) {
    const std::string name = kind;
    std::vector<FftComplex> spectrum(static_cast<size_t>(n / 2));
    for (size_t s = 0; s < spectrum.size(); ++s) {
      const double re = random.Signed(), im = random.Signed();
      spectrum[s] = FftComplex{name[0] == 'i' && s > 0 ? 0.0 : re, name[0] == 'r' && s > 0 ? 0.0 : im};
    }
    if (name[0] == 'i') spectrum[0] = FftComplex{0.0, 0.0};
    std::vector<int> samples;
    for (int slot : SlotsToCheck(n, 5)) samples.push_back(slot * 2 + (slot % 2));
    std::vector<long double> expected;
    double largest = 0;
    for (int m : samples) {
      long double sum = spectrum[0].re + (m % 2 ? -1.0L : 1.0L) * spectrum[0].im;
      for (int s = 1; s < n / 2; ++s) {
        const int bin = FftRealSlotBin(n, s);
        const LongComplex value(spectrum[static_cast<size_t>(s)].re, spectrum[static_cast<size_t>(s)].im);
        sum += 2 * (value * circle.Power(static_cast<uint64_t>(m), static_cast<uint64_t>(bin), +1)).real();
      }
      expected.push_back(sum);
      largest = std::max(largest, std::fabs(static_cast<double>(sum)));
    }
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const std::vector<double> x = InverseOn(path, spectrum);
      for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_LE(std::fabs(static_cast<double>(x[static_cast<size_t>(samples[i])] - expected[i])),
                  kRelativeTolerance * largest)
            << PathName(path) << ", " << name << ", size " << n << ", sample " << samples[i];
      }
    }
  }
}

TEST_P(FftRealEverySize, ForwardThenInverseScalesBySizeOnEveryPath) {
  const int n = GetParam();
  for (const Signal& signal : Signals(n, 70 + static_cast<uint64_t>(n))) {
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const std::vector<double> x = InverseOn(path, ForwardOn(path, signal.samples));
      double worst = 0;
      for (int j = 0; j < n; ++j) worst = std::max(worst, std::fabs(x[static_cast<size_t>(j)] - n * signal.samples[static_cast<size_t>(j)]));
      EXPECT_LE(worst, kRelativeTolerance * n * Largest(signal.samples)) << PathName(path) << ", " << signal.kind;
    }
  }
}

// The engine transforms blocks whose second half is zero without reading that half. (The
// compiler may order the arithmetic of the two routines differently, so they agree to
// rounding.)
TEST_P(FftRealEverySize, PaddedForwardEqualsTheForwardOfTheZeroPaddedSignal) {
  const int n = GetParam();
  for (const Signal& signal : Signals(n, 110 + static_cast<uint64_t>(n))) {
    std::vector<double> padded = signal.samples;
    std::fill(padded.begin() + n / 2, padded.end(), 0.0);
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const std::vector<FftComplex> expected = ForwardOn(path, padded);
      PathScope scope(path);
      std::vector<double> x = padded;
      std::fill(x.begin() + n / 2, x.end(), NAN);
      std::vector<FftComplex> got(static_cast<size_t>(n / 2));
      FftRealForwardPadded(x.data(), got.data(), n);
      const double limit = kRelativeTolerance * n * Largest(padded);
      for (int s = 0; s < n / 2; ++s) {
        const LongComplex want(expected[static_cast<size_t>(s)].re, expected[static_cast<size_t>(s)].im);
        ASSERT_LE(Distance(got[static_cast<size_t>(s)], want), limit) << PathName(path) << ", " << signal.kind << " value " << s;
      }
      for (int j = n / 2; j < n; ++j) ASSERT_TRUE(std::isnan(x[static_cast<size_t>(j)]));
    }
  }
}

// Every bin from 1 to n/2 - 1 is held once, by itself or by its mirror n - bin.
TEST_P(FftRealEverySize, EveryBinIsHeldByExactlyOneValue) {
  const int n = GetParam();
  EXPECT_EQ(FftRealSlotBin(n, 0), 0);
  std::set<int> held;
  for (int s = 1; s < n / 2; ++s) {
    const int bin = FftRealSlotBin(n, s);
    ASSERT_GT(bin, 0);
    ASSERT_LT(bin, n);
    ASSERT_NE(2 * bin, n);
    EXPECT_TRUE(held.insert(std::min(bin, n - bin)).second) << "size " << n << " value " << s;
  }
  EXPECT_EQ(static_cast<int>(held.size()), n / 2 - 1);
  EXPECT_EQ(FftRealSlotBin(n, n / 2), -1);
  EXPECT_EQ(FftRealSlotBin(n, -1), -1);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftRealEverySize, ::testing::ValuesIn(AllSizes()),
                         [](const ::testing::TestParamInfo<int>& info) { return "N" + std::to_string(info.param); });

TEST(FftReal, SmallSizesHoldTheirBinsInTheStatedOrder) {
  EXPECT_EQ(FftRealSlotBin(4, 1), 3);
  const int size8[] = {0, 6, 7, 3};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(FftRealSlotBin(8, s), size8[s]) << "value " << s;
  // Size 4 by hand: x = (1, 2, 3, 4): bins 0 = 10, 2 = -2, 3 = -2 - 2i.
  std::vector<double> x = {1, 2, 3, 4};
  std::vector<FftComplex> spectrum(2);
  FftRealForward(x.data(), spectrum.data(), 4);
  EXPECT_EQ(spectrum[0].re, 10.0);
  EXPECT_EQ(spectrum[0].im, -2.0);
  EXPECT_EQ(spectrum[1].re, -2.0);
  EXPECT_EQ(spectrum[1].im, -2.0);
}

TEST(FftReal, UnsupportedSizesAndNullBuffersLeaveTheBuffersUntouched) {
  const std::vector<double> samples = Random(5).Signal(64);
  const std::vector<FftComplex> values(32, FftComplex{0.25, -0.5});
  for (int size : {0, 1, -2, -16, 3, 6, 12, 48, 1000, 2 * kFftMaxSize, INT_MIN, INT_MAX}) {
    std::vector<double> x = samples;
    std::vector<FftComplex> z = values;
    FftRealForward(x.data(), z.data(), size);
    FftRealForwardPadded(x.data(), z.data(), size);
    FftRealInverse(z.data(), x.data(), size);
    EXPECT_EQ(std::memcmp(x.data(), samples.data(), x.size() * sizeof(double)), 0) << "size " << size;
    EXPECT_EQ(std::memcmp(static_cast<const void*>(z.data()), values.data(), z.size() * sizeof(FftComplex)), 0)
        << "size " << size;
    EXPECT_EQ(FftRealSlotBin(size, 0), -1) << "size " << size;
  }
  std::vector<double> x = samples;
  std::vector<FftComplex> z = values;
  FftRealForward(nullptr, z.data(), 64);
  FftRealForward(x.data(), nullptr, 64);
  FftRealInverse(nullptr, x.data(), 64);
  FftRealInverse(z.data(), nullptr, 64);
  EXPECT_EQ(std::memcmp(x.data(), samples.data(), x.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(static_cast<const void*>(z.data()), values.data(), z.size() * sizeof(FftComplex)), 0);
}

// The engine's products over half spectra: value 0 multiplies real parts and imaginary
// parts apart, every other value is the complex product; the terms are added in order,
// exactly as the complex sums of products add them.
TEST(FftReal, SumsOfHalfSpectrumProductsOnEveryPath) {
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int count : {1, 2, 8, 1024}) {
      for (int terms : {1, 3, fftdetail::kMaxProductTerms}) {
        Random random(static_cast<uint64_t>(count * 31 + terms));
        auto values = [&] {
          std::vector<FftComplex> v(static_cast<size_t>(count));
          for (FftComplex& c : v) c = FftComplex{random.Signed(), random.Signed()};
          return v;
        };
        std::vector<std::vector<FftComplex>> a, b;
        std::vector<const FftComplex*> pa, pb;
        for (int t = 0; t < terms; ++t) {
          a.push_back(values());
          b.push_back(values());
        }
        for (int t = 0; t < terms; ++t) {
          pa.push_back(a[static_cast<size_t>(t)].data());
          pb.push_back(b[static_cast<size_t>(t)].data());
        }
        for (bool accumulate : {false, true}) {
          const std::vector<FftComplex> start = values();
          std::vector<FftComplex> got = start, complexSums = start;
          fftdetail::SumOfRealProducts(got.data(), pa.data(), pb.data(), terms, count, accumulate);
          if (count >= 2) fftdetail::SumOfProducts(complexSums.data(), pa.data(), pb.data(), terms, count, accumulate);
          double re = accumulate ? start[0].re : 0.0, im = accumulate ? start[0].im : 0.0;
          for (int t = 0; t < terms; ++t) {
            re = (t == 0 && !accumulate) ? a[0][0].re * b[0][0].re : re + a[static_cast<size_t>(t)][0].re * b[static_cast<size_t>(t)][0].re;
            im = (t == 0 && !accumulate) ? a[0][0].im * b[0][0].im : im + a[static_cast<size_t>(t)][0].im * b[static_cast<size_t>(t)][0].im;
          }
          const std::string where = PathName(path) + " count " + std::to_string(count) + " terms " + std::to_string(terms);
          EXPECT_EQ(got[0].re, re) << where;
          EXPECT_EQ(got[0].im, im) << where;
          for (int i = 1; i < count; ++i) {
            ASSERT_EQ(got[static_cast<size_t>(i)].re, complexSums[static_cast<size_t>(i)].re) << where << " value " << i;
            ASSERT_EQ(got[static_cast<size_t>(i)].im, complexSums[static_cast<size_t>(i)].im) << where << " value " << i;
          }
        }
      }
    }
  }
}

// Half spectra multiply like full ones: the product of two transforms, transformed back,
// is the circular convolution of the two signals (times the size).
TEST(FftReal, ProductOfHalfSpectraIsTheCircularConvolution) {
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int n : {2, 4, 8, 64, 2048}) {
      const std::vector<double> a = Random(static_cast<uint64_t>(n)).Signal(n);
      const std::vector<double> b = Random(static_cast<uint64_t>(n) + 1).Signal(n);
      std::vector<double> x = a, y = b, result(static_cast<size_t>(n));
      std::vector<FftComplex> sa(static_cast<size_t>(n / 2)), sb(static_cast<size_t>(n / 2)), product(static_cast<size_t>(n / 2));
      FftRealForward(x.data(), sa.data(), n);
      FftRealForward(y.data(), sb.data(), n);
      const FftComplex* pa[] = {sa.data()};
      const FftComplex* pb[] = {sb.data()};
      fftdetail::SumOfRealProducts(product.data(), pa, pb, 1, n / 2, false);
      FftRealInverse(product.data(), result.data(), n);
      double worst = 0, scale = 0;
      for (int m = 0; m < n; ++m) {
        long double sum = 0;
        for (int j = 0; j < n; ++j) sum += static_cast<long double>(a[static_cast<size_t>(j)]) * b[static_cast<size_t>((m - j + n) % n)];
        worst = std::max(worst, std::fabs(result[static_cast<size_t>(m)] / n - static_cast<double>(sum)));
        scale = std::max(scale, std::fabs(static_cast<double>(sum)));
      }
      EXPECT_LE(worst, kRelativeTolerance * std::max(scale, 1.0)) << PathName(path) << " size " << n;
    }
  }
}

}  // namespace
