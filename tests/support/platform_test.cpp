#include "platform_test.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <shlobj.h>
#endif

namespace platform_test {

#ifdef _WIN32

namespace {

// A drain stops at this many milliseconds past its deadline: a thread that posts faster than
// its messages are handled (a display tick behind slow frames) would keep it going for ever.
constexpr DWORD kDrainLimitMs = 100;

// Dispatches the calling thread's queued messages until the queue is empty or the deadline
// (a GetTickCount value) has passed. The tests' pointer is the injected one (sent, never
// queued): the moves the system queues from the display's own pointer reports, which come
// late and without the held buttons, are dropped.
int DispatchQueued(DWORD deadline) {
  int count = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (message.message == WM_MOUSEMOVE) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    ++count;
    if (static_cast<LONG>(GetTickCount() - deadline) > 0) break;
  }
  return count;
}

int DispatchQueued() { return DispatchQueued(GetTickCount() + kDrainLimitMs); }

std::wstring Wide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(units > 0 ? units : 1), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], units);
  out.resize(out.size() - 1);
  return out;
}

// The redirection of the per-user data folders: the program's import of SHGetFolderPathW
// (its slot in the import address table, which every call of the statically linked code
// goes through) is pointed at a function that answers the two data folders from the
// current ScopedDataHome and hands every other query to the shell.
using ShellFolderQuery = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
extern "C" ShellFolderQuery __imp_SHGetFolderPathW;

ShellFolderQuery gShellQuery = nullptr;
std::wstring gDataHome;
bool gRedirected = false;

