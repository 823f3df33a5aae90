// The Windows graphics object's window: opening and closing the child window inside the
// host's window, painting, resizing, and the window procedure that turns messages into the
// graphics' events.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {
namespace {

// Process-wide values, touched only on UI threads.
int gWindowClassUseCount = 0;
// Message time of the last touch press that went out as a mouse-down. OnTouch measures double taps
// from it, and all editor windows in the process share it.
DWORD gLastSingleTouchDown = 0;

using GetDpiForWindowFunc = UINT(WINAPI*)(HWND);
// Looked up at run time because older Windows versions do not export the function; a direct import
// would keep the module from loading there.
GetDpiForWindowFunc gGetDpiForWindow = nullptr;

// WS_CLIPCHILDREN keeps the editor's own painting from covering its child windows.
constexpr DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Windows puts this signature in the extra information of mouse messages it makes from pen or
// touch input. The low byte varies, so the mask removes it before the comparison.
constexpr LPARAM kPenSignature = 0xFF515700;
constexpr LPARAM kPenSignatureMask = 0xFFFFFF00;
// In bytes. After the 32-byte region header there is room for 62 rectangles of 16 bytes; OnPaint
// uses the bounding box for a region that needs more.
constexpr int kRegionBufferSize = 1024;
constexpr BYTE kDigitizerReady = 0x40;

bool RegisterWindowClass(HINSTANCE module) {
  WNDCLASSA windowClass{};
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK. CS_OWNDC gives each window a
  // private device context that lasts as long as the window.
  windowClass.style = CS_DBLCLKS | CS_OWNDC;
  windowClass.lpfnWndProc = IGfxWin::WndProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = IGfxWin::kWindowClassName;
  return RegisterClassA(&windowClass) != 0;
}

// Takes back one use of the window class; unregisters it with the last.
void ReleaseWindowClass(HINSTANCE module) {
  // Each counted use from OpenWindow is given back once, either by CloseWindow or by a failed
  // creation. The test against 0 keeps the count from going negative.
  if (gWindowClassUseCount > 0 && --gWindowClassUseCount == 0) UnregisterClassA(IGfxWin::kWindowClassName, module);
}

bool IsChildWindow(HWND window) {
  if (!window) return false;
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  // MDI children carry WS_CHILD too, but they are left out, so PlatformResize does not stretch a
  // host's document window.
  return (style & WS_CHILD) && !(exStyle & WS_EX_MDICHILD);
}

void GrowWindow(HWND window, int dw, int dh) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return;
  // The deltas are added to the outer size, so a border keeps its thickness. SWP_NOMOVE makes the
  // two zeros for the position irrelevant.
  SetWindowPos(window, nullptr, 0, 0, (r.right - r.left) + dw, (r.bottom - r.top) + dh,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

}  // namespace

int IGfxWin::WindowClassUseCount() { return gWindowClassUseCount; }

int IGfxWin::GetWindowDpiScale(HWND window) {
  // The library is not freed again, so the stored pointer stays valid. While the lookup fails it
  // is tried again on each call, and the scale is 1.
  if (!gGetDpiForWindow) {
    if (HMODULE user32 = LoadLibraryA("user32.dll")) gGetDpiForWindow = LookUpFunction<GetDpiForWindowFunc>(user32, "GetDpiForWindow");
  }
  if (!gGetDpiForWindow) return 1;
  // The scale is a whole number: 120 DPI is 1.25 and rounds to 1, 144 DPI is 1.5 and rounds to 2.
  const UINT dpi = gGetDpiForWindow(window);
  if (dpi == 96) return 1;
  // Below 48 DPI the nearest whole scale would be 0: a window of no size that nothing can be
  // drawn into. The editor never draws smaller than its own units.
  return std::max(1, int(std::lround(double(dpi) / 96.0)));
}

void IGfxWin::InitWindowState() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 2;
  version.wServicePackMajor = 0;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  // True from version 6.2, which is Windows 8, onwards. The three fields are compared together, so
  // 10.0 passes although its minor version is below 2.
  mVBlankMode = VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != 0;
  mTouchMap.reserve(8);
  mTouchMap.max_load_factor(1.f);
}

