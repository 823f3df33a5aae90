// A graphics object for tests: every drawing primitive and platform call is recorded,
// and a delegate and controls that write what reaches them into one shared log.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "controls/IControl.h"
#include "framework/IParam.h"
#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfx.h"

namespace gfxtest {

using namespace plugfw::gfx;
using Log = std::vector<std::string>;

// The attribute lets GCC and Clang check the arguments against the format string: 1 is the
// position of the format, 2 that of the first variadic argument. Strings must be passed as C
// strings, hence the c_str() calls.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An editor delegate with eight parameters: 0..5 doubles 0..100 (default 50), 6 an enum of
// three texts, 7 a bool with texts. Limits 210 × 200 to 840 × 800.
class TestDelegate : public IGEditorDelegate {
 public:
  // Also sizes mGestureDepth and bounds the index checks. The constructor sets up the indices by
  // hand, so raising this number alone leaves the added parameters without an initialiser.
  static constexpr int kNumParams = 8;
  static constexpr int kEnumParam = 6;
  static constexpr int kBoolParam = 7;

  TestDelegate();
  ~TestDelegate() override;

  void BeginParamGestureFromEditor(int paramIdx) override;
  void EndParamGestureFromEditor(int paramIdx) override;
  void SetParamValueFromEditor(int paramIdx, double value, bool notifyPlugin) override;
  void OnUIMouseDown() override { log.push_back("ui.down"); }
  void OnUIMouseUp() override { log.push_back("ui.up"); }
  bool RequestEditorResize(int width, int height, bool needsPlatformResize) override;
  void SendMidiFromEditor(const plugfw::MidiMessage& message) override;
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override;
  void OnUIOpen() override { log.push_back("ui.open"); }
  void OnUIClose() override;
  void OnMidiInEditor(const plugfw::MidiMessage& message) override;

  // Open gestures per parameter (begin minus end); never negative in a sound editor.
  int OpenGestures(int paramIdx) const { return mGestureDepth[paramIdx]; }
  bool AllGesturesClosed() const;
  // Set when a value reached the delegate outside any gesture.
  bool valueOutsideGesture = false;
  // Set by an end for a valid parameter with no open gesture and not reset by the delegate, so one
  // stray end is remembered even if later gestures balance.
  bool gestureEndedUnopened = false;
  // Makes OnUIClose call CloseWindow itself, for tests that close the editor from inside its own
  // notification.
  bool closeFromOnUIClose = false;

  // Public and writable. It also receives the platform entries when a RecordingGfx is built from
  // this delegate, so whole-log comparisons must expect both kinds.
  Log log;

 private:
  // Starts at zero, so a value that arrives before the first begin counts as outside a gesture.
  int mGestureDepth[kNumParams] = {};
};

// A control that logs what it receives as "<name>.<event> ...".
class TestControl : public IControl {
 public:
  TestControl(const char* name, const IRect& bounds, int paramIdx = -1,
              IControlFunction action = nullptr);
  TestControl(const char* name, const IRect& bounds, std::initializer_list<int> params,
              IControlFunction action = nullptr);
  ~TestControl() override;

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta) override;
  bool OnKeyDown(float x, float y, const plugfw::IKeyPress& key) override;
  bool OnKeyUp(float x, float y, const plugfw::IKeyPress& key) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;
  void OnDrop(const char* path) override;
  void OnRescale() override;
  void OnResize() override;
  void OnInit() override;
  void OnAttached() override;
  void OnMidi(const plugfw::MidiMessage& message) override;
  void OnMessageFromPlugin(int msgTag, int dataSize, const void* data) override;
  void CreateContextMenu(IPopupMenu& menu) override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  void OnTextEntryCompletion(const char* text, int valIdx) override;
  void OnContextMenuSelection(int itemIdx) override;
  void OnEditorIdle() override;
  void Draw(IGfx& graphics) override;

