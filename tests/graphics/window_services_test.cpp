// The platform services: what each asks of the system and what it does with the answer,
// failures included; and the value prompts ending in their completion. What a person saw and
// answered is logged and scripted by the Win32 stand-in only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace gfxtest {
namespace {

using Kind = platform_test::InputEvent::Kind;

// Taking the log also empties it, so events of other kinds are dropped here. A test that needs two
// kinds from the same stretch has to go through one taken log itself, as the OpenUrl test does.
std::vector<platform_test::Event> EventsOf(const char* kind) {
  std::vector<platform_test::Event> out;
  for (const platform_test::Event& e : platform_test::TakeLog()) {
    if (e.kind == kind) out.push_back(e);
  }
  return out;
}

TEST(Services, CursorShapesAndThePreviousType) {
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  // Each shape as the system's own cursor: the one set is the one shown.
  auto shown = [](int id) { return GetCursor() == LoadCursorA(nullptr, MAKEINTRESOURCEA(id)); };
  // The return value is the type that was set before, so each expectation names the argument of
  // the call above it. The first call gets the arrow a new editor starts with.
  EXPECT_EQ(f.Gfx()->SetMouseCursor(ECursorShape(11)), kArrowCursor);
  EXPECT_TRUE(shown(32649));
  EXPECT_EQ(f.Gfx()->SetMouseCursor(ECursorShape(7)), ECursorShape(11));
  EXPECT_TRUE(shown(32644));
  EXPECT_EQ(f.Gfx()->SetMouseCursor(ECursorShape(99)), ECursorShape(7));
  EXPECT_TRUE(shown(32512));
  // The checks above ask the system for its current cursor and need no log, so they come before
  // this requirement.
  PLATFORM_TEST_REQUIRE_STANDIN("log of what a person saw");
  std::vector<platform_test::Event> cursors = EventsOf("Cursor");
  ASSERT_EQ(cursors.size(), 3u);
  EXPECT_EQ(cursors[0].value, 32649);  // hand
  EXPECT_EQ(cursors[1].value, 32644);  // size west-east
  EXPECT_EQ(cursors[2].value, 32512);  // any other type: the arrow
}

TEST(Services, HiddenCursorComesBackWhereItWasHidden) {
  WindowFixture f;
  HWND editor = f.Open();
  f.Pump(20);
  f.Mouse(Kind::Move, 40, 50);
  f.Pump(0);
  // The position to come back to is the one at this moment, 40,50 in the editor's client area.
  f.Gfx()->HideMouseCursor(true, true);
  // Moves the cursor away without the editor's help. Without this step the checks below would hold
  // even if nothing were put back.
  SetCursorPos(400, 400);
  f.Gfx()->HideMouseCursor(false, false);
  POINT p;
  GetCursorPos(&p);
  // GetCursorPos answers in screen coordinates, while the move above was given in the editor's.
  ScreenToClient(editor, &p);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 50);
}

TEST(Services, ClipboardHoldsUtf16AndRoundTrips) {
  WindowFixture f;
  f.Open();
  // The clef takes four bytes in UTF-8 and two units, a surrogate pair, in UTF-16. The 12 bytes of
  // this text therefore become 9 units, and a conversion that maps one character to one unit would
  // not match.
  const char* text = "Gain \xC3\xA9 \xF0\x9D\x84\x9E";  // e-acute, a clef outside the basic plane
  ASSERT_TRUE(f.Gfx()->SetTextInClipboard(text));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const auto* units = static_cast<const char16_t*>(GlobalLock(data));
  const std::u16string expected = u"Gain \u00E9 \U0001D11E";
  // The string is built up to the first zero unit, so this also depends on the stored text being
  // terminated. It is compared before the clipboard is closed, because the handle belongs to the
  // clipboard.
  EXPECT_EQ(std::u16string(units), expected);
  CloseClipboard();
  plugfw::TextBuffer back;
  EXPECT_TRUE(f.Gfx()->GetTextFromClipboard(back));
  EXPECT_STREQ(back.Get(), text);
}

TEST(Services, ClipboardFailures) {
  WindowFixture f;
  f.Open();
  // The system's clipboard may hold what another program (or test) put there.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  plugfw::TextBuffer back;
  EXPECT_FALSE(f.Gfx()->GetTextFromClipboard(back)) << "empty clipboard";
  EXPECT_STREQ(back.Get(), "");
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  // Two steps of the copy fail in turn: opening the clipboard, then getting memory for the text.
  // Both must come back as false, and after the second no Unicode text may be on offer.
  platform_test::Fail("OpenClipboard", 1);
  EXPECT_FALSE(f.Gfx()->SetTextInClipboard("x"));
  platform_test::Fail("GlobalAlloc", 1);
  EXPECT_FALSE(f.Gfx()->SetTextInClipboard("x"));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(f.Gfx()->SetTextInClipboard("")) << "an empty text empties the clipboard";
}

