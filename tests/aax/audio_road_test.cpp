// One block's road from the host into a plug-in of the AAX plug-in base, through the process
// procedure as a host's audio thread calls it, with the test host's instance object and
// transport (declared by position) in one process: the transport values the plug-in sees,
// the block length, and which of the host's channels reach which of the plug-in's.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/AAX/IPluginAAX.h"
#include "hosts/aax/EffectInstance.h"
#include "hosts/aax/RuntimeObjects.h"

namespace {

using plugfw::AAX_CIPluginParameters;
using plugfw::kInputDirection;
using plugfw::kOutputDirection;

constexpr uint32_t kStereo = 0x00010002;
constexpr uint32_t kMono = 0x00000001;
constexpr uint32_t kSixChannels = 0x00080006;
constexpr float kUntouched = 9.0f;

IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

plugfw::PluginConfig RoadConfig(const char* channelIO) {
  plugfw::PluginConfig config;
  config.nParams = 1;
  config.nPresets = 1;
  config.channelIOString = channelIO;
  config.pluginName = "RoadTest";
  config.productName = "RoadTest";
  config.makerName = "TestMaker";
  config.version = 0x00010000;
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.hasUI = false;
  return config;
}

// Records what each block brought and writes input channel c, times (c + 2), to output
// channel c; an output whose input of the same index is not connected gets 1.
class RoadPlugin : public plugfw::IPluginAAX {
 public:
  struct Block {
    plugfw::TimeInfo time;
    int blockSize = 0;
    int frames = 0;
    std::vector<bool> inputs;  // connected, by channel
    std::vector<bool> outputs;
    std::vector<double> firstSamples;  // of each input channel
  };

  explicit RoadPlugin(const char* channelIO) : IPluginAAX(InstanceInfo(), RoadConfig(channelIO)) {
    GetParam(0)->InitDouble("Gain", 0.0, -1.0, 1.0, 0.01, "");
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    Block block;
    block.time = GetTimeInfo();
    block.blockSize = GetBlockSize();
    block.frames = nFrames;
    for (int c = 0; c < NChannels(kInputDirection); ++c) {
      block.inputs.push_back(IsChannelConnected(kInputDirection, c));
      block.firstSamples.push_back(nFrames > 0 ? inputs[c][0] : 0.0);
    }
    for (int c = 0; c < NChannels(kOutputDirection); ++c) {
      block.outputs.push_back(IsChannelConnected(kOutputDirection, c));
      const bool hasInput = c < NChannels(kInputDirection) && IsChannelConnected(kInputDirection, c);
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = hasInput ? inputs[c][i] * (c + 2) : 1.0;
    }
    blocks.push_back(block);
  }
  void OnReset() override {
    resets.push_back(GetBlockSize());
    IPluginAAX::OnReset();
  }

  std::vector<Block> blocks;
  std::vector<int> resets;  // the block size at each reset
};

// The host's side: the instance object, the transport node and the context of one
// instance, with buffers of `frames` per host channel.
class AudioRoad : public ::testing::Test {
 protected:
  void TearDown() override { Release(); }
  void Make(const char* channelIO, uint32_t inputFormat = kStereo, uint32_t outputFormat = kStereo) {
    Release();
    instance.controller1->inputStemFormat = inputFormat;
    instance.controller1->outputStemFormat = outputFormat;
    plugin = new RoadPlugin(channelIO);
    void* face = nullptr;
    ASSERT_EQ(plugin->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
    effect = static_cast<AAX_IACFEffectParameters*>(face);
    ASSERT_EQ(effect->Initialize(AsUnknown(instance)), AAX_SUCCESS);
    ASSERT_EQ(effect->FillPrivateField(AAX_CIPluginParameters::kFieldPrivateData, privateData, sizeof privateData),
              AAX_SUCCESS);
    context.assign(AAX_CIPluginParameters::kFieldSideChainInput + 1, nullptr);
    context[AAX_CIPluginParameters::kFieldPrivateData] = privateData;
    context[AAX_CIPluginParameters::kFieldStateNumber] = &stateNumber;
    context[AAX_CIPluginParameters::kFieldBufferLength] = &frames;
    context[AAX_CIPluginParameters::kFieldTransportNode] = &transportNode;
    plugin->resets.clear();
  }
  void Release() {
    if (!effect) return;
    effect->Uninitialize();
    effect->Release();
    effect = nullptr;
    plugin = nullptr;
  }
  // One block of n frames with this many host channels each way; host input channel c
  // carries c + 1 in every frame, every host output starts at kUntouched.
  void Render(int n, int hostInputs = 2, int hostOutputs = 2) {
    frames = n;
    input.assign(static_cast<size_t>(hostInputs), std::vector<float>(static_cast<size_t>(n)));
    output.assign(static_cast<size_t>(hostOutputs), std::vector<float>(static_cast<size_t>(n), kUntouched));
    inputPointers.clear();
    outputPointers.clear();
    for (int c = 0; c < hostInputs; ++c) {
      input[static_cast<size_t>(c)].assign(static_cast<size_t>(n), static_cast<float>(c + 1));
      inputPointers.push_back(input[static_cast<size_t>(c)].data());
    }
    for (auto& channel : output) outputPointers.push_back(channel.data());
    context[AAX_CIPluginParameters::kFieldAudioInput] = inputPointers.data();
    context[AAX_CIPluginParameters::kFieldAudioOutput] = outputPointers.data();
    void* const contexts[1] = {context.data()};
    AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 1);
    effect->OnHostIdle();
  }
  const RoadPlugin::Block& LastBlock() const { return plugin->blocks.back(); }

