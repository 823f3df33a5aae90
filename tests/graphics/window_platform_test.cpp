// The window layer's smaller services: the editor window's title and reduced rectangle, the
// host's main window, the hovered control's tooltip, and telling mouse from pen input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_test_support.h"

namespace gfxtest {
namespace {

using Kind = platform_test::InputEvent::Kind;

std::string Title(HWND window) {
  char text[128] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

TEST(WindowServices, TitleOfTheEditorWindow) {
  WindowFixture f;
  HWND editor = f.Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Title(editor), "IPlugin");
  f.Gfx()->SetWindowTitle("Ombrel Tilt");
  EXPECT_EQ(Title(editor), "Ombrel Tilt");
  f.Gfx()->SetWindowTitle(nullptr);
  EXPECT_EQ(Title(editor), "");
  EXPECT_EQ(Title(f.host), "Host") << "the host's own title is left alone";
  // Without a window nothing is set.
  f.Gfx()->CloseWindow();
  f.Gfx()->SetWindowTitle("Closed");
  EXPECT_EQ(Title(f.host), "Host");
}

TEST(WindowServices, ReducedWindowRectangle) {
  struct Case {
    int dpi;
    float drawScale;
    int width, height;  // of the editor window, in pixels
  };
  for (const Case& c : {Case{96, 1.f, 300, 200}, Case{96, 1.5f, 450, 300}}) {
    SCOPED_TRACE(c.drawScale);
    WindowFixture f(601, 60, c.drawScale);
    HWND editor = f.Open(c.dpi);
    ASSERT_NE(editor, nullptr);
    RECT window;
    ASSERT_TRUE(GetWindowRect(editor, &window));
    ASSERT_EQ(window.right - window.left, c.width);
    ASSERT_EQ(window.bottom - window.top, c.height);
    const RECT reduced = f.Gfx()->GetReducedWindowRect();
    EXPECT_EQ(reduced.left, window.left);
    EXPECT_EQ(reduced.top, window.top);
    EXPECT_EQ(reduced.right, window.right - 6);
    EXPECT_EQ(reduced.bottom, window.bottom - 23);
    f.Gfx()->CloseWindow();
    const RECT none = f.Gfx()->GetReducedWindowRect();
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.bottom, 0);
  }
}

// ---- The host's main window ----

HWND MakeHostWindow(WindowFixture& f, HWND parent) {
  const DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : WS_VISIBLE;
  return CreateWindowExA(0, "TestHostWindow", "Panel", style, parent ? 10 : 200, parent ? 10 : 100, 800, 600,
                         parent, nullptr, f.module, nullptr);
}

TEST(MainWindow, TheTopOfTheParentChain) {
  WindowFixture f;
  // The editor inside a panel inside a panel inside the host's top-level window.
  HWND outer = MakeHostWindow(f, f.host);
  HWND inner = MakeHostWindow(f, outer);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(f.delegate.OpenWindow(inner), nullptr);
  EXPECT_EQ(f.Gfx()->FindMainWindow(), f.host);
  EXPECT_EQ(f.Gfx()->FindMainWindow(), f.host) << "found once, then kept";
  f.Close();
  DestroyWindow(outer);
}

TEST(MainWindow, FoundAgainByItsClassOnceTheFirstIsGone) {
  WindowFixture f;
  ASSERT_NE(f.Open(), nullptr);
  IGfxWin* graphics = f.Gfx();
  ASSERT_EQ(graphics->FindMainWindow(), f.host);
  // The host closes its window and makes a new one of the same class; the editor's own
  // window and its parent are gone with the first.
  graphics->CloseWindow();
  DestroyWindow(f.host);
  f.host = nullptr;
  HWND second = MakeHostWindow(f, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(graphics->FindMainWindow(), second);
  DestroyWindow(second);
  // No window of the class is left: nothing is found.
  EXPECT_EQ(graphics->FindMainWindow(), nullptr);
}

TEST(MainWindow, UnknownBeforeAnyWindowOpened) {
  WindowFixture f;
  IGfxWin graphics(f.delegate, 300, 200);
  EXPECT_EQ(graphics.FindMainWindow(), nullptr);
}

// ---- Tooltips and pointer input ----

std::vector<std::string> TooltipTexts() {
  std::vector<std::string> texts;
  for (const platform_test::Event& e : platform_test::TakeLog()) {
    if (e.kind == "Tooltip") texts.push_back(e.text);
  }
  return texts;
}

TEST(WindowServices, TheHoveredControlsTooltipOnRequest) {
  PLATFORM_TEST_REQUIRE_STANDIN("log of the tooltip texts shown");
  WindowFixture f;
  f.delegate.SetLayoutFunc([&f](IGfx* g) {
    g->EnableMouseOver(true);
    g->EnableTooltips(true);
    g->AttachControl(new Swatch("bg", IRect(0, 0, 300, 200), IColor(255, 230, 230, 230)));
    f.red = new Swatch("red", IRect(10, 10, 110, 60), IColor(255, 220, 30, 30), 0);
    f.red->SetTooltip("Tilt gain");
    g->AttachControl(f.red);
  });
  f.Open();
  f.Pump(20);
  platform_test::TakeLog();
  // Nothing hovered yet: nothing shown.
  f.Gfx()->ShowHoveredControlTooltip();
  EXPECT_TRUE(TooltipTexts().empty());
  // Over the red control, before the hover time: shown on request.
  f.Mouse(Kind::Move, 20, 20);
  f.Pump(0);
  platform_test::TakeLog();
  f.Gfx()->ShowHoveredControlTooltip();
  EXPECT_EQ(TooltipTexts(), std::vector<std::string>{"Tilt gain"});
  // Over the background, which has no tooltip: an empty text (the tip hidden on leaving the
  // red control stays empty).
  f.Mouse(Kind::Move, 200, 150);
  f.Pump(0);
  f.Gfx()->ShowHoveredControlTooltip();
  for (const std::string& text : TooltipTexts()) EXPECT_EQ(text, "");
  // A control removed since it was hovered has no tooltip to show.
  f.Mouse(Kind::Move, 20, 20);
  f.Pump(0);
  f.Gfx()->RemoveControls(1);
  platform_test::TakeLog();
  f.Gfx()->ShowHoveredControlTooltip();
  EXPECT_TRUE(TooltipTexts().empty());
}

// Notes, at each press, whether the window took the message for mouse input.
class InputProbe : public Swatch {
 public:
  using Swatch::Swatch;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override {
    fromMouse.push_back(static_cast<IGfxWin*>(GetUI())->IsMouseMessageFromMouse(WM_LBUTTONDOWN));
    Swatch::OnMouseDown(x, y, mod);
  }
  std::vector<bool> fromMouse;
};

TEST(WindowServices, MouseMessagesFromTheMouseOrAPen) {
  WindowFixture f;
  InputProbe* probe = nullptr;
  f.delegate.SetLayoutFunc([&](IGfx* g) {
    g->AttachControl(new Swatch("bg", IRect(0, 0, 300, 200), IColor(255, 230, 230, 230)));
    probe = new InputProbe("probe", IRect(10, 10, 110, 60), IColor(255, 220, 30, 30), 0);
    probe->hidesCursor = true;
    g->AttachControl(probe);
  });
  f.Open();
  f.Pump(20);
  // Messages other than the mouse's are not from a pen.
  EXPECT_TRUE(f.Gfx()->IsMouseMessageFromMouse(WM_KEYDOWN));
  f.Mouse(Kind::Press, 20, 20);
  f.Pump(0);
  ASSERT_EQ(probe->fromMouse, std::vector<bool>{true});
  EXPECT_TRUE(f.Gfx()->IsCursorLocked()) << "the press hid and locked the cursor";
  PLATFORM_TEST_REQUIRE_STANDIN("pen input");
  // A pen's move during the drag unlocks the cursor.
  platform_test::InputEvent pen{};
  pen.kind = Kind::Move;
  pen.window = f.Editor();
  pen.x = 30;
  pen.y = 25;
  pen.extraInfo = 0xFF515700;
  ASSERT_TRUE(platform_test::Input(pen));
  f.Pump(0);
  EXPECT_FALSE(f.Gfx()->IsCursorLocked());
  f.Mouse(Kind::Release, 30, 25);
  f.Pump(0);
  // A pen's press.
  pen.kind = Kind::Press;
  ASSERT_TRUE(platform_test::Input(pen));
  f.Pump(0);
  EXPECT_EQ(probe->fromMouse, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace gfxtest
