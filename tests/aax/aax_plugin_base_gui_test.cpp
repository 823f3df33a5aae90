// The effect's GUI object on the AAX plug-in base: what attaching a view container refreshes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"
#include "hosts/aax/RuntimeObjects.h"
#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

namespace {

class AaxPluginBaseGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mDataHome.Path().empty()); }
  state_test::TempDataHome mDataHome;
};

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
TEST_F(AaxPluginBaseGuiTest, AttachRefreshesTheEffectsSixteenParameters) {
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
