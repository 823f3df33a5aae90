// The control base class and the graphics object's management of its controls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/win32.h"
#include "platform_test.h"
#include "test_editor.h"

namespace gfxtest {
namespace {

// The layout function does not run when it is set. OpenWindow calls it after the first resize and
// before "ui.open", as the expected log shows, so the checks inside the lambda run at that moment.
TEST(ControlManagementTest, AttachOrderTagsAndLookups) {
  TestEditor editor(false);
  editor.delegate.SetLayoutFunc([&](IGfx* g) {
    auto* first = new TestControl("first", IRect(0, 0, 10, 10));
    // Log and lifecycle logging are set on this control alone, which is why the expected log names
    // "first" and says nothing of "untagged".
    first->log = &editor.delegate.log;
    first->logLifecycle = true;
    EXPECT_EQ(g->AttachControl(first, 5, "knobs"), first);
    auto* second = new TestControl("second", IRect(0, 0, 10, 10));
    EXPECT_EQ(g->AttachControl(second, 5), nullptr);  // tag taken: the caller keeps it
    delete second;
    auto* untagged = new TestControl("untagged", IRect(0, 0, 10, 10));
    EXPECT_EQ(g->AttachControl(untagged, -1), untagged);
    // A null control is refused and tag 9 stays free, so the later lookup of 9 finds nothing and
    // the count stays at two.
    EXPECT_EQ(g->AttachControl(nullptr, 9), nullptr);
  });
  editor.delegate.OpenWindow(nullptr);
  RecordingGfx& g = editor.Gfx();
  EXPECT_EQ(editor.delegate.log,
            (Log{"window open", "resize 420x400 platform", "platform resize true", "first.init",
                 "first.resize", "first.rescale", "first.attached", "ui.open"}));
  EXPECT_EQ(g.NControls(), 2);
  EXPECT_STREQ(g.GetControlWithTag(5)->GetGroup(), "knobs");
  EXPECT_EQ(g.GetControlWithTag(5), g.GetControl(0));
  // A tag of -1 means no tag. Looking it up gives null although "untagged" was attached with
  // exactly that value.
  EXPECT_EQ(g.GetControlWithTag(-1), nullptr);
  EXPECT_EQ(g.GetControlWithTag(9), nullptr);
  // With two controls the valid indices are 0 and 1. One past the end and a negative index both
  // give null instead of reading outside the list.
  EXPECT_EQ(g.GetControl(2), nullptr);
  EXPECT_EQ(g.GetControl(-1), nullptr);
  EXPECT_EQ(g.GetControl(0)->GetUI(), &g);
  EXPECT_EQ(g.GetControl(0)->GetDelegate(), &editor.delegate);
}

// Without an opened window the control already knows its delegate, but GetUI is still null. Code
// that runs in a control at this stage has to check GetUI before using it.
TEST(ControlManagementTest, ControlsAttachedBeforeTheWindowOpensHaveNoGraphics) {
  TestDelegate delegate;
  RecordingGfx g(delegate);
  auto* early = new TestControl("early", IRect(0, 0, 10, 10));
  g.AttachControl(early);
  EXPECT_EQ(early->GetUI(), nullptr);
  EXPECT_EQ(early->GetDelegate(), &delegate);
}

TEST(ControlManagementTest, IterationOrderIncludesBuiltInsLast) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  auto* resizer = new TestCornerResizer(IRect(404, 384, 420, 400));
  auto* popup = new TestPopupMenuControl();
  auto* entry = new TestTextEntryControl();
  auto* fps = new TestFPSDisplay(IRect(10, 10, 210, 60));
  auto* bubble1 = new TestBubble();
  auto* bubble2 = new TestBubble();
  // The built-ins are attached here in a different order from the one in which they are visited
  // below. The visit puts the display, resizer, text entry and popup menu in fixed places, and the
  // bubbles follow in the order they were attached.
  g.AttachBubbleControl(bubble1);
  g.AttachPopupMenuControl(popup);
  g.AttachCornerResizer(resizer);
  g.AttachTextEntryControl(entry);
  g.AttachFPSDisplay(fps);
  g.AttachBubbleControl(bubble2);
  g.AttachCornerResizer(new TestCornerResizer(IRect(0, 0, 1, 1)));  // deleted, first stays
  // A second popup menu or text entry does not replace the first either: the visit below still
  // finds popup and entry, and the total stays at 10 ordinary controls plus 6 built-ins.
  g.AttachPopupMenuControl(new TestPopupMenuControl());
  g.AttachTextEntryControl(new TestTextEntryControl());
  EXPECT_EQ(g.GetCornerResizer(), resizer);
  EXPECT_GE(resizer->rescales, 1);

