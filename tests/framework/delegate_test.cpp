// The editor delegate's base behaviour and the headless graphics delegate.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IEditorDelegate.h"
#include "framework/IKeyPress.h"
#include "framework/IParam.h"
#include "graphics/IGEditorDelegate.h"

namespace plugfw {
namespace {

// Records the hooks of either delegate as text.
template <typename Base>
class Recording : public Base {
 public:
  using Base::OnParamChange;

  // Passes the parameter count to the base, which creates that many default parameters.
  explicit Recording(int nParams) : Base(nParams) {}

  void BeginParamGestureFromEditor(int paramIdx) override { Record("begin", paramIdx); }
  void EndParamGestureFromEditor(int paramIdx) override { Record("end", paramIdx); }
  // The distinct "change1" label separates this short overload from the three-argument one in the
  // recorded order.
  void OnParamChange(int paramIdx) override { Record("change1", paramIdx); }
  // Records before forwarding, so whatever the base triggers in turn is listed after this entry.
  void OnParamChange(int paramIdx, ParamChangeSource source, int offset) override {
    Record("change", paramIdx, source, offset);
    Base::OnParamChange(paramIdx, source, offset);
  }
  // The base version is not called; the event text is the only effect. The value is not recorded,
  // so tests that care about it read the parameter itself.
  void OnParamChangeInEditor(int paramIdx, ParamChangeSource source) override {
    Record("editor", paramIdx, source);
  }
  // The data pointer is reduced to 1 or 0, since an address would differ from run to run and could
  // not be compared as text.
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override {
    Record("message", msgTag, ctrlTag, dataSize, data ? 1 : 0);
    return false;
  }
  void OnMidiInEditor(const MidiMessage& message) override { Record("midi", message.status); }
  void OnSysexInEditor(const SysexMessage& message) override { Record("sysex", message.size); }
  void OnUIOpen() override {
    Record("ui-open");
    Base::OnUIOpen();
  }
  // Recording comes before the optional second CloseWindow, so a nested close that reached this
  // hook again would add another "ui-close". With the flag set, the delegate has to stop that
  // recursion itself.
  void OnUIClose() override {
    Record("ui-close");
    if (closeAgainOnClose) this->CloseWindow();
  }

  std::vector<std::string> events;
  bool closeAgainOnClose = false;

