// The effect on the AAX plug-in base: the base builds the framework plug-in as the AAX
// deliverable does (API "AAX", every channel connected, blocks of 512 frames, a bypass
// delay) and the effect keeps its settings under the AAX subfolder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"
#include "hosts/aax/RuntimeObjects.h"
#include "plugin/OmbrelV2nogpu.h"

namespace {

namespace fs = std::filesystem;

class AaxPluginBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/aax_plugin_base_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDataHome = pattern;
    setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    fs::remove_all(mDataHome, ignored);
  }
  std::string mDataHome;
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

namespace {

// The plug-in's GUI object with its refresh recorded: identifier and result, in order.
class RefreshRecordingGui : public plugfw::AAX_CEffectGUI_IPLUGIN {
 public:
  AAX_Result OnParameterChanged(const char* id) override {
    const AAX_Result result = AAX_CEffectGUI_IPLUGIN::OnParameterChanged(id);
    seen.emplace_back(id, result);
    return result;
  }
  std::vector<std::pair<std::string, AAX_Result>> seen;
};

IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

// Attaching a container refreshes every parameter of the effect once, in the effect's
// order: the bypass (which names no framework parameter) and the 15 framework parameters.
TEST_F(AaxPluginBaseTest, AttachRefreshesTheEffectsSixteenParameters) {
  aaxhost::HostWorld world;
  auto& instance = world.Make<aaxhost::HostInstance>(aaxhost::Offer::kEvery);
  OmbrelV2nogpu* plugin = CreatePluginInstance(OmbrelV2nogpu::InstanceInfo());
  ASSERT_NE(plugin, nullptr);
  void* face = nullptr;
  ASSERT_EQ(plugin->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
  auto* effect = static_cast<AAX_IACFEffectParameters*>(face);
  ASSERT_EQ(effect->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  instance.AnswerWithModuleFace(aaxhost::ids::IID_Eff1, reinterpret_cast<aaxhost::Unknown*>(effect));
  auto* gui = new RefreshRecordingGui();
  gui->GUIFace()->AddRef();
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  auto& container = world.Make<aaxhost::HostViewContainer>(aaxhost::Offer::kEvery);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(container)), AAX_SUCCESS);
  std::vector<std::pair<std::string, AAX_Result>> expected{{"MasterBypassID", -20001}};
  for (int i = 1; i <= 15; ++i) expected.emplace_back(std::to_string(i), AAX_SUCCESS);
  EXPECT_EQ(gui->seen, expected);
  EXPECT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
  gui->GUIFace()->Release();
  effect->Uninitialize();
  effect->Release();
  EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
}

}  // namespace
