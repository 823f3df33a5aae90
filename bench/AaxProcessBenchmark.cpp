// Speed of the AAX process procedure around the effect on 512-frame stereo blocks at 48 kHz
// (32-bit host buffers, as AAX hosts give them) beside a direct ProcessBlock call on the same
// object, at the effect's defaults and at "LP" with "Max" quality. The signal and block are
// those of bench_vst3_process, so its process() figures compare directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchNoise.h"
#include "bench/TemporaryDataHome.h"
#include "plugin/OmbrelV2nogpu.h"

namespace {

using Parameters = plugfw::AAX_CIPluginParameters;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChannels = 2;

// One effect object initialised without host objects (the render then uses the configured
// channels and the effect's own sample rate) and one render context.
class Rig {
 public:
  explicit Rig(bool lpMax) : mPlugin(CreatePluginInstance({})) {
    mPlugin->SetSampleRate(kSampleRate);
    mPlugin->Initialize(nullptr);
    mPlugin->FillPrivateField(Parameters::kFieldPrivateData, mPrivateData, sizeof mPrivateData);
    if (lpMax) {
      mPlugin->SetParamValueFromEditor(OmbrelV2nogpu::kFilterMode, 0.0, true);
      mPlugin->SetParamValueFromEditor(OmbrelV2nogpu::kQuality, 1.0, true);
    }
    for (int c = 0; c < kChannels; ++c) {
      mIn64.push_back(benchnoise::Noise(kBlock, 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(c)));
      mOut64.emplace_back(kBlock, 0.0);
      mIn32.emplace_back(mIn64.back().begin(), mIn64.back().end());
      mOut32.emplace_back(kBlock, 0.f);
    }
    for (int c = 0; c < kChannels; ++c) {
      mInPtr64.push_back(mIn64[static_cast<size_t>(c)].data());
      mOutPtr64.push_back(mOut64[static_cast<size_t>(c)].data());
      mInPtr32.push_back(mIn32[static_cast<size_t>(c)].data());
      mOutPtr32.push_back(mOut32[static_cast<size_t>(c)].data());
    }
    mContext[Parameters::kFieldAudioInput] = mInPtr32.data();
    mContext[Parameters::kFieldAudioOutput] = mOutPtr32.data();
    mContext[Parameters::kFieldBufferLength] = &mFrames;
    mContext[Parameters::kFieldPrivateData] = mPrivateData;
    mContext[Parameters::kFieldStateNumber] = &mStateNumber;
  }
  ~Rig() { mPlugin->Uninitialize(); }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void Process() {
    void* const contexts[1] = {mContext};
    Parameters::ProcessProcedure(contexts, contexts + 1);
  }
  void ProcessDirect() { mPlugin->ProcessBlock(mInPtr64.data(), mOutPtr64.data(), kBlock); }

 private:
  benchhome::TemporaryDataHome mDataHome{"bench-aax-"};
  std::unique_ptr<OmbrelV2nogpu> mPlugin;
  std::vector<std::vector<double>> mIn64, mOut64;
  std::vector<std::vector<float>> mIn32, mOut32;
  std::vector<double*> mInPtr64, mOutPtr64;
  std::vector<float*> mInPtr32, mOutPtr32;
  uint8_t mPrivateData[8] = {};
  int32_t mFrames = kBlock;
  int64_t mStateNumber = 0;
  void* mContext[26] = {};
};

void SetCounters(benchmark::State& state) {
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["per_sample"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_factor"] =
      benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}

void BM_AaxProcessProcedure(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  for (auto _ : state) rig.Process();
  SetCounters(state);
}

void BM_AaxDirectProcessBlock(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  for (auto _ : state) rig.ProcessDirect();
  SetCounters(state);
}

}  // namespace

// 0 the effect's defaults, 1 "LP" with "Max" quality.
BENCHMARK(BM_AaxProcessProcedure)->ArgNames({"lp_max"})->Arg(0)->Arg(1);
BENCHMARK(BM_AaxDirectProcessBlock)->ArgNames({"lp_max"})->Arg(0)->Arg(1);
