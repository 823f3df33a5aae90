// The in-editor text entry on the cairo back end: keys and their filter, selection,
// undo, clipboard and its menu, commit and dismissal, 16-bit text, and what it draws.
#include <gtest/gtest.h>

#include "controls/ITextEntryControl.h"
#include "controls_cairo_support.h"
#include "framework/IParam.h"
#include "platform_test.h"

namespace gfxtest {
namespace {

using plugfw::IKeyPress;

constexpr int kVkLeft = 0x25, kVkRight = 0x27, kVkHome = 0x24, kVkEnd = 0x23;

class EntryEditor {
 public:
  explicit EntryEditor(int paramIdx)
      : editor(300, 80, [this, paramIdx](IGfx& g) {
          ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
          entry = new ITextEntryControl();
          g.AttachTextEntryControl(entry);
          target = new TestControl("target", IRect(20, 20, 220, 60), paramIdx);
          g.AttachControl(target);
        }) {
    target->log = &editor.delegate.log;
  }

  void Open(const char* text, int length = 7) {
    target->SetTextEntryLength(length);
    editor.gfx->CreateTextEntry(*target, DefaultTextStyle, target->GetRECT(), text, 0);
    editor.delegate.log.clear();
  }
  bool Key(const char* text, int vk, bool shift = false, bool control = false) {
    return editor.gfx->OnKeyDown(120.f, 40.f, IKeyPress(text, vk, shift, control));
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      const char one[2] = {*c, 0};
      const int vk = (*c >= '0' && *c <= '9') ? *c : (*c == '.' ? 0xBE : (*c == '-' ? 0xBD : 0x41));
      Key(one, vk);
    }
  }
  std::string Text() const { return entry->GetTextUtf8(); }
  bool Logged(const std::string& line) const {
    for (const std::string& entryLine : editor.delegate.log) {
      if (entryLine == line) return true;
    }
    return false;
  }

