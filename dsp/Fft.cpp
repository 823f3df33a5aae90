#include "dsp/Fft.h"

#include <atomic>
#include <cmath>
#include <initializer_list>

#include "dsp/FftTables.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FFT_DETECT_X86 1
#endif

FftComplex fftdetail::gTwiddleTable[fftdetail::kTwiddleTotal];

namespace {

using fftdetail::KernelSet;

constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kTwoPi = 6.28318530717958647692;

constexpr int kPermuteTotal = 2 * kFftMaxSize - kFftMinPermuteSize;

// Process-wide tables, written once under FftInit's one-time initialisation and only
// read afterwards.
int32_t gPermute[kPermuteTotal];

// The routines every transform and product runs: chosen once by FftInit.
std::atomic<const KernelSet*> gKernels{nullptr};

// Position p of a block of n values after a forward transform holds the sum of
// x[j] * e^(+2 pi i j s / n) with s = ScrambledFrequency(p, n).
int ScrambledFrequency(int p, int n) {
  if (n <= 2) return p;
  if (p < n / 2) return 2 * ScrambledFrequency(p, n / 2);
  if (p - n / 2 < n / 4) return 4 * ScrambledFrequency(p - n / 2, n / 4) + 1;
  return (n - 1) & (4 * ScrambledFrequency(p - 3 * n / 4, n / 4) - 1);
}

// Entry k of size n is w^k, w = e^(2 pi i / n). w^0 is the exact 1 and w^(n/8) the
// constant sqrt(1/2) where the written-out sizes and the long pass use it; in the size-16
// table w^3 is w^1 with its parts swapped, as that routine takes it by symmetry.
void BuildTwiddles() {
  for (int n = 8; n <= kFftMaxSize; n *= 2) {
    FftComplex* table = fftdetail::gTwiddleTable + fftdetail::TwiddleOffset(n);
    const int count = fftdetail::TwiddleEntries(n);
    const bool constantEighth = n <= 16 || fftdetail::UsesLongPass(n);
    for (int k = 0; k < count; ++k) {
      const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
      table[k] = FftComplex{std::cos(angle), std::sin(angle)};
      if (k == 0) table[k] = FftComplex{1.0, 0.0};
      if (8 * k == n && constantEighth) table[k] = FftComplex{kSqrtHalf, kSqrtHalf};
      if (n == 16 && k == 3) table[k] = FftComplex{table[1].im, table[1].re};
    }
  }
}

bool Supported(FftPath path) {
  switch (path) {
    case FftPath::kPortable:
      return fftdetail::PortableKernels() != nullptr;
    case FftPath::kSse2:
      return fftdetail::Sse2Kernels() != nullptr;
    case FftPath::kAvx2Fma:
#if FFT_DETECT_X86
      __builtin_cpu_init();
      return fftdetail::Avx2FmaKernels() != nullptr && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
      return false;
#endif
  }
  return false;
}

const KernelSet* KernelsOf(FftPath path) {
  switch (path) {
    case FftPath::kPortable:
      return fftdetail::PortableKernels();
    case FftPath::kSse2:
      return fftdetail::Sse2Kernels();
    case FftPath::kAvx2Fma:
      return fftdetail::Avx2FmaKernels();
  }
  return nullptr;
}

FftPath FastestPath() {
  for (FftPath path : {FftPath::kAvx2Fma, FftPath::kSse2}) {
    if (Supported(path)) return path;
  }
  return FftPath::kPortable;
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
  gKernels.store(KernelsOf(FastestPath()));
  return true;
}

bool IsMultiplyCount(int count) { return count >= 2 && count % 2 == 0; }

bool IsTransformSize(int size) { return size >= kFftMinSize && size <= kFftMaxSize && (size & (size - 1)) == 0; }

// The active routines; the tables are complete once they are set (FftInit stores them
// last), so a set seen here needs no further check.
const KernelSet* Kernels() {
  const KernelSet* kernels = gKernels.load(std::memory_order_acquire);
  if (kernels) return kernels;
  FftInit();
  return gKernels.load(std::memory_order_acquire);
}

}  // namespace

void FftInit() {
  // One-time, thread-safe construction: every caller returns only after the tables are
  // complete, and later calls cost one check without a lock.
  static const bool built = BuildTables();
  (void)built;
}

void FftTransform(FftComplex* buffer, int size, int inverse) {
  if (!buffer || size < kFftMinSize || size > kFftMaxSize || (size & (size - 1)) != 0) return;
  const KernelSet* kernels = Kernels();
  const int log2 = fftdetail::Log2(size);
  (inverse ? kernels->inverse[log2] : kernels->forward[log2])(buffer);
}

int FftPermuteIndex(int size, int bin) { return FftPermuteTable(size)[bin]; }

const int32_t* FftPermuteTable(int size) {
  FftInit();
  return PermuteBlock(size);
}

