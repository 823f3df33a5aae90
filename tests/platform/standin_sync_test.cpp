// Critical sections, threads, events, mutexes, waits and handles.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "standin_test_support.h"

namespace {

using standin_test::StandinTest;

// Runs `body` on a fresh std::thread and returns its result.
template <class Body>
auto OnOtherThread(Body body) {
  // Value-initialised first and assigned on the other thread, so the result type must allow both.
  // The join comes before the return, which keeps the captured references valid and makes the
  // written result visible here.
  decltype(body()) result{};
  std::thread([&] { result = body(); }).join();
  return result;
}

TEST(standin_CriticalSection, RecursiveForItsOwnerAndClosedToOthers) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  // The attempt has to come from another thread, since the owner's own would succeed by recursion.
  // If it gets in, it leaves again on that same thread, so each probe gives back what it took.
  auto otherThreadEnters = [&] {
    return OnOtherThread([&] {
      BOOL entered = TryEnterCriticalSection(&section);
      if (entered) LeaveCriticalSection(&section);
      return entered;
    });
  };
  EnterCriticalSection(&section);
  // The second entry raises the hold to two, so a single leave must not open the section to
  // others.
  EnterCriticalSection(&section);
  EXPECT_FALSE(otherThreadEnters());
  LeaveCriticalSection(&section);
  EXPECT_FALSE(otherThreadEnters()) << "still held once";
  LeaveCriticalSection(&section);
  EXPECT_TRUE(otherThreadEnters());
  DeleteCriticalSection(&section);
}

// Four threads take the section in turns. A thread first tries the section; only when that
// fails (the section is held) does it knock, and then it waits in EnterCriticalSection. The
// holder stays inside until a thread has knocked or every other thread is done, so the
// threads meet at the section in every round by construction: a section that let a second
// thread in would be entered while its holder is inside. The holder waits by sleeping, so
// that on a busy core a round takes no longer than the threads' own steps.
TEST(standin_CriticalSection, ExcludesOtherThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  // A plain long, guarded by nothing but the section under test.
  long total = 0;
  std::mutex doorLock;
  std::condition_variable doorChanged;
  int knocks = 0;    // threads that found the section held and wait to enter
  int finished = 0;  // threads done with their rounds
  // The count changes under doorLock, so a holder can't check its condition, miss the change and
  // then go to sleep. Notifying after the lock is released lets the woken thread take it at once.
  auto tell = [&](int& count, int change) {
    {
      std::lock_guard<std::mutex> hold(doorLock);
      count += change;
    }
    doorChanged.notify_all();
  };
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!TryEnterCriticalSection(&section)) {
        tell(knocks, 1);
        EnterCriticalSection(&section);
        // The knock is withdrawn once the thread is inside; otherwise the new holder would take
        // its own knock for that of another thread and not wait.
        tell(knocks, -1);
      }
      // fetch_add returns the value before the addition, so anything but 0 means that another
      // thread is already inside.
      if (inside.fetch_add(1) != 0) overlapped = true;
      // Read before the wait and written back after it, so a second thread let in meanwhile would
      // read the same value and one of the two increments would be lost.
      const long seen = total;
      {
        std::unique_lock<std::mutex> hold(doorLock);
        // The minute is a hang limit only.
        doorChanged.wait_for(hold, std::chrono::minutes(1),
                             [&] { return knocks > 0 || finished == kThreads - 1 || overlapped.load(); });
      }
      total = seen + 1;
      // Must come before the section is left, or the next thread could find the counter still at 1
      // and report an overlap that never was.
      inside.fetch_sub(1);
      LeaveCriticalSection(&section);
    }
    // Counted after the loop, when this thread has left the section for the last time and will not
    // knock again.
    tell(finished, 1);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  // Four threads with 2000 rounds each must give 8000; a smaller total means lost increments.
  EXPECT_EQ(kThreads * kRounds, total);
  DeleteCriticalSection(&section);
}

