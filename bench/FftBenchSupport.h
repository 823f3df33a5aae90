// Repeated in-place transforms for the FFT benchmarks, timed alike for every
// implementation.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/Fft.h"

#if BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace fftbench {

// In-place repeated transforms grow the values; the buffer is refreshed this often so
// they stay finite (the copy is timed alike for every implementation).
constexpr int kRefreshInterval = 32;

// A fixed formula with no random source, so every implementation transforms the same values, each
// part within [-1, 1].
inline std::vector<FftComplex> Signal(int n) {
  std::vector<FftComplex> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = FftComplex{std::sin(0.37 * i), std::cos(1.13 * i)};
  return x;
}

template <typename TransformFn>
void RunTransforms(benchmark::State& state, FftComplex* buffer, const std::vector<FftComplex>& pristine,
                   TransformFn transform) {
  const size_t bytes = pristine.size() * sizeof(FftComplex);
  int sinceRefresh = 0;
  for (auto _ : state) {
    // The counter rises before the test, so the first copy precedes the 32nd transform and at most
    // 32 run between copies. An unscaled transform grows a value at most n times: for n = 32768
    // that is 2^15 per call, or 2^480 over 32 calls, well inside a double's range of about 2^1024.
    if (++sinceRefresh == kRefreshInterval) {
      std::memcpy(static_cast<void*>(buffer), pristine.data(), bytes);
      sinceRefresh = 0;
    }
    transform();
    // These two make the compiler treat the buffer as read and memory as changed, so the
    // transform's writes can't be dropped as unused.
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  // An item is one complex point, so the reported rate can be compared across sizes.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pristine.size()));
}

inline void BenchLibrary(benchmark::State& state, int n, bool inverse) {
  // Run ahead of the timing loop, so any setup cost stays out of the result.
  FftInit();
  const std::vector<FftComplex> pristine = Signal(n);
  std::vector<FftComplex> buffer = pristine;
  RunTransforms(state, buffer.data(), pristine, [&] { FftTransform(buffer.data(), n, inverse ? 1 : 0); });
}

#if BENCH_HAVE_FFTW
inline void BenchFftw(benchmark::State& state, int n, bool inverse) {
  fftw_complex* data = fftw_alloc_complex(static_cast<size_t>(n));
  // Planning with FFTW_MEASURE overwrites the arrays, so the signal may only be copied in after
  // this call. The plan is in place: data is both input and output.
  const fftw_plan plan = fftw_plan_dft_1d(n, data, data, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<FftComplex> pristine = Signal(n);
  // Relies on FftComplex having the layout of fftw_complex, two doubles with the real part first.
  FftComplex* buffer = reinterpret_cast<FftComplex*>(data);
  std::memcpy(static_cast<void*>(buffer), pristine.data(), pristine.size() * sizeof(FftComplex));
  RunTransforms(state, buffer, pristine, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(data);
}
#endif

// Real transforms, timed with the copy of their input that every call needs (ours uses
// its input as work space; FFTW's inverse destroys its input too), alike on both sides.
inline std::vector<double> RealSignal(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(0.37 * i) + 0.5 * std::cos(1.13 * i);
  return x;
}

// There is no refresh counter as in RunTransforms: the callable restores its own input on every
// call, so values can't build up.
template <typename TransformFn>
void RunRealTransforms(benchmark::State& state, int n, TransformFn transform) {
  for (auto _ : state) {
    transform();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

inline void BenchLibraryReal(benchmark::State& state, int n, bool inverse) {
  FftInit();
  const std::vector<double> signal = RealSignal(n);
  std::vector<double> work = signal;
  // The library's half spectrum takes n / 2 entries where FFTW's takes n / 2 + 1, so the timed
  // spectrum copy is one element shorter here.
  std::vector<FftComplex> spectrum(static_cast<size_t>(n / 2)), pristine(static_cast<size_t>(n / 2));
  // Gives the inverse a genuine spectrum to start from. It may spoil work, which the forward loop
  // refills from signal and the inverse loop only writes as output.
  FftRealForward(work.data(), pristine.data(), n);
  const size_t spectrumBytes = pristine.size() * sizeof(FftComplex);
  if (inverse) {
    RunRealTransforms(state, n, [&] {
      std::memcpy(static_cast<void*>(spectrum.data()), pristine.data(), spectrumBytes);
      FftRealInverse(spectrum.data(), work.data(), n);
      benchmark::DoNotOptimize(work.data());
    });
  } else {
    RunRealTransforms(state, n, [&] {
      std::memcpy(work.data(), signal.data(), signal.size() * sizeof(double));
      FftRealForward(work.data(), spectrum.data(), n);
      benchmark::DoNotOptimize(spectrum.data());
    });
  }
}

#if BENCH_HAVE_FFTW
inline void BenchFftwReal(benchmark::State& state, int n, bool inverse) {
  double* real = fftw_alloc_real(static_cast<size_t>(n));
  fftw_complex* spectrum = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
  // Planned before either array is filled, because FFTW_MEASURE overwrites both.
  const fftw_plan plan = inverse ? fftw_plan_dft_c2r_1d(n, spectrum, real, FFTW_MEASURE)
                                 : fftw_plan_dft_r2c_1d(n, real, spectrum, FFTW_MEASURE);
  const std::vector<double> signal = RealSignal(n);
  std::memcpy(real, signal.data(), signal.size() * sizeof(double));
  // FFTW_ESTIMATE leaves the arrays untouched while planning, so the signal just copied into real
  // survives; an FFTW_MEASURE plan here would destroy it.
  const fftw_plan forward = fftw_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
  fftw_execute(forward);
  fftw_destroy_plan(forward);
  std::vector<fftw_complex> pristine(static_cast<size_t>(n / 2 + 1));
  std::memcpy(pristine.data(), spectrum, pristine.size() * sizeof(fftw_complex));
  if (inverse) {
    RunRealTransforms(state, n, [&] {
      // Needed on every call, since the c2r transform destroys its input.
      std::memcpy(spectrum, pristine.data(), pristine.size() * sizeof(fftw_complex));
      fftw_execute(plan);
      benchmark::DoNotOptimize(real);
    });
  } else {
    RunRealTransforms(state, n, [&] {
      // An out-of-place r2c transform keeps its input by default; the copy is here to match the
      // one timed on the library's side.
      std::memcpy(real, signal.data(), signal.size() * sizeof(double));
      fftw_execute(plan);
      benchmark::DoNotOptimize(spectrum);
    });
  }
  // The plan refers to both arrays, so it goes before they are freed.
  fftw_destroy_plan(plan);
  fftw_free(real);
  fftw_free(spectrum);
}
#endif

}  // namespace fftbench
