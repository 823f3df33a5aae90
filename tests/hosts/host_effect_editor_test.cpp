// The effect's own editor through the tool's host on the built bundle: opened at scales 1
// and 2 and at a non-default setting, a right click on the Slope knob offered to the host's
// context menu, and a drag on it reaching the host. Pictures under the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "hosts/state/StateValues.h"
#include "hosts/tool/EditorHost.h"
#include "platform/win32/standin_test.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using vst3host::ParameterEdit;
using vst3host::tool::EditorHost;

// The Slope knob's centre (editor units) and its parameter.
constexpr int kSlopeX = 210;
constexpr int kSlopeY = 230;
// The corner handle that rescales the editor.
constexpr int kCornerX = 412;
constexpr int kCornerY = 392;

std::string OutputPath(const std::string& name) {
  const std::string folder = TEST_OUTPUT_DIR;
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0755);
  }
  mkdir(folder.c_str(), 0755);
  return folder + "/" + name;
}

int ClientWidth(HWND window) {
  RECT r{};
  return window && GetClientRect(window, &r) ? r.right - r.left : 0;
}

TEST(HostEffectEditorTest, OpensAtEachScaleAndSetting) {
  const struct {
    const char* name;
    std::vector<std::string> sets;
    int scale;
  } cases[] = {
      {"effect_default_1x.png", {}, 1},
      {"effect_default_2x.png", {}, 2},
      {"effect_np_up3_1x.png", {"Filter Mode=NP", "Slope=75"}, 1},
  };
  for (const auto& c : cases) {
    auto session = host_test::StartSession(c.sets, 2);
    ASSERT_TRUE(session);
    EditorHost host(session->Plugin(), 96 * c.scale);
    std::string error;
    ASSERT_TRUE(host.Open(float(c.scale), &error)) << error;
    host.Pump(60);
    ASSERT_TRUE(host.WritePng(OutputPath(c.name), &error)) << error;
    EXPECT_EQ(ClientWidth(host.Driver().EditorWindow()), 420 * c.scale) << c.name;
    EXPECT_EQ(host.View()->Size().getWidth(), 420 * c.scale) << c.name;
    host.Close();
    EXPECT_EQ(host.Driver().EditorWindow(), nullptr);
  }
}

TEST(HostEffectEditorTest, RightClickOnSlopeAsksTheHostAndADragEdits) {
  auto session = host_test::StartSession({}, 2);
  ASSERT_TRUE(session);
  const vst3host::ParameterInfo* slope = session->Plugin().FindParameter("Slope");
  ASSERT_NE(slope, nullptr);
  EditorHost host(session->Plugin());
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  session->Plugin().Handler().Clear();
  hosteditor::EditorInput right;
  right.kind = hosteditor::EditorInput::kRightClick;
  right.x = kSlopeX;
  right.y = kSlopeY;
  ASSERT_TRUE(host.Apply(right, &error)) << error;
  const auto menus = session->Plugin().Handler().ContextMenus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].parameter, slope->id);
  EXPECT_EQ(menus[0].x, kSlopeX);
  EXPECT_EQ(menus[0].y, kSlopeY);
  EXPECT_TRUE(session->Plugin().Handler().Edits().empty());

  hosteditor::EditorInput drag;
  drag.kind = hosteditor::EditorInput::kDrag;
  drag.x = kSlopeX;
  drag.y = kSlopeY;
  drag.dy = -60;
  ASSERT_TRUE(host.Apply(drag, &error)) << error;
  ASSERT_TRUE(host.WritePng(OutputPath("effect_slope_dragged.png"), &error)) << error;
  const auto edits = session->Plugin().Handler().Edits();
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front().kind, ParameterEdit::kBegin);
  EXPECT_EQ(edits.front().id, slope->id);
  EXPECT_EQ(edits.back().kind, ParameterEdit::kEnd);
  EXPECT_GT(session->Plugin().CurrentNormalized(slope->id), 0.5);
}

// Rescaled from its corner handle, the editor sets "GUI Scale" from the plug-in's side: the
// host is told the new value, reads that value back and finds it in the state it saves.
TEST(HostEffectEditorTest, ARescaleFromTheCornerIsTheScaleTheHostReadsBack) {
  auto session = host_test::StartSession({}, 2);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  const vst3host::ParameterInfo* scale = plugin.FindParameter("GUI Scale");
  ASSERT_NE(scale, nullptr);
  EditorHost host(plugin);
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  plugin.Handler().Clear();
  hosteditor::EditorInput drag;
  drag.kind = hosteditor::EditorInput::kDrag;
  drag.x = kCornerX;
  drag.y = kCornerY;
  drag.dx = 206;
  drag.dy = 196;
  ASSERT_TRUE(host.Apply(drag, &error)) << error;
  host.Pump(100);
  double told = -1.0;
  for (const ParameterEdit& edit : plugin.Handler().Edits()) {
    if (edit.kind == ParameterEdit::kPerform && edit.id == scale->id) told = edit.value;
  }
  ASSERT_GT(told, plugin.PlainToNormalized(scale->id, 1.25)) << "the host was not told of the new scale";
  EXPECT_DOUBLE_EQ(plugin.CurrentNormalized(scale->id), told);
  std::vector<char> state;
  ASSERT_TRUE(plugin.SaveState(&state, &error)) << error;
  double saved = -1.0;
  ASSERT_TRUE(hoststate::ReadValueFromState(state, "GUI Scale", &saved, &error)) << error;
  EXPECT_NEAR(saved, plugin.NormalizedToPlain(scale->id, told), 1e-9);
  host.Close();
}

// A host's generic editor sets a parameter (its controller, then the processor): the
// effect's editor shows what the effect runs. "Quality", which a host may not change,
// leaves every pixel as it was; "Channel Mode" shows the host's value.
TEST(HostEffectEditorTest, TheEditorShowsTheValueInEffectAfterAHostsChange) {
  const struct {
    const char* title;
    double hostValue;
    bool shown;
    const char* picture;
  } cases[] = {
      {"Quality", 1.0, false, "effect_host_quality_max.png"},
      {"Channel Mode", 0.75, true, "effect_host_channel_mode_mid.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto session = host_test::StartSession({}, 2);
    ASSERT_TRUE(session);
    const vst3host::ParameterInfo* param = session->Plugin().FindParameter(c.title);
    ASSERT_NE(param, nullptr);
    EditorHost host(session->Plugin());
    std::string error;
    ASSERT_TRUE(host.Open(1.f, &error)) << error;
    host.Pump(60);
    const standin::Pixels before = standin::ReadPixels(host.Driver().EditorWindow());

    ASSERT_EQ(session->Plugin().Controller()->setParamNormalized(param->id, c.hostValue), Steinberg::kResultOk);
    ASSERT_TRUE(session->AudioEngine().Flush({{param->id, c.hostValue}}, &error)) << error;
    // A value shown comes at the editor's next idle tick and display frame, however late; one
    // not shown is looked for over a few of them.
    const auto changed = [&] { return standin::ReadPixels(host.Driver().EditorWindow()).argb != before.argb; };
    if (c.shown) {
      EXPECT_TRUE(host.PumpUntil(changed)) << "the editor never showed the value";
    } else {
      host.Pump(100);
      EXPECT_FALSE(changed());
    }
    ASSERT_TRUE(host.WritePng(OutputPath(c.picture), &error)) << error;
    ASSERT_EQ(standin::ReadPixels(host.Driver().EditorWindow()).argb.size(), before.argb.size());
    host.Close();
  }
}

}  // namespace
