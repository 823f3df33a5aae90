// What the system serves beside windows: clipboard and global memory, the things a person
// answers (boxes, menus, the shell), network state, common controls (tooltips), the "EDIT"
// class, run-time lookups (GetDpiForWindow, the vertical-blank functions), the version check,
// and the test hooks for settings, scripts and the log.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <sstream>
#include <thread>

#include "clock.h"
#include "errors.h"
#include "gdi_objects.h"
#include "state.h"
#include "threads.h"
#include "utf8.h"
#include "window_system.h"

using namespace standin::detail;

namespace {

// Runs the body with the process lock held throughout and returns its result. The mutex is not
// recursive, so a body must not call anything that goes through Locked again; work needed inside
// one uses helpers that expect the lock, such as PostLocked and DestroyMenuLocked.
template <typename Body>
auto Locked(Body body) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return body(state, Windows());
}

// Null gives an empty string, so optional arguments can go straight into a log line.
std::string Narrow(LPCWSTR text) {
  std::string out;
  if (text) WideToUtf8Strict(text, &out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- global memory, clipboard

HGLOBAL GlobalAlloc(UINT, SIZE_T size) {
  return Locked([&](ProcessState& state, WindowSystem& ws) -> HGLOBAL {
    DWORD error = 0;
    // The fault is checked before a handle is drawn, so a failed call leaves no block behind.
    if (state.faults.Take("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, &error)) return SetLastError(error), nullptr;
    // Memory blocks, menus and clipboard copies draw from this one counter, so their handles do
    // not collide.
    const uintptr_t handle = ws.nextInputHandle += 4;
    // At least one byte is kept so that GlobalLock has a real address to return; a request for 0
    // bytes therefore reports a size of 1. The bytes are zeroed whatever the flags.
    ws.globals[handle].assign(std::max<SIZE_T>(size, 1), 0);
    return reinterpret_cast<HGLOBAL>(handle);
  });
}

LPVOID GlobalLock(HGLOBAL memory) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> LPVOID {
    auto it = ws.globals.find(reinterpret_cast<uintptr_t>(memory));
    if (it == ws.globals.end()) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    // The address is that of the block itself and is used after the lock is released, so it is
    // good only while the block exists.
    return it->second.data();
  });
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }  // no lock count left, as Windows reports it

HGLOBAL GlobalFree(HGLOBAL memory) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> HGLOBAL {
    // Null means success; an unknown handle is handed back to show that it was not freed.
    return ws.globals.erase(reinterpret_cast<uintptr_t>(memory)) ? nullptr : memory;
  });
}

SIZE_T GlobalSize(HGLOBAL memory) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> SIZE_T {
    auto it = ws.globals.find(reinterpret_cast<uintptr_t>(memory));
    return it == ws.globals.end() ? 0 : it->second.size();
  });
}

BOOL OpenClipboard(HWND) {
  return Locked([&](ProcessState& state, WindowSystem& ws) {
    DWORD error = 0;
    if (state.faults.Take("OpenClipboard", ERROR_ACCESS_DENIED, &error)) return FailWith(error);
    // The thread that has the clipboard open may open it again; any other thread is refused until
    // it is closed.
    if (ws.clipboardOpen && ws.clipboardThread != CurrentThreadId()) return FailWith(ERROR_ACCESS_DENIED);
    ws.clipboardOpen = true;
    ws.clipboardThread = CurrentThreadId();
    return TRUE;
  });
}

BOOL CloseClipboard(void) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    // Both parts are tested because closing clears only the flag and leaves the last thread's id
    // in place.
    if (!ws.clipboardOpen || ws.clipboardThread != CurrentThreadId()) return FailWith(ERROR_CLIPBOARD_NOT_OPEN);
    ws.clipboardOpen = false;
    return TRUE;
  });
}

BOOL EmptyClipboard(void) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    if (!ws.clipboardOpen || ws.clipboardThread != CurrentThreadId()) return FailWith(ERROR_CLIPBOARD_NOT_OPEN);
    ws.clipboard.clear();
    return TRUE;
  });
}

BOOL IsClipboardFormatAvailable(UINT format) {
  // Needs no open clipboard, unlike reading or writing the data.
  return Locked([&](ProcessState&, WindowSystem& ws) { return ws.clipboard.count(format) ? TRUE : FALSE; });
}

