// Event dispatch: scripts of injected events against the receiving controls and the
// delegate calls they cause.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/OnScreenKeyboard.h"
#include "test_editor.h"

namespace gfxtest {
namespace {

// A step's kind picks the call RunStep makes on the graphics. Tests build steps with the small
// functions below, a Script lists them beside the log they must cause, and the loop in Scripts
// plays each list on a new editor and compares the two logs. The later tests call the graphics
// directly, since they check return values and pointers between events. The on-screen keyboard is
// reached through static calls and outlives an editor, so the tests that press its keys reset it
// first.
enum class Kind { Down, Up, Drag, Dbl, Over, Out, Wheel, KeyDown, KeyUp, Drop, Gesture, Cancel };

// An aggregate that the functions below fill by position, so the order of the fields matters.
// Fields that a kind does not use keep their defaults and have no effect on its call.
struct Step {
  Kind kind;
  float x = 0.f;
  float y = 0.f;
  IMouseModifiers mod = IMouseModifiers(true);
  float dX = 0.f;  // drag movement, wheel delta
  float dY = 0.f;
  int code = 0;    // key code or gesture type
};

const IMouseModifiers kLeft(true);
const IMouseModifiers kRight(false, true);
// Hover, wheel, key, drop and gesture steps are sent with no button pressed.
const IMouseModifiers kNone(false);

// The id tells fingers apart and shows in the log behind the modifiers: a press with Touch(7) at
// 20,20 on A gives "A.down 20,20 L#7".
IMouseModifiers Touch(int64_t id) { return IMouseModifiers(true, false, false, false, false, id); }

Step Down(float x, float y, IMouseModifiers mod = kLeft) { return {Kind::Down, x, y, mod}; }
Step Up(float x, float y, IMouseModifiers mod = kLeft) { return {Kind::Up, x, y, mod}; }
// Movement is given apart from the position, so a script can send a drag that does not move:
// Drag(300, 300, 0, 0) is expected to leave no line in the log.
Step Drag(float x, float y, float dX, float dY) { return {Kind::Drag, x, y, kLeft, dX, dY}; }
Step Dbl(float x, float y) { return {Kind::Dbl, x, y, kLeft}; }
Step Over(float x, float y) { return {Kind::Over, x, y, kNone}; }
Step Out() { return {Kind::Out}; }
// The delta travels in dX, where RunStep reads it for this kind.
Step Wheel(float x, float y, float delta) { return {Kind::Wheel, x, y, kNone, delta}; }
// The two zeros fill dX and dY so that the key code lands in code.
Step KeyDown(float x, float y, int vk) { return {Kind::KeyDown, x, y, kNone, 0, 0, vk}; }
Step KeyUp(float x, float y, int vk) { return {Kind::KeyUp, x, y, kNone, 0, 0, vk}; }
Step Drop(float x, float y) { return {Kind::Drop, x, y, kNone}; }
Step Gesture(float x, float y, int type) { return {Kind::Gesture, x, y, kNone, 0, 0, type}; }
Step Cancel(float x, float y, IMouseModifiers mod) { return {Kind::Cancel, x, y, mod}; }

// Plays one step. What the controls and the delegate do is logged by the test classes; only the
// key kinds add a line here, because their return value is part of what a script checks.
void RunStep(TestEditor& editor, const Step& step) {
  RecordingGfx& g = editor.Gfx();
  Log& log = editor.delegate.log;
  // Press, release, drag and cancel take a list of points, so the step becomes a list here; the
  // other kinds read the step's fields directly.
  IMouseInfoList points = Point(step.x, step.y, step.mod, step.dX, step.dY);
  const plugfw::IKeyPress key("", step.code);
  switch (step.kind) {
    case Kind::Down: g.OnMouseDown(points); break;
    case Kind::Up: g.OnMouseUp(points); break;
    case Kind::Drag: g.OnMouseDrag(points); break;
    case Kind::Dbl: g.OnMouseDoubleClick(step.x, step.y, step.mod); break;
    case Kind::Over: g.OnMouseOver(step.x, step.y, step.mod); break;
    case Kind::Out: g.OnMouseOut(); break;
    case Kind::Wheel: g.OnMouseWheel(step.x, step.y, step.mod, step.dX); break;
    case Kind::KeyDown:
      // The result is pushed after the call returns, so "-> handled" follows the lines the key
      // caused, and a key nobody wants leaves "-> unhandled" alone.
      log.push_back(g.OnKeyDown(step.x, step.y, key) ? "-> handled" : "-> unhandled");
      break;
    case Kind::KeyUp:
      log.push_back(g.OnKeyUp(step.x, step.y, key) ? "-> handled" : "-> unhandled");
      break;
    case Kind::Drop: g.OnDrop("/tmp/take.wav", step.x, step.y); break;
    case Kind::Gesture: {
      IGestureEvent gesture;
      gesture.x = step.x;
      gesture.y = step.y;
      gesture.type = step.code;
      g.OnGestureRecognized(gesture);
      break;
    }
    case Kind::Cancel: g.OnTouchCancelled(points); break;
  }
}

// One row of the table. The setup runs on the new editor before the steps, and its own log lines
// are thrown away, so expected holds only what the steps cause.
struct Script {
  const char* name;
  std::function<void(TestEditor&)> setup;
  std::vector<Step> steps;
  Log expected;
};

const auto kNoSetup = [](TestEditor&) {};

// The log is compared whole and in order, so a surplus call fails a row just as a missing one
// does. In the first row the press opens the gesture of parameter 1, tells the delegate "ui.down"
// and then reaches A; the release unwinds this in reverse, with "A.up", "ui.up" and "end 1", and
// then hovers what lies under the mouse. A release at 300,300, outside A, therefore ends without
// an "over" line. Presses on the unbound background and J show no begin or end.
TEST(EventDispatchTest, Scripts) {
  const Script scripts[] = {
      {"click brackets the press in a gesture; release hovers",
       kNoSetup,
       {Down(20, 20), Up(20, 20)},
       {"begin 1", "ui.down", "A.down 20,20 L", "A.up 20,20 L", "ui.up", "end 1", "A.over 20,20"}},
      {"the later attached control lies on top",
       kNoSetup,
       {Down(45, 45), Up(45, 45)},
       {"begin 2", "ui.down", "B.down 45,45 L", "B.up 45,45 L", "ui.up", "end 2", "B.over 45,45"}},
      {"the background takes a click but never the hover",
       kNoSetup,
       {Down(150, 150), Up(150, 150), Over(150, 150)},
       {"ui.down", "bg.down 150,150 L", "bg.up 150,150 L", "ui.up"}},
      {"a captured control keeps the drag outside itself; still drags are dropped",
       kNoSetup,
       {Down(20, 20), Drag(300, 300, 5, 5), Drag(300, 300, 0, 0), KeyDown(300, 300, 'Q'),
        Up(300, 300)},
       {"begin 1", "ui.down", "A.down 20,20 L", "A.drag 300,300 5,5 L", "A.keydown 300,300 81",
        "-> unhandled", "A.up 300,300 L", "ui.up", "end 1"}},
      {"drags without a press reach nobody", kNoSetup, {Drag(20, 20, 3, 3), Up(20, 20)}, {"A.over 20,20"}},
      {"a disabled control lets the click through to what lies below",
       kNoSetup,
       {Down(210, 20), Up(210, 20), Over(210, 20)},
       {"ui.down", "bg.down 210,20 L", "bg.up 210,20 L", "ui.up"}},
      {"a disabled control that allows presses and hover gets both",
       kNoSetup,
       {Down(210, 110), Up(210, 110)},
       {"ui.down", "J.down 210,110 L", "J.up 210,110 L", "ui.up", "J.over 210,110"}},
      {"hidden and mouse-ignoring controls are skipped",
       kNoSetup,
       {Down(310, 20), Up(310, 20), Down(310, 210), Up(310, 210)},
       {"ui.down", "bg.down 310,20 L", "bg.up 310,20 L", "ui.up", "ui.down", "bg.down 310,210 L",
        "bg.up 310,210 L", "ui.up"}},
      {"hover enters and leaves; leaving the window tells every control",
       kNoSetup,
       {Over(20, 20), Over(21, 21), Over(45, 45), Over(150, 150), Over(20, 20), Out()},
       {"A.over 20,20", "A.over 21,21", "A.out", "B.over 45,45", "B.out", "A.over 20,20", "A.out",
        "B.out", "J.out"}},
      {"a right click on a bound control asks it for a context menu; empty shows nothing",
       kNoSetup,
       {Down(20, 20, kRight), Up(20, 20, kRight)},
       {"A.contextmenu", "A.over 20,20"}},
      {"a filled context menu is shown and its choice returned, without gestures",
       [](TestEditor& e) {
         // Two entries make the menu worth showing; the row above leaves A's menu empty and
         // expects no platform menu.
         e["A"]->contextItems = 2;
         // The platform's menu is answered with index 1, which must come back to the control as
         // "A.context 1". The menu is placed at 20,20,20,20, the clicked point as a rectangle
         // without size.
         e.Gfx().menuAnswer = 1;
       },
       {Down(20, 20, kRight)},
       {"A.contextmenu", "platform menu \"\" [item 0|item 1] at 20,20,20,20", "A.context 1"}},
      {"a right click on an unbound control reaches it",
       kNoSetup,
       {Down(210, 110, kRight), Up(210, 110, kRight)},
       {"ui.down", "J.down 210,110 R", "J.up 210,110 R", "ui.up", "J.over 210,110"}},
      {"a double click resets to the default inside a gesture of its own",
       kNoSetup,
       {Dbl(20, 20), Up(20, 20)},
       {"A.dblclick 20,20 L", "begin 1", "set 1 0.500", "changed 1 source 3", "end 1", "A.over 20,20"}},
      {"a double click on a double-click-as-press control is a press",
       kNoSetup,
       {Dbl(20, 210), Up(20, 210)},
       {"begin 4", "ui.down", "E.down 20,210 L", "E.up 20,210 L", "ui.up", "end 4"}},
      {"a wheel turn that changes a value is sent inside a gesture",
       [](TestEditor& e) { e["A"]->wheelChangesValue = true; },
       {Wheel(20, 20, 2)},
       {"A.wheel 20,20  2", "begin 1", "set 1 0.020", "changed 1 source 3", "end 1"}},
      {"a drag that changes the value sends it inside the press's gesture",
       [](TestEditor& e) { e["A"]->dragChangesValue = true; },
       {Down(20, 20), Drag(20, 10, 0, -10), Up(20, 10)},
       {"begin 1", "ui.down", "A.down 20,20 L", "A.drag 20,10 0,-10 L", "set 1 0.100",
        "changed 1 source 3", "A.up 20,10 L", "ui.up", "end 1", "A.over 20,10"}},
      {"events where no control is are dropped",
       kNoSetup,
       {Down(500, 500), Up(500, 500), Wheel(500, 500, 1), Drop(500, 500), KeyDown(500, 500, 'Q'),
        Dbl(500, 500), Gesture(500, 500, kGestureSwipeLeft)},
       {"-> unhandled"}},
      {"keys go to the control under the mouse first",
       kNoSetup,
       {KeyDown(210, 210, 'Q'), KeyUp(210, 210, 'Q')},
       {"H.keydown 210,210 81", "-> handled", "H.keyup 210,210 81", "-> handled"}},
      {"keys the control leaves go to the on-screen keyboard",
       [](TestEditor& e) {
         // An earlier test may have left notes held or the octave moved. From the reset state 'A'
         // is note 48 and 'W' is 49.
         OnScreenKeyboard::Reset();
         // The handler is what makes these keys count as handled; the next row sends 'Q' without
         // one and expects "-> unhandled". It captures the editor by reference, which holds
         // because each editor lives for its whole script.
         e.Gfx().SetKeyHandlerFunc([&e](const plugfw::MidiMessage& m) {
           // Writing to the delegate's log puts both receivers in one order: "midi 144 48 127"
           // must come before "sink 48".
           e.delegate.log.push_back(Fmt("sink %d", m.data1));
         });
       },
       {KeyDown(20, 20, 'A'), KeyUp(20, 20, 'A'), KeyDown(150, 150, 'W')},
       {"A.keydown 20,20 65", "midi 144 48 127", "sink 48", "-> handled", "A.keyup 20,20 65",
        "midi 128 48 0", "sink 48", "-> handled", "midi 144 49 127", "sink 49", "-> handled"}},
      {"the background is never offered keys; without a handler they are unhandled",
       kNoSetup,
       {KeyDown(150, 150, 'Q')},
       {"-> unhandled"}},
      {"a dropped file goes to the control under the point", kNoSetup, {Drop(45, 45)}, {"B.drop /tmp/take.wav"}},
      {"gestures go to a control with handlers, else to a region",
       [](TestEditor& e) {
         // A gets a handler for the double tap alone, so the pinch sent to the same point must
         // leave nothing in the log.
         e["A"]->AttachGestureRecognizer(kGestureDoubleTap, [&e](IControl*, const IGestureEvent& g) {
           e.delegate.log.push_back(Fmt("A gesture %d", g.type));
         });
         // The region spans 300 to 400 across. The swipe at 350,350 hits it, while the one at
         // 299,350 lies one unit left of its edge and must be dropped.
         e.Gfx().AttachGestureRegion(IRect(300, 300, 400, 380), kGestureSwipeLeft,
                                     [&e](const IGestureEvent& g) {
                                       e.delegate.log.push_back(Fmt("region %d", g.type));
                                     });
         // This region starts at 350,350, the very point of the swipe, and has no handler. It must
         // not be called, nor keep the gesture from the first region, whose "region 5" is still
         // expected.
         e.Gfx().AttachGestureRegion(IRect(350, 350, 400, 380), kGestureSwipeLeft, nullptr);
       },
       {Gesture(20, 20, kGestureDoubleTap), Gesture(20, 20, kGesturePinch),
        Gesture(350, 350, kGestureSwipeLeft), Gesture(299, 350, kGestureSwipeLeft)},
       {"A gesture 1", "region 5"}},
      {"a cancelled touch ends the gestures its press began",
       kNoSetup,
       {Down(20, 20, Touch(7)), Cancel(25, 25, Touch(7)), Up(20, 20, Touch(7))},
       {"begin 1", "ui.down", "A.down 20,20 L#7", "A.cancel 25,25 L#7", "end 1"}},
      {"with multi-touch a second finger on a held control gets nothing",
       [](TestEditor& e) { e.Gfx().EnableMultiTouch(true); },
       {Down(20, 20, Touch(1)), Down(30, 30, Touch(2)), Up(30, 30, Touch(2)), Down(45, 45, Touch(3)),
        Up(20, 20, Touch(1)), Up(45, 45, Touch(3))},
       {"begin 1", "ui.down", "A.down 20,20 L#1", "begin 2", "ui.down", "B.down 45,45 L#3",
        "A.up 20,20 L#1", "ui.up", "end 1", "B.up 45,45 L#3", "ui.up", "end 2"}},
      {"a control of two values opens and ends both gestures in value order",
       kNoSetup,
       {Down(120, 210), Up(120, 210)},
       {"begin 0", "begin 5", "ui.down", "G.down 120,210 L", "G.up 120,210 L", "ui.up", "end 0",
        "end 5"}},
      {"the corner resizer is hit before the controls and drags rescale the editor",
       [](TestEditor& e) {
         // The resizer's far corner, 420,400, is the size the drag scales from. Moving from
         // 410,390 to 615,585 is a factor of 1.5 both ways, which gives 630x600.
         e.Gfx().AttachCornerResizer(new TestCornerResizer(IRect(404, 384, 420, 400)));
       },
       {Down(410, 390), Drag(615, 585, 205, 195), Up(615, 585)},
       {"ui.down", "resize 630x600 platform", "platform resize true"}},
      {"the host's modifier word gives alt to presses on bound controls",
       [](TestEditor& e) { e.Gfx().SetHostModifiers(true, 4); },
       {Down(20, 20), Up(20, 20), Down(150, 150)},
       {"begin 1", "ui.down", "A.down 20,20 LA", "A.up 20,20 L", "ui.up", "end 1", "A.over 20,20",
        "ui.down", "bg.down 150,150 L"}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    // A new editor for each row keeps capture, hover and values from leaking into the next one.
    TestEditor editor;
    script.setup(editor);
    // Setup may already have caused delegate calls, and these are not part of the expected log.
    editor.delegate.log.clear();
    for (const Step& step : script.steps) RunStep(editor, step);
    // A mismatch does not stop the loop, and the trace names the row that failed.
    EXPECT_EQ(editor.delegate.log, script.expected);
    // Some scripts stop with a button still down. Releasing the capture after the comparison lets
    // gestures that are still open end without adding lines to the checked log.
    editor.Gfx().ReleaseMouseCapture();
    // These two hold for each row whatever its log says: a begun gesture is ended, and no value is
    // sent outside one.
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
    EXPECT_FALSE(editor.delegate.valueOutsideGesture);
  }
}

// Indices count from the background at 0, so A is 1 and B is 2, and -1 stands for no control.
TEST(EventDispatchTest, HitTestingQueries) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  EXPECT_EQ(g.GetMouseControlIdx(150, 150), 0);
  // With the flag set the query is a hover query, and the background takes clicks but no hover.
  EXPECT_EQ(g.GetMouseControlIdx(150, 150, true), -1);
  EXPECT_EQ(g.GetMouseControlIdx(45, 45), 2);
  EXPECT_EQ(g.GetMouseControlIdx(210, 20), 0);  // disabled C
  // Besides answering, this query remembers the parameter it found, which the next line takes.
  EXPECT_EQ(g.ParamIdxAtPoint(20, 20), 1);
  EXPECT_EQ(g.TakeLastClickedParamIdx(), 1);
  // Taking the remembered parameter also clears it, so a second call finds nothing.
  EXPECT_EQ(g.TakeLastClickedParamIdx(), -1);
  EXPECT_EQ(g.ParamIdxOfControlAt(6), 0);
  // An index without a control gives -1, the same answer as for no parameter.
  EXPECT_EQ(g.ParamIdxOfControlAt(60), -1);
  // Switching hover off must affect the query, the event and the remembered control alike.
  g.EnableMouseOver(false);
  EXPECT_EQ(g.GetMouseControlIdx(20, 20, true), -1);
  EXPECT_FALSE(g.OnMouseOver(20, 20, kNone));
  EXPECT_EQ(g.GetMouseOverControl(), nullptr);
}

// Hover is kept three ways, as a pointer, as an index and as a flag in the control, and these must
// change together. Holding the mouse on A overrides the position, while B was hovered before the
// press.
TEST(EventDispatchTest, HoverTracksIndexAndCapturedControlWins) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  g.OnMouseOver(45, 45, kNone);
  EXPECT_EQ(g.GetMouseOverControl(), editor["B"]);
  EXPECT_EQ(g.GetMouseOverIdx(), 2);
  EXPECT_TRUE(editor["B"]->GetMouseIsOver());
  g.OnMouseDown(Point(20, 20));
  // While the mouse holds A, a hover query anywhere answers A.
  EXPECT_EQ(g.GetMouseControl(300, 300, false, true, 0), editor["A"]);
  // The release ends A's hold and hovers A, so the OnMouseOut that follows has something to clear.
  g.OnMouseUp(Point(20, 20));
  g.OnMouseOut();
  EXPECT_EQ(g.GetMouseOverControl(), nullptr);
  EXPECT_EQ(g.GetMouseOverIdx(), -1);
  // The release over A had set this flag; leaving the window must take it back.
  EXPECT_FALSE(editor["A"]->GetMouseIsOver());
}

// Process returns true for the keys sent here even when nothing is sent, so the proof lies in the
// messages. From base note 48, 'A' sends 144 48 127; 'Z' lowers the base by 12 and first releases
// 48, because the later release of 'A' would name note 36.
TEST(EventDispatchTest, OnScreenKeyboardOctaves) {
  OnScreenKeyboard::Reset();
  Log sent;
  const auto sink = [&](const plugfw::MidiMessage& m) {
    sent.push_back(Fmt("%d %d %d", m.status, m.data1, m.data2));
  };
  EXPECT_TRUE(OnScreenKeyboard::Process('A', false, sink));
  EXPECT_TRUE(OnScreenKeyboard::Process('A', false, sink));  // held already: nothing
  EXPECT_TRUE(OnScreenKeyboard::Process('Z', false, sink));  // releases held notes
  EXPECT_TRUE(OnScreenKeyboard::Process('A', true, sink));   // 36 not held: nothing
  // The same key now plays 36, twelve below the first press.
  EXPECT_TRUE(OnScreenKeyboard::Process('A', false, sink));
  EXPECT_TRUE(OnScreenKeyboard::Process('Q', false, sink));  // unmapped, still handled
  EXPECT_EQ(sent, (Log{"144 48 127", "128 48 0", "144 36 127"}));
  EXPECT_TRUE(OnScreenKeyboard::NoteHeld(36));

  // Clears the note left held above and puts the base back to 48.
  OnScreenKeyboard::Reset();
  // Four presses climb from 48 to 96; the other three must stay at that upper limit instead of
  // reaching 132.
  for (int i = 0; i < 7; ++i) OnScreenKeyboard::Process('X', false, sink);
  EXPECT_EQ(OnScreenKeyboard::BaseNote(), 96);
  // Six presses descend from 96 to 24, the lower limit, and three more change nothing.
  for (int i = 0; i < 9; ++i) OnScreenKeyboard::Process('Z', false, sink);
  EXPECT_EQ(OnScreenKeyboard::BaseNote(), 24);
  OnScreenKeyboard::Process('X', true, sink);  // releases do not move it
  EXPECT_EQ(OnScreenKeyboard::BaseNote(), 24);
  // Later tests should find the keyboard in its starting state.
  OnScreenKeyboard::Reset();
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Records where drags arrive, which shows that the entry control got them and not the held
// control.
class LoggingTextEntry : public TestTextEntryControl {
 public:
  void OnMouseDrag(float x, float y, float, float, const IMouseModifiers&) override {
    drags.push_back(Fmt("%g,%g", x, y));
  }
  Log drags;
};

// The built-ins overlap on purpose: the resizer covers 0 to 30, the frame display 0 to 60, and A
// and B lie beneath. At 20,20 the popup menu, the text entry and the resizer win in turn as the
// one before it is inactive; 45,45 is past the resizer and reaches the frame display.
TEST(EventDispatchTest, BuiltInControlsTakeEventsBeforeTheControls) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  auto* popup = new TestPopupMenuControl();
  auto* entry = new TestTextEntryControl();
  auto* resizer = new TestCornerResizer(IRect(0, 0, 30, 30));
  auto* fps = new TestFPSDisplay(IRect(0, 0, 60, 60));
  // The pointers stay in use after attaching, since the loop changes the state of the popup and
  // the entry through them.
  g.AttachPopupMenuControl(popup);
  g.AttachTextEntryControl(entry);
  g.AttachCornerResizer(resizer);
  g.AttachFPSDisplay(fps);

  struct Precedence {
    // 0 is a closed menu. With 1 or 2 the menu takes the point wherever it is, even at 220,120
    // over another control.
    int popupState;
    bool editing;
    float x, y;
    // Null where nothing at all lies under the point.
    IControl* expected;
    int beneath;  // the index of the ordinary control a hover finds under the point
  };
  const Precedence cases[] = {
      {2, true, 20, 20, popup, 1},     {1, false, 220, 120, popup, 9}, {0, true, 20, 20, entry, 1},
      {0, false, 20, 20, resizer, 1},  {0, false, 45, 45, fps, 2},     {0, false, 75, 75, editor["B"], 2},
      {0, false, 500, 500, nullptr, -1},
  };
  for (const Precedence& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " popup state " << c.popupState);
    // One editor serves the whole table, so each case sets both states and does not rely on the
    // case before.
    popup->state = c.popupState;
    entry->editing = c.editing;
    EXPECT_EQ(g.GetMouseControl(c.x, c.y, false), c.expected);
    // The index query looks at ordinary controls only, so it still finds A at 20,20 while the
    // popup takes the events.
    EXPECT_EQ(g.GetMouseControlIdx(c.x, c.y, true), c.beneath);
    // Built-ins are never the mouse-over index, whatever lies beneath them: the window's
    // tooltip follows the index.
    const int hovered = c.expected == editor["B"] ? 2 : -1;
    // The same query asked as a hover updates the remembered index.
    g.GetMouseControl(c.x, c.y, false, true);
    EXPECT_EQ(g.GetMouseOverIdx(), hovered);
    // Clears what the query above remembered, so the checks below see the result of OnMouseOver
    // alone.
    g.OnMouseOut();
    EXPECT_EQ(g.OnMouseOver(c.x, c.y, kNone), c.expected != nullptr);
    EXPECT_EQ(g.GetMouseOverControl(), c.expected);
    EXPECT_EQ(g.GetMouseOverIdx(), hovered);
  }
}

