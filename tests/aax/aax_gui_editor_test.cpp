// The effect's editor inside the built AAX bundle, opened by the GUI in a view container
// of the host's: the editor window in the host's window, the host's highlights, the host's
// modifier keys during a press, value changes both ways between the editor and the host,
// and the editor closed by a detach.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aax_gui_fixture.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "hosts/editor/EditorDriver.h"
#include "platform/win32/standin_test.h"

namespace {

using aaxhost::EffectGui;
using aaxhost::EffectInstance;
using hosteditor::EditorDriver;
using hosteditor::EditorInput;

// The Slope knob (parameter "5"): its centre in editor units; its default is 50 %.
constexpr int kSlopeX = 211;
constexpr int kSlopeY = 259;
constexpr double kSlopeDefault = 0.5;
constexpr int kSlopeLeft = 83;
constexpr int kSlopeTop = 131;
constexpr int kSlopeRight = 339;
constexpr int kSlopeBottom = 387;

class AaxGuiEditorTest : public aax_test::AaxGuiBundleTest {
 protected:
  void SetUp() override {
    AaxGuiBundleTest::SetUp();
    driver = std::make_unique<EditorDriver>(420, 400);
    ASSERT_EQ(gui->Initialize(), 0);
    container = &gui->MakeContainer(driver->HostWindow());
  }
  void TearDown() override {
    ReleaseGuiAndEffect();
    driver.reset();
    AaxGuiBundleTest::TearDown();
  }
  void Open() {
    ASSERT_EQ(gui->Attach(container), 0);
    driver->Pump(3 * EditorDriver::kTickMs);
    ASSERT_NE(driver->EditorWindow(), nullptr);
  }
  void Press(int x, int y) {
    EditorInput click;
    click.kind = EditorInput::kClick;
    click.x = x;
    click.y = y;
    std::string error;
    ASSERT_TRUE(driver->Apply(click, &error)) << error;
  }
  // The calls of the automation delegate and of the container's modifier query, by name.
  std::vector<std::string> HostCallsFrom(size_t from) const {
    std::vector<std::string> calls;
    for (const std::string& call : CallsFrom(from)) {
      if (call.rfind("A.", 0) == 0 || call.rfind("View1.5", 0) == 0) calls.push_back(call.substr(0, call.find(" ->")));
    }
    return calls;
  }
  double Value(const char* id) {
    double value = -1.0;
    effect->Face().GetParameterValue(id, &value);
    return value;
  }

  std::unique_ptr<EditorDriver> driver;
  aaxhost::HostViewContainer* container = nullptr;
};

TEST_F(AaxGuiEditorTest, EditorOpensInTheHostWindowAndClosesOnDetach) {
  Open();
  EXPECT_EQ(GetParent(driver->EditorWindow()), driver->HostWindow());
  aaxhost::GuiPoint size{0.f, 0.f};
  EXPECT_EQ(gui->ViewSize(size), 0);
  EXPECT_EQ(size.horizontal, 420.f);
  EXPECT_EQ(size.vertical, 400.f);
  EXPECT_EQ(gui->Highlight("5", true, 1), 0);
  EXPECT_EQ(gui->Highlight("0", true, 1), 0);
  EXPECT_EQ(gui->Highlight("5", false, 1), 0);
  EXPECT_EQ(gui->Detach(), 0);
  driver->Pump(0);
  EXPECT_EQ(driver->EditorWindow(), nullptr);
  EXPECT_EQ(gui->Highlight("5", true, 1), -20001);
}

// Alt-press on a knob sets its default; the alt key comes from the host's container.
TEST_F(AaxGuiEditorTest, HostAltKeyReachesAPressOnAKnob) {
  struct Case {
    const char* name;
    int32_t hostModifiers;
    bool resets;
  };
  const Case cases[] = {{"host reports alt", 4, true}, {"host reports no alt", 0, false}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(effect->Automate("5", 0.8), 0);
    ASSERT_EQ(gui->ParameterChanged("5"), 0);
    effect->Automation().requests.clear();
    container->v1->modifiers = c.hostModifiers;
    // Long enough after the last press that this one is no double click.
    driver->Pump(1000);
    const size_t before = host.World().transcript.Calls().size();
    Press(kSlopeX, kSlopeY);
    const std::vector<std::string> calls = HostCallsFrom(before);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().substr(0, 7), "View1.5");
    effect->ApplyRequests();
    EXPECT_DOUBLE_EQ(Value("5"), c.resets ? kSlopeDefault : 0.8);
  }
}

// The editor asks, the host applies: touch, change, release, then the value the host holds.
TEST_F(AaxGuiEditorTest, EditorDragReachesTheHostWhichAppliesIt) {
  Open();
  // The host holds no modifier key.
  ASSERT_EQ(container->v1->modifiers, 0);
  const double before = Value("5");
  const size_t from = host.World().transcript.Calls().size();
  EditorInput drag;
  drag.kind = EditorInput::kDrag;
  drag.x = kSlopeX;
  drag.y = kSlopeY;
  drag.dy = -40;
  std::string error;
  ASSERT_TRUE(driver->Apply(drag, &error)) << error;
  const std::vector<std::string> calls = HostCallsFrom(from);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].substr(0, 7), "View1.5");
  EXPECT_EQ(calls[1], "A.7(\"5\")");
  EXPECT_EQ(calls.back(), "A.8(\"5\")");
  ASSERT_FALSE(effect->Automation().requests.empty());
  const double requested = effect->Automation().requests.back().second;
  EXPECT_GT(requested, before);
  EXPECT_DOUBLE_EQ(Value("5"), before);  // not yet applied
  effect->ApplyRequests();
  EXPECT_DOUBLE_EQ(Value("5"), requested);
}

// Host automation: applied on the host's side, told to the GUI, shown at the next tick in
// the Slope knob's rectangle and nowhere else.
TEST_F(AaxGuiEditorTest, HostAutomationShowsInTheEditor) {
  Open();
  const standin::Pixels before = standin::ReadPixels(driver->EditorWindow());
  ASSERT_EQ(effect->Automate("5", 1.0), 0);
  EXPECT_EQ(gui->ParameterChanged("5"), 0);
  driver->Pump(2 * EditorDriver::kTickMs);
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  std::string error;
  EXPECT_TRUE(driver->WritePng(std::string(TEST_OUTPUT_DIR) + "/host_automation_slope_100.png", &error)) << error;
  const standin::Pixels after = standin::ReadPixels(driver->EditorWindow());
  ASSERT_EQ(after.argb.size(), before.argb.size());
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(after.width) + static_cast<size_t>(x);
      if (after.argb[i] == before.argb[i]) continue;
      const bool inKnob = x >= kSlopeLeft && x < kSlopeRight && y >= kSlopeTop && y < kSlopeBottom;
      ++(inKnob ? inside : outside);
    }
  }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

}  // namespace
