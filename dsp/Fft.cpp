#include "dsp/Fft.h"

#include <cmath>

#include "dsp/FftPair.h"

namespace {

using fftpair::Load;
using fftpair::Pair;
using fftpair::Product;
using fftpair::Rotate;
using fftpair::RotateBack;
using fftpair::Store;
using fftpair::TimesI;

constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kTwoPi = 6.28318530717958647692;

// Sizes from 1024 up use the long pass, which stores only an eighth of a period.
constexpr int kLongPassMinSize = 1024;

constexpr int TwiddleCount(int size) {
  return size == 16 ? 3 : (size < kLongPassMinSize ? size / 4 - 1 : size / 8 - 1);
}

// Index of the first entry (w^1) of the table of `size` in the shared twiddle array.
constexpr int TwiddleOffset(int size) {
  int offset = 0;
  for (int n = 16; n < size; n *= 2) offset += TwiddleCount(n);
  return offset;
}

constexpr int kTwiddleTotal = TwiddleOffset(2 * kFftMaxSize);
constexpr int kPermuteTotal = 2 * kFftMaxSize - kFftMinPermuteSize;

// Process-wide tables, written once under FftInit's one-time initialisation and only
// read afterwards.
FftComplex gTwiddles[kTwiddleTotal];
int32_t gPermute[kPermuteTotal];

// Table of size N: entry i holds w^(i + 1).
template <int N>
inline const FftComplex* Twiddles() {
  return gTwiddles + TwiddleOffset(N);
}

// Position p of a block of n values after a forward transform holds the sum of
// x[j] * e^(+2 pi i j s / n) with s = ScrambledFrequency(p, n).
int ScrambledFrequency(int p, int n) {
  if (n <= 2) return p;
  if (p < n / 2) return 2 * ScrambledFrequency(p, n / 2);
  if (p - n / 2 < n / 4) return 4 * ScrambledFrequency(p - n / 2, n / 4) + 1;
  return (n - 1) & (4 * ScrambledFrequency(p - 3 * n / 4, n / 4) - 1);
}

void BuildTwiddles() {
  for (int n = 16; n <= kFftMaxSize; n *= 2) {
    FftComplex* table = gTwiddles + TwiddleOffset(n);
    const int count = TwiddleCount(n);
    for (int k = 1; k <= count; ++k) {
      const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
      table[k - 1] = FftComplex{std::cos(angle), std::sin(angle)};
    }
  }
}

int32_t* PermuteBlock(int n) { return gPermute + (n - kFftMinPermuteSize); }

void SetPermuteEntry(int32_t* block, int n, int position, int frequency) {
  block[(n - frequency) & (n - 1)] = position;
}

// The frequency that `position` carries in the block of n, read back from that block
// entry by entry: entry `bin` holds a position whose frequency is (n - bin) mod n.
template <typename Visit>
void ForEachPosition(int n, Visit visit) {
  const int32_t* block = PermuteBlock(n);
  for (int bin = 0; bin < n; ++bin) visit(block[bin], (n - bin) & (n - 1));
}

void BuildPermutation() {
  for (int n = 16; n <= 32; n *= 2) {
    int32_t* block = PermuteBlock(n);
    for (int p = 0; p < n; ++p) SetPermuteEntry(block, n, p, ScrambledFrequency(p, n));
  }
  // Larger blocks follow from the blocks of n/2 and n/4 by the same recursion.
  for (int n = 64; n <= kFftMaxSize; n *= 2) {
    int32_t* block = PermuteBlock(n);
    const int half = n / 2;
    const int quarter = n / 4;
    ForEachPosition(half, [&](int p, int s) { SetPermuteEntry(block, n, p, 2 * s); });
    ForEachPosition(quarter, [&](int p, int s) {
      SetPermuteEntry(block, n, half + p, 4 * s + 1);
      SetPermuteEntry(block, n, half + quarter + p, (n - 1) & (4 * s - 1));
    });
  }
}

bool BuildTables() {
  BuildTwiddles();
  BuildPermutation();
  return true;
}

// ---------------------------------------------------------------------------------
// Butterflies over the four quarters A, S, Q, R (q apart) of one sub-transform.

// Forward: A += Q, S += R, Q = (t1 + i t2) w^k, R = (t1 - i t2) w^-k, w^k = (c, s).
inline void ForwardButterfly(FftComplex* a, int q, double c, double s) {
  const Pair A = Load(a), S = Load(a + q), Q = Load(a + 2 * q), R = Load(a + 3 * q);
  const Pair t1 = A - Q;
  const Pair it2 = TimesI(S - R);
  Store(a, A + Q);
  Store(a + q, S + R);
  Store(a + 2 * q, Rotate(t1 + it2, c, s));
  Store(a + 3 * q, RotateBack(t1 - it2, c, s));
}

inline void ForwardButterflyUnit(FftComplex* a, int q) {
  const Pair A = Load(a), S = Load(a + q), Q = Load(a + 2 * q), R = Load(a + 3 * q);
  const Pair t1 = A - Q;
  const Pair it2 = TimesI(S - R);
  Store(a, A + Q);
  Store(a + q, S + R);
  Store(a + 2 * q, t1 + it2);
  Store(a + 3 * q, t1 - it2);
}

// Inverse: U = w^-k Q, V = w^k R; A, Q = A +- (U + V); S, R = S -+ i (U - V).
inline void InverseButterfly(FftComplex* a, int q, double c, double s) {
  const Pair A = Load(a), S = Load(a + q);
  const Pair U = RotateBack(Load(a + 2 * q), c, s);
  const Pair V = Rotate(Load(a + 3 * q), c, s);
  const Pair sum = U + V;
  const Pair idif = TimesI(U - V);
  Store(a, A + sum);
  Store(a + 2 * q, A - sum);
  Store(a + q, S - idif);
  Store(a + 3 * q, S + idif);
}

inline void InverseButterflyUnit(FftComplex* a, int q) {
  const Pair A = Load(a), S = Load(a + q), U = Load(a + 2 * q), V = Load(a + 3 * q);
  const Pair sum = U + V;
  const Pair idif = TimesI(U - V);
  Store(a, A + sum);
  Store(a + 2 * q, A - sum);
  Store(a + q, S - idif);
  Store(a + 3 * q, S + idif);
}

// ---------------------------------------------------------------------------------
// Passes: the short pass reads every w^k from its table, the long pass an eighth of a
// period and the rest by symmetry (w^(N/4 - j) = i conj(w^j)). Two k per iteration.

template <int N>
void ForwardShortPass(FftComplex* x) {
  constexpr int q = N / 4;
  const FftComplex* w = Twiddles<N>();
  ForwardButterflyUnit(x, q);
  ForwardButterfly(x + 1, q, w[0].re, w[0].im);
  for (int k = 2; k < q; k += 2) {
    ForwardButterfly(x + k, q, w[k - 1].re, w[k - 1].im);
    ForwardButterfly(x + k + 1, q, w[k].re, w[k].im);
  }
}

template <int N>
void InverseShortPass(FftComplex* x) {
  constexpr int q = N / 4;
  const FftComplex* w = Twiddles<N>();
  InverseButterflyUnit(x, q);
  InverseButterfly(x + 1, q, w[0].re, w[0].im);
  for (int k = 2; k < q; k += 2) {
    InverseButterfly(x + k, q, w[k - 1].re, w[k - 1].im);
    InverseButterfly(x + k + 1, q, w[k].re, w[k].im);
  }
}

template <int N>
void ForwardLongPass(FftComplex* x) {
  constexpr int q = N / 4;
  constexpr int e = N / 8;
  const FftComplex* w = Twiddles<N>();
  ForwardButterflyUnit(x, q);
  ForwardButterfly(x + e, q, kSqrtHalf, kSqrtHalf);
  for (int j = 1; j < e; ++j) {
    ForwardButterfly(x + j, q, w[j - 1].re, w[j - 1].im);
    ForwardButterfly(x + q - j, q, w[j - 1].im, w[j - 1].re);
  }
}

template <int N>
void InverseLongPass(FftComplex* x) {
  constexpr int q = N / 4;
  constexpr int e = N / 8;
  const FftComplex* w = Twiddles<N>();
  InverseButterflyUnit(x, q);
  InverseButterfly(x + e, q, kSqrtHalf, kSqrtHalf);
  for (int j = 1; j < e; ++j) {
    InverseButterfly(x + j, q, w[j - 1].re, w[j - 1].im);
    InverseButterfly(x + q - j, q, w[j - 1].im, w[j - 1].re);
  }
}

// ---------------------------------------------------------------------------------
// One routine per size and direction.

inline void Butterfly2(FftComplex* x) {
  const Pair a = Load(x), b = Load(x + 1);
  Store(x, a + b);
  Store(x + 1, a - b);
}

inline void Forward4(FftComplex* x) {
  ForwardButterflyUnit(x, 1);
  Butterfly2(x);
}

inline void Inverse4(FftComplex* x) {
  Butterfly2(x);
  InverseButterflyUnit(x, 1);
}

inline void Forward8(FftComplex* x) {
  ForwardButterflyUnit(x, 2);
  ForwardButterfly(x + 1, 2, kSqrtHalf, kSqrtHalf);
  Forward4(x);
  Butterfly2(x + 4);
  Butterfly2(x + 6);
}

inline void Inverse8(FftComplex* x) {
  Inverse4(x);
  Butterfly2(x + 4);
  Butterfly2(x + 6);
  InverseButterflyUnit(x, 2);
  InverseButterfly(x + 1, 2, kSqrtHalf, kSqrtHalf);
}

void Forward16(FftComplex* x) {
  const FftComplex w1 = Twiddles<16>()[0];
  ForwardButterflyUnit(x, 4);
  ForwardButterfly(x + 1, 4, w1.re, w1.im);
  ForwardButterfly(x + 2, 4, kSqrtHalf, kSqrtHalf);
  ForwardButterfly(x + 3, 4, w1.im, w1.re);
  Forward8(x);
  Forward4(x + 8);
  Forward4(x + 12);
}

void Inverse16(FftComplex* x) {
  const FftComplex w1 = Twiddles<16>()[0];
  Inverse8(x);
  Inverse4(x + 8);
  Inverse4(x + 12);
  InverseButterflyUnit(x, 4);
  InverseButterfly(x + 1, 4, w1.re, w1.im);
  InverseButterfly(x + 2, 4, kSqrtHalf, kSqrtHalf);
  InverseButterfly(x + 3, 4, w1.im, w1.re);
}

template <int N>
struct Routine {
  static void Forward(FftComplex* x) {
    if constexpr (N < kLongPassMinSize) {
      ForwardShortPass<N>(x);
    } else {
      ForwardLongPass<N>(x);
    }
    Routine<N / 2>::Forward(x);
    Routine<N / 4>::Forward(x + N / 2);
    Routine<N / 4>::Forward(x + 3 * N / 4);
  }