// The clipboard keeps its own copy of the bytes; GetClipboardData hands out a handle to them
// that the clipboard owns.
HANDLE GetClipboardData(UINT format) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> HANDLE {
    if (!ws.clipboardOpen || ws.clipboardThread != CurrentThreadId())
      return SetLastError(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
    auto it = ws.clipboard.find(format);
    // A missing format gives null without setting an error, unlike a clipboard that is not open.
    if (it == ws.clipboard.end()) return nullptr;
    const uintptr_t handle = ws.nextInputHandle += 4;
    // Each call stores another copy under a new handle, so writing through that handle does not
    // change the clipboard.
    ws.globals[handle] = it->second;
    return reinterpret_cast<HANDLE>(handle);
  });
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> HANDLE {
    if (!ws.clipboardOpen || ws.clipboardThread != CurrentThreadId())
      return SetLastError(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
    auto it = ws.globals.find(reinterpret_cast<uintptr_t>(data));
    if (it == ws.globals.end()) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    ws.clipboard[format] = std::move(it->second);  // the system takes the memory
    // From here the handle is dead to GlobalLock and GlobalFree. On the failures above the block
    // is untouched and still the caller's.
    ws.globals.erase(it);
    return data;
  });
}

// ---------------------------------------------------------------- what a person answers

namespace {

bool ButtonOfSet(UINT type, int answer) {
  // The low four bits hold the button set and the mask drops the icon bits: MB_YESNO with an error
  // icon is 0x14, and 0x14 & 0xF is 4, MB_YESNO. A set not listed here accepts no answer.
  switch (type & 0xF) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    default: return false;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    Answer answer;
    int result = 0;
    // The answer is taken before it is checked against the buttons, and one the box could not give
    // leaves the result 0. A box of type 4 answered with IDYES (6) is logged as 4 << 16 | 6 =
    // 262150.
    if (ws.TakeAnswer(standin::Script::MessageBox, &answer) && ButtonOfSet(type, answer.value)) result = answer.value;
    std::ostringstream detail;
    detail << (caption ? caption : "") << "|owner=" << (owner ? "window" : "none");
    // value: the box type in the high 16 bits, the answer (0: unanswered) in the low.
    ws.log.push_back(standin::Event{"MessageBox", text ? text : "", detail.str(), long(type) << 16 | result});
    return result;
  });
}

HMENU CreatePopupMenu(void) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    const uintptr_t handle = ws.nextInputHandle += 4;
    // Indexing creates the empty item list, which is what makes the handle known to the other menu
    // calls.
    ws.menus[handle];
    return reinterpret_cast<HMENU>(handle);
  });
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    auto it = ws.menus.find(reinterpret_cast<uintptr_t>(menu));
    if (it == ws.menus.end()) return FailWith(ERROR_INVALID_HANDLE);
    // The id is kept as given: a command number or, with MF_POPUP, the handle of the submenu,
    // which the functions below follow. Separators drop their text, so the pointer passed with one
    // is not read as a string.
    it->second.push_back(MenuItem{flags, id, (flags & MF_SEPARATOR) || !text ? "" : text});
    return TRUE;
  });
}

