// Window classes, windows, their procedures and the messages sent to them.
#include <algorithm>
#include <cstring>

#include "errors.h"
#include "gdi_objects.h"
#include "state.h"
#include "threads.h"
#include "utf8.h"
#include "window_system.h"

using namespace standin::detail;

namespace standin::detail {
// Keeps the process's window classes and windows and delivers messages to window procedures.
// Creation finds a class, records the window under the process lock, then releases the lock and
// sends the creation messages; destruction sends its messages first and removes the records last.
// The tables are shared by all threads under one mutex that is not recursive, so code here copies
// what it needs, unlocks, and only then calls a procedure or callback, which may call back into
// these functions. A sent message runs on the window's own thread, and a sender on another thread
// waits for it.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace standin::detail

namespace {

// The caller holds the process lock. Values rise by 16 with each window, so a child created later
// has a greater handle than its parent.
HWND NewHandle(WindowSystem& ws) {
  ws.nextHandle += 0x10;
  return reinterpret_cast<HWND>(ws.nextHandle);
}

// The built-in classes of the system (module NULL); tooltips only after InitCommonControlsEx.
void EnsureSystemClasses(WindowSystem& ws) {
  if (!ws.FindClass("EDIT", nullptr)) ws.classes.push_back(WindowClass{"Edit", nullptr, 0, EditProc});
  // The flag is read at each window creation, so the class appears with the first window created
  // after the flag is set.
  if (ws.commonControls && !ws.FindClass("tooltips_class32", nullptr))
    ws.classes.push_back(WindowClass{"tooltips_class32", nullptr, 0, TooltipProc});
}

// A copy of what a send needs, so that the procedure can be called after the lock is released,
// when the Window itself may already be gone.
struct Target {
  WNDPROC proc = nullptr;
  DWORD thread = 0;
};

// On false, out is left untouched and the caller reports the error.
bool FindTarget(HWND window, Target* out) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return false;
  *out = Target{w->proc, w->thread};
  return true;
}

// Messages sent from another thread wait in the owner's list until it retrieves messages.
LRESULT SendAcrossThreads(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD thread) {
  // Ownership is shared because this function can return while the entry still sits in the owner's
  // queue, which happens when the window is destroyed first.
  auto sent = std::make_shared<SentMessage>();
  sent->msg.hwnd = window;
  sent->msg.message = message;
  sent->msg.wParam = wParam;
  sent->msg.lParam = lParam;
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  state.queues.Of(thread).sent.push_back(sent);
  // Several senders can wait on this one condition, so waking a single waiter might wake only
  // another sender.
  state.changed.notify_all();
  // The wait releases the lock while it blocks, which lets the owner thread work. It ends when the
  // message is done or the window has gone; DestroyWindow notifies after erasing for that second
  // case. There is no timeout.
  state.changed.wait(hold, [&] { return sent->done || !Windows().Find(window); });
  return sent->result;
}

// Depth first, each window ahead of those under it, following both child and owner links. If A has
// child B and owned popup C, and B has child D, the result can be A, B, D, C. DestroyWindow
// depends on this order. The caller holds the lock.
void CollectSubtree(WindowSystem& ws, HWND root, std::vector<HWND>& out) {
  out.push_back(root);
  for (auto& entry : ws.windows) {
    const Window& w = *entry.second;
    if (!w.destroying && (w.parent == root || w.owner == root)) CollectSubtree(ws, w.handle, out);
  }
}

}  // namespace

// The procedure is looked up for each message, so a replacement set through SetWindowLongPtrA
// takes effect with the next send. A return of 0 can be a procedure's answer or a failed lookup.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Target target;
  if (!FindTarget(window, &target)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A procedure runs on the thread that created its window. On that same thread the call is direct
  // and nested, without passing through a queue.
  if (target.thread != CurrentThreadId()) return SendAcrossThreads(window, message, wParam, lParam, target.thread);
  return target.proc(window, message, wParam, lParam);
}

// The parameters go on unchanged, with no text conversion, unlike CreateWindowExW, which narrows
// its strings first.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(window, message, wParam, lParam);
}

// Queues the message for the thread that owns the window and returns without waiting for it to be
// handled.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  ThreadQueue& queue = state.queues.Of(w->thread);
  // Tested before anything is queued, so a full queue rejects the new message and keeps the old
  // ones.
  if (queue.posted.size() >= ThreadQueue::kPostedLimit) return FailWith(ERROR_NOT_ENOUGH_QUOTA);
  PostLocked(state, *w, message, wParam, lParam, 0);
  return TRUE;
}

