// The editor window in a host window: size at each DPI, DPI changes, painting,
// closing during a drag, repeated and parallel editors, and injected input.
#include <gtest/gtest.h>

#include "window_test_support.h"

namespace gfxtest {
namespace {

using Kind = platform_test::InputEvent::Kind;

struct DpiCase {
  int dpi;
  // The DPI divided by 96, rounded to the nearest whole number with halves going up, and never
  // below 1.
  int scale;
};

class WindowAtDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(WindowAtDpi, ChildWindowIsEditorSizeTimesTotalScale) {
  WindowFixture f;
  // The DPI is a setting of the host window, so the fixture must exist first, and it has to be in
  // force before the editor opens.
  PLATFORM_TEST_REQUIRE_SETTING(WindowDpi, GetParam().dpi, f.host);
  HWND editor = f.Open(GetParam().dpi);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetParent(editor), f.host);
  EXPECT_EQ(f.Gfx()->GetScreenScale(), float(GetParam().scale));
  RECT client;
  ASSERT_TRUE(GetClientRect(editor, &client));
  // The editor is 300 by 200 units, so at 144 DPI, where the scale is 2, the client area is 600 by
  // 400 pixels.
  EXPECT_EQ(client.right, 300 * GetParam().scale);
  EXPECT_EQ(client.bottom, 200 * GetParam().scale);
  // The first tick paints every control.
  f.Pump(20);
  const int s = GetParam().scale;
  // The points are editor units times the scale: one inside red, one inside blue and one on the
  // bare background. 0xDC1E1E is the colour 220, 30, 30.
  EXPECT_EQ(WindowRGB(editor, 20 * s, 20 * s), 0xDC1E1Eu);
  EXPECT_EQ(WindowRGB(editor, 200 * s, 150 * s), 0x1E1EDCu);
  EXPECT_EQ(WindowRGB(editor, 280 * s, 10 * s), 0xE6E6E6u);
  f.WritePng("window_dpi_" + std::to_string(GetParam().dpi) + ".png");
}

// The values sit around the rounding steps. 47 / 96 is just under a half and would round to 0, so
// the lower limit gives 1; 48 / 96 is exactly a half and rounds up to 1. 120 / 96 = 1.25 stays at
// 1, and 144 / 96 = 1.5 goes up to 2.
INSTANTIATE_TEST_SUITE_P(Dpis, WindowAtDpi,
                         ::testing::Values(DpiCase{24, 1}, DpiCase{47, 1}, DpiCase{48, 1}, DpiCase{96, 1},
                                           DpiCase{120, 1}, DpiCase{144, 2}, DpiCase{192, 2},
                                           DpiCase{288, 3}));

TEST(Window, DrawScaleAndWindowSize) {
  WindowFixture f(601, 60, 1.5f);
  PLATFORM_TEST_REQUIRE_SETTING(WindowDpi, 192, f.host);
  HWND editor = f.Open(192);
  RECT client;
  ASSERT_TRUE(GetClientRect(editor, &client));
  // Draw scale and screen scale multiply: 300 units become 450 at draw scale 1.5, then 900 pixels
  // at 192 DPI.
  EXPECT_EQ(client.right, 2 * 450);
  EXPECT_EQ(client.bottom, 2 * 300);
}

TEST(Window, WithoutGetDpiForWindowTheScaleIsOne) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  WindowFixture f;
  // The lookup is made until found and kept once found, so only a first lookup can miss;
  // a failed lookup is not kept.
  platform_test::Fail("GetProcAddress", 1);
  // Only a lower bound is checked. If an earlier test has already found the function, no lookup is
  // made, the armed failure is not met, and the host's real scale comes back.
  EXPECT_GE(IGfxWin::GetWindowDpiScale(f.host), 1);
}

