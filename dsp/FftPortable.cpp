// The transform routines in plain C++: one complex value at a time, the reference every
// vectorised set is tested against and the set used where no other applies.
#include "dsp/FftKernels.h"

namespace {

// Turns scalar arithmetic into a complete routine set: MakeKernelSet is instantiated with this
// type, and PortableKernels hands out the result. The operations hold no state; values pass from a
// load through the arithmetic to a store. One V stands either for a complex value or for two
// neighbouring real samples, so a step must keep to the operations of one view.
struct PortableOps : fftkernels::NarrowLeaves<PortableOps> {
  static constexpr int kLanes = 1;
  struct V {
    double re, im;
  };
  struct W {
    double c, s;
  };

  static FFT_INLINE V Load(const FftComplex* p) { return V{p->re, p->im}; }
  static FFT_INLINE void Store(FftComplex* p, V v) { *p = FftComplex{v.re, v.im}; }
  static FFT_INLINE V Add(V a, V b) { return V{a.re + b.re, a.im + b.im}; }
  static FFT_INLINE V Sub(V a, V b) { return V{a.re - b.re, a.im - b.im}; }
  static FFT_INLINE V TimesI(V a) { return V{-a.im, a.re}; }
  static FFT_INLINE W Twiddles(const FftComplex* t) { return W{t->re, t->im}; }
  // Swapping the parts gives i times the conjugate, which turns w^k into w^(n/4 - k): (0.8, 0.6)
  // becomes (0.6, 0.8). A table ending at n/8 can thus serve angles up to a quarter turn.
  static FFT_INLINE W TwiddlesBack(const FftComplex* t) { return W{t->im, t->re}; }
  static FFT_INLINE W Constant(double c, double s) { return W{c, s}; }
  static FFT_INLINE V Rotate(V v, W w) { return V{v.re * w.c - v.im * w.s, v.im * w.c + v.re * w.s}; }
  static FFT_INLINE V RotateBack(V v, W w) { return V{v.re * w.c + v.im * w.s, v.im * w.c - v.re * w.s}; }
  static FFT_INLINE V Product(V a, V b) { return V{a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }

  // Real vectors: two consecutive samples in (re, im).
  static FFT_INLINE V LoadReal(const double* p) { return V{p[0], p[1]}; }
  static FFT_INLINE void StoreReal(double* p, V v) {
    p[0] = v.re;
    p[1] = v.im;
  }
  static FFT_INLINE void Interleave(V re, V im, V& lo, V& hi) {
    lo = V{re.re, im.re};
    hi = V{re.im, im.im};
  }
  static FFT_INLINE void Deinterleave(V lo, V hi, V& re, V& im) {
    re = V{lo.re, hi.re};
    im = V{lo.im, hi.im};
  }
  static FFT_INLINE V RealBroadcast(double x) { return V{x, x}; }
  static FFT_INLINE V RealMulAdd(V sum, V x, V t) { return V{sum.re + x.re * t.re, sum.im + x.im * t.im}; }
  static FFT_INLINE V RealMul(V a, V b) { return V{a.re * b.re, a.im * b.im}; }
  static FFT_INLINE V Cleaned(V v) { return V{fftdetail::CleanSample(v.re), fftdetail::CleanSample(v.im)}; }
  // A flag is 1.0 where a sample exceeded.
  static FFT_INLINE double Exceeds(double x, double t) { return (x < 0 ? -x : x) > t ? 1.0 : 0.0; }
  // Exceeds adds 0 or 1, so a hit is never cancelled by later samples; the flags must start at
  // zero. NaN fails the comparison and adds nothing.
  static FFT_INLINE V OrExceeding(V flags, V v, V t) {
    return V{flags.re + Exceeds(v.re, t.re), flags.im + Exceeds(v.im, t.im)};
  }
  static FFT_INLINE bool AnyExceeding(V flags) { return flags.re != 0.0 || flags.im != 0.0; }
};

}  // namespace

// Built on the first call and kept until the program ends; callers share it and must not free it.
const fftdetail::KernelSet* fftdetail::PortableKernels() {
  static const KernelSet set = fftkernels::MakeKernelSet<PortableOps>();
  return &set;
}
