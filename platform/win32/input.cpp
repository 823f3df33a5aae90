// Input: focus, capture, the cursor, the keyboard, touch, dropped files and the input hook
// through which tests and host tools inject what a person does.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "clock.h"
#include "errors.h"
#include "state.h"
#include "threads.h"
#include "window_system.h"

using namespace standin::detail;


namespace {

// In milliseconds. PressMessage compares it with differences of NowMs(), and GetDoubleClickTime
// reports it to callers.
constexpr UINT kDoubleClickTime = 500;
// Full width of the square around the first press. PressMessage halves it, so the second press may
// lie up to 2 pixels away on each axis; 3 is too far.
constexpr int kDoubleClickSize = 4;
// LoadCursorA adds the resource id to this base and SetCursor subtracts it to log the id: 32512
// becomes 0x5C007F00 and back.
constexpr uintptr_t kCursorBase = 0x5C000000;

// Runs `body` under the process lock and returns its result. The lock is a plain std::mutex, so
// `body` must not call another function built on Locked; messages are sent only after it returns.
template <typename Body>
auto Locked(Body body) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return body(state, Windows());
}

}  // namespace

// Swaps the focus under the lock and sends the messages after it is released, the loser first, so
// a window procedure can call back into these functions. A null window clears the focus; a window
// of another thread is refused and the focus stays. Null is returned both on failure and when no
// window had the focus.
HWND SetFocus(HWND window) {
  HWND previous = nullptr;
  bool ok = Locked([&](ProcessState&, WindowSystem& ws) {
    if (window && (!ws.Find(window) || ws.Find(window)->thread != CurrentThreadId())) return false;
    previous = ws.focus;
    ws.focus = window;
    return true;
  });
  if (!ok) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  if (previous == window) return previous;
  if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus(void) {
  return Locked([](ProcessState&, WindowSystem& ws) { return ws.focus; });
}

HWND SetCapture(HWND window) {
  HWND previous = Locked([&](ProcessState&, WindowSystem& ws) {
    HWND old = ws.capture;
    if (ws.Find(window)) ws.capture = window;
    return old;
  });
  // Sent outside the lock, because the window procedure may call back into this API.
  if (previous && previous != window) SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

BOOL ReleaseCapture(void) {
  // Reading and clearing in one locked step means that of two competing callers only one gets the
  // old window and notifies it.
  HWND previous = Locked([](ProcessState&, WindowSystem& ws) { return std::exchange(ws.capture, nullptr); });
  if (previous) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture(void) {
  return Locked([](ProcessState&, WindowSystem& ws) { return ws.capture; });
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FailWith(ERROR_INVALID_PARAMETER);
  return Locked([&](ProcessState&, WindowSystem& ws) {
    if (!ws.Find(track->hwndTrack)) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (track->dwFlags & TME_CANCEL) {
      // Clears just the requests the caller names. trackWindow stays set, but PostLeave and the
      // hover code test the flags first.
      ws.trackFlags &= ~track->dwFlags;
      return TRUE;
    }
    // There is one tracked window for the process: a new request replaces it, while its flags are
    // added to those already set.
    ws.trackWindow = track->hwndTrack;
    ws.trackFlags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
    // Restarts the rest time, so a hover comes due 400 ms after this call unless the pointer moves
    // first.
    ws.lastMoveTime = NowMs();
    return TRUE;
  });
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FailWith(ERROR_INVALID_PARAMETER);
  *point = Locked([](ProcessState&, WindowSystem& ws) { return ws.cursor; });
  return TRUE;
}

namespace {

// Tests the down bit (0x80) of each key. A caller that records a press or release must run SetKey
// first, so that a button is included in its own down message and left out of its up message.
WPARAM KeyFlags(const WindowSystem& ws) {
  WPARAM flags = 0;
  if (ws.keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (ws.keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (ws.keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (ws.keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (ws.keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// Packs the point as two 16-bit halves. A window with the capture can get points outside its
// client area: x = -5 arrives as 0xFFFB and has to be read back as signed.
LPARAM ClientPoint(const WindowSystem& ws, HWND window, POINT screen) {
  POINT o = ws.ClientOrigin(window);
  return MAKELPARAM(screen.x - o.x, screen.y - o.y);
}

// Under the lock: the pointer left the tracked window.
void PostLeave(ProcessState& state, WindowSystem& ws, HWND now) {
  // Tracking is used up by the leave: clearing the flags drops a pending hover too, and the window
  // must call TrackMouseEvent again to hear of the next one. Nothing happens while `now` is still
  // the tracked window.
  if ((ws.trackFlags & TME_LEAVE) && ws.trackWindow && ws.trackWindow != now) {
    if (Window* w = ws.Find(ws.trackWindow)) PostLocked(state, *w, WM_MOUSELEAVE, 0, 0, 0);
    ws.trackFlags = 0;
  }
}

}  // namespace

// Moves the pointer; the capture window, or the window under the point, gets WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y) {
  return Locked([&](ProcessState& state, WindowSystem& ws) {
    // On a screen 1920 wide, x = 5000 becomes 1919 and x = -3 becomes 0. std::clamp needs both
    // screen sizes to be at least 1.
    ws.cursor = POINT{std::clamp(x, 0, ws.screenWidth - 1), std::clamp(y, 0, ws.screenHeight - 1)};
    HWND target = ws.capture ? ws.capture : ws.WindowAt(ws.cursor);
    if (Window* w = ws.Find(target)) PostLocked(state, *w, WM_MOUSEMOVE, KeyFlags(ws), ClientPoint(ws, target, ws.cursor), 0);
    return TRUE;
  });
}

// A counter, not a switch: starting from 0, two hides give -2 and one show then gives -1. The log
// records the count after the change.
int ShowCursor(BOOL show) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    ws.cursorCount += show ? 1 : -1;
    ws.log.push_back(standin::Event{"ShowCursor", show ? "show" : "hide", "", ws.cursorCount});
    return ws.cursorCount;
  });
}

// Knows only predefined cursors, asked for by integer id with a null module. The handle is just
// the base plus the id, so it must not be dereferenced and there is nothing to free.
HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  const bool known = module == nullptr && IS_INTRESOURCE(name) &&
                     ((id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651));
  if (!known) return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
  return reinterpret_cast<HCURSOR>(kCursorBase + id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    HCURSOR previous = ws.cursorShape;
    // Logs changes only, so a window that sets the same cursor on each mouse move does not fill
    // the log.
    if (previous != cursor) {
      long id = cursor ? long(reinterpret_cast<uintptr_t>(cursor) - kCursorBase) : 0;
      ws.log.push_back(standin::Event{"Cursor", std::to_string(id), "", id});
    }
    ws.cursorShape = cursor;
    return previous;
  });
}

HCURSOR GetCursor(void) {
  return Locked([](ProcessState&, WindowSystem& ws) { return ws.cursorShape; });
}

short GetKeyState(int key) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    const uint8_t state = ws.keys[key & 0xFF];
    // Bit 15 means held down and makes the result negative; bit 0 is the toggle that SetKey flips
    // on a fresh press. A toggled key gives 1 when released and 0x8001 while held.
    return short(((state & 0x80) ? 0x8000 : 0) | (state & 1));
  });
}