 private:
  // Builds one line per hook: the name, a space, then the values joined by commas.
  // Record("change", 0, 2, -1) yields "change 0,2,-1". Enums, status bytes and sizes are all cast
  // to int, so they appear in decimal.
  template <typename... Ints>
  void Record(const char* what, Ints... values) {
    std::string event = what;
    const int list[] = {static_cast<int>(values)...};
    for (size_t i = 0; i < sizeof...(Ints); ++i) event += (i == 0 ? " " : ",") + std::to_string(list[i]);
    events.push_back(event);
  }
};

using RecordingDelegate = Recording<IEditorDelegate>;
using RecordingGraphicsDelegate = Recording<gfx::IGEditorDelegate>;

// A null name marks a source for which the lookup must return null.
struct SourceNameCase {
  int source;
  const char* name;
};

TEST(ParamChangeSourceTest, TraceNames) {
  // 0 to 6 are the valid sources; -1 and 7 sit just outside either end. The numbers also explain
  // the second value in the "editor" events of the later tests, where 2 is Preset, 3 is UI and 4
  // is Editor Delegate.
  const SourceNameCase cases[] = {{0, "Reset"},           {1, "Host"},      {2, "Preset"},
                                  {3, "UI"},              {4, "Editor Delegate"},
                                  {5, "Recompile"},       {6, "Unknown"},   {-1, nullptr},
                                  {7, nullptr}};
  for (const SourceNameCase& c : cases) {
    const char* name = ParamChangeSourceName(c.source);
    if (c.name) {
      ASSERT_NE(name, nullptr) << c.source;
      EXPECT_STREQ(name, c.name);
      // Compares pointers, not text: the lookup has to hand out the table's own entry.
      EXPECT_EQ(name, kParamChangeSourceNames[c.source]);
    } else {
      EXPECT_EQ(name, nullptr) << c.source;
    }
  }
}

TEST(EditorDelegateTest, CreatesDefaultParametersInIndexOrder) {
  RecordingDelegate delegate(3);
  EXPECT_EQ(delegate.NParams(), 3);
  for (int i = 0; i < 3; ++i) {
    const IParam* param = delegate.GetParam(i);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Type(), kTypeNone);
    EXPECT_EQ(param->Value(), 0.0);
  }
  // Every index owns its own object; a shared default parameter would make a change to one visible
  // in the other.
  EXPECT_NE(delegate.GetParam(0), delegate.GetParam(1));
  EXPECT_EQ(delegate.GetParam(-1), nullptr);
  EXPECT_EQ(delegate.GetParam(3), nullptr);
  EXPECT_EQ(delegate.GetEditorWidth(), 0);
  EXPECT_EQ(delegate.GetEditorHeight(), 0);
}

TEST(EditorDelegateTest, NoParametersMeansNothingToResetOrPush) {
  RecordingDelegate delegate(0);
  EXPECT_EQ(delegate.NParams(), 0);
  EXPECT_EQ(delegate.GetParam(0), nullptr);
  // With a count of zero, none of these three calls may touch an index or report a hook.
  delegate.OnAllParamsReset(kParamChangePreset);
  delegate.PushAllParamValuesToEditor();
  delegate.OnStateRestored();
  EXPECT_TRUE(delegate.events.empty());
}

TEST(EditorDelegateTest, AllParamsResetReportsBothHooksPerParameterInOrder) {
  RecordingDelegate delegate(2);
  delegate.OnAllParamsReset(kParamChangePreset);
  // Each parameter runs through its full set of hooks before the next one starts. The 2 is the
  // Preset source and -1 is the offset reported for a change with no position in a block.
  EXPECT_EQ(delegate.events,
            (std::vector<std::string>{"change 0,2,-1", "change1 0", "editor 0,2", "change 1,2,-1",
                                      "change1 1", "editor 1,2"}));
}

// The push member is a plain function pointer, so the lambdas stored in it cannot capture
// anything.
struct MessageCase {
  const char* what;
  void (*push)(IEditorDelegate&);
  const char* event;
};

TEST(EditorDelegateTest, MessagesReachOnMessageWithTagsInItsOrder) {
  static const char kData[] = "xy";
  // The push call takes the control tag first, while OnMessage receives the message tag first:
  // pushing (7, 3) must be recorded as "message 3,7". A plain message has no control, which is
  // reported as control tag -1.
  const MessageCase cases[] = {
      {"control message", [](IEditorDelegate& d) { d.PushControlMessageToEditor(7, 3, 0, nullptr); },
       "message 3,7,0,0"},
      {"control message with data",
       [](IEditorDelegate& d) { d.PushControlMessageToEditor(11, 5, 2, kData); },
       "message 5,11,2,1"},
      {"plain message", [](IEditorDelegate& d) { d.PushMessageToEditor(3, 0, nullptr); },
       "message 3,-1,0,0"},
  };
  for (const MessageCase& c : cases) {
    RecordingDelegate delegate(0);
    c.push(delegate);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{c.event})) << c.what;
  }
}

TEST(EditorDelegateTest, MidiAndSysexReachTheEditorHooks) {
  RecordingDelegate delegate(0);
  MidiMessage message;
  // Recorded in decimal, so 0xB0 appears as 176.
  message.status = 0xB0;
  delegate.PushMidiToEditor(message);
  const uint8_t bytes[] = {0xF0, 0xF7};
  delegate.PushSysexToEditor(SysexMessage(0, 2, bytes));
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"midi 176", "sysex 2"}));
}

TEST(EditorDelegateTest, BaseEditorStateWritesAndReadsNothing) {
  RecordingDelegate delegate(1);
  StateChunk chunk;
  // Four bytes are put in beforehand, so a size still at 4 proves that the base appended nothing.
  // Reading returns the start position as given, even 12, which lies past the end of this chunk.
  chunk.Put(int32_t{1});
  EXPECT_TRUE(delegate.SerializeEditorState(chunk));
  EXPECT_EQ(chunk.Size(), 4);
  EXPECT_EQ(delegate.UnserializeEditorState(chunk, 12), 12);
  EXPECT_EQ(delegate.UnserializeEditorState(chunk, 0), 0);
}