TEST(Services, MessageBoxAnswersAndUnansweredBoxes) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  int completed = -1;
  // One answer is scripted for two boxes. The first takes it, so the second is left without one
  // and must return 0, which is not the id of any button.
  platform_test::ScriptAnswer(platform_test::Script::MessageBox, IDYES);
  EXPECT_EQ(f.Gfx()->ShowMessageBox("Reset?", "Ombrel", MB_YESNO, [&](int r) { completed = r; }), IDYES);
  EXPECT_EQ(completed, IDYES);
  EXPECT_EQ(f.Gfx()->ShowMessageBox("Hello", "Ombrel", MB_OK), 0) << "no one answers: failure, never OK";
  std::vector<platform_test::Event> boxes = EventsOf("MessageBox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Reset?");
  // The logged value packs the box's type above the low 16 bits and the answer into them: 0x2004
  // shifted up, plus 6, gives 0x20040006. The test passes only MB_YESNO, so the task-modal flag
  // has to be added on the way.
  EXPECT_EQ(boxes[0].value, long(MB_YESNO | MB_TASKMODAL) << 16 | IDYES);
}

struct UrlCase {
  const char* name;
  const char* url;
  bool online;
  // ShellExecute reports success with a value above 32, so the 42 used in the cases counts as
  // opened.
  int shellResult;  // 0: not scripted
  // Null means that no question is asked; confirmAnswer is then not scripted.
  const char* confirm;
  int confirmAnswer;
  // What OpenURL returns. It differs from shellCalled when the shell is asked but cannot open the
  // address.
  bool opened;
  bool shellCalled;
  // Stays false when the person declines: that is a choice, not a failure.
  bool errorShown;
};

class OpenUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenUrl, ChecksConnectionOnlyForWebAddresses) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  const UrlCase& c = GetParam();
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  platform_test::Set(platform_test::Setting::Internet, c.online);
  if (c.shellResult) platform_test::ScriptAnswer(platform_test::Script::ShellExecute, c.shellResult);
  if (c.confirm) platform_test::ScriptAnswer(platform_test::Script::MessageBox, c.confirmAnswer);
  EXPECT_EQ(f.Gfx()->OpenURL(c.url, "Ombrel", c.confirm, "Could not open"), c.opened) << c.name;
  // Both kinds of event are looked for in one pass, since the log can be taken only once.
  bool shell = false, error = false;
  for (const platform_test::Event& e : platform_test::TakeLog()) {
    if (e.kind == "ShellExecute") {
      shell = true;
      EXPECT_EQ(e.text, c.url);
      // The detail starts with the shell verb, ended by a bar. Comparing the bar as well rules out
      // a longer verb that merely begins with "open".
      EXPECT_EQ(e.detail.substr(0, 5), "open|");
    }
    // The confirmation question is a message box too, so only the text tells the error apart from
    // it.
    if (e.kind == "MessageBox" && e.text == "Could not open") error = true;
  }
  EXPECT_EQ(shell, c.shellCalled) << c.name;
  EXPECT_EQ(error, c.errorShown) << c.name;
}

// With the connection down, the web address stops before the shell and shows the error, while the
// file address still reaches the shell and opens. This pair shows that the connection matters for
// the web address alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenUrl,
    ::testing::Values(UrlCase{"web, online", "https://example.org/", true, 42, nullptr, 0, true, true, false},
                      UrlCase{"web, offline", "https://example.org/", false, 42, nullptr, 0, false, false, true},
                      UrlCase{"file, offline", "file:///tmp/manual.pdf", false, 42, nullptr, 0, true, true, false},
                      UrlCase{"nothing opens it", "file:///tmp/manual.pdf", false, 0, nullptr, 0, false, true, true},
                      UrlCase{"confirmed", "https://example.org/", true, 42, "Open?", IDYES, true, true, false},
                      UrlCase{"declined", "https://example.org/", true, 42, "Open?", IDNO, false, false, false}));

