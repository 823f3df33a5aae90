// The effect's GUI inside the built AAX bundle as an AAX host drives it on its UI thread:
// initialisation with the instance object, the view container attached, replaced and
// detached, the size the host is told, the host's value changes and highlights, and
// teardown in the host's order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include "aax_gui_fixture.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "platform/win32/standin_test.h"

namespace {

using aaxhost::EffectGui;
using aaxhost::EffectInstance;
using aaxhost::GuiPoint;
using aaxhost::HostWindow;

constexpr int32_t kInvalidParameterId = -20001;
constexpr int32_t kNullObject = -20004;
constexpr int32_t kNotInitialized = -20011;

class AaxGuiTest : public aax_test::AaxGuiBundleTest {
 protected:
  void SetUp() override {
    AaxGuiBundleTest::SetUp();
    window = std::make_unique<HostWindow>(420, 400);
  }
  void TearDown() override {
    ReleaseGuiAndEffect();
    window.reset();
    AaxGuiBundleTest::TearDown();
  }
  aaxhost::HostViewContainer& Container(aaxhost::Offer offer = aaxhost::Offer::kEvery) {
    return gui->MakeContainer(window->Handle(), offer);
  }
  std::vector<std::string> QueriesOfH(size_t from) const {
    std::vector<std::string> queries;
    for (const std::string& call : CallsFrom(from)) {
      if (call.rfind("H.0(", 0) == 0) queries.push_back(call.substr(0, call.find(')') + 1));
    }
    return queries;
  }

  std::unique_ptr<HostWindow> window;
};

TEST_F(AaxGuiTest, InitializeFindsTheEffectThroughTheInstanceObject) {
  const size_t before = host.World().transcript.Calls().size();
  EXPECT_EQ(gui->Initialize(), 0);
  EXPECT_EQ(QueriesOfH(before),
            (std::vector<std::string>{"H.0(IID_Ctl1)", "H.0(IID_Ctl2)", "H.0(IID_Ctl3)", "H.0(IID_Ctl4)",
                                      "H.0(IID_Ctl5)", "H.0(IID_Factory)", "H.0(IID_Eff1)", "H.0(IID_Tr1)",
                                      "H.0(IID_Tr2)"}));
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 2);
  GuiPoint size{0.f, 0.f};
  EXPECT_EQ(gui->ViewSize(size), 0);
  EXPECT_EQ(size.horizontal, 420.f);
  EXPECT_EQ(size.vertical, 400.f);
}

// Without a host object, or with one that gives no effect, the GUI has no plug-in: every
// operation that would reach it answers -20011, and attaching is harmless.
TEST_F(AaxGuiTest, WithoutItsEffectTheGuiAnswersNotInitialized) {
  const std::vector<const char*> rules = {nullptr, "H.0(IID_Eff1)=absent"};
  for (const char* rule : rules) {
    SCOPED_TRACE(rule ? rule : "null host object");
    host.World().script.Clear();
    if (rule) {
      host.World().script.Add(rule);
      EXPECT_EQ(gui->Initialize(), 0);
    } else {
      EXPECT_EQ(gui->Initialize(nullptr), kNotInitialized);
    }
    GuiPoint size{-1.f, -1.f};
    EXPECT_EQ(gui->ViewSize(size), kNotInitialized);
    EXPECT_EQ(size.horizontal, -1.f);
    EXPECT_EQ(gui->ParameterChanged("1"), kNotInitialized);
    EXPECT_EQ(gui->Highlight("1", true, 0), kNotInitialized);
    EXPECT_EQ(gui->Attach(&Container()), 0);
    EXPECT_EQ(gui->Detach(), 0);
    EXPECT_EQ(gui->Uninitialize(), 0);
  }
}

// The instance object refuses the component factory: the controller proxy's raised
// failure comes back as the result.
TEST_F(AaxGuiTest, InitializeAnswersARefusedFactory) {
  host.World().script.Add("H.0(IID_Factory)=-20004");
  EXPECT_EQ(gui->Initialize(), kNullObject);
}

TEST_F(AaxGuiTest, AttachReplaceAndDetachAnswerSuccess) {
  ASSERT_EQ(gui->Initialize(), 0);
  EXPECT_EQ(gui->Detach(), 0);  // nothing attached
  auto& first = Container();
  auto& second = Container();
  EXPECT_EQ(gui->Attach(&first), 0);
  EXPECT_EQ(gui->Attach(&second), 0);  // no detach in between
  EXPECT_EQ(first.References() + first.v1->References() + first.v2->References(), 0);
  EXPECT_GT(second.v1->References(), 0);
  EXPECT_EQ(gui->Detach(), 0);
  EXPECT_EQ(second.References() + second.v1->References() + second.v2->References(), 0);
  EXPECT_EQ(gui->Detach(), 0);
}