TEST(EditorDelegateTest, SetParamValueFromEditorSetsFromNormalizedAndReportsUI) {
  RecordingDelegate delegate(2);
  // Over the range -12 to 12, a normalized 0.25 maps to -12 + 0.25 * 24 = -6. The second call
  // passes true as its last argument and the value is still taken as normalized.
  delegate.GetParam(1)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.01);
  delegate.SetParamValueFromEditor(1, 0.5, false);
  delegate.SetParamValueFromEditor(1, 0.25, true);
  EXPECT_DOUBLE_EQ(delegate.GetParam(1)->Value(), -6.0);
  // Setting a value from the editor reports only the editor hook, with source 3 for UI; no
  // "change" or gesture event may appear.
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"editor 1,3", "editor 1,3"}));
}

TEST(EditorDelegateTest, SetParamValueFromEditorOutsideTheParametersDoesNothing) {
  // Only index 0 exists, so 1 and -1 are the nearest indexes on each side that must be ignored.
  RecordingDelegate delegate(1);
  delegate.SetParamValueFromEditor(1, 0.5, false);
  delegate.SetParamValueFromEditor(-1, 0.5, false);
  EXPECT_TRUE(delegate.events.empty());
}

TEST(EditorDelegateTest, BaseWindowOpensNothingButPushesEveryValue) {
  RecordingDelegate delegate(2);
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);
  delegate.CloseWindow();
  // OpenWindow returns null and still reports the UI as open. The values follow "ui-open" with
  // source 4, because the delegate pushes them rather than a user.
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"ui-open", "editor 0,4", "editor 1,4",
                                                       "ui-close"}));
}

// Each call must return false and leave no event behind; in particular, a message sent from the
// editor does not loop back into OnMessage.
TEST(EditorDelegateTest, BaseHooksRefuse) {
  RecordingDelegate delegate(1);
  EXPECT_FALSE(delegate.OnKeyDown(IKeyPress("a", 'A')));
  EXPECT_FALSE(delegate.OnKeyUp(IKeyPress("a", 'A')));
  EXPECT_FALSE(delegate.RequestEditorResize(500, 400, true));
  EXPECT_FALSE(delegate.SendMessageFromEditor(1, 2, 0, nullptr));
  EXPECT_TRUE(delegate.events.empty());
}

struct LimitCase {
  int widthA, widthB, heightA, heightB;
  int minWidth, maxWidth, minHeight, maxHeight;
};

TEST(EditorDelegateTest, SizeLimitsAreStoredSmallerFirst) {
  // The width and height pairs are ordered separately: 840, 210 is stored as 210, 840. Equal
  // limits stay equal, and a negative limit is kept as it is.
  const LimitCase cases[] = {{210, 840, 200, 800, 210, 840, 200, 800},
                             {840, 210, 800, 200, 210, 840, 200, 800},
                             {5, 5, -1, 3, 5, 5, -1, 3}};
  for (const LimitCase& c : cases) {
    RecordingDelegate delegate(0);
    delegate.SetSizeConstraints(c.widthA, c.widthB, c.heightA, c.heightB);
    EXPECT_EQ(delegate.GetMinWidth(), c.minWidth);
    EXPECT_EQ(delegate.GetMaxWidth(), c.maxWidth);
    EXPECT_EQ(delegate.GetMinHeight(), c.minHeight);
    EXPECT_EQ(delegate.GetMaxHeight(), c.maxHeight);
  }
}

struct KeyTextCase {
  const char* text;
  const char* kept;
};