// Of the caller's structure only the style, procedure, module and class name are used.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  DWORD error = 0;
  // When Take returns true the call fails with the error it supplied, before the class table has
  // changed.
  if (state.faults.Take("RegisterClassA", ERROR_NOT_ENOUGH_MEMORY, &error)) return SetLastError(error), 0;
  WindowClass* existing = ws.FindClass(windowClass->lpszClassName, windowClass->hInstance);
  // The module is compared again so that a class found under another module, such as a built-in
  // one with a null module, does not block the registration.
  if (existing && existing->module == windowClass->hInstance) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ws.classes.push_back(WindowClass{windowClass->lpszClassName, windowClass->hInstance, windowClass->style,
                                   windowClass->lpfnWndProc});
  // Derived from the table size after the insertion, so the third entry yields 0xC003. It is never
  // 0xC000, as the size is at least 1.
  return static_cast<ATOM>(0xC000 + ws.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE module) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  // The module must match exactly, which also keeps a caller from removing a built-in class
  // through its own module handle.
  WindowClass* c = ws.FindClass(className, module);
  if (!c || c->module != module) return FailWith(ERROR_CLASS_DOES_NOT_EXIST);
  if (c->windows > 0) return FailWith(ERROR_CLASS_HAS_WINDOWS);
  // The lookup returns a pointer into the vector, so subtracting data() gives the index. Erasing
  // shifts later classes down, which is why windows remember a class by name and module and not by
  // pointer.
  ws.classes.erase(ws.classes.begin() + (c - ws.classes.data()));
  return TRUE;
}

