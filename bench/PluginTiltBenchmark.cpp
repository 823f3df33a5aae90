// Speed of the tilt filters: the FIR tilt filter per length and mode (per-block design and
// convolution apart), a static-impulse FFTW convolution and a direct-form convolution of
// the same length beside it, the worst host call against a 512-frame budget, and the IIR
// tilt bank beside one plain biquad.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchNoise.h"
#include "plugin/filters/BiquadStage.h"
#include "plugin/filters/MultiModeFilter.h"
#include "plugin/filters/TiltFirFilter.h"

#ifdef BENCH_TILT_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// The sample rate turns a frame count into a time budget below, and the 512-frame block sets both
// the size of a host call and the block the per-sample filters run on.
constexpr double kFs = 48000.0;
constexpr int kHostBlock = 512;

using benchnoise::Noise;

// Time per stereo sample (shown with its unit prefix, e.g. 91.8n for 91.8 ns), from the
// samples one iteration handles.
void ReportPerSample(benchmark::State& state, int samplesPerIteration) {
  // An iteration's count is in frames, so one left and right pair is one item and the figure
  // covers the work of both channels.
  state.SetItemsProcessed(state.iterations() * samplesPerIteration);
  // kIsRate divides the frame total by the elapsed time and kInvert turns that into seconds per
  // frame: 1000 iterations of 512 frames in 51.2 ms report 100n.
  state.counters["per_stereo_sample"] =
      benchmark::Counter(static_cast<double>(samplesPerIteration) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Five lengths doubling from 256 to 4096, each with the second argument 0 and then 1, make ten
// runs. That argument becomes the minimumPhase flag of the filter's design.
void LengthsAndModes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"N", "NP"});
  for (int n = 256; n <= 4096; n *= 2) {
    b->Args({n, 0});
    b->Args({n, 1});
  }
}

void Lengths(benchmark::internal::Benchmark* b) {
  b->ArgNames({"N"});
  for (int n = 256; n <= 4096; n *= 2) b->Arg(n);
}

// A designed filter with one block of noise per channel. The vectors are declared before inputs
// and outputs because members are initialised in declaration order and the pointer arrays take the
// vectors' data. A copied fixture would still point into the original's buffers.
struct FirFixture {
  TiltFirFilter filter;
  std::vector<double> in0, in1, out0, out1;
  const double* inputs[2];
  double* outputs[2];

  FirFixture(int n, bool minimumPhase)
      : in0(Noise(n, 1)),
        in1(Noise(n, 2)),
        out0(n),
        out1(n),
        inputs{in0.data(), in1.data()},
        outputs{out0.data(), out1.data()} {
    filter.Design(kFs, n, minimumPhase);
    filter.SetSlope(4.5);
    filter.SetCenterFrequency(1000.0);
  }
};

void BM_FirTiltProcessBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FirFixture f(n, state.range(1) != 0);
  for (auto _ : state) {
    f.filter.ProcessBlock(f.inputs, f.outputs, n);
    // Marks the output as used, so the compiler cannot drop the work that produces it.
    benchmark::DoNotOptimize(f.out0.data());
  }
  ReportPerSample(state, n);
}
BENCHMARK(BM_FirTiltProcessBlock)->Apply(LengthsAndModes);

// No audio passes through here. The time is still divided by n frames, which puts the result on
// the same scale as the full block and the convolution alone.
void BM_FirTiltDesignOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FirFixture f(n, state.range(1) != 0);
  for (auto _ : state) {
    f.filter.DesignImpulses();
    benchmark::DoNotOptimize(f.filter.GetCurrentImpulse(0));
  }
  ReportPerSample(state, n);
}
BENCHMARK(BM_FirTiltDesignOnly)->Apply(LengthsAndModes);

void BM_FirTiltConvolveOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FirFixture f(n, state.range(1) != 0);
  // The impulses are designed once before timing starts, so the loop measures convolution with a
  // fixed pair.
  f.filter.DesignImpulses();
  for (auto _ : state) {
    f.filter.ConvolveBlock(f.inputs, f.outputs, n);
    benchmark::DoNotOptimize(f.out0.data());
  }
  ReportPerSample(state, n);
}
BENCHMARK(BM_FirTiltConvolveOnly)->Apply(LengthsAndModes);