TEST(KeyPressTest, KeepsAtMostFourBytesOfWholeCharacters) {
  // The limit counts bytes but never splits a UTF-8 character. A three-byte character after "a"
  // makes exactly four bytes and fits; after "ab" it would end at byte five, so it is dropped
  // whole and "ab" remains. Null text is treated as empty.
  const KeyTextCase cases[] = {{"a", "a"},
                               {"abcd", "abcd"},
                               {"abcdef", "abcd"},
                               {"a\xE2\x82\xAC", "a\xE2\x82\xAC"},
                               {"ab\xE2\x82\xAC", "ab"},
                               {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
                               {"x\xF0\x9F\x8E\xB5", "x"},
                               {"", ""},
                               {nullptr, ""}};
  for (const KeyTextCase& c : cases) {
    // The three flags are shift, control and alt in that order; control differs from its
    // neighbours so that a swap would be noticed.
    const IKeyPress key(c.text, 65, true, false, true);
    EXPECT_STREQ(key.utf8, c.kept);
    EXPECT_EQ(key.vk, 65);
    EXPECT_TRUE(key.shift);
    EXPECT_FALSE(key.control);
    EXPECT_TRUE(key.alt);
  }
}

// The graphics delegate without a back end.
class GraphicsDelegateTest : public ::testing::Test {
 protected:
  // Two parameters of different kinds, so index 5 in a later test is clearly out of range.
  GraphicsDelegateTest() : delegate(2) {
    delegate.GetParam(0)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.01);
    delegate.GetParam(1)->InitBool("On", true);
  }
  RecordingGraphicsDelegate delegate;
};

TEST_F(GraphicsDelegateTest, OpenWindowRunsTheMakeGraphicsFunctionAndOpensNothing) {
  int made = 0;
  int laidOut = 0;
  // The function returns null on purpose: it must be called once, yet the missing graphics must
  // stop the layout function from running and the window from counting as opened.
  delegate.SetMakeGraphicsFunc([&made]() -> gfx::IGfx* {
    ++made;
    return nullptr;
  });
  delegate.SetLayoutFunc([&laidOut](gfx::IGfx*) { ++laidOut; });
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(laidOut, 0);
  EXPECT_EQ(delegate.GetGraphics(), nullptr);
  EXPECT_FALSE(delegate.WindowOpened());
  EXPECT_TRUE(delegate.events.empty());  // no OnUIOpen without a window
}

TEST_F(GraphicsDelegateTest, OpenWindowWithoutFunctionsReturnsNull) {
  EXPECT_EQ(delegate.CreateGraphics(), nullptr);
  // With no layout function set, this call must simply return.
  delegate.LayoutUI(nullptr);
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);
  EXPECT_TRUE(delegate.events.empty());
}

TEST_F(GraphicsDelegateTest, LayoutUIRunsTheLayoutFunctionWithTheGraphics) {
  std::vector<gfx::IGfx*> seen;
  delegate.SetLayoutFunc([&seen](gfx::IGfx* graphics) { seen.push_back(graphics); });
  delegate.LayoutUI(nullptr);
  // LayoutUI hands its argument straight to the function, null included; the check for missing
  // graphics belongs to OpenWindow.
  EXPECT_EQ(seen, (std::vector<gfx::IGfx*>{nullptr}));
}

TEST_F(GraphicsDelegateTest, CloseWindowTellsThePluginOnceEvenWhenCalledFromItsHook) {
  // The hook now calls CloseWindow from inside CloseWindow. The nested call must be ignored,
  // leaving one event. The later call from outside reports again, so the guard has to be released
  // once the hook returns.
  delegate.closeAgainOnClose = true;
  delegate.CloseWindow();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"ui-close"}));
  delegate.CloseWindow();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"ui-close", "ui-close"}));
}

TEST_F(GraphicsDelegateTest, ParamValuesReachTheEditorHookAsEditorDelegateChanges) {
  delegate.PushParamValueToEditor(0, -6.0, false);
  // The flag differs between the calls, yet the hook gets only index and source, so the events
  // look alike: source 4 each time.
  delegate.PushParamValueToEditor(1, 1.0, true);
  delegate.PushParamValueToEditor(5, 0.5, false);  // no such parameter: still reported
  delegate.PushAllParamValuesToEditor();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"editor 0,4", "editor 1,4", "editor 5,4",
                                                       "editor 0,4", "editor 1,4"}));
}

TEST_F(GraphicsDelegateTest, ControlValuesAndMessagesGoNowhereWithoutAnEditor) {
  // Unlike the plain editor delegate, which passes control messages to OnMessage, this one aims at
  // controls in an open editor and drops both calls when there is none.
  delegate.PushControlValueToEditor(1, 0.5);
  delegate.PushControlMessageToEditor(7, 3, 0, nullptr);
  EXPECT_TRUE(delegate.events.empty());
}