namespace {

// Works in two stages: the window is checked and recorded under the lock, then the creation
// messages run without it. The window can already be found by its handle during those messages.
HWND CreateWindowCommon(DWORD exStyle, const std::string& className, const std::string& title, DWORD style,
                        int x, int y, int width, int height, HWND parent, HINSTANCE module, LPVOID param) {
  HWND handle = nullptr;
  WNDPROC proc = nullptr;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    // Must come before the lookup, because adding a class can move the vector's elements and leave
    // an earlier class pointer dangling.
    EnsureSystemClasses(ws);
    WindowClass* c = ws.FindClass(className.c_str(), module);
    // This and the following checks run before a handle is taken or a count raised, so a failure
    // here leaves no window to undo.
    if (!c) return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
    Window* parentWindow = parent ? ws.Find(parent) : nullptr;
    if (parent && !parentWindow) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    if ((style & WS_CHILD) && !parent) return SetLastError(ERROR_TLW_WITH_WSCHILD), nullptr;
    DWORD error = 0;
    if (state.faults.Take("CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY, &error)) return SetLastError(error), nullptr;
    // The first value of each pair decides for both: with CW_USEDEFAULT in x, whatever was passed
    // in y is dropped. The default is position 0,0 and size 0 by 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    auto w = std::make_unique<Window>();
    w->handle = handle = NewHandle(ws);
    // Name and module come from the class found, not from the arguments, because DestroyWindow
    // uses this pair to find the class and lower its window count.
    w->className = c->name;
    w->classModule = c->module;
    w->proc = proc = c->proc;
    w->classStyle = c->style;
    const bool child = (style & WS_CHILD) != 0;
    w->parent = child ? parent : nullptr;
    // An owner is recorded as a top-level window: a popup created with a child button as its
    // parent is owned by the window at the button's root.
    w->owner = !child && parentWindow ? ws.Root(parent) : nullptr;
    w->style = style;
    w->exStyle = exStyle;
    // Negative sizes become 0, so x 10 with width -5 gives left 10 and right 10, and the pixel
    // count below cannot go negative.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->title = title;
    w->thread = CurrentThreadId();
    w->module = module;
    // One 32-bit value per pixel, row after row; a 200 by 100 window holds 20000 of them.
    w->pixels.assign(size_t(w->Width()) * size_t(w->Height()), 0xFF000000u);
    // The whole area starts out invalid, so the first paint covers all of it.
    w->update.Add(RECT{0, 0, w->Width(), w->Height()});
    // Blocks UnregisterClassA until DestroyWindow lowers the count again.
    ++c->windows;
    // New top-level windows go to the front, so EnumWindows meets the newest first.
    if (!child) ws.topLevelOrder.insert(ws.topLevelOrder.begin(), handle);
    ws.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(w);
  }
  // This structure and the strings it points to last only for this call, so a procedure has to
  // copy whatever it wants to keep.
  CREATESTRUCTA create{param, module, nullptr, parent, height, width, y, x, LONG(style), title.c_str(),
                       className.c_str(), exStyle};
  // A refused window still gets WM_DESTROY and WM_NCDESTROY. If the procedure has already
  // destroyed it, DestroyWindow fails at its lookup and changes nothing.
  auto fail = [handle] {
    DestroyWindow(handle);
    return static_cast<HWND>(nullptr);
  };
  // Called directly with the procedure of the class. If the handler installs another one,
  // WM_NCCALCSIZE still goes to the class procedure, while WM_CREATE goes through SendMessageA to
  // the new one.
  if (!proc(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) return fail();
  RECT client{x, y, x + width, y + height};
  proc(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  // The existence test is needed on its own: a send to a window that has gone returns 0, which
  // would pass for a successful WM_CREATE.
  if (!IsWindow(handle) || SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    return fail();
  // The size is packed into one value, width in the low word: 640 by 480 becomes 0x01E00280.
  SendMessageA(handle, WM_SIZE, 0, MAKELPARAM(width, height));
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(x, y));
  // The size and move handlers may also destroy the window, so the handle is checked once more.
  return IsWindow(handle) ? handle : nullptr;
}

// Null gives an empty string, matching how CreateWindowExA treats a null title.
std::string Narrow(LPCWSTR text) {
  std::string out;
  if (text) WideToUtf8Strict(text, &out);
  return out;
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE module, LPVOID param) {
  // Has to precede the call, since building a std::string from a null pointer is undefined.
  if (!className) return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
  return CreateWindowCommon(exStyle, className, title ? title : "", style, x, y, width, height, parent, module,
                            param);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE module, LPVOID param) {
  // Tested before Narrow, which would turn a null name into an empty one.
  if (!className) return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
  return CreateWindowCommon(exStyle, Narrow(className), Narrow(title), style, x, y, width, height, parent,
                            module, param);
}

// Three stages: collect the subtree under the lock, send the messages unlocked, then lock again
// and remove the records. Owned windows go together with children, and only the thread that
// created the window may do this.
BOOL DestroyWindow(HWND window) {
  std::vector<HWND> subtree;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    Window* w = ws.Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (w->thread != CurrentThreadId()) return FailWith(ERROR_ACCESS_DENIED);
    CollectSubtree(ws, window, subtree);
  }
  // WM_DESTROY parent first, WM_NCDESTROY children first.
  for (HWND h : subtree) SendMessageA(h, WM_DESTROY, 0, 0);
  // Walking the list backwards puts children first: A, B, D, C is visited as C, D, B, A.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) SendMessageA(*it, WM_NCDESTROY, 0, 0);
  std::vector<HDC> contexts;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    for (HWND h : subtree) {
      auto it = ws.windows.find(reinterpret_cast<uintptr_t>(h));
      // A handler may already have destroyed some of these windows. Skipping them keeps the class
      // count from being lowered twice.
      if (it == ws.windows.end()) continue;
      Window& w = *it->second;
      if (WindowClass* c = ws.FindClass(w.className.c_str(), w.classModule)) --c->windows;
      // Focus, capture and mouse tracking are cleared so that the shared state does not go on
      // naming a destroyed window.
      if (ws.focus == h) ws.focus = nullptr;
      if (ws.capture == h) ws.capture = nullptr;
      if (ws.trackWindow == h) ws.trackWindow = nullptr, ws.trackFlags = 0;
      if (ws.hoverWindow == h) ws.hoverWindow = nullptr;
      // Only noted here and removed further down, so the process lock and the GDI lock are not
      // held together and need no order between them.
      if (w.ownDC) contexts.push_back(w.ownDC);
      // Timers of the window are dropped with it, while other timers of the same thread stay.
      if (ThreadQueue* queue = state.queues.Find(w.thread)) {
        queue->timers.erase(std::remove_if(queue->timers.begin(), queue->timers.end(),
                                           [h](const ThreadTimer& t) { return t.window == h; }),
                            queue->timers.end());
      }
      ws.topLevelOrder.erase(std::remove(ws.topLevelOrder.begin(), ws.topLevelOrder.end(), h),
                             ws.topLevelOrder.end());
      // Frees the Window, so the reference w must not be used after this.
      ws.windows.erase(it);
    }
    // Wakes senders in SendAcrossThreads whose window has just gone; without it they could wait
    // forever.
    state.changed.notify_all();
  }
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  for (HDC dc : contexts) gdi.table.Remove(dc);
  return TRUE;
}

// Takes the process lock, so it must not be called with that lock held. The answer can be out of
// date at once if another thread owns the window.
BOOL IsWindow(HWND window) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return Windows().Find(window) != nullptr;
}

// Lets a replacement procedure pass a message on to the one it replaced. It runs on the calling
// thread and does not check the window.
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

// Runs without the process lock; the functions it calls take the lock themselves.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowCommon reads 0 as a refusal, so the default answer must be nonzero.
      return TRUE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEWHEEL: {
      // GetParent falls back to the owner, so an unhandled wheel message climbs from child to
      // parent and on to an owner until a procedure handles it.
      HWND parent = GetParent(window);
      return parent ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    // WM_SIZE and WM_MOVE after SetWindowPos come from here, so a procedure that keeps this
    // message to itself receives neither.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!(pos->flags & SWP_NOSIZE)) SendMessageA(window, WM_SIZE, 0, MAKELPARAM(pos->cx, pos->cy));
      if (!(pos->flags & SWP_NOMOVE)) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      return 0;
    }
    case WM_SETTEXT:
      return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), int(wParam));
    case WM_RBUTTONUP:
      return SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_USERDATA:
      previous = w->userData, w->userData = value;
      break;
    case GWLP_WNDPROC:
      // Swaps in the new procedure and hands back the old one, which the caller needs for
      // CallWindowProcA.
      previous = reinterpret_cast<LONG_PTR>(w->proc), w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_STYLE:
      previous = w->style, w->style = DWORD(value);
      break;
    case GWL_EXSTYLE:
      previous = w->exStyle, w->exStyle = DWORD(value);
      break;
    default:
      return SetLastError(ERROR_INVALID_INDEX), 0;
  }
  // A previous value of 0 is valid, so the last error is cleared to let the caller tell it from a
  // failure.
  SetLastError(0);
  return previous;
}