// Leaving a section another thread holds is a bug: debug builds stop, release builds leave
// the section with its owner. ThreadSanitizer rightly reports this deliberate misuse itself,
// so the test does not run there.
TEST(standin_CriticalSectionDeathTest, LeavingWithoutOwnershipIsCaught) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a deliberate misuse that ThreadSanitizer reports";
#endif
  // In this style the death test starts the test program anew for its child process instead of
  // just forking, which matters because the holder thread is running at that point.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  // The two promises fix the order: the main thread goes on only once the holder is inside, and
  // the holder leaves only when told to.
  std::promise<void> entered;
  std::promise<void> release;
  std::thread holder([&] {
    EnterCriticalSection(&section);
    entered.set_value();
    release.get_future().wait();
    LeaveCriticalSection(&section);
  });
  entered.get_future().wait();
  // In debug builds the statement runs in a child process, which must die with this message, so
  // the section here is untouched. With NDEBUG it simply runs in this process, and the next check
  // shows that it changed nothing.
  EXPECT_DEBUG_DEATH(LeaveCriticalSection(&section), "does not own");
  EXPECT_FALSE(TryEnterCriticalSection(&section)) << "the holder keeps the section";
  release.set_value();
  holder.join();
  // The holder has left and been joined, so the section must be free: the misuse did not upset its
  // count.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

// Shared by address between a test and its thread, so it must outlive the thread's last use of it.
// The event is set before the thread starts and only read by it; the atomics are written by the
// thread while the test may be polling them.
struct ThreadProbe {
  HANDLE go;
  std::atomic<DWORD> id{0};
  std::atomic<bool> finished{false};
};

DWORD WINAPI WaitForGo(LPVOID parameter) {
  auto* probe = static_cast<ThreadProbe*>(parameter);
  // Stored before the wait, so a test can read the id while the thread is held at the event.
  probe->id = GetCurrentThreadId();
  WaitForSingleObject(probe->go, INFINITE);
  probe->finished = true;
  return 0;
}

// Adds nothing to StandinTest, but gives these tests a suite name of their own.
class standin_Threads : public StandinTest {};

TEST_F(standin_Threads, ThreadHandleIsSignalledWhenTheThreadEnds) {
  // The event is manual-reset and starts unsignalled, so the thread stays blocked until the test
  // sets it.
  ThreadProbe probe{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitForGo, &probe, 0, &id);
  ASSERT_NE(nullptr, thread);
  EXPECT_NE(0u, id);
  EXPECT_NE(GetCurrentThreadId(), id);
  // The thread can't have ended yet, because go has not been set; the timeout doesn't depend on
  // timing.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 0));
  ASSERT_TRUE(SetEvent(probe.go));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0)) << "stays signalled";
  // The thread stored its id before it ended, and the wait above has seen that end, so the value
  // is final.
  EXPECT_EQ(id, probe.id.load()) << "the id given back is the thread's own";
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(probe.go));
}

TEST_F(standin_Threads, ClosingTheHandleLeavesTheThreadRunning) {
  ThreadProbe probe{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, WaitForGo, &probe, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  EXPECT_TRUE(CloseHandle(thread));
  // With its handle closed the thread can't be waited for, so its finished flag is the only sign
  // that it went on.
  SetEvent(probe.go);
  while (!probe.finished) std::this_thread::yield();
  // Setting finished is the thread's last use of the probe, and its wait on go is over by then, so
  // the event can be closed.
  CloseHandle(probe.go);
}

TEST_F(standin_Threads, IdsAreNonZeroAndUniqueAmongLiveThreads) {
  constexpr int kThreads = 8;
  // One manual-reset event holds all the threads and stays set once signalled, so a single
  // SetEvent releases every one of them.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Sized once and not grown, because the threads keep pointers to the elements and the atomics
  // can't be moved.
  std::vector<ThreadProbe> probes(kThreads);
  std::vector<HANDLE> threads;
  for (ThreadProbe& probe : probes) {
    probe.go = go;
    threads.push_back(CreateThread(nullptr, 0, WaitForGo, &probe, 0, nullptr));
  }
  // The short-lived thread runs while the other eight are held at the event, so its id must differ
  // from theirs even though it has ended when the set is checked.
  std::set<DWORD> ids{GetCurrentThreadId(), OnOtherThread([] { return GetCurrentThreadId(); })};
  for (ThreadProbe& probe : probes) {
    while (probe.id == 0) std::this_thread::yield();
    ids.insert(probe.id);
  }
  EXPECT_EQ(0u, ids.count(0));
  // The eight held threads, the calling thread and the short-lived one make ten ids; a duplicate
  // would leave the set smaller.
  EXPECT_EQ(static_cast<size_t>(kThreads + 2), ids.size());
  SetEvent(go);
  for (HANDLE thread : threads) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
    CloseHandle(thread);
  }
  CloseHandle(go);
}

TEST_F(standin_Threads, PriorityIsRecorded) {
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, GetThreadPriority(GetCurrentThread()));
  // The calling thread is at time-critical here, so a new thread that reports normal shows that
  // the priority is kept per thread and not inherited.
  EXPECT_EQ(THREAD_PRIORITY_NORMAL,
            OnOtherThread([] { return GetThreadPriority(GetCurrentThread()); }));
  SetLastError(0);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  // Puts the calling thread back to normal, since tests that run later share it.
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_HIGHEST)) << "not a thread";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(event);
}

