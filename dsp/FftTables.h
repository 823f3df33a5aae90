// The FFT's process-wide tables and the routine table of one instruction set, shared by
// the transform's front end (Fft.cpp) and the routines of each instruction set.
#pragma once

#include "dsp/Fft.h"

namespace fftdetail {

// Sizes from 1024 up use the long pass, which reads only an eighth of a period.
constexpr int kLongPassMinSize = 1024;
constexpr bool UsesLongPass(int n) { return n >= kLongPassMinSize; }

constexpr int Log2(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}
constexpr int kMaxLog2 = Log2(kFftMaxSize);

// Twiddle table of size n (8 and up): entry k holds w^k = e^(2 pi i k / n), from k = 0
// (the exact 1) to N/4 - 1 for the short pass and to N/8 for the long pass.
constexpr int TwiddleEntries(int n) { return n < 8 ? 0 : (UsesLongPass(n) ? n / 8 + 1 : n / 4); }

constexpr int TwiddleOffset(int n) {
  int offset = 0;
  for (int size = 8; size < n; size *= 2) offset += TwiddleEntries(size);
  return offset;
}
constexpr int kTwiddleTotal = TwiddleOffset(2 * kFftMaxSize);

extern FftComplex gTwiddleTable[kTwiddleTotal];

inline const FftComplex* Twiddles(int n) { return gTwiddleTable + TwiddleOffset(n); }

// The transforms and products of one instruction set; routines indexed by log2 of size.
struct KernelSet {
  void (*forward[kMaxLog2 + 1])(FftComplex*);
  void (*inverse[kMaxLog2 + 1])(FftComplex*);
  void (*forwardPadded[kMaxLog2 + 1])(FftComplex*);
  // Real transforms (FftRealForward, FftRealForwardPadded, FftRealInverse) by log2 of size.
  void (*realForward[kMaxLog2 + 1])(double*, FftComplex*);
  void (*realForwardPadded[kMaxLog2 + 1])(double*, FftComplex*);
  void (*realInverse[kMaxLog2 + 1])(FftComplex*, double*);
  void (*realInverseOverlapAdd[kMaxLog2 + 1])(FftComplex*, double*, double*, double*);
  void (*multiplyTo)(FftComplex*, const FftComplex*, const FftComplex*, int);
  void (*multiplyInPlace)(FftComplex*, const FftComplex*, int);
  void (*multiplyAccumulate)(FftComplex*, const FftComplex*, const FftComplex*, int);
  void (*sumOfProducts)(FftComplex*, const FftComplex* const*, const FftComplex* const*, int, int, bool);
  void (*directSums)(const double*, int, const double*, double*, int);
  bool (*cleanCopy[2])(const double*, double*, int, double, double);
};

// The forward transform (FftTransform) of a block whose second half is zero: that half is
// not read, only written. A size that FftTransform refuses leaves the buffer untouched.
void ForwardPadded(FftComplex* buffer, int size);

// FftRealInverse with overlap-add, for the convolution engine: out[i] = sample i + overlap[i]
// and then overlap[i] = sample size/2 + i, for i < size/2, the same sums as adding to the
// samples FftRealInverse writes. The spectrum is overwritten; work holds size/2 doubles.
// A size that FftRealInverse refuses changes nothing.
void RealInverseOverlapAdd(FftComplex* spectrum, double* work, double* out, double* overlap, int size);

// At most this many products go through one call of SumOfProducts.
constexpr int kMaxProductTerms = 16;

// dest[i] (+)= a[0][i] b[0][i] + a[1][i] b[1][i] + ... over `terms` (1..kMaxProductTerms)
// pairs of spectra, added in that order, chunk by chunk; with `accumulate` clear
// dest is overwritten. Count must be even and at least 2; the routines of the active path.
void SumOfProducts(FftComplex* dest, const FftComplex* const* a, const FftComplex* const* b, int terms, int count,
                   bool accumulate);

// SumOfProducts over half spectra of real signals (FftRealForward): value 0 holds two real
// bins and takes the products of its real parts and of its imaginary parts, every other
// value the complex product. Count (values per half spectrum) must be at least 1.
void SumOfRealProducts(FftComplex* dest, const FftComplex* const* a, const FftComplex* const* b, int terms, int count,
                       bool accumulate);

// The engine's direct convolution: out[j] = sum over k < length of taps[k] past[j + k] for
// j < n, each sum in order of k (the routines of the active path).
void DirectSums(const double* taps, int length, const double* past, double* out, int n);

// Samples entering the convolution engine keep their value only when it is finite and at
// least 2^-54 in magnitude (biased exponent from 969 to 2046), else they enter as 0.
constexpr double kSmallestClean = 0x1p-54;
constexpr double kLargestFinite = 1.7976931348623157e308;

// Both comparisons always evaluated (no branch), so that loops over it vectorise.
inline double CleanSample(double value) {
  const double magnitude = value < 0 ? -value : value;
  return ((magnitude >= kSmallestClean) & (magnitude <= kLargestFinite)) ? value : 0.0;
}

// Samples entering the engine: out[i] = in[i] scale, or 0 where that is not finite or is
// below 2^-54 in magnitude (in place when in equals out). Returns whether any magnitude
// exceeds `threshold`: of the input samples (probeInput; NaN never does) or of the values
// written.
bool CleanCopy(const double* in, double* out, int n, double scale, double threshold, bool probeInput);

// Each is null when this build has no such code.
const KernelSet* PortableKernels();
const KernelSet* Sse2Kernels();
const KernelSet* Avx2FmaKernels();

}  // namespace fftdetail
