// One complex value (or two doubles) per two-lane vector, for the FFT and the
// convolution engine. Lane by lane the arithmetic is the plain scalar arithmetic (no
// fused operations, no reordering), so results do not depend on it.
#pragma once

#include "dsp/Fft.h"

#if !defined(__GNUC__)
#error "The FFT uses GCC vector extensions (GCC, MinGW GCC or Clang)."
#endif

namespace fftpair {

typedef double Pair __attribute__((vector_size(16), aligned(8)));

inline Pair Load(const void* p) {
  Pair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(void* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }

inline Pair Swap(Pair v) { return Pair{v[1], v[0]}; }

// i * v
inline Pair TimesI(Pair v) { return Swap(v) * Pair{-1.0, 1.0}; }

// v * (c + i s) and v * (c - i s)
inline Pair Rotate(Pair v, double c, double s) { return v * Pair{c, c} + Swap(v) * Pair{-s, s}; }
inline Pair RotateBack(Pair v, double c, double s) { return v * Pair{c, c} + Swap(v) * Pair{s, -s}; }

// a * b
inline Pair Product(const FftComplex* a, const FftComplex* b) {
  const Pair x = Load(a);
  return x * Pair{b->re, b->re} + Swap(x) * Pair{-b->im, b->im};
}

}  // namespace fftpair
