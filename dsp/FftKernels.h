// The transform routines and the point-by-point products, written once over a small set
// of vector operations ("Ops") and compiled once per instruction set (FftPortable.cpp,
// FftSse2.cpp, FftAvx2.cpp). Everything here has internal linkage in each file that
// includes it, so code built for one instruction set never stands in for another's.
//
// An Ops type provides:
//   kLanes              complex values per vector V (1 or 2; the passes step k by kLanes)
//   Butterfly2, Forward4, Inverse4   the routines of sizes 2 and 4 (NarrowLeaves for one lane)
//   V Load(p), Store(p, v), Add, Sub, TimesI (i v)
//   W Twiddles(t)       w^k .. w^(k+kLanes-1) from consecutive table entries t[0..]
//   W TwiddlesBack(t)   w^(q-j-kLanes+1) .. w^(q-j) from the entries t[0..] of j.. (long pass)
//   W Constant(c, s)    the same twiddle in every lane
//   Rotate(v, w)        v w;   RotateBack(v, w)   v conj(w)
//   Product(a, b)       the complex product of two vectors of values
// and, for the real transforms, where a V also holds 2 x kLanes real values:
//   LoadReal(p), StoreReal(p, v)   2 x kLanes consecutive doubles
//   Interleave(re, im, lo, hi)     the complex values re[j] + i im[j], j = 0 .. 2 kLanes - 1,
//                                  lo the first kLanes of them, hi the others
//   Deinterleave(lo, hi, re, im)   the inverse of Interleave
//   RealBroadcast(x)               x in every sample of a real vector
//   RealMulAdd(sum, x, t)          sum + x t, sample by sample
//   RealMul(a, b)                  a b, sample by sample
//   Cleaned(v)                     v, with 0 for each sample that is not finite or whose
//                                  magnitude is below 2^-54
//   OrExceeding(flags, v, t)       flags, also marking the samples with |v| > t
//   AnyExceeding(flags)            whether any sample is marked
#pragma once

#include "dsp/Fft.h"
#include "dsp/FftTables.h"

#if defined(__GNUC__)
#define FFT_INLINE inline __attribute__((always_inline))
#else
#define FFT_INLINE inline
#endif

