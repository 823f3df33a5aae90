// Speed of the effect's ProcessBlock on 512-frame stereo blocks at 48 kHz: "ZD" and every
// "LP"/"NP" length, beside a plain copy of the block, with the real-time factor and the
// worst single block (the one that runs the FIR design and convolution) against the
// block's real-time budget. The effect's folders live in a temporary data home.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/EffectBenchSupport.h"

namespace {

using effectbench::Block;
using effectbench::kBlock;
using effectbench::kFs;
using effectbench::TemporaryDataHome;

// Time per stereo sample (shown with its unit prefix, e.g. 67.3n for 67.3 ns), the
// real-time factor (seconds of audio per second of work, from the timed blocks) and the
// worst block.
void Report(benchmark::State& state, double totalSeconds, double worstBlockUs) {
  const double samples = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["per_stereo_sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (totalSeconds > 0.0) state.counters["realtime_factor"] = samples / kFs / totalSeconds;
  if (worstBlockUs >= 0.0) {
    const double budgetUs = kBlock / kFs * 1e6;
    state.counters["worst_block_us"] = worstBlockUs;
    state.counters["worst_share_of_budget"] = worstBlockUs / budgetUs;
  }
}

void BM_CopyBlock(benchmark::State& state) {
  Block block;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::memcpy(block.outLeft.data(), block.left.data(), kBlock * sizeof(double));
    std::memcpy(block.outRight.data(), block.right.data(), kBlock * sizeof(double));
    benchmark::DoNotOptimize(block.outLeft.data());
    benchmark::DoNotOptimize(block.outRight.data());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
  Report(state, total.count(), -1.0);
}
BENCHMARK(BM_CopyBlock);

// Args: filter mode (0 "LP", 1 "NP", 2 "ZD") and quality (FIR length 256 << quality).
void BM_ProcessBlock(benchmark::State& state) {
  TemporaryDataHome home;
  Block block;
  const std::unique_ptr<OmbrelV2nogpu> effect =
      effectbench::MakeEffect(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), block);

  double worstUs = 0.0;
  double totalUs = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    effect->ProcessBlock(block.inputs, block.outputs, kBlock);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    worstUs = std::max(worstUs, took.count());
    totalUs += took.count();
    benchmark::DoNotOptimize(block.outLeft.data());
  }
  Report(state, totalUs * 1e-6, worstUs);
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "quality"});
  b->Args({2, 0});
  for (int mode = 0; mode < 2; ++mode) {
    for (int quality = 0; quality < 5; ++quality) b->Args({mode, quality});
  }
}
BENCHMARK(BM_ProcessBlock)->Apply(Modes);

}  // namespace