TEST(Window, DpiChangeResizesTheWindowAtTheNextTick) {
  PLATFORM_TEST_REQUIRE_STANDIN("settings (a window's DPI changed)");
  struct Change {
    int from, to;
    int scale;  // after the change
  };
  // Below 48 DPI the nearest whole scale would be 0; the editor keeps drawing at 1.
  const Change changes[] = {{96, 192, 2}, {192, 30, 1}, {96, 0, 1}};
  for (const Change& c : changes) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " DPI");
    WindowFixture f;
    HWND editor = f.Open(c.from);
    f.Pump(20);
    // Nothing is called on the editor after this. It has to notice the new DPI by itself while the
    // messages are pumped.
    platform_test::Set(platform_test::Setting::WindowDpi, c.to, f.host);
    f.Pump(20);
    EXPECT_EQ(f.Gfx()->GetScreenScale(), float(c.scale));
    RECT client;
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, 300 * c.scale);
    EXPECT_EQ(client.bottom, 200 * c.scale);
    // The tick before this one resized the window; another is allowed for painting at the new
    // scale before pixels are read.
    f.Pump(20);
    EXPECT_EQ(WindowRGB(editor, 20 * c.scale, 20 * c.scale), 0xDC1E1Eu);
    EXPECT_EQ(WindowRGB(editor, 200 * c.scale, 150 * c.scale), 0x1E1EDCu);
    f.WritePng("window_dpi_" + std::to_string(c.from) + "_to_" + std::to_string(c.to) + ".png");
  }
}

TEST(Window, OnlyDirtyControlsArePainted) {
  WindowFixture f;
  f.Open();
  f.Pump(20);
  // A real display may have the system repaint the whole window now and then (an expose after
  // it shows, on a busy machine late): a stretch with such a repaint is measured again. The
  // stand-in repaints nothing by itself, so there the first stretch counts.
  const bool systemRepaints = !platform_test::kHasStandInHooks;
  // A stretch has two halves. For 100 ms nothing is dirty and red must not be drawn; then red
  // alone is marked dirty, and it must gain one draw while blue gains none.
  for (int stretch = 0; stretch < 10; ++stretch) {
    const int redDraws = f.red->draws, blueDraws = f.blue->draws;
    f.Pump(100);
    if (systemRepaints && f.red->draws != redDraws) continue;
    EXPECT_EQ(f.red->draws, redDraws);
    f.red->SetDirty(false);
    if (systemRepaints) {
      // On a real display the time until the paint is not fixed, so this waits for the draw itself
      // instead of a set number of milliseconds.
      f.PumpUntil([&] { return f.red->draws > redDraws; });
    } else {
      f.Pump(20);
    }
    // Blue was not marked, so a draw of it here means that the system repainted the window, and
    // the stretch says nothing about dirty controls.
    if (systemRepaints && f.blue->draws != blueDraws) continue;
    EXPECT_EQ(f.red->draws, redDraws + 1);
    EXPECT_EQ(f.blue->draws, blueDraws);
    return;
  }
  ADD_FAILURE() << "the whole window was painted again in every stretch measured";
}

TEST(Window, CloseWhileDraggingShowsTheCursorAndReleasesCapture) {
  WindowFixture f;
  HWND editor = f.Open();
  f.Pump(20);
  // Must be set before the press, since the press is what hides and locks the cursor.
  f.red->hidesCursor = true;
  f.Mouse(Kind::Press, 20, 20);
  f.Pump(0);
  f.Mouse(Kind::Move, 30, 40);
  f.Pump(0);
  EXPECT_EQ(GetCapture(), editor);
  EXPECT_TRUE(f.Gfx()->CursorIsHidden());
  EXPECT_TRUE(f.Gfx()->IsCursorLocked());
  // Clears the log so that only cursor changes made by closing are seen below.
  platform_test::TakeLog();
  f.Close();
  EXPECT_EQ(GetCapture(), nullptr);
  // A value the display count does not reach here, so closing without any ShowCursor call fails
  // the check at the end.
  int visibility = -100;
  if (platform_test::kHasStandInHooks) {
    for (const platform_test::Event& e : platform_test::TakeLog()) {
      // The last call wins, as its count is the state that closing leaves behind.
      if (e.kind == "ShowCursor") visibility = int(e.value);
    }
  } else {
    // The display count, asked of the system: one more showing, then back.
    visibility = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
  }
  // The cursor is visible from a count of 0 upwards. At -1 it would still be hidden, and at 1 it
  // would have been shown once too often, so that a later single hide would have no effect.
  EXPECT_EQ(visibility, 0);
  // The button was never released, so closing itself must end the gesture that the press began.
  EXPECT_EQ(f.delegate.OpenGestures(0), 0);
}