TEST(standin_Events, ManualAndAutoReset) {
  const struct {
    const char* label;
    BOOL manual;
    BOOL initial;
    DWORD firstWait;
    DWORD secondWait;
  } cases[] = {
      {"manual, set later", TRUE, FALSE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto, set later", FALSE, FALSE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual, signalled at creation", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto, signalled at creation", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(nullptr, event);
    // Events that start unsignalled must first be seen to time out, and are then set, so both
    // kinds reach the waits below in the signalled state.
    if (!c.initial) {
      EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
      EXPECT_TRUE(SetEvent(event));
    }
    EXPECT_EQ(c.firstWait, WaitForSingleObject(event, 0));
    // The first wait on an auto-reset event uses up the signal, so the second times out; a
    // manual-reset event satisfies both.
    EXPECT_EQ(c.secondWait, WaitForSingleObject(event, 0));
    // For auto-reset events the signal is already gone here, so this also checks that resetting an
    // unsignalled event succeeds.
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
    EXPECT_TRUE(CloseHandle(event));
  }
}

TEST(standin_Events, SetWakesAWaitingThread) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  auto waiter =
      std::async(std::launch::async, [event] { return WaitForSingleObject(event, INFINITE); });
  // This may run before the waiter has started to wait. The event keeps its signal until a wait
  // takes it, so either order ends the same way.
  EXPECT_TRUE(SetEvent(event));
  // Blocks until the waiter has its result, which must come before the handle is closed.
  EXPECT_EQ(WAIT_OBJECT_0, waiter.get());
  CloseHandle(event);
}

TEST(standin_Mutex, OwnerRecursionAndRelease) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(nullptr, mutex);
  auto otherThreadTakes = [mutex] {
    return OnOtherThread([mutex] {
      DWORD result = WaitForSingleObject(mutex, 0);
      // Released on the same thread when taken, since a thread that ends as owner would leave the
      // mutex abandoned and change what later waits return.
      if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
      return result;
    });
  };
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, INFINITE));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0)) << "the owner takes it again";
  EXPECT_EQ(WAIT_TIMEOUT, otherThreadTakes());
  auto otherRelease = OnOtherThread([mutex] {
    SetLastError(0);
    BOOL released = ReleaseMutex(mutex);
    // The last error belongs to the thread that made the call, so it is read there and carried
    // back with the result.
    return std::make_pair(released, GetLastError());
  });
  EXPECT_FALSE(otherRelease.first);
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), otherRelease.second);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_TIMEOUT, otherThreadTakes()) << "still held once";
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  // Two waits were matched by two releases, so a third has no ownership left to give up, even on
  // the thread that was the owner.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
  EXPECT_EQ(WAIT_OBJECT_0, otherThreadTakes());
  CloseHandle(mutex);
}

TEST(standin_Mutex, InitialOwnerAndWaitingThread) {
  // TRUE makes the creating thread the owner from the start, so the waiter can get the mutex only
  // after the release below.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(nullptr, mutex);
  auto waiter = std::async(std::launch::async, [mutex] {
    DWORD result = WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
    return result;
  });
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_OBJECT_0, waiter.get());
  CloseHandle(mutex);
}

TEST(standin_Mutex, OwnerEndingWithoutReleaseAbandonsIt) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // The wait succeeds on a thread that ends at once without releasing, which leaves the mutex
  // abandoned.
  EXPECT_EQ(WAIT_OBJECT_0, OnOtherThread([mutex] { return WaitForSingleObject(mutex, 0); }));
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex, INFINITE));
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the abandoned mutex now belongs to this thread";
  // The abandonment is reported to one wait only; after a proper release the next wait gives the
  // ordinary result.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A thread's own handle, opened by its id, is signalled once the thread ends, for threads of
