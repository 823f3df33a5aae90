// The transform routines with AVX2 and FMA, two complex values per 256-bit vector
// (the passes handle two values of k per vector). Only this file is built for those
// instructions, and its routines run only where the processor reports both; quarters
// shorter than two values use the same instructions one value at a time.
#include "dsp/FftTables.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "dsp/FftKernels.h"

namespace {

struct Avx2FmaOps {
  static constexpr int kLanes = 2;
  using V = __m256d;
  struct W {
    __m256d cc, ss;
  };

  static FFT_INLINE V Load(const FftComplex* p) { return _mm256_loadu_pd(&p->re); }
  static FFT_INLINE void Store(FftComplex* p, V v) { _mm256_storeu_pd(&p->re, v); }
  static FFT_INLINE V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static FFT_INLINE V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static FFT_INLINE V Swap(V a) { return _mm256_permute_pd(a, 5); }
  static FFT_INLINE V TimesI(V a) { return _mm256_xor_pd(Swap(a), _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
  // [c0 s0 c1 s1] -> cc [c0 c0 c1 c1], ss [s0 s0 s1 s1]
  static FFT_INLINE W Twiddles(const FftComplex* t) {
    const __m256d u = _mm256_loadu_pd(&t->re);
    return W{_mm256_movedup_pd(u), _mm256_permute_pd(u, 15)};
  }
  // t[0] = w^j, t[1] = w^(j+1) serve k = q - j - 1 and k = q - j with (s, c) of the
  // other entry: cc [s1 s1 s0 s0], ss [c1 c1 c0 c0]
  static FFT_INLINE W TwiddlesBack(const FftComplex* t) {
    const __m256d u = _mm256_loadu_pd(&t->re);
    const __m256d r = _mm256_permute2f128_pd(u, u, 1);
    return W{_mm256_permute_pd(r, 15), _mm256_movedup_pd(r)};
  }
  static FFT_INLINE W Constant(double c, double s) { return W{_mm256_set1_pd(c), _mm256_set1_pd(s)}; }
  static FFT_INLINE V Rotate(V v, W w) { return _mm256_fmaddsub_pd(v, w.cc, _mm256_mul_pd(Swap(v), w.ss)); }
  static FFT_INLINE V RotateBack(V v, W w) { return _mm256_fmsubadd_pd(v, w.cc, _mm256_mul_pd(Swap(v), w.ss)); }
  static FFT_INLINE V Product(V a, V b) { return Rotate(a, W{_mm256_movedup_pd(b), _mm256_permute_pd(b, 15)}); }

  // Real vectors: four consecutive samples. [r0 r1 r2 r3], [m0 m1 m2 m3] <->
  // lo [r0 m0 r1 m1], hi [r2 m2 r3 m3].
  static FFT_INLINE V LoadReal(const double* p) { return _mm256_loadu_pd(p); }
  static FFT_INLINE void StoreReal(double* p, V v) { _mm256_storeu_pd(p, v); }
  static FFT_INLINE void Interleave(V re, V im, V& lo, V& hi) {
    const V even = _mm256_unpacklo_pd(re, im);  // r0 m0 r2 m2
    const V odd = _mm256_unpackhi_pd(re, im);   // r1 m1 r3 m3
    lo = _mm256_permute2f128_pd(even, odd, 0x20);
    hi = _mm256_permute2f128_pd(even, odd, 0x31);
  }
  static FFT_INLINE void Deinterleave(V lo, V hi, V& re, V& im) {
    const V even = _mm256_permute2f128_pd(lo, hi, 0x20);  // r0 m0 r2 m2
    const V odd = _mm256_permute2f128_pd(lo, hi, 0x31);   // r1 m1 r3 m3
    re = _mm256_unpacklo_pd(even, odd);
    im = _mm256_unpackhi_pd(even, odd);
  }
  static FFT_INLINE V RealBroadcast(double x) { return _mm256_set1_pd(x); }
  static FFT_INLINE V RealMulAdd(V sum, V x, V t) { return _mm256_fmadd_pd(x, t, sum); }
  static FFT_INLINE V RealMul(V a, V b) { return _mm256_mul_pd(a, b); }
  static FFT_INLINE V Magnitudes(V v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
  static FFT_INLINE V Cleaned(V v) {
    const V magnitude = Magnitudes(v);
    const V keep = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(fftdetail::kSmallestClean), _CMP_GE_OQ),
                                 _mm256_cmp_pd(magnitude, _mm256_set1_pd(fftdetail::kLargestFinite), _CMP_LE_OQ));
    return _mm256_and_pd(v, keep);
  }
  static FFT_INLINE V OrExceeding(V flags, V v, V t) {
    return _mm256_or_pd(flags, _mm256_cmp_pd(Magnitudes(v), t, _CMP_GT_OQ));
  }
  static FFT_INLINE bool AnyExceeding(V flags) { return _mm256_movemask_pd(flags) != 0; }

  // [a0, a1] -> [a0 + a1, a0 - a1] across the two halves.
  static FFT_INLINE V HalvesSumDifference(V a) {
    const V swapped = _mm256_permute2f128_pd(a, a, 1);
    return _mm256_add_pd(swapped, _mm256_xor_pd(a, _mm256_set_pd(-0.0, -0.0, 0.0, 0.0)));
  }
  static FFT_INLINE void Butterfly2(FftComplex* x) { Store(x, HalvesSumDifference(Load(x))); }

  // Size 4 forward: x0 + x2 and x1 + x3 make outputs 0 and 1; t1 = x0 - x2 and
  // t2 = x1 - x3 make t1 + i t2 and t1 - i t2.
  static FFT_INLINE void Forward4(FftComplex* x) {
    const V a = Load(x), b = Load(x + 2);
    const V difference = Sub(a, b);
    const V t1 = _mm256_permute2f128_pd(difference, difference, 0x00);
    const V it2 = TimesI(_mm256_permute2f128_pd(difference, difference, 0x11));
    Store(x, HalvesSumDifference(Add(a, b)));
    Store(x + 2, Add(t1, _mm256_xor_pd(it2, _mm256_set_pd(-0.0, -0.0, 0.0, 0.0))));
  }

  // Size 4 inverse: s = [x0 + x1, x0 - x1], v = [x2 + x3, -i (x2 - x3)]; s + v, s - v.
  static FFT_INLINE void Inverse4(FftComplex* x) {
    const V s = HalvesSumDifference(Load(x));
    const V d = HalvesSumDifference(Load(x + 2));
    const V minusI = _mm256_xor_pd(Swap(d), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
    const V v = _mm256_blend_pd(d, minusI, 0xC);
    Store(x, Add(s, v));
    Store(x + 2, Sub(s, v));
  }
};

}  // namespace

const fftdetail::KernelSet* fftdetail::Avx2FmaKernels() {
  static const KernelSet set = fftkernels::MakeKernelSet<Avx2FmaOps>();
  return &set;
}

#pragma GCC pop_options

#else

const fftdetail::KernelSet* fftdetail::Avx2FmaKernels() { return nullptr; }

#endif