  static void Inverse(FftComplex* x) {
    Routine<N / 2>::Inverse(x);
    Routine<N / 4>::Inverse(x + N / 2);
    Routine<N / 4>::Inverse(x + 3 * N / 4);
    if constexpr (N < kLongPassMinSize) {
      InverseShortPass<N>(x);
    } else {
      InverseLongPass<N>(x);
    }
  }
};

template <>
struct Routine<16> {
  static void Forward(FftComplex* x) { Forward16(x); }
  static void Inverse(FftComplex* x) { Inverse16(x); }
};

template <>
struct Routine<8> {
  static void Forward(FftComplex* x) { Forward8(x); }
  static void Inverse(FftComplex* x) { Inverse8(x); }
};

template <>
struct Routine<4> {
  static void Forward(FftComplex* x) { Forward4(x); }
  static void Inverse(FftComplex* x) { Inverse4(x); }
};

template <>
struct Routine<2> {
  static void Forward(FftComplex* x) { Butterfly2(x); }
  static void Inverse(FftComplex* x) { Butterfly2(x); }
};

template <int N>
void Run(FftComplex* x, int inverse) {
  if (inverse) {
    Routine<N>::Inverse(x);
  } else {
    Routine<N>::Forward(x);
  }
}

// ---------------------------------------------------------------------------------

bool IsMultiplyCount(int count) { return count >= 2 && count % 2 == 0; }

}  // namespace

