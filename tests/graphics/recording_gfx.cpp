/*
 * Turns the calls an editor makes during a test into short text lines, so that a test can compare
 * a whole sequence with expected strings. The delegate, the controls and the graphics object each
 * format their own entries, and when the graphics object is built from a TestDelegate its platform
 * calls land in that delegate's log, which keeps both sides in call order. Drawing primitives go
 * to a separate list. Several overrides also pass the event on to the base class after logging it,
 * so entries caused by that handling follow the event itself.
 */
#include "recording_gfx.h"

#include <cstdarg>

namespace gfxtest {

// Text beyond 255 characters is cut without an error, because vsnprintf writes at most the size of
// the buffer, terminator included. Expected strings for long menus or paths have to allow for
// that.
std::string Fmt(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

namespace {

// Letters come in the fixed order L, R, S, C, A, followed by a nonzero touch id: L and S set with
// touchID 7 gives "LS#7". With nothing set the result is empty, so "down 20,20 " keeps its
// trailing space.
std::string Mods(const IMouseModifiers& mod) {
  std::string text;
  if (mod.L) text += "L";
  if (mod.R) text += "R";
  if (mod.S) text += "S";
  if (mod.C) text += "C";
  if (mod.A) text += "A";
  if (mod.touchID != 0) text += Fmt("#%lld", static_cast<long long>(mod.touchID));
  return text;
}

}  // namespace

// ---- TestDelegate ----

TestDelegate::TestDelegate() : IGEditorDelegate(kNumParams) {
  // The bound of 6 must match kEnumParam, the first index that gets another type below.
  for (int i = 0; i < 6; ++i) GetParam(i)->InitDouble(Fmt("Param %d", i).c_str(), 50, 0, 100, 0.1, "dB");
  GetParam(kEnumParam)->InitEnum("Mode", 1, 3, "", 0, "", "Low", "Mid", "High");
  GetParam(kBoolParam)->InitBool("Switch", false, "", 0, "", "Off", "On");
  // The order is minimum and maximum width, then minimum and maximum height. These are half and
  // twice the default 420 by 400 of RecordingGfx, and the resize tests expect exactly these
  // bounds.
  SetSizeConstraints(210, 840, 200, 800);
}

// The editor closes while the log its graphics writes to still exists.
TestDelegate::~TestDelegate() { CloseWindow(); }

// Nested begins on one parameter add up, and each needs its own end. An index outside 0 to 7 is
// still logged but must not reach the array.
void TestDelegate::BeginParamGestureFromEditor(int paramIdx) {
  log.push_back(Fmt("begin %d", paramIdx));
  if (paramIdx >= 0 && paramIdx < kNumParams) ++mGestureDepth[paramIdx];
}

void TestDelegate::EndParamGestureFromEditor(int paramIdx) {
  log.push_back(Fmt("end %d", paramIdx));
  if (paramIdx < 0 || paramIdx >= kNumParams) return;
  // The depth stops at zero here, so a surplus end cannot cancel a later begin.
  if (mGestureDepth[paramIdx] == 0) gestureEndedUnopened = true;
  else --mGestureDepth[paramIdx];
}

// The gesture check looks at the depth as the value arrives, before the base class takes it. The
// log keeps three decimals, so 0.12345 for parameter 2 reads "set 2 0.123" and finer differences
// do not show.
void TestDelegate::SetParamValueFromEditor(int paramIdx, double value, bool notifyPlugin) {
  log.push_back(Fmt("set %d %.3f", paramIdx, value));
  if (paramIdx >= 0 && paramIdx < kNumParams && mGestureDepth[paramIdx] == 0) {
    valueOutsideGesture = true;
  }
  IGEditorDelegate::SetParamValueFromEditor(paramIdx, value, notifyPlugin);
}

// Accepts any size. The suffix appears only when a platform resize is needed, as in "resize
// 840x800 platform".
bool TestDelegate::RequestEditorResize(int width, int height, bool needsPlatformResize) {
  log.push_back(Fmt("resize %dx%d%s", width, height, needsPlatformResize ? " platform" : ""));
  return true;
}

void TestDelegate::SendMidiFromEditor(const plugfw::MidiMessage& message) {
  log.push_back(Fmt("midi %d %d %d", message.status, message.data1, message.data2));
}

// The source is logged as its number, so expected strings depend on the enumerator values of
// ParamChangeSource.
void TestDelegate::OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) {
  log.push_back(Fmt("changed %d source %d", paramIdx, static_cast<int>(source)));
}

void TestDelegate::OnUIClose() {
  log.push_back("ui.close");
  // Logged before this nested call, so entries caused by closing again come after the first
  // "ui.close".
  if (closeFromOnUIClose) CloseWindow();
}

void TestDelegate::OnMidiInEditor(const plugfw::MidiMessage& message) {
  log.push_back(Fmt("midi in editor %d", message.data1));
}

// Depths alone are not enough: begin, end, end on one parameter leaves depth 0, yet the surplus
// end must make this false.
bool TestDelegate::AllGesturesClosed() const {
  for (int depth : mGestureDepth) {
    if (depth != 0) return false;
  }
  return !gestureEndedUnopened;
}

// ---- TestControl ----

TestControl::TestControl(const char* controlName, const IRect& bounds, int paramIdx,
                         IControlFunction action)
    : IControl(bounds, paramIdx, std::move(action)), name(controlName) {}

TestControl::TestControl(const char* controlName, const IRect& bounds,
                         std::initializer_list<int> params, IControlFunction action)
    : IControl(bounds, params, std::move(action)), name(controlName) {}

// The counter belongs to the test and must outlive the control; several controls may share one.
TestControl::~TestControl() {
  if (destroyed) ++*destroyed;
}

void TestControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  Write(Fmt("down %g,%g %s", x, y, Mods(mod).c_str()));
  IControl::OnMouseDown(x, y, mod);
}