  std::vector<IControl*> all;
  g.ForAllControls([&](IControl& c) { all.push_back(&c); });
  ASSERT_EQ(all.size(), 16u);
  EXPECT_EQ(all[0], editor["bg"]);
  EXPECT_EQ(all[9], editor["J"]);
  const std::vector<IControl*> builtIns(all.begin() + 10, all.end());
  EXPECT_EQ(builtIns, (std::vector<IControl*>{fps, resizer, entry, popup, bubble1, bubble2}));

  std::vector<std::string> matching;
  // The cast relies on the visited controls having been created as TestControl. That holds for the
  // ten controls of the test editor, which are the ones this visit and the next one reach.
  g.ForMatchingControls(4, [&](IControl& c) { matching.push_back(static_cast<TestControl&>(c).name); });
  EXPECT_EQ(matching, (std::vector<std::string>{"D", "E"}));

  std::vector<std::string> ordinary;
  g.ForOrdinaryControls([&](IControl& c) { ordinary.push_back(static_cast<TestControl&>(c).name); });
  EXPECT_EQ(ordinary.size(), 10u);
}

TEST(ControlManagementTest, GroupsDisableHideAndTooltips) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  editor["A"]->SetGroup("top");
  editor["B"]->SetGroup("top");
  int visited = 0;
  g.ForControlInGroup("top", [&](IControl&) { ++visited; });
  g.ForControlInGroup("", [&](IControl&) { ++visited; });  // an empty group matches nothing
  EXPECT_EQ(visited, 2);

  // Disabling also lowers the blend weight to 0.25, and enabling must bring it back to 1, or the
  // control would stay faint after it is usable again.
  g.DisableControl(4, true);
  EXPECT_TRUE(editor["E"]->IsDisabled());
  EXPECT_FLOAT_EQ(editor["E"]->GetBlend()->mWeight, 0.25f);
  g.DisableControl(4, false);
  EXPECT_FALSE(editor["E"]->IsDisabled());
  EXPECT_FLOAT_EQ(editor["E"]->GetBlend()->mWeight, 1.f);
  g.HideControl(2, true);
  EXPECT_TRUE(editor["B"]->IsHidden());

  editor["B"]->SetTooltip("mine");
  // With true, tooltips that are already set are kept, so B still says "mine". The call without an
  // argument overwrites them. A control without a parameter, such as bg, keeps its empty tooltip.
  g.AssignParamNameTooltips(true);
  EXPECT_STREQ(editor["A"]->GetTooltip(), "Param 1");
  EXPECT_STREQ(editor["B"]->GetTooltip(), "mine");
  EXPECT_STREQ(editor["bg"]->GetTooltip(), "");
  g.AssignParamNameTooltips();
  EXPECT_STREQ(editor["B"]->GetTooltip(), "Param 2");
  // G is bound to parameters 0 and 5, and its tooltip takes the name from the parameter of its
  // first value.
  EXPECT_STREQ(editor["G"]->GetTooltip(), "Param 0");

  g.EnableTooltips(true);
  g.EnableTooltips(true);
  g.EnableTooltips(false);
  // Three calls give two updates, because the second EnableTooltips(true) changes nothing and does
  // not reach the platform.
  EXPECT_EQ(g.tooltipUpdates, 2);
}

