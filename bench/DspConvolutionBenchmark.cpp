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

#include "bench/ConvolutionRunners.h"

namespace {

using convbench::EngineRunner;
using convbench::Impulses;
using convbench::Input;
using convbench::kChannels;
using convbench::Setup;
#if BENCH_HAVE_FFTW
using convbench::FftwRunner;
#endif
using Clock = std::chrono::steady_clock;

constexpr double kSampleRate = 48000.0;
constexpr int kWarmUpBlocks = 8;
constexpr int kCheckBlocks = 6;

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