void IGfxWin::CloseForDestruction() {
  // The text entry is taken down while the editor window still exists, because CloseWindow
  // destroys that window together with its children.
  DestroyEditWindow();
  CloseWindow();
}

bool IGfxWin::PlatformSupportsMultiTouch() const { return (GetSystemMetrics(SM_DIGITIZER) & kDigitizerReady) != 0; }

// Opens the child window, or re-creates it when one is open, and returns its handle. A failed
// creation returns null, yet the layout and OnUIOpen callbacks still run, so delegates cannot take
// a window for granted.
void* IGfxWin::OpenWindow(void* parentWindow) {
  HWND parent = static_cast<HWND>(parentWindow);
  mParentWindow = parent;
  const int scale = GetWindowDpiScale(parent);
  int x = 0, y = 0;
  // The size is cut to whole units before the screen scale is applied, the same order as in
  // PlatformResize. A width of 333 at draw scale 1.5 is 499, and 998 at screen scale 2, not 999. A
  // different order here would make the next resize find a difference.
  int width = scale * int(float(Width()) * GetDrawScale());
  int height = scale * int(float(Height()) * GetDrawScale());
  if (mWindow) {
    // Opening again re-creates the window in place: a child's position is in its parent's
    // client area, which a framed parent's window rectangle does not start at.
    RECT own;
    // The old rectangle has to be read before CloseWindow, which clears mWindow and destroys the
    // window.
    GetWindowRect(mWindow, &own);
    POINT origin{own.left, own.top};
    ScreenToClient(parent, &origin);
    width = own.right - own.left;
    height = own.bottom - own.top;
    x = origin.x;
    y = origin.y;
    CloseWindow();
  }
  HINSTANCE module = static_cast<HINSTANCE>(mModule);
  if (gWindowClassUseCount++ == 0 && !RegisterWindowClass(module)) {
    // The class may survive from a module that did not unregister it; creation then finds it.
  }
  // The last argument reaches WndProc with WM_CREATE, and OnCreate then sets mWindow and starts
  // the display tick while this call is still running.
  mWindow = CreateWindowExA(0, kWindowClassName, "IPlugin", kEditorStyle, x, y, width, height, parent, nullptr,
                            module, this);
  // A window that could not be created gets no drawing surface: nothing is drawn into it.
  if (!mWindow) StopDisplayTick();
  if (mWindow) {
    HDC dc = GetDC(mWindow);
    SetPlatformContext(dc);
    // Releasing a private CS_OWNDC context does not invalidate it, so the one just handed over
    // stays usable until the window is destroyed.
    ReleaseDC(mWindow, dc);
  }
  MarkWindowOpened();
  // Set before the layout callback, so layout code that reads the screen scale gets the value for
  // this window.
  SetScreenScale(float(scale));
  GetDelegate()->LayoutUI(this);
  // Without this registration Windows sends gesture messages instead of WM_TOUCH, and OnTouch
  // would not run.
  if (mWindow && MultiTouchEnabled() && (GetSystemMetrics(SM_DIGITIZER) & kDigitizerReady)) RegisterTouchWindow(mWindow, 0);
  if (mWindow) {
    SetAllControlsDirty();
  } else {
    // Gives back the use counted above. CloseWindow cannot do it later, since it returns at once
    // when mWindow is null.
    ReleaseWindowClass(module);
  }
  DestroyTooltipWindow();
  if (mWindow && TooltipsEnabled()) UpdateTooltips();
  GetDelegate()->OnUIOpen();
  return mWindow;
}

void IGfxWin::CloseWindow() {
  // Makes a second close harmless, for example the one from CloseForDestruction after WM_CLOSE.
  if (!mWindow) return;
  StopDisplayTick();
  // A drag with a hidden cursor ends here: the cursor is shown again and the capture released.
  if (CursorIsHidden()) HideMouseCursor(false, false);
  if (GetCapture() == mWindow) ReleaseCapture();
  ReleaseMouseCapture();
  // The private device context dies with the window, so drawing has to let go of it first.
  SetPlatformContext(nullptr);
  DestroyTooltipWindow();
  HWND window = mWindow;
  // Cleared before DestroyWindow, which sends messages while it runs. WndProc then finds that the
  // handle no longer matches and passes them to the default procedure, so no handler works on a
  // half-closed editor.
  mWindow = nullptr;
  DestroyWindow(window);
  ReleaseWindowClass(static_cast<HINSTANCE>(mModule));
}