// Unlike the setter, this leaves the last error alone on success.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  switch (index) {
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
      return LONG_PTR(w->style);
    case GWL_EXSTYLE:
      return LONG_PTR(w->exStyle);
    default:
      return SetLastError(ERROR_INVALID_INDEX), 0;
  }
}

// A child yields its parent and a top-level window its owner; with neither, the result is null and
// no error is set.
HWND GetParent(HWND window) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  return w->parent ? w->parent : w->owner;
}

HWND GetAncestor(HWND window, UINT flags) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  Window* w = ws.Find(window);
  if (!w) return nullptr;
  // Looks at the parent link alone, so an owned top-level window gives null here although
  // GetParent returns its owner.
  if (flags == GA_PARENT) return w->parent;
  HWND root = ws.Root(window);
  if (flags == GA_ROOTOWNER) {
    // Climbs from owner to owner. For a button in dialog D owned by main window M, GA_ROOT gives D
    // and GA_ROOTOWNER gives M.
    for (Window* r = ws.Find(root); r && r->owner; r = ws.Find(r->owner)) root = r->owner;
  }
  return root;
}

// Stores the text without sending WM_SETTEXT. DefWindowProcA answers that message by calling this
// function, so sending it from here would recurse.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  w->title = text ? text : "";
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w || !text || size <= 0) return 0;
  // One byte is kept for the terminator: "Hello" with size 4 is copied as "Hel" and returns 3.
  int n = std::min<int>(int(w->title.size()), size - 1);
  std::memcpy(text, w->title.data(), size_t(n));
  text[n] = 0;
  return n;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  if (!name || size <= 0) return SetLastError(ERROR_INSUFFICIENT_BUFFER), 0;
  int n = std::min<int>(int(w->className.size()), size - 1);
  std::memcpy(name, w->className.data(), size_t(n));
  name[n] = 0;
  return n;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> order;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    // Works on a copy because the callback may create or destroy windows, and it must run without
    // the lock. Windows created meanwhile are not visited.
    order = Windows().topLevelOrder;
  }
  for (HWND h : order) {
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

// Every descendant of the parent, parents before their children, in creation order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> order;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    if (!ws.Find(parent)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    // Grows during the walk, so a single pass finds descendants at any depth provided a parent is
    // met before its children. With A under P and B under A, meeting A adds it here, and B then
    // matches it.
    std::vector<HWND> ancestors{parent};
    for (const auto& entry : ws.windows) {
      const Window& w = *entry.second;
      // Top-level windows are skipped, including those merely owned by the parent.
      if (!w.parent) continue;
      for (HWND a : ancestors) {
        if (w.parent != a) continue;
        order.push_back(w.handle);
        ancestors.push_back(w.handle);
        // The insertion may have moved the vector's storage, so the loop over it must end here.
        break;
      }
    }
  }
  for (HWND h : order) {
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  // Windows live in this process's own table, so the id is that of the current process.
  if (processId) *processId = GetCurrentProcessId();
  return w->thread;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  Window* w = ws.Find(window);
  if (!w || !rect) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  // The rectangle stored for a child is relative to its parent, so the screen position is taken
  // from the client origin. Window and client area have the same size, as there is no frame.
  POINT o = ws.ClientOrigin(window);
  *rect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w || !rect) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  *rect = RECT{0, 0, w->Width(), w->Height()};
  return TRUE;
}