TEST_F(GraphicsDelegateTest, MidiStillReachesTheEditorHook) {
  MidiMessage message;
  message.status = 0x80;
  delegate.PushMidiToEditor(message);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"midi 128"}));
}

TEST_F(GraphicsDelegateTest, KeysAreNotHandledBeforeAWindowOpened) {
  EXPECT_FALSE(delegate.OnKeyDown(IKeyPress(" ", 32)));
  EXPECT_FALSE(delegate.OnKeyUp(IKeyPress(" ", 32)));
  // Changing the scale has no window to act on and must not raise an event.
  delegate.SetScreenScale(2.0f);
  EXPECT_TRUE(delegate.events.empty());
}

// Field order matters: width, height, then scale, four bytes each, twelve in all.
StateChunk EditorRecord(int32_t width, int32_t height, float scale) {
  StateChunk chunk;
  chunk.Put(width);
  chunk.Put(height);
  chunk.Put(scale);
  return chunk;
}

std::vector<uint8_t> Bytes(const StateChunk& chunk) {
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

TEST_F(GraphicsDelegateTest, EditorStateIsWidthHeightAndScaleInTwelveBytes) {
  StateChunk fresh;
  // A delegate that never had an editor or restored state still writes a complete record, filled
  // with zeros.
  ASSERT_TRUE(delegate.SerializeEditorState(fresh));
  EXPECT_EQ(Bytes(fresh), Bytes(EditorRecord(0, 0, 0.0f)));

  const StateChunk record = EditorRecord(600, 560, 1.5f);
  EXPECT_EQ(delegate.UnserializeEditorState(record, 0), 12);
  StateChunk saved;
  // A leading value shows that serializing appends instead of overwriting: 4 + 12 = 16 bytes, with
  // the record starting at byte 4.
  saved.Put(int32_t{-7});
  ASSERT_TRUE(delegate.SerializeEditorState(saved));
  ASSERT_EQ(saved.Size(), 16);
  EXPECT_EQ(std::memcmp(saved.GetData() + 4, record.GetData(), 12), 0);

  // Read at a position after other data.
  RecordingGraphicsDelegate other(0);
  // Reading starts at 4, consumes 12 bytes and returns 16, the position where the next reader
  // continues.
  EXPECT_EQ(other.UnserializeEditorState(saved, 4), 16);
  StateChunk copy;
  ASSERT_TRUE(other.SerializeEditorState(copy));
  EXPECT_EQ(Bytes(copy), Bytes(record));
}

TEST_F(GraphicsDelegateTest, ShortEditorStateFailsAndKeepsTheRememberedSize) {
  ASSERT_EQ(delegate.UnserializeEditorState(EditorRecord(600, 560, 1.5f), 0), 12);
  // These values differ from the remembered ones in every field, so even a partial read would show
  // up in the comparison below.
  const StateChunk record = EditorRecord(300, 280, 0.5f);
  StateChunk eleven;
  eleven.PutBytes(record.GetData(), 11);
  struct Case {
    const char* what;
    const StateChunk* chunk;
    int startPos;
  };
  // A start at 1 leaves only 11 of the 12 bytes and a start at 12 leaves none. Null stands for the
  // empty chunk declared below.
  const Case cases[] = {{"eleven bytes", &eleven, 0},
                        {"start one byte in", &record, 1},
                        {"start at the end", &record, 12},
                        {"negative start", &record, -1},
                        {"empty chunk", nullptr, 0}};
  const StateChunk empty;
  for (const Case& c : cases) {
    EXPECT_EQ(delegate.UnserializeEditorState(c.chunk ? *c.chunk : empty, c.startPos), -1)
        << c.what;
    // Saving after each failure proves that width, height and scale all kept their earlier values.
    StateChunk saved;
    ASSERT_TRUE(delegate.SerializeEditorState(saved));
    EXPECT_EQ(Bytes(saved), Bytes(EditorRecord(600, 560, 1.5f))) << c.what;
  }
}

}  // namespace
}  // namespace plugfw