HRESULT WINAPI RedirectedFolderQuery(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  const int which = folder & ~CSIDL_FLAG_MASK;
  if (!gRedirected || (which != CSIDL_LOCAL_APPDATA && which != CSIDL_APPDATA))
    return gShellQuery(owner, folder, token, flags, path);
  if (!path) return E_INVALIDARG;
  path[0] = L'\0';
  // As the shell: the folder must exist unless the caller asks for it to be created.
  if (GetFileAttributesW(gDataHome.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !((folder & CSIDL_FLAG_CREATE) && CreateDirectoryW(gDataHome.c_str(), nullptr)))
    return E_FAIL;
  if (gDataHome.empty() || gDataHome.size() >= MAX_PATH) return E_FAIL;
  lstrcpynW(path, gDataHome.c_str(), MAX_PATH);
  return S_OK;
}

void SetImportSlot(ShellFolderQuery query) {
  DWORD old = 0;
  if (!VirtualProtect(&__imp_SHGetFolderPathW, sizeof(query), PAGE_READWRITE, &old)) return;
  __imp_SHGetFolderPathW = query;
  VirtualProtect(&__imp_SHGetFolderPathW, sizeof(query), old, &old);
}

// ---- Input as the system delivers it

const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT kButtonKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// The last press, for turning a second press into a double click as the system does.
struct LastClick {
  HWND window = nullptr;
  UINT message = 0;
  DWORD time = 0;
  POINT point{0, 0};
  bool paired = false;
};
LastClick gLastClick;

// The time the test let pass (its pumps and waits), in milliseconds. Whether two presses make
// a double click is decided by it, not by the real clock, as on the stand-in's held clock: a
// busy machine that stalls the test between two presses cannot part them, and a test that
// lets the double-click time pass parts them however fast it runs.
std::atomic<DWORD> gTestTime{0};

// Presses or releases a key in the thread's key state, the one GetKeyState and
// GetKeyboardState read; left and right keys move the generic one and back.
void SetKey(UINT key, bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  auto apply = [&keys, down](UINT k) {
    if (down && !(keys[k] & 0x80)) keys[k] ^= 1;  // toggle state
    keys[k] = BYTE(down ? (keys[k] | 0x80) : (keys[k] & ~0x80));
  };
  apply(key & 0xFF);
  if (key == VK_LSHIFT || key == VK_RSHIFT) apply(VK_SHIFT);
  if (key == VK_LCONTROL || key == VK_RCONTROL) apply(VK_CONTROL);
  if (key == VK_LMENU || key == VK_RMENU) apply(VK_MENU);
  if (key == VK_SHIFT) apply(VK_LSHIFT);
  if (key == VK_CONTROL) apply(VK_LCONTROL);
  if (key == VK_MENU) apply(VK_LMENU);
  SetKeyboardState(keys);
}

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

WPARAM KeyFlags() {
  WPARAM flags = 0;
  if (KeyIsDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (KeyIsDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (KeyIsDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (KeyIsDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (KeyIsDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

POINT ToScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

LPARAM ClientPoint(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

// Puts the system's cursor at the point, where GetCursorPos and the mouse tracking find it.
// The system queues a move for the new position at once; it is dropped, so that only the
// injected message reaches the window.
void PlaceCursor(POINT screen) {
  POINT now{0, 0};
  GetCursorPos(&now);
  if (now.x == screen.x && now.y == screen.y) return;
  SetCursorPos(screen.x, screen.y);
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
}

UINT PressMessage(HWND window, int button, POINT screen) {
  const DWORD now = gTestTime.load();
  const bool doubleClicks = (GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS) != 0;
  const bool paired = !gLastClick.paired && gLastClick.window == window && gLastClick.message == kDown[button] &&
                      now - gLastClick.time <= GetDoubleClickTime() &&
                      std::abs(screen.x - gLastClick.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(screen.y - gLastClick.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  gLastClick = LastClick{window, kDown[button], now, screen, paired && doubleClicks};
  return gLastClick.paired ? kDown[button] + 2 : kDown[button];
}

bool PointerInput(const InputEvent& event) {
  if (!IsWindow(event.window) || event.extraInfo != 0) return false;
  const POINT screen = ToScreen(event.window, event.x, event.y);
  PlaceCursor(screen);
  HWND capture = GetCapture();
  HWND target = capture ? capture : event.window;
  const int button = event.button % 3;
  UINT message = WM_MOUSEMOVE;
  if (event.kind == InputEvent::Press) {
    SetKey(kButtonKeys[button], true);
    message = PressMessage(target, button, screen);
  }
  if (event.kind == InputEvent::Release) {
    SetKey(kButtonKeys[button], false);
    message = kUp[button];
  }
  // WM_SETCURSOR comes first, while nothing has the capture.
  if (!capture) SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
  SendMessageW(target, message, KeyFlags(), ClientPoint(target, screen));
  return true;
}

bool KeyInput(const InputEvent& event) {
  const bool down = event.kind == InputEvent::KeyDown;
  if (event.kind != InputEvent::Char) SetKey(event.key, down);
  HWND focus = GetFocus();
  if (!focus) return false;
  if (event.kind == InputEvent::Char) {
    SendMessageW(focus, WM_CHAR, event.key, 1);
    return true;
  }
  const bool system = KeyIsDown(VK_MENU) && !KeyIsDown(VK_CONTROL);
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1, the scan code, the context bit with Alt, previous state and transition on release.
  LPARAM lParam = 1 | LPARAM(MapVirtualKeyW(event.key, MAPVK_VK_TO_VSC) & 0xFF) << 16;
  if (system) lParam |= LPARAM(1) << 29;
  if (!down) lParam |= LPARAM(0xC0000000u);
  // Queued as the system queues a key, so the message loop's TranslateMessage makes the
  // character of a key down from the key state then, as it does on the stand-in.
  return PostMessageW(focus, message, event.key, lParam) != FALSE;
}

bool WheelInput(const InputEvent& event) {
  if (!IsWindow(event.window)) return false;
  const POINT screen = ToScreen(event.window, event.x, event.y);
  PlaceCursor(screen);
  SendMessageW(event.window, WM_MOUSEWHEEL, MAKEWPARAM(KeyFlags(), event.wheel), MAKELPARAM(screen.x, screen.y));
  return true;
}

// A drop handle as the shell makes one: a DROPFILES header, then the paths, each ended,
// and an empty one. The receiver frees it (DragFinish).
bool DropInput(const InputEvent& event) {
  if (!IsWindow(event.window) || event.files.empty()) return false;
  if (!(GetWindowLongPtrW(event.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return false;
  std::wstring paths;
  for (const std::string& file : event.files) paths += Wide(file) + L'\0';
  paths += L'\0';
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + paths.size() * sizeof(wchar_t));
  if (!memory) return false;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = POINT{event.x, event.y};
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), paths.data(), paths.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  SendMessageW(event.window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  return true;
}

int SystemDpi(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  auto query = user32 ? reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
  return query && window ? int(query(window)) : 96;
}

// Whether the system answers the window code's question "6.2 or later?" with yes.
bool Windows8OrLater() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 2;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION, mask) != 0;
}

bool VBlankFunctionsPresent() {
  HMODULE gdi32 = GetModuleHandleA("gdi32.dll");
  return gdi32 && GetProcAddress(gdi32, "D3DKMTOpenAdapterFromHdc") &&
         GetProcAddress(gdi32, "D3DKMTWaitForVerticalBlankEvent");
}

}  // namespace

void Reset() {
  DispatchQueued();
  // No button or key held, nothing captured, no pending double click, and the cursor away
  // from the tests' windows (which start at 100, 50 on the screen).
  ReleaseCapture();
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  gLastClick = LastClick{};
  PlaceCursor(POINT{0, 0});
  // The display reports the pointer's moves (and its crossings as windows come and go) a
  // little later: they arrive now, and their mouse messages are dropped, before the next
  // test's windows could take them.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT);
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  DispatchQueued();
}
void HoldClock() {}
void ReleaseClock() {}

// The time is read before each drain, so the last drain comes after the time has passed: a
// thread stalled past the end (a busy machine) still gets what fell due meanwhile, a timer's
// tick included, before it returns.
int Pump(unsigned milliseconds) {
  gTestTime += milliseconds;
  const DWORD start = GetTickCount();
  int count = 0;
  for (;;) {
    const DWORD passed = GetTickCount() - start;
    count += DispatchQueued(GetTickCount() + kDrainLimitMs);
    if (passed >= milliseconds) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
  }
  return count;
}

void LetTimePass(unsigned milliseconds) {
  gTestTime += milliseconds;
  Sleep(milliseconds);
}
bool Fail(const char*, int, unsigned) { return false; }

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<const char*>(address), &module);
  return module;
}

void SetEnv(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

bool Input(const InputEvent& event) {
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
    case InputEvent::DropFiles:
      return DropInput(event);
    case InputEvent::Touch:
      return false;
  }
  return false;
}

// The window's own pixels, read from its device context; under Wine (with a display) and on
// Windows that is what the window shows.
Pixels ReadPixels(HWND window) {
  Pixels out;
  RECT client;
  if (!IsWindow(window) || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return out;
  const int width = client.right, height = client.bottom;
  HDC windowDC = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDC);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, windowDC, 0, 0, SRCCOPY)) {
      GdiFlush();
      const auto* pixels = static_cast<const uint32_t*>(bits);
      out.width = width;
      out.height = height;
      out.argb.resize(size_t(width) * size_t(height));
      for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = pixels[i] | 0xFF000000u;
    }
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, windowDC);
  return out;
}

uint64_t PixelsBlitted(HWND) { return 0; }

bool Set(Setting setting, int value, HWND window) {
  switch (setting) {
    case Setting::OsVersion:
      return (value >= 602) == Windows8OrLater();
    case Setting::WindowDpi:
      return value == SystemDpi(window);
    case Setting::Digitizer:
      return value == GetSystemMetrics(SM_DIGITIZER);
    case Setting::D3DKMT:
      return (value != 0) == VBlankFunctionsPresent();
    case Setting::D3DKMTFailOpen:
    case Setting::D3DKMTFailWait:
      return value == 0;
    case Setting::ScreenWidth:
      return value == GetSystemMetrics(SM_CXSCREEN);
    case Setting::ScreenHeight:
      return value == GetSystemMetrics(SM_CYSCREEN);
    case Setting::Internet:
      return false;
  }
  return false;
}

std::vector<Event> TakeLog() { return {}; }
bool ScriptAnswer(Script, int, const char*, bool) { return false; }

ScopedDataHome::ScopedDataHome(const std::string& folder) {
  if (!gShellQuery) gShellQuery = __imp_SHGetFolderPathW;
  mHadOld = gRedirected;
  mOldWide = gDataHome;
  gDataHome = Wide(folder);
  gRedirected = true;
  SetImportSlot(RedirectedFolderQuery);
}

ScopedDataHome::~ScopedDataHome() {
  gDataHome = mOldWide;
  gRedirected = mHadOld;
  if (!gRedirected) SetImportSlot(gShellQuery);
}

#else

void Reset() { standin::Reset(); }
void HoldClock() { standin::HoldClock(true); }
void ReleaseClock() { standin::HoldClock(false); }
int Pump(unsigned milliseconds) { return standin::Pump(milliseconds); }

void LetTimePass(unsigned milliseconds) { standin::AdvanceClock(milliseconds); }

bool Fail(const char* function, int count, unsigned error) {
  standin::Fail(function, count, error);
  return true;
}

HMODULE ModuleOf(const void* address) { return standin::ModuleOf(address); }

bool Input(const InputEvent& event) { return standin::Input(event); }
Pixels ReadPixels(HWND window) { return standin::ReadPixels(window); }

uint64_t PixelsBlitted(HWND window) { return standin::PixelsBlitted(window); }

bool Set(Setting setting, int value, HWND window) {
  standin::Set(setting, value, window);
  return true;
}

std::vector<Event> TakeLog() { return standin::TakeLog(); }

bool ScriptAnswer(Script kind, int value, const char* text, bool cancel) {
  return standin::ScriptAnswer(kind, value, text, cancel);
}

void SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedDataHome::ScopedDataHome(const std::string& folder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  mHadOld = old != nullptr;
  if (old) mOld = old;
  SetEnv("XDG_DATA_HOME", folder.c_str());
}

ScopedDataHome::~ScopedDataHome() { SetEnv("XDG_DATA_HOME", mHadOld ? mOld.c_str() : nullptr); }

#endif

}  // namespace platform_test