namespace {
namespace fftkernels {

constexpr double kSqrtHalf = 0.70710678118654752440;

// ---------------------------------------------------------------------------------
// Butterflies over the four quarters A, S, Q, R (q apart) of one sub-transform.

// Forward: A += Q, S += R, Q = (t1 + i t2) w^k, R = (t1 - i t2) w^-k. With kUnit (k = 0,
// w^0 = 1) w is not read and there is no multiplication.
template <class Ops, bool kUnit = false>
FFT_INLINE void ForwardButterfly(FftComplex* a, int q, typename Ops::W w) {
  using V = typename Ops::V;
  const V A = Ops::Load(a), S = Ops::Load(a + q), Q = Ops::Load(a + 2 * q), R = Ops::Load(a + 3 * q);
  const V t1 = Ops::Sub(A, Q);
  const V it2 = Ops::TimesI(Ops::Sub(S, R));
  Ops::Store(a, Ops::Add(A, Q));
  Ops::Store(a + q, Ops::Add(S, R));
  if constexpr (kUnit) {
    Ops::Store(a + 2 * q, Ops::Add(t1, it2));
    Ops::Store(a + 3 * q, Ops::Sub(t1, it2));
  } else {
    Ops::Store(a + 2 * q, Ops::Rotate(Ops::Add(t1, it2), w));
    Ops::Store(a + 3 * q, Ops::RotateBack(Ops::Sub(t1, it2), w));
  }
}

// Forward with Q = R = 0 (the second half of the block is zero and is not read): A and
// S stay, Q = (A + i S) w^k, R = (A - i S) w^-k.
template <class Ops>
FFT_INLINE void ForwardButterflyPadded(FftComplex* a, int q, typename Ops::W w, bool unit) {
  using V = typename Ops::V;
  const V A = Ops::Load(a), S = Ops::Load(a + q);
  const V iS = Ops::TimesI(S);
  const V sum = Ops::Add(A, iS), difference = Ops::Sub(A, iS);
  Ops::Store(a + 2 * q, unit ? sum : Ops::Rotate(sum, w));
  Ops::Store(a + 3 * q, unit ? difference : Ops::RotateBack(difference, w));
}

// Inverse: U = w^-k Q, V = w^k R; A, Q = A +- (U + V); S, R = S -+ i (U - V).
template <class Ops, bool kUnit = false>
FFT_INLINE void InverseButterfly(FftComplex* a, int q, typename Ops::W w) {
  using V = typename Ops::V;
  const V A = Ops::Load(a), S = Ops::Load(a + q);
  V U = Ops::Load(a + 2 * q), W = Ops::Load(a + 3 * q);
  if constexpr (!kUnit) {
    U = Ops::RotateBack(U, w);
    W = Ops::Rotate(W, w);
  }
  const V sum = Ops::Add(U, W);
  const V idif = Ops::TimesI(Ops::Sub(U, W));
  Ops::Store(a, Ops::Add(A, sum));
  Ops::Store(a + 2 * q, Ops::Sub(A, sum));
  Ops::Store(a + q, Ops::Sub(S, idif));
  Ops::Store(a + 3 * q, Ops::Add(S, idif));
}

// ---------------------------------------------------------------------------------
// Passes of size N. The short pass (N up to 512) reads w^k for every k of the quarter;
// the long pass reads w^0 .. w^(N/8) and gets the rest of the quarter by symmetry,
// w^(N/4 - j) = i conj(w^j), walking the table backwards. k = 0 is handled without a
// multiplication in one-lane code; wider vectors multiply it by the exact w^0 = 1.

// The kinds of pass.
constexpr int kForwardPass = 0;
constexpr int kInversePass = 1;
constexpr int kPaddedForwardPass = 2;  // forward, the second half of the block zero
constexpr int kInverseOverlapPass = 3;  // real inverse, its halves overlap-added (below)

template <class Ops, int N, int kKind, bool kUnit = false>
FFT_INLINE void PassButterfly(FftComplex* a, typename Ops::W w) {
  if constexpr (kKind == kPaddedForwardPass) {
    ForwardButterflyPadded<Ops>(a, N / 4, w, kUnit);
  } else if constexpr (kKind == kInversePass) {
    InverseButterfly<Ops, kUnit>(a, N / 4, w);
  } else {
    ForwardButterfly<Ops, kUnit>(a, N / 4, w);
  }
}

template <class Ops, int N, int kKind>
void Pass(FftComplex* x) {
  constexpr int q = N / 4;
  constexpr int L = Ops::kLanes;
  const FftComplex* t = fftdetail::Twiddles(N);
  if constexpr (!fftdetail::UsesLongPass(N)) {
    int k = 0;
    if constexpr (L == 1) {
      PassButterfly<Ops, N, kKind, true>(x, Ops::Constant(1.0, 0.0));
      k = 1;
    }
    for (; k < q; k += L) PassButterfly<Ops, N, kKind>(x + k, Ops::Twiddles(t + k));
  } else {
    constexpr int e = N / 8;
    // One-lane code walks j = 1 .. e - 1 both ways and takes k = 0 and k = e apart;
    // wider vectors walk k = 0 .. e - 1 forwards and k = q - 1 .. e backwards.
    constexpr int back = L == 1 ? 0 : 1;
    int j = 0;
    if constexpr (L == 1) {
      PassButterfly<Ops, N, kKind, true>(x, Ops::Constant(1.0, 0.0));
      j = 1;
    }
    for (; j < e; j += L) {
      PassButterfly<Ops, N, kKind>(x + j, Ops::Twiddles(t + j));
      PassButterfly<Ops, N, kKind>(x + q - (j + back) - (L - 1), Ops::TwiddlesBack(t + j + back));
    }
    if constexpr (L == 1) PassButterfly<Ops, N, kKind>(x + e, Ops::Constant(kSqrtHalf, kSqrtHalf));
  }
}

// ---------------------------------------------------------------------------------
// One routine per size and direction: the pass of size N, and the routines of N/2 on
// the first half and of N/4 on the third and fourth quarters (inverse: in reverse).

// Sizes 2 and 4 one value per vector; an Ops with wider vectors writes its own, so that
// every store and load of a size-8 routine covers whole vectors (a narrow store read back
// by a wide load stalls the processor).
template <class Ops>
struct NarrowLeaves {
  static FFT_INLINE void Butterfly2(FftComplex* x) {
    const auto a = Ops::Load(x), b = Ops::Load(x + 1);
    Ops::Store(x, Ops::Add(a, b));
    Ops::Store(x + 1, Ops::Sub(a, b));
  }
  static FFT_INLINE void Forward4(FftComplex* x) {
    ForwardButterfly<Ops, true>(x, 1, Ops::Constant(1.0, 0.0));
    Butterfly2(x);
  }
  static FFT_INLINE void Inverse4(FftComplex* x) {
    Butterfly2(x);
    InverseButterfly<Ops, true>(x, 1, Ops::Constant(1.0, 0.0));
  }
};

template <class Ops, int N>
struct Routine {
  static void Forward(FftComplex* x) {
    if constexpr (N == 2) {
      Ops::Butterfly2(x);
    } else if constexpr (N == 4) {
      Ops::Forward4(x);
    } else {
      Pass<Ops, N, kForwardPass>(x);
      Routine<Ops, N / 2>::Forward(x);
      Routine<Ops, N / 4>::Forward(x + N / 2);
      Routine<Ops, N / 4>::Forward(x + 3 * N / 4);
    }
  }