TEST(Window, OpenAndCloseTwiceAndTwoEditorsAtOnce) {
  WindowFixture f;
  // The second round shows that the window class can be registered again after its last user has
  // gone.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NE(f.Open(), nullptr);
    EXPECT_EQ(IGfxWin::WindowClassUseCount(), 1);
    f.Close();
    EXPECT_EQ(IGfxWin::WindowClassUseCount(), 0);
  }
  WindowFixture other(601, 60, 1.f, false);
  ASSERT_NE(f.Open(), nullptr);
  ASSERT_NE(other.Open(), nullptr);
  EXPECT_EQ(IGfxWin::WindowClassUseCount(), 2);
  f.Pump(20);
  // Each editor paints into its own window, so the second has its red control although the first
  // is open as well.
  EXPECT_EQ(WindowRGB(other.Editor(), 20, 20), 0xDC1E1Eu);
  f.Close();
  // The class stays registered while one editor lives.
  WNDCLASSA again{};
  again.lpfnWndProc = DefWindowProcA;
  again.hInstance = f.module;
  again.lpszClassName = IGfxWin::kWindowClassName;
  // Registering a name that the module already has fails with 0, which proves that the first
  // editor's closing did not remove the class.
  EXPECT_EQ(RegisterClassA(&again), 0);
  other.Close();
  EXPECT_EQ(IGfxWin::WindowClassUseCount(), 0);
  // Succeeds only if the last close removed the class.
  EXPECT_NE(RegisterClassA(&again), 0);
  // The registration just made is the test's own. Left in place, it would keep the name taken,
  // with a plain default procedure behind it, for editors opened by later tests.
  UnregisterClassA(IGfxWin::kWindowClassName, f.module);
}

TEST(Window, SecondOpenKeepsPositionAndSize) {
  WindowFixture f;
  HWND first = f.Open();
  // A child window is placed relative to its parent's client area, so 20,30 is the position that
  // must come back after the second open.
  SetWindowPos(first, nullptr, 20, 30, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  // Opened again without a close in between. The first window must be destroyed and a new one made
  // in its place.
  HWND second = static_cast<HWND>(f.Gfx()->OpenWindow(f.host));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(first));
  // Where it was in the host's client area (a host window may have a frame).
  RECT r;
  GetWindowRect(second, &r);
  POINT topLeft{r.left, r.top};
  ScreenToClient(f.host, &topLeft);
  EXPECT_EQ(topLeft.x, 20);
  EXPECT_EQ(topLeft.y, 30);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  // The window that was replaced must give back its use of the class, or the count would be 2.
  EXPECT_EQ(IGfxWin::WindowClassUseCount(), 1);
}

TEST(Window, FailedCreationIsReportedAndDrawsNothing) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  WindowFixture f;
  // Armed after the fixture has made its host window, so that the failure meets the editor's
  // window and not the host's.
  platform_test::Fail("CreateWindowExA", 1);
  EXPECT_EQ(f.Open(), nullptr);
  EXPECT_EQ(IGfxWin::WindowClassUseCount(), 0);
  EXPECT_EQ(f.Gfx()->GetPlatformContext(), nullptr);
  // Gives a painting timer time to run, if one had been left behind by the failed open.
  f.Pump(50);
  EXPECT_EQ(f.red->draws, 0);
}

TEST(Window, PlatformResizeGrowsChildParentsToo) {
  WindowFixture f;
  HWND editor = f.Open();
  RECT hostBefore;
  // The size is read before the resize because a host window may have a frame, so its client area
  // is compared with itself and not with a fixed number.
  GetClientRect(f.host, &hostBefore);
  f.Gfx()->Resize(400, 300, 1.f);
  RECT r;
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 300);
  // The host is a top-level window: it is left to the host.
  GetClientRect(f.host, &r);
  EXPECT_EQ(r.right, hostBefore.right);
  EXPECT_EQ(r.bottom, hostBefore.bottom);
}

// ---- Input ----

struct Step {
  Kind kind;
  // In window pixels, not editor units. A negative x sends no event, and the step then only waits.
  int x, y;
  int button;
  // The virtual key, or for a wheel step the wheel's movement.
  UINT key;
  // How long messages are pumped after the event; 0 just handles what is waiting. The 600 ms in
  // one case are longer than the usual double-click time of 500 ms, so the second press there
  // counts as a new click.
  unsigned pumpMs;
};

// Log lines give positions in editor units and then the modifiers: L for the left button, S for
// Shift, C for Control. A drag also gives the movement since the last position, so going from
// 20,30 to 25,40 logs "25,40 5,10". Key lines end in the virtual key code, such as 16 for Shift.
struct InputCase {
  const char* name;
  int dpi;
  std::vector<Step> steps;
  std::vector<std::string> expected;  // the controls' log, in order
  // Over and out lines are logged only with this on. Other cases move the mouse over a control too
  // and expect no such line.
  bool hover = false;
  // Multiplies with the screen scale. At 192 DPI and 1.5 the total is 3, so a press at pixel 60,90
  // arrives at 20,30.
  float drawScale = 1.f;
  bool entryOpen = false;  // a native text entry over "red" has the focus
};

class WindowInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(WindowInput, ScriptReachesTheControls) {
  const InputCase& c = GetParam();
  WindowFixture f(601, 60, c.drawScale);
  PLATFORM_TEST_REQUIRE_SETTING(WindowDpi, c.dpi, f.host);
  f.hover = c.hover;
  f.Open(c.dpi);
  f.Pump(20);
  f.red->handlesKeys = true;
  if (c.entryOpen) {
    f.Gfx()->CreateTextEntry(*f.red, DefaultTextStyle, f.red->GetRECT(), "0.5", -1);
    ASSERT_NE(f.Gfx()->GetEntryWindow(), nullptr);
    // Keys go to the window with the focus, so the case where none reach the control depends on
    // this.
    ASSERT_EQ(GetFocus(), f.Gfx()->GetEntryWindow());
  }
  // Drops the lines logged while the editor opened, leaving only what the script causes.
  f.delegate.log.clear();
  for (const Step& step : c.steps) {
    platform_test::InputEvent event{};
    event.kind = step.kind;
    event.window = f.Editor();
    event.x = step.x;
    event.y = step.y;
    event.button = step.button;
    event.key = step.key;
    // The movement travels as an unsigned key and is turned back here, so -120 comes out as -120
    // again.
    if (step.kind == Kind::Wheel) event.wheel = int(step.key);
    if (step.kind == Kind::DropFiles) event.files = {"/tmp/first.wav", "/tmp/second.wav"};
    if (step.x >= 0) platform_test::Input(event);
    // Each step is handled before the next is sent, because key state is read when a message is
    // handled, and a later Shift release would otherwise affect an earlier press.
    f.Pump(step.pumpMs);
  }
  std::vector<std::string> got;
  for (const std::string& line : f.delegate.log) {
    // Keeps the lines of the three controls and leaves out their draws, whose number depends on
    // timing and not on the input.
    if (line.rfind("red.", 0) == 0 || line.rfind("blue.", 0) == 0 || line.rfind("mode.", 0) == 0) {
      if (line.find(".draw") == std::string::npos) got.push_back(line);
    }
  }
  EXPECT_EQ(got, c.expected) << c.name;
}

const Step Press(int x, int y, int button = 0) { return Step{Kind::Press, x, y, button, 0, 0}; }
const Step Release(int x, int y, int button = 0) { return Step{Kind::Release, x, y, button, 0, 0}; }
const Step Move(int x, int y) { return Step{Kind::Move, x, y, 0, 0, 0}; }
const Step Wheel(int x, int y, int delta) { return Step{Kind::Wheel, x, y, 0, UINT(delta), 0}; }
// The position 0,0 plays no part for keys: the log shows them at the place of the last mouse move.
const Step KeyDown(UINT key) { return Step{Kind::KeyDown, 0, 0, 0, key, 0}; }
const Step KeyUp(UINT key) { return Step{Kind::KeyUp, 0, 0, 0, key, 0}; }
// Uses the negative x that makes the test skip the event and only pump.
const Step Wait(unsigned ms) { return Step{Kind::Move, -1, -1, 0, 0, ms}; }

