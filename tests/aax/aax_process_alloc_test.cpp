// The AAX process procedure, called as a host's audio thread calls it, allocates nothing
// once the effect runs: neither the collection of synchronized values nor the render nor
// the effect's block, at the defaults, at the longest filters and bypassed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "heap_call_counter.h"
#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

namespace {

constexpr int kBlock = 512;
constexpr int kBlocks = 48;
constexpr int kWarmUpBlocks = 3 * 6144 / kBlock;

// One instance initialised without host objects (every host query fails, so the render
// falls back to the configured channels) and a render context for it.
class ProcessRig {
 public:
  ProcessRig() : plugin(CreatePluginInstance({})) {
    EXPECT_EQ(plugin->Initialize(nullptr), 0);
    EXPECT_EQ(plugin->FillPrivateField(plugfw::AAX_CIPluginParameters::kFieldPrivateData, privateData,
                                       sizeof privateData),
              0);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (auto& channel : input) {
      channel.resize(kBlock);
      for (float& sample : channel) sample = uniform(random);
    }
    for (auto& channel : output) channel.assign(kBlock, 0.0f);
    for (int c = 0; c < 2; ++c) {
      inputs[c] = input[c].data();
      outputs[c] = output[c].data();
    }
    context[plugfw::AAX_CIPluginParameters::kFieldAudioInput] = inputs;
    context[plugfw::AAX_CIPluginParameters::kFieldAudioOutput] = outputs;
    context[plugfw::AAX_CIPluginParameters::kFieldBufferLength] = &frames;
    context[plugfw::AAX_CIPluginParameters::kFieldPrivateData] = privateData;
    context[plugfw::AAX_CIPluginParameters::kFieldStateNumber] = &stateNumber;
  }
  ~ProcessRig() { plugin->Uninitialize(); }
  void Block() {
    void* const contexts[1] = {context};
    plugfw::AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 1);
  }
  long CountedBlocks(int count) {
    const long before = gHeapCalls.load();
    tCounting = true;
    for (int i = 0; i < count; ++i) Block();
    tCounting = false;
    return gHeapCalls.load() - before;
  }
  void Apply(const char* id, double normalized) { plugin->ApplyHostParameterValue(id, normalized); }

  std::unique_ptr<OmbrelV2nogpu> plugin;
  uint8_t privateData[8] = {};
  std::vector<float> input[2];
  std::vector<float> output[2];
  float* inputs[2] = {};
  float* outputs[2] = {};
  int32_t frames = kBlock;
  int64_t stateNumber = 0;
  void* context[26] = {};
};

class AaxProcessAllocTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dataHome.Path().empty()); }
  state_test::TempDataHome dataHome;
};

TEST_F(AaxProcessAllocTest, SteadyStateBlocksAllocateNothing) {
#ifdef EFFECT_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  struct Case {
    const char* name;
    double filterMode;  // normalized
    double quality;     // normalized, reaches the effect through its parameter
    bool bypassed;
  };
  const Case cases[] = {{"defaults", 0.0, 0.0, false}, {"LP Max", 0.0, 1.0, false},
                        {"NP", 0.5, 0.25, false},     {"bypassed", 0.0, 0.0, true}};
  for (const Case& c : cases) {
    ProcessRig rig;
    rig.plugin->GetParam(OmbrelV2nogpu::kQuality)->SetNormalized(c.quality);
    rig.plugin->OnParamChange(OmbrelV2nogpu::kQuality, plugfw::kParamChangeUI, -1);
    rig.Apply("14", c.filterMode);
    if (c.bypassed) rig.Apply("MasterBypassID", 1.0);
    // Warm-up: the latency reaches the host and every FIR stage has run once.
    for (int i = 0; i < kWarmUpBlocks; ++i) rig.Block();
    EXPECT_EQ(rig.CountedBlocks(kBlocks), 0) << c.name;
  }
#endif
}

}  // namespace