// Unlike the press, the release is only recorded and not passed to IControl.
void TestControl::OnMouseUp(float x, float y, const IMouseModifiers& mod) {
  Write(Fmt("up %g,%g %s", x, y, Mods(mod).c_str()));
}

void TestControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) {
  Write(Fmt("drag %g,%g %g,%g %s", x, y, dX, dY, Mods(mod).c_str()));
  if (dragChangesValue) {
    // A negative dY raises the value by a hundredth per unit, so a dY of -10 takes 0.5 to 0.6. The
    // value is stored before SetDirty, which therefore sees the new one.
    SetValue(GetValue(0) - dY / 100.0, 0);
    SetDirty(true, 0);
  }
}

void TestControl::OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) {
  Write(Fmt("dblclick %g,%g %s", x, y, Mods(mod).c_str()));
  IControl::OnMouseDoubleClick(x, y, mod);
}

void TestControl::OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta) {
  Write(Fmt("wheel %g,%g %s %g", x, y, Mods(mod).c_str(), delta));
  if (wheelChangesValue) {
    // The sign is opposite to the drag: a delta of 5 adds 0.05.
    SetValue(GetValue(0) + delta / 100.0, 0);
    SetDirty(true, 0);
  }
}

bool TestControl::OnKeyDown(float x, float y, const plugfw::IKeyPress& key) {
  Write(Fmt("keydown %g,%g %d", x, y, key.vk));
  return handlesKeys;
}

bool TestControl::OnKeyUp(float x, float y, const plugfw::IKeyPress& key) {
  Write(Fmt("keyup %g,%g %d", x, y, key.vk));
  return handlesKeys;
}

void TestControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  // The flag mutes only the log line; the base class gets the event either way.
  if (logOverOut) Write(Fmt("over %g,%g", x, y));
  IControl::OnMouseOver(x, y, mod);
}

void TestControl::OnMouseOut() {
  if (logOverOut) Write("out");
  IControl::OnMouseOut();
}

void TestControl::OnTouchCancelled(float x, float y, const IMouseModifiers& mod) {
  Write(Fmt("cancel %g,%g %s", x, y, Mods(mod).c_str()));
}

void TestControl::OnDrop(const char* path) { Write(Fmt("drop %s", path)); }

void TestControl::OnRescale() {
  if (logLifecycle) Write("rescale");
}

void TestControl::OnResize() {
  if (logLifecycle) Write("resize");
}

void TestControl::OnInit() {
  if (logLifecycle) Write("init");
}

void TestControl::OnAttached() {
  if (logLifecycle) Write("attached");
}

void TestControl::OnMidi(const plugfw::MidiMessage& message) { Write(Fmt("midi %d", message.data1)); }

// Only the size of the payload is logged, so a test cannot check its bytes here.
void TestControl::OnMessageFromPlugin(int msgTag, int dataSize, const void*) {
  Write(Fmt("message %d %d", msgTag, dataSize));
}

void TestControl::CreateContextMenu(IPopupMenu& menu) {
  Write("contextmenu");
  for (int i = 0; i < contextItems; ++i) menu.AddItem(Fmt("item %d", i).c_str());
}

void TestControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx) {
  // A null menu is logged as index -1, so the entry is written whether or not something was
  // chosen.
  Write(Fmt("menu %d val %d", menu ? menu->GetChosenItemIdx() : -1, valIdx));
  IControl::OnPopupMenuSelection(menu, valIdx);
}

void TestControl::OnTextEntryCompletion(const char* text, int valIdx) {
  Write(Fmt("text %s val %d", text, valIdx));
}

void TestControl::OnContextMenuSelection(int itemIdx) { Write(Fmt("context %d", itemIdx)); }

void TestControl::OnEditorIdle() { Write("idle"); }

void TestControl::Draw(IGfx&) { Write("draw"); }

// ---- Built-ins ----