  // Where the log goes; null logs nothing.
  Log* log = nullptr;
  // Prefix of each entry, as in "A.out" for a control named "A". Two controls with the same name
  // cannot be told apart in the log.
  std::string name;
  // Returned as it stands from OnKeyDown and OnKeyUp, so the test decides whether a key counts as
  // handled. The key is logged in both cases.
  bool handlesKeys = false;
  // With this and dragChangesValue off, the wheel and drag overrides log the event and leave the
  // value alone.
  bool wheelChangesValue = false;
  bool dragChangesValue = false;
  bool logOverOut = true;
  // Off by default, so init, attach, resize and rescale entries stay out of logs that a test
  // compares in full.
  bool logLifecycle = false;
  // Number of entries that CreateContextMenu adds: 2 gives "item 0" and "item 1", and 0 leaves the
  // menu as it came.
  int contextItems = 0;
  int* destroyed = nullptr;

 private:
  // Entries written while log is null are dropped and not kept for later, so log has to be set
  // before the first event of interest.
  void Write(const std::string& text) {
    if (log) log->push_back(name + "." + text);
  }
};

// Built-in controls with just enough behaviour to be installed.
class TestCornerResizer : public ICornerResizerControl {
 public:
  explicit TestCornerResizer(const IRect& bounds) : ICornerResizerControl(bounds) {}
  void OnMouseDown(float, float, const IMouseModifiers&) override;
  // Counted and not logged, so that a test can compare the number before and after a drag.
  void OnRescale() override { ++rescales; }
  void Draw(IGfx&) override {}
  int rescales = 0;
};

// Keeps the address of the menu it was asked to show and moves state from 0 to 2. Nothing in the
// class moves it back, so a test that needs another state writes the field itself. The menu is not
// owned and must live as long as shown is used.
class TestPopupMenuControl : public IPopupMenuControl {
 public:
  TestPopupMenuControl() = default;
  int GetState() const override { return state; }
  void CreatePopupMenu(IPopupMenu& menu, const IRect&) override {
    shown = &menu;
    state = 2;
  }
  void Draw(IGfx&) override {}
  int state = 0;
  IPopupMenu* shown = nullptr;
};

// Remembers the last request and edits nothing. Once CreateTextEntry has run, EditInProgress stays
// true until the test clears editing, because nothing here ends an entry.
class TestTextEntryControl : public ITextEntryControl {
 public:
  TestTextEntryControl() = default;
  bool EditInProgress() const override { return editing; }
  void CreateTextEntry(int paramIdx, const ITextStyle&, const IRect&, int length,
                       const char* str) override {
    editing = true;
    lastParam = paramIdx;
    lastLength = length;
    // A std::string must not be built from a null pointer, so null is stored as empty text.
    lastText = str ? str : "";
  }
  void Draw(IGfx&) override {}
  bool editing = false;
  // Starts at -2, so that a request with -1, the default paramIdx of TestControl, can be told from
  // no request at all.
  int lastParam = -2;
  int lastLength = 0;
  std::string lastText;
};

class TestFPSDisplay : public IFPSDisplayControl {
 public:
  explicit TestFPSDisplay(const IRect& bounds) : IFPSDisplayControl(bounds) {}
  void Draw(IGfx&) override {}
};

class TestBubble : public IBubbleControl {
 public:
  TestBubble() = default;
  void Draw(IGfx&) override {}
};

// The recording graphics object.
class RecordingGfx : public IGfx {
 public:
  // Logs into the delegate's own log, so the delegate must outlive this object. The default size
  // leaves room to halve or double within TestDelegate's limits.
  RecordingGfx(TestDelegate& delegate, int width = 420, int height = 400, int fps = 60,
               float scale = 1.f);
  // Any delegate; platform calls are written to the log.
  RecordingGfx(IGEditorDelegate& delegate, Log& platformLog, int width = 420, int height = 400,
               int fps = 60, float scale = 1.f);
  ~RecordingGfx() override;