  ITextEntryControl* entry = nullptr;
  TestControl* target = nullptr;
  CairoEditor editor;
};

TEST(TextEntryTest, OpensWithAllSelectedAndTypingReplacesThenReturnApplies) {
  EntryEditor e(0);
  e.Open("12.5");
  EXPECT_TRUE(e.entry->EditInProgress());
  EXPECT_EQ(e.entry->GetRECT(), IRect(20, 20, 220, 60));
  EXPECT_EQ(e.entry->GetSelectionStart(), 0);
  EXPECT_EQ(e.entry->GetSelectionEnd(), 4);
  EXPECT_EQ(e.entry->GetCursor(), 0);
  EXPECT_TRUE(e.entry->GetCursorVisible());
  EXPECT_TRUE(e.Key("3", '3'));
  EXPECT_EQ(e.Text(), "3");
  e.Key("\r", 0x0D);
  EXPECT_FALSE(e.entry->EditInProgress());
  EXPECT_EQ(e.entry->GetRECT(), IRect());
  EXPECT_EQ(e.editor.gfx->GetControlInTextEntry(), nullptr);
  EXPECT_NEAR(e.editor.delegate.GetParam(0)->Value(), 3.0, 1e-9);
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(TextEntryTest, KeysPassTheParameterFilter) {
  struct Case {
    int param;
    const char* text;
    int vk;
    bool shift;
    bool accepted;
  };
  const Case cases[] = {
      {0, ",", 0xBC, false, false}, {0, ".", 0xBE, false, true},  {0, "-", 0xBD, false, true},
      {0, "+", 0xBB, true, true},   {0, "5", '5', false, true},   {0, "*", '8', true, false},
      {0, "5", 0x65, false, true},  {0, "a", 'A', false, false},  {TestDelegate::kEnumParam, ".", 0xBE, false, false},
      {TestDelegate::kBoolParam, "-", 0xBD, false, true}, {TestDelegate::kEnumParam, "2", '2', false, true},
      {-1, "a", 'A', false, true},  {-1, ",", 0xBC, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "param " << c.param << " '" << c.text << "'");
    EntryEditor e(c.param);
    e.Open("");
    EXPECT_EQ(e.Key(c.text, c.vk, c.shift), c.accepted);
    EXPECT_EQ(e.Text(), c.accepted ? c.text : "");
  }
}

TEST(TextEntryTest, TabIsNotHandledAndEscapeLeavesTheValue) {
  EntryEditor e(0);
  e.editor.delegate.GetParam(0)->Set(40.0);
  e.Open("40.0");
  EXPECT_FALSE(e.Key("\t", 0x09));
  e.Type("99");
  EXPECT_EQ(e.Text(), "99");
  e.Key("\x1b", 0x1B);
  EXPECT_FALSE(e.entry->EditInProgress());
  EXPECT_EQ(e.editor.gfx->GetControlInTextEntry(), nullptr);
  EXPECT_NEAR(e.editor.delegate.GetParam(0)->Value(), 40.0, 1e-9);
  EXPECT_FALSE(e.Logged("set 0 99.000"));
}

TEST(TextEntryTest, EditingKeysSelectionAndUndo) {
  EntryEditor e(0);
  e.Open("12");
  e.Key(nullptr, kVkEnd);
  EXPECT_EQ(e.entry->GetCursor(), 2);
  e.Type("3");
  EXPECT_EQ(e.Text(), "123");
  e.Key(nullptr, kVkLeft);
  e.Key(nullptr, 0x08);  // backspace
  EXPECT_EQ(e.Text(), "13");
  e.Key(nullptr, kVkHome);
  e.Key(nullptr, 0x2E);  // delete
  EXPECT_EQ(e.Text(), "3");
  EXPECT_TRUE(e.Key("z", 'Z', false, true));
  EXPECT_EQ(e.Text(), "13");
  e.Key("z", 'Z', false, true);
  EXPECT_EQ(e.Text(), "123");
  e.Key("z", 'Z', true, true);  // redo
  EXPECT_EQ(e.Text(), "13");
  e.Key(nullptr, kVkHome);
  e.Key(nullptr, kVkRight, true);  // shift extends the selection
  EXPECT_EQ(e.entry->GetSelectionStart(), 0);
  EXPECT_EQ(e.entry->GetSelectionEnd(), 1);
  e.Type("7");
  EXPECT_EQ(e.Text(), "73");
}

TEST(TextEntryTest, ClipboardCopyCutAndFilteredPaste) {
  EntryEditor e(0);
  e.Open("12.5");
  EXPECT_TRUE(e.Key("c", 'C', false, true));
  EXPECT_EQ(e.editor.gfx->clipboard, "12.5");
  e.Key("x", 'X', false, true);
  EXPECT_EQ(e.Text(), "");
  e.Key("v", 'V', false, true);
  EXPECT_EQ(e.Text(), "12.5");
  // Pasted text meets the key filter and the entry's length.
  e.editor.gfx->clipboard = "1a2,b3.4\n5xx99999";
  e.Key("a", 'A', false, true);
  e.Key("v", 'V', false, true);
  EXPECT_EQ(e.Text(), "123.459");
  e.Key(nullptr, kVkEnd);
  e.Key(nullptr, 0x08);
  e.Key(nullptr, 0x08);
  e.editor.gfx->clipboard = "8888";
  e.Key("v", 'V', false, true);
  EXPECT_EQ(e.Text(), "123.488");
  e.editor.gfx->clipboard = "abc";  // nothing acceptable
  e.Key("v", 'V', false, true);
  EXPECT_EQ(e.Text(), "123.488");
  e.Key("\r", 0x0D);
  EXPECT_NEAR(e.editor.delegate.GetParam(0)->Value(), 100.0, 1e-9);  // clamped by the parameter
}

TEST(TextEntryTest, SixteenBitTextRoundTripsAndEmptyEntries) {
  EntryEditor e(-1);
  e.Open("h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5", 0);  // h é € 日
  EXPECT_EQ(e.entry->GetSelectionEnd(), 4);
  EXPECT_EQ(e.Text(), "h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");
  e.Key(nullptr, kVkEnd);
  e.Key("\xC3\xBC", 0xBA);  // ü typed
  EXPECT_EQ(e.Text(), "h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xC3\xBC");
  e.Key("\xF0\x9F\x98\x80", 0);  // beyond 16 bits: not representable
  EXPECT_EQ(e.Text(), "h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xC3\xBC");
  e.editor.gfx->SetTextInClipboard("\xF0\x9F\x98\x80x\xC3");  // emoji, x, a cut sequence
  e.Key("v", 'V', false, true);
  EXPECT_EQ(e.Text(), "h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xC3\xBCx");
  e.Key("\r", 0x0D);
  EXPECT_TRUE(e.Logged("target.text h\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xC3\xBCx val 0"));

  EntryEditor empty(0);
  empty.editor.delegate.GetParam(0)->Set(25.0);
  empty.Open("");
  EXPECT_EQ(empty.entry->GetSelectionEnd(), 0);
  empty.Key(nullptr, 0x08);
  empty.Key(nullptr, kVkLeft);
  empty.Key("c", 'C', false, true);
  EXPECT_FALSE(empty.editor.gfx->clipboardFull);
  empty.Key("\r", 0x0D);
  EXPECT_NEAR(empty.editor.delegate.GetParam(0)->Value(), 25.0, 1e-9);
}

TEST(TextEntryTest, ClicksMoveTheCursorSelectAndCommitOutside) {
  EntryEditor e(0);
  e.Open("12345");
  IGfx& g = *e.editor.gfx;
  // Centred text: the right end of the rectangle is past the last character.
  g.OnMouseDown(Point(215, 40));
  g.OnMouseUp(Point(215, 40));
  EXPECT_EQ(e.entry->GetCursor(), 5);
  EXPECT_EQ(e.entry->GetSelectionStart(), e.entry->GetSelectionEnd());
  g.OnMouseDown(Point(25, 40));
  EXPECT_EQ(e.entry->GetCursor(), 0);
  g.OnMouseDrag(Point(215, 40, IMouseModifiers(true), 190.f, 0.f));
  g.OnMouseUp(Point(215, 40));
  EXPECT_EQ(e.entry->GetSelectionStart(), 0);
  EXPECT_EQ(e.entry->GetSelectionEnd(), 5);
  // The right button's menu: item 1 copies.
  e.editor.gfx->menuAnswer = 1;
  g.OnMouseDown(Point(100, 40, IMouseModifiers(false, true)));
  EXPECT_EQ(e.editor.gfx->menusShown, 1);
  EXPECT_EQ(e.editor.gfx->clipboard, "12345");
  EXPECT_TRUE(e.entry->EditInProgress());
  // Double click selects all; a click outside commits.
  e.Key(nullptr, kVkEnd);
  e.entry->OnMouseDoubleClick(100, 40, IMouseModifiers(true));
  EXPECT_EQ(e.entry->GetSelectionEnd() - e.entry->GetSelectionStart(), 5);
  e.Type("6");
  g.OnMouseDown(Point(250, 75));
  g.OnMouseUp(Point(250, 75));
  EXPECT_FALSE(e.entry->EditInProgress());
  EXPECT_NEAR(e.editor.delegate.GetParam(0)->Value(), 6.0, 1e-9);
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(TextEntryTest, DrawsBackgroundSelectionBandTextAndCursor) {
  EntryEditor e(0);
  ITextStyle style = DefaultTextStyle;
  style.mTextEntryBGColor = IColor(255, 255, 255, 0);  // yellow
  style.mTextEntryFGColor = IColor(255, 0, 0, 255);    // blue
  e.target->SetTextEntryLength(7);
  e.editor.gfx->CreateTextEntry(*e.target, style, e.target->GetRECT(), "12.5", 0);
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("text_entry_selected.png");
  // The band: blue at weight 0.2 over yellow, below the digits' baseline and only
  // under the text; none above its top (0.1 × size below the row's top).
  const PixelSnapshot selectedPixels = e.editor.gfx->Snapshot();
  int bandPixels = 0;
  for (int x = 0; x < int(300 * kScreenScale); ++x) {
    const Pixel p = selectedPixels.At(x, int(45 * kScreenScale));
    if (std::abs(p.r - 204) <= 3 && std::abs(p.b - 51) <= 3) {
      ++bandPixels;
      EXPECT_GT(x, int(100 * kScreenScale));
      EXPECT_LT(x, int(140 * kScreenScale));
    }
    const Pixel above = selectedPixels.At(x, int(34 * kScreenScale));
    EXPECT_FALSE(std::abs(above.r - 204) <= 3 && std::abs(above.b - 51) <= 3);
  }
  EXPECT_GT(bandPixels, int(20 * kScreenScale));
  const Pixel outside = e.editor.gfx->At(int(25 * kScreenScale), int(40 * kScreenScale));
  EXPECT_EQ(outside.r, 255);
  EXPECT_EQ(outside.b, 0);
  // Cursor at the end: a one-unit blue bar right of the text, the rightmost blue on its row
  // (the glyphs' own strokes may reach the row too, depending on the font engine).
  e.Key(nullptr, kVkEnd);
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("text_entry_cursor.png");
  const PixelSnapshot cursorPixels = e.editor.gfx->Snapshot();
  const auto blue = [&](int x) {
    const Pixel p = cursorPixels.At(x, int(40 * kScreenScale));
    return p.b > 200 && p.r < 60;
  };
  int right = int(220 * kScreenScale) - 1;
  while (right > int(120 * kScreenScale) && !blue(right)) --right;
  int barColumns = 0;
  while (blue(right - barColumns)) ++barColumns;
  EXPECT_GT(right, int(120 * kScreenScale));
  EXPECT_EQ(barColumns, int(kScreenScale));
}

// Once an edit has ended, by Return or by Escape, the entry draws nothing: its caret, still
// shown by its blink when the edit ended, leaves no mark at the editor's corner or anywhere
// else outside the control edited.
TEST(TextEntryTest, AnEndedEditLeavesNoCaretBehind) {
  for (const int endKey : {0x0D, 0x1B}) {
    SCOPED_TRACE(endKey == 0x0D ? "Return" : "Escape");
    EntryEditor e(0);
    ITextStyle style = DefaultTextStyle;
    style.mTextEntryBGColor = IColor(255, 255, 255, 0);
    style.mTextEntryFGColor = IColor(255, 0, 0, 255);
    e.editor.gfx->Tick();
    const PixelSnapshot before = e.editor.gfx->Snapshot();
    e.target->SetTextEntryLength(7);
    e.editor.gfx->CreateTextEntry(*e.target, style, e.target->GetRECT(), "12.5", 0);
    e.Key(nullptr, kVkEnd);
    e.editor.gfx->Tick();
    e.Key(endKey == 0x0D ? "\r" : "\x1b", endKey);
    ASSERT_FALSE(e.entry->EditInProgress());
    e.editor.gfx->SetAllControlsDirty();
    e.editor.gfx->Tick();
    e.editor.gfx->WritePng(endKey == 0x0D ? "text_entry_ended_return.png" : "text_entry_ended_escape.png");
    const PixelSnapshot after = e.editor.gfx->Snapshot();
    // Outside the edited control, which shows its new value.
    const IRect edited = e.target->GetRECT();
    int changed = 0;
    for (int y = 0; y < int(80 * kScreenScale); ++y) {
      for (int x = 0; x < int(300 * kScreenScale); ++x) {
        if (edited.Contains(IRect(x / kScreenScale, y / kScreenScale, (x + 1) / kScreenScale, (y + 1) / kScreenScale))) {
          continue;
        }
        const Pixel a = after.At(x, y);
        const Pixel b = before.At(x, y);
        if (a.a != b.a || a.r != b.r || a.g != b.g || a.b != b.b) ++changed;
      }
    }
    EXPECT_EQ(changed, 0) << "pixels the ended entry left, the corner's " << after.At(0, 0).r << ","
                          << after.At(0, 0).g << "," << after.At(0, 0).b;
  }
}

// The cursor shows for the first half of each second and hides for the second; the entry is
// redrawn when it shows or hides, not at every frame in between. Once the edit has ended the
// blink stops within its cycle, and nothing is drawn for it any more.
TEST(TextEntryTest, TheBlinkRedrawsOnlyWhenTheCursorShowsOrHidesAndEndsWithTheEdit) {
  PLATFORM_TEST_REQUIRE_STANDIN("held clock (the frames fall at known times of the blink)");
  platform_test::HoldClock();
  EntryEditor e(0);
  e.Open("12.5");
  e.Key(nullptr, kVkEnd);
  e.editor.gfx->Tick();
  // Frames 50 ms apart for the time given; the count of those that drew anything.
  auto framesDrawn = [&e](int ms) {
    int drawn = 0;
    for (int t = 0; t < ms; t += 50) {
      platform_test::LetTimePass(50);
      drawn += e.editor.gfx->Tick().Size() > 0 ? 1 : 0;
    }
    return drawn;
  };
  bool shown = e.entry->GetCursorVisible();
  int showsAndHides = 0;
  for (int t = 50; t <= 2100; t += 50) {
    platform_test::LetTimePass(50);
    const bool drew = e.editor.gfx->Tick().Size() > 0;
    const bool changed = e.entry->GetCursorVisible() != shown;
    shown = e.entry->GetCursorVisible();
    showsAndHides += changed ? 1 : 0;
    EXPECT_EQ(drew, changed) << "at " << t << " ms";
  }
  EXPECT_EQ(showsAndHides, 4) << "hidden at 550 and 1600 ms, shown again at 1050 and 2100 ms";
  e.Key("\r", 0x0D);
  ASSERT_FALSE(e.entry->EditInProgress());
  e.editor.gfx->Tick();
  framesDrawn(1100);  // the cycle the edit ended in runs out
  EXPECT_FALSE(e.entry->GetAnimationFunction()) << "the blink goes on after the edit";
  EXPECT_EQ(framesDrawn(1000), 0);
  platform_test::ReleaseClock();
}

}  // namespace
}  // namespace gfxtest
