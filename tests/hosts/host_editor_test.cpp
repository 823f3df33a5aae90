// The editor view through the tool's host, on a built bundle whose plug-in has a small
// editor (420 x 400 units: grey panel, "Level" bar on parameter 0 at (20,20,80,220), "Mode"
// swatch on parameter 1, "Scale" button at (300,20,400,60) toggling the draw scale). Every
// test writes what the editor shows under the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/tool/Commands.h"
#include "hosts/tool/EditorHost.h"
#include "hosts/tool/Session.h"
#include "platform/win32/standin_test.h"

namespace {

using hosteditor::EditorInput;
using vst3host::ContextMenuRecord;
using vst3host::ParameterEdit;
using vst3host::tool::EditorHost;
using vst3host::tool::Session;
using namespace Steinberg;

// Pixels are compared with these colours exactly, so the tests read points well inside a flat area
// and not on an edge.
constexpr uint32_t kPanel = 0x303438;
constexpr uint32_t kLevel = 0x40C080;
constexpr uint32_t kEmptyBar = 0x000000;
constexpr uint32_t kMode = 0xC06020;
// Given to Pump after raw input events, and doubled after a view is attached, before the editor's
// window is looked up.
constexpr unsigned kTick = 20;

// Builds the path of an output file and makes its folder first. mkdir creates one level at a time,
// so each parent is made in turn: "/a/b/c" gives "/a", "/a/b" and then the whole path.
std::string OutputPath(const std::string& name) {
  const std::string folder = TEST_OUTPUT_DIR;
  // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
  // folder name. Results of mkdir are ignored, because a folder that already exists also makes it
  // fail.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0755);
  }
  mkdir(folder.c_str(), 0755);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// Loads the bundle once and shares it between all sessions of the test program. A failed load
// leaves the pointer null, so the next call tries again and reports again.
std::shared_ptr<vst3host::PluginModule> Module() {
  static std::shared_ptr<vst3host::PluginModule> module;
  if (!module) {
    std::string error;
    module = vst3host::PluginModule::Load(OMBREL_EDITOR_TEST_BUNDLE, &error);
    EXPECT_TRUE(module) << error;
  }
  return module;
}

// A started plug-in of the test bundle.
std::unique_ptr<Session> Start(const std::string& hostName = vst3host::kDefaultHostName) {
  vst3host::tool::CommandLine line;
  // No bundle path is set here, because the loaded module is handed to Open directly.
  line.command = "editor";
  line.hostName = hostName;
  auto session = std::make_unique<Session>();
  std::string error;
  if (!session->Open(line, &error, Module())) {
    // The ASSERT macros return without a value and cannot be used in this function. The failure is
    // recorded instead and null is returned, which is why callers assert on the session before
    // using it.
    ADD_FAILURE() << error;
    return nullptr;
  }
  vst3host::ProcessSettings settings;
  settings.processMode = Vst::kRealtime;
  if (!session->Start(settings, 2, &error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return session;
}

// Coordinates are pixels of the editor window, not editor units. The Scale button's middle is
// (350,40) at 1x and (700,80) at 2x, so callers multiply by the scale themselves.
EditorInput Click(int x, int y, bool right = false) {
  EditorInput input;
  input.kind = right ? EditorInput::kRightClick : EditorInput::kClick;
  input.x = x;
  input.y = y;
  return input;
}

// x and y are where the drag begins, dx and dy how far it goes from there. A negative dy moves up,
// which raises the level.
EditorInput Drag(int x, int y, int dx, int dy) {
  EditorInput input;
  input.kind = EditorInput::kDrag;
  input.x = x;
  input.y = y;
  input.dx = dx;
  input.dy = dy;
  return input;
}

struct Size {
  int width, height;
};

Size WindowSize(HWND window) {
  RECT r{};
  // A missing window counts as 0 x 0, so a size check on a closed editor fails with numbers
  // instead of stopping the program.
  if (!window || !GetClientRect(window, &r)) return {0, 0};
  return {r.right - r.left, r.bottom - r.top};
}

// A picture that cannot be written fails the test but does not end it, so the checks after it
// still run.
void Save(EditorHost& host, const std::string& name) {
  std::string error;
  EXPECT_TRUE(host.WritePng(OutputPath(name), &error)) << error;
}

// The level bar's fill at a height (editor units from its top, 0..200).
uint32_t BarPixel(EditorHost& host, float scale, int fromTop) {
  // x 50 is the middle of the bar, which spans 20 to 80, and 20 is its top edge. At scale 2 a
  // height of 190 reads the pixel (100,420).
  return host.Driver().EditorPixel(int(50 * scale), int((20 + fromTop) * scale));
}

// The view, the editor window and the host's window must agree on the size at both scales, and the
// pixels are read at scaled places to show that the drawing grew along with the window.
TEST(HostEditorTest, OpensAtTheViewSizeForEachScale) {
  for (float scale : {1.f, 2.f}) {
    // Each scale gets a new session, so nothing from the first opening can affect the second.
    std::unique_ptr<Session> session = Start();
    ASSERT_TRUE(session);
    // A Windows host's content scale is its window's DPI scale.
    EditorHost host(session->Plugin(), int(96 * scale));
    std::string error;
    ASSERT_TRUE(host.Open(scale, &error)) << error;
    const std::string name = "open_scale" + std::to_string(int(scale)) + ".png";
    Save(host, name);
    const Size editor = WindowSize(host.Driver().EditorWindow());
    EXPECT_EQ(editor.width, int(420 * scale)) << name;
    EXPECT_EQ(editor.height, int(400 * scale)) << name;
    const ViewRect size = host.View()->Size();
    EXPECT_EQ(size.getWidth(), int(420 * scale));
    EXPECT_EQ(size.getHeight(), int(400 * scale));
    const Size hostWindow = WindowSize(host.Driver().HostWindow());
    EXPECT_EQ(hostWindow.width, int(420 * scale)) << "the host followed the resize request";
    EXPECT_EQ(host.Driver().EditorPixel(int(250 * scale), int(300 * scale)), kPanel) << name;
    EXPECT_EQ(host.Driver().EditorPixel(int(160 * scale), int(60 * scale)), kMode) << name;
    // Level 0.5 by default: the lower half of the bar is filled.
    EXPECT_EQ(BarPixel(host, scale, 190), kLevel) << name;
    EXPECT_EQ(BarPixel(host, scale, 10), kEmptyBar) << name;
    // The editor is closed before the session stops, and its window must be gone right after
    // Close, without further pumping.
    host.Close();
    EXPECT_EQ(host.Driver().EditorWindow(), nullptr);
    session->Stop();
  }
}

// A click inside the editor changes its size from within, so the request has to travel from the
// plug-in through the frame to the host. Both windows and the view must then report the new size.
TEST(HostEditorTest, ScaleCommandResizesThroughTheHostFrame) {
  std::unique_ptr<Session> session = Start();
  ASSERT_TRUE(session);
  // Declared after the session, so it is destroyed first, while the plug-in it was made for still
  // exists.
  EditorHost host(session->Plugin());
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  // Empties the transcript of what opening wrote, so that its first entry below is the resize
  // request.
  host.TakeTranscript();
  ASSERT_TRUE(host.Apply(Click(350, 40), &error)) << error;
  Save(host, "scale_command_2x.png");
  // Exactly one request also shows that opening at 1x left none in this list. It is not emptied
  // between clicks, so the second click makes it two.
  ASSERT_EQ(host.View()->Frame().Requests().size(), 1u);
  EXPECT_EQ(host.View()->Frame().Requests()[0].getWidth(), 840);
  EXPECT_EQ(host.View()->Frame().Requests()[0].getHeight(), 800);
  EXPECT_EQ(WindowSize(host.Driver().EditorWindow()).width, 840);
  EXPECT_EQ(WindowSize(host.Driver().HostWindow()).width, 840);
  EXPECT_EQ(host.View()->Size().getWidth(), 840);
  EXPECT_EQ(BarPixel(host, 2.f, 190), kLevel);
  const std::vector<std::string> transcript = host.TakeTranscript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript[0], "resize requested: 840x800");
  // And back to 1x from the button's place at 2x.
  ASSERT_TRUE(host.Apply(Click(700, 80), &error)) << error;
  Save(host, "scale_command_back_1x.png");
  ASSERT_EQ(host.View()->Frame().Requests().size(), 2u);
  EXPECT_EQ(host.View()->Frame().Requests()[1].getWidth(), 420);
  EXPECT_EQ(WindowSize(host.Driver().EditorWindow()).width, 420);
}

// Follows one value along its whole way: the drag, the edits the host receives, the controller's
// own value, the rendered sound and the redrawn bar.
TEST(HostEditorTest, DraggedValueReachesHostAndProcessor) {
  std::unique_ptr<Session> session = Start();
  ASSERT_TRUE(session);
  EditorHost host(session->Plugin());
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  // Drops edits recorded while opening, so the first one below has to be the start of the drag.
  session->Plugin().Handler().Clear();
  // Up by the bar's whole height (gearing 4: a quarter of the range).
  ASSERT_TRUE(host.Apply(Drag(50, 150, 0, -200), &error)) << error;
  Save(host, "drag_level.png");
  const std::vector<ParameterEdit> edits = session->Plugin().Handler().Edits();
  // The least a gesture can consist of is a begin, one value and an end. The number of values in
  // between is left open.
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front().kind, ParameterEdit::kBegin);
  EXPECT_EQ(edits.back().kind, ParameterEdit::kEnd);
  // Keeps the value of the last kPerform, the one that controller, processor and drawing must all
  // have reached.
  double last = 0.0;
  for (const ParameterEdit& edit : edits) {
    EXPECT_EQ(edit.id, 0u);
    if (edit.kind == ParameterEdit::kPerform) last = edit.value;
  }
  // The level starts at 0.5, and 200 units at gearing 4 move it by 50 of 200, so about 0.75 is
  // expected. Only the direction is checked here; the later checks use the value actually
  // reported.
  EXPECT_GT(last, 0.5);
  EXPECT_NEAR(session->Plugin().CurrentNormalized(0), last, 1e-9);
  // The processor renders with the new level (0..2 linear).
  vst3host::AudioBuffer input(2, 512, 48000.0);
  // A constant input makes the output a direct measure of the gain.
  for (auto& channel : input.channels) std::fill(channel.begin(), channel.end(), 0.25);
  vst3host::AudioBuffer output;
  ASSERT_TRUE(session->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  // The normalized level spans a gain of 0 to 2, so a level of 0.75 turns 0.25 into 0.375. The
  // block's last frame is the one compared.
  EXPECT_NEAR(output.channels[0][511], 0.25 * 2.0 * last, 1e-5);
  // The fill's top edge lies at 200 less the filled height. For a level of 0.75 that is 50 from
  // the top, so 55 must be filled and 45 empty; the 5 units keep both points off the edge.
  EXPECT_EQ(BarPixel(host, 1.f, 200 - int(200 * last) + 5), kLevel);
  EXPECT_EQ(BarPixel(host, 1.f, 200 - int(200 * last) - 5), kEmptyBar);
}

// The host's automation shows after the editor's next idle tick and display frame, however
// late a busy machine lets those come.
TEST(HostEditorTest, HostAutomationShowsInTheEditor) {
  std::unique_ptr<Session> session = Start();
  ASSERT_TRUE(session);
  EditorHost host(session->Plugin());
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  // The top is empty at the default level, so the wait below cannot succeed before the new value
  // is drawn.
  EXPECT_EQ(BarPixel(host, 1.f, 10), kEmptyBar);
  // Set on the controller directly, as a host does for automation, so no mouse gesture is
  // involved.
  session->Plugin().Controller()->setParamNormalized(0, 1.0);
  EXPECT_TRUE(host.PumpUntil([&] { return BarPixel(host, 1.f, 10) == kLevel; }));
  Save(host, "automation_full.png");
  session->Plugin().Controller()->setParamNormalized(0, 0.0);
  // At level 0 the point near the bottom is the one to watch: it was filled at both 0.5 and 1, so
  // only the new drawing can empty it.
  EXPECT_TRUE(host.PumpUntil([&] { return BarPixel(host, 1.f, 190) == kEmptyBar; }));
  Save(host, "automation_empty.png");
}

// A right click on the bound bar asks the host for its menu with the parameter's id, adds
// the bar's items and pops up at the click in editor units times the draw scale (the DPI
// scale of a Windows host is not part of it); the host's choice reaches the bar, and no
// gesture is left open.
TEST(HostEditorTest, RightClickAsksTheHostForAContextMenu) {
  const struct {
    int dpiScale;
    bool drawScale2;
  } cases[] = {{1, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    // Window pixels grow with both scales, while the menu's position grows with the draw scale
    // alone. With DPI scale 2 and draw scale 1 the click goes to (100,200) but the menu must be at
    // (50,100). With the two swapped, both are (100,200).
    const int pixels = c.dpiScale * (c.drawScale2 ? 2 : 1);
    const int drawScale = c.drawScale2 ? 2 : 1;
    const std::string what = "dpi scale " + std::to_string(c.dpiScale) + ", draw scale " +
                             std::to_string(drawScale);
    std::unique_ptr<Session> session = Start();
    ASSERT_TRUE(session);
    EditorHost host(session->Plugin(), 96 * c.dpiScale);
    std::string error;
    ASSERT_TRUE(host.Open(float(c.dpiScale), &error)) << error;
    // The draw scale is switched before the records are emptied, so the button's click and its
    // resize request do not count towards the menu checks.
    if (c.drawScale2) {
      ASSERT_TRUE(host.Apply(Click(350 * c.dpiScale, 40 * c.dpiScale), &error));
    }
    session->Plugin().Handler().Clear();
    host.TakeTranscript();
    // The answer has to be ready before the click, because the menu is opened and answered while
    // Apply runs; the chosen tag is already recorded when it returns.
    standin::ScriptAnswer(standin::Script::Menu, 0, "B");
    ASSERT_TRUE(host.Apply(Click(50 * pixels, 100 * pixels, true), &error)) << error;
    Save(host, "context_menu_dpi" + std::to_string(c.dpiScale) + "_draw" + std::to_string(drawScale) + ".png");
    const std::vector<ContextMenuRecord> menus = session->Plugin().Handler().ContextMenus();
    ASSERT_EQ(menus.size(), 1u) << what;
    const ContextMenuRecord& menu = menus[0];
    EXPECT_TRUE(menu.hasParameter);
    EXPECT_EQ(menu.parameter, 0u);
    EXPECT_EQ(menu.x, 50 * drawScale) << what;
    EXPECT_EQ(menu.y, 100 * drawScale) << what;
    // The record holds just the bar's two items. The host's own Automate entry, which the tool
    // command prints in front of them, is not among these.
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0].name, "A");
    EXPECT_EQ(menu.entries[0].tag, 0);
    EXPECT_EQ(menu.entries[0].flags, Vst::IContextMenuItem::kIsDisabled);
    EXPECT_EQ(menu.entries[1].name, "B");
    EXPECT_EQ(menu.entries[1].tag, 1);
    EXPECT_EQ(menu.entries[1].flags, 0);
    // 1 is the tag of the item scripted as "B", so the choice was matched by name and came back as
    // a tag.
    EXPECT_EQ(menu.chosenTag, 1);
    EXPECT_TRUE(session->Plugin().Handler().Edits().empty()) << "no gesture for a right click";
    const std::vector<std::string> transcript = host.TakeTranscript();
    bool shown = false;
    for (const std::string& line : transcript) {
      // rfind with position 0 tests whether the line starts with the text. The rest of the line is
      // not checked here.
      shown = shown || line.rfind("context menu for parameter 0", 0) == 0;
    }
    EXPECT_TRUE(shown) << what;
    // The bar still takes a plain drag afterwards: nothing of the right click is held.
    ASSERT_TRUE(host.Apply(Drag(50 * pixels, 150 * pixels, 0, -20 * pixels), &error));
    // The edits were empty up to this drag, so its begin must be the first entry and its end the
    // last.
    const std::vector<ParameterEdit> edits = session->Plugin().Handler().Edits();
    ASSERT_FALSE(edits.empty()) << what;
    EXPECT_EQ(edits.front().kind, ParameterEdit::kBegin);
    EXPECT_EQ(edits.back().kind, ParameterEdit::kEnd);
  }
}

// A host without IComponentHandler3, or a right click on a control bound to nothing: no menu
// at all, and no gesture.
TEST(HostEditorTest, RightClickWithoutAHostMenuShowsNothing) {
  // The first case clicks the bound bar, so only the host's lack of menus can prevent one. The
  // second has a host that offers menus but clicks the bare panel, which has no parameter to ask
  // about.
  const struct {
    bool offersMenus;
    int x, y;
    const char* what;
  } cases[] = {{false, 50, 100, "host without menus"}, {true, 250, 300, "unbound panel"}};
  for (const auto& c : cases) {
    std::unique_ptr<Session> session = Start();
    ASSERT_TRUE(session);
    session->Plugin().Handler().SetOffersContextMenus(c.offersMenus);
    EditorHost host(session->Plugin());
    std::string error;
    ASSERT_TRUE(host.Open(1.f, &error)) << error;
    session->Plugin().Handler().Clear();
    host.TakeTranscript();
    ASSERT_TRUE(host.Apply(Click(c.x, c.y, true), &error)) << error;
    // Counts menus as they are created, so one that was made and never shown would be noticed too.
    EXPECT_EQ(session->Plugin().Handler().ContextMenusCreated(), 0) << c.what;
    EXPECT_TRUE(session->Plugin().Handler().Edits().empty()) << c.what;
    EXPECT_TRUE(host.TakeTranscript().empty()) << c.what;
    session->Plugin().Handler().SetOffersContextMenus(true);
  }
}

TEST(HostEditorTest, OpenCloseReopenAndTwoInstancesAtOnce) {
  std::unique_ptr<Session> first = Start();
  std::unique_ptr<Session> second = Start();
  ASSERT_TRUE(first && second);
  // The two editors run at different scales, so size or drawing state shared between the instances
  // would show in the checks below.
  EditorHost a(first->Plugin(), 192);
  EditorHost b(second->Plugin());
  std::string error;
  ASSERT_TRUE(a.Open(2.f, &error)) << error;
  a.Close();
  // Opened again right after closing, with no pumping between, so Close must leave nothing behind
  // that hinders the next Open.
  ASSERT_TRUE(a.Open(2.f, &error)) << error;
  ASSERT_TRUE(b.Open(1.f, &error)) << error;
  second->Plugin().Controller()->setParamNormalized(0, 1.0);
  // Only one host pumps, yet the other one's editor must redraw: the wait goes through a while the
  // pixel is read from b.
  EXPECT_TRUE(a.PumpUntil([&] { return BarPixel(b, 1.f, 10) == kLevel; })) << "the value never showed";
  Save(a, "instance_a_2x.png");
  Save(b, "instance_b_1x.png");
  EXPECT_EQ(WindowSize(a.Driver().EditorWindow()).width, 840);
  EXPECT_EQ(WindowSize(b.Driver().EditorWindow()).width, 420);
  // This instance still has the default level of 0.5, so the top of its bar must stay empty.
  EXPECT_EQ(BarPixel(a, 2.f, 10), kEmptyBar) << "the other instance's value stays there";
  a.Close();
  EXPECT_EQ(a.Driver().EditorWindow(), nullptr);
  // Closing one editor must not take the other instance's window with it.
  EXPECT_NE(b.Driver().EditorWindow(), nullptr);
  ASSERT_TRUE(a.Open(2.f, &error)) << error;
  Save(a, "instance_a_reopened_2x.png");
  EXPECT_EQ(WindowSize(a.Driver().EditorWindow()).width, 840);
  // Pixel (500,600) at 2x is the panel point (250,300) in editor units.
  EXPECT_EQ(a.Driver().EditorPixel(500, 600), kPanel);
}

// Hosts that misuse the view: removed twice, attached twice, released while attached.
TEST(HostEditorTest, MisusedViewLeavesNoEditorBehind) {
  std::unique_ptr<Session> session = Start();
  ASSERT_TRUE(session);
  // The view is driven by hand, without EditorHost, so the test can call attached, removed and
  // release in orders a proper host would not use.
  hosteditor::EditorDriver driver(420, 400);
  Vst::IEditController* controller = session->Plugin().Controller();
  // createView hands over a reference that the caller must give back; the release calls further
  // down do that.
  IPlugView* view = controller->createView("editor");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->attached(driver.HostWindow(), kPlatformTypeHWND), kResultOk);
  driver.Pump(2 * kTick);
  // The window is kept to tell later whether this very editor survived or another one took its
  // place.
  HWND editor = driver.EditorWindow();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(view->attached(driver.HostWindow(), kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(driver.EditorWindow(), editor) << "the second attach changed nothing";
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(IsWindow(editor));
  // Removing a view that is no longer attached still succeeds, and the attach after it shows that
  // the view remains usable.
  EXPECT_EQ(view->removed(), kResultOk);
  ASSERT_EQ(view->attached(driver.HostWindow(), kPlatformTypeHWND), kResultOk);
  driver.Pump(2 * kTick);
  editor = driver.EditorWindow();
  ASSERT_NE(editor, nullptr);
  // A second view opened in another window takes the editor; the first one's removal then
  // leaves it alone.
  hosteditor::EditorDriver other(420, 400);
  IPlugView* second = controller->createView("editor");
  // One controller has one editor at a time: attaching the second view destroys the first one's
  // window, although the first view was never told to let go.
  ASSERT_EQ(second->attached(other.HostWindow(), kPlatformTypeHWND), kResultOk);
  other.Pump(2 * kTick);
  EXPECT_FALSE(IsWindow(editor));
  HWND secondEditor = other.EditorWindow();
  ASSERT_NE(secondEditor, nullptr);
  // The first view no longer owns the editor, so its late removal must not close the window that
  // now belongs to the second.
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(IsWindow(secondEditor));
  // A count of 0 means this was the last reference, so the view must not be touched after this
  // line.
  EXPECT_EQ(view->release(), 0u);
  // Released while attached: the editor goes, the plug-in stays.
  EXPECT_EQ(second->release(), 0u);
  EXPECT_FALSE(IsWindow(secondEditor));
  other.Pump(2 * kTick);
  // The controller must still answer after both views are gone, and the render below checks the
  // same for the processor.
  EXPECT_NE(controller->getParameterCount(), 0);
  std::string error;
  EXPECT_TRUE(session->AudioEngine().RenderSilence(512, &error)) << error;
}

// Closing the editor in the middle of a drag: the gesture the host saw begin is ended.
TEST(HostEditorTest, ClosingDuringADragEndsTheGesture) {
  std::unique_ptr<Session> session = Start();
  ASSERT_TRUE(session);
  EditorHost host(session->Plugin());
  std::string error;
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  session->Plugin().Handler().Clear();
  // Press and move are sent as raw events, because a drag through Apply also ends the gesture. No
  // release is ever sent here, so the button is still down when the editor closes.
  standin::InputEvent press{};
  press.kind = standin::InputEvent::Press;
  press.window = host.Driver().EditorWindow();
  press.x = 50;
  press.y = 150;
  ASSERT_TRUE(standin::Input(press));
  standin::InputEvent move = press;
  // The move of 30 pixels turns the press into a drag under way, and the pump lets the editor
  // handle it before the window goes.
  move.kind = standin::InputEvent::Move;
  move.y = 120;
  ASSERT_TRUE(standin::Input(move));
  host.Pump(kTick);
  host.Close();
  host.Pump(kTick);
  int begins = 0, ends = 0;
  for (const ParameterEdit& edit : session->Plugin().Handler().Edits()) {
    // Each comparison adds 0 or 1, so these count the entries of either kind.
    begins += edit.kind == ParameterEdit::kBegin;
    ends += edit.kind == ParameterEdit::kEnd;
  }
  EXPECT_EQ(begins, 1);
  // One end for one begin: a second end would be as wrong as a lacking one, since hosts pair the
  // two.
  EXPECT_EQ(ends, begins);
  // Opened again, the editor works as before.
  ASSERT_TRUE(host.Open(1.f, &error)) << error;
  EXPECT_EQ(host.Driver().EditorPixel(250, 300), kPanel);
}

TEST(HostEditorTest, KeysThroughTheView) {
  // Whether a key is taken depends on the host's name as well as on the key. Under "REAPER" the
  // plain character is left to the host while code 7 is still taken; under "OmbrelHost" the
  // character is taken as well.
  const struct {
    const char* host;
    char16 character;
    int16 code;
    bool handled;
  } cases[] = {
      {"OmbrelHost", 'a', 0, true},  {"OmbrelHost", 0, 40, true}, {"REAPER", 'a', 0, false},
      {"REAPER", 0, 7, true},
  };
  for (const auto& c : cases) {
    // The name is given when the session opens, so each case needs a session of its own.
    std::unique_ptr<Session> session = Start(c.host);
    ASSERT_TRUE(session);
    EditorHost host(session->Plugin());
    std::string error;
    ASSERT_TRUE(host.Open(1.f, &error)) << error;
    // Keys go to the control under the mouse: the Mode swatch takes them.
    standin::InputEvent move{};
    move.kind = standin::InputEvent::Move;
    move.window = host.Driver().EditorWindow();
    move.x = 160;
    move.y = 60;
    // The move alone chooses the control that gets the keys; no click is needed. The pump lets the
    // editor notice the mouse before the key arrives.
    ASSERT_TRUE(standin::Input(move));
    host.Pump(kTick);
    EXPECT_EQ(host.View()->Key(c.character, c.code, 0, false), c.handled) << c.host << " " << c.code;
    // Not over a control that takes keys: not handled.
    move.x = 250;
    move.y = 300;
    ASSERT_TRUE(standin::Input(move));
    host.Pump(kTick);
    EXPECT_FALSE(host.View()->Key(c.character, c.code, 0, false)) << c.host << " " << c.code;
  }
}

// The tool's editor command: input applied in order, what the plug-in asked printed, the
// picture written; bad input options are usage errors.
TEST(HostEditorTest, ToolCommandDrivesTheEditorAndWritesThePicture) {
  const std::string png = OutputPath("tool_command.png");
  // Removes the picture of an earlier run, so the file read below can only come from this one.
  std::remove(png.c_str());
  std::ostringstream out, err;
  // The order of the options matters. The first click doubles the draw scale, so the right click
  // at (100,200) lands on the bar at (50,100) in editor units. The menu's answer is given ahead of
  // the click that opens the menu.
  const int code = vst3host::tool::Run(
      {"editor", png, "--bundle", OMBREL_EDITOR_TEST_BUNDLE, "--set", "Level=2", "--click", "350,40",
       "--menu", "B", "--click", "100,200,right"},
      out, err);
  EXPECT_EQ(code, 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("Level = 2.00"), std::string::npos) << text;
  EXPECT_NE(text.find("resize requested: 840x800"), std::string::npos) << text;
  // The position is 100,200 because the draw scale is 2, and the line lists the host's own entry
  // before the two of the bar.
  EXPECT_NE(text.find("context menu for parameter 0 at 100,200: Automate, A (tag 0, disabled), "
                      "B (tag 1); chose tag 1"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Wrote " + png), std::string::npos) << text;
  std::ifstream written(png, std::ios::binary);
  // Filled with zeros, so a missing or too short file fails the comparison below instead of
  // reading unset memory.
  char magic[4] = {};
  written.read(magic, 4);
  // The first byte of a PNG file is not a letter, so the name is compared from the second byte on.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"editor", png, "--click", "10"}, "--click takes X,Y"},
      {{"editor", png, "--drag", "1,2:3"}, "--drag takes X,Y:DX,DY"},
      {{"editor", png, "--key", "shiftlock"}, "--key takes"},
      {{"editor", png, "--menu", "0"}, "--menu takes an item id from 1"},
      {{"editor", png, "--scale", "9"}, "--scale takes"},
      {{"editor", png, "--dpi", "96.5"}, "--dpi takes"},
      {{"render", "a.wav", "b.wav", "--click", "1,1"}, "only for editor"},
      {{"editor"}, "editor takes one PNG file"},
  };
  for (const auto& c : bad) {
    std::vector<std::string> args = c.args;
    // The bundle is added to every case so that a lacking plug-in cannot be the reason for the
    // failure.
    args.push_back("--bundle");
    args.push_back(OMBREL_EDITOR_TEST_BUNDLE);
    std::ostringstream badOut, badErr;
    // Usage errors return 2, set apart from the 0 of a successful run, and their message goes to
    // the error stream.
    EXPECT_EQ(vst3host::tool::Run(args, badOut, badErr), 2) << c.message;
    EXPECT_NE(badErr.str().find(c.message), std::string::npos) << badErr.str();
  }
}

}  // namespace
