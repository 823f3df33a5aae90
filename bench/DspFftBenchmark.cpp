// FFT speed per size and direction: the library's transform, FFTW (planned with
// FFTW_MEASURE) and a plain radix-2 FFT, registered side by side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/FftBenchSupport.h"
#include "dsp/Fft.h"


namespace {

// Sizes double from 16 to 32768, so each direction gets twelve. The start must be a power of two:
// PlainRadix2 is only right for such sizes, and doubling keeps every later size one.
constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 32768;
using fftbench::BenchLibrary;
using fftbench::RunTransforms;
#if BENCH_HAVE_FFTW
using fftbench::BenchFftw;
#endif
using fftbench::Signal;

// Textbook iterative radix-2: bit-reversal pass, then log2 n stages with table twiddles.
class PlainRadix2 {
 public:
  // Needs n to be a power of two. Both tables are built here, ahead of the timed loop, so
  // Transform pays only for lookups.
  explicit PlainRadix2(int n) : mSize(n), mReversed(static_cast<size_t>(n)), mTwiddle(static_cast<size_t>(n / 2)) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    for (int i = 0; i < n; ++i) {
      int r = 0;
      // Bit b of i lands at position bits - 1 - b. With n = 8 there are 3 bits, so i = 3 (011)
      // gives r = 6 (110).
      for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
      mReversed[static_cast<size_t>(i)] = r;
    }
    for (int k = 0; k < n / 2; ++k) {
      // Half a turn is enough, since no stage reads past entry n / 2 - 1. The minus sign makes
      // these the forward factors.
      const double angle = -2 * M_PI * k / n;
      mTwiddle[static_cast<size_t>(k)] = FftComplex{std::cos(angle), std::sin(angle)};
    }
  }

  void Transform(FftComplex* x, bool inverse) const {
    for (int i = 0; i < mSize; ++i) {
      const int j = mReversed[static_cast<size_t>(i)];
      // Reversal is its own inverse, so each pair is met twice; swapping only when i < j keeps the
      // second visit from undoing the first.
      if (i < j) std::swap(x[i], x[j]);
    }
    // The inverse uses conjugated twiddles and does not divide by n, so forward followed by
    // inverse returns n times the input.
    const double sign = inverse ? -1.0 : 1.0;
    for (int length = 2; length <= mSize; length <<= 1) {
      const int half = length / 2;
      // Shorter stages stride through the one table: with n = 8 and length = 4, step is 2, and k =
      // 0, 1 read entries 0 and 2, angles 0 and -pi/2.
      const int step = mSize / length;
      for (int start = 0; start < mSize; start += length) {
        for (int k = 0; k < half; ++k) {
          const FftComplex w = mTwiddle[static_cast<size_t>(k * step)];
          const double wi = sign * w.im;
          FftComplex& a = x[start + k];
          FftComplex& b = x[start + k + half];
          const double vr = b.re * w.re - b.im * wi;
          const double vi = b.re * wi + b.im * w.re;
          // b is written first because it needs the old a; vr and vi already hold what a needs
          // from the old b.
          b = FftComplex{a.re - vr, a.im - vi};
          a = FftComplex{a.re + vr, a.im + vi};
        }
      }
    }
  }

 private:
  int mSize;
  std::vector<int> mReversed;
  std::vector<FftComplex> mTwiddle;
};

void BenchRadix2(benchmark::State& state, int n, bool inverse) {
  const PlainRadix2 fft(n);
  const std::vector<FftComplex> pristine = Signal(n);
  std::vector<FftComplex> buffer = pristine;
  RunTransforms(state, buffer.data(), pristine, [&] { fft.Transform(buffer.data(), inverse); });
}


// The library's transform on one instruction-set path (the process's choice is restored).
void BenchLibraryPath(benchmark::State& state, int n, bool inverse, FftPath path) {
  // Read before the override. Without the restore, "library" cases run later would be measured on
  // this path instead of the processor's own.
  const FftPath active = FftActivePath();
  FftUsePath(path);
  BenchLibrary(state, n, inverse);
  FftUsePath(active);
}

// Names read "fft/<direction>/<size>/<implementation>", grouped by size; "library" is the
// path the processor gets, "library-<path>" each path the processor can run.
const bool kRegistered = [] {
  for (const bool inverse : {false, true}) {
    for (int n = kSmallestSize; n <= kLargestSize; n *= 2) {
      const std::string prefix = std::string("fft/") + (inverse ? "inverse/" : "forward/") + std::to_string(n) + "/";
      benchmark::RegisterBenchmark((prefix + "library").c_str(), BenchLibrary, n, inverse);
      const std::pair<FftPath, const char*> paths[] = {
          {FftPath::kPortable, "portable"}, {FftPath::kSse2, "sse2"}, {FftPath::kAvx2Fma, "avx2-fma"}};
      for (const auto& [path, name] : paths) {
        if (FftPathAvailable(path)) {
          benchmark::RegisterBenchmark((prefix + "library-" + name).c_str(), BenchLibraryPath, n, inverse, path);
        }
      }
#if BENCH_HAVE_FFTW
      benchmark::RegisterBenchmark((prefix + "fftw").c_str(), BenchFftw, n, inverse);
#endif
      benchmark::RegisterBenchmark((prefix + "radix2").c_str(), BenchRadix2, n, inverse);
    }
  }
  // The value itself carries nothing; initializing the constant runs the registrations during
  // static initialization.
  return true;
}();

}  // namespace
