// AAX_CWin32Mutex and its guard: ownership rules, the missing mutex, and mutual exclusion
// between threads.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_CWin32Mutex.h"
#include "platform_test.h"

namespace {

// Gives each test a fresh mutex. The operations take the address of the pointer, which lets Create
// fill it in and Destroy clear it.
class Win32Mutex : public ::testing::Test {
 protected:
  void SetUp() override { AAX_CWin32Mutex::Create(&mMutex); }
  void TearDown() override { AAX_CWin32Mutex::Destroy(&mMutex); }

  // Runs the function on a thread of its own and returns its result.
  template <typename Function>
  static bool OnOtherThread(Function function) {
    bool result = false;
    // The join comes before the read of result, so the plain bool needs no synchronisation of its
    // own.
    std::thread other([&] { result = function(); });
    other.join();
    return result;
  }

  AAX_CWin32Mutex* mMutex = nullptr;
};

TEST_F(Win32Mutex, LockIsNotRecursiveAndTryLockPassesTheOwner) {
  ASSERT_NE(mMutex, nullptr);
  EXPECT_TRUE(AAX_CWin32Mutex::Lock(&mMutex));
  EXPECT_EQ(mMutex->mOwner.load(), GetCurrentThreadId());
  // A second Lock by the owner answers false instead of blocking, while TryLock answers true.
  // Neither adds a hold: the single Unlock below is enough to clear the owner.
  EXPECT_FALSE(AAX_CWin32Mutex::Lock(&mMutex));
  EXPECT_TRUE(AAX_CWin32Mutex::TryLock(&mMutex));
  EXPECT_FALSE(OnOtherThread([this] { return AAX_CWin32Mutex::TryLock(&mMutex); }));
  AAX_CWin32Mutex::Unlock(&mMutex);
  EXPECT_EQ(mMutex->mOwner.load(), 0u);
  EXPECT_TRUE(OnOtherThread([this] {
    // Ownership belongs to a thread, so the helper thread has to give the mutex back itself before
    // it ends.
    const bool taken = AAX_CWin32Mutex::TryLock(&mMutex);
    AAX_CWin32Mutex::Unlock(&mMutex);
    return taken;
  }));
}

// Unlock acts only for the owning thread: after the foreign call the owner is unchanged and a
// third thread still cannot take the mutex.
TEST_F(Win32Mutex, UnlockFromAnotherThreadChangesNothing) {
  ASSERT_TRUE(AAX_CWin32Mutex::Lock(&mMutex));
  OnOtherThread([this] {
    AAX_CWin32Mutex::Unlock(&mMutex);
    return true;
  });
  EXPECT_EQ(mMutex->mOwner.load(), GetCurrentThreadId());
  EXPECT_FALSE(OnOtherThread([this] { return AAX_CWin32Mutex::TryLock(&mMutex); }));
  AAX_CWin32Mutex::Unlock(&mMutex);
}

TEST_F(Win32Mutex, GuardPassesAThreadThatAlreadyOwnsTheMutex) {
  {
    AAX_CWin32MutexGuard outer(&mMutex);
    EXPECT_TRUE(outer.Locked());
    {
      // Locked() tells whether this guard took the mutex, not whether the thread holds it, so the
      // nested guard answers false and its destructor leaves the outer hold in place.
      AAX_CWin32MutexGuard inner(&mMutex);
      EXPECT_FALSE(inner.Locked());
    }
    // The inner guard did not release what the outer one holds.
    EXPECT_EQ(mMutex->mOwner.load(), GetCurrentThreadId());
    EXPECT_FALSE(OnOtherThread([this] { return AAX_CWin32Mutex::TryLock(&mMutex); }));
  }
  EXPECT_EQ(mMutex->mOwner.load(), 0u);
  EXPECT_TRUE(AAX_CWin32Mutex::TryLock(&mMutex));
  AAX_CWin32Mutex::Unlock(&mMutex);
}

TEST_F(Win32Mutex, GuardReleasesNothingAfterAnUnlockInsideItsScope) {
  {
    AAX_CWin32MutexGuard guard(&mMutex);
    // Gives up the mutex behind the guard's back, so that another thread can own it by the time
    // the guard's destructor runs.
    AAX_CWin32Mutex::Unlock(&mMutex);
    ASSERT_TRUE(OnOtherThread([this] { return AAX_CWin32Mutex::Lock(&mMutex); }));
  }
  // The other thread ended holding the mutex: the guard left it alone.
  EXPECT_NE(mMutex->mOwner.load(), 0u);
  EXPECT_NE(mMutex->mOwner.load(), GetCurrentThreadId());
}

// Covers both ways to have no mutex: a valid address holding a null pointer, and a null address.
TEST(Win32MutexMissing, EveryOperationLocksNothing) {
  AAX_CWin32Mutex* none = nullptr;
  EXPECT_FALSE(AAX_CWin32Mutex::Lock(&none));
  EXPECT_FALSE(AAX_CWin32Mutex::TryLock(&none));
  AAX_CWin32Mutex::Unlock(&none);
  AAX_CWin32Mutex::Destroy(&none);
  AAX_CWin32MutexGuard guard(&none);
  EXPECT_FALSE(guard.Locked());
  EXPECT_FALSE(AAX_CWin32Mutex::Lock(nullptr));
  AAX_CWin32MutexGuard nullGuard(nullptr);
  EXPECT_FALSE(nullGuard.Locked());
}

TEST(Win32MutexMissing, FailedCreationLeavesNoMutex) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection");
  platform_test::Fail("CreateMutexA");
  // Starts from a non-null dummy so that the null seen afterwards proves that Create wrote it on
  // failure. The injected failure covers one call, and the second Create succeeds.
  AAX_CWin32Mutex* mutex = reinterpret_cast<AAX_CWin32Mutex*>(0x1);
  AAX_CWin32Mutex::Create(&mutex);
  EXPECT_EQ(mutex, nullptr);
  AAX_CWin32Mutex::Create(&mutex);
  EXPECT_NE(mutex, nullptr);
  AAX_CWin32Mutex::Destroy(&mutex);
  EXPECT_EQ(mutex, nullptr);
}

TEST_F(Win32Mutex, GuardsExcludeEachOtherAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  int counter = 0;  // plain on purpose: only the mutex protects it
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        AAX_CWin32MutexGuard guard(&mMutex);
        // fetch_add returns the count before the increment, so anything but 0 means another thread
        // was inside at the same time.
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        ++counter;
        inside.fetch_sub(1);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A lost increment would leave less than 4 * 2000 = 8000.
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(mMutex->mOwner.load(), 0u);
}

}  // namespace