  // The forward transform of a block whose second half is zero (not read).
  static void ForwardPadded(FftComplex* x) {
    if constexpr (N <= 4) {
      for (int i = N / 2; i < N; ++i) x[i] = FftComplex{0.0, 0.0};
      Forward(x);
    } else {
      Pass<Ops, N, kPaddedForwardPass>(x);
      Routine<Ops, N / 2>::Forward(x);
      Routine<Ops, N / 4>::Forward(x + N / 2);
      Routine<Ops, N / 4>::Forward(x + 3 * N / 4);
    }
  }

  static void Inverse(FftComplex* x) {
    if constexpr (N == 2) {
      Ops::Butterfly2(x);
    } else if constexpr (N == 4) {
      Ops::Inverse4(x);
    } else {
      Routine<Ops, N / 2>::Inverse(x);
      Routine<Ops, N / 4>::Inverse(x + N / 2);
      Routine<Ops, N / 4>::Inverse(x + 3 * N / 4);
      Pass<Ops, N, kInversePass>(x);
    }
  }
};

// ---------------------------------------------------------------------------------
// Real transforms of N samples (N a power of two from 2). The forward transform runs the
// split-radix pass of size N on real samples: its first half, x[k] + x[k + N/2], stays
// real and is transformed the same way at size N/2; its third quarter,
// (x[k] - x[k + N/2] + i (x[k + N/4] - x[k + 3N/4])) w^k, is complex and goes through the
// complex transform of size N/4; its fourth quarter is the conjugate of the third and is
// not formed. The half spectrum (N/2 complex values) therefore holds, from the end: the
// quarter of size N (values N/4 .. N/2 - 1), that of the half-size transform (N/8 ..
// N/4 - 1), and so on down to value 1 (size 4); value 0 holds the real bins 0 and N/2
// as its real and imaginary parts. The inverse runs the same steps backwards: the
// conjugate fourth quarter is folded into the pass, so the quarter's inverse transform
// and the half's give the real samples. Neither direction scales (forward then inverse
// multiplies by N).
//
// The passes take 2 x kLanes values of k per step: the samples as real vectors, the
// quarter as kLanes complex values from each of two vectors.

// Twiddles w^kk .. w^(kk + kLanes - 1) of the pass of size N (short pass: every k of the
// quarter in the table; long pass: k beyond N/8 by symmetry, w^(N/4 - j) = i conj(w^j)).
template <class Ops, int N>
FFT_INLINE typename Ops::W RealPassTwiddles(const FftComplex* t, int kk) {
  if constexpr (fftdetail::UsesLongPass(N)) {
    if (kk >= N / 8) return Ops::TwiddlesBack(t + N / 4 - kk - (Ops::kLanes - 1));
  }
  return Ops::Twiddles(t + kk);
}

// Overlap-add (kInverseOverlapPass): the first half of the N samples goes to out plus
// the overlap, the second half becomes the overlap; x holds only the half-size inverse.
struct OverlapTarget {
  double* out;
  double* overlap;
};

template <class Ops, int N, int kKind>
FFT_INLINE void RealPassStep(double* x, FftComplex* z, int k, typename Ops::W w0, typename Ops::W w1,
                             OverlapTarget target) {
  using V = typename Ops::V;
  constexpr int q = N / 4;
  constexpr int L = Ops::kLanes;
  const V A = Ops::LoadReal(x + k), S = Ops::LoadReal(x + q + k);
  if constexpr (kKind == kInversePass || kKind == kInverseOverlapPass) {
    V re, im;
    Ops::Deinterleave(Ops::RotateBack(Ops::Load(z + k), w0), Ops::RotateBack(Ops::Load(z + k + L), w1), re, im);
    re = Ops::Add(re, re);
    im = Ops::Add(im, im);
    if constexpr (kKind == kInverseOverlapPass) {
      double* out = target.out;
      double* overlap = target.overlap;
      Ops::StoreReal(out + k, Ops::Add(Ops::Add(A, re), Ops::LoadReal(overlap + k)));
      Ops::StoreReal(out + q + k, Ops::Add(Ops::Add(S, im), Ops::LoadReal(overlap + q + k)));
      Ops::StoreReal(overlap + k, Ops::Sub(A, re));
      Ops::StoreReal(overlap + q + k, Ops::Sub(S, im));
    } else {
      Ops::StoreReal(x + k, Ops::Add(A, re));
      Ops::StoreReal(x + 2 * q + k, Ops::Sub(A, re));
      Ops::StoreReal(x + q + k, Ops::Add(S, im));
      Ops::StoreReal(x + 3 * q + k, Ops::Sub(S, im));
    }
  } else {
    V lo, hi;
    if constexpr (kKind == kPaddedForwardPass) {
      // The second half is zero: the first half stays as it is.
      Ops::Interleave(A, S, lo, hi);
    } else {
      const V Q = Ops::LoadReal(x + 2 * q + k), R = Ops::LoadReal(x + 3 * q + k);
      Ops::StoreReal(x + k, Ops::Add(A, Q));
      Ops::StoreReal(x + q + k, Ops::Add(S, R));
      Ops::Interleave(Ops::Sub(A, Q), Ops::Sub(S, R), lo, hi);
    }
    Ops::Store(z + k, Ops::Rotate(lo, w0));
    Ops::Store(z + k + L, Ops::Rotate(hi, w1));
  }
}

// One value of k at a time, in plain arithmetic: the passes too short for the vectors.
template <int N, int kKind>
FFT_INLINE void RealPassScalar(double* x, FftComplex* z, OverlapTarget target) {
  constexpr int q = N / 4;
  for (int k = 0; k < q; ++k) {
    const double c = k == 0 ? 1.0 : fftdetail::Twiddles(N)[k].re;
    const double s = k == 0 ? 0.0 : fftdetail::Twiddles(N)[k].im;
    const double A = x[k], S = x[q + k];
    if constexpr (kKind == kInversePass || kKind == kInverseOverlapPass) {
      // U = z conj(w)
      const double ur = z[k].re * c + z[k].im * s;
      const double ui = z[k].im * c - z[k].re * s;
      if constexpr (kKind == kInverseOverlapPass) {
        target.out[k] = (A + (ur + ur)) + target.overlap[k];
        target.out[q + k] = (S + (ui + ui)) + target.overlap[q + k];
        target.overlap[k] = A - (ur + ur);
        target.overlap[q + k] = S - (ui + ui);
      } else {
        x[k] = A + (ur + ur);
        x[2 * q + k] = A - (ur + ur);
        x[q + k] = S + (ui + ui);
        x[3 * q + k] = S - (ui + ui);
      }
    } else {
      double t1 = A, t2 = S;
      if constexpr (kKind == kForwardPass) {
        const double Q = x[2 * q + k], R = x[3 * q + k];
        x[k] = A + Q;
        x[q + k] = S + R;
        t1 = A - Q;
        t2 = S - R;
      }
      z[k] = FftComplex{t1 * c - t2 * s, t2 * c + t1 * s};
    }
  }
}

template <class Ops, int N, int kKind>
void RealPass(double* x, FftComplex* z, OverlapTarget target = OverlapTarget{nullptr, nullptr}) {
  constexpr int L = Ops::kLanes;
  constexpr int kStep = 2 * L;
  if constexpr (N / 4 < 2 * kStep) {
    RealPassScalar<N, kKind>(x, z, target);
  } else {
    const FftComplex* t = fftdetail::Twiddles(N);
    for (int k = 0; k < N / 4; k += kStep) {
      RealPassStep<Ops, N, kKind>(x, z, k, RealPassTwiddles<Ops, N>(t, k), RealPassTwiddles<Ops, N>(t, k + L),
                                  target);
    }
  }
}

template <class Ops, int N>
struct RealRoutine {
  // x: N samples, overwritten; z: N/2 values.
  static void Forward(double* x, FftComplex* z) {
    if constexpr (N == 2) {
      z[0] = FftComplex{x[0] + x[1], x[0] - x[1]};
    } else {
      RealPass<Ops, N, kForwardPass>(x, z + N / 4);
      if constexpr (N >= 8) Routine<Ops, N / 4>::Forward(z + N / 4);
      RealRoutine<Ops, N / 2>::Forward(x, z);
    }
  }