TEST(EventDispatchTest, WhileTextIsEnteredOnlyTheEditorsEntryTakesDrags) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  TestControl* a = editor["A"];
  // A platform entry is open for A: drags of a held control are dropped.
  g.CreateTextEntry(*a, a->GetText(), a->GetRECT(), "1", 0);
  editor.delegate.log.clear();
  g.OnMouseDown(Point(20, 20));
  g.OnMouseDrag(Point(25, 25, IMouseModifiers(true), 5, 5));
  // The press got through and only the drag is missing; the gesture stays open until the release
  // below.
  EXPECT_EQ(editor.delegate.log, (Log{"begin 1", "ui.down", "A.down 20,20 L"}));
  g.OnMouseUp(Point(25, 25));
  // The text is in display units, where 100 is the full range, so "30" becomes the value 0.3.
  g.SetControlValueAfterTextEdit("30");
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.3);

  // With the editor's own entry control, it takes the drags while editing.
  auto* entry = new LoggingTextEntry();
  // Attached only once the platform entry is finished, so that the next text entry opens in this
  // control.
  g.AttachTextEntryControl(entry);
  g.CreateTextEntry(*a, a->GetText(), a->GetRECT(), "1", 0);
  EXPECT_TRUE(entry->editing);
  // The entry is told parameter 1 and a limit of 7 characters, the same limit the platform entry
  // gets in the next test.
  EXPECT_EQ(entry->lastParam, 1);
  EXPECT_EQ(entry->lastLength, 7);
  g.OnMouseDown(Point(20, 20));
  g.OnMouseDrag(Point(26, 26, IMouseModifiers(true), 6, 6));
  // A holds the press, yet the drag goes to the entry while it is editing.
  EXPECT_EQ(entry->drags, (Log{"26,26"}));
  g.OnMouseUp(Point(26, 26));
  // Text that is no number must not leave a gesture open or send a value outside one.
  g.SetControlValueAfterTextEdit("not a number at all");
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  EXPECT_FALSE(editor.delegate.valueOutsideGesture);
}