// Reads the same table as GetKeyState but reports the down bit alone. Presses since the last call
// are not tracked, so bit 0 stays clear.
short GetAsyncKeyState(int key) {
  return Locked([&](ProcessState&, WindowSystem& ws) { return short((ws.keys[key & 0xFF] & 0x80) ? 0x8000 : 0); });
}

// The buffer must hold 256 bytes. TranslateMessage passes this copy on to ToAscii.
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FailWith(ERROR_INVALID_PARAMETER);
  Locked([&](ProcessState&, WindowSystem& ws) {
    std::memcpy(state, ws.keys, 256);
    return 0;
  });
  return TRUE;
}

namespace {

// Caps Lock has no effect on these keys: KeyCharacter chooses between the two characters by Shift
// alone.
struct OemKey {
  UINT key;
  char plain, shifted;
};
const OemKey kOemKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                           {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                           {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
// Indexed by the digit: Shift+1 reads entry 1, '!', and Shift+0 reads entry 0, ')'.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The US layout: the character a key makes, 0 for none.
int KeyCharacter(UINT key, bool shift, bool control, bool capsLock) {
  if (key >= 'A' && key <= 'Z') {
    // Ctrl+A makes 1 and Ctrl+Z makes 26, whatever Shift and Caps Lock say.
    if (control) return int(key - 'A' + 1);
    // Shift and Caps Lock cancel out: with both, the A key gives 'a'.
    return (shift != capsLock) ? int(key) : int(key - 'A' + 'a');
  }
  // Has to follow the letters: with Control held, no other key makes a character, not even Space
  // or Enter.
  if (control) return 0;
  if (key >= '0' && key <= '9') return shift ? kShiftedDigits[key - '0'] : int(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return int('0' + key - VK_NUMPAD0);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
  }
  for (const OemKey& oem : kOemKeys) {
    if (oem.key == key) return shift ? oem.shifted : oem.plain;
  }
  return 0;
}

}  // namespace

// Returns 1 with the character stored, or 0 with `out` untouched. Shift and Control count while
// held (0x80), but Caps Lock is read from its toggle bit, since its effect outlasts the press.
int ToAscii(UINT key, UINT, const BYTE* keyState, WORD* out, UINT) {
  if (!keyState || !out) return 0;
  const int ch = KeyCharacter(key, keyState[VK_SHIFT] & 0x80, keyState[VK_CONTROL] & 0x80, keyState[VK_CAPITAL] & 1);
  if (!ch) return 0;
  *out = WORD(ch);
  return 1;
}

// The same value for each thread; ToAscii and VkKeyScanExA ignore the layout they are given.
HKL GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(uintptr_t(0x04090409)); }

// Inverts KeyCharacter by trying each key without and then with Shift. The low byte of the result
// is the key, the high byte is 1 for Shift or 2 for Control: 'a' gives 0x41 and 'A' gives 0x141.
// The lowest key code wins, so '5' is found on the digit row and not on the number pad.
short VkKeyScanExA(CHAR ch, HKL) {
  for (UINT key = 1; key < 256; ++key) {
    for (int shift = 0; shift < 2; ++shift) {
      if (KeyCharacter(key, shift, false, false) == static_cast<unsigned char>(ch)) return short(key | (shift << 8));
    }
  }
  // Control characters that no key makes alone: 3 is Ctrl+C, 0x243. The codes 8, 9 and 13 were
  // already found above as Backspace, Tab and Enter.
  for (UINT key = 'A'; key <= 'Z'; ++key) {
    if (KeyCharacter(key, false, true, false) == static_cast<unsigned char>(ch)) return short(key | (2 << 8));
  }
  return -1;
}

UINT GetDoubleClickTime(void) { return kDoubleClickTime; }

int GetSystemMetrics(int index) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    switch (index) {
      case SM_CXSCREEN: return ws.screenWidth;
      case SM_CYSCREEN: return ws.screenHeight;
      case SM_DIGITIZER: return ws.digitizer;
      default: return 0;
    }
  });
}

