// The transform routines with SSE2, one complex value per 128-bit vector: the set every
// x86-64 processor runs when it has no AVX2 and FMA.
#include "dsp/FftTables.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "dsp/FftKernels.h"

namespace {

// Maps each complex or real-pair operation to SSE2 intrinsics, from which MakeKernelSet builds the
// set that Sse2Kernels returns. The operations are stateless, with the real part or the earlier
// sample in the low lane. Loads and stores are the unaligned forms, so buffers need no 16-byte
// alignment.
struct Sse2Ops : fftkernels::NarrowLeaves<Sse2Ops> {
  static constexpr int kLanes = 1;
  using V = __m128d;
  // Each part fills both lanes, so a rotation needs to shuffle only the value and not the twiddle.
  struct W {
    __m128d cc, ss;
  };

  static FFT_INLINE V Load(const FftComplex* p) { return _mm_loadu_pd(&p->re); }
  static FFT_INLINE void Store(FftComplex* p, V v) { _mm_storeu_pd(&p->re, v); }
  static FFT_INLINE V Add(V a, V b) { return _mm_add_pd(a, b); }
  static FFT_INLINE V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  // (-im, re)
  static FFT_INLINE V TimesI(V a) { return _mm_xor_pd(_mm_shuffle_pd(a, a, 1), _mm_set_pd(0.0, -0.0)); }
  static FFT_INLINE W Twiddles(const FftComplex* t) { return W{_mm_set1_pd(t->re), _mm_set1_pd(t->im)}; }
  static FFT_INLINE W TwiddlesBack(const FftComplex* t) { return W{_mm_set1_pd(t->im), _mm_set1_pd(t->re)}; }
  static FFT_INLINE W Constant(double c, double s) { return W{_mm_set1_pd(c), _mm_set1_pd(s)}; }
  // v (c + i s) = v c + (i v) s;  v (c - i s) = v c - (i v) s
  static FFT_INLINE V Rotate(V v, W w) { return _mm_add_pd(_mm_mul_pd(v, w.cc), _mm_mul_pd(TimesI(v), w.ss)); }
  static FFT_INLINE V RotateBack(V v, W w) { return _mm_sub_pd(_mm_mul_pd(v, w.cc), _mm_mul_pd(TimesI(v), w.ss)); }
  // Spreading b into a W makes the product a rotation of a. For (3, 4) times (0.6, 0.8): (1.8,
  // 2.4) + (-3.2, 2.4) = (-1.4, 4.8).
  static FFT_INLINE V Product(V a, V b) {
    return Rotate(a, W{_mm_unpacklo_pd(b, b), _mm_unpackhi_pd(b, b)});
  }

  // Real vectors: two consecutive samples.
  static FFT_INLINE V LoadReal(const double* p) { return _mm_loadu_pd(p); }
  static FFT_INLINE void StoreReal(double* p, V v) { _mm_storeu_pd(p, v); }
  static FFT_INLINE void Interleave(V re, V im, V& lo, V& hi) {
    lo = _mm_unpacklo_pd(re, im);
    hi = _mm_unpackhi_pd(re, im);
  }
  static FFT_INLINE void Deinterleave(V lo, V hi, V& re, V& im) {
    re = _mm_unpacklo_pd(lo, hi);
    im = _mm_unpackhi_pd(lo, hi);
  }
  static FFT_INLINE V RealBroadcast(double x) { return _mm_set1_pd(x); }
  static FFT_INLINE V RealMulAdd(V sum, V x, V t) { return _mm_add_pd(sum, _mm_mul_pd(x, t)); }
  static FFT_INLINE V RealMul(V a, V b) { return _mm_mul_pd(a, b); }
  // -0.0 has only the sign bit set, so and-not clears the sign and leaves the other bits alone.
  static FFT_INLINE V Magnitudes(V v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
  static FFT_INLINE V Cleaned(V v) {
    const V magnitude = Magnitudes(v);
    // A lane of the mask is all ones only if both comparisons hold. NaN fails both and infinity
    // fails the second, so the AND below turns them, like values that are too small, into +0.0.
    const V keep = _mm_and_pd(_mm_cmpge_pd(magnitude, _mm_set1_pd(fftdetail::kSmallestClean)),
                              _mm_cmple_pd(magnitude, _mm_set1_pd(fftdetail::kLargestFinite)));
    return _mm_and_pd(v, keep);
  }
  // Flags are bit masks here, not numbers: an all-ones lane would read as NaN, so they are joined
  // with OR and tested by their sign bits. They must start with all bits clear.
  static FFT_INLINE V OrExceeding(V flags, V v, V t) { return _mm_or_pd(flags, _mm_cmpgt_pd(Magnitudes(v), t)); }
  static FFT_INLINE bool AnyExceeding(V flags) { return _mm_movemask_pd(flags) != 0; }
};

}  // namespace

const fftdetail::KernelSet* fftdetail::Sse2Kernels() {
  static const KernelSet set = fftkernels::MakeKernelSet<Sse2Ops>();
  return &set;
}

#else

// Keeps the function defined in builds without SSE2; callers must check for null before using the
// set.
const fftdetail::KernelSet* fftdetail::Sse2Kernels() { return nullptr; }

#endif