TEST(EventDispatchTest, TextEntryWithLabelAndUnboundCompletion) {
  TestEditor editor;
  RecordingGfx& g = editor.Gfx();
  TestControl* a = editor["A"];
  // With the label the prompt starts with "50.0 dB" and not just the number.
  a->SetLabelInTextEntry(true);
  editor.delegate.log.clear();
  g.PromptUserInput(*a, IRect(0, 0, 10, 10), 0);
  EXPECT_EQ(editor.delegate.log, (Log{"platform entry 1 0,0,10,10 len 7 \"50.0 dB\""}));
  // Null text finishes the open entry before the next one is created.
  g.SetControlValueAfterTextEdit(nullptr);

  // A value that is not bound completes in the control itself.
  TestControl* j = editor["J"];
  g.CreateTextEntry(*j, j->GetText(), j->GetRECT(), "x", 0);
  editor.delegate.log.clear();
  g.SetControlValueAfterTextEdit("hello");
  // The control gets the typed text and the index of its value, and no gesture or parameter change
  // is logged.
  EXPECT_EQ(editor.delegate.log, (Log{"J.text hello val 0"}));

  // A boolean parameter with display texts is prompted with a menu of its two texts.
  auto* toggle = new TestControl("toggle", IRect(0, 300, 20, 320), TestDelegate::kBoolParam);
  g.AttachControl(toggle);
  // Drops what attaching the control may have logged.
  editor.delegate.log.clear();
  g.PromptUserInput(*toggle, toggle->GetRECT(), 0);
  // The star marks the checked entry, here "Off" for a toggle nobody has touched.
  EXPECT_EQ(editor.delegate.log, (Log{"platform menu \"Switch\" [Off*|On] at 0,300,20,320"}));
}

}  // namespace
}  // namespace gfxtest