BOOL RegisterTouchWindow(HWND window, ULONG) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    Window* w = ws.Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    // TouchInput refuses windows that lack this mark.
    w->touch = true;
    return TRUE;
  });
}

BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size) {
  if (size != int(sizeof(TOUCHINPUT)) || !inputs) return FailWith(ERROR_INVALID_PARAMETER);
  return Locked([&](ProcessState&, WindowSystem& ws) {
    auto it = ws.touches.find(reinterpret_cast<uintptr_t>(input));
    if (it == ws.touches.end()) return FailWith(ERROR_INVALID_HANDLE);
    // A short buffer gets the first points, and the surplus of a long one stays untouched. The
    // handle can be read again until CloseTouchInputHandle erases it.
    std::copy_n(it->second.begin(), std::min<size_t>(count, it->second.size()), inputs);
    return TRUE;
  });
}

BOOL CloseTouchInputHandle(HTOUCHINPUT input) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    return ws.touches.erase(reinterpret_cast<uintptr_t>(input)) ? TRUE : FailWith(ERROR_INVALID_HANDLE);
  });
}

void DragAcceptFiles(HWND window, BOOL accept) {
  Locked([&](ProcessState&, WindowSystem& ws) {
    // The style bit is the only record of the choice; DropInput tests it before it makes a drop.
    if (Window* w = ws.Find(window)) w->exStyle = accept ? (w->exStyle | WS_EX_ACCEPTFILES) : (w->exStyle & ~DWORD(WS_EX_ACCEPTFILES));
    return 0;
  });
}

