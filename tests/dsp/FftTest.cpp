/*
 * Checks the transform, permutation table and product functions against slow but simple reference
 * calculations. Most transform tests start from seeded random buffers, run on a copy and compare
 * with a direct sum in long double, using the bin-order rule from ffttest to find where a bin
 * lies. The forward transform leaves its bins in scrambled order and the inverse expects that same
 * order, so the two chain without a permutation step. Tests that want unchanged or repeatable
 * results compare raw bytes, while accuracy tests use a bound scaled to the input.
 */
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "tests/dsp/FftTestSignals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using ffttest::PositionsOfBins;
using ffttest::Random;

using LongComplex = std::complex<long double>;

// Doubles from the smallest to the largest supported size, both ends included, so a change of
// either constant changes the range tested.
std::vector<int> AllSizes() {
  std::vector<int> sizes;
  for (int n = kFftMinSize; n <= kFftMaxSize; n *= 2) sizes.push_back(n);
  return sizes;
}

// Exact for powers of two (8 gives 3) and rounded up otherwise. It feeds the tolerances, which
// grow with the number of halvings in an FFT.
int Log2(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

// The same seed gives the same buffer, so a failure can be repeated.
std::vector<FftComplex> RandomBuffer(int n, uint64_t seed) {
  Random random(seed);
  std::vector<FftComplex> x(static_cast<size_t>(n));
  // Braced initialisation evaluates left to right, which fixes the real part as the first draw and
  // the imaginary part as the second on every compiler.
  for (FftComplex& v : x) v = FftComplex{random.Signed(), random.Signed()};
  return x;
}

// Euclidean length of the buffer, summed in long double. It sets the scale of the absolute
// tolerances, so a bin that happens to be near zero is not held to a relative error.
double Norm(const std::vector<FftComplex>& x) {
  long double sum = 0;
  for (const FftComplex& v : x) sum += static_cast<long double>(v.re) * v.re + static_cast<long double>(v.im) * v.im;
  return static_cast<double>(std::sqrt(sum));
}

// Direct DFT with exponent sign `sign` (-1 forward, +1 inverse) at the requested bins,
// in long double with exactly reduced angles.
class ReferenceDft {
 public:
  // Tabulates the n roots e^(2 pi i k / n) once, so that At needs only integer index arithmetic
  // and no further sines.
  explicit ReferenceDft(int n) : mSize(n), mUnit(static_cast<size_t>(n)) {
    const long double twoPi = 6.283185307179586476925286766559L;
    for (int k = 0; k < n; ++k) {
      const long double angle = twoPi * k / n;
      mUnit[static_cast<size_t>(k)] = LongComplex(std::cos(angle), std::sin(angle));
    }
  }

  LongComplex At(const std::vector<FftComplex>& x, int bin, int sign) const {
    LongComplex sum = 0;
    const uint64_t n = static_cast<uint64_t>(mSize);
    for (uint64_t j = 0; j < n; ++j) {
      // The root repeats every n steps, so the exponent is reduced as an exact integer: n = 8, j =
      // 5, bin = 3 gives 15 % 8 = 7. The 64-bit product cannot overflow at these sizes, where an
      // int might.
      const uint64_t turn = (j * static_cast<uint64_t>(bin)) % n;
      // A negative sign needs the conjugate root, found at the mirrored index: turn 7 of 8 becomes
      // 1. The outer remainder maps turn 0 back to 0 instead of one past the table.
      const LongComplex w = mUnit[static_cast<size_t>(sign < 0 ? (n - turn) % n : turn)];
      sum += LongComplex(x[j].re, x[j].im) * w;
    }
    return sum;
  }

 private:
  int mSize;
  std::vector<LongComplex> mUnit;
};

// All bins for small sizes; for large ones the edges and a spread of pseudo-random bins.
std::vector<int> BinsToCheck(int n, uint64_t seed) {
  std::vector<int> bins;
  // A direct sum costs n steps per bin, so checking all bins costs n squared. Above 2048 only 8
  // fixed and 24 drawn bins are checked; a bin drawn twice does no harm.
  if (n <= 2048) {
    for (int k = 0; k < n; ++k) bins.push_back(k);
    return bins;
  }
  bins = {0, 1, 2, n / 4, n / 2, n / 2 + 1, 3 * n / 4, n - 1};
  Random random(seed);
  for (int i = 0; i < 24; ++i) bins.push_back(random.Between(0, n - 1));
  return bins;
}

double Distance(const FftComplex& a, const LongComplex& b) {
  return std::hypot(static_cast<double>(a.re - b.real()), static_cast<double>(a.im - b.imag()));
}

// Holds no state; the parameter is the transform size, and each TEST_P below runs once per size.
class FftEverySize : public ::testing::TestWithParam<int> {};

TEST_P(FftEverySize, ForwardMatchesDirectDftInScrambledOrder) {
  const int n = GetParam();
  const std::vector<FftComplex> input = RandomBuffer(n, static_cast<uint64_t>(n));
  std::vector<FftComplex> spectrum = input;
  FftTransform(spectrum.data(), n, 0);

  const std::vector<int> position = PositionsOfBins(n);
  const ReferenceDft dft(n);
  const double tolerance = 1e-12 * Log2(n) * Norm(input);
  for (int bin : BinsToCheck(n, 7)) {
    const LongComplex expected = dft.At(input, bin, -1);
    // The bin number is not the array index: at size 4 bin 1 sits at position 3.
    ASSERT_LE(Distance(spectrum[static_cast<size_t>(position[static_cast<size_t>(bin)])], expected), tolerance)
        << "size " << n << " bin " << bin;
  }
}

// The spectrum is random data rather than the output of a forward transform, so an error shared by
// both directions cannot cancel out here.
TEST_P(FftEverySize, InverseReadsScrambledSpectrumAndWritesNaturalOrder) {
  const int n = GetParam();
  const std::vector<FftComplex> scrambled = RandomBuffer(n, 1000u + static_cast<uint64_t>(n));
  // Coefficient Y[k] is the value at the position of bin k.
  const std::vector<int> position = PositionsOfBins(n);
  std::vector<FftComplex> coefficients(static_cast<size_t>(n));
  // Gathers the scrambled values into natural order for the reference sum. At size 4 the
  // coefficients 0, 1, 2, 3 come from positions 0, 3, 1, 2.
  for (int k = 0; k < n; ++k) coefficients[static_cast<size_t>(k)] = scrambled[static_cast<size_t>(position[static_cast<size_t>(k)])];

  std::vector<FftComplex> output = scrambled;
  FftTransform(output.data(), n, 1);

  const ReferenceDft dft(n);
  const double tolerance = 1e-12 * Log2(n) * Norm(scrambled);
  for (int m : BinsToCheck(n, 11)) {
    ASSERT_LE(Distance(output[static_cast<size_t>(m)], dft.At(coefficients, m, +1)), tolerance)
        << "size " << n << " sample " << m;
  }
}

TEST_P(FftEverySize, ForwardThenInverseScalesBySize) {
  const int n = GetParam();
  const std::vector<FftComplex> input = RandomBuffer(n, 77u + static_cast<uint64_t>(n));
  std::vector<FftComplex> buffer = input;
  FftTransform(buffer.data(), n, 0);
  // No reordering and no division by n happens between or after the calls, so each value comes
  // back n times as large.
  FftTransform(buffer.data(), n, 1);
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    const FftComplex& got = buffer[static_cast<size_t>(i)];
    const FftComplex& was = input[static_cast<size_t>(i)];
    worst = std::max(worst, std::hypot(got.re - n * was.re, got.im - n * was.im));
  }
  // The norm divided by sqrt(n) is the root mean square of the input, so the bound follows the
  // size of a typical output value, n times that.
  EXPECT_LE(worst, 1e-12 * Log2(n) * n * Norm(input) / std::sqrt(static_cast<double>(n))) << "size " << n;
}