TEST(ControlBindingTest, BoundControlsFollowTheParameterWithoutRunningActions) {
  TestEditor editor;
  int actions = 0;
  TestControl* a = editor["A"];
  a->SetActionFunction([&](IControl*) { ++actions; });
  // The twin shares parameter 1 with A but lies away from (20, 20), so the mouse events below go
  // to A and leave the twin free to follow pushed values.
  auto* twin = new TestControl("twin", IRect(60, 60, 70, 70), 1);
  twin->SetActionFunction([&](IControl*) { ++actions; });
  editor.Gfx().AttachControl(twin);
  editor.delegate.log.clear();

  editor.delegate.PushParamValueToEditor(1, 75.0, false);  // plain value, converted
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(twin->GetValue(), 0.75);
  EXPECT_EQ(actions, 0);
  // The push converts 75 on the parameter's scale to 0.75 for the controls and notifies the
  // delegate once, although two controls are bound to it. Pushed values are reported with source
  // 4, values sent by a control with source 3.
  EXPECT_EQ(editor.delegate.log, (Log{"changed 1 source 4"}));

  // The user moves A: the value goes to the delegate and the twin follows it quietly.
  a->SetValueFromUserInput(0.25);
  EXPECT_DOUBLE_EQ(twin->GetValue(), 0.25);
  // The count is shared by both controls, so 1 proves that A ran its action and the twin did not.
  // Two linked controls would otherwise trigger each other's actions.
  EXPECT_EQ(actions, 1);

  // Values pushed while the user holds the control change nothing.
  editor.Gfx().OnMouseDown(Point(20, 20));
  editor.delegate.PushParamValueToEditor(1, 0.9, true);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(twin->GetValue(), 0.9);
  // Releasing the mouse ends the hold on A. The same push of 0.9 that was ignored a moment ago now
  // reaches it, still without running an action.
  editor.Gfx().OnMouseUp(Point(20, 20));
  editor.delegate.PushParamValueToEditor(1, 0.9, true);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.9);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  EXPECT_FALSE(editor.delegate.valueOutsideGesture);
}

TEST(ControlBindingTest, SetDirtyClampsSendsInOrderAndRunsTheActionOnce) {
  TestEditor editor;
  TestControl* g2 = editor["G"];
  int actions = 0;
  g2->SetActionFunction([&](IControl*) { ++actions; });
  // Both values start outside 0..1. SetDirty brings 1.5 down to 1 and -0.5 up to 0 before sending,
  // so the delegate receives values in range.
  g2->SetValue(1.5, 0);
  g2->SetValue(-0.5, 1);
  editor.delegate.log.clear();
  // Index -1 stands for all values of the control. Each is sent inside its own begin and end pair,
  // the first pair closing before the second opens, and the action runs once after a call that
  // sent two values.
  g2->SetDirty(true, -1);
  EXPECT_DOUBLE_EQ(g2->GetValue(0), 1.0);
  EXPECT_DOUBLE_EQ(g2->GetValue(1), 0.0);
  EXPECT_EQ(editor.delegate.log,
            (Log{"begin 0", "set 0 1.000", "changed 0 source 3", "end 0", "begin 5", "set 5 0.000",
                 "changed 5 source 3", "end 5"}));
  EXPECT_EQ(actions, 1);

  // A single-value control treats every value index as 0; NaN becomes 0.
  TestControl* a = editor["A"];
  // NaN needs its own handling: comparisons with it are false, so an ordinary clamp to 0..1 can
  // let it through.
  a->SetValue(std::numeric_limits<double>::quiet_NaN());
  a->SetDirty(false, 3);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.0);
  editor.delegate.log.clear();
  a->SetDirty(false);
  EXPECT_TRUE(editor.delegate.log.empty());  // no action trigger: nothing sent

  // An unbound control still runs its action.
  auto* free = new TestControl("free", IRect(1, 1, 2, 2), -1, [&](IControl*) { ++actions; });
  editor.Gfx().AttachControl(free);
  free->SetDirty(true);
  // The counter is shared with G, which added the first 1. The unbound control adds the second.
  EXPECT_EQ(actions, 2);
}

