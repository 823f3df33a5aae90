// Convolution engine speed, stereo, against a uniformly partitioned overlap-save
// convolver built on FFTW's real transforms with the same impulse and block size.
// Counters: "per_sample" is the time per sample of one channel pair; "worst_block" is the
// slowest single block divided by that block's real-time budget at 48 kHz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/MultiStageConvolver.h"

#if BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kChannels = 2;
constexpr int kWarmUpBlocks = 8;
constexpr int kCheckBlocks = 6;

using Clock = std::chrono::steady_clock;

std::vector<double> Taps(int length, unsigned seed) {
  std::vector<double> taps(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    taps[static_cast<size_t>(i)] = std::sin(0.7 * i + seed) * std::exp(-4.0 * i / length);
  }
  return taps;
}

struct Setup {
  int taps;
  int block;
  bool update;  // a fresh impulse before every block, as the plug-in does
  bool plugin;  // plug-in plan (known block 4N, allowance 1), else allowance 0
};

// Two impulse pairs to alternate between when updating.
struct Impulses {
  explicit Impulses(int taps) {
    for (unsigned k = 0; k < 2; ++k) pairs[k] = {Taps(taps, 1 + 2 * k), Taps(taps, 2 + 2 * k)};
  }
  std::vector<std::vector<double>> pairs[2];
};

std::vector<std::vector<double>> Input(int length) {
  std::vector<std::vector<double>> input(kChannels, std::vector<double>(static_cast<size_t>(length)));
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < length; ++i) input[static_cast<size_t>(c)][static_cast<size_t>(i)] = std::sin(0.01 * i * (c + 1)) + 0.1 * std::cos(1.7 * i);
  }
  return input;
}

class EngineRunner {
 public:
  EngineRunner(const Setup& setup, const Impulses& impulses) : mSetup(setup), mImpulses(impulses) {
    mImpulse.SetChannelCount(kChannels);
    mImpulse.SetLength(setup.taps);
    Load(0);
    if (setup.plugin) {
      mEngine.SetImpulse(mImpulse, 0, 4 * setup.taps, 0, 0, 1, true);
    } else {
      mEngine.SetImpulse(mImpulse, 0, 0, 0, 0, 0, true);
    }
  }

  // Convolves one block; returns the samples written to each output.
  int Process(const double* const* input, double* const* output, int block) {
    if (mSetup.update) {
      Load(++mCount % 2);
      if (mSetup.plugin) {
        mEngine.UpdateImpulse(mImpulse, 0, 4 * mSetup.taps, 0, 0, 1, true);
      } else {
        mEngine.UpdateImpulse(mImpulse, 0, 0, 0, 0, 0, true);
      }
    }
    mEngine.AddInput(input, block, kChannels);
    const int ready = mEngine.Available(block, true);
    const double* const* out = mEngine.OutputChannels();
    for (int c = 0; c < kChannels; ++c) std::memcpy(output[c], out[c], static_cast<size_t>(ready) * sizeof(double));
    mEngine.Consume(ready);
    return ready;
  }

 private:
  void Load(int which) {
    for (int c = 0; c < kChannels; ++c) {
      const std::vector<double>& taps = mImpulses.pairs[which][static_cast<size_t>(c)];
      std::copy(taps.begin(), taps.end(), mImpulse.GetChannel(c));
    }
  }

  Setup mSetup;
  const Impulses& mImpulses;
  ImpulseResponse mImpulse;
  MultiStageConvolver mEngine;
  int mCount = 0;
};

