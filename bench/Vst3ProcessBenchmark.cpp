// Speed of the VST3 wrapper's process() around the effect on 512-frame stereo blocks at
// 48 kHz: per sample with 32- and 64-bit host buffers beside a direct ProcessBlock call on
// the same object, and the real-time factor at "LP" with "Max" quality. The effect's
// folders live in a temporary data home.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BenchDataHome.h"
#include "plugin/OmbrelV2nogpu.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Builds one effect object under a minimal VST3 host, feeds it fixed stereo noise and times either
// the wrapper's process() or a direct ProcessBlock call. Each benchmark constructs its own Rig,
// whose constructor does the host-side setup and whose destructor ends it, so the timed loop holds
// just the processing call. The Rig's buffers are filled once and reused by every iteration. Both
// benchmarks finish in SetCounters, which turns the iteration count into time and speed figures.
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChannels = 2;

// Lives as a member of Rig, so reference counts do not govern its lifetime: addRef and release
// answer 1 and delete nothing.
class BenchHost : public IHostApplication {
 public:
  tresult PLUGIN_API getName(String128 name) override {
    const char text[] = "Benchmark";
    // sizeof(text) is 10 for these nine letters, so the terminating zero is copied too.
    for (size_t i = 0; i < sizeof(text); ++i) name[i] = static_cast<TChar>(text[i]);
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
    *obj = nullptr;
    return kNotImplemented;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    *obj = FUnknownPrivate::iidEqual(iid, IHostApplication::iid) ? this : nullptr;
    return *obj ? kResultOk : kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

// One effect object set up as a host sets it up, with stereo noise blocks of both widths.
class Rig {
 public:
  Rig(int32 sampleSize, bool lpMax) : mPlugin(new OmbrelV2nogpu(OmbrelV2nogpu::InstanceInfo())) {
    mPlugin->initialize(&mHost);
    if (lpMax) {
      mPlugin->SetParamValueFromEditor(OmbrelV2nogpu::kFilterMode, 0.0, true);
      mPlugin->SetParamValueFromEditor(OmbrelV2nogpu::kQuality, 1.0, true);
    }
    // VST3 expects setupProcessing while the component is inactive, then setActive(true), then
    // setProcessing(true). kBlock is announced here as the largest block, so mData.numSamples must
    // not exceed it.
    ProcessSetup setup{kRealtime, sampleSize, kBlock, kSampleRate};
    mPlugin->setupProcessing(setup);
    mPlugin->activateBus(kAudio, kInput, 0, true);
    mPlugin->activateBus(kAudio, kOutput, 0, true);
    static_cast<IComponent*>(mPlugin)->setActive(true);
    mPlugin->setProcessing(true);
    for (int c = 0; c < kChannels; ++c) {
      // Adding the channel index gives each channel its own seed. The 32-bit input is the same
      // noise narrowed to float.
      mIn64.push_back(bench::Noise(kBlock, 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(c)));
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
    mInput.numChannels = kChannels;
    mOutput.numChannels = kChannels;
    // The 32- and 64-bit pointers share a union in AudioBusBuffers, so just the one matching
    // symbolicSampleSize may be set.
    if (sampleSize == kSample64) {
      mInput.channelBuffers64 = mInPtr64.data();
      mOutput.channelBuffers64 = mOutPtr64.data();
    } else {
      mInput.channelBuffers32 = mInPtr32.data();
      mOutput.channelBuffers32 = mOutPtr32.data();
    }
    mData.symbolicSampleSize = sampleSize;
    mData.numSamples = kBlock;
    mData.numInputs = 1;
    mData.numOutputs = 1;
    mData.inputs = &mInput;
    mData.outputs = &mOutput;
  }
  // The effect is released in the body, while mHost and the data home still exist; members are
  // destroyed after it.
  ~Rig() {
    mPlugin->setProcessing(false);
    mPlugin->terminate();
    mPlugin->release();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void Process() { mPlugin->process(mData); }
  void ProcessDirect() { mPlugin->ProcessBlock(mInPtr64.data(), mOutPtr64.data(), kBlock); }

 private:
  // Must stay declared before mPlugin: members are constructed in this order, so the data home
  // exists before the effect is created.
  bench::TemporaryDataHome mDataHome{"bench-vst3-"};
  BenchHost mHost;
  OmbrelV2nogpu* mPlugin;
  std::vector<std::vector<double>> mIn64, mOut64;
  std::vector<std::vector<float>> mIn32, mOut32;
  std::vector<double*> mInPtr64, mOutPtr64;
  std::vector<float*> mInPtr32, mOutPtr32;
  AudioBusBuffers mInput = {};
  AudioBusBuffers mOutput = {};
  ProcessData mData;
};

// kIsRate divides by the measured time and kInvert turns the result over. For example, 1000
// iterations are 512000 frames; if they take 0.1 s, per_sample is about 195 ns and realtime_factor
// about 107.
void SetCounters(benchmark::State& state) {
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  // Seconds per stereo sample, and seconds of audio per second of processing.
  state.counters["per_sample"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_factor"] =
      benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}

void BM_Vst3Process(benchmark::State& state) {
  const int32 sampleSize = state.range(0) == 64 ? kSample64 : kSample32;
  Rig rig(sampleSize, state.range(1) != 0);
  for (auto _ : state) rig.Process();
  SetCounters(state);
}

// Uses the 64-bit rig, so compared with BM_Vst3Process at 64 bits and the same lp_max the
// difference is the wrapper's cost.
void BM_DirectProcessBlock(benchmark::State& state) {
  Rig rig(kSample64, state.range(0) != 0);
  for (auto _ : state) rig.ProcessDirect();
  SetCounters(state);
}

}  // namespace

// Second argument: 0 the effect's defaults, 1 "LP" with "Max" quality.
BENCHMARK(BM_Vst3Process)->ArgNames({"bits", "lp_max"})->Args({32, 0})->Args({64, 0})
    ->Args({32, 1})->Args({64, 1});
BENCHMARK(BM_DirectProcessBlock)->ArgNames({"lp_max"})->Arg(0)->Arg(1);
