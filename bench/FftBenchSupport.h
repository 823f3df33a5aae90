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
    if (++sinceRefresh == kRefreshInterval) {
      std::memcpy(static_cast<void*>(buffer), pristine.data(), bytes);
      sinceRefresh = 0;
    }
    transform();
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pristine.size()));
}

inline void BenchLibrary(benchmark::State& state, int n, bool inverse) {
  FftInit();
  const std::vector<FftComplex> pristine = Signal(n);
  std::vector<FftComplex> buffer = pristine;
  RunTransforms(state, buffer.data(), pristine, [&] { FftTransform(buffer.data(), n, inverse ? 1 : 0); });
}

#if BENCH_HAVE_FFTW
inline void BenchFftw(benchmark::State& state, int n, bool inverse) {
  fftw_complex* data = fftw_alloc_complex(static_cast<size_t>(n));
  const fftw_plan plan = fftw_plan_dft_1d(n, data, data, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<FftComplex> pristine = Signal(n);
  FftComplex* buffer = reinterpret_cast<FftComplex*>(data);
  std::memcpy(static_cast<void*>(buffer), pristine.data(), pristine.size() * sizeof(FftComplex));
  RunTransforms(state, buffer, pristine, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(data);
}
#endif

}  // namespace fftbench