// Some results are less obvious. A second move to the same place logs no second drag, and the
// release after a double click logs no up. A wheel step of 60 is half a notch and is reported as
// 0. A press outside an open text entry is used up by committing the entry, so blue, which lies
// under it, gets nothing.
INSTANTIATE_TEST_SUITE_P(
    Scripts, WindowInput,
    ::testing::Values(
        InputCase{"click at 96 dpi", 96, {Press(20, 30), Release(20, 30)},
                  {"red.down 20,30 L", "red.up 20,30 "}},
        InputCase{"click at 192 dpi is in editor units", 192, {Press(40, 60), Release(40, 60)},
                  {"red.down 20,30 L", "red.up 20,30 "}},
        InputCase{"right click opens the control's context menu", 96, {Press(20, 30, 1), Release(20, 30, 1)},
                  {"red.contextmenu"}},
        InputCase{"shift held", 96, {Move(20, 30), KeyDown(VK_SHIFT), Press(20, 30), Release(20, 30), KeyUp(VK_SHIFT)},
                  {"red.keydown 20,30 16", "red.down 20,30 LS", "red.up 20,30 S", "red.keyup 20,30 16"}},
        InputCase{"drag", 96, {Press(20, 30), Move(25, 40), Move(25, 40), Release(25, 40)},
                  {"red.down 20,30 L", "red.drag 25,40 5,10 L", "red.up 25,40 "}},
        InputCase{"drag at 192 dpi", 192, {Press(40, 60), Move(50, 80), Release(50, 80)},
                  {"red.down 20,30 L", "red.drag 25,40 5,10 L", "red.up 25,40 "}},
        InputCase{"double click", 96, {Press(20, 30), Release(20, 30), Press(21, 30), Release(21, 30)},
                  {"red.down 20,30 L", "red.up 20,30 ", "red.dblclick 21,30 L"}},
        InputCase{"slow second click is a click", 96,
                  {Press(20, 30), Release(20, 30), Wait(600), Press(21, 30), Release(21, 30)},
                  {"red.down 20,30 L", "red.up 20,30 ", "red.down 21,30 L", "red.up 21,30 "}},
        InputCase{"wheel notches", 96, {Wheel(200, 150, 120), Wheel(200, 150, 240), Wheel(200, 150, 60),
                                        Wheel(200, 150, -120)},
                  {"blue.wheel 200,150  1", "blue.wheel 200,150  2", "blue.wheel 200,150  0",
                   "blue.wheel 200,150  -1"}},
        InputCase{"wheel at 144 dpi", 144, {Wheel(400, 300, 120)}, {"blue.wheel 200,150  1"}},
        InputCase{"hover in and out", 96, {Move(20, 30), Move(200, 150), Move(280, 10)},
                  {"red.over 20,30", "red.out", "blue.over 200,150", "blue.out"}, true},
        InputCase{"key with the mouse over a control", 96, {Move(20, 30), KeyDown('A'), KeyUp('A')},
                  {"red.keydown 20,30 65", "red.keyup 20,30 65"}},
        InputCase{"dropped files: the first reaches the control", 96, {Step{Kind::DropFiles, 200, 150, 0, 0, 0}},
                  {"blue.drop /tmp/first.wav"}},
        InputCase{"dropped files at 192 dpi", 192, {Step{Kind::DropFiles, 400, 300, 0, 0, 0}},
                  {"blue.drop /tmp/first.wav"}},
        InputCase{"click at 144 dpi", 144, {Press(40, 60), Release(40, 60)}, {"red.down 20,30 L", "red.up 20,30 "}},
        InputCase{"click at draw scale 2", 96, {Press(40, 60), Release(40, 60)},
                  {"red.down 20,30 L", "red.up 20,30 "}, false, 2.f},
        InputCase{"drag at 192 dpi and draw scale 1.5", 192, {Press(60, 90), Move(75, 120), Release(75, 120)},
                  {"red.down 20,30 L", "red.drag 25,40 5,10 L", "red.up 25,40 "}, false, 1.5f},
        InputCase{"control held", 96,
                  {Move(20, 30), KeyDown(VK_CONTROL), Press(20, 30), Release(20, 30), KeyUp(VK_CONTROL)},
                  {"red.keydown 20,30 17", "red.down 20,30 LC", "red.up 20,30 C", "red.keyup 20,30 17"}},
        InputCase{"middle press", 96, {Press(200, 150, 2), Release(200, 150, 2)},
                  {"blue.down 200,150 ", "blue.up 200,150 "}},
        InputCase{"wheel over no control reaches none", 96, {Wheel(280, 10, 120)}, {}},
        InputCase{"keys go to a focused text entry, not to the control", 96,
                  {Move(20, 30), KeyDown('1'), KeyUp('1')}, {}, false, 1.f, true},
        InputCase{"a press while a text entry is open only commits the entry, at the next tick", 96,
                  {Press(200, 150), Release(200, 150), Wait(20)}, {"red.text 0.5 val -1"}, false, 1.f, true}));