// Gives one of three answers: the number of files for index 0xFFFFFFFF, the length of a name
// without its terminator when there is no buffer, or else the copied name and the length copied.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> UINT {
    auto it = ws.drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == ws.drops.end()) return 0;
    const std::vector<std::string>& files = it->second.files;
    if (index == 0xFFFFFFFF) return UINT(files.size());
    if (index >= files.size()) return 0;
    const std::string& name = files[index];
    if (!file || size == 0) return UINT(name.size());
    // Keeps room for the terminator: a 10-character name in a buffer of 8 is cut to 7 characters
    // and returns 7. The test for size 0 above keeps the subtraction from wrapping.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(file, name.data(), n);
    file[n] = 0;
    return UINT(n);
  });
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    auto it = ws.drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == ws.drops.end() || !point) return FALSE;
    *point = it->second.point;
    // The point is written in either case; the result tells whether it lies in the client area.
    return it->second.client ? TRUE : FALSE;
  });
}

void DragFinish(HDROP drop) {
  Locked([&](ProcessState&, WindowSystem& ws) { return ws.drops.erase(reinterpret_cast<uintptr_t>(drop)); });
}

// ---------------------------------------------------------------- the input hook

namespace {

// These three tables share one index, the button number: 0 left, 1 right, 2 middle. Callers reduce
// it modulo 3 to stay inside them.
const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT kButtonKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

void SetKey(WindowSystem& ws, UINT key, bool down) {
  auto apply = [&ws, down](UINT k) {
    // Must run before the down bit is set, so that repeated downs of a held key flip the toggle
    // once. Press, release, press, release takes a key from 0x00 through 0x81, 0x01 and 0x80 back
    // to 0x00.
    if (down && !(ws.keys[k] & 0x80)) ws.keys[k] ^= 1;  // toggle state
    ws.keys[k] = uint8_t(down ? (ws.keys[k] | 0x80) : (ws.keys[k] & ~0x80));
  };
  apply(key & 0xFF);
  // Left and right keys move the generic one, and the generic one its left key.
  if (key == VK_LSHIFT || key == VK_RSHIFT) apply(VK_SHIFT);
  if (key == VK_LCONTROL || key == VK_RCONTROL) apply(VK_CONTROL);
  if (key == VK_LMENU || key == VK_RMENU) apply(VK_MENU);
  // Calling `apply` and not SetKey keeps the generic and the left key from setting each other in
  // turn.
  if (key == VK_SHIFT) apply(VK_LSHIFT);
  if (key == VK_CONTROL) apply(VK_LCONTROL);
  if (key == VK_MENU) apply(VK_LMENU);
}

// The message a press becomes: a double click on a CS_DBLCLKS window when it follows a
// press of the same button within the double-click time and rectangle.
UINT PressMessage(WindowSystem& ws, const Window& w, int button, POINT screen) {
  const uint64_t now = NowMs();
  // The clickPaired test stops a third press from pairing with the second: four quick presses give
  // down, double click, down, double click.
  const bool paired = !ws.clickPaired && ws.lastClickWindow == w.handle && ws.lastClickMessage == kDown[button] &&
                      now - ws.lastClickTime <= kDoubleClickTime &&
                      std::abs(screen.x - ws.lastClickPoint.x) <= kDoubleClickSize / 2 &&
                      std::abs(screen.y - ws.lastClickPoint.y) <= kDoubleClickSize / 2;
  // Recorded for each press, after the comparison, so a press that came too late or too far away
  // can start the next pair.
  ws.lastClickWindow = w.handle;
  ws.lastClickMessage = kDown[button];
  ws.lastClickTime = now;
  ws.lastClickPoint = screen;
  ws.clickPaired = paired && (w.classStyle & CS_DBLCLKS);
  // In Windows' numbering the double click is two above its down message: WM_LBUTTONDOWN is 0x0201
  // and WM_LBUTTONDBLCLK 0x0203.
  return ws.clickPaired ? kDown[button] + 2 : kDown[button];
}

// Updates the cursor, keys and click state and queues the message under a single hold of the lock,
// so other threads see them change together. Returns false when the event's window or the capture
// window is not found.
bool PointerInput(const standin::InputEvent& event) {
  HWND target = nullptr;
  bool sendSetCursor = false;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    Window* given = ws.Find(event.window);
    if (!given) return false;
    POINT origin = ws.ClientOrigin(event.window);
    // The event is in client coordinates of the window it names, even if another window has the
    // capture. With origins (100, 50) and (200, 50), the point (10, 10) is (110, 60) on the screen
    // and reaches the capturing window as (-90, 10).
    POINT screen{origin.x + event.x, origin.y + event.y};
    ws.cursor = screen;
    target = ws.capture ? ws.capture : event.window;
    Window* w = ws.Find(target);
    if (!w) return false;
    if (event.kind == standin::InputEvent::Move) {
      // While a window holds the capture, the pointer does not count as having left.
      if (!ws.capture) PostLeave(state, ws, target);
      // A move to the same point does not restart the hover time.
      if (screen.x != ws.lastMovePoint.x || screen.y != ws.lastMovePoint.y) ws.lastMoveTime = NowMs();
      ws.lastMovePoint = screen;
    }
    // Keys change before the message is built, because KeyFlags below reads them.
    if (event.kind == standin::InputEvent::Press) SetKey(ws, kButtonKeys[event.button % 3], true);
    if (event.kind == standin::InputEvent::Release) SetKey(ws, kButtonKeys[event.button % 3], false);
    UINT message = WM_MOUSEMOVE;
    if (event.kind == standin::InputEvent::Press) message = PressMessage(ws, *w, event.button % 3, screen);
    if (event.kind == standin::InputEvent::Release) message = kUp[event.button % 3];
    // Decided under the lock but sent after its release, since the window procedure runs on this
    // thread and may call back. A capture suppresses it, and so does a target owned by another
    // thread.
    sendSetCursor = !ws.capture && w->thread == CurrentThreadId();
    ws.hoverWindow = target;
    PostLocked(state, *w, message, KeyFlags(ws), ClientPoint(ws, target, screen), DWORD(event.extraInfo));
  }
  // WM_SETCURSOR is sent while the input is taken in, before the mouse message is retrieved.
  if (sendSetCursor)
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return true;
}