// With only element 0 set, each output is 1 times e^0, in either direction. The other terms are
// zero, so no rounding is allowed for and the comparison is exact.
TEST_P(FftEverySize, UnitImpulseTransformsToAllOnes) {
  const int n = GetParam();
  for (int inverse : {0, 1}) {
    std::vector<FftComplex> buffer(static_cast<size_t>(n), FftComplex{0, 0});
    buffer[0] = FftComplex{1, 0};
    FftTransform(buffer.data(), n, inverse);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(buffer[static_cast<size_t>(i)].re, 1.0) << "size " << n << " position " << i;
      ASSERT_EQ(buffer[static_cast<size_t>(i)].im, 0.0) << "size " << n << " position " << i;
    }
  }
}

TEST_P(FftEverySize, ConstantGoesToPositionZero) {
  const int n = GetParam();
  // At size 16 the sum at position 0 is 12 - 4i; at the other bins the roots add up to zero.
  const FftComplex c{0.75, -0.25};
  std::vector<FftComplex> buffer(static_cast<size_t>(n), c);
  FftTransform(buffer.data(), n, 0);
  EXPECT_NEAR(buffer[0].re, n * c.re, 1e-12 * n);
  EXPECT_NEAR(buffer[0].im, n * c.im, 1e-12 * n);
  double rest = 0;
  for (int i = 1; i < n; ++i) rest = std::max(rest, std::hypot(buffer[static_cast<size_t>(i)].re, buffer[static_cast<size_t>(i)].im));
  EXPECT_LE(rest, 1e-12 * n) << "size " << n;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftEverySize, ::testing::ValuesIn(AllSizes()),
                         [](const ::testing::TestParamInfo<int>& info) { return "N" + std::to_string(info.param); });

