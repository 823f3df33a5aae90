// The effect's GUI object on the AAX plug-in base: what attaching a view container refreshes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"
#include "framework/StateChunk.h"
#include "hosts/aax/RuntimeObjects.h"
#include "hosts/state/StateValues.h"
#include "platform/win32/standin_test.h"
#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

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

// An effect initialised by the host and its GUI object initialised beside it; both are
// uninitialised and released at the end, and the host holds nothing of them then.
class AaxPluginBaseGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mDataHome.Path().empty());
    instance = &world.Make<aaxhost::HostInstance>(aaxhost::Offer::kEvery);
    plugin = CreatePluginInstance(OmbrelV2nogpu::InstanceInfo());
    ASSERT_NE(plugin, nullptr);
    void* face = nullptr;
    ASSERT_EQ(plugin->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
    effect = static_cast<AAX_IACFEffectParameters*>(face);
    ASSERT_EQ(effect->Initialize(AsUnknown(*instance)), AAX_SUCCESS);
    instance->AnswerWithModuleFace(aaxhost::ids::IID_Eff1, reinterpret_cast<aaxhost::Unknown*>(effect));
    gui = new RefreshRecordingGui();
    gui->GUIFace()->AddRef();
    ASSERT_EQ(gui->Initialize(AsUnknown(*instance)), AAX_SUCCESS);
  }

  void TearDown() override {
    if (gui) {
      EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
      gui->GUIFace()->Release();
    }
    if (effect) {
      effect->Uninitialize();
      effect->Release();
    }
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
  }

  state_test::TempDataHome mDataHome;
  aaxhost::HostWorld world;
  aaxhost::HostInstance* instance = nullptr;
  OmbrelV2nogpu* plugin = nullptr;
  AAX_IACFEffectParameters* effect = nullptr;
  RefreshRecordingGui* gui = nullptr;
};

// Attaching a container refreshes every parameter of the effect once, in the effect's
// order: the bypass (which names no framework parameter) and the 15 framework parameters.
TEST_F(AaxPluginBaseGuiTest, AttachRefreshesTheEffectsSixteenParameters) {
  auto& container = world.Make<aaxhost::HostViewContainer>(aaxhost::Offer::kEvery);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(container)), AAX_SUCCESS);
  std::vector<std::pair<std::string, AAX_Result>> expected{{"MasterBypassID", -20001}};
  for (int i = 1; i <= 15; ++i) expected.emplace_back(std::to_string(i), AAX_SUCCESS);
  EXPECT_EQ(gui->seen, expected);
  EXPECT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
}

// The editor's choice goes to the host as a request; a host's notification of a parameter
// that comes before the host has applied that request carries the host's older value. For
// a parameter the host may not automate ("Quality") the plug-in does not take it: the
// editor's choice stays in effect and in the state, and the host is asked for it again at
// idle time.
TEST_F(AaxPluginBaseGuiTest, AnOlderHostValueOfQualityLeavesTheEditorsChoiceInEffect) {
  std::vector<std::pair<std::string, double>>& requests = instance->automation->requests;

  plugin->SetParamValueFromEditor(OmbrelV2nogpu::kQuality, 1.0, true);  // "Max"
  EXPECT_EQ(requests, (std::vector<std::pair<std::string, double>>{{"4", 1.0}}));
  requests.clear();
  EXPECT_EQ(gui->OnParameterChanged("4"), AAX_SUCCESS);  // the host still holds "Low"
  EXPECT_EQ(plugin->GetParam(OmbrelV2nogpu::kQuality)->Value(), 4.0);
  EXPECT_EQ(plugin->GetStoredValue(OmbrelV2nogpu::kQuality), 4.0);
  plugfw::StateChunk state;
  ASSERT_TRUE(plugin->SerializeState(state));
  const std::vector<char> bytes(state.GetData(), state.GetData() + state.Size());
  double saved = -1.0;
  std::string error;
  ASSERT_TRUE(hoststate::ReadValueFromState(bytes, "Quality", &saved, &error)) << error;
  EXPECT_EQ(saved, 4.0);
  EXPECT_TRUE(requests.empty()) << "a value was asked for inside the host's call";
  standin::Pump(100);
  EXPECT_EQ(requests, (std::vector<std::pair<std::string, double>>{{"4", 1.0}}));

}

}  // namespace