namespace {

void DestroyMenuLocked(WindowSystem& ws, uintptr_t menu) {
  auto it = ws.menus.find(menu);
  if (it == ws.menus.end()) return;
  // The items are moved out and the menu erased before descending, because the recursion erases
  // from the same map. A menu reachable from itself is then no longer found, which ends the
  // recursion.
  std::vector<MenuItem> items = std::move(it->second);
  ws.menus.erase(it);
  for (const MenuItem& item : items) {
    if (item.flags & MF_POPUP) DestroyMenuLocked(ws, item.id);
  }
}

// Writes the tree as one line, marking checked items with * and disabled ones with ~. A checked
// "Wrap" with id 7, a separator and a submenu "File" holding a greyed "Open" with id 3 give
// "[Wrap*#7;-;File[Open~#3]]".
void DescribeMenu(const WindowSystem& ws, uintptr_t menu, std::string& out) {
  auto it = ws.menus.find(menu);
  if (it == ws.menus.end()) return;
  out += "[";
  bool first = true;
  for (const MenuItem& item : it->second) {
    if (!first) out += ";";
    first = false;
    if (item.flags & MF_SEPARATOR) {
      out += "-";
      continue;
    }
    out += item.text;
    if (item.flags & MF_CHECKED) out += "*";
    if (item.flags & (MF_GRAYED | MF_DISABLED)) out += "~";
    if (item.flags & MF_MENUBARBREAK) out += "|";
    if (item.flags & MF_POPUP) {
      DescribeMenu(ws, item.id, out);
    } else {
      out += "#" + std::to_string(item.id);
    }
  }
  out += "]";
}

// The chosen command item: by id anywhere in the tree, or by a label path "Sub/Item".
const MenuItem* FindItem(const WindowSystem& ws, uintptr_t menu, const Answer& answer, const std::string& path) {
  auto it = ws.menus.find(menu);
  if (it == ws.menus.end()) return nullptr;
  // An empty answer text selects the search by id. Otherwise each level uses up one label:
  // "File/Open" matches the submenu "File" here and goes on inside it with "Open".
  const size_t slash = path.find('/');
  for (const MenuItem& item : it->second) {
    if (item.flags & MF_SEPARATOR) continue;
    if (item.flags & MF_POPUP) {
      if (answer.text.empty()) {
        // By id, a miss in this submenu goes on to the next item.
        if (const MenuItem* found = FindItem(ws, item.id, answer, path)) return found;
      } else if (slash != std::string::npos && item.text == path.substr(0, slash)) {
        // By path, the first submenu with the label decides, even when nothing is found in it.
        return FindItem(ws, item.id, answer, path.substr(slash + 1));
      }
      continue;
    }
    // A path that still has a slash names something deeper, so no command on this level can match
    // it.
    if (answer.text.empty() ? item.id == UINT_PTR(answer.value) : (slash == std::string::npos && item.text == path))
      return &item;
  }
  return nullptr;
}

}  // namespace

BOOL DestroyMenu(HMENU menu) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    // Checked here because DestroyMenuLocked passes over unknown handles silently, as it must for
    // submenus already gone.
    if (!ws.menus.count(reinterpret_cast<uintptr_t>(menu))) return FailWith(ERROR_INVALID_HANDLE);
    DestroyMenuLocked(ws, reinterpret_cast<uintptr_t>(menu));
    return TRUE;
  });
}

// Answers at once: a scripted item posts WM_COMMAND to the owner; a scripted dismissal posts
// nothing; unscripted, or an answer naming no enabled item, the call fails.
BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*) {
  return Locked([&](ProcessState& state, WindowSystem& ws) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(menu);
    if (!ws.menus.count(key)) return FailWith(ERROR_INVALID_HANDLE);
    Window* w = ws.Find(owner);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    standin::Event event{"Menu", "", std::to_string(x) + "," + std::to_string(y), 0};
    // Described before an answer is taken, so the log shows the whole menu even when nothing is
    // chosen; the event's value then stays 0.
    DescribeMenu(ws, key, event.text);
    Answer answer;
    BOOL result = FALSE;
    if (ws.TakeAnswer(standin::Script::Menu, &answer)) {
      if (answer.cancel) {
        result = TRUE;
      } else if (const MenuItem* item = FindItem(ws, key, answer, answer.text)) {
        // A greyed or disabled item cannot be picked by a person either, so choosing one posts
        // nothing and the call fails.
        if (!(item->flags & (MF_GRAYED | MF_DISABLED))) {
          // The lock is already held, so the message goes through PostLocked.
          PostLocked(state, *w, WM_COMMAND, MAKEWPARAM(item->id, 0), 0, 0);
          event.value = long(item->id);
          result = TRUE;
        }
      }
    }
    if (!result) SetLastError(ERROR_INVALID_PARAMETER);
    ws.log.push_back(event);
    return result;
  });
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, int) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    Answer answer;
    // By the Win32 convention values above 32 mean success, so a script chooses the outcome by its
    // number, and without a script the call fails with SE_ERR_NOASSOC.
    const int result = ws.TakeAnswer(standin::Script::ShellExecute, &answer) ? answer.value : SE_ERR_NOASSOC;
    ws.log.push_back(standin::Event{"ShellExecute", Narrow(file),
                                    Narrow(verb) + "|" + Narrow(parameters) + "|" + Narrow(folder), result});
    // The number itself is returned as the handle; it points to nothing and is only to be
    // compared.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result));
  });
}

