// The audio thread in steady state allocates nothing, and parameter switches from a
// second thread during processing are safe. The allocator is replaced in this program
// only; under a sanitizer, which owns the allocator, the count is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "effect_test_support.h"
#include "heap_call_counter.h"

namespace {

using effect_test::BlockOptions;
using effect_test::EffectRig;
using effect_test::NoisePair;
using effect_test::Stereo;
using P = OmbrelV2nogpu;

// Counts the heap calls of the blocks alone, host block by host block.
[[maybe_unused]] long CountBlockHeapCalls(EffectRig& rig, const Stereo& in, const BlockOptions& options) {
  Stereo out{std::vector<double>(in.size()), std::vector<double>(in.size())};
  Stereo source = in;
  long calls = 0;
  for (size_t start = 0; start < in.size(); start += options.blockSize) {
    const int frames = static_cast<int>(std::min<size_t>(options.blockSize, in.size() - start));
    double* inputs[2] = {source.left.data() + start, source.right.data() + start};
    double* outputs[2] = {out.left.data() + start, out.right.data() + start};
    if (options.inPlace) {
      outputs[0] = inputs[0];
      outputs[1] = inputs[1];
    }
    const long before = gHeapCalls.load();
    tCounting = true;
    rig->RunBlock(inputs, options.nIn, outputs, options.nOut, frames, options.hostBypass);
    tCounting = false;
    calls += gHeapCalls.load() - before;
  }
  return calls;
}

TEST(EffectAlloc, CountingSeesTheAllocator) {
#ifdef EFFECT_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  const long before = gHeapCalls.load();
  tCounting = true;
  std::vector<double>* grown = new std::vector<double>(100);
  delete grown;
  void* block = std::malloc(64);
  std::free(block);
  tCounting = false;
  // Two news and two deletes; malloc and free where the C heap is counted.
#ifdef EFFECT_TEST_COUNTS_C_HEAP
  EXPECT_EQ(gHeapCalls.load() - before, 6);
#else
  EXPECT_EQ(gHeapCalls.load() - before, 4);
#endif
#endif
}

TEST(EffectAlloc, SteadyStateBlocksAllocateNothing) {
#ifdef EFFECT_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  struct Case {
    int filterMode;
    int quality;
    int channelMode;
    int channels;
  };
  std::vector<Case> cases;
  for (int mode : {P::kModeLinearPhase, P::kModeMinimumPhase}) {
    for (int quality = 0; quality < 5; ++quality) cases.push_back({mode, quality, P::kStereo, 2});
  }
  cases.push_back({P::kModeZeroDelay, 0, P::kStereo, 2});
  cases.push_back({P::kModeZeroDelay, 0, P::kMid, 1});
  cases.push_back({P::kModeLinearPhase, 4, P::kSide, 1});
  cases.push_back({P::kModeMinimumPhase, 2, P::kMid, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filterMode) + "/" + std::to_string(c.quality) + "/" +
                 std::to_string(c.channelMode) + "/" + std::to_string(c.channels));
    EffectRig rig;
    rig->IdentifyHost("ProTools");
    rig.Set(P::kFilterMode, c.filterMode);
    rig.Set(P::kQuality, c.quality);
    rig.Set(P::kChannelMode, c.channelMode);
    rig.Set(P::kSlope, 70.0);
    rig.Set(P::kUnitGain, 1);
    rig.Set(P::kMix, 60.0);
    BlockOptions options;
    options.nIn = options.nOut = c.channels;
    // Warm-up: the latency reaches the host and every FIR stage has run once.
    rig.Process(NoisePair(3 * 6144, 0.3, 40), options);
    EXPECT_EQ(CountBlockHeapCalls(rig, NoisePair(4 * 6144, 0.3, 41), options), 0);
    options.inPlace = true;
    EXPECT_EQ(CountBlockHeapCalls(rig, NoisePair(2 * 6144, 0.3, 42), options), 0);
  }
#endif
}