#if BENCH_HAVE_FFTW
// Uniformly partitioned overlap-save: partitions of one block, FFT size two blocks,
// a frequency-domain delay line per channel.
class FftwRunner {
 public:
  FftwRunner(const Setup& setup, const Impulses& impulses)
      : mSetup(setup),
        mImpulses(impulses),
        mBlock(setup.block),
        mSize(2 * setup.block),
        mBins(setup.block + 1),
        // Each spectrum starts as aligned as the planned arrays, for new-array execution.
        mStride((setup.block + 1 + 7) / 8 * 8),
        mPartitions((setup.taps + setup.block - 1) / setup.block) {
    mTime = fftw_alloc_real(static_cast<size_t>(mSize));
    mSpectrum = fftw_alloc_complex(static_cast<size_t>(mBins));
    mForward = fftw_plan_dft_r2c_1d(mSize, mTime, mSpectrum, FFTW_MEASURE);
    mBackward = fftw_plan_dft_c2r_1d(mSize, mSpectrum, mTime, FFTW_MEASURE);
    for (int c = 0; c < kChannels; ++c) {
      mFilter[c] = fftw_alloc_complex(static_cast<size_t>(mPartitions * mStride));
      mDelayLine[c] = fftw_alloc_complex(static_cast<size_t>(mPartitions * mStride));
      mWindow[c] = fftw_alloc_real(static_cast<size_t>(mSize));
      std::memset(mDelayLine[c], 0, sizeof(fftw_complex) * static_cast<size_t>(mPartitions * mStride));
      std::memset(mWindow[c], 0, sizeof(double) * static_cast<size_t>(mSize));
    }
    Load(0);
  }

  ~FftwRunner() {
    for (int c = 0; c < kChannels; ++c) {
      fftw_free(mFilter[c]);
      fftw_free(mDelayLine[c]);
      fftw_free(mWindow[c]);
    }
    fftw_destroy_plan(mForward);
    fftw_destroy_plan(mBackward);
    fftw_free(mTime);
    fftw_free(mSpectrum);
  }

  int Process(const double* const* input, double* const* output, int block) {
    if (mSetup.update) Load(++mCount % 2);
    for (int c = 0; c < kChannels; ++c) ProcessChannel(c, input[c], output[c]);
    mPosition = (mPosition + 1) % mPartitions;
    return block;
  }

 private:
  void Load(int which) {
    const double scale = 1.0 / mSize;
    for (int c = 0; c < kChannels; ++c) {
      const std::vector<double>& taps = mImpulses.pairs[which][static_cast<size_t>(c)];
      for (int k = 0; k < mPartitions; ++k) {
        std::fill(mTime, mTime + mSize, 0.0);
        const int count = std::min(mBlock, static_cast<int>(taps.size()) - k * mBlock);
        for (int i = 0; i < count; ++i) mTime[i] = taps[static_cast<size_t>(k * mBlock + i)] * scale;
        fftw_execute_dft_r2c(mForward, mTime, mFilter[c] + k * mStride);
      }
    }
  }

  void ProcessChannel(int c, const double* input, double* output) {
    double* window = mWindow[c];
    std::memmove(window, window + mBlock, sizeof(double) * static_cast<size_t>(mBlock));
    std::memcpy(window + mBlock, input, sizeof(double) * static_cast<size_t>(mBlock));
    std::memcpy(mTime, window, sizeof(double) * static_cast<size_t>(mSize));
    fftw_execute_dft_r2c(mForward, mTime, mDelayLine[c] + mPosition * mStride);
    std::memset(mSpectrum, 0, sizeof(fftw_complex) * static_cast<size_t>(mBins));
    for (int k = 0; k < mPartitions; ++k) {
      const fftw_complex* x = mDelayLine[c] + ((mPosition - k + mPartitions) % mPartitions) * mStride;
      const fftw_complex* h = mFilter[c] + k * mStride;
      for (int i = 0; i < mBins; ++i) {
        mSpectrum[i][0] += x[i][0] * h[i][0] - x[i][1] * h[i][1];
        mSpectrum[i][1] += x[i][0] * h[i][1] + x[i][1] * h[i][0];
      }
    }
    fftw_execute(mBackward);
    std::memcpy(output, mTime + mBlock, sizeof(double) * static_cast<size_t>(mBlock));
  }

