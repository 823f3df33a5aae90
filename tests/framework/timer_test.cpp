#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Timer.h"
#include "platform_test.h"

namespace plugfw {
namespace {

constexpr uint32_t kInterval = 20;

// The clock is held: only the test's pumping moves it, so the counts below are exact however
// busy the machine is.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_test::Reset();
    platform_test::HoldClock();
  }
  void TearDown() override { platform_test::Reset(); }
};

// Fire times of one timer, by the stand-in clock.
struct FireLog {
  Timer* timer = nullptr;
  std::vector<DWORD> times;
  bool wrongTimer = false;

  // The callback keeps a pointer to this log, so the log must stay in place for as long as the
  // timer lives. The timer field is filled after Create returns, which is early enough because
  // nothing fires before the first pumping.
  Timer::Callback Callback() {
    return [this](Timer& fired) {
      if (&fired != timer) wrongTimer = true;
      times.push_back(GetTickCount());
    };
  }
};

void ExpectRegularFiring(const FireLog& log, int minimumCount) {
  EXPECT_FALSE(log.wrongTimer);
  ASSERT_GE(static_cast<int>(log.times.size()), minimumCount);
  for (size_t i = 1; i < log.times.size(); ++i) {
    EXPECT_EQ(log.times[i] - log.times[i - 1], kInterval) << "event " << i;
  }
}

TEST_F(TimerTest, TwoTimersEachFireTheirOwnCallbackEvery20Ms) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the intervals are checked to the millisecond)");
  FireLog first;
  FireLog second;
  first.timer = Timer::Create(first.Callback(), kInterval);
  second.timer = Timer::Create(second.Callback(), kInterval);
  ASSERT_NE(first.timer, nullptr);
  ASSERT_NE(second.timer, nullptr);

  // 400 ms at 20 ms per event makes 20 events for each timer.
  platform_test::Pump(400);
  ExpectRegularFiring(first, 20);
  ExpectRegularFiring(second, 20);
  EXPECT_EQ(first.times.size(), 20u);
  EXPECT_EQ(second.times.size(), 20u);

  delete first.timer;
  delete second.timer;
}

TEST_F(TimerTest, TimerStoppedInsideItsCallbackFiresOnce) {
  int fired = 0;
  Timer* timer = Timer::Create(
      [&fired](Timer& self) {
        ++fired;
        // Stopping ends the events but not the object, which is still deleted below. Without the
        // stop, 200 ms would bring ten events.
        self.Stop();
      },
      kInterval);
  platform_test::Pump(200);
  EXPECT_EQ(fired, 1);
  delete timer;
}

TEST_F(TimerTest, TimerDeletedInsideItsCallbackFiresOnce) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the intervals are checked to the millisecond)");
  int fired = 0;
  FireLog other;
  other.timer = Timer::Create(other.Callback(), kInterval);
  // The returned pointer is dropped on purpose: the callback deletes the timer, so nobody else may
  // use or delete it.
  Timer::Create(
      [&fired](Timer& self) {
        ++fired;
        delete &self;
      },
      kInterval);
  platform_test::Pump(200);
  EXPECT_EQ(fired, 1);
  ExpectRegularFiring(other, 5);  // the registry stays consistent for the others
  delete other.timer;
}

TEST_F(TimerTest, StoppingTwiceIsHarmless) {
  int fired = 0;
  Timer* timer = Timer::Create([&fired](Timer&) { ++fired; }, kInterval);
  timer->Stop();
  timer->Stop();
  platform_test::Pump(100);
  EXPECT_EQ(fired, 0);
  delete timer;
}

TEST_F(TimerTest, TimerRefusedBySystemExistsButNeverFires) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection (SetTimer failing)");
  // The fault has to be set before Create, which still returns an object; stopping and deleting it
  // must work without a system timer behind it.
  platform_test::Fail("SetTimer");
  int fired = 0;
  Timer* timer = Timer::Create([&fired](Timer&) { ++fired; }, kInterval);
  ASSERT_NE(timer, nullptr);
  platform_test::Pump(100);
  EXPECT_EQ(fired, 0);
  timer->Stop();
  delete timer;
}

TEST_F(TimerTest, EventsForUnknownIdsDoNothing) {
  int fired = 0;
  Timer* timer = Timer::Create([&fired](Timer&) { ++fired; }, kInterval);
  // The procedure is called directly with ids that belong to no timer here. It must ignore them
  // and not pass them to the live timer.
  Timer_impl::TimerProc(nullptr, WM_TIMER, 0x7FFFFFFF, GetTickCount());
  Timer_impl::TimerProc(nullptr, WM_TIMER, 0, GetTickCount());
  EXPECT_EQ(fired, 0);
  delete timer;
}

TEST_F(TimerTest, NothingFiresWhileTheThreadDoesNotPump) {
  int fired = 0;
  Timer* timer = Timer::Create([&fired](Timer&) { ++fired; }, kInterval);
  platform_test::LetTimePass(200);
  EXPECT_EQ(fired, 0);
  // Ten intervals went by unpumped and leave one event; the 40 ms pumped here add two, which makes
  // 3.
  platform_test::Pump(40);
  // The overdue event comes once, not once per missed interval; then one per interval (on
  // the held stand-in clock exactly; real Windows only promises the overdue one).
  if (platform_test::kHasStandInHooks) {
    EXPECT_EQ(fired, 3);
  } else {
    EXPECT_GE(fired, 1);
  }
  delete timer;
}

// A timer fires only through the message loop of the thread that created it.
TEST_F(TimerTest, TimerBelongsToItsCreatingThread) {
  std::mutex mutex;
  std::condition_variable changed;
  // Stage 1: the timer exists. Stage 2: the main thread has pumped in vain. Stage 3: the owner has
  // pumped and deleted the timer.
  int stage = 0;
  int fired = 0;
  std::thread::id firedOn;
  auto waitFor = [&](int wanted) {
    std::unique_lock<std::mutex> lock(mutex);
    // Testing the stage under the lock keeps an advance that came before the wait from being
    // missed.
    changed.wait(lock, [&] { return stage >= wanted; });
  };
  auto advance = [&](int next) {
    std::lock_guard<std::mutex> lock(mutex);
    stage = next;
    changed.notify_all();
  };

  std::thread owner([&] {
    Timer* timer = Timer::Create(
        [&](Timer&) {
          ++fired;
          firedOn = std::this_thread::get_id();
        },
        kInterval);
    advance(1);
    waitFor(2);
    platform_test::Pump(100);
    delete timer;
    advance(3);
  });

  waitFor(1);
  // Five intervals pass here without an event. The owner is blocked until stage 2, so reading the
  // counter does not race with its callback.
  platform_test::Pump(100);
  EXPECT_EQ(fired, 0);
  // Taken before the join, since a joined thread no longer reports its id.
  const std::thread::id ownerId = owner.get_id();
  advance(2);
  waitFor(3);
  owner.join();
  EXPECT_GE(fired, 1);
  EXPECT_EQ(firedOn, ownerId);
}

}  // namespace
}  // namespace plugfw
