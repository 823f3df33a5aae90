// The tests' seam over the platform: the stand-in's test hooks on Linux, their real-Windows
// counterparts where Windows has one (the message pump, injected input, a window's pixels), and
// a stated skip where it has none (a fake clock, fault injection, chosen settings, the log of
// what a person saw and their scripted answers exist only in the stand-in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/standin_test_types.h"
#ifndef _WIN32
#include "platform/win32/standin_test.h"
#endif

namespace platform_test {

// Whether the stand-in's hooks (fake clock, fault injection) are there.
#ifdef _WIN32
constexpr bool kHasStandInHooks = false;
#else
constexpr bool kHasStandInHooks = true;
#endif

// Fresh platform state between tests: the stand-in's Reset; on Windows, the calling thread's
// queued messages are dispatched and dropped.
void Reset();

// Holds the platform clock until the next Reset: on the stand-in only pumping (and
// LetTimePass) moves it, so counts of timer ticks are exact however busy the machine is.
// Windows' clock cannot be held and runs on.
void HoldClock();
// Lets the held clock follow real time again (it jumps on by the time that passed).
void ReleaseClock();

// Runs the calling thread's message loop for `milliseconds` (0: drains what is queued). The
// stand-in advances its clock instead of waiting; Windows waits in real time, and a drain
// that never empties the queue (messages posted faster than handled) ends 100 ms late.
int Pump(unsigned milliseconds);

// Pumps until `happened()` is true, for one timer interval: the held stand-in clock brings a
// timer's tick with that interval. Real Windows's clock runs on: it is pumped a millisecond at a
// time, for up to twenty intervals, and left as soon as it happened. A stalled machine can
// still let a second tick through there, so counts are exact on the stand-in only.
template <class Happened>
void PumpUntil(Happened happened, unsigned interval) {
  if (kHasStandInHooks) {
    Pump(interval);
    return;
  }
  for (unsigned i = 0; i < 20 * interval && !happened(); ++i) Pump(1);
}

// Lets time pass on the platform clock without pumping: the stand-in's clock moves on at
// once; Windows sleeps.
void LetTimePass(unsigned milliseconds);

// The stand-in's fault injection (its Fail); false on Windows, where the test skips.
bool Fail(const char* function, int count = 1, unsigned error = 0);

// The module that contains the address (NULL for the executable on Linux, as the stand-in
// has it; the executable's own handle on Windows).
HMODULE ModuleOf(const void* address);

// Points the per-user data folders (CSIDL_LOCAL_APPDATA and CSIDL_APPDATA, which the settings
// and presets live under) at `folder` for the scope; scopes nest. For the stand-in that is
// XDG_DATA_HOME; on Windows the program's own calls of SHGetFolderPathW are redirected (a
// module the program loads keeps the real folders). A missing folder fails the query as the
// shell does.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& folder);
  ~ScopedDataHome();
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  std::string mOld;        // the previous XDG_DATA_HOME
  std::wstring mOldWide;   // Windows: the previous redirection's folder
  bool mHadOld = false;
};

// ---- Windows, input and pixels

// The stand-in's types, on Windows too: input, pixels, the log and the answers of a person, and
// the settings of the system.
using InputEvent = standin::InputEvent;
using Pixels = standin::Pixels;
using Event = standin::Event;
using Script = standin::Script;
using Setting = standin::Setting;
constexpr int kFolderWithoutPath = standin::kFolderWithoutPath;

// Input delivered as Windows delivers it. The stand-in's Input; on Windows, the messages the
// system would send or post, sent to the window with their real encodings: the cursor is put
// at the point (the move the system queues for that is dropped, so only the injected message
// arrives), the thread's key state holds the buttons and keys pressed (GetKeyState reads it;
// GetAsyncKeyState cannot be faked), a press following a press within the double-click time
// and rectangle of a CS_DBLCLKS window becomes a double click, WM_SETCURSOR goes first while
// nothing has the capture, a key goes into the focus's queue (the message loop makes its
// character), and dropped files come in a drop handle of their own. Touch and
// pen input have no Windows form: false. False where Windows delivers nothing.
bool Input(const InputEvent& event);

// The client area of a window as it shows (on Windows: copied from the window's device
// context into a 32-bit DIB section, once per call).
Pixels ReadPixels(HWND window);
// The pixels blitted into the window since it was made (the stand-in's count); 0 on Windows,
// which does not count them.
uint64_t PixelsBlitted(HWND window);

// Sets a setting of the simulated system; true. Real Windows cannot be set: true when the
// system has the value already (the OS version as the window code asks it: 6.2 or later, or
// not), else false, and the test skips.
bool Set(Setting setting, int value, HWND window = nullptr);

// The log of what a person would have seen (the stand-in's TakeLog); empty on Windows.
std::vector<Event> TakeLog();
// Queues a person's answer (the stand-in's ScriptAnswer); false on Windows.
bool ScriptAnswer(Script kind, int value, const char* text = nullptr, bool cancel = false);

// Sets or (with null) removes an environment variable, portably.
void SetEnv(const char* name, const char* value);

}  // namespace platform_test

// Skips the current test where the stand-in's hooks are missing, saying why.
#define PLATFORM_TEST_REQUIRE_STANDIN(what)                                                    \
  do {                                                                                         \
    if (!platform_test::kHasStandInHooks)                                                      \
      GTEST_SKIP() << "needs the Win32 stand-in's " what ", which real Windows does not have"; \
  } while (0)

// Skips the current test where the system does not have a setting the stand-in would set.
#define PLATFORM_TEST_REQUIRE_SETTING(setting, value, ...)                                         \
  do {                                                                                            \
    if (!platform_test::Set(platform_test::Setting::setting, value, ##__VA_ARGS__))               \
      GTEST_SKIP() << "needs " #setting " " << (value)                                            \
                   << ", which only the Win32 stand-in can set; this system has another";        \
  } while (0)

// Skips the current test where a fixture asked the system for a value (an OS version, a window
// DPI) that it does not have.
#define PLATFORM_TEST_REQUIRE_SYSTEM(has, what)                                                   \
  do {                                                                                         \
    if (!(has))                                                                                \
      GTEST_SKIP() << "needs another " what " than this system has; only the Win32 stand-in " \
                      "can set it";                                                            \
  } while (0)