TEST(FftTransform, UnsupportedSizesLeaveTheBufferUntouched) {
  // Covers zero, one, negatives, non-powers of two, the first size above the limit and the int
  // extremes. The buffer holds 64 values, so larger sizes must be refused before memory is
  // touched.
  for (int size : {0, 1, -2, -16, 3, 6, 12, 48, 1000, 2 * kFftMaxSize, INT_MIN, INT_MAX}) {
    std::vector<FftComplex> buffer = RandomBuffer(64, 5);
    const std::vector<FftComplex> before = buffer;
    FftTransform(buffer.data(), size, 0);
    FftTransform(buffer.data(), size, 1);
    EXPECT_EQ(0, std::memcmp(buffer.data(), before.data(), before.size() * sizeof(FftComplex))) << "size " << size;
  }
  // The size is a supported one here, so it is the null pointer alone that has to make the call
  // return.
  FftTransform(nullptr, 16, 0);
}

TEST(FftTransform, SizeTwoIsTheSumAndDifferenceBothWays) {
  // Any non-zero flag selects the inverse, hence -3. At size two both directions agree because
  // e^(+pi i) and e^(-pi i) are both -1.
  for (int inverse : {0, 1, -3}) {
    FftComplex buffer[2] = {{1.5, -2.0}, {0.25, 4.0}};
    FftTransform(buffer, 2, inverse);
    EXPECT_DOUBLE_EQ(buffer[0].re, 1.75);
    EXPECT_DOUBLE_EQ(buffer[0].im, 2.0);
    EXPECT_DOUBLE_EQ(buffer[1].re, 1.25);
    EXPECT_DOUBLE_EQ(buffer[1].im, -6.0);
  }
}

// A pure tone at bin k transforms to a single non-zero position: the one holding bin k.
std::vector<int> ObservedBinOrder(int n) {
  // A position that no tone reaches stays -1 and so fails the comparison with the expected order.
  std::vector<int> binAt(static_cast<size_t>(n), -1);
  for (int k = 0; k < n; ++k) {
    std::vector<FftComplex> tone(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
      const double angle = 2 * kPi * j * k / n;
      tone[static_cast<size_t>(j)] = FftComplex{std::cos(angle), std::sin(angle)};
    }
    FftTransform(tone.data(), n, 0);
    for (int p = 0; p < n; ++p) {
      // The matching position reaches magnitude n and the rest stay near 0, so half of n separates
      // them clearly.
      if (std::hypot(tone[static_cast<size_t>(p)].re, tone[static_cast<size_t>(p)].im) > n / 2.0) binAt[static_cast<size_t>(p)] = k;
    }
  }
  return binAt;
}

