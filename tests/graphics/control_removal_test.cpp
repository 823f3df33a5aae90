// Removing controls and closing the editor while controls are pressed, hovered or
// waiting for a prompt: no reference dangles and no host gesture stays open.
#include <gtest/gtest.h>

#include <memory>

#include "test_editor.h"

namespace gfxtest {
namespace {

enum class Removal { ByPointer, ByIndex, ByTag, FromIndex, AllByClosing };

struct RemovalCase {
  const char* what;
  Removal removal;
};

// A removed control must leave no trace: the capture, the hover, a pending menu or text
// entry and its tag are all cleared, and the gestures its press began are ended.
TEST(ControlRemovalTest, RemovingAPressedHoveredPromptingControlLeavesNoReference) {
  const RemovalCase cases[] = {
      {"RemoveControl", Removal::ByPointer},
      {"RemoveControl by index", Removal::ByIndex},
      {"RemoveControlWithTag", Removal::ByTag},
      {"RemoveControls", Removal::FromIndex},
      {"closing the editor", Removal::AllByClosing},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor editor;
    RecordingGfx& g = editor.Gfx();
    TestControl* b = editor["B"];
    int destroyed = 0;
    b->destroyed = &destroyed;
    b->DisablePrompt(false);
    g.menuAsync = true;  // the platform menu answers later
    g.OnMouseOver(45, 45, IMouseModifiers());
    g.OnMouseDown(Point(45, 45));
    g.PromptUserInput(*b, b->GetRECT(), 0);       // a text entry for B stays open
    g.CreatePopupMenu(*b, g.GetPromptMenu(), b->GetRECT(), 0);  // and a menu
    ASSERT_EQ(g.GetMouseOverControl(), b);
    ASSERT_EQ(g.GetControlInTextEntry(), b);
    ASSERT_EQ(g.GetControlInPopupMenu(), b);
    ASSERT_EQ(editor.delegate.OpenGestures(2), 1);

    std::unique_ptr<IControl> handedBack;
    switch (c.removal) {
      case Removal::ByPointer: g.RemoveControl(b); break;
      case Removal::ByIndex: g.RemoveControl(2); break;
      case Removal::ByTag: handedBack.reset(g.RemoveControlWithTag(2)); break;
      case Removal::FromIndex: g.RemoveControls(2); break;
      case Removal::AllByClosing: editor.delegate.CloseWindow(); break;
    }
    EXPECT_EQ(editor.delegate.OpenGestures(2), 0);
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
    if (c.removal == Removal::AllByClosing) continue;

    EXPECT_EQ(destroyed, c.removal == Removal::ByTag ? 0 : 1);
    EXPECT_EQ(handedBack.get(), c.removal == Removal::ByTag ? b : nullptr);
    EXPECT_EQ(g.GetMouseOverControl(), nullptr);
    EXPECT_EQ(g.GetMouseOverIdx(), -1);
    EXPECT_EQ(g.GetControlInTextEntry(), nullptr);
    EXPECT_EQ(g.GetControlInPopupMenu(), nullptr);
    EXPECT_FALSE(g.IsCapturing());
    EXPECT_EQ(g.GetControlWithTag(2), nullptr);

    // Late completions and further events find nothing of the removed control.
    editor.delegate.log.clear();
    g.SetControlValueAfterTextEdit("12");
    g.SetControlValueAfterPopupMenu(nullptr);
    g.OnMouseDrag(Point(46, 46, IMouseModifiers(true), 1, 1));
    g.OnMouseUp(Point(46, 46));
    g.OnMouseOut();
    for (const std::string& line : editor.delegate.log) EXPECT_EQ(line.rfind("B.", 0), std::string::npos) << line;
    // The tag can be used again.
    auto* again = new TestControl("again", IRect(40, 40, 100, 100), 2);
    EXPECT_EQ(g.AttachControl(again, 2), again);
  }
}

TEST(ControlRemovalTest, RemovingTheHoveredControlKeepsTheIndexOfTheOthers) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.OnMouseOver(210, 110, IMouseModifiers());
  ASSERT_EQ(g.GetMouseOverControl(), editor["J"]);
  EXPECT_EQ(g.GetMouseOverIdx(), 9);
  g.RemoveControl(editor["A"]);
  EXPECT_EQ(g.GetMouseOverControl(), editor["J"]);
  EXPECT_EQ(g.GetMouseOverIdx(), 8);
  g.RemoveControl(static_cast<IControl*>(nullptr));
  g.RemoveControl(99);
  EXPECT_EQ(g.RemoveControlWithTag(42), nullptr);
  EXPECT_EQ(g.NControls(), 9);
}

TEST(ControlRemovalTest, RemovingAnotherControlReleasesEveryCapture) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.EnableMultiTouch(true);
  IMouseModifiers first(true, false, false, false, false, 1);
  IMouseModifiers second(true, false, false, false, false, 2);
  g.OnMouseDown(Point(20, 20, first));
  g.OnMouseDown(Point(45, 45, second));
  EXPECT_EQ(editor.delegate.OpenGestures(1), 1);
  g.RemoveControl(editor["B"]);
  // B held a capture: every capture goes, and A's press can no longer end, so its
  // gesture ends too.
  EXPECT_FALSE(g.IsCapturing());
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  editor.delegate.log.clear();
  g.OnMouseUp(Point(20, 20, first));
  EXPECT_TRUE(editor.delegate.log.empty());
}

TEST(ControlRemovalTest, ClosingWhileTheCursorIsHiddenDoesNotShowIt) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.OnMouseDown(Point(20, 20));
  g.HideMouseCursor(true, true);
  editor.delegate.log.clear();
  editor.delegate.CloseWindow();
  for (const std::string& line : editor.delegate.log) EXPECT_NE(line, "cursor show lock");
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
}

TEST(ControlRemovalTest, ReleasingCaptureShowsAHiddenCursorAndEndsGestures) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.OnMouseDown(Point(20, 20));
  g.HideMouseCursor(true, true);
  editor.delegate.log.clear();
  g.ReleaseMouseCapture();
  EXPECT_EQ(editor.delegate.log, (Log{"end 1", "cursor show lock"}));
  EXPECT_FALSE(g.CursorIsHidden());
}

TEST(ControlRemovalTest, DestroyingTheDelegateWithAPressedEditorIsSafe) {
  auto delegate = std::make_unique<TestDelegate>();
  delegate->SetMakeGraphicsFunc([&]() -> IGfx* { return new RecordingGfx(*delegate); });
  delegate->SetLayoutFunc([&](IGfx* g) { g->AttachControl(new TestControl("x", IRect(0, 0, 50, 50), 1)); });
  delegate->OpenWindow(nullptr);
  delegate->GetGraphics()->OnMouseDown(Point(10, 10));
  delegate.reset();  // closes and ends the gesture while the delegate is whole
}

}  // namespace
}  // namespace gfxtest