TEST(EffectAlloc, HostBypassBlocksAllocateNothing) {
#ifdef EFFECT_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  EffectRig rig;
  rig->IdentifyHost("REAPER");
  rig.Set(P::kQuality, 4);
  rig->OnIdle();
  BlockOptions bypass;
  bypass.hostBypass = true;
  rig.Process(NoisePair(2048), bypass);
  EXPECT_EQ(CountBlockHeapCalls(rig, NoisePair(8192), bypass), 0);
#endif
}

// Quick "Quality" and "Filter Mode" switches and the idle work on a second thread while the
// audio thread runs blocks: nothing is redesigned or resized under a running block, and
// the output stays finite and protected. The overlap is made, not left to the scheduler:
// the control thread waits for a new block before each switch, so blocks run between every
// two switches, and the audio thread runs a fixed count of blocks once the last one is made.
void SwitchWhileProcessing(const char* hostName) {
  constexpr int kSwitches = 30;
  constexpr int kBlocksAfterTheLastSwitch = 10;
  EffectRig rig;
  if (hostName) rig->IdentifyHost(hostName);
  rig.Set(P::kSlope, 30.0);
  std::atomic<bool> done{false};
  std::atomic<int> blocksRun{0};
  std::thread control([&] {
    int seen = 0;
    for (int i = 0; i < kSwitches; ++i) {
      while (blocksRun.load() <= seen) std::this_thread::yield();
      seen = blocksRun.load();
      rig.Set(P::kQuality, (i * 3) % 5);
      rig.Set(P::kFilterMode, (i / 2) % 3);
      if (i % 4 == 0) rig->HostParamChange(P::kFilterMode, ((i / 4) % 3) / 2.0);
      rig.Set(P::kChannelMode, i % 5);
      rig->OnIdle();
    }
    done = true;
  });

  const Stereo in = NoisePair(effect_test::kHostBlock, 0.5, 50);
  std::vector<double> left(effect_test::kHostBlock), right(effect_test::kHostBlock);
  double worst = 0.0;
  bool finite = true;
  auto runBlock = [&] {
    double* inputs[2] = {const_cast<double*>(in.left.data()), const_cast<double*>(in.right.data())};
    double* outputs[2] = {left.data(), right.data()};
    rig->RunBlock(inputs, 2, outputs, 2, effect_test::kHostBlock);
    for (int k = 0; k < effect_test::kHostBlock; ++k) {
      finite = finite && std::isfinite(left[k]) && std::isfinite(right[k]);
      worst = std::max({worst, std::fabs(left[k]), std::fabs(right[k])});
    }
    blocksRun.fetch_add(1);
    // A host's audio thread waits for its next buffer between blocks.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  };
  while (!done.load()) runBlock();
  for (int k = 0; k < kBlocksAfterTheLastSwitch; ++k) runBlock();
  control.join();
  EXPECT_TRUE(finite);
  EXPECT_LE(worst, 0.99);
  // A block before each switch, then the fixed count after the last.
  EXPECT_GE(blocksRun.load(), kSwitches + kBlocksAfterTheLastSwitch);
  // The last switch has been taken and, by the host's rule, reported.
  rig->OnIdle();
  rig.Process(NoisePair(64));
  EXPECT_EQ(rig->GetLatency(), rig->GetWantedLatency());
  EXPECT_EQ(rig->GetWantedLatency(), rig->CurrentLatency());
}

TEST(EffectThreads, SwitchesWhileProcessingWithAnIdleHost) { SwitchWhileProcessing("REAPER"); }

TEST(EffectThreads, SwitchesWhileProcessingWithABlockHost) { SwitchWhileProcessing("ProTools"); }

TEST(EffectThreads, SwitchesWhileProcessingWithAnImmediateHost) { SwitchWhileProcessing("Fruity Loops"); }

TEST(EffectThreads, SwitchesWhileProcessingWithAnUnidentifiedHost) { SwitchWhileProcessing(nullptr); }

}  // namespace