void IGfxWin::DestroyTooltipWindow() {
  if (mTooltipWindow) DestroyWindow(mTooltipWindow);
  mTooltipWindow = nullptr;
  mTooltipShown = false;
  // -1 stands for no control. The next move over a control therefore counts as a change and asks
  // for hover tracking again.
  mTooltipControl = -1;
}

void IGfxWin::PlatformResize(bool parentHasResized) {
  if (!mWindow) return;
  RECT r;
  GetWindowRect(mWindow, &r);
  // The wanted pixel size minus the present one. Width 400 at draw scale 1.5 and screen scale 2
  // wants 1200; a window of 1000 gives dw 200.
  const int dw = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale()) - (r.right - r.left);
  const int dh = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale()) - (r.bottom - r.top);
  // Has to be set before GrowWindow, because SetWindowPos sends WM_WINDOWPOSCHANGED before it
  // returns and that handler reads the flag. Shrinking on one axis only does not count.
  mShrinking = dw < 0 && dh < 0;
  if (dw == 0 && dh == 0) return;
  HWND parent = GetParent(mWindow);
  HWND grandparent = parent ? GetParent(parent) : nullptr;
  // Only windows that are themselves children follow the new size; a top-level host window is left
  // to the host. Both get the same deltas as the editor, so the margins around it stay the same.
  const bool resizeParent = !parentHasResized && IsChildWindow(parent);
  const bool resizeGrandparent = !parentHasResized && IsChildWindow(grandparent);
  GrowWindow(mWindow, dw, dh);
  if (resizeParent) GrowWindow(parent, dw, dh);
  if (resizeGrandparent) GrowWindow(grandparent, dw, dh);
}

void IGfxWin::GetMouseLocation(float& x, float& y) const {
  POINT p{0, 0};
  GetCursorPos(&p);
  // Without a window the point stays in screen pixels, and it is still divided by the scale.
  if (mWindow) ScreenToClient(mWindow, &p);
  x = float(p.x) / GetTotalScale();
  y = float(p.y) / GetTotalScale();
}

RECT IGfxWin::ToPixels(const IRect& r) const {
  const float s = GetTotalScale();
  // Rounded outwards so that partly covered pixels are included: at scale 1.5, a left edge of 10.3
  // becomes 15 and a right edge of 20.3 becomes 31.
  return RECT{LONG(std::floor(r.L * s)), LONG(std::floor(r.T * s)), LONG(std::ceil(r.R * s)), LONG(std::ceil(r.B * s))};
}

// ---- Painting ----

void IGfxWin::PresentFrame(void* surfaceContext, int width, int height) {
  if (!mWindow || !surfaceContext) return;
  PAINTSTRUCT paint;
  // BeginPaint clips the context to the invalid region and marks that region valid, so the
  // full-size copy changes only stale pixels. EndPaint has to follow each BeginPaint.
  HDC dc = BeginPaint(mWindow, &paint);
  if (dc) BitBlt(dc, 0, 0, width, height, static_cast<HDC>(surfaceContext), 0, 0, SRCCOPY);
  EndPaint(mWindow, &paint);
}

void IGfxWin::OnPaint() {
  const float s = GetTotalScale();
  auto toEditor = [s](const RECT& r) {
    return IRect(std::floor(float(r.left) / s), std::floor(float(r.top) / s), std::ceil(float(r.right) / s),
                 std::ceil(float(r.bottom) / s));
  };
  // GetUpdateRgn fills an existing region, hence the empty one. The region is read before Draw,
  // because a BeginPaint during drawing would clear it.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int type = GetUpdateRgn(mWindow, region, FALSE);
  if (type == SIMPLEREGION || type == COMPLEXREGION) {
    IRectList rects;
    alignas(RGNDATA) char buffer[kRegionBufferSize];
    auto* data = reinterpret_cast<RGNDATA*>(buffer);
    // A simple region, or a complex one that does not fit the buffer, is drawn as its bounding
    // box. That may redraw more than needed but misses nothing.
    if (type == COMPLEXREGION && GetRegionData(region, kRegionBufferSize, data) != 0) {
      const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) rects.Add(toEditor(r[i]));
    } else {
      RECT box;
      GetRgnBox(region, &box);
      rects.Add(toEditor(box));
    }
    Draw(rects);
  }
  // Windows keeps sending WM_PAINT while any part is invalid, so the window is validated even when
  // nothing was drawn.
  ValidateRect(mWindow, nullptr);
  DeleteObject(region);
}

