// Fault injection: standin::Fail makes the next calls of a function fail as Windows does.
#include <atomic>
#include <functional>
#include <string>

#include "standin_test_support.h"

namespace {

using standin_test::ScopedEnv;
using standin_test::StandinTest;
using standin_test::TempFolder;

// Atomic because the increment runs on a created thread while the test's own thread reads and
// clears the count.
std::atomic<int> threadsRun{0};

DWORD WINAPI CountRun(LPVOID) {
  ++threadsRun;
  return 0;
}

// Runs one table of system functions through the same fault checks. A new function joins the tests
// by getting a row in Targets, with an attempt that undoes what it makes so that it can be
// repeated.
class standin_Faults : public StandinTest {
 protected:
  // One call of the function: true on success, else false with the reported error.
  using Attempt = std::function<bool(DWORD* error)>;

  struct Target {
    const char* function;
    Attempt attempt;
    // The code expected when Fail is called without one. For a row with reportsHresult it is the
    // HRESULT itself, cast to DWORD.
    DWORD usualError;
    bool reportsHresult;
  };

  // Two of the attempts capture this to make fresh folder names, so a Target must not be used
  // after its fixture is gone.
  std::vector<Target> Targets() {
    return {
        {"SetTimer",
         [](DWORD* error) {
           UINT_PTR id = SetTimer(nullptr, 0, 1000, nullptr);
           *error = GetLastError();
           // The error is already stored here, before KillTimer runs and could change it. Killing
           // the timer keeps a successful attempt from leaving one behind.
           return id != 0 && KillTimer(nullptr, id);
         },
         ERROR_NOT_ENOUGH_MEMORY, false},
        {"CreateMutexA",
         [](DWORD* error) {
           HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
           *error = GetLastError();
           return mutex && CloseHandle(mutex);
         },
         ERROR_NOT_ENOUGH_MEMORY, false},
        {"CreateThread",
         [](DWORD* error) {
           HANDLE thread = CreateThread(nullptr, 0, CountRun, nullptr, 0, nullptr);
           *error = GetLastError();
           // Waits for the thread to end, so CountRun has finished its increment by the time the
           // attempt returns.
           return thread && WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 &&
                  CloseHandle(thread);
         },
         ERROR_NOT_ENOUGH_MEMORY, false},
        {"CreateDirectoryA",
         [this](DWORD* error) {
           // A fresh name for each call: a repeated one would fail because the folder exists,
           // whether or not a fault is armed.
           BOOL made = CreateDirectoryA(NextFolder().c_str(), nullptr);
           *error = GetLastError();
           return made != FALSE;
         },
         ERROR_ACCESS_DENIED, false},
        {"CreateDirectoryW",
         [this](DWORD* error) {
           std::string path = NextFolder();
           // Widens byte by byte, which is right only while the path is plain ASCII.
           BOOL made = CreateDirectoryW(std::wstring(path.begin(), path.end()).c_str(), nullptr);
           *error = GetLastError();
           return made != FALSE;
         },
         ERROR_ACCESS_DENIED, false},
        {"SHGetFolderPathW",
         [](DWORD* error) {
           wchar_t path[MAX_PATH];
           HRESULT result =
               SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
           *error = static_cast<DWORD>(result);
           // The HRESULT was stored as the error, since this function reports failure through its
           // result and not through GetLastError.
           return result == S_OK && path[0] != L'\0';
         },
         static_cast<DWORD>(E_FAIL), true},
    };
  }

  // Counts up before use, so the names run folder1, folder2 and so on. A failed attempt uses up
  // its number too.
  std::string NextFolder() { return folder_ / ("folder" + std::to_string(++folders_)); }

  TempFolder folder_;
  // Must stay declared after folder_, whose path its initializer reads.
  ScopedEnv dataHome_{"XDG_DATA_HOME", folder_.path().c_str()};
  int folders_ = 0;
};

TEST_F(standin_Faults, EachTargetFailsTheGivenNumberOfTimes) {
  constexpr DWORD kChosenError = 1234;
  for (const Target& target : Targets()) {
    SCOPED_TRACE(target.function);
    DWORD error = 0;
    ASSERT_TRUE(target.attempt(&error)) << "works before any fault";

    standin::Fail(target.function);
    // Clears the last error so that the code checked below has to come from the failing call.
    SetLastError(0);
    EXPECT_FALSE(target.attempt(&error));
    EXPECT_EQ(target.usualError, error) << "the function's usual error";
    EXPECT_TRUE(target.attempt(&error)) << "one failure only";

    standin::Fail(target.function, 2, kChosenError);
    // For 1234 (0x4D2) the HRESULT form is 0x800704D2; the other functions report 1234 unchanged.
    DWORD expected =
        target.reportsHresult ? static_cast<DWORD>(HRESULT_FROM_WIN32(kChosenError)) : kChosenError;
    for (int call = 0; call < 2; ++call) {
      SetLastError(0);
      EXPECT_FALSE(target.attempt(&error));
      EXPECT_EQ(expected, error);
    }
    EXPECT_TRUE(target.attempt(&error));
  }
}

TEST_F(standin_Faults, FailedThreadCreationRunsNothing) {
  // The counter is shared by the whole process and the attempts of other tests raise it too, so it
  // starts again from 0.
  threadsRun = 0;
  standin::Fail("CreateThread");
  EXPECT_EQ(nullptr, CreateThread(nullptr, 0, CountRun, nullptr, 0, nullptr));
  HANDLE thread = CreateThread(nullptr, 0, CountRun, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // One run for two calls: a failed call that had still started its thread could bring the count
  // to 2.
  EXPECT_EQ(1, threadsRun.load());
}

TEST_F(standin_Faults, DisarmedByZeroCountOrReset) {
  DWORD error = 0;
  Target setTimer = Targets().front();
  standin::Fail("SetTimer", 3);
  // The second call replaces the armed count of 3; it does not add to it.
  standin::Fail("SetTimer", 0);
  EXPECT_TRUE(setTimer.attempt(&error)) << "a count of 0 disarms";
  standin::Fail("SetTimer", 3);
  standin::Reset();
  EXPECT_TRUE(setTimer.attempt(&error)) << "Reset disarms";
  standin::Fail("NoSuchFunction", 3);
  standin::Fail(nullptr, 3);
  // Tries each target, since a bad name must not arm some other function by mistake.
  for (const Target& target : Targets()) {
    SCOPED_TRACE(target.function);
    EXPECT_TRUE(target.attempt(&error)) << "unknown names arm nothing";
  }
}

}  // namespace