// The literal orders do not go through PositionsOfBins, which makes them a separate check on the
// rule the other tests rely on.
TEST(FftBinOrder, SmallSizesHoldTheirBinsInTheScrambledOrder) {
  const struct {
    int size;
    std::vector<int> bins;
  } cases[] = {
      {2, {0, 1}},
      {4, {0, 2, 3, 1}},
      {8, {0, 4, 6, 2, 7, 3, 1, 5}},
      {16, {0, 8, 12, 4, 14, 6, 2, 10, 15, 7, 11, 3, 1, 9, 13, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(ObservedBinOrder(c.size), c.bins) << "size " << c.size;
}

TEST(FftPermute, KnownEntries) {
  // Entry k is the position of bin k, the inverse of the order listed above: bin 1 of 16 is at
  // position 12, and entry 12 of that order is 1.
  const std::vector<int> size16 = {0, 12, 6, 11, 3, 15, 5, 9, 1, 13, 7, 10, 2, 14, 4, 8};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(FftPermuteIndex(16, k), size16[static_cast<size_t>(k)]) << k;
  const std::vector<int> size32 = {0, 24, 12, 22, 6, 30, 11, 19};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(FftPermuteIndex(32, k), size32[static_cast<size_t>(k)]) << k;
}

TEST(FftPermute, EveryBlockFollowsTheBinOrderRule) {
  for (int n = kFftMinPermuteSize; n <= kFftMaxSize; n *= 2) {
    const std::vector<int> expected = PositionsOfBins(n);
    const int32_t* table = FftPermuteTable(n);
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(table[k], expected[static_cast<size_t>(k)]) << "size " << n << " bin " << k;
      ASSERT_EQ(FftPermuteIndex(n, k), table[k]);
    }
  }
}

TEST(FftInit, SecondCallChangesNothing) {
  FftInit();
  // Copied by value, since comparing the table with itself after the second FftInit would prove
  // nothing.
  const std::vector<int32_t> before(FftPermuteTable(1024), FftPermuteTable(1024) + 1024);
  std::vector<FftComplex> first = RandomBuffer(4096, 3);
  std::vector<FftComplex> second = first;
  FftTransform(first.data(), 4096, 0);
  FftInit();
  FftTransform(second.data(), 4096, 0);
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(FftComplex)));
  EXPECT_EQ(before, std::vector<int32_t>(FftPermuteTable(1024), FftPermuteTable(1024) + 1024));
}

FftComplex Product(const FftComplex& a, const FftComplex& b) {
  return FftComplex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

TEST(FftMultiply, OddOrTooSmallCountsLeaveEveryArrayUntouched) {
  // The counts are odd, too small or negative; an odd count must not process even its leading
  // pairs.
  for (int count : {3, 1, 0, -2}) {
    std::vector<FftComplex> a = RandomBuffer(4, 1), b = RandomBuffer(4, 2), d = RandomBuffer(4, 3);
    const std::vector<FftComplex> a0 = a, d0 = d;
    FftMultiplyInPlace(a.data(), b.data(), count);
    FftMultiplyTo(d.data(), a.data(), b.data(), count);
    FftMultiplyAccumulate(d.data(), a.data(), b.data(), count);
    EXPECT_EQ(0, std::memcmp(a.data(), a0.data(), sizeof(FftComplex) * 4)) << count;
    EXPECT_EQ(0, std::memcmp(d.data(), d0.data(), sizeof(FftComplex) * 4)) << count;
  }
}

TEST(FftMultiply, ComputesTheComplexProductOfEveryElement) {
  const std::vector<FftComplex> a = RandomBuffer(4, 4), b = RandomBuffer(4, 5), d = RandomBuffer(4, 6);
  // Both `to` and `accumulate` start with the contents of d, so the checks show that the first
  // overwrites its target and the second adds to it.
  std::vector<FftComplex> inPlace = a, to = d, accumulate = d;
  FftMultiplyInPlace(inPlace.data(), b.data(), 4);
  FftMultiplyTo(to.data(), a.data(), b.data(), 4);
  FftMultiplyAccumulate(accumulate.data(), a.data(), b.data(), 4);
  for (size_t i = 0; i < 4; ++i) {
    const FftComplex p = Product(a[i], b[i]);
    EXPECT_DOUBLE_EQ(inPlace[i].re, p.re);
    EXPECT_DOUBLE_EQ(inPlace[i].im, p.im);
    EXPECT_DOUBLE_EQ(to[i].re, p.re);
    EXPECT_DOUBLE_EQ(to[i].im, p.im);
    EXPECT_DOUBLE_EQ(accumulate[i].re, d[i].re + p.re);
    EXPECT_DOUBLE_EQ(accumulate[i].im, d[i].im + p.im);
  }
}

}  // namespace
