// The Windows platform services of the graphics: the native text entry, native popup menus,
// the file, folder and colour dialogs, the clipboard, the cursor, tooltips, opening URLs,
// message boxes and showing a path in the file explorer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/TextConversion.h"
#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {
namespace {

// Connects the editor to Windows user-interface services, largely through blocking calls that
// return once the user has answered. Text is UTF-8 on the editor's side and is converted to UTF-16
// for the clipboard, the file dialog, URLs and the entry window. The native text entry does not
// block: CreatePlatformTextEntry opens and subclasses a child window, EditSubclassProc records the
// outcome in mEntryState, and DestroyEditWindow takes the window down. Popup menus depend on
// BuildMenu and FindMenuById numbering items in the same order.
constexpr int kEntryControlID = 99;
constexpr LONG_PTR kEntryMarker = 0xDEADF00B;
// Capacity of the buffer for the initial text, terminator included; what the user may type is
// limited separately by EM_LIMITTEXT.
constexpr int kEntryTextUnits = 2048;
constexpr int kURLUnits = 4096;
constexpr UINT kToolInfoSize = 64;
constexpr int kMaxTipWidth = 250;
constexpr int kMenuColumnLimit = 160;
// Counts the number prefix too: "01: " takes four characters and leaves 46 for the item's text.
constexpr int kMaxLabel = 50;

// Indexed by the integer value of the cursor shape, so the order of the entries matters.
const LPCSTR kCursors[] = {IDC_ARROW,  IDC_IBEAM,  IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,    IDC_SIZENESW,
                           IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,  IDC_HAND,    IDC_APPSTARTING, IDC_HELP};

// UTF-8 to UTF-16 and back, for the clipboard's Unicode text (16-bit units on every system).
std::u16string ToUtf16(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t c = *p;
    // The lead byte tells how many continuation bytes follow, and the next line strips its length
    // bits. For E2 82 AC, extra is 2 and c starts as 0x02, then becomes 0x82 and finally 0x20AC.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
    ++p;
    // Stops at the first byte that is not a continuation, the terminator included, so a sequence
    // cut short does not run past the end of the text.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
    // A sequence cut short, a value above the Unicode range or an encoded surrogate becomes the
    // replacement character.
    if (extra > 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D
      // and 0xDE00.
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

std::string FromUtf16(const char16_t* text, size_t maxUnits) {
  std::string out;
  // Ends at a zero unit or at maxUnits, so a block without a terminator is not read past its size.
  for (size_t i = 0; i < maxUnits && text[i]; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra increment skips the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form and is replaced.
      c = 0xFFFD;
    }
    // The value's size decides the byte count, from one to four; 0x20AC takes the three-byte
    // branch and gives E2 82 AC.
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The comparison is case-sensitive, so "FILE:" does not count as a file address here.
bool IsFileAddress(const char* url) { return std::strncmp(url, "file:", 5) == 0; }

// Characters a parameter's entry accepts.
bool AcceptsCharacter(const IParam& param, WPARAM ch) {
  const bool sign = ch == '+' || ch == '-';
  const bool digit = ch >= '0' && ch <= '9';
  // Judges one character at a time without looking at its position or at the text around it. The K
  // in either case allows entries such as "2.5k".
  switch (param.Type()) {
    case kTypeBool:
    case kTypeInt:
    case kTypeEnum:
      return sign || digit;
    case kTypeDouble:
      return sign || digit || ch == '.' || ch == 'K' || ch == 'k';
    default:
      return true;
  }
}

}  // namespace

// ---- Cursor ----

ECursorShape IGfxWin::SetMouseCursor(ECursorShape cursorType) {
  const int index = int(cursorType);
  // A shape outside the table shows the arrow, while the base class still receives the requested
  // value.
  const LPCSTR id = index >= 0 && index < int(sizeof(kCursors) / sizeof(kCursors[0])) ? kCursors[index] : IDC_ARROW;
  SetCursor(LoadCursorA(nullptr, id));
  return IGfx::SetMouseCursor(cursorType);
}

void IGfxWin::HideMouseCursor(bool hide, bool lock) {
  // ShowCursor keeps a counter, so a repeated hide or show must not reach it: one FALSE needs
  // exactly one TRUE.
  if (CursorIsHidden() == hide) return;
  if (hide) {
    mHiddenCursorX = mLastMouseX;
    mHiddenCursorY = mLastMouseY;
    ShowCursor(FALSE);
    SetCursorHidden(true);
    // Pen or touch input does not lock the cursor.
    mCursorLocked = lock && !mPenInput;
    return;
  }
  // Must come before the lock flag is cleared. A locked cursor returns to where it was hidden, or
  // to where MoveMouseCursor last put it.
  if (mCursorLocked) MoveMouseCursor(mHiddenCursorX, mHiddenCursorY);
  ShowCursor(TRUE);
  SetCursorHidden(false);
  mCursorLocked = false;
}

void IGfxWin::MoveMouseCursor(float x, float y) {
  if (mPenInput || !mWindow) return;
  const float s = GetTotalScale();
  // Editor units become window pixels: at scale 1.5, x = 10.3 gives 15.45 and rounds to pixel 15.
  POINT p{LONG(std::lround(x * s)), LONG(std::lround(y * s))};
  ClientToScreen(mWindow, &p);
  if (!SetCursorPos(p.x, p.y)) return;
  // Reads the position back because the system may have kept the cursor within the screen. The
  // stored values then describe the real pixel: 15 at scale 1.5 is stored as 10.
  GetCursorPos(&p);
  ScreenToClient(mWindow, &p);
  mLastMouseX = mHiddenCursorX = float(p.x) / s;
  mLastMouseY = mHiddenCursorY = float(p.y) / s;
}

// ---- Clipboard ----

bool IGfxWin::GetTextFromClipboard(TextBuffer& text) {
  // Cleared first, so a failure further down leaves an empty text and not the caller's old one.
  text.Set("");
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr)) return false;
  bool result = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const auto* units = static_cast<const char16_t*>(GlobalLock(data));
    if (units) {
      // GlobalSize is in bytes, so it is divided by the unit size to bound the read.
      const std::string utf8 = FromUtf16(units, GlobalSize(data) / sizeof(char16_t));
      text.Set(utf8.c_str());
      result = !utf8.empty();
      // The clipboard owns this block: it is unlocked here but must not be freed.
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

bool IGfxWin::SetTextInClipboard(const char* text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // A null or empty text still empties the clipboard, but the method then returns false.
  const bool any = text && *text;
  if (any) {
    const std::u16string units = ToUtf16(text);
    // Leaves room for the terminator that clipboard text needs: "ab" takes 3 units, or 6 bytes.
    const SIZE_T bytes = (units.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory ? GlobalLock(memory) : nullptr;
    if (!target) {
      if (memory) GlobalFree(memory);
      CloseClipboard();
      return false;
    }
    std::memcpy(target, units.c_str(), bytes);
    GlobalUnlock(memory);
    // Once this succeeds the system owns the block, which is why it is not freed afterwards.
    SetClipboardData(CF_UNICODETEXT, memory);
  }
  CloseClipboard();
  return any;
}

// ---- Tooltips ----

void IGfxWin::UpdateTooltips() {
  // Runs before the checks, so a repeated call replaces the tooltip window and a call with
  // tooltips disabled removes it.
  DestroyTooltipWindow();
  if (!mWindow || !TooltipsEnabled()) return;
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
  if (InitCommonControlsEx(&init)) {
    mTooltipWindow = CreateWindowExA(0, "tooltips_class32", nullptr,
                                     WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mWindow, nullptr,
                                     static_cast<HINSTANCE>(mModule), nullptr);
  }
  if (!mTooltipWindow) {
    EnableTooltips(false);
    return;
  }
  SetWindowPos(mTooltipWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  TTTOOLINFOA tool{};
  tool.cbSize = kToolInfoSize;
  // TTF_IDISHWND says that uId is a window handle. TTF_SUBCLASS lets the tooltip control watch
  // that window's mouse messages itself, so none need to be relayed.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = mWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
  SendMessageA(mTooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  // Setting a maximum width also makes long tips wrap onto several lines.
  SendMessageA(mTooltipWindow, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

void IGfxWin::ShowTooltip(const char* text) {
  if (!mTooltipWindow) return;
  TTTOOLINFOA tool{};
  tool.cbSize = kToolInfoSize;
  // The hwnd and uId pair identifies the tool and must equal the pair registered in
  // UpdateTooltips.
  tool.hwnd = mWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
  tool.lpszText = const_cast<LPSTR>(text);
  SendMessageA(mTooltipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void IGfxWin::HideTooltip() {
  // EditSubclassProc calls this for each message of the entry window, so the flag saves a needless
  // update.
  if (!mTooltipShown) return;
  ShowTooltip(nullptr);
  mTooltipShown = false;
}

// ---- Message boxes, URLs, the explorer ----

int IGfxWin::ShowMessageBox(const char* text, const char* caption, int buttons,
                            IMsgBoxCompletionHandlerFunc completion) {
  // Capture held from a mouse press would otherwise outlast the box, which takes over the mouse.
  ReleaseCapture();
  const int result = MessageBoxA(mWindow, text, caption, UINT(buttons) | MB_TASKMODAL);
  // Runs before the method returns, so a caller gets the result both ways and should act on just
  // one.
  if (completion) completion(result);
  return result;
}

bool IGfxWin::OpenURL(const char* url, const char* windowTitle, const char* confirmText, const char* errorText) {
  if (!url) return false;
  // Refusing the confirmation returns at once, without the error text.
  if (confirmText && MessageBoxA(mWindow, confirmText, windowTitle, MB_YESNO) != IDYES) return false;
  // Files open without a connection; only web addresses need one.
  DWORD flags = 0;
  const bool reachable = IsFileAddress(url) || InternetGetConnectedState(&flags, 0);
  if (reachable) {
    std::vector<wchar_t> wide(kURLUnits);
    // A conversion result of zero is accepted for an empty address and otherwise counts as a
    // failure.
    if (Utf8ToWide(wide.data(), url, kURLUnits) > 0 || !*url) {
      HINSTANCE result = ShellExecuteW(mWindow, L"open", wide.data(), nullptr, nullptr, SW_SHOWNORMAL);
      // ShellExecuteW reports success with a value above 32; smaller values are error codes.
      if (reinterpret_cast<INT_PTR>(result) > 32) return true;
    }
  }
  if (errorText) MessageBoxA(mWindow, errorText, windowTitle, MB_OK);
  return false;
}

// Reports whether the explorer was started.
bool IGfxWin::RevealPathInExplorer(const char* path, bool select) {
  if (!path || !*path) return false;
  std::vector<wchar_t> folder(kURLUnits);
  const UINT length = GetSystemDirectoryW(folder.data(), kURLUnits);
  // The system folder becomes the working folder; if it cannot be read, null is passed and the
  // current one applies.
  std::wstring workingFolder = length ? std::wstring(folder.data(), length) + L"\\" : std::wstring();
  std::string parameters = std::string(select ? "/select," : "") + "\"" + path + "\\\"";
  std::vector<wchar_t> wide(kURLUnits);
  Utf8ToWide(wide.data(), parameters.c_str(), kURLUnits);
  HINSTANCE result = ShellExecuteW(nullptr, L"open", L"explorer.exe", wide.data(),
                                   workingFolder.empty() ? nullptr : workingFolder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// ---- Native text entry ----

void IGfxWin::CreatePlatformTextEntry(int paramIdx, const ITextStyle& text, const IRect& bounds, int length,
                                      const char* str) {
  // One entry at a time: a call while another is open changes nothing.
  if (mEntryWindow || !mWindow) return;
  DWORD align = ES_CENTER;
  if (text.mAlign == kAlignNear) align = ES_LEFT;
  if (text.mAlign == kAlignFar) align = ES_RIGHT;
  // ES_MULTILINE is needed because single-line edit controls ignore EM_SETRECT, used below to
  // centre the text vertically. It also makes Enter insert a line, which EditSubclassProc
  // prevents.
  const DWORD style = align | ES_MULTILINE | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  const float s = GetTotalScale();
  std::vector<wchar_t> initial(kEntryTextUnits);
  Utf8ToWide(initial.data(), str ? str : "", kEntryTextUnits);
  mEntryWindow = CreateWindowExW(0, L"EDIT", initial.data(), style, int(bounds.L * s), int(bounds.T * s),
                                 int(bounds.W() * s + 1), int(bounds.H() * s + 1), mWindow,
                                 reinterpret_cast<HMENU>(INT_PTR(kEntryControlID)), static_cast<HINSTANCE>(mModule),
                                 nullptr);
  if (!mEntryWindow) return;
  {
    ResourceCache<FontHandle>::Accessor lock(FontHandleCache());
    // If the font was not cached, mEntryFont stays null and WM_SETFONT selects the system font.
    if (FontHandle* cached = FontHandleCache().Find(text.mFont, 1.)) {
      LOGFONTA record{};
      if (GetObjectA(cached->Get(), sizeof(LOGFONTA), &record)) {
        // The cached height is replaced by the text size in pixels: size 14 at scale 1.5 gives 21.
        record.lfHeight = LONG(s * text.mSize);
        mEntryFont = CreateFontIndirectA(&record);
      }
    }
  }
  IGEditorDelegate* delegate = GetDelegate();
  // An index outside the parameter range leaves this null, which turns off the character filter in
  // EditSubclassProc.
  mEntryParam = paramIdx >= 0 && paramIdx < delegate->NParams() ? delegate->GetParam(paramIdx) : nullptr;
  mEntryStyle = text;
  mEntryBounds = bounds;
  SendMessageW(mEntryWindow, EM_LIMITTEXT, WPARAM(length), 0);
  SendMessageW(mEntryWindow, WM_SETFONT, reinterpret_cast<WPARAM>(mEntryFont), 0);
  // Selects the whole text, so that typing replaces it.
  SendMessageW(mEntryWindow, EM_SETSEL, 0, -1);
  if (text.mVAlign == kVAlignMiddle) {
    // The top margin is half the spare height: bounds 30 high with text size 14 at scale 1 start
    // the text at 8.
    RECT r{0, LONG((bounds.H() * s - s * text.mSize) * 0.5f), LONG(bounds.W() * s) + 1, LONG(bounds.H() * s) + 1};
    SendMessageW(mEntryWindow, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
  }
  SetFocus(mEntryWindow);
  // Done after the setup messages and the focus change, which therefore go to the edit control's
  // own procedure. That procedure is kept, both for forwarding and for restoring in
  // DestroyEditWindow.
  mEntryProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(mEntryWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclassProc)));
  SetWindowLongPtrA(mEntryWindow, GWLP_USERDATA, kEntryMarker);
}

// Finds the graphics object through the parent window's user data. Commit and cancel are only
// recorded in mEntryState, so the window is not destroyed in the middle of its own message.
LRESULT CALLBACK IGfxWin::EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<IGfxWin*>(GetWindowLongPtrA(GetParent(window), GWLP_USERDATA));
  // DestroyEditWindow clears mEntryWindow first, so a message arriving during the teardown gets
  // default handling.
  if (!self || window != self->mEntryWindow) return DefWindowProcA(window, message, wParam, lParam);
  self->HideTooltip();
  switch (message) {
    case WM_SETFOCUS:
      self->mEntryState = TextEntryState::Focused;
      break;
    case WM_KILLFOCUS:
      self->mEntryState = TextEntryState::Commit;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProcA(self->mEntryProc, window, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Claims Enter for the entry; in a dialog it would otherwise press the default button.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        self->mEntryState = TextEntryState::Commit;
        // Returning here keeps the key from the edit control.
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        self->mEntryState = TextEntryState::Cancel;
        return 0;
      }
      break;
    case WM_CHAR:
      // Backspace arrives as a character too and has to pass the filter, or numeric entries could
      // not be corrected.
      if (self->mEntryParam && wParam != VK_BACK && !AcceptsCharacter(*self->mEntryParam, wParam)) return 0;
      break;
    case WM_COMMAND:
      // A high word of 1 marks a command that comes from an accelerator key.
      if (HIWORD(wParam) == 1) {
        self->mEntryState = TextEntryState::Commit;
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcA(self->mEntryProc, window, message, wParam, lParam);
}

void IGfxWin::DestroyEditWindow() {
  if (!mEntryWindow) return;
  // Restored before the window is destroyed, so the resulting loss of focus does not reach
  // EditSubclassProc and turn a cancel into a commit.
  SetWindowLongPtrA(mEntryWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mEntryProc));
  HWND entry = mEntryWindow;
  mEntryWindow = nullptr;
  DestroyWindow(entry);
  mEntryProc = nullptr;
  // Deleted after the window, which draws with this font until it is gone.
  if (mEntryFont) DeleteObject(mEntryFont);
  mEntryFont = nullptr;
}

// ---- Native popup menus ----

HMENU IGfxWin::BuildMenu(IPopupMenu& menu, int& nextID) {
  HMENU handle = ::CreatePopupMenu();
  if (!handle) return nullptr;
  const int n = menu.NItems();
  const int firstID = nextID;
  // Reserves ids for the whole menu before a submenu is built, with separators and submenu items
  // included. With three items, the second opening a submenu of two, the menu takes 0 to 2 and the
  // submenu 3 and 4.
  nextID += n;
  for (int i = 0; i < n; ++i) {
    IPopupMenu::Item* item = menu.GetItem(i);
    // Separators count as well, so the number after a separator skips one.
    const int position = i + 1;
    if (item->GetIsSeparator()) {
      AppendMenuA(handle, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    char label[kMaxLabel + 1] = {};
    const char* text = item->GetText();
    switch (menu.GetPrefix()) {
      case IPopupMenu::kPrefixOneDigit: std::snprintf(label, sizeof(label), "%1d: %s", position, text); break;
      case IPopupMenu::kPrefixTwoDigits: std::snprintf(label, sizeof(label), "%02d: %s", position, text); break;
      case IPopupMenu::kPrefixThreeDigits: std::snprintf(label, sizeof(label), "%03d: %s", position, text); break;
      default: break;
    }
    std::string escaped;
    // A single ampersand would be read as a shortcut mark, so it is doubled. The label stays empty
    // when no prefix applies, and the full item text is used instead.
    for (const char* c = label[0] ? label : text; *c; ++c) escaped += *c == '&' ? std::string("&&") : std::string(1, *c);
    UINT flags = MF_STRING;
    const int perColumn = menu.GetItemsPerColumn();
    // With 10 items per column, breaks fall at positions 11, 21 and so on. Menus of 160 items or
    // more ignore the column setting.
    if (n < kMenuColumnLimit && perColumn > 0 && position != 1 && (position - 1) % perColumn == 0) flags |= MF_MENUBARBREAK;
    if (item->GetFlags() & 1) flags |= MF_GRAYED;
    if (item->GetFlags() & 2) flags |= MF_DISABLED;
    if (item->GetFlags() & 4) flags |= MF_CHECKED;
    if (IPopupMenu* submenu = item->GetSubmenu()) {
      if (HMENU sub = BuildMenu(*submenu, nextID))
        AppendMenuA(handle, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), escaped.c_str());
    } else {
      AppendMenuA(handle, flags, UINT_PTR(firstID + i), escaped.c_str());
    }
  }
  return handle;
}

// Repeats BuildMenu's numbering, so the two must visit submenus in the same order. With ids 0 to 2
// in the menu and 3 to 4 in its submenu, id 4 fails the first test, then gives index 4 - 3 = 1 in
// the submenu.
IPopupMenu* IGfxWin::FindMenuById(int id, int& itemIndex, int& offset, IPopupMenu& menu) {
  const int first = offset;
  offset += menu.NItems();
  if (id < offset) {
    itemIndex = id - first;
    return &menu;
  }
  for (int i = 0; i < menu.NItems(); ++i) {
    if (IPopupMenu* submenu = menu.GetItem(i)->GetSubmenu()) {
      if (IPopupMenu* found = FindMenuById(id, itemIndex, offset, *submenu)) return found;
    }
  }
  return nullptr;
}

IPopupMenu* IGfxWin::CreatePlatformPopupMenu(IPopupMenu& menu, const IRect& bounds, bool& isAsync) {
  isAsync = false;
  if (!mWindow) return nullptr;
  int nextID = 0;
  HMENU handle = BuildMenu(menu, nextID);
  if (!handle) return nullptr;
  const float s = GetTotalScale();
  // The menu opens at the lower left corner of the bounds.
  POINT anchor{LONG(s * bounds.L), LONG(s * bounds.B)};
  ClientToScreen(mWindow, &anchor);
  IPopupMenu* chosen = nullptr;
  if (TrackPopupMenu(handle, TPM_LEFTBUTTON, anchor.x, anchor.y, 0, mWindow, nullptr)) {
    MSG msg;
    // The choice is posted to the window as WM_COMMAND and removed here, before the window
    // procedure can see it. When the menu is dismissed there is no such message, and null is
    // returned.
    if (PeekMessageA(&msg, mWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE) && HIWORD(msg.wParam) == 0) {
      int itemIndex = -1, offset = 0;
      chosen = FindMenuById(LOWORD(msg.wParam), itemIndex, offset, menu);
      if (chosen) {
        // Set before the function runs, so that it can read the chosen item.
        chosen->SetChosenItemIdx(itemIndex);
        chosen->ExecFunction();
      }
    }
  }
  // Destroys the submenus attached to it as well.
  DestroyMenu(handle);
  // Truncates after the draw scale, then applies the screen scale: width 333 at draw scale 1.5
  // gives 499, and 998 at screen scale 2.
  RECT all{0, 0, LONG(float(int(float(Width()) * GetDrawScale())) * GetScreenScale()),
           LONG(float(int(float(Height()) * GetDrawScale())) * GetScreenScale())};
  InvalidateRect(mWindow, &all, FALSE);
  return chosen;
}

// ---- Dialogs ----

namespace {

constexpr int kPathUnits = 260;
// One less than the zero-filled buffer, so the last unit stays a terminator.
constexpr int kFileBufferUnits = 259;
constexpr size_t kMaxFilterPattern = 255;
constexpr size_t kMaxDefaultExtension = 15;

// "*.a;*.b" from "a b"; extensions that would not fit whole are left out.
std::string FilterPattern(const char* extensions) {
  std::string pattern;
  std::string list = extensions;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    // Leading or repeated spaces give an empty part, which is skipped.
    if (end > start) {
      std::string part = (pattern.empty() ? "*." : ";*.") + list.substr(start, end - start);
      // Ends the list at the first extension that does not fit; shorter ones after it are dropped
      // too.
      if (pattern.size() + part.size() > kMaxFilterPattern) break;
      pattern += part;
    }
    start = end + 1;
  }
  return pattern;
}

// Skips leading spaces, so " wav aif" gives "wav". An extension above 15 characters gives an empty
// result instead of a cut one, and the dialog then gets no default.
std::string FirstExtension(const char* extensions) {
  std::string list = extensions;
  const size_t begin = list.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  const size_t end = list.find(' ', begin);
  const std::string first = list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  return first.size() > kMaxDefaultExtension ? std::string() : first;
}

// Text with a terminator after each part and one more at the end.
std::vector<wchar_t> DoubleTerminated(const std::string& first, const std::string& second) {
  // The 3 covers two terminators and the closing one. Byte counts suffice as sizes, because UTF-8
  // text does not need more UTF-16 units than it has bytes.
  std::vector<wchar_t> out(first.size() + second.size() + 3, 0);
  Utf8ToWide(out.data(), first.c_str(), int(first.size() + 1));
  // Measured after conversion, since non-ASCII text has fewer units than bytes and the second part
  // must start right behind the first terminator.
  const size_t firstUnits = std::wcslen(out.data());
  Utf8ToWide(out.data() + firstUnits + 1, second.c_str(), int(second.size() + 1));
  return out;
}

UINT_PTR CALLBACK ColorDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto* chooser = reinterpret_cast<const CHOOSECOLORA*>(lParam);
  // The title travels from PromptForColor in lCustData; without one, the hook leaves the dialog as
  // it is.
  const char* title = chooser ? reinterpret_cast<const char*>(chooser->lCustData) : nullptr;
  if (!title) return 0;
  SetWindowTextA(dialog, title);
  static const UINT setColorMessage = RegisterWindowMessageA("commdlg_SetRGBColor");
  SendMessageA(dialog, setColorMessage, 0, LPARAM(chooser->rgbResult));
  return 0;
}

// The custom colours of the colour dialog, kept between dialogs for the process.
COLORREF* CustomColors() {
  // The colour dialog reads and writes sixteen entries through this pointer, so the array must
  // keep that size and outlive the call.
  static COLORREF colors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  return colors;
}

}  // namespace

void IGfxWin::PromptForFile(TextBuffer& fileName, TextBuffer& path, int action, const char* extensions) {
  if (!mWindow) {
    fileName.Set("");
    return;
  }
  std::vector<wchar_t> file(kPathUnits, 0);
  std::vector<wchar_t> folder(kPathUnits, 0);
  if (fileName.GetLength() > 0) Utf8ToWide(file.data(), fileName.Get(), kPathUnits);
  Utf8ToWide(folder.data(), path.Get(), kPathUnits);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(OPENFILENAMEW);
  dialog.hwndOwner = mWindow;
  // Works both ways: it offers the current name and receives the chosen path.
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kFileBufferUnits;
  dialog.lpstrInitialDir = folder.data();
  // Declared outside the block that fills them because the dialog structure points into both until
  // the dialog closes.
  std::vector<wchar_t> filter;
  std::vector<wchar_t> defaultExtension(kMaxDefaultExtension + 1, 0);
  if (extensions && *extensions) {
    const std::string pattern = FilterPattern(extensions);
    if (!pattern.empty()) {
      // The filter is a list of pairs, a visible label and a pattern; the pattern serves as both.
      filter = DoubleTerminated(pattern, pattern);
      dialog.lpstrFilter = filter.data();
    }
    const std::string first = FirstExtension(extensions);
    if (!first.empty()) {
      Utf8ToWide(defaultExtension.data(), first.c_str(), int(defaultExtension.size()));
      dialog.lpstrDefExt = defaultExtension.data();
    }
  }
  BOOL chosen = FALSE;
  // An action of 1 asks for a file to save and confirms overwriting; other values ask for an
  // existing file to open.
  if (action == 1) {
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    chosen = GetSaveFileNameW(&dialog);
  } else {
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    chosen = GetOpenFileNameW(&dialog);
  }
  if (chosen) {
    TextBuffer chosenPath;
    WideToUtf8(chosenPath, file.data());
    char drive[kPathUnits] = {};
    char directory[kPathUnits] = {};
    if (_splitpath_s(chosenPath.Get(), drive, sizeof(drive), directory, sizeof(directory), nullptr, 0, nullptr,
                     0) == 0) {
      path.Set(drive);
      path.Append(directory);
    }
    fileName.Set(chosenPath.Get());
  } else {
    // Cancelled, or no dialog could be shown: nothing was chosen.
    fileName.Set("");
  }
  ReleaseMouseCapture();
}

void IGfxWin::PromptForDirectory(TextBuffer& path) {
  // The new dialog style needs OLE initialised on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  BROWSEINFOA info{};
  info.hwndOwner = mWindow;
  info.lpszTitle = "Choose a Directory";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (list) {
    char folder[MAX_PATH] = {};
    // A chosen item without a file system path leaves path unchanged.
    if (SHGetPathFromIDListA(list, folder)) {
      const char separator[2] = {platform::kPathSeparator, 0};
      path.Set(folder);
      path.Append(separator);
    }
    // The shell allocated the list and leaves the caller to free it.
    CoTaskMemFree(list);
  } else {
    path.Set("");
  }
  ReleaseMouseCapture();
  // Only an initialisation that succeeded is balanced.
  if (ole == S_OK || ole == S_FALSE) OleUninitialize();
}

bool IGfxWin::PromptForColor(IColor& color, const char* title, IColorPickerHandlerFunc completion) {
  ReleaseMouseCapture();
  if (!mWindow) return false;
  CHOOSECOLORA chooser{};
  chooser.lStructSize = sizeof(CHOOSECOLORA);
  chooser.hwndOwner = mWindow;
  // The dialog works on red, green and blue alone, so the colour's other data is not touched.
  chooser.rgbResult = RGB(color.R, color.G, color.B);
  chooser.lpCustColors = CustomColors();
  chooser.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
  chooser.lCustData = reinterpret_cast<LPARAM>(title);
  chooser.lpfnHook = ColorDialogHook;
  // Cancelling leaves the colour as it was and does not call the completion function.
  if (!ChooseColorA(&chooser)) return false;
  color.R = GetRValue(chooser.rgbResult);
  color.G = GetGValue(chooser.rgbResult);
  color.B = GetBValue(chooser.rgbResult);
  if (completion) completion(color);
  return true;
}

}  // namespace gfx
}  // namespace plugfw
