// In-place split-radix FFT over double-precision complex arrays, for every power-of-two
// size from 2 to 524288. Spectra stay in the transform's own scrambled bin order
// (see FftPermuteIndex) and neither direction is scaled: forward then inverse
// multiplies the buffer by its size.
#pragma once

#include <cstdint>

struct FftComplex {
  double re;
  double im;
};

constexpr int kFftMinSize = 2;
constexpr int kFftMaxSize = 524288;
// Smallest size with a permutation block.
constexpr int kFftMinPermuteSize = 16;

// Builds the process-wide twiddle and permutation tables on the first call, safely from
// any number of threads; later calls return at once. Call it where the set-up cost may
// fall (construction, redesign); the transforms and lookups make sure of it as well.
void FftInit();

// Transforms `size` values in place; inverse 0 is the forward transform, any other value
// the inverse. A size that is not a power of two from 2 to 524288 (or a null buffer)
// leaves the buffer untouched.
void FftTransform(FftComplex* buffer, int size, int inverse);

// Position of frequency bin `bin` in a forward-transformed buffer of `size` values.
// A plain lookup: size must be a power of two from 16 to 524288, bin in 0..size-1.
int FftPermuteIndex(int size, int bin);

// First entry of the permutation block of `size`: entry k equals FftPermuteIndex(size, k).
const int32_t* FftPermuteTable(int size);

// Real transforms. The half spectrum of a real signal of `size` samples is size/2 values
// in the transform's own order: value 0 holds bin 0 as its real part and bin size/2 as
// its imaginary part (both bins are real); every other value holds one bin k of
// 1 .. size-1 (FftRealSlotBin), whose mirror size - k is its conjugate and is not stored.
// Sizes are powers of two from 2 to 524288; another size, or a null buffer, leaves both
// buffers untouched. Like the complex transform, neither direction scales: forward then
// inverse multiplies by the size. Signal and spectrum must not overlap.
//
// Forward: reads `size` samples and overwrites them (they serve as work space).
void FftRealForward(double* signal, FftComplex* spectrum, int size);
// Forward of a signal whose second half is zero: reads (and overwrites) only the first
// size/2 samples.
void FftRealForwardPadded(double* signal, FftComplex* spectrum, int size);
// Inverse: reads the half spectrum and overwrites it; writes `size` samples.
void FftRealInverse(FftComplex* spectrum, double* signal, int size);
// Bin held by value `slot` of a half spectrum of `size` (0 for value 0, which also holds
// bin size/2); -1 for a size the transforms refuse or a slot outside 0 .. size/2 - 1.
int FftRealSlotBin(int size, int slot);

// Point-by-point complex products, two elements per step. A count that is odd or below
// 2 leaves every array untouched.
void FftMultiplyInPlace(FftComplex* a, const FftComplex* b, int count);
void FftMultiplyTo(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count);
void FftMultiplyAccumulate(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count);

// Instruction sets the transforms and products run on. FftInit picks the fastest one the
// processor supports (AVX2 with FMA, else SSE2, else plain C++); all give the same
// results within rounding. Tests and benchmarks may pick another.
enum class FftPath { kPortable, kSse2, kAvx2Fma };

// True when this build has the path and the processor runs it.
bool FftPathAvailable(FftPath path);
FftPath FftActivePath();
// Makes every later transform and product run on `path`; false (and no change) when it
// is not available. Not to be called while other threads transform.
bool FftUsePath(FftPath path);