TEST(ControlBindingTest, ValueHelpers) {
  TestEditor editor;
  TestControl* a = editor["A"];
  struct PointCase {
    float x, y;
    bool horizontal;
    double low, high, expected;
  };
  const IRect bounds(0, 0, 100, 100);
  // Horizontal values grow from left to right and vertical ones from bottom to top, so y = 75 of
  // 100 gives 0.25. The result has three decimals: 12.345 of 100 gives 0.123. The low and high
  // limits clamp and do not rescale: 90 of 100 is 0.9 and becomes 0.8.
  const PointCase cases[] = {
      {12.345f, 0, true, 0, 1, 0.123},  {-20, 0, true, 0, 1, 0.0}, {200, 0, true, 0, 1, 1.0},
      {0, 0, false, 0, 1, 1.0},         {0, 150, false, 0, 1, 0.0}, {0, 75, false, 0, 1, 0.25},
      {90, 0, true, 0.2, 0.8, 0.8},     {5, 0, true, 0.2, 0.8, 0.2},
  };
  for (const PointCase& c : cases) {
    a->SetValueFromPoint(c.x, c.y, c.horizontal, bounds, -1, c.low, c.high);
    EXPECT_NEAR(a->GetValue(), c.expected, 1e-12) << c.x << "," << c.y;
  }

  TestControl* g2 = editor["G"];
  g2->SetValue(0.1, 0);
  g2->SetValue(0.2, 1);
  // An index resets that value alone, so value 0 keeps its 0.1. The call with -1 further down
  // resets them all.
  g2->SetValueToDefault(1);
  EXPECT_DOUBLE_EQ(g2->GetValue(0), 0.1);
  EXPECT_DOUBLE_EQ(g2->GetValue(1), 0.5);
  g2->SetValueToDefault(-1);
  EXPECT_DOUBLE_EQ(g2->GetValue(0), 0.5);
  // This is the reverse lookup, from parameter to value index. G holds parameter 5 in value 1, and
  // -1 answers for a parameter it does not hold.
  EXPECT_EQ(g2->ValIdxForParam(5), 1);
  EXPECT_EQ(g2->ValIdxForParam(3), -1);
  EXPECT_EQ(g2->GetParam(1), editor.delegate.GetParam(5));
  // The added third value starts unbound: its parameter index is -1 and GetParam gives null, so
  // callers must check the pointer.
  g2->SetValueCount(3);
  EXPECT_EQ(g2->GetParamIdx(2), -1);
  EXPECT_EQ(g2->GetParam(2), nullptr);
  g2->SetParamIdx(99, 2);
  EXPECT_EQ(g2->GetParam(2), nullptr);  // outside the delegate's list
  // Parameter 99 was accepted and merely found no parameter, but a value index beyond the three
  // values throws.
  EXPECT_THROW(g2->SetParamIdx(1, 7), std::out_of_range);
}

TEST(ControlGeometryTest, PositionSizeAndHits) {
  TestControl control("c", IRect(10, 10, 30, 20));
  control.SetTargetRECT(IRect(12, 12, 28, 18));
  // The x of -5 is held at 0, so the control moves by -10 and +30. The target rectangle moves by
  // the same amounts, from 12,12 to 2,42, and keeps its inset of 2.
  control.SetPosition(-5, 40);
  EXPECT_EQ(control.GetRECT(), IRect(0, 40, 20, 50));
  EXPECT_EQ(control.GetTargetRECT(), IRect(2, 42, 18, 48));
  // A negative width becomes 0. Unlike SetPosition, SetSize discards the separate target rectangle
  // and makes it equal to the control's rectangle.
  control.SetSize(-3, 7);
  EXPECT_EQ(control.GetRECT(), IRect(0, 40, 0, 47));
  EXPECT_EQ(control.GetTargetRECT(), control.GetRECT());
  control.SetSize(10, 10);
  // The left and top edges belong to the control, the right edge does not: x = 10 is outside a
  // control spanning 0 to 10. An empty rectangle therefore has no point that hits.
  EXPECT_TRUE(control.IsHit(0, 40));
  EXPECT_FALSE(control.IsHit(10, 45));
  TestControl zero("z", IRect());
  EXPECT_FALSE(zero.IsHit(0, 0));
}

TEST(ControlGeometryTest, GraphicsMovesAndResizesControls) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  editor.Gfx().OnMouseOver(20, 20, IMouseModifiers());
  EXPECT_TRUE(editor["A"]->GetMouseIsOver());
  // Setting a new rectangle clears the mouse-over state, since the mouse may no longer be over the
  // control. The target rectangle is set along with it.
  g.SetControlRect(1, IRect(0, 0, 5, 5));
  EXPECT_FALSE(editor["A"]->GetMouseIsOver());
  EXPECT_EQ(editor["A"]->GetTargetRECT(), IRect(0, 0, 5, 5));
  g.MoveControl(1, 100, 100);
  // Moving keeps the 5 by 5 size, and the resize that follows keeps the top left corner at
  // 100,100.
  EXPECT_EQ(editor["A"]->GetRECT(), IRect(100, 100, 105, 105));
  g.ResizeControl(1, 10, 20);
  EXPECT_EQ(editor["A"]->GetRECT(), IRect(100, 100, 110, 120));
  g.MoveControl(42, 1, 1);  // out of range: nothing
}