// The text a tooltip shows for the editor: the last one the stand-in logged (exactly one since
// the log was last taken), or on Windows the one the editor's tooltip control holds.
std::string ShownTip(HWND editor) {
#ifdef _WIN32
  // A tooltip control is a top-level popup and not a child of the editor, so it is searched for
  // among the windows of this thread by its class name.
  HWND tip = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        char name[32] = {};
        GetClassNameA(window, name, sizeof(name));
        if (std::strcmp(name, TOOLTIPS_CLASSA) != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        // Ends the enumeration, so the first tooltip control found is the one used.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tip));
  if (!tip) return "(no tooltip control)";
  char text[256] = {};
  // The control finds a tool by its window and id together. Both are the editor's handle here and
  // must match what the editor registered.
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = editor;
  tool.uId = reinterpret_cast<UINT_PTR>(editor);
  tool.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  return text;
#else
  (void)editor;
  std::vector<platform_test::Event> tips = EventsOf("Tooltip");
  // Each call takes the log, so this counts the tips since the previous call. A tip shown twice
  // fails here even if its text is right.
  EXPECT_EQ(tips.size(), 1u);
  return tips.empty() ? "(none shown)" : tips.back().text;
#endif
}

TEST(Services, TooltipFollowsTheHoveredControl) {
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
  // Drops what opening the editor logged, so that the count in ShownTip starts from nothing.
  platform_test::TakeLog();
  f.Mouse(Kind::Move, 20, 20);
  // The tip comes only after the pointer has rested on the control, so the loop runs for 500 ms
  // instead of just handling the move.
  f.Pump(500);
  EXPECT_EQ(ShownTip(f.Editor()), "Tilt gain");
  f.Mouse(Kind::Press, 20, 20);
  f.Pump(0);
  EXPECT_EQ(ShownTip(f.Editor()), "") << "a press hides the tip";
}

TEST(Services, TooltipsOffWhenCommonControlsFail) {
  WindowFixture f;
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  f.delegate.SetLayoutFunc([](IGfx* g) { g->EnableTooltips(true); });
  // Has to be armed before Open, where the layout function asks for tooltips. The request is made,
  // yet the editor must report them as off.
  platform_test::Fail("InitCommonControlsEx", 1);
  f.Open();
  EXPECT_FALSE(f.Gfx()->TooltipsEnabled());
}

// ---- Prompts ----

TEST(Prompts, MenuPromptHandsTheChoiceToTheAskingControl) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  WindowFixture f;
  f.Open();
  f.Pump(20);
  platform_test::TakeLog();
  // The answer names the item by its text, so the index 2 in the control's log line must come from
  // the editor's own mapping of the choice.
  platform_test::ScriptAnswer(platform_test::Script::Menu, 0, "High");
  f.Gfx()->PromptUserInput(*f.mode, f.mode->GetRECT());
  std::vector<platform_test::Event> menus = EventsOf("Menu");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].text, "[Low#0;Mid*#1;High#2]");
  EXPECT_EQ(menus[0].detail, "110,220") << "bottom left of the control on the screen";
  EXPECT_NE(std::find(f.delegate.log.begin(), f.delegate.log.end(), "mode.menu 2 val 0"), f.delegate.log.end());
  EXPECT_EQ(f.Gfx()->GetControlInPopupMenu(), nullptr);
}

TEST(Prompts, DismissedOrUnansweredMenuChangesNothing) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  WindowFixture f;
  f.Open();
  // The first menu is dismissed by the script. The second prompt finds no scripted answer at all,
  // and both must leave the value at 0.
  platform_test::ScriptAnswer(platform_test::Script::Menu, 0, nullptr, true);
  f.Gfx()->PromptUserInput(*f.mode, f.mode->GetRECT());
  EXPECT_DOUBLE_EQ(f.mode->GetValue(), 0.0);
  f.Gfx()->PromptUserInput(*f.mode, f.mode->GetRECT());
  EXPECT_DOUBLE_EQ(f.mode->GetValue(), 0.0);
}

TEST(Prompts, MenuLabelsPrefixesBreaksAndSubmenuIds) {
  IPopupMenu menu;
  menu.SetPrefix(IPopupMenu::kPrefixTwoDigits);
  menu.SetItemsPerColumn(2);
  menu.AddItem("Bass & Treble");
  menu.AddItem("Two");
  auto* sub = new IPopupMenu;
  sub->AddItem("Inner");
  menu.AddItem("Sub", sub);
  // BuildMenu is static and needs no editor, so there is no fixture here and the test resets the
  // platform state itself.
  platform_test::Reset();
  int next = 0;
  HMENU handle = IGfxWin::BuildMenu(menu, next);
  ASSERT_NE(handle, nullptr);
  // Three items in the top menu and one in the submenu use an id each, the "Sub" entry included,
  // so the counter goes from 0 to 4.
  EXPECT_EQ(next, 4);
  int index = -1, offset = 0;
  // Ids 0 to 2 belong to the top menu, so 3 is "Inner". The index is counted within the menu that
  // is returned, hence 0.
  EXPECT_EQ(IGfxWin::FindMenuById(3, index, offset, menu), sub);
  EXPECT_EQ(index, 0);
  DestroyMenu(handle);
}