  // x: the first N/2 samples (the rest is taken as zero and not read), overwritten.
  static void ForwardPadded(double* x, FftComplex* z) {
    if constexpr (N == 2) {
      z[0] = FftComplex{x[0], x[0]};
    } else {
      RealPass<Ops, N, kPaddedForwardPass>(x, z + N / 4);
      if constexpr (N >= 8) Routine<Ops, N / 4>::Forward(z + N / 4);
      RealRoutine<Ops, N / 2>::Forward(x, z);
    }
  }

  // z: N/2 values, overwritten; x: N samples.
  static void Inverse(FftComplex* z, double* x) {
    if constexpr (N == 2) {
      x[0] = z[0].re + z[0].im;
      x[1] = z[0].re - z[0].im;
    } else {
      RealRoutine<Ops, N / 2>::Inverse(z, x);
      if constexpr (N >= 8) Routine<Ops, N / 4>::Inverse(z + N / 4);
      RealPass<Ops, N, kInversePass>(x, z + N / 4);
    }
  }

  // The inverse with overlap-add: out[i] = sample i + overlap[i] and overlap[i] = sample
  // N/2 + i, for i < N/2, the samples added exactly as Inverse leaves them. z: N/2 values,
  // overwritten; x: N/2 samples of work space.
  static void InverseOverlapAdd(FftComplex* z, double* x, double* out, double* overlap) {
    if constexpr (N == 2) {
      out[0] = (z[0].re + z[0].im) + overlap[0];
      overlap[0] = z[0].re - z[0].im;
    } else {
      RealRoutine<Ops, N / 2>::Inverse(z, x);
      if constexpr (N >= 8) Routine<Ops, N / 4>::Inverse(z + N / 4);
      RealPass<Ops, N, kInverseOverlapPass>(x, z + N / 4, OverlapTarget{out, overlap});
    }
  }
};

// ---------------------------------------------------------------------------------
// Point-by-point products, two values per step.

template <class Ops>
void MultiplyTo(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  constexpr int L = Ops::kLanes;
  for (int i = 0; i < count; i += 2) {
    for (int l = 0; l < 2; l += L) Ops::Store(dest + i + l, Ops::Product(Ops::Load(a + i + l), Ops::Load(b + i + l)));
  }
}

template <class Ops>
void MultiplyInPlace(FftComplex* a, const FftComplex* b, int count) {
  MultiplyTo<Ops>(a, a, b, count);
}

template <class Ops>
void MultiplyAccumulate(FftComplex* dest, const FftComplex* a, const FftComplex* b, int count) {
  constexpr int L = Ops::kLanes;
  for (int i = 0; i < count; i += 2) {
    for (int l = 0; l < 2; l += L) {
      Ops::Store(dest + i + l, Ops::Add(Ops::Load(dest + i + l), Ops::Product(Ops::Load(a + i + l), Ops::Load(b + i + l))));
    }
  }
}

// Sums of products: the sum is built in chunks small enough to stay in the first-level
// cache, each chunk taking the terms one after the other (two streams of products at a
// time rather than one per term), so every value gets the products in the order of the
// terms: the sums are those of MultiplyTo followed by MultiplyAccumulate per term.
template <class Ops>
void SumOfProducts(FftComplex* dest, const FftComplex* const* a, const FftComplex* const* b, int terms, int count,
                   bool accumulate) {
  using V = typename Ops::V;
  constexpr int L = Ops::kLanes;
  constexpr int kChunk = 256;  // values (4 KB)
  for (int start = 0; start < count; start += kChunk) {
    const int end = count - start < kChunk ? count : start + kChunk;
    const FftComplex* a0 = a[0];
    const FftComplex* b0 = b[0];
    for (int i = start; i < end; i += L) {
      const V first = Ops::Product(Ops::Load(a0 + i), Ops::Load(b0 + i));
      Ops::Store(dest + i, accumulate ? Ops::Add(Ops::Load(dest + i), first) : first);
    }
    for (int t = 1; t < terms; ++t) {
      const FftComplex* at = a[t];
      const FftComplex* bt = b[t];
      for (int i = start; i < end; i += L) {
        Ops::Store(dest + i, Ops::Add(Ops::Load(dest + i), Ops::Product(Ops::Load(at + i), Ops::Load(bt + i))));
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Direct convolution sums: out[j] = sum over k of taps[k] past[j + k], each sum in order
// of k. Eight vectors of outputs run side by side, enough independent additions to keep
// the arithmetic units busy through their latency.

template <class Ops>
void DirectSums(const double* taps, int length, const double* past, double* out, int n) {
  using V = typename Ops::V;
  constexpr int W = 2 * Ops::kLanes;
  constexpr int kGroup = 8;
  int j = 0;
  for (; j + kGroup * W <= n; j += kGroup * W) {
    V sum[kGroup];
    for (int g = 0; g < kGroup; ++g) sum[g] = Ops::RealBroadcast(0.0);
    for (int k = 0; k < length; ++k) {
      const V t = Ops::RealBroadcast(taps[k]);
      const double* x = past + j + k;
      for (int g = 0; g < kGroup; ++g) sum[g] = Ops::RealMulAdd(sum[g], Ops::LoadReal(x + g * W), t);
    }
    for (int g = 0; g < kGroup; ++g) Ops::StoreReal(out + j + g * W, sum[g]);
  }
  for (; j < n; ++j) {
    double sum = 0.0;
    for (int k = 0; k < length; ++k) sum += taps[k] * past[j + k];
    out[j] = sum;
  }
}

// ---------------------------------------------------------------------------------
// Samples entering the convolution engine: out[i] = in[i] scale, or 0 where that is not
// finite or below 2^-54 in magnitude, with the test whether any magnitude exceeds
// `threshold`: of the samples as given (kProbeInput; NaN never exceeds it) or of the values
// written. In place when in equals out.

template <class Ops, bool kProbeInput>
bool CleanCopy(const double* in, double* out, int n, double scale, double threshold) {
  using V = typename Ops::V;
  constexpr int W = 2 * Ops::kLanes;
  const V scales = Ops::RealBroadcast(scale), thresholds = Ops::RealBroadcast(threshold);
  V exceeded = Ops::RealBroadcast(0.0);
  int i = 0;
  for (; i + W <= n; i += W) {
    const V x = Ops::LoadReal(in + i);
    const V kept = Ops::Cleaned(Ops::RealMul(x, scales));
    Ops::StoreReal(out + i, kept);
    exceeded = Ops::OrExceeding(exceeded, kProbeInput ? x : kept, thresholds);
  }
  bool any = Ops::AnyExceeding(exceeded);
  for (; i < n; ++i) {
    const double kept = fftdetail::CleanSample(in[i] * scale);
    const double probe = kProbeInput ? in[i] : kept;
    any = any || (probe < 0 ? -probe : probe) > threshold;
    out[i] = kept;
  }
  return any;
}

// ---------------------------------------------------------------------------------
// The table of one instruction set.

template <class Ops, int N>
void FillRoutines(fftdetail::KernelSet& set) {
  set.forward[fftdetail::Log2(N)] = &Routine<Ops, N>::Forward;
  set.inverse[fftdetail::Log2(N)] = &Routine<Ops, N>::Inverse;
  set.forwardPadded[fftdetail::Log2(N)] = &Routine<Ops, N>::ForwardPadded;
  set.realForward[fftdetail::Log2(N)] = &RealRoutine<Ops, N>::Forward;
  set.realForwardPadded[fftdetail::Log2(N)] = &RealRoutine<Ops, N>::ForwardPadded;
  set.realInverse[fftdetail::Log2(N)] = &RealRoutine<Ops, N>::Inverse;
  set.realInverseOverlapAdd[fftdetail::Log2(N)] = &RealRoutine<Ops, N>::InverseOverlapAdd;
  if constexpr (N < kFftMaxSize) FillRoutines<Ops, 2 * N>(set);
}

template <class Ops>
fftdetail::KernelSet MakeKernelSet() {
  fftdetail::KernelSet set{};
  FillRoutines<Ops, kFftMinSize>(set);
  set.multiplyTo = &MultiplyTo<Ops>;
  set.multiplyInPlace = &MultiplyInPlace<Ops>;
  set.multiplyAccumulate = &MultiplyAccumulate<Ops>;
  set.sumOfProducts = &SumOfProducts<Ops>;
  set.directSums = &DirectSums<Ops>;
  set.cleanCopy[0] = &CleanCopy<Ops, false>;
  set.cleanCopy[1] = &CleanCopy<Ops, true>;
  return set;
}

}  // namespace fftkernels
}  // namespace