bool KeyInput(const standin::InputEvent& event) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  // A Char event carries a character in `key`, not a key code, so it must leave the table alone.
  // Other events update it even when no window has the focus and the message is dropped.
  if (event.kind != standin::InputEvent::Char) SetKey(ws, event.key, event.kind == standin::InputEvent::KeyDown);
  Window* w = ws.Find(ws.focus);
  if (!w) return false;
  if (event.kind == standin::InputEvent::Char) {
    PostLocked(state, *w, WM_CHAR, event.key, 1, 0);
    return true;
  }
  // Alt without Control makes a system key. The table is already updated here, so pressing Alt
  // alone gives WM_SYSKEYDOWN, while releasing it gives WM_KEYUP.
  const bool system = (ws.keys[VK_MENU] & 0x80) && !(ws.keys[VK_CONTROL] & 0x80);
  const bool down = event.kind == standin::InputEvent::KeyDown;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; a release also sets bits 30 and 31, for a key that was down and is going up.
  // The scan code stays 0.
  LPARAM lParam = down ? 1 : LPARAM(0xC0000001u);
  PostLocked(state, *w, message, event.key, lParam, 0);
  return true;
}

bool WheelInput(const standin::InputEvent& event) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  Window* w = ws.Find(event.window);
  if (!w) return false;
  POINT origin = ws.ClientOrigin(event.window);
  ws.cursor = POINT{origin.x + event.x, origin.y + event.y};
  // Goes to the named window regardless of focus and capture, and with screen coordinates, unlike
  // the other mouse messages. The wheel distance fills the high word: -120 arrives as 0xFF88 and
  // is read as signed.
  PostLocked(state, *w, WM_MOUSEWHEEL, MAKEWPARAM(KeyFlags(ws), event.wheel), MAKELPARAM(ws.cursor.x, ws.cursor.y),
             DWORD(event.extraInfo));
  return true;
}

