// The host context menu's target, in process: a choice reaches the control while its editor
// is open, and is dropped once that editor has closed (the host may keep the target longer).
// Linux only: the editor opens on a window of the Win32 stand-in and takes injected input.
#include <gtest/gtest.h>

#include <vector>

#include "framework/VST3/VST3ContextMenuTarget.h"
#include "platform/win32/standin_test.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::PluginOptions;
using vst3_test::Session;

int gAnchor = 0;

// Keeps every target it is given, as a host may.
class KeepingMenu : public IContextMenu {
 public:
  int32 PLUGIN_API getItemCount() override { return int32(items.size()); }
  tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) override {
    target->addRef();
    items.push_back(item);
    targets.push_back(target);
    return kResultOk;
  }
  tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API popup(UCoord x, UCoord y) override {
    points.push_back({x, y});
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  std::vector<Item> items;
  std::vector<IContextMenuTarget*> targets;
  std::vector<std::pair<UCoord, UCoord>> points;
};

class MenuHandler : public vst3_test::RecordingComponentHandler, public IComponentHandler3 {
 public:
  IContextMenu* PLUGIN_API createContextMenu(IPlugView*, const ParamID* id) override {
    ids.push_back(id ? int(*id) : -1);
    return &menu;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid)) {
      *obj = static_cast<IComponentHandler3*>(this);
      return kResultOk;
    }
    return RecordingComponentHandler::queryInterface(iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  KeepingMenu menu;
  std::vector<int> ids;
};

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK TakeFirst(HWND window, LPARAM param) {
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

TEST(Vst3ViewMenuTest, TargetDeliversToTheOpenEditorOnly) {
  standin::Reset();
  HMODULE module = standin::ModuleOf(&gAnchor);
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProc;
  hostClass.hInstance = module;
  hostClass.lpszClassName = "MenuTestHost";
  RegisterClassA(&hostClass);
  HWND host = CreateWindowExA(0, "MenuTestHost", "Host", WS_VISIBLE, 0, 0, 600, 500, nullptr,
                              nullptr, module, nullptr);
  {
    PluginOptions options;
    options.editor = true;
    options.editorModule = module;
    Session session(options);
    MenuHandler handler;
    session.Initialize();
    session.controller()->setComponentHandler(&handler);
    IPlugView* view = session.controller()->createView("editor");
    ASSERT_EQ(view->attached(host, kPlatformTypeHWND), kResultOk);
    standin::Pump(40);
    HWND editor = nullptr;
    EnumChildWindows(host, TakeFirst, reinterpret_cast<LPARAM>(&editor));
    ASSERT_NE(editor, nullptr);
    for (auto kind : {standin::InputEvent::Press, standin::InputEvent::Release}) {
      standin::InputEvent click{};
      click.kind = kind;
      click.window = editor;
      click.x = 50;
      click.y = 100;
      click.button = 1;
      ASSERT_TRUE(standin::Input(click));
      standin::Pump(0);
    }
    ASSERT_EQ(handler.ids, std::vector<int>{0});
    ASSERT_EQ(handler.menu.targets.size(), 2u);
    EXPECT_EQ(handler.menu.points, (std::vector<std::pair<UCoord, UCoord>>{{50, 100}}));
    IContextMenuTarget* target = handler.menu.targets[1];
    // The target is its own object: not a view, not a control.
    void* face = &gAnchor;
    EXPECT_EQ(target->queryInterface(IPlugView::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(target->executeMenuItem(1), kResultOk);
    EXPECT_EQ(session.plugin().editorLog.contextMenuChoices, std::vector<int>{1});
    EXPECT_EQ(handler.Count("begin"), 0);
    // Closed and opened again: the old menu's choice goes nowhere.
    view->removed();
    EXPECT_EQ(target->executeMenuItem(0), kResultOk);
    ASSERT_EQ(view->attached(host, kPlatformTypeHWND), kResultOk);
    standin::Pump(40);
    EXPECT_EQ(target->executeMenuItem(0), kResultOk);
    EXPECT_EQ(session.plugin().editorLog.contextMenuChoices, std::vector<int>{1});
    view->removed();
    view->release();
    // The host lets go of its targets after the view (the plug-in is still held by them).
    for (IContextMenuTarget* kept : handler.menu.targets) kept->release();
    session.controller()->setComponentHandler(nullptr);
  }
  DestroyWindow(host);
  UnregisterClassA("MenuTestHost", module);
}

}  // namespace
