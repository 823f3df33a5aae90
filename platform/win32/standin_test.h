// Hooks of the Win32 stand-in for builds, tests and host tools: module identity, embedded
// resource tables, the clock, fault injection, the message pump, settings, scripted answers
// of a person, the log of what a person would have seen, injected input and window pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"
#include "platform/win32/standin_test_types.h"

#define STANDIN_API __attribute__((visibility("default")))

namespace standin {

// One embedded resource: type and name exactly as stored ("PNG", "\"BACKGROUND@2X.PNG\"").
struct ResourceEntry {
  const char* type;
  const char* name;
  const unsigned char* data;
  size_t size;
};

// The module (shared object or executable) that contains the address: its load base.
// NULL for an address outside every loaded module.
STANDIN_API HMODULE ModuleOf(const void* address);
// Adds the table to the resources of the module; called from the module's static initialiser.
// The table and its bytes must stay valid until UnregisterResources; registering the same
// table again replaces it.
STANDIN_API void RegisterResources(HMODULE module, const ResourceEntry* entries, size_t count);
// Drops every table of the module; called when the module unloads.
STANDIN_API void UnregisterResources(HMODULE module);

// Fresh process state (timers, queues, faults, clock offset, clock released); only with no
// plug-in alive. The clock moves back by the offset here and nowhere else.
STANDIN_API void Reset();

// The clock behind GetTickCount, timers and message times: monotonic ms plus an offset.
STANDIN_API void AdvanceClock(uint32_t milliseconds);
// Held, the clock stops following real time: only AdvanceClock and Pump move it, so timers
// come due by the test's steps however busy the machine is. Released (or after Reset), it
// follows real time again, jumping on by the real time that passed while it was held.
STANDIN_API void HoldClock(bool hold);

// The next `count` calls of the named function fail as Windows documents, with `error`
// as the last error (0: the function's usual error; for SHGetFolderPathW an HRESULT, or a
// Win32 error that is wrapped). Targets: SetTimer, SHGetFolderPathW, CreateDirectoryW,
// CreateDirectoryA, CreateThread, CreateMutexA; other names are ignored. A count of 0 disarms.
STANDIN_API void Fail(const char* function, int count = 1, uint32_t error = 0);

// Runs the calling thread's message loop (PeekMessageA, TranslateMessage, DispatchMessageA),
// advancing the clock in 1 ms steps up to `milliseconds` so timers come due; 0 only drains.
// On a clock that is not held, one drain ends after 100 ms even when messages keep coming
// due (what is left waits for the next). Stops at WM_QUIT, which stays queued for the
// caller's own loop. Returns the number of messages dispatched.
STANDIN_API int Pump(unsigned milliseconds);

// Waits until every other thread that runs a message loop (has called GetMessageA) waits in
// it again with nothing it could take: on a held clock, whatever the clock's last steps made
// due there (a timer's tick) has then run to its end, however late the machine scheduled
// it. False when some such thread has not come back within `limitMs` of real time (a hang
// limit), or waits in a loop of its own that is not GetMessageA.
STANDIN_API bool Settle(unsigned limitMs = 60000);

// The pixels of the bitmap selected into a device context (32 bits each, rows `stride` bytes
// apart), valid while that bitmap lives; false for an unknown context.
struct BitmapPixels {
  const uint32_t* pixels;
  int width;
  int height;
  int stride;
};
STANDIN_API bool ContextBitmap(HDC dc, BitmapPixels* out);

// ---- Settings of the simulated system.
// `window` names the top-level window of a per-window setting (WindowDpi); else NULL.
STANDIN_API void Set(Setting setting, int value, HWND window = nullptr);

// ---- Answers of a person, taken in order per kind.
// MessageBox: value = IDOK/IDYES/IDNO...; Menu: value = item id, or text = label path
// ("Sub/Item"), or cancel = dismissed; ShellExecute: value = the result.
// OpenFile, SaveFile: text = the path typed or picked, or cancel. Folder: text = the folder
// picked, value kFolderWithoutPath for a folder that has no file-system path, or cancel.
// Color: value = the COLORREF picked, or cancel.
// An answer no person could give (an empty path, a colour beyond 0xFFFFFF) is refused:
// false, and nothing is queued.
STANDIN_API bool ScriptAnswer(Script kind, int value, const char* text = nullptr, bool cancel = false);

// ---- What a person would have seen.
STANDIN_API std::vector<Event> TakeLog();

// ---- Injected input at a client point of a window (pixels).
// Keeps cursor and key state, makes the WM_SETCURSOR, double-click and leave conversions and
// posts where Windows would; false where Windows delivers nothing.
STANDIN_API bool Input(const InputEvent& event);

// ---- The pixels a window shows, as blitted: 0xAARRGGBB with alpha 255.
STANDIN_API Pixels ReadPixels(HWND window);
// The pixels BitBlt has written into the window since it was made (a pixel written twice counts
// twice); 0 for an unknown window.
STANDIN_API uint64_t PixelsBlitted(HWND window);

}  // namespace standin