void TestCornerResizer::OnMouseDown(float, float, const IMouseModifiers&) {
  // The guard covers a resizer without a graphics object. This call is what turns a press on the
  // resizer into a resize drag.
  if (GetUI()) GetUI()->StartDragResize();
}

// ---- RecordingGfx ----

RecordingGfx::RecordingGfx(TestDelegate& delegate, int width, int height, int fps, float scale)
    : RecordingGfx(delegate, delegate.log, width, height, fps, scale) {}

// The log is bound by reference and not copied, so platformLog must outlive this object.
RecordingGfx::RecordingGfx(IGEditorDelegate& delegate, Log& platformLog, int width, int height,
                           int fps, float scale)
    : IGfx(delegate, width, height, fps, scale), log(platformLog) {}

RecordingGfx::~RecordingGfx() {
  if (destroyed) ++*destroyed;
}

// The bitmap and the blend are left out, so different bitmaps drawn to the same place give equal
// entries.
void RecordingGfx::DrawBitmap(const IBitmap&, const IRect& dest, int srcX, int srcY, const IBlend*) {
  draws.push_back(Fmt("bitmap %g,%g,%g,%g from %d,%d", dest.L, dest.T, dest.R, dest.B, srcX, srcY));
}

void RecordingGfx::PathArc(float cx, float cy, float r, float a1, float a2, int) {
  draws.push_back(Fmt("arc %g,%g r%g %g..%g", cx, cy, r, a1, a2));
}

void RecordingGfx::PathMoveTo(float x, float y) { draws.push_back(Fmt("move %g,%g", x, y)); }

void RecordingGfx::PathLineTo(float x, float y) { draws.push_back(Fmt("line %g,%g", x, y)); }

void RecordingGfx::PathFill(const IPattern& pattern, const IFillOptions&, const IBlend* blend) {
  // The pattern needs at least one stop. One with several stops is recorded by its first colour
  // only.
  const IColor& c = pattern.mStops[0].color;
  draws.push_back(Fmt("fill %d,%d,%d,%d w%g", c.A, c.R, c.G, c.B, BlendWeight(blend)));
}

void RecordingGfx::HideMouseCursor(bool hide, bool lock) {
  log.push_back(Fmt("cursor %s%s", hide ? "hide" : "show", lock ? " lock" : ""));
  SetCursorHidden(hide);
}

// As the window layer does: mark the delegate's window opened, set the screen scale, lay
// out the controls and tell the plug-in.
void* RecordingGfx::OpenWindow(void*) {
  log.push_back("window open");
  mWindowOpen = true;
  MarkWindowOpened();
  // The scale is set before the layout, so that controls are created with the screen scale already
  // in force.
  SetScreenScale(screenScaleOnOpen);
  GetDelegate()->LayoutUI(this);
  GetDelegate()->OnUIOpen();
  return this;
}

// Tells the delegate nothing, unlike OpenWindow, and a second call logs a second line.
void RecordingGfx::CloseWindow() {
  log.push_back("window close");
  mWindowOpen = false;
}

void RecordingGfx::CreatePlatformTextEntry(int paramIdx, const ITextStyle&, const IRect& bounds,
                                           int length, const char* str) {
  log.push_back(Fmt("platform entry %d %g,%g,%g,%g len %d \"%s\"", paramIdx, bounds.L, bounds.T,
                    bounds.R, bounds.B, length, str));
}

IPopupMenu* RecordingGfx::CreatePlatformPopupMenu(IPopupMenu& menu, const IRect& bounds,
                                                  bool& isAsync) {
  std::string items;
  for (int i = 0; i < menu.NItems(); ++i) {
    // Items are joined by bars and a checked one gets a star: Low, Mid checked and High give
    // "Low|Mid*|High".
    items += Fmt("%s%s%s", i ? "|" : "", menu.GetItemText(i), menu.IsItemChecked(i) ? "*" : "");
  }
  log.push_back(Fmt("platform menu \"%s\" [%s] at %g,%g,%g,%g", menu.GetRootTitle(), items.c_str(),
                    bounds.L, bounds.T, bounds.R, bounds.B));
  isAsync = menuAsync;
  // Null covers two outcomes, a menu still pending and one dismissed, and only isAsync tells the
  // caller which. Otherwise the same menu comes back with its chosen index set.
  if (menuAsync || menuAnswer < 0) return nullptr;
  menu.SetChosenItemIdx(menuAnswer);
  return &menu;
}

void RecordingGfx::PlatformResize(bool parentResized) {
  log.push_back(Fmt("platform resize %s", parentResized ? "true" : "false"));
}

IMouseInfoList Point(float x, float y, const IMouseModifiers& mod, float dX, float dY) {
  IMouseInfo info;
  info.x = x;
  info.y = y;
  info.dX = dX;
  info.dY = dY;
  info.ms = mod;
  return {info};
}

}  // namespace gfxtest