// ---- The window procedure ----

LRESULT CALLBACK IGfxWin::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<IGfxWin*>(create->lpCreateParams);
    // Stores the object with the window so that later messages can find it. Messages sent before
    // WM_CREATE find null and get default handling.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self) self->OnCreate(window);
    return 0;
  }
  auto* self = reinterpret_cast<IGfxWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self || window != self->mWindow) return DefWindowProcA(window, message, wParam, lParam);
  // While the text entry has the focus, a left or right press only marks it as cancelled and other
  // messages get default handling; Handle is not reached in that state.
  if (self->mEntryWindow && self->mEntryState == TextEntryState::Focused) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
      self->mEntryState = TextEntryState::Cancel;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return self->Handle(window, message, wParam, lParam);
}

void IGfxWin::OnCreate(HWND window) {
  // The window handle is known from here on, before CreateWindowExA returns.
  mWindow = window;
  StartDisplayTick(window);
  SetFocus(window);
  // Windows sends WM_DROPFILES only to windows that have asked for it.
  DragAcceptFiles(window, TRUE);
}

LRESULT IGfxWin::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_CLOSE:
      // The default handling would destroy the window directly. CloseWindow also stops the tick
      // and gives back the window class.
      CloseWindow();
      return 0;
    case WM_ERASEBKGND:
      // A nonzero result says the background is done, so Windows does not fill it before each
      // paint and cause flicker.
      return 1;
    case WM_SETCURSOR:
      SetMouseCursor(GetCursorType());
      return 0;
    case WM_WINDOWPOSCHANGED:
      // Holds the UI thread for about one frame, 16 ms at 60 frames per second, unless both sides
      // are shrinking. FPS() must not be 0.
      if (!mShrinking) Sleep(DWORD(1000 / FPS()));
      return 0;
    case WM_GETDLGCODE:
      // Asks a dialog-style host to pass on Tab, arrow and Enter keys, which its dialog handling
      // would otherwise keep for itself.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return OnKey(window, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kTimerID) OnDisplayTimer(0);
      return 0;
    case kVBlankMessage:
      // This path hands on the value posted with the message, while the timer path above passes 0.
      OnDisplayTimer(int32_t(wParam));
      return 0;
    case WM_CTLCOLOREDIT:
      return OnColorEdit(wParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      return OnMouseMessage(message, wParam, lParam);
    case WM_DROPFILES:
      OnDropFiles(wParam);
      return 0;
    case WM_TOUCH:
      if (MultiTouchEnabled()) OnTouch(wParam, lParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool IGfxWin::IsPenInput(UINT message) {
  // Other messages, the wheel and the keys among them, leave mPenInput as the last mouse message
  // set it.
  const bool mouseMessage = (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_MOUSEHOVER ||
                            message == WM_MOUSELEAVE;
  if (!mouseMessage) return false;
  // The extra information belongs to the message being handled now, so it has to be read here and
  // not later.
  mPenInput = (GetMessageExtraInfo() & kPenSignatureMask) == kPenSignature;
  // A pen reports absolute positions. With the lock left on, OnMouseMessage would pull the cursor
  // back after each drag step.
  if (mPenInput) mCursorLocked = false;
  return mPenInput;
}

bool IGfxWin::IsMouseMessageFromMouse(UINT message) { return !IsPenInput(message); }

void IGfxWin::ShowHoveredControlTooltip() {
  // The index was stored earlier and the number of controls may have changed since, so it is
  // checked against the current range.
  if (mTooltipControl < 0 || mTooltipControl >= NControls()) return;
  const char* tip = GetControl(mTooltipControl)->GetTooltip();
  ShowTooltip(tip ? tip : "");
  mTooltipShown = true;
}

void IGfxWin::SetWindowTitle(const char* title) {
  if (mWindow) SetWindowTextA(mWindow, title ? title : "");
}

RECT IGfxWin::GetReducedWindowRect() const {
  RECT r{0, 0, 0, 0};
  if (!mWindow || !GetWindowRect(mWindow, &r)) return RECT{0, 0, 0, 0};
  r.right -= 6;
  r.bottom -= 23;
  return r;
}

namespace {

struct MainWindowSearch {
  DWORD processID;
  const char* className;
  HWND found;
};

// TRUE continues the enumeration and FALSE ends it at the first match. The process is compared
// first, because another program may use the same class name.
BOOL CALLBACK FindWindowOfClass(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<MainWindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->processID) return TRUE;
  // Longer names are cut to 127 characters. FindMainWindow stores the name through a buffer of the
  // same size, so cut names still match.
  char name[128] = {};
  GetClassNameA(window, name, sizeof(name));
  if (std::strcmp(name, search->className) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

// Tries the remembered window, then climbs from the parent window, then searches this process for
// the class name seen on an earlier climb.
HWND IGfxWin::FindMainWindow() {
  // A window destroyed since it was found is forgotten; so is a parent that is gone.
  if (mMainWindow && !IsWindow(mMainWindow)) mMainWindow = nullptr;
  if (mMainWindow) return mMainWindow;
  if (mParentWindow && IsWindow(mParentWindow)) {
    // GetParent also returns the owner of a popup, so the climb can go from a dialog to the window
    // that owns it.
    HWND top = mParentWindow;
    while (HWND parent = GetParent(top)) top = parent;
    char name[128] = {};
    GetClassNameA(top, name, sizeof(name));
    mMainWindow = top;
    // Kept for the time when the parent window is gone and only a search by class can find the
    // main window.
    mMainWindowClass.Set(name);
    return mMainWindow;
  }
  if (mMainWindowClass.GetLength() == 0) return nullptr;
  mProcessID = GetCurrentProcessId();
  MainWindowSearch search{mProcessID, mMainWindowClass.Get(), nullptr};
  EnumWindows(FindWindowOfClass, reinterpret_cast<LPARAM>(&search));
  // Null when nothing matched, in which case the next call searches again.
  mMainWindow = search.found;
  return mMainWindow;
}

IMouseInfo IGfxWin::GetMouseInfo(LPARAM lParam, WPARAM wParam) {
  const float s = GetTotalScale();
  IMouseInfo info;
  // Also moves the remembered mouse position, so a caller that needs the previous one must save it
  // before calling. The macro keeps the sign, since coordinates are negative when a captured mouse
  // is left of or above the window.
  info.x = mLastMouseX = float(GET_X_LPARAM(lParam)) / s;
  info.y = mLastMouseY = float(GET_Y_LPARAM(lParam)) / s;
  // The message flags cover the buttons, Shift and Control but not Alt, so Alt is read from the
  // keyboard.
  info.ms = IMouseModifiers(wParam & MK_LBUTTON, wParam & MK_RBUTTON, wParam & MK_SHIFT, wParam & MK_CONTROL,
                            GetAsyncKeyState(VK_MENU) & 0x8000);
  return info;
}

LRESULT IGfxWin::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Called for each message of this group, because it also refreshes the pen state.
  const bool pen = IsPenInput(message);
  // With multi-touch on, moves, presses and double clicks that Windows derives from a contact are
  // dropped here, as OnTouch reports the contact itself.
  const bool filtered = pen && MultiTouchEnabled();
  switch (message) {
    case WM_MOUSEMOVE: {
      if (filtered) return 0;
      // A move with only the middle button held also counts as hovering.
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON))) {
        IMouseInfo info = GetMouseInfo(lParam, wParam);
        if (OnMouseOver(info.x, info.y, info.ms)) {
          // Tracking ends once its message has been delivered, so it is requested again on each
          // hover move. Hover is asked for only when the control under the mouse changes.
          TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, mWindow, HOVER_DEFAULT};
          if (TooltipsEnabled() && GetMouseOverIdx() != mTooltipControl) {
            track.dwFlags = GetMouseOverIdx() >= 0 ? (TME_HOVER | TME_LEAVE) : TME_LEAVE;
            mTooltipControl = GetMouseOverIdx();
            HideTooltip();
          }
          TrackMouseEvent(&track);
        }
        return 0;
      }
      // A drag belongs to this window only while it holds the capture, so a press that began
      // elsewhere does not move a control.
      if (GetCapture() != mWindow || (GetControlInTextEntry() && !GetTextEntryControl())) return 0;
      // Saved first, because GetMouseInfo overwrites both values.
      const float oldX = mLastMouseX, oldY = mLastMouseY;
      IMouseInfo info = GetMouseInfo(lParam, wParam);
      info.dX = info.x - oldX;
      info.dY = info.y - oldY;
      // Windows can send a move although the mouse has not moved; such a message is not a drag
      // step.
      if (info.dX == 0.f && info.dY == 0.f) return 0;
      OnMouseDrag(IMouseInfoList{info});
      if (mCursorLocked) {
        // Putting the cursor back moves it; the hidden position itself stays.
        const float hiddenX = mHiddenCursorX, hiddenY = mHiddenCursorY;
        MoveMouseCursor(hiddenX, hiddenY);
        mHiddenCursorX = hiddenX;
        mHiddenCursorY = hiddenY;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (filtered) return 0;
      HideTooltip();
      // A press beside an open text entry only commits the text and does not reach the controls.
      if (mEntryWindow) {
        mEntryState = TextEntryState::Commit;
        return 0;
      }
      SetFocus(mWindow);
      // Capture keeps the moves and the release coming when the mouse leaves the window during a
      // drag.
      SetCapture(mWindow);
      OnMouseDown(IMouseInfoList{GetMouseInfo(lParam, wParam)});
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseCapture();
      OnMouseUp(IMouseInfoList{GetMouseInfo(lParam, wParam)});
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (filtered) return 0;
      IMouseInfo info = GetMouseInfo(lParam, wParam);
      // The second press of a double click arrives as this message instead of a button-down. The
      // capture is therefore taken here when the handler accepts it, so a drag can follow.
      if (OnMouseDoubleClick(info.x, info.y, info.ms)) SetCapture(mWindow);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (mEntryWindow) {
        mEntryState = TextEntryState::Cancel;
        return 0;
      }
      IMouseInfo info = GetMouseInfo(lParam, wParam);
      RECT r;
      GetWindowRect(mWindow, &r);
      const float s = GetTotalScale();
      // Integer division yields whole notches: 240 gives 2, and less than 120 gives 0.
      const float delta = float(GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      // Unlike the other mouse messages, the wheel reports screen coordinates, so the window's
      // corner is subtracted. At scale 2, x 500 with the window at 300 gives 250 - 150 = 100.
      OnMouseWheel(info.x - float(r.left) / s, info.y - float(r.top) / s, info.ms, delta);
      return 0;
    }
    case WM_MOUSEHOVER:
      if (mTooltipControl >= 0 && mTooltipControl < NControls()) {
        const char* tip = GetControl(mTooltipControl)->GetTooltip();
        ShowTooltip(tip ? tip : "");
        mTooltipShown = true;
      }
      return 0;
    case WM_MOUSELEAVE:
      HideTooltip();
      OnMouseOut();
      return 0;
    default:
      return 0;
  }
}

LRESULT IGfxWin::OnKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Key messages carry no mouse position, so the current one is fetched for the handlers.
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  BYTE keyboard[256] = {};
  GetKeyboardState(keyboard);
  WORD translated = 0;
  const int count = ToAscii(UINT(wParam), UINT((lParam >> 16) & 0xFF), keyboard, &translated, 0);
  // A count of 0 is a key without a character, such as an arrow, and goes on with empty text and
  // its key code. Dead keys give a negative count and some combinations two characters; both skip
  // the handlers.
  if (count == 0 || count == 1) {
    char text[2] = {count == 1 ? char(translated & 0xFF) : '\0', '\0'};
    IKeyPress key(text, int32_t(wParam), GetKeyState(VK_SHIFT) & 0x8000, GetKeyState(VK_CONTROL) & 0x8000,
                  GetKeyState(VK_MENU) & 0x8000);
    const float s = GetTotalScale();
    const bool handled = message == WM_KEYDOWN ? OnKeyDown(float(p.x) / s, float(p.y) / s, key)
                                               : OnKeyUp(float(p.x) / s, float(p.y) / s, key);
    if (handled) return 0;
  }
  // A key that nothing here handled goes to the top-level window, so the host's shortcuts still
  // work while the editor has the focus.
  SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void IGfxWin::OnDropFiles(WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  char path[1024] = {};
  // Only the first dropped file is taken, and its path is cut to 1023 bytes.
  DragQueryFileA(drop, 0, path, sizeof(path));
  POINT p{0, 0};
  // Has to be read before DragFinish frees the drop. The point is already in client pixels.
  DragQueryPoint(drop, &p);
  // The drop's memory belongs to the receiver, which frees it.
  DragFinish(drop);
  const float s = GetTotalScale();
  OnDrop(path, float(p.x) / s, float(p.y) / s);
}

void IGfxWin::OnTouch(WPARAM wParam, LPARAM lParam) {
  const UINT count = LOWORD(wParam);
  HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  if (count == 0) return;
  std::vector<TOUCHINPUT> inputs(count);
  if (!GetTouchInputInfo(handle, count, inputs.data(), int(sizeof(TOUCHINPUT)))) {
    CloseTouchInputHandle(handle);
    return;
  }
  const float s = GetTotalScale();
  IMouseInfoList downs, ups, moves;
  for (const TOUCHINPUT& input : inputs) {
    // Touch positions are hundredths of a screen pixel: 12345 becomes 123.
    POINT p{input.x / 100, input.y / 100};
    ScreenToClient(mWindow, &p);
    IMouseInfo info;
    info.x = float(p.x) / s;
    info.y = float(p.y) / s;
    info.ms.touchID = int64_t(input.dwID);
    // The contact size is filled in only when the mask says so; otherwise the radius is 0.
    info.ms.touchRadius = (input.dwMask & TOUCHINPUTMASKF_CONTACTAREA) ? float(input.cxContact) : 0.f;
    if (input.dwFlags & TOUCHEVENTF_DOWN) {
      downs.push_back(info);
      mTouchMap[info.ms.touchID] = info;
    } else if (input.dwFlags & TOUCHEVENTF_UP) {
      mTouchMap.erase(info.ms.touchID);
      ups.push_back(info);
    } else if (input.dwFlags & TOUCHEVENTF_MOVE) {
      // A move without a recorded press moves by nothing.
      auto it = mTouchMap.find(info.ms.touchID);
      if (it != mTouchMap.end()) {
        info.dX = info.x - it->second.x;
        info.dY = info.y - it->second.y;
      }
      mTouchMap[info.ms.touchID] = info;
      moves.push_back(info);
    }
  }
  if (!downs.empty()) {
    const DWORD now = DWORD(GetMessageTime());
    // A lone contact within the double-click time of the stored press is a double tap: stored
    // 1000, now 1300, limit 500. It does not store its own time, so a quick third tap is still
    // measured from the first.
    if (count == 1 && now < gLastSingleTouchDown + GetDoubleClickTime()) {
      OnMouseDoubleClick(downs[0].x, downs[0].y, downs[0].ms);
    } else {
      gLastSingleTouchDown = now;
      OnMouseDown(downs);
    }
  }
  // One message can mix presses, releases and moves of different fingers. They are sorted first
  // and then reported as one list per kind, in this order.
  if (!ups.empty()) OnMouseUp(ups);
  if (!moves.empty()) OnMouseDrag(moves);
  CloseTouchInputHandle(handle);
}

LRESULT IGfxWin::OnColorEdit(WPARAM wParam) {
  if (!mEntryWindow) return 0;
  HDC dc = reinterpret_cast<HDC>(wParam);
  const IColor& bg = mEntryStyle.mTextEntryBGColor;
  const IColor& fg = mEntryStyle.mTextEntryFGColor;
  SetBkColor(dc, RGB(bg.R, bg.G, bg.B));
  // The text background colour covers only the area behind the characters; the brush fills the
  // rest, so both get the same colour. The stock brush takes its colour from the device context,
  // so no brush has to be created or deleted.
  SetDCBrushColor(dc, RGB(bg.R, bg.G, bg.B));
  SetTextColor(dc, RGB(fg.R, fg.G, fg.B));
  SetBkMode(dc, OPAQUE);
  return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

}  // namespace gfx
}  // namespace plugfw