  aaxhost::HostWorld world;
  aaxhost::HostInstance& instance = world.Make<aaxhost::HostInstance>(aaxhost::Offer::kEvery);
  aaxhost::HostRenderTransport transport;
  aaxhost::HostTransportNode transportNode{&transport};
  RoadPlugin* plugin = nullptr;  // owned by its effect face
  AAX_IACFEffectParameters* effect = nullptr;
  uint8_t privateData[8] = {};
  int64_t stateNumber = 0;
  int32_t frames = 0;
  std::vector<void*> context;
  std::vector<std::vector<float>> input;
  std::vector<std::vector<float>> output;
  std::vector<float*> inputPointers;
  std::vector<float*> outputPointers;
};

// What the host's transport reads become in the plug-in's time info: quarter notes are
// ticks / 960000, a negative song position reads as 0 while a negative loop position stays
// negative; the last bar is never given. Without a transport node the plug-in gets the
// defaults.
TEST_F(AudioRoad, ThePluginSeesTheHostsTransport) {
  struct Transport {
    double tempo;
    int32_t numerator;
    int32_t denominator;
    bool playing;
    int64_t ticks;
    bool loopOn;
    int64_t loopStart;
    int64_t loopEnd;
    int64_t samples;
  };
  const struct {
    const char* what;
    bool node;
    Transport host;
    plugfw::TimeInfo expected;
  } cases[] = {
      {"two quarter notes in, playing", true,
       {97.5, 7, 8, true, 1920000, false, 0, 0, 123456},
       {97.5, 123456.0, 2.0, -1.0, 0.0, 0.0, 7, 8, true, false}},
      {"a negative song position", true,
       {140.0, 3, 4, false, -960000, false, 0, 0, -48000},
       {140.0, -48000.0, 0.0, -1.0, 0.0, 0.0, 3, 4, false, false}},
      {"a quarter of a quarter note", true,
       {60.0, 4, 4, true, 240000, false, 0, 0, 12000},
       {60.0, 12000.0, 0.25, -1.0, 0.0, 0.0, 4, 4, true, false}},
      {"a loop from bar 2 to bar 3", true,
       {120.0, 4, 4, true, 4800000, true, 3840000, 7680000, 96000},
       {120.0, 96000.0, 5.0, -1.0, 4.0, 8.0, 4, 4, true, true}},
      {"a loop starting before the song", true,
       {120.0, 4, 4, true, 0, true, -1920000, 960000, 0},
       {120.0, 0.0, 0.0, -1.0, -2.0, 1.0, 4, 4, true, true}},
      {"no transport node", false, {97.5, 7, 8, true, 1920000, true, 960000, 1920000, 5},
       plugfw::TimeInfo()},
  };
  Make("1-1 2-2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    transport.tempo = c.host.tempo;
    transport.numerator = c.host.numerator;
    transport.denominator = c.host.denominator;
    transport.playing = c.host.playing;
    transport.ticks = c.host.ticks;
    transport.loopOn = c.host.loopOn;
    transport.loopStart = c.host.loopStart;
    transport.loopEnd = c.host.loopEnd;
    transport.samplePosition = c.host.samples;
    context[AAX_CIPluginParameters::kFieldTransportNode] = c.node ? &transportNode : nullptr;
    Render(64);
    const plugfw::TimeInfo& seen = LastBlock().time;
    EXPECT_EQ(seen.tempo, c.expected.tempo);
    EXPECT_EQ(seen.samplePos, c.expected.samplePos);
    EXPECT_EQ(seen.ppqPos, c.expected.ppqPos);
    EXPECT_EQ(seen.lastBarPos, c.expected.lastBarPos);
    EXPECT_EQ(seen.cycleStart, c.expected.cycleStart);
    EXPECT_EQ(seen.cycleEnd, c.expected.cycleEnd);
    EXPECT_EQ(seen.numerator, c.expected.numerator);
    EXPECT_EQ(seen.denominator, c.expected.denominator);
    EXPECT_EQ(seen.transportIsRunning, c.expected.transportIsRunning);
    EXPECT_EQ(seen.transportLoopEnabled, c.expected.transportLoopEnabled);
  }
}

// The block size only grows: the first block longer than any before causes one block-size
// change and one reset, before that block is processed; shorter blocks and blocks of the
// same length cause neither.
TEST_F(AudioRoad, ALongerBlockResizesAndResetsOnce) {
  Make("1-1 2-2");
  const struct {
    int frames;
    int blockSize;  // as the plug-in processes the block
    std::vector<int> resets;
  } steps[] = {
      {512, 512, {}},           {1024, 1024, {1024}},         {1024, 1024, {1024}},
      {256, 1024, {1024}},      {1000, 1024, {1024}},         {1025, 1025, {1024, 1025}},
      {64, 1025, {1024, 1025}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.frames);
    Render(step.frames);
    EXPECT_EQ(LastBlock().frames, step.frames);
    EXPECT_EQ(LastBlock().blockSize, step.blockSize);
    EXPECT_EQ(plugin->resets, step.resets);
    EXPECT_EQ(output[0], std::vector<float>(static_cast<size_t>(step.frames), 2.0f));
  }
}

// Which host channels reach the plug-in: the plug-in takes the host's channel count up to
// its own, so a host layout wider than the plug-in's keeps its surplus outputs untouched
// and a narrower one leaves the plug-in's surplus channels unconnected. The side-chain
// field adds one input, the host's next channel, only for a plug-in with a side-chain bus
// and only when above 0.
TEST_F(AudioRoad, TheHostsLayoutAndSideChainDecideTheConnectedChannels) {
  int32_t sideChainOff = 0;
  int32_t sideChainOn = 1;
  const struct {
    const char* what;
    const char* channelIO;
    uint32_t inputFormat;
    uint32_t outputFormat;
    int hostInputs;  // channel pointers the host passes
    int hostOutputs;
    int32_t* sideChain;
    std::vector<bool> inputs;  // connected, by plug-in channel
    std::vector<bool> outputs;
    std::vector<float> written;  // each host output after the block
  } cases[] = {
      {"stereo host", "1-1 2-2", kStereo, kStereo, 2, 2, nullptr, {true, true}, {true, true}, {2, 6}},
      {"mono host", "1-1 2-2", kMono, kMono, 1, 1, nullptr, {true, false}, {true, false}, {2}},
      {"six-channel host", "1-1 2-2", kSixChannels, kSixChannels, 6, 6, nullptr, {true, true}, {true, true},
       {2, 6, kUntouched, kUntouched, kUntouched, kUntouched}},
      {"mono in, six out", "1-1 2-2", kMono, kSixChannels, 1, 6, nullptr, {true, false}, {true, true},
       {2, 1, kUntouched, kUntouched, kUntouched, kUntouched}},
      {"no side-chain bus, field above 0", "1-1 2-2", kStereo, kStereo, 3, 2, &sideChainOn, {true, true},
       {true, true}, {2, 6}},
      {"side-chain bus, no field", "2.1-2", kStereo, kStereo, 2, 2, nullptr, {true, true, false}, {true, true},
       {2, 6}},
      {"side-chain bus, field 0", "2.1-2", kStereo, kStereo, 2, 2, &sideChainOff, {true, true, false},
       {true, true}, {2, 6}},
      {"side-chain bus, field above 0", "2.1-2", kStereo, kStereo, 3, 2, &sideChainOn, {true, true, true},
       {true, true}, {2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.channelIO, c.inputFormat, c.outputFormat);
    context[AAX_CIPluginParameters::kFieldSideChainInput] = c.sideChain;
    Render(128, c.hostInputs, c.hostOutputs);
    ASSERT_FALSE(plugin->blocks.empty());
    EXPECT_EQ(LastBlock().inputs, c.inputs);
    EXPECT_EQ(LastBlock().outputs, c.outputs);
    // Connected input c carries host input c (c + 1 in every frame).
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      if (c.inputs[i]) {
        EXPECT_EQ(LastBlock().firstSamples[i], static_cast<double>(i + 1)) << "input " << i;
      }
    }
    ASSERT_EQ(output.size(), c.written.size());
    for (size_t i = 0; i < output.size(); ++i) {
      EXPECT_EQ(output[i], std::vector<float>(128, c.written[i])) << "host output " << i;
    }
  }
}

}  // namespace