TEST(Prompts, TextEntryCommitsTheTypedValueAtTheNextTick) {
  WindowFixture f;
  HWND editor = f.Open();
  f.Pump(20);
  f.Gfx()->PromptUserInput(*f.red, f.red->GetRECT());
  HWND entry = f.Gfx()->GetEntryWindow();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetFocus(), entry);
  EXPECT_EQ(GetParent(entry), editor);
  // Everything typed replaces the selected text; letters are refused for a number.
  for (UINT ch : {UINT('7'), UINT('a'), UINT('.'), UINT('5')}) f.Key(Kind::Char, ch);
  f.Pump(0);
  wchar_t text[64] = {};
  // WM_GETTEXT takes its size in characters, terminator included, so it is 64 and not
  // sizeof(text).
  SendMessageW(entry, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"7.5");
  f.Key(Kind::KeyDown, VK_RETURN);
  f.Pump(20);
  EXPECT_EQ(f.Gfx()->GetEntryWindow(), nullptr);
  // The parameter runs from 0 to 100, so 7.5 is 0.075 normalised.
  EXPECT_NEAR(f.red->GetValue(), 0.075, 1e-9);
}

TEST(Prompts, EscapeCancelsWithoutCompletion) {
  WindowFixture f;
  f.Open();
  f.Pump(20);
  // A committed 9 would give 0.09, so a value still at 0.5 shows that nothing was written.
  f.red->SetValue(0.5);
  f.Gfx()->PromptUserInput(*f.red, f.red->GetRECT());
  f.Key(Kind::Char, '9');
  f.Key(Kind::KeyDown, VK_ESCAPE);
  f.Pump(20);
  EXPECT_EQ(f.Gfx()->GetEntryWindow(), nullptr);
  EXPECT_DOUBLE_EQ(f.red->GetValue(), 0.5);
}

TEST(Prompts, EnteredTextIsCheckedBeforeItReachesTheParameter) {
  // Text that gives no finite number leaves the value alone; 1e400 belongs there because it
  // overflows a double. Finite numbers are held to the range 0 to 100: 250 ends at 1.0 and -3 at
  // 0. The suffix k multiplies by 1000, so 0.1k is 100, which is 1.0.
  struct Case {
    const char* text;
    double expected;  // normalised; 0.5 = unchanged
  } cases[] = {{"abc", 0.5}, {"", 0.5}, {"nan", 0.5}, {"inf", 0.5}, {"-inf", 0.5}, {"1e400", 0.5},
               {"25", 0.25},  {"250", 1.0}, {"-3", 0.0},  {"0.1k", 1.0}};
  for (const Case& c : cases) {
    WindowFixture f;
    f.Open();
    f.red->SetValue(0.5);
    // SetControlValueAfterTextEdit is given only the text, so an entry must be opened first to
    // settle which control receives it.
    f.Gfx()->CreateTextEntry(*f.red, f.red->GetText(), f.red->GetRECT(), "50");
    f.Gfx()->SetControlValueAfterTextEdit(c.text);
    EXPECT_NEAR(f.red->GetValue(), c.expected, 1e-9) << c.text;
  }
}

TEST(Prompts, PastedTextTakesTheSameCheck) {
  WindowFixture f;
  f.Open();
  // Text from the clipboard has not passed the entry's refusal of typed letters, so the check made
  // on commit is what must stop it.
  f.Gfx()->SetTextInClipboard("not a number");
  plugfw::TextBuffer pasted;
  f.Gfx()->GetTextFromClipboard(pasted);
  f.red->SetValue(0.5);
  f.Gfx()->CreateTextEntry(*f.red, f.red->GetText(), f.red->GetRECT(), "50");
  f.Gfx()->SetControlValueAfterTextEdit(pasted.Get());
  EXPECT_DOUBLE_EQ(f.red->GetValue(), 0.5);
}

}  // namespace
}  // namespace gfxtest
