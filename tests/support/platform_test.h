// The tests' seam over the platform: the stand-in's test hooks on Linux, their real-Windows
// counterparts where Windows has one, and a stated skip where it has none (a fake clock and
// fault injection exist only in the stand-in).
#pragma once

#include <string>

#include "platform/win32.h"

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

// Runs the calling thread's message loop for `milliseconds` (0: drains what is queued). The
// stand-in advances its clock instead of waiting; Windows waits in real time.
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

// Sets or (with null) removes an environment variable, portably.
void SetEnv(const char* name, const char* value);

}  // namespace platform_test

// Skips the current test where the stand-in's hooks are missing, saying why.
#define PLATFORM_TEST_REQUIRE_STANDIN(what)                                                    \
  do {                                                                                         \
    if (!platform_test::kHasStandInHooks)                                                      \
      GTEST_SKIP() << "needs the Win32 stand-in's " what ", which real Windows does not have"; \
  } while (0)
