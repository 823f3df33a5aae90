// The effect on the AAX plug-in base: the base builds the framework plug-in as the AAX
// deliverable does (API "AAX", every channel connected, blocks of 512 frames, a bypass
// delay) and the effect keeps its settings under the AAX subfolder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