void FftMultiplyInPlace(FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  Kernels()->multiplyInPlace(a, b, count);
}

void FftMultiplyTo(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  Kernels()->multiplyTo(dest, a, b, count);
}

void FftMultiplyAccumulate(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  if (!IsMultiplyCount(count)) return;
  Kernels()->multiplyAccumulate(dest, a, b, count);
}

void fftdetail::ForwardPadded(FftComplex* buffer, int size) {
  if (!buffer || size < kFftMinSize || size > kFftMaxSize || (size & (size - 1)) != 0) return;
  Kernels()->forwardPadded[fftdetail::Log2(size)](buffer);
}

void fftdetail::SumOfProducts(FftComplex* dest, const FftComplex* const* a, const FftComplex* const* b, int terms,
                              int count, bool accumulate) {
  if (!IsMultiplyCount(count) || terms < 1 || terms > kMaxProductTerms) return;
  Kernels()->sumOfProducts(dest, a, b, terms, count, accumulate);
}

void FftRealForward(double* signal, FftComplex* spectrum, int size) {
  if (!signal || !spectrum || !IsTransformSize(size)) return;
  Kernels()->realForward[fftdetail::Log2(size)](signal, spectrum);
}

void FftRealForwardPadded(double* signal, FftComplex* spectrum, int size) {
  if (!signal || !spectrum || !IsTransformSize(size)) return;
  Kernels()->realForwardPadded[fftdetail::Log2(size)](signal, spectrum);
}

void FftRealInverse(FftComplex* spectrum, double* signal, int size) {
  if (!signal || !spectrum || !IsTransformSize(size)) return;
  Kernels()->realInverse[fftdetail::Log2(size)](spectrum, signal);
}

void fftdetail::RealInverseOverlapAdd(FftComplex* spectrum, double* work, double* out, double* overlap, int size) {
  if (!spectrum || !work || !out || !overlap || !IsTransformSize(size)) return;
  Kernels()->realInverseOverlapAdd[fftdetail::Log2(size)](spectrum, work, out, overlap);
}

// Value `slot` from 1 on lies in the quarter of the pass of size 4m (m the largest power
// of two not above it), at position p = slot - m of that quarter's complex transform of
// m values: the sum of y[j] e^(+2 pi i j (4 s + 1) / 4m), s = ScrambledFrequency(p, m),
// where y is the signal folded to 4m samples; that is bin -(size / 4m)(4 s + 1) of size.
int FftRealSlotBin(int size, int slot) {
  if (!IsTransformSize(size) || slot < 0 || slot >= size / 2) return -1;
  if (slot == 0) return 0;
  int quarter = 1;
  while (2 * quarter <= slot) quarter *= 2;
  const long long exponent = static_cast<long long>(size / (4 * quarter)) * (4 * ScrambledFrequency(slot - quarter, quarter) + 1);
  return static_cast<int>((size - exponent % size) % size);
}

void fftdetail::SumOfRealProducts(FftComplex* dest, const FftComplex* const* a, const FftComplex* const* b, int terms,
                                  int count, bool accumulate) {
  if (count < 1 || (count > 1 && count % 2 != 0) || terms < 1 || terms > kMaxProductTerms) return;
  const FftComplex before = dest[0];
  if (count > 1) Kernels()->sumOfProducts(dest, a, b, terms, count, accumulate);
  // Value 0: bins 0 and size/2, each a real product, added in the same order.
  double re = a[0][0].re * b[0][0].re;
  double im = a[0][0].im * b[0][0].im;
  if (accumulate) {
    re = before.re + re;
    im = before.im + im;
  }
  for (int t = 1; t < terms; ++t) {
    re += a[t][0].re * b[t][0].re;
    im += a[t][0].im * b[t][0].im;
  }
  dest[0] = FftComplex{re, im};
}

void fftdetail::DirectSums(const double* taps, int length, const double* past, double* out, int n) {
  if (!taps || !past || !out || length < 0 || n <= 0) return;
  Kernels()->directSums(taps, length, past, out, n);
}

bool fftdetail::CleanCopy(const double* in, double* out, int n, double scale, double threshold, bool probeInput) {
  if (!in || !out || n <= 0) return false;
  return Kernels()->cleanCopy[probeInput ? 1 : 0](in, out, n, scale, threshold);
}

bool FftPathAvailable(FftPath path) { return Supported(path) && KernelsOf(path) != nullptr; }

FftPath FftActivePath() {
  FftInit();
  const KernelSet* active = gKernels.load();
  for (FftPath path : {FftPath::kAvx2Fma, FftPath::kSse2}) {
    if (KernelsOf(path) == active) return path;
  }
  return FftPath::kPortable;
}

bool FftUsePath(FftPath path) {
  if (!FftPathAvailable(path)) return false;
  FftInit();
  gKernels.store(KernelsOf(path));
  return true;
}