  void DrawBitmap(const IBitmap& bitmap, const IRect& dest, int srcX, int srcY,
                  const IBlend* blend) override;
  IColor GetPixelColor(int, int) override { return IColor(); }
  void* GetDrawContext() override { return nullptr; }
  const char* GetDrawingBackendName() override { return "RECORDING"; }
  bool IsBitmapFormatSupported(const char*) const override { return false; }
  void PathClear() override { draws.push_back("clear"); }
  void PathClose() override { draws.push_back("close"); }
  void PathArc(float cx, float cy, float r, float a1, float a2, int winding) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  // Curves, strokes, transforms and clip regions leave no entry in draws, so their absence from
  // the list proves nothing.
  void PathCubicBezierTo(float, float, float, float, float, float) override {}
  void PathQuadraticBezierTo(float, float, float, float) override {}
  void PathStroke(const IPattern&, float, const IStrokeOptions&, const IBlend*) override {}
  void PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) override;
  void SetTransform(const IMatrix&) override {}
  void SetClipRegion(const IRect&) override {}

  // Reports the position the test has set. MoveMouseCursor does not change it.
  void GetMouseLocation(float& x, float& y) const override {
    x = mouseX;
    y = mouseY;
  }
  void HideMouseCursor(bool hide, bool lock) override;
  void MoveMouseCursor(float, float) override {}
  void ForceEndUserEdit() override {}
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  // The object serves as its own window handle: null before OpenWindow, then the pointer
  // OpenWindow returned, and null again after CloseWindow.
  void* GetWindow() override { return mWindowOpen ? this : nullptr; }
  bool GetTextFromClipboard(plugfw::TextBuffer&) override { return false; }
  bool SetTextInClipboard(const char*) override { return false; }
  void UpdateTooltips() override { ++tooltipUpdates; }
  // Answers 0 at once and does not run the completion handler, so code that continues in the
  // handler stops here.
  int ShowMessageBox(const char* text, const char* caption, int, IMsgBoxCompletionHandlerFunc) override {
    messageBoxes.push_back(ShownMessageBox{text ? text : "", caption ? caption : ""});
    return 0;
  }
  void PromptForFile(plugfw::TextBuffer&, plugfw::TextBuffer&, int, const char*) override {}
  void PromptForDirectory(plugfw::TextBuffer&) override {}
  bool PromptForColor(IColor&, const char*, IColorPickerHandlerFunc) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  void CreatePlatformTextEntry(int paramIdx, const ITextStyle&, const IRect&, int length,
                               const char* str) override;
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRect& bounds, bool& isAsync) override;
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  void PlatformResize(bool parentResized) override;
  void DrawResize() override { ++drawResizes; }

  // The host modifier word reported during presses, when set.
  void SetHostModifiers(bool present, uint32_t modifiers) {
    mHostModifiersPresent = present;
    mHostModifiers = modifiers;
  }

  Log& log;
  // Kept apart from log, so that painting does not disturb comparisons of events.
  Log draws;
  float mouseX = 0.f;
  float mouseY = 0.f;
  // Read by OpenWindow only, so set it before the editor opens.
  float screenScaleOnOpen = 1.f;
  // Scripted answer of the platform menu: the chosen index (-1: dismissed) or async.
  int menuAnswer = -1;
  // Takes precedence over menuAnswer, which is ignored while this is true.
  bool menuAsync = false;
  int tooltipUpdates = 0;
  // Every message box shown, in order.
  struct ShownMessageBox {
    std::string text;
    std::string caption;
  };
  std::vector<ShownMessageBox> messageBoxes;
  int drawResizes = 0;
  int* destroyed = nullptr;

 protected:
  // When false is returned, modifiers is left untouched and the caller must not rely on it. The
  // separate flag lets a word of 0 count as present: SetHostModifiers(true, 0) gives true and 0.
  bool QueryHostModifiers(uint32_t& modifiers) override {
    if (!mHostModifiersPresent) return false;
    modifiers = mHostModifiers;
    return true;
  }

 private:
  bool mWindowOpen = false;
  bool mHostModifiersPresent = false;
  uint32_t mHostModifiers = 0;
};

// A pointer event of one point.
IMouseInfoList Point(float x, float y, const IMouseModifiers& mod = IMouseModifiers(true),
                     float dX = 0.f, float dY = 0.f);

}  // namespace gfxtest