TEST(ControlAnimationTest, StepsFollowTheClock) {
  TestControl control("c", IRect(0, 0, 10, 10));
  EXPECT_DOUBLE_EQ(control.GetAnimationProgress(), 0.0);
  control.SetClean();
  EXPECT_FALSE(control.IsDirty());
  int ended = 0;
  control.SetAnimationEndActionFunction([&](IControl*) { ++ended; });
  ClickAnimationAction(&control);
  EXPECT_TRUE(control.IsDirty());  // animating
  // Animate called before the time is up leaves the animation function in place. After it, the
  // call removes the function and runs the end action once.
  control.Animate();
  EXPECT_TRUE(control.GetAnimationFunction() != nullptr);
  platform_test::LetTimePass(101);
  // Progress is not held at 1, so an animation function may see a value slightly above it on its
  // last step.
  EXPECT_GT(control.GetAnimationProgress(), 1.0);
  control.Animate();
  EXPECT_FALSE(control.GetAnimationFunction());
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(control.IsDirty());  // the end redraws once
  control.SetClean();
  EXPECT_FALSE(control.IsDirty());

  control.SetAnimationFunction([](IControl*) {});
  // With false the progress runs from 1 down to 0. After 1500 of 1000 it is about 1 - 1.5 = -0.5,
  // so it is not held at 0 either, and reading it does not end the animation.
  control.StartAnimation(1000, false);
  EXPECT_NEAR(control.GetAnimationProgress(), 1.0, 0.01);
  platform_test::LetTimePass(1500);
  EXPECT_LT(control.GetAnimationProgress(), 0.0);
}

TEST(ControlStateTest, HostHighlightHiddenDisabledAndPrompts) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  TestControl* a = editor["A"];
  g.SetHostParameterHighlight(1, true, 1);
  EXPECT_EQ(a->GetHostHighlightColor(), ColorBlue);
  a->SetHostHighlight(true, 7);  // unknown colour type keeps blue
  EXPECT_EQ(a->GetHostHighlightColor(), ColorBlue);
  a->DrawHostHighlight(g);
  // The marker is a circle of radius 2 around (45, 15), begun at its top, 15 - 2 = 13. The colour
  // is logged with alpha first, so 255,0,0,255 is opaque blue.
  EXPECT_EQ(g.draws, (Log{"clear", "move 45,13", "arc 45,15 r2 0..360", "close",
                          "fill 255,0,0,255 w1"}));
  g.draws.clear();
  a->SetHostHighlight(false, 0);
  a->DrawHostHighlight(g);
  EXPECT_TRUE(g.draws.empty());
  // Type 0 sets red even while the highlight is being switched off. The flag alone decides whether
  // anything is drawn.
  EXPECT_EQ(a->GetHostHighlightColor(), ColorRed);

  // A right click on a control that handles right clicks itself and has prompting off
  // does nothing in the base class.
  a->SetRightClickHandledByControl(true);
  editor.delegate.log.clear();
  g.OnMouseDown(Point(20, 20, IMouseModifiers(false, true)));
  g.OnMouseUp(Point(20, 20, IMouseModifiers(false, true)));
  // The gesture opens before the control sees the mouse down and closes after the mouse up has
  // been handled, so a value changed in either handler falls inside it.
  EXPECT_EQ(editor.delegate.log, (Log{"begin 1", "ui.down", "A.down 20,20 R", "A.up 20,20 R",
                                      "ui.up", "end 1", "A.over 20,20"}));

  // With prompting on it opens a text entry for a number, centred 40 × 16.
  a->DisablePrompt(false);
  editor.delegate.log.clear();
  g.OnMouseDown(Point(20, 20, IMouseModifiers(false, true)));
  // Entries 0 to 2 are the gesture begin and the two mouse-down notices seen above. The entry box
  // is centred on (30, 30): 30 ± 20 across and 30 ± 8 down. Its text is the value 0.5 shown on the
  // parameter's scale of 0 to 100.
  EXPECT_EQ(editor.delegate.log[3], "platform entry 1 10,22,50,38 len 7 \"50.0\"");
  g.SetControlValueAfterTextEdit("25");
  g.OnMouseUp(Point(20, 20, IMouseModifiers(false, true)));
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
  g.SetControlValueAfterTextEdit("99");  // nothing is in text entry any more
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  EXPECT_FALSE(editor.delegate.valueOutsideGesture);
}

