// The headless window system: classes, windows and their pixels, update regions, focus,
// capture, the cursor, the keyboard and the things a person answers. Every member is used
// with the process lock held; the lock is released before any window procedure runs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "standin_test.h"
#include "windows.h"

namespace standin::detail {

// Disjoint rectangles.
class Region {
 public:
  void Add(const RECT& rect);
  void Subtract(const RECT& rect);
  void Clip(const RECT& bounds);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  RECT Box() const;
  const std::vector<RECT>& Rects() const { return rects_; }

 private:
  std::vector<RECT> rects_;
};

struct WindowClass {
  std::string name;  // as registered
  HINSTANCE module;
  UINT style;
  WNDPROC proc;
  int windows = 0;
};

struct Window {
  HWND handle;
  std::string className;
  HINSTANCE classModule;
  WNDPROC proc;
  UINT classStyle;
  HWND parent;  // child windows
  HWND owner;   // owned popups
  DWORD style;
  DWORD exStyle;
  LONG_PTR userData = 0;
  RECT rect;  // children: in the parent's client area; top-level: on the screen
  std::string title;
  DWORD thread;
  HINSTANCE module;
  UINT dpi = 96;
  bool touch = false;
  bool erasePending = true;
  bool destroying = false;
  Region update;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, client size
  uint64_t pixelsBlitted = 0;    // written by BitBlt since the window was made
  HDC ownDC = nullptr;
  // The "EDIT" class's state.
  std::wstring text;
  int selStart = 0, selEnd = 0;
  int limit = 30000;
  // The tooltip class's state.
  std::string tipText;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
};

struct Drop {
  std::vector<std::string> files;
  POINT point;
  bool client;
};

struct MenuItem {
  UINT flags;
  UINT_PTR id;
  std::string text;
};

struct Answer {
  Script kind;
  int value = 0;  // button, item id, shell result, colour
  std::string text;  // label path, typed path
  bool cancel = false;
};

struct WindowSystem {
  std::vector<WindowClass> classes;
  std::map<uintptr_t, std::unique_ptr<Window>> windows;  // creation order of handles
  std::vector<HWND> topLevelOrder;                       // z-order, top first
  uintptr_t nextHandle = 0x100000;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND hoverWindow = nullptr;  // the window under the pointer, for leave tracking
  DWORD trackFlags = 0;
  HWND trackWindow = nullptr;
  uint64_t lastMoveTime = 0;
  POINT lastMovePoint{};
  POINT cursor{};
  int cursorCount = 0;
  HCURSOR cursorShape = nullptr;
  uint8_t keys[256] = {};
  LPARAM lastExtraInfo = 0;
  // Double-click detection.
  HWND lastClickWindow = nullptr;
  UINT lastClickMessage = 0;
  uint64_t lastClickTime = 0;
  POINT lastClickPoint{};
  bool clickPaired = false;
  // Touch and drops.
  std::unordered_map<uintptr_t, std::vector<TOUCHINPUT>> touches;
  std::unordered_map<uintptr_t, Drop> drops;
  uintptr_t nextInputHandle = 0x7000000;
  // Clipboard.
  bool clipboardOpen = false;
  DWORD clipboardThread = 0;
  std::unordered_map<UINT, std::vector<uint8_t>> clipboard;
  // Memory handles of GlobalAlloc.
  std::unordered_map<uintptr_t, std::vector<uint8_t>> globals;
  // Menus.
  std::unordered_map<uintptr_t, std::vector<MenuItem>> menus;
  // Folders the folder browser handed out, by item-list handle ("" : no file-system path).
  std::unordered_map<uintptr_t, std::string> itemLists;
  int oleCount = 0;
  // Registered window messages.
  std::vector<std::string> messageNames;
  // Settings.
  DWORD versionMajor = 10, versionMinor = 0;
  int digitizer = 0;
  bool internet = false;
  bool d3dkmtPresent = true;
  bool d3dkmtFailOpen = false, d3dkmtFailWait = false;
  int screenWidth = 3840, screenHeight = 2160;
  bool commonControls = false;
  int libraryCount = 0;
  // Scripts and the log.
  std::deque<Answer> answers;
  std::vector<Event> log;

  Window* Find(HWND handle) const;
  WindowClass* FindClass(const char* name, HINSTANCE module);
  HWND Root(HWND handle) const;
  POINT ClientOrigin(HWND handle) const;  // on the screen
  // The deepest visible window under a screen point.
  HWND WindowAt(POINT screen) const;
  bool TakeAnswer(Script kind, Answer* out);
  void Clear();
};

WindowSystem& Windows();  // with the process lock held

struct ProcessState;
// Under the process lock: posts to the window's thread; `extra` is the input's extra information.
void PostLocked(ProcessState& state, const Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                DWORD extra);

}  // namespace standin::detail