namespace {

// The window's buffer at a new size: old pixels top-left, the new area black and invalid.
void ResizeBuffer(Window& w, int width, int height) {
  // The old size is read from the window, so SetWindowPos must call this before it replaces the
  // rectangle.
  const int oldWidth = w.Width(), oldHeight = w.Height();
  std::vector<uint32_t> pixels(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0xFF000000u);
  // Copied row by row because the row length changes: going from 100 to 150 wide, row 1 moves from
  // index 100 to index 150.
  for (int y = 0; y < std::min(oldHeight, height); ++y) {
    std::copy_n(w.pixels.begin() + ptrdiff_t(y) * oldWidth, std::min(oldWidth, width),
                pixels.begin() + ptrdiff_t(y) * width);
  }
  w.pixels.swap(pixels);
  // Growing from 100 by 50 to 150 by 80 invalidates the strips 100,0,150,80 and 0,50,150,80, which
  // overlap in the corner.
  if (width > oldWidth) w.update.Add(RECT{oldWidth, 0, width, height});
  if (height > oldHeight) w.update.Add(RECT{0, oldHeight, width, height});
  // After shrinking, drops invalid areas that now lie outside the window.
  w.update.Clip(RECT{0, 0, width, height});
}

}  // namespace

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Window* w = Windows().Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    // Arguments the flags tell us to ignore are replaced with current values, so the code below
    // can apply position and size without testing the flags again.
    if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = w->Width(), pos.cy = w->Height();
  }
  // The procedure may change pos, and the position and size applied below are read back from it.
  SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowSystem& ws = Windows();
    // Looked up again, since the handler may have destroyed the window while the lock was free.
    Window* w = ws.Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    const int newWidth = std::max(0, pos.cx), newHeight = std::max(0, pos.cy);
    // A plain move keeps the pixels and invalidates nothing.
    if (newWidth != w->Width() || newHeight != w->Height()) ResizeBuffer(*w, newWidth, newHeight);
    w->rect = RECT{pos.x, pos.y, pos.x + newWidth, pos.y + newHeight};
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  }
  SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

namespace {

// Moves a point by the window's client origin on the screen, in the given direction.
BOOL OffsetByClientOrigin(HWND window, LPPOINT point, int direction) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  WindowSystem& ws = Windows();
  if (!ws.Find(window) || !point) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  POINT o = ws.ClientOrigin(window);
  point->x += direction * o.x;
  point->y += direction * o.y;
  return TRUE;
}

}  // namespace

// With the client origin at 100,50 on the screen, point 130,70 becomes 30,20.
BOOL ScreenToClient(HWND window, LPPOINT point) { return OffsetByClientOrigin(window, point, -1); }

BOOL ClientToScreen(HWND window, LPPOINT point) { return OffsetByClientOrigin(window, point, 1); }

// The same name, compared without regard to case, gives every caller in the process the same
// number. The number is 0xC000 plus the position in the list, so entries must not be removed or
// reordered.
UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  std::vector<std::string>& names = Windows().messageNames;
  for (size_t i = 0; i < names.size(); ++i) {
    if (strcasecmp(names[i].c_str(), name) == 0) return UINT(0xC000 + i);
  }
  names.push_back(name);
  return UINT(0xC000 + names.size() - 1);
}