BOOL InternetGetConnectedState(LPDWORD flags, DWORD) {
  return Locked([&](ProcessState&, WindowSystem& ws) {
    if (flags) *flags = ws.internet ? INTERNET_CONNECTION_LAN : INTERNET_CONNECTION_OFFLINE;
    return ws.internet ? TRUE : FALSE;
  });
}

UINT GetSystemDirectoryW(LPWSTR, UINT) { return SetLastError(ERROR_NOT_SUPPORTED), 0; }

// ---------------------------------------------------------------- common controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // The size is checked before the lock and the fault, so a malformed request does not use up a
  // scripted fault.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  return Locked([&](ProcessState& state, WindowSystem& ws) {
    DWORD error = 0;
    if (state.faults.Take("InitCommonControlsEx", ERROR_NOT_ENOUGH_MEMORY, &error)) return FailWith(error);
    ws.commonControls = true;
    return TRUE;
  });
}

namespace standin::detail {

LRESULT CALLBACK TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ADDTOOLA:
    case TTM_UPDATETIPTEXTA: {
      const auto* tool = reinterpret_cast<const TTTOOLINFOA*>(lParam);
      // The size must match exactly before any other field is read, because it tells which layout
      // the caller filled in.
      if (!tool || tool->cbSize != sizeof(TTTOOLINFOA)) return FALSE;
      if (message == TTM_ADDTOOLA) return TRUE;
      std::string text = tool->lpszText ? tool->lpszText : "";
      Locked([&](ProcessState&, WindowSystem& ws) {
        Window* w = ws.Find(window);
        // Only a change is logged, so setting the same text again adds no event. The event's value
        // is 1 for a text and 0 when the tip is cleared.
        if (w && w->tipText != text) {
          w->tipText = text;
          ws.log.push_back(standin::Event{"Tooltip", text, "", text.empty() ? 0 : 1});
        }
        return 0;
      });
      return 0;
    }
    case TTM_SETMAXTIPWIDTH:
      // The reply is the previous width, where -1 stands for no limit.
      return -1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The built-in edit box: wide text, a selection, a limit; painting only asks the parent for
// its colours.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Finds the window and runs the body under the process lock, giving 0 if the window is gone.
  // Bodies may touch only the window's fields; sending a message from one could take the lock
  // twice.
  auto edit = [window](auto body) {
    return Locked([&](ProcessState&, WindowSystem& ws) -> LRESULT {
      Window* w = ws.Find(window);
      return w ? body(*w) : 0;
    });
  };
  switch (message) {
    case WM_CREATE:
      return edit([](Window& w) {
        // The creation title is UTF-8 while the box edits wide text, so it is converted once here;
        // later changes arrive through WM_SETTEXT.
        if (!w.title.empty()) Utf8ToWideStrict(w.title, &w.text);
        return LRESULT(0);
      });
    case WM_SETTEXT:
      return edit([lParam](Window& w) {
        // The pointer is read as wide text, and null clears the box. The typing limit is not
        // applied here.
        w.text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        w.selStart = w.selEnd = int(w.text.size());
        return LRESULT(TRUE);
      });
    case WM_GETTEXT:
      return edit([wParam, lParam](Window& w) {
        // Turning away a zero size also keeps wParam - 1 from wrapping round to a huge count.
        if (!lParam || wParam == 0) return LRESULT(0);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        // The size includes the terminator: "hello" read into 4 characters gives "hel" and returns
        // 3.
        const size_t n = std::min<size_t>(w.text.size(), wParam - 1);
        std::copy_n(w.text.begin(), n, out);
        out[n] = 0;
        return LRESULT(n);
      });
    case WM_GETTEXTLENGTH:
      return edit([](Window& w) { return LRESULT(w.text.size()); });
    case EM_LIMITTEXT:
      return edit([wParam](Window& w) {
        // Zero asks for the largest limit. The limit holds back only typing in WM_CHAR; text
        // already in the box is not shortened.
        w.limit = wParam ? int(wParam) : 0x7FFFFFFE;
        return LRESULT(0);
      });
    case EM_SETSEL:
      return edit([wParam, lParam](Window& w) {
        const int size = int(w.text.size());
        int start = int(LONG_PTR(wParam)), end = int(lParam);
        // For a text of 5, (0, -1) selects all of it, (-1, anything) puts the caret at 5 with no
        // selection, and (4, 2) is swapped to 2..4. This keeps 0 <= selStart <= selEnd <= size,
        // which the erase and replace in WM_CHAR depend on.
        if (start < 0) start = end = size;
        if (end < 0 || end > size) end = size;
        w.selStart = std::min(start, size);
        w.selEnd = end;
        if (w.selStart > w.selEnd) std::swap(w.selStart, w.selEnd);
        return LRESULT(0);
      });
    case WM_CHAR:
      return edit([wParam](Window& w) {
        if (wParam == 8) {
          // Backspace with no selection first widens it by one character to the left, so one erase
          // serves both cases; at position 0 it erases nothing.
          if (w.selStart == w.selEnd && w.selStart > 0) --w.selStart;
          w.text.erase(size_t(w.selStart), size_t(w.selEnd - w.selStart));
        } else if (wParam >= 32 && int(w.text.size()) - (w.selEnd - w.selStart) < w.limit) {
          w.text.replace(size_t(w.selStart), size_t(w.selEnd - w.selStart), 1, wchar_t(wParam));
          ++w.selStart;
        }
        // Any character, even one that was refused, ends the selection at its start.
        w.selEnd = w.selStart;
        return LRESULT(0);
      });
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_SETFONT:
    case EM_SETRECT:
      return 0;
    // Runs outside the edit helper, because BeginPaint takes the process lock itself. The call is
    // needed even though nothing is drawn: it empties the update region, which would otherwise
    // stay pending.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (HWND parent = GetParent(window))
        SendMessageA(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace standin::detail

// ---------------------------------------------------------------- run-time lookups

namespace {

// Pseudo modules for the system libraries looked up by name.
const uintptr_t kUser32 = 0x7FFE0010, kGdi32 = 0x7FFE0020;

// These records overlay memory the caller owns, so field order and sizes must match its own
// declaration. On a 64-bit build this one is 8 + 4 + 8 + 4 = 24 bytes without padding.
struct OpenAdapterRecord {
  HDC hDc;
  UINT hAdapter;
  struct {
    DWORD LowPart;
    LONG HighPart;
  } AdapterLuid;
  UINT VidPnSourceId;
};
struct WaitRecord {
  UINT hAdapter;
  UINT hDevice;
  UINT VidPnSourceId;
};
struct CloseRecord {
  UINT hAdapter;
};
static_assert(sizeof(OpenAdapterRecord) == 24 && sizeof(WaitRecord) == 12, "published layouts");

constexpr NTSTATUS kInvalidParameter = NTSTATUS(0xC000000Du);
constexpr NTSTATUS kUnsuccessful = NTSTATUS(0xC0000001u);

// Guards the two variables below. It is not held together with the process lock: the functions
// here finish their Locked calls before taking it.
std::mutex adapterLock;
std::vector<UINT> openAdapters;
// Counts up and is never wound back, so a closed adapter's handle is not given out again soon.
UINT nextAdapter = 0x40000000;

UINT WINAPI DpiForWindow(HWND window) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> UINT {
    // The DPI is kept on the root window, so a child reports its root's value; an unknown window
    // gives 0.
    Window* root = ws.Find(ws.Root(window));
    return root ? root->dpi : 0;
  });
}

bool IsLiveWindowContext(HDC dc) {
  HWND window = nullptr;
  {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> hold(gdi.lock);
    auto context = gdi.table.Find<DcObject>(dc);
    if (!context) return false;
    window = context->window;
  }
  // Asked only after the GDI lock is released, as the process lock must not be taken under it. A
  // context can outlive its window, so finding the context alone is not enough.
  return window && IsWindow(window);
}

NTSTATUS WINAPI OpenAdapterFromHdc(OpenAdapterRecord* record) {
  if (!record || Locked([](ProcessState&, WindowSystem& ws) { return ws.d3dkmtFailOpen; })) return kInvalidParameter;
  if (!IsLiveWindowContext(record->hDc)) return kInvalidParameter;
  std::lock_guard<std::mutex> hold(adapterLock);
  record->hAdapter = ++nextAdapter;
  // Every open reports the same adapter identity; only hAdapter tells one open from another.
  record->AdapterLuid = {0x1234, 0};
  record->VidPnSourceId = 0;
  openAdapters.push_back(record->hAdapter);
  return 0;
}

// Blocks to the next 1/60 s boundary of the stand-in's clock.
NTSTATUS WINAPI WaitForVerticalBlankEvent(const WaitRecord* record) {
  if (!record || Locked([](ProcessState&, WindowSystem& ws) { return ws.d3dkmtFailWait; })) return kUnsuccessful;
  {
    // Held just for the check, so other threads can open and close adapters while this one sleeps.
    std::lock_guard<std::mutex> hold(adapterLock);
    if (std::find(openAdapters.begin(), openAdapters.end(), record->hAdapter) == openAdapters.end())
      return kInvalidParameter;
  }
  using namespace std::chrono;
  const auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  const long long frame = 1000000 / 60;
  // A frame is 16666 microseconds. At 50000 the remainder is 2, so the sleep is 16664; exactly on
  // a boundary it is a whole frame, never 0. Boundaries come from the clock and not from the call,
  // so all waiting threads aim for the same one.
  std::this_thread::sleep_for(microseconds(frame - now % frame));
  return 0;
}

NTSTATUS WINAPI CloseAdapter(const CloseRecord* record) {
  std::lock_guard<std::mutex> hold(adapterLock);
  // A null record is treated like an unknown handle, and closing the same adapter twice fails the
  // second time.
  auto it = record ? std::find(openAdapters.begin(), openAdapters.end(), record->hAdapter) : openAdapters.end();
  if (it == openAdapters.end()) return kInvalidParameter;
  openAdapters.erase(it);
  return 0;
}

}  // namespace

template <typename F>
FARPROC AsFarProc(F* function) {
  // The pointer only changes type on the way; the caller must cast it back to the real signature
  // before calling.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

HMODULE LoadLibraryA(LPCSTR name) {
  // Nothing is loaded: the handle is a fixed number that serves only as a key for GetProcAddress
  // and FreeLibrary.
  if (name && strcasecmp(name, "user32.dll") == 0) return reinterpret_cast<HMODULE>(kUser32);
  if (name && strcasecmp(name, "gdi32.dll") == 0) return reinterpret_cast<HMODULE>(kGdi32);
  return SetLastError(ERROR_MOD_NOT_FOUND), nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const uintptr_t key = reinterpret_cast<uintptr_t>(module);
  // The fault is taken before the module and name are looked at, so it is used up by the next call
  // whatever that call asks for.
  const bool fail = Locked([](ProcessState& state, WindowSystem&) {
    DWORD error = 0;
    return state.faults.Take("GetProcAddress", ERROR_PROC_NOT_FOUND, &error);
  });
  const bool d3dkmt = Locked([](ProcessState&, WindowSystem& ws) { return ws.d3dkmtPresent; });
  if (!fail && name && key == kUser32 && std::strcmp(name, "GetDpiForWindow") == 0)
    return AsFarProc(&DpiForWindow);
  // With the setting off, these names fail like unknown ones, so a caller meets a system that
  // lacks the functions.
  if (!fail && name && key == kGdi32 && d3dkmt) {
    if (std::strcmp(name, "D3DKMTOpenAdapterFromHdc") == 0) return AsFarProc(&OpenAdapterFromHdc);
    if (std::strcmp(name, "D3DKMTWaitForVerticalBlankEvent") == 0)
      return AsFarProc(&WaitForVerticalBlankEvent);
    if (std::strcmp(name, "D3DKMTCloseAdapter") == 0) return AsFarProc(&CloseAdapter);
  }
  return SetLastError(ERROR_PROC_NOT_FOUND), nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  const uintptr_t key = reinterpret_cast<uintptr_t>(module);
  // No load count is kept, so the handle still works with GetProcAddress afterwards.
  return key == kUser32 || key == kGdi32 ? TRUE : FailWith(ERROR_INVALID_HANDLE);
}

ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
  for (int bit = 0; bit < 8; ++bit) {
    // Each version field has three bits in the mask: VER_MAJORVERSION (2, bit 1) with
    // VER_GREATER_EQUAL (3) adds 3 << 3 = 24. Bits are only added, so calls can be chained, one
    // for each field.
    if (typeMask & (1u << bit)) mask |= ULONGLONG(condition & 7) << (bit * 3);
  }
  return mask;
}

// Compares major, minor (and service pack, 0 here) with "greater or equal".
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG) {
  if (!info) return FailWith(ERROR_INVALID_PARAMETER);
  const auto version = Locked([](ProcessState&, WindowSystem& ws) {
    return std::make_pair(ws.versionMajor, ws.versionMinor);
  });
  const DWORD major = (typeMask & VER_MAJORVERSION) ? info->dwMajorVersion : 0;
  const DWORD minor = (typeMask & VER_MINORVERSION) ? info->dwMinorVersion : 0;
  // The minor numbers count only when the majors are equal: 10.0 satisfies 6.1, while 6.1 does not
  // satisfy 6.2.
  const bool ok = version.first != major ? version.first > major : version.second >= minor;
  // A service pack matters only when both numbers match exactly. Asking for 6.1 with pack 1 fails
  // on 6.1, which has none here, but passes on 6.2.
  const bool servicePack = !(typeMask & VER_SERVICEPACKMAJOR) || info->wServicePackMajor == 0 ||
                           version.first != major || version.second != minor;
  return ok && servicePack ? TRUE : FailWith(ERROR_OLD_WIN_VERSION);
}