// std::thread and of CreateThread alike; an ended thread's id opens nothing.
TEST_F(standin_Threads, AnOpenedThreadIsSignalledOnceItEnds) {
  HANDLE self = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(self, 0)) << "the calling thread runs";
  EXPECT_TRUE(CloseHandle(self));

  std::mutex lock;
  std::condition_variable changed;
  bool opened = false;
  bool release = false;
  DWORD id = 0;
  HANDLE handle = nullptr;
  std::thread worker([&] {
    // Held while the worker fills in id, handle and opened, and given up only inside the wait, so
    // the main thread sees all three together.
    std::unique_lock<std::mutex> hold(lock);
    id = GetCurrentThreadId();
    // Opened by the thread itself, so the handle made here has to stay usable on another thread
    // and after its maker has ended.
    handle = OpenThread(SYNCHRONIZE, FALSE, id);
    opened = true;
    changed.notify_all();
    changed.wait(hold, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return opened; });
  }
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(handle, 0)) << "the worker runs";
  HANDLE byOther = OpenThread(SYNCHRONIZE, FALSE, id);
  EXPECT_NE(byOther, nullptr) << "a running thread opens from another thread";
  {
    std::lock_guard<std::mutex> hold(lock);
    release = true;
  }
  changed.notify_all();
  worker.join();
  // The timeout is 0, so both handles must already be signalled by the time join returns.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(byOther, 0));
  // The two handles are still open, but they don't keep the id alive for new opens.
  EXPECT_EQ(OpenThread(SYNCHRONIZE, FALSE, id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(handle);
  CloseHandle(byOther);

  DWORD createdId = 0;
  HANDLE created = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, &createdId);
  ASSERT_NE(created, nullptr);
  // The ten seconds are an upper limit, so a thread that failed to signal would fail the check
  // instead of hanging the test.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(created, 10000));
  EXPECT_EQ(OpenThread(SYNCHRONIZE, FALSE, createdId), nullptr) << "a thread of CreateThread that has ended";
  CloseHandle(created);
  // The id is that of a running thread and SYNCHRONIZE alone was accepted above, so the added
  // right must be what makes this fail.
  EXPECT_EQ(OpenThread(SYNCHRONIZE | 0x1, FALSE, GetCurrentThreadId()), nullptr) << "a right not offered";
}

TEST(standin_Handles, StaleAndWrongHandlesFail) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // Created straight after the close, when a scheme that recycles handle values would most likely
  // hand out the old one again.
  HANDLE next = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_NE(event, next) << "handle values are never reused";
  const struct {
    const char* label;
    HANDLE handle;
  } cases[] = {{"closed", event}, {"null", nullptr}, {"invalid value", INVALID_HANDLE_VALUE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetLastError(0);
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(c.handle, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(c.handle));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    // A handle that is no good for waiting or closing must also fail in the calls meant for one
    // kind of object.
    EXPECT_FALSE(SetEvent(c.handle));
    EXPECT_FALSE(ReleaseMutex(c.handle));
  }
  // This handle is live but of the wrong kind, and it gives the same error as a closed one.
  EXPECT_FALSE(ReleaseMutex(next)) << "an event is not a mutex";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(next);
}

struct Creation {
  HANDLE handle;
  DWORD error;
};

// The argument is evaluated first, so the creating call has finished when GetLastError is read.
// Taking the error at once matters because the next row of the table makes another call that may
// overwrite it.
Creation Attempt(HANDLE handle) { return {handle, GetLastError()}; }

// What the stand-in cannot honour fails instead of being ignored.
TEST(standin_Handles, NamedAndSecuredObjectsAreRefused) {
  char security[16] = {};
  // The calls run while the table is built, row by row, and the loop only looks at the stored
  // results. WaitForGo is given a null parameter, which it would dereference, so the suspended
  // thread must be refused before it can start.
  const struct {
    const char* label;
    Creation creation;
  } cases[] = {
      {"named event", Attempt(CreateEventA(nullptr, TRUE, FALSE, "name"))},
      {"named mutex", Attempt(CreateMutexA(nullptr, FALSE, "name"))},
      {"mutex with security", Attempt(CreateMutexA(security, FALSE, nullptr))},
      {"suspended thread",
       Attempt(CreateThread(nullptr, 0, WaitForGo, nullptr, CREATE_SUSPENDED, nullptr))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nullptr, c.creation.handle);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), c.creation.error);
  }
}

TEST_F(standin_Threads, TickCountFollowsTheAdvancedClock) {
  ULONGLONG before = GetTickCount64();
  EXPECT_GT(before, 0u);
  standin::AdvanceClock(5000);
  ULONGLONG after = GetTickCount64();
  // At least 5000 and not exactly, because real time may pass between the two readings.
  EXPECT_GE(after, before + 5000);
  // The subtraction is done in 32 unsigned bits, so it holds across a wrap: from 0xFFFFFFF0 to
  // 0x10 gives 32. A tick count behind the 64-bit reading would give a huge number and fail.
  EXPECT_LT(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(after)), 1000u)
      << "GetTickCount is the same clock, truncated";
}

}  // namespace