  Setup mSetup;
  const Impulses& mImpulses;
  int mBlock, mSize, mBins, mStride, mPartitions;
  int mPosition = 0;
  int mCount = 0;
  double* mTime;
  fftw_complex* mSpectrum;
  fftw_plan mForward, mBackward;
  fftw_complex* mFilter[kChannels];
  fftw_complex* mDelayLine[kChannels];
  double* mWindow[kChannels];
};
#endif

template <typename Runner>
void BenchConvolver(benchmark::State& state, Setup setup) {
  const Impulses impulses(setup.taps);
  Runner runner(setup, impulses);
  // A long loop of input blocks, played over and over.
  const int blocksInLoop = 16;
  const std::vector<std::vector<double>> input = Input(blocksInLoop * setup.block);
  std::vector<std::vector<double>> output(kChannels, std::vector<double>(static_cast<size_t>(setup.block)));
  double* out[kChannels] = {output[0].data(), output[1].data()};
  int next = 0;
  auto step = [&] {
    const double* in[kChannels] = {input[0].data() + next * setup.block, input[1].data() + next * setup.block};
    next = (next + 1) % blocksInLoop;
    return runner.Process(in, out, setup.block);
  };
  for (int i = 0; i < kWarmUpBlocks; ++i) step();

  double worst = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int ready = step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    worst = std::max(worst, seconds);
    benchmark::DoNotOptimize(ready);
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(state.iterations()) * setup.block;
  state.counters["per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["worst_block"] = worst / (setup.block / kSampleRate);
}

#if BENCH_HAVE_FFTW
// Both convolvers must agree before their speeds are compared. They are compared with a
// fixed impulse: on an update the engine applies the new impulse to the block that
// arrives with it, overlap-save to its whole window, so updating runs differ by design.
bool SameOutput(Setup setup) {
  setup.update = false;
  const Impulses impulses(setup.taps);
  EngineRunner engine(setup, impulses);
  FftwRunner fftw(setup, impulses);
  const std::vector<std::vector<double>> input = Input(kCheckBlocks * setup.block);
  std::vector<double> a[kChannels], b[kChannels];
  for (int c = 0; c < kChannels; ++c) a[c].resize(static_cast<size_t>(setup.block)), b[c].resize(static_cast<size_t>(setup.block));
  double* outA[kChannels] = {a[0].data(), a[1].data()};
  double* outB[kChannels] = {b[0].data(), b[1].data()};
  for (int k = 0; k < kCheckBlocks; ++k) {
    const double* in[kChannels] = {input[0].data() + k * setup.block, input[1].data() + k * setup.block};
    if (engine.Process(in, outA, setup.block) != setup.block) return false;
    fftw.Process(in, outB, setup.block);
    for (int c = 0; c < kChannels; ++c) {
      for (int i = 0; i < setup.block; ++i) {
        if (std::fabs(a[c][static_cast<size_t>(i)] - b[c][static_cast<size_t>(i)]) > 1e-9) return false;
      }
    }
  }
  return true;
}

void BenchFftwChecked(benchmark::State& state, Setup setup) {
  if (!SameOutput(setup)) {
    state.SkipWithError("the engine and the FFTW convolver disagree");
    return;
  }
  BenchConvolver<FftwRunner>(state, setup);
}
#endif

void Register(const std::string& name, const Setup& setup) {
  benchmark::RegisterBenchmark(("convolution/" + name + "/engine").c_str(), BenchConvolver<EngineRunner>, setup);
#if BENCH_HAVE_FFTW
  benchmark::RegisterBenchmark(("convolution/" + name + "/fftw").c_str(), BenchFftwChecked, setup);
#endif
}

const bool kRegistered = [] {
  for (const bool update : {false, true}) {
    for (int taps = 256; taps <= 4096; taps *= 2) {
      Register(std::string("plugin/N=") + std::to_string(taps) + (update ? "/update" : "/fixed"), Setup{taps, taps, update, true});
    }
  }
  for (int block : {64, 256, 1024}) {
    Register("taps=10000/block=" + std::to_string(block), Setup{10000, block, false, false});
  }
  return true;
}();

}  // namespace