// One host call of 512 frames through the owner's block exchange; the worst call (the one
// that runs a block design and convolution) against the 512-frame budget at 48 kHz.
void BM_FirTiltWorstHostCall(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TiltFirFilter filter;
  filter.Design(kFs, n, state.range(1) != 0);
  filter.SetSlope(4.5);
  const std::vector<double> in0 = Noise(kHostBlock, 3), in1 = Noise(kHostBlock, 4);
  std::vector<double> out0(kHostBlock), out1(kHostBlock);
  double worst = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A host call need not match the filter length: 4096 frames take eight calls to arrive, while
    // one call carries two blocks of 256. An average over calls would hide such bursts, hence the
    // separate worst time.
    for (int i = 0; i < kHostBlock; ++i) filter.ExchangeSample(in0[i], in1[i], out0[i], out1[i]);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    worst = std::max(worst, took.count());
    benchmark::DoNotOptimize(out0.data());
  }
  // 512 / 48000 * 1e6 gives about 10667 microseconds, so a worst call of 1067 microseconds would
  // be a share of about 0.1.
  const double budget = kHostBlock / kFs * 1e6;
  state.counters["worst_call_us"] = worst;
  state.counters["budget_us"] = budget;
  state.counters["worst_share_of_budget"] = worst / budget;
  ReportPerSample(state, kHostBlock);
}
BENCHMARK(BM_FirTiltWorstHostCall)->Apply(LengthsAndModes);

// Direct-form FIR of the same length: 2N multiply-adds per stereo sample.
void BM_DirectFormConvolution(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> taps = Noise(n, 5);
  std::vector<double> history0(2 * n, 0.0), history1(2 * n, 0.0);
  const std::vector<double> in0 = Noise(n, 1), in1 = Noise(n, 2);
  std::vector<double> out0(n), out1(n);
  for (auto _ : state) {
    // The history holds the previous block, then this one; output i sums taps over it.
    std::copy(history0.begin() + n, history0.end(), history0.begin());
    std::copy(history1.begin() + n, history1.end(), history1.begin());
    // The new block goes in only after the upper half has moved down, otherwise the previous
    // block's samples would be lost.
    std::copy(in0.begin(), in0.end(), history0.begin() + n);
    std::copy(in1.begin(), in1.end(), history1.begin() + n);
    for (int i = 0; i < n; ++i) {
      // Points at the current sample, from which the taps reach backwards. With n = 256 and i = 0
      // that is index 256, and the last tap reads index 1, so the reads stay inside the 2n
      // samples.
      const double* x0 = history0.data() + n + i;
      const double* x1 = history1.data() + n + i;
      double y0 = 0.0, y1 = 0.0;
      for (int k = 0; k < n; ++k) {
        y0 += taps[k] * x0[-k];
        y1 += taps[k] * x1[-k];
      }
      out0[i] = y0;
      out1[i] = y1;
    }
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  state.counters["macs_per_stereo_sample"] = 2.0 * n;
  ReportPerSample(state, n);
}
BENCHMARK(BM_DirectFormConvolution)->Apply(Lengths);

#ifdef BENCH_TILT_HAVE_FFTW
// Overlap-add with one real FFT of size 2N per channel and block, against a fixed impulse.
class FftwConvolution {
 public:
  explicit FftwConvolution(int n) : mN(n) {
    mTime = static_cast<double*>(fftw_malloc(sizeof(double) * 2 * n));
    // A real transform of 2n points has n + 1 distinct bins, from zero frequency up to and
    // including half the sample rate.
    mSpectrum = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n + 1)));
    // Planning with FFTW_MEASURE overwrites both arrays, so the plans are made before any data
    // goes in. They stay bound to these two buffers, which must outlive them.
    mForward = fftw_plan_dft_r2c_1d(2 * n, mTime, mSpectrum, FFTW_MEASURE);
    mInverse = fftw_plan_dft_c2r_1d(2 * n, mSpectrum, mTime, FFTW_MEASURE);
    for (int c = 0; c < 2; ++c) {
      const std::vector<double> taps = Noise(n, 7 + c);
      std::fill(mTime, mTime + 2 * n, 0.0);
      std::copy(taps.begin(), taps.end(), mTime);
      fftw_execute(mForward);
      mImpulse[c].resize(n + 1);
      // FFTW's inverse is unnormalised and returns 2n times the signal. Dividing the impulse's
      // bins here, by 512 for n = 256, spares each block a scaling pass.
      for (int k = 0; k <= n; ++k) mImpulse[c][k] = {mSpectrum[k][0] / (2 * n), mSpectrum[k][1] / (2 * n)};
      mOverlap[c].assign(n, 0.0);
    }
  }
  ~FftwConvolution() {
    fftw_destroy_plan(mForward);
    fftw_destroy_plan(mInverse);
    fftw_free(mTime);
    fftw_free(mSpectrum);
  }
  // A copy would hold the same plans and buffers and release them a second time.
  FftwConvolution(const FftwConvolution&) = delete;
  FftwConvolution& operator=(const FftwConvolution&) = delete;

  // Takes exactly mN frames, and each channel's blocks must come in order because its tail carries
  // over. Both channels share the work buffers, so calls cannot overlap.
  void Process(int channel, const double* in, double* out) {
    std::copy(in, in + mN, mTime);
    // The previous inverse left its result in this half. Zeros give the convolution room for its
    // 2n - 1 output samples, which would otherwise wrap round onto the start.
    std::fill(mTime + mN, mTime + 2 * mN, 0.0);
    fftw_execute(mForward);
    const std::vector<Bin>& h = mImpulse[channel];
    for (int k = 0; k <= mN; ++k) {
      // Both parts are computed before either is stored, since each needs the bin's old values.
      const double re = mSpectrum[k][0] * h[k].re - mSpectrum[k][1] * h[k].im;
      const double im = mSpectrum[k][0] * h[k].im + mSpectrum[k][1] * h[k].re;
      mSpectrum[k][0] = re;
      mSpectrum[k][1] = im;
    }
    fftw_execute(mInverse);
    std::vector<double>& overlap = mOverlap[channel];
    for (int i = 0; i < mN; ++i) {
      // The tail of the last block is added before the next line replaces it with this block's
      // second half.
      out[i] = mTime[i] + overlap[i];
      overlap[i] = mTime[mN + i];
    }
  }

 private:
  struct Bin {
    double re, im;
  };
  int mN;
  double* mTime;
  fftw_complex* mSpectrum;
  fftw_plan mForward, mInverse;
  std::vector<Bin> mImpulse[2];
  std::vector<double> mOverlap[2];
};