TEST(WindowInputDetails, KeysCarryTheTranslatedCharacterAndModifiers) {
  WindowFixture f;
  f.Open();
  f.Pump(20);
  std::vector<plugfw::IKeyPress> keys;
  f.Gfx()->SetKeyHandlerFunc([&keys](const plugfw::IKeyPress& key, bool isUp) {
    if (!isUp) keys.push_back(key);
    // Claims the key, so it is not passed on any further.
    return true;
  });
  // Key state is read when a message is handled, so each key is handled before the next.
  for (auto step : {std::make_pair(Kind::KeyDown, UINT(VK_SHIFT)), std::make_pair(Kind::KeyDown, UINT('A')),
                    std::make_pair(Kind::KeyDown, UINT(VK_LEFT)), std::make_pair(Kind::KeyUp, UINT(VK_SHIFT))}) {
    f.Key(step.first, step.second);
    f.Pump(0);
  }
  ASSERT_GE(keys.size(), 3u);
  // Index 0 is the Shift press itself, so the letter is at 1 and the arrow key at 2.
  EXPECT_EQ(keys[1].vk, 'A');
  // The character is a capital because Shift is still held when the letter is handled.
  EXPECT_STREQ(keys[1].utf8, "A");
  EXPECT_TRUE(keys[1].shift);
  EXPECT_EQ(keys[2].vk, VK_LEFT);
  // An arrow key produces no character, so the text is empty and only the key code identifies it.
  EXPECT_STREQ(keys[2].utf8, "");
}

TEST(WindowInputDetails, UnhandledKeysGoToTheHostWindow) {
  WindowFixture f;
  f.Open();
  f.Pump(20);
  // A window procedure is a plain function pointer, so the lambda cannot capture anything and
  // needs a list with static storage. Being static, the list outlives the test and is cleared on
  // each run.
  static std::vector<UINT> hostKeys;
  hostKeys.clear();
  // Replaces the host's whole procedure, so everything apart from the recording is left to
  // DefWindowProcA.
  SetWindowLongPtrA(f.host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN) hostKeys.push_back(UINT(wp));
    return DefWindowProcA(w, m, wp, lp);
  }));
  f.Key(Kind::KeyDown, VK_F5);
  f.Pump(0);
  EXPECT_EQ(hostKeys, std::vector<UINT>{VK_F5});
}

TEST(WindowInputDetails, TouchReachesTheControlsWhenMultiTouchIsOn) {
  PLATFORM_TEST_REQUIRE_STANDIN("touch input");
  WindowFixture f;
  // Set before the editor opens, as its layout function then asks for multi-touch.
  platform_test::Set(platform_test::Setting::Digitizer, 0xC0);
  f.delegate.SetLayoutFunc([&f](IGfx* g) {
    g->EnableMultiTouch(true);
    f.red = new Swatch("red", IRect(10, 10, 110, 60), IColor(255, 220, 30, 30), 0);
    f.red->log = &f.delegate.log;
    g->AttachControl(f.red);
  });
  f.Open();
  f.Pump(20);
  f.delegate.log.clear();
  TOUCHINPUT down{};
  // The id ties the three events to one finger and appears as #7 at the end of each log line.
  down.x = 20, down.y = 30, down.dwID = 7, down.dwFlags = TOUCHEVENTF_DOWN;
  TOUCHINPUT move = down;
  move.x = 30, move.dwFlags = TOUCHEVENTF_MOVE;
  TOUCHINPUT up = move;
  up.dwFlags = TOUCHEVENTF_UP;
  // One message per event, each handled before the next. The move from x 20 to 30 is what the log
  // gives as 10,0.
  for (const TOUCHINPUT& t : {down, move, up}) {
    platform_test::InputEvent event{};
    event.kind = Kind::Touch;
    event.window = f.Editor();
    event.touches = {t};
    EXPECT_TRUE(platform_test::Input(event));
    f.Pump(0);
  }
  std::vector<std::string> got;
  for (const std::string& line : f.delegate.log) {
    if (line.rfind("red.", 0) == 0 && line.find("draw") == std::string::npos) got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"red.down 20,30 #7", "red.drag 30,30 10,0 #7", "red.up 30,30 #7"}));
}

TEST(WindowInputDetails, WithoutMultiTouchTouchIsNotDelivered) {
  PLATFORM_TEST_REQUIRE_STANDIN("touch input");
  WindowFixture f;
  f.Open();
  platform_test::InputEvent event{};
  event.kind = Kind::Touch;
  event.window = f.Editor();
  event.touches = {TOUCHINPUT{}};
  // The fixture's own layout does not turn multi-touch on. The event is refused on sending, so
  // there is nothing to pump.
  EXPECT_FALSE(platform_test::Input(event));
}

}  // namespace
}  // namespace gfxtest