bool TouchInput(const standin::InputEvent& event) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  Window* w = ws.Find(event.window);
  if (!w || !w->touch || event.touches.empty()) return false;
  POINT origin = ws.ClientOrigin(event.window);
  // Works on a copy, so the caller's event keeps its client coordinates.
  std::vector<TOUCHINPUT> points = event.touches;
  for (TOUCHINPUT& p : points) {
    // Hundredths of a screen pixel, as Windows reports them.
    p.x = (origin.x + p.x) * 100;
    // With the client origin at (100, 50), the point (10, 20) is reported as (11000, 7000).
    p.y = (origin.y + p.y) * 100;
    p.dwTime = DWORD(NowMs());
  }
  // Steps the counter and uses the new value. Drops draw on the same counter, so touch and drop
  // handles do not collide.
  const uintptr_t handle = ws.nextInputHandle += 4;
  ws.touches[handle] = points;
  PostLocked(state, *w, WM_TOUCH, points.size(), LPARAM(handle), DWORD(event.extraInfo));
  return true;
}

bool DropInput(const standin::InputEvent& event) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  Window* w = ws.Find(event.window);
  if (!w || !(w->exStyle & WS_EX_ACCEPTFILES) || event.files.empty()) return false;
  const uintptr_t handle = ws.nextInputHandle += 4;
  // The point stays in client coordinates, and `true` marks it as inside the client area for
  // DragQueryPoint. The entry lasts until the receiver calls DragFinish.
  ws.drops[handle] = Drop{event.files, POINT{event.x, event.y}, true};
  PostLocked(state, *w, WM_DROPFILES, WPARAM(handle), 0, 0);
  return true;
}

}  // namespace

// Returns the handler's answer: false when the event could not be delivered. The handlers take the
// process lock themselves, so the caller must not hold it.
bool standin::Input(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Move:
    case InputEvent::Press:
    case InputEvent::Release:
      return PointerInput(event);
    case InputEvent::Wheel:
      return WheelInput(event);
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
    case InputEvent::Char:
      return KeyInput(event);
    case InputEvent::Touch:
      return TouchInput(event);
    case InputEvent::DropFiles:
      return DropInput(event);
  }
  return false;
}