// ---------------------------------------------------------------- test hooks

void standin::Set(Setting setting, int value, HWND window) {
  Locked([&](ProcessState&, WindowSystem& ws) {
    switch (setting) {
      case Setting::OsVersion:
        // The version is packed in decimal: 603 means 6.3 and 1000 means 10.0.
        ws.versionMajor = DWORD(value / 100), ws.versionMinor = DWORD(value % 100);
        break;
      case Setting::WindowDpi:
        // Stored on the root, where DpiForWindow reads it, so a child's handle sets the DPI of its
        // whole window tree. An unknown window is ignored.
        if (Window* root = ws.Find(ws.Root(window))) root->dpi = UINT(value);
        break;
      case Setting::Digitizer: ws.digitizer = value; break;
      case Setting::Internet: ws.internet = value != 0; break;
      case Setting::D3DKMT: ws.d3dkmtPresent = value != 0; break;
      case Setting::D3DKMTFailOpen: ws.d3dkmtFailOpen = value != 0; break;
      case Setting::D3DKMTFailWait: ws.d3dkmtFailWait = value != 0; break;
      case Setting::ScreenWidth: ws.screenWidth = value; break;
      case Setting::ScreenHeight: ws.screenHeight = value; break;
    }
    return 0;
  });
}

namespace {

// Turns away answers that a person could not give in the dialog: a file or folder with no path, or
// a colour outside 0 to 0xFFFFFF. A cancel is accepted for every kind.
bool PossibleAnswer(standin::Script kind, int value, const char* text, bool cancel) {
  if (cancel) return true;
  switch (kind) {
    case standin::Script::OpenFile:
    case standin::Script::SaveFile:
    case standin::Script::Folder:
      return text && *text;
    case standin::Script::Color:
      return value >= 0 && value <= 0xFFFFFF;
    // Message box and menu answers are judged when used, since only then are the buttons or items
    // known.
    default:
      return true;
  }
}

}  // namespace

bool standin::ScriptAnswer(Script kind, int value, const char* text, bool cancel) {
  // Checked before anything is queued, so a refused answer cannot reach a later dialog.
  if (!PossibleAnswer(kind, value, text, cancel)) return false;
  return Locked([&](ProcessState&, WindowSystem& ws) {
    ws.answers.push_back(Answer{kind, value, text ? text : "", cancel});
    return true;
  });
}

std::vector<standin::Event> standin::TakeLog() {
  // Handing over the log and emptying it happen under one lock, so an event is neither lost nor
  // returned twice.
  return Locked([](ProcessState&, WindowSystem& ws) { return std::exchange(ws.log, {}); });
}