TEST(ControlStateTest, EnumPromptIsAMenuWithTheCurrentItemChecked) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  auto* mode = new TestControl("mode", IRect(300, 300, 340, 320), TestDelegate::kEnumParam);
  mode->log = &editor.delegate.log;
  mode->logOverOut = false;
  mode->DisablePrompt(false);
  mode->SetRightClickHandledByControl(true);
  g.AttachControl(mode);
  // The recording graphics answers the menu with this item index while it is being opened, so the
  // whole choice happens inside OnMouseDown.
  g.menuAnswer = 2;
  editor.delegate.log.clear();
  g.OnMouseDown(Point(310, 310, IMouseModifiers(false, true)));
  g.OnMouseUp(Point(310, 310, IMouseModifiers(false, true)));
  // Item 2 of the items 0 to 2 becomes 2 / 2 = 1.0. The value is sent before "end 6", and the
  // mouse up adds nothing to the log because the gesture has already ended with the menu.
  EXPECT_EQ(editor.delegate.log,
            (Log{"begin 6", "ui.down", "mode.down 310,310 R",
                 "platform menu \"Mode\" [Low|Mid*|High] at 300,300,340,320", "mode.menu 2 val 0",
                 "set 6 1.000", "changed 6 source 3", "end 6"}));
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());

  // Dismissed: a null menu, and the gesture still ends.
  g.menuAnswer = -1;
  editor.delegate.log.clear();
  g.OnMouseDown(Point(310, 310, IMouseModifiers(false, true)));
  EXPECT_EQ(editor.delegate.log.back(), "end 6");
  EXPECT_EQ(editor.delegate.log[editor.delegate.log.size() - 2], "mode.menu -1 val 0");
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
}

TEST(ControlStateTest, DelegatePushesMidiAndMessagesByTag) {
  TestEditor editor;
  editor["B"]->SetWantsMidi(true);
  editor.delegate.log.clear();
  plugfw::MidiMessage message;
  message.status = 144;
  message.data1 = 60;
  // B receives the note first because it asked for MIDI, and the delegate's own handler follows.
  editor.delegate.PushMidiToEditor(message);
  editor.delegate.PushControlMessageToEditor(2, 11, 4, "abc");
  // An unknown tag is ignored, both here and for the value below. Neither leaves a log entry, so
  // the idle calls follow B's message directly.
  editor.delegate.PushControlMessageToEditor(99, 11, 4, "abc");
  editor.delegate.PushControlValueToEditor(1, 0.4);
  editor.delegate.PushControlValueToEditor(99, 0.4);
  editor.Gfx().OnEditorIdle();
  EXPECT_DOUBLE_EQ(editor["A"]->GetValue(), 0.4);
  const Log expectedStart{"B.midi 60", "midi in editor 60", "B.message 11 4", "bg.idle", "A.idle"};
  ASSERT_GE(editor.delegate.log.size(), expectedStart.size());
  // The comparison stops after five entries, because the idle pass may go on to log further
  // controls.
  EXPECT_EQ(Log(editor.delegate.log.begin(), editor.delegate.log.begin() + 5), expectedStart);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST(ControlManagementTest, AControlIsNeverOwnedTwice) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  // The refusal must leave the control untouched. A null result here does not hand A to the
  // caller, as it did for the refused new control in the first test: the graphics still owns it,
  // and deleting it would free it twice.
  EXPECT_EQ(g.AttachControl(editor["A"], 40), nullptr);
  EXPECT_EQ(g.GetControlWithTag(40), nullptr);
  EXPECT_EQ(g.NControls(), 10);
}

TEST(ControlManagementTest, FindLastSubstring) {
  const char* text = "a/b/c";
  EXPECT_EQ(IGfx::FindLastSubstring(text, "/"), text + 3);
  // An empty search string gives the start of the text, not its end.
  EXPECT_EQ(IGfx::FindLastSubstring(text, ""), text);
  EXPECT_EQ(IGfx::FindLastSubstring(text, "x"), nullptr);
  const char* repeated = "aaa";
  // Matches may overlap: the last "aa" in "aaa" starts at 1, which a search that jumps past each
  // match would miss.
  EXPECT_EQ(IGfx::FindLastSubstring(repeated, "aa"), repeated + 1);
  EXPECT_EQ(IGfx::FindLastSubstring(nullptr, "a"), nullptr);
}

}  // namespace
}  // namespace gfxtest