TEST_F(AaxGuiTest, HighlightWhileClosedAnswersInvalidParameter) {
  ASSERT_EQ(gui->Initialize(), 0);
  EXPECT_EQ(gui->Highlight("1", true, 0), kInvalidParameterId);
  EXPECT_EQ(gui->Highlight("0", false, 3), kInvalidParameterId);
}

// Host to plug-in: the host applies the value on its thread, then tells the GUI.
TEST_F(AaxGuiTest, HostValueChangeThenGuiNotification) {
  ASSERT_EQ(gui->Initialize(), 0);
  ASSERT_EQ(gui->Attach(&Container()), 0);
  ASSERT_EQ(effect->Automate("5", 0.75), 0);
  EXPECT_EQ(gui->ParameterChanged("5"), 0);
  double value = 0.0;
  EXPECT_EQ(effect->Face().GetParameterValue("5", &value), 0);
  EXPECT_DOUBLE_EQ(value, 0.75);
  EXPECT_EQ(gui->ParameterChanged("MasterBypassID"), kInvalidParameterId);
  EXPECT_EQ(gui->ParameterChanged("16"), kInvalidParameterId);
  EXPECT_EQ(gui->Detach(), 0);
}

// A value the host sends back with the GUI open changes nothing: the value the effect hands
// out (GetParameterValue), applied and told to the GUI, exactly or as a float, leaves the
// state to the bit. For every parameter a host sets, at and near the ends of its range and
// in between, and along Center Frequency's curve at values whose normalized value does not
// map back to them exactly.
TEST_F(AaxGuiTest, AValueSentBackWithTheGuiOpenChangesNothing) {
  ASSERT_EQ(gui->Initialize(), 0);
  ASSERT_EQ(gui->Attach(&Container()), 0);
  const double positions[] = {0.0, 1e-12, 1e-6, 0.013, 0.3, 0.5, 0.77777, 1.0 - 1e-6, 1.0 - 1e-12, 1.0};
  const double frequencies[] = {10.0, 10.0000123, 10.252848834988216, 20.5, 440.0, 1000.0, 1234.5678901,
                                19876.54321, 21999.999, 22000.0};
  struct Setting {
    std::string id;
    std::string name;
    double normalized;  // a host's edit, or (-1) the plain value through the state
    double plain;
  };
  std::vector<Setting> settings;
  for (const aaxhost::HostParameter& parameter : effect->Parameters()) {
    if (!parameter.automatable || parameter.name == "Master Bypass") continue;
    for (double position : positions) settings.push_back({parameter.id, parameter.name, position, 0.0});
    if (parameter.name != "Center Frequency") continue;
    for (double frequency : frequencies) settings.push_back({parameter.id, parameter.name, -1.0, frequency});
  }
  ASSERT_FALSE(settings.empty());
  std::string error;
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name + (s.normalized >= 0 ? " at position " + std::to_string(s.normalized)
                                              : " at " + std::to_string(s.plain)));
    if (s.normalized >= 0) {
      ASSERT_EQ(effect->Automate(s.id, s.normalized), 0);
      ASSERT_EQ(gui->ParameterChanged(s.id.c_str()), 0);
    } else {
      ASSERT_TRUE(effect->SetThroughState({{s.name, s.plain}}, error)) << error;
    }
    std::vector<uint8_t> before;
    ASSERT_EQ(effect->SaveChunk(before, error), 0) << error;
    double handedOut = -1.0;
    ASSERT_EQ(effect->Face().GetParameterValue(s.id.c_str(), &handedOut), 0);
    const double sentBack[] = {handedOut, static_cast<double>(static_cast<float>(handedOut))};
    for (double value : sentBack) {
      ASSERT_EQ(effect->Automate(s.id, value), 0);
      ASSERT_EQ(gui->ParameterChanged(s.id.c_str()), 0);
      std::vector<uint8_t> after;
      ASSERT_EQ(effect->SaveChunk(after, error), 0) << error;
      EXPECT_EQ(after, before) << "sent back as " << std::setprecision(17) << value;
    }
  }
  EXPECT_EQ(gui->Detach(), 0);
}

// The host's teardown order: detach, uninitialise, release the GUI, then the effect; the
// GUI's reference on the effect goes with its Uninitialize.
TEST_F(AaxGuiTest, TeardownLeavesNothingAlive) {
  ASSERT_EQ(gui->Initialize(), 0);
  ASSERT_EQ(gui->Attach(&Container()), 0);
  EXPECT_EQ(gui->Detach(), 0);
  EXPECT_EQ(gui->Uninitialize(), 0);
  gui->Release();
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 1);
  effect.reset();
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
}

// A host that releases the GUI while a container is still attached.
TEST_F(AaxGuiTest, ReleaseWhileAttachedDropsTheContainer) {
  ASSERT_EQ(gui->Initialize(), 0);
  auto& container = Container();
  ASSERT_EQ(gui->Attach(&container), 0);
  gui->Release();
  EXPECT_EQ(container.References() + container.v1->References() + container.v2->References(), 0);
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 1);
}

}  // namespace