void BM_FftwStaticConvolution(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Planning and the impulse transforms happen here, outside the timed loop.
  FftwConvolution convolution(n);
  const std::vector<double> in0 = Noise(n, 1), in1 = Noise(n, 2);
  std::vector<double> out0(n), out1(n);
  for (auto _ : state) {
    convolution.Process(0, in0.data(), out0.data());
    convolution.Process(1, in1.data(), out1.data());
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  ReportPerSample(state, n);
}
BENCHMARK(BM_FftwStaticConvolution)->Apply(Lengths);
#endif

// The ZD path: both channels' tilt banks per stereo sample.
void BM_ZdTiltBank(benchmark::State& state) {
  // Each channel has its own filter with identical settings, so one reported sample is two equal
  // runs.
  MultiModeFilter left, right;
  for (MultiModeFilter* f : {&left, &right}) {
    f->ClearSelection();
    f->Reset();
    f->Configure(MultiModeFilter::kTiltType, 1000.0, 4.5 * 2.5, 0.7, 0, kFs, false, false);
  }
  const std::vector<double> in0 = Noise(kHostBlock, 1), in1 = Noise(kHostBlock, 2);
  std::vector<double> out0(kHostBlock), out1(kHostBlock);
  for (auto _ : state) {
    for (int i = 0; i < kHostBlock; ++i) {
      out0[i] = left.ProcessSample(in0[i]);
      out1[i] = right.ProcessSample(in1[i]);
    }
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  ReportPerSample(state, kHostBlock);
}
BENCHMARK(BM_ZdTiltBank);

// One plain biquad per channel, for scale.
void BM_ZdPlainBiquad(benchmark::State& state) {
  BiquadStage left, right;
  // Coefficients are designed ahead of the loop, which leaves only the per-sample work in the
  // timing.
  left.Design(kBiquadHighShelf, 1000.0, 6.0, 0.36, kFs);
  right.Design(kBiquadHighShelf, 1000.0, 6.0, 0.36, kFs);
  const std::vector<double> in0 = Noise(kHostBlock, 1), in1 = Noise(kHostBlock, 2);
  std::vector<double> out0(kHostBlock), out1(kHostBlock);
  for (auto _ : state) {
    for (int i = 0; i < kHostBlock; ++i) {
      out0[i] = left.Tick(in0[i]);
      out1[i] = right.Tick(in1[i]);
    }
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  ReportPerSample(state, kHostBlock);
}
BENCHMARK(BM_ZdPlainBiquad);

}  // namespace
