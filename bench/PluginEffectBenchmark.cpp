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

#include "plugin/OmbrelV2nogpu.h"

namespace {

constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

std::vector<double> Noise(int n, uint64_t seed) {
  std::vector<double> v(n);
  for (double& x : v) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    x = static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
  }
  return v;
}

// XDG_DATA_HOME points at a fresh folder for the life of the object.
class TemporaryDataHome {
 public:
  TemporaryDataHome() {
    std::error_code error;
    mPath = std::filesystem::temp_directory_path(error) /
            ("bench-effect-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(mPath, error);
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) mOld = old;
    mHadOld = old != nullptr;
    setenv("XDG_DATA_HOME", mPath.c_str(), 1);
  }
  ~TemporaryDataHome() {
    if (mHadOld) {
      setenv("XDG_DATA_HOME", mOld.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TemporaryDataHome(const TemporaryDataHome&) = delete;
  TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

 private:
  std::filesystem::path mPath;
  std::string mOld;
  bool mHadOld = false;
};

struct Block {
  std::vector<double> left = Noise(kBlock, 1);
  std::vector<double> right = Noise(kBlock, 2);
  std::vector<double> outLeft = std::vector<double>(kBlock);
  std::vector<double> outRight = std::vector<double>(kBlock);
  double* inputs[2] = {left.data(), right.data()};
  double* outputs[2] = {outLeft.data(), outRight.data()};
};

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
  std::unique_ptr<OmbrelV2nogpu> effect(CreatePluginInstance({}));
  effect->SetupProcessing(kFs, kBlock);
  auto set = [&](int id, double value) {
    effect->GetParam(id)->Set(value);
    effect->OnParamChange(id, plugfw::kParamChangeUI, -1);
  };
  set(OmbrelV2nogpu::kFilterMode, static_cast<double>(state.range(0)));
  set(OmbrelV2nogpu::kQuality, static_cast<double>(state.range(1)));
  set(OmbrelV2nogpu::kSlope, 70.0);
  set(OmbrelV2nogpu::kMix, 80.0);
  Block block;
  // Connects both channels; then a few FIR blocks to reach steady state.
  effect->RunBlock(block.inputs, 2, block.outputs, 2, kBlock);
  for (int i = 0; i < 40; ++i) effect->ProcessBlock(block.inputs, block.outputs, kBlock);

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
