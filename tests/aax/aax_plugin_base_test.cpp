// The effect on the AAX plug-in base: the base builds the framework plug-in as the AAX
// deliverable does (API "AAX", every channel connected, blocks of 512 frames, a bypass
// delay) and the effect keeps its settings under the AAX subfolder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/AAX/IPluginAAX.h"
#include "hosts/cli/ReadStateFile.h"
#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

namespace {

namespace fs = std::filesystem;

// The host tools read a state file up to the largest chunk the deliverable takes.
static_assert(hostcli::kMaxStateFileBytes == plugfw::IPluginAAX::kMaxChunkSize);

class AaxPluginBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mDataHome.Path().empty()); }
  state_test::TempDataHome mDataHome;
};

TEST_F(AaxPluginBaseTest, EffectIsBuiltAsTheAaxDeliverableBuildsIt) {
  std::unique_ptr<OmbrelV2nogpu> plugin(CreatePluginInstance(OmbrelV2nogpu::InstanceInfo()));
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetApiKind(), plugfw::kApiAAX);
  EXPECT_STREQ(plugin->GetAPIString(), "AAX");
  EXPECT_EQ(plugin->GetBlockSize(), 512);
  EXPECT_EQ(plugin->NChannels(plugfw::kInputDirection), 2);
  EXPECT_EQ(plugin->CountConnectedChannels(plugfw::kInputDirection), 2);
  EXPECT_EQ(plugin->CountConnectedChannels(plugfw::kOutputDirection), 2);
  EXPECT_NE(plugin->GetLatencyDelayLine(), nullptr);
  const std::string settings = plugin->GetSettingsFolder().Get();
  EXPECT_EQ(fs::path(settings).filename(), "AAX") << settings;
  EXPECT_TRUE(plugin->SendMidiMsg(plugfw::MidiMessage()));
}

// One block through the process procedure; true when the output is the input unchanged
// (the bypass copy: latency 0 in "ZD"), false when the effect's block made it louder.
class BypassRig {
 public:
  explicit BypassRig(OmbrelV2nogpu& plugin) : mPlugin(plugin) {
    for (int c = 0; c < 2; ++c) {
      mInput[c].assign(kFrames, 0.0f);
      for (int i = 0; i < kFrames; ++i) mInput[c][i] = 0.25f * static_cast<float>((i * 7 + c * 3) % 11 - 5) / 5.0f;
      mInputs[c] = mInput[c].data();
      mOutput[c].assign(kFrames, 0.0f);
      mOutputs[c] = mOutput[c].data();
    }
    mContext[plugfw::AAX_CIPluginParameters::kFieldAudioInput] = mInputs;
    mContext[plugfw::AAX_CIPluginParameters::kFieldAudioOutput] = mOutputs;
    mContext[plugfw::AAX_CIPluginParameters::kFieldBufferLength] = &mFrames;
    mContext[plugfw::AAX_CIPluginParameters::kFieldPrivateData] = mPrivateData;
    mContext[plugfw::AAX_CIPluginParameters::kFieldStateNumber] = &mStateNumber;
  }
  void Connect() {
    ASSERT_EQ(mPlugin.FillPrivateField(plugfw::AAX_CIPluginParameters::kFieldPrivateData, mPrivateData,
                                       sizeof mPrivateData),
              0);
  }
  bool BlockIsBypassCopy() {
    void* const contexts[1] = {mContext};
    plugfw::AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 1);
    return mOutput[0] == mInput[0] && mOutput[1] == mInput[1];
  }

 private:
  static constexpr int kFrames = 256;
  OmbrelV2nogpu& mPlugin;
  std::vector<float> mInput[2];
  std::vector<float> mOutput[2];
  float* mInputs[2] = {};
  float* mOutputs[2] = {};
  int32_t mFrames = kFrames;
  int64_t mStateNumber = 0;
  uint8_t mPrivateData[8] = {};
  void* mContext[26] = {};
};

// The render follows the bypass parameter's value, whatever set it, and a new
// initialisation starts unbypassed.
TEST_F(AaxPluginBaseTest, TheRenderFollowsTheBypassParameter) {
  std::unique_ptr<OmbrelV2nogpu> plugin(CreatePluginInstance(OmbrelV2nogpu::InstanceInfo()));
  ASSERT_NE(plugin, nullptr);
  ASSERT_EQ(plugin->Initialize(nullptr), 0);
  ASSERT_EQ(plugin->ApplyHostParameterValue("14", 1.0), 0);  // "ZD": no latency
  ASSERT_EQ(plugin->ApplyHostParameterValue("13", 1.0), 0);  // +24 dB
  BypassRig rig(*plugin);
  rig.Connect();
  EXPECT_FALSE(rig.BlockIsBypassCopy());
  AAX_IParameter* bypass = nullptr;
  ASSERT_EQ(plugin->FindParameter("MasterBypassID", &bypass), 0);
  const struct {
    const char* what;
    std::function<void()> change;
    bool bypassed;
  } steps[] = {
      {"the parameter takes a value of its own", [&] { bypass->ApplyHostValue(1.0); }, true},
      {"and gives it up", [&] { bypass->ApplyHostValue(0.0); }, false},
      {"the host applies it", [&] { plugin->ApplyHostParameterValue("MasterBypassID", 1.0); }, true},
      {"the host applies it relatively", [&] { plugin->ApplyHostParameterValueRelative("MasterBypassID", -1.0); },
       false},
      {"on again", [&] { plugin->ApplyHostParameterValue("MasterBypassID", 1.0); }, true},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(rig.BlockIsBypassCopy(), step.bypassed) << step.what;
  }
  ASSERT_EQ(plugin->Uninitialize(), 0);
  ASSERT_EQ(plugin->Initialize(nullptr), 0);
  rig.Connect();
  double value = -1.0;
  ASSERT_EQ(plugin->GetParameterValue("MasterBypassID", &value), 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(rig.BlockIsBypassCopy());
  plugin->Uninitialize();
}

}  // namespace