void FftInit() {
  // One-time, thread-safe construction: every caller returns only after the tables are
  // complete, and later calls cost one check without a lock.
  static const bool built = BuildTables();
  (void)built;
}

void FftTransform(FftComplex* buffer, int size, int inverse) {
  if (!buffer) return;
  FftInit();
  switch (size) {
    case 2: Run<2>(buffer, inverse); break;
    case 4: Run<4>(buffer, inverse); break;
    case 8: Run<8>(buffer, inverse); break;
    case 16: Run<16>(buffer, inverse); break;
    case 32: Run<32>(buffer, inverse); break;
    case 64: Run<64>(buffer, inverse); break;
    case 128: Run<128>(buffer, inverse); break;
    case 256: Run<256>(buffer, inverse); break;
    case 512: Run<512>(buffer, inverse); break;
    case 1024: Run<1024>(buffer, inverse); break;
    case 2048: Run<2048>(buffer, inverse); break;
    case 4096: Run<4096>(buffer, inverse); break;
    case 8192: Run<8192>(buffer, inverse); break;
    case 16384: Run<16384>(buffer, inverse); break;
    case 32768: Run<32768>(buffer, inverse); break;
    case 65536: Run<65536>(buffer, inverse); break;
    case 131072: Run<131072>(buffer, inverse); break;
    case 262144: Run<262144>(buffer, inverse); break;
    case 524288: Run<524288>(buffer, inverse); break;
    default: break;
  }
}

int FftPermuteIndex(int size, int bin) { return FftPermuteTable(size)[bin]; }

const int32_t* FftPermuteTable(int size) {
  FftInit();
  return PermuteBlock(size);
}

void FftMultiplyInPlace(FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  for (int i = 0; i < count; i += 2) {
    Store(a + i, Product(a + i, b + i));
    Store(a + i + 1, Product(a + i + 1, b + i + 1));
  }
}

void FftMultiplyTo(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  for (int i = 0; i < count; i += 2) {
    Store(dest + i, Product(a + i, b + i));
    Store(dest + i + 1, Product(a + i + 1, b + i + 1));
  }
}

void FftMultiplyAccumulate(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  for (int i = 0; i < count; i += 2) {
    Store(dest + i, Load(dest + i) + Product(a + i, b + i));
    Store(dest + i + 1, Load(dest + i + 1) + Product(a + i + 1, b + i + 1));
  }
}
