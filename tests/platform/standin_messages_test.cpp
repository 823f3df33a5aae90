// Thread message queues, thread timers and the pump.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "standin_test_support.h"

namespace {

using standin_test::StandinTest;

// In place of a window, -1 asks for messages that belong to no window, such as those from
// PostThreadMessageA.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
// An arbitrary value that names no window.
HWND const kSomeWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));

// What the timer procedures saw.
struct TimerCall {
  UINT_PTR id;
  DWORD time;
  // The thread on which the procedure ran, as opposed to the one that made the timer.
  DWORD thread;
};
// Guards calls, since timer procedures can run on more than one thread.
std::mutex callsLock;
std::vector<TimerCall> calls;

// Takes callsLock, so a test must not hold that lock while it pumps or dispatches, or it would
// block itself.
void CALLBACK RecordTimer(HWND window, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), message);
  std::lock_guard<std::mutex> hold(callsLock);
  calls.push_back({id, time, GetCurrentThreadId()});
}

// Returns a copy made under the lock, so callers can inspect it while further timers fire.
std::vector<TimerCall> CallsOf(UINT_PTR id) {
  std::lock_guard<std::mutex> hold(callsLock);
  std::vector<TimerCall> found;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
               [id](const TimerCall& c) { return c.id == id; });
  return found;
}

class standin_Messages : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    std::lock_guard<std::mutex> hold(callsLock);
    // The list outlives a single test, and a timer id may come up again in a later one, so old
    // calls must not be counted.
    calls.clear();
  }
};

TEST_F(standin_Messages, PostedMessagesKeepOrderAndFiltersApply) {
  DWORD self = GetCurrentThreadId();
  // Message n carries n * 10 and n * 100, which lets the loop below work out the expected
  // parameters from the message number alone.
  for (UINT n = 1; n <= 3; ++n) ASSERT_TRUE(PostThreadMessageA(self, WM_USER + n, n * 10, n * 100));
  MSG msg;
  const struct {
    const char* label;
    HWND window;
    UINT first, last, remove;
    UINT message;  // 0: nothing retrieved
  } steps[] = {
      {"peek leaves the message", nullptr, 0, 0, PM_NOREMOVE, WM_USER + 1},
      {"range picks a later message", nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE, WM_USER + 2},
      {"range now empty", nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE, 0},
      {"thread messages only", kThreadMessagesOnly, 0, 0, PM_REMOVE, WM_USER + 1},
      {"the rest", nullptr, 0, 0, PM_REMOVE, WM_USER + 3},
      {"empty", nullptr, 0, 0, PM_REMOVE, 0},
  };
  // The steps share one queue and must stay in this order. From 1, 2, 3 the peek removes nothing,
  // the range takes 2 from the middle, the thread filter then takes 1, and 3 is left for the last
  // retrieval before the queue is empty.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    BOOL found = PeekMessageA(&msg, step.window, step.first, step.last, step.remove);
    ASSERT_EQ(step.message != 0, found != FALSE);
    if (!found) continue;
    UINT n = step.message - WM_USER;
    EXPECT_EQ(step.message, msg.message);
    EXPECT_EQ(nullptr, msg.hwnd);
    EXPECT_EQ(n * 10, msg.wParam);
    EXPECT_EQ(static_cast<LPARAM>(n * 100), msg.lParam);
  }
}

TEST_F(standin_Messages, QuitComesAfterPostedMessagesWhateverTheRange) {
  DWORD self = GetCurrentThreadId();
  // Asked for first, yet it must arrive after the message posted below: the quit request waits
  // until no posted message is left.
  PostQuitMessage(3);
  PostThreadMessageA(self, WM_USER, 0, 0);
  MSG msg;
  EXPECT_EQ(TRUE, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER), msg.message);
  // The posted message has already been taken, so what this finds is WM_QUIT. PM_NOREMOVE leaves
  // it for the GetMessageA below.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE))
      << "WM_QUIT ignores the range";
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  // GetMessageA returns FALSE for WM_QUIT and takes it off the queue. The exit code arrives in
  // wParam, and the last peek finds nothing more.
  EXPECT_EQ(FALSE, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(3u, msg.wParam);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(standin_Messages, GetMessageWaitsForAnotherThreadsPost) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
  // Read here and captured, because inside the lambda it would be the posting thread's id.
  DWORD self = GetCurrentThreadId();
  auto poster = std::async(std::launch::async,
                           [self] { return PostThreadMessageA(self, WM_USER + 7, 1, 2); });
  EXPECT_EQ(TRUE, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 7), msg.message);
  EXPECT_TRUE(poster.get());
}

TEST_F(standin_Messages, GetMessageWaitsForADueTimer) {
  UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimer);
  ASSERT_NE(0u, id);
  MSG msg;
  EXPECT_EQ(TRUE, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), msg.message);
  EXPECT_EQ(id, msg.wParam);
  // The message carries the procedure's address, and retrieving it does not run the procedure:
  // that happens in DispatchMessageA.
  EXPECT_EQ(reinterpret_cast<LPARAM>(&RecordTimer), msg.lParam);
  DispatchMessageA(&msg);
  EXPECT_EQ(1u, CallsOf(id).size());
  KillTimer(nullptr, id);
}

TEST_F(standin_Messages, PostingNeedsALiveQueue) {
  DWORD ended = 0;
  // Gives the thread a queue before it ends, so its id was once a valid target. The join makes
  // sure it has ended, and that the id is written, before it is used.
  std::thread([&ended] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ended = GetCurrentThreadId();
  }).join();
  const struct {
    const char* label;
    DWORD thread;
  } cases[] = {{"ended thread", ended}, {"unknown id", 0xFFFFFFF0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(c.thread, WM_USER, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_THREAD_ID), GetLastError());
  }
}

TEST_F(standin_Messages, QueueHoldsAtMostTenThousandPosts) {
  DWORD self = GetCurrentThreadId();
  // Fills the queue exactly to its limit, so the next post is the first to be refused.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostThreadMessageA(self, WM_USER, i, 0));
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), GetLastError());
  // Pumping counts 10000 messages, so the refused post left nothing in the queue.
  EXPECT_EQ(10000, standin::Pump(0));
}

TEST_F(standin_Messages, MessageTimeIsTheClockAtPosting) {
  DWORD before = GetTickCount();
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  // Moves the clock between posting and retrieval. A time taken at retrieval would be at least
  // before + 5000 and fail the check below.
  standin::AdvanceClock(5000);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_GE(msg.time, before);
  EXPECT_LT(msg.time, before + 5000);
  EXPECT_EQ(msg.time, GetMessageTime());
}

TEST_F(standin_Messages, WindowTargetsFailUntilWindowsExist) {
  MSG msg;
  SetLastError(0);
  EXPECT_FALSE(PeekMessageA(&msg, kSomeWindow, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  // GetMessageA has a third result, -1 for an error. A loop that merely tests for nonzero would
  // take it for a message, so loops should test for greater than 0.
  EXPECT_EQ(-1, GetMessageA(&msg, kSomeWindow, 0, 0));
  EXPECT_EQ(0u, SetTimer(kSomeWindow, 1, 10, nullptr));
  EXPECT_FALSE(KillTimer(kSomeWindow, 1));
}

TEST_F(standin_Messages, TranslateReportsKeyMessagesOnly) {
  const struct {
    UINT message;
    BOOL translated;
  } cases[] = {{WM_KEYDOWN, TRUE}, {WM_KEYUP, TRUE},  {WM_SYSKEYDOWN, TRUE}, {WM_SYSKEYUP, TRUE},
               {WM_CHAR, FALSE},   {WM_TIMER, FALSE}, {WM_USER, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MSG msg{};
    msg.message = c.message;
    EXPECT_EQ(c.translated, TranslateMessage(&msg));
  }
}

TEST_F(standin_Messages, ForgedTimerMessageCallsNothing) {
  // The long interval keeps this timer from coming due on its own. It is here so that RecordTimer
  // counts as the procedure of a live timer.
  UINT_PTR live = SetTimer(nullptr, 0, 100000, RecordTimer);
  // The address of an ordinary function that belongs to no timer, so dispatching the message must
  // not call it.
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 99, reinterpret_cast<LPARAM>(&CallsOf));
  // No timer has the id 98, but the call still goes through: what counts is that the procedure
  // belongs to a live timer, not that the id matches.
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 98, reinterpret_cast<LPARAM>(&RecordTimer));
  EXPECT_EQ(2, standin::Pump(0));
  // Locked only after the pump, because RecordTimer takes the same lock.
  std::lock_guard<std::mutex> hold(callsLock);
  ASSERT_EQ(1u, calls.size()) << "only the procedure of a live timer is called";
  EXPECT_EQ(98u, calls[0].id);
  KillTimer(nullptr, live);
}

TEST_F(standin_Messages, PumpStopsAtQuitAndLeavesIt) {
  DWORD self = GetCurrentThreadId();
  PostThreadMessageA(self, WM_USER, 0, 0);
  PostQuitMessage(5);
  PostThreadMessageA(self, WM_USER + 1, 0, 0);
  // Both posted messages count, even the one posted after the quit request. WM_QUIT itself is not
  // counted and stays for the caller's own loop.
  EXPECT_EQ(2, standin::Pump(100));
  MSG msg;
  EXPECT_EQ(FALSE, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(5u, msg.wParam);
}

TEST_F(standin_Messages, ResetEmptiesQueuesAndTimers) {
  SetTimer(nullptr, 0, 10, RecordTimer);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  PostQuitMessage(0);
  standin::Reset();
  // Long enough for the 10 ms timer to be due many times over, had it survived the reset.
  standin::AdvanceClock(1000);
  EXPECT_EQ(0, standin::Pump(0));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

class standin_Timers : public standin_Messages {};

TEST_F(standin_Timers, TwoTimersFireEveryIntervalOfTheAdvancedClock) {
  standin::HoldClock(true);  // only the pump moves the clock: the ticks are exact under load
  UINT_PTR second = SetTimer(nullptr, 0, 1000, RecordTimer);
  UINT_PTR third = SetTimer(nullptr, 0, 1500, RecordTimer);
  ASSERT_NE(0u, second);
  ASSERT_NE(0u, third);
  EXPECT_NE(second, third);
  // The 1000 ms timer is due at 1000, 2000, 3000, 4000 and 5000, the 1500 ms one at 1500, 3000 and
  // 4500: 5 + 3 = 8. Both are due at 3000, and neither may swallow the other.
  EXPECT_EQ(8, standin::Pump(5500));
  std::vector<TimerCall> seconds = CallsOf(second);
  EXPECT_EQ(5u, seconds.size());
  EXPECT_EQ(3u, CallsOf(third).size());
  for (size_t i = 1; i < seconds.size(); ++i) {
    EXPECT_GE(seconds[i].time - seconds[i - 1].time, 1000u) << "tick handed to the procedure";
  }
  for (const TimerCall& call : seconds) EXPECT_EQ(GetCurrentThreadId(), call.thread);
  EXPECT_TRUE(KillTimer(nullptr, second));
  EXPECT_TRUE(KillTimer(nullptr, third));
}

TEST_F(standin_Timers, OnePendingEventPerTimer) {
  UINT_PTR id = SetTimer(nullptr, 0, 100, RecordTimer);
  standin::AdvanceClock(100);
  EXPECT_EQ(1, standin::Pump(0));
  EXPECT_EQ(0, standin::Pump(0)) << "the next interval starts at retrieval";
  // A hundred intervals pass here in one step, but at most one firing is kept waiting.
  standin::AdvanceClock(10000);
  EXPECT_EQ(1, standin::Pump(0)) << "a late timer fires once, not once per missed interval";
  KillTimer(nullptr, id);
}

TEST_F(standin_Timers, OnlyTheCreatingThreadFiresAndKillsIt) {
  UINT_PTR id = SetTimer(nullptr, 0, 50, RecordTimer);
  struct Other {
    int dispatched;
    BOOL killed;
    UINT_PTR ownId;
  };
  Other other = std::async(std::launch::async, [id] {
                  // Values in braces are evaluated from left to right, so the pump runs first,
                  // then the attempt to kill the foreign timer, then the new SetTimer.
                  Other seen{standin::Pump(200), KillTimer(nullptr, id),
                             SetTimer(nullptr, 0, 50, RecordTimer)};
                  KillTimer(nullptr, seen.ownId);
                  return seen;
                }).get();
  EXPECT_EQ(0, other.dispatched) << "another thread's pump sees nothing";
  EXPECT_FALSE(other.killed);
  EXPECT_NE(0u, other.ownId);
  EXPECT_NE(id, other.ownId) << "window-less ids are unique in the process";
  EXPECT_TRUE(CallsOf(id).empty());
  // The other thread's pump let 200 ms of clock time go by, so this 50 ms timer is already due and
  // a pump of 0 finds it.
  EXPECT_EQ(1, standin::Pump(0)) << "due here, through the creating thread's retrieval";
  EXPECT_TRUE(KillTimer(nullptr, id));
  SetLastError(0);
  EXPECT_FALSE(KillTimer(nullptr, id));
  EXPECT_NE(0u, GetLastError());
}

TEST_F(standin_Timers, KilledTimerNeverFires) {
  UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimer);
  EXPECT_TRUE(KillTimer(nullptr, id));
  standin::AdvanceClock(1000);
  // Covers both ways a leftover timer could fire: from the time already passed and from the 100 ms
  // pumped here.
  EXPECT_EQ(0, standin::Pump(100));
}

TEST_F(standin_Timers, ShortIntervalsBecomeTenMilliseconds) {
  UINT_PTR id = SetTimer(nullptr, 0, 1, RecordTimer);
  int fired = standin::Pump(1000);
  // At 10 ms about 100 firings are expected in 1000 ms. The limits are loose because the clock is
  // not held and real time adds to it.
  EXPECT_GE(fired, 50);
  EXPECT_LE(fired, 150) << "a 1 ms timer would fire about 1000 times";
  KillTimer(nullptr, id);
}

TEST_F(standin_Timers, SameIdReplacesTheTimer) {
  UINT_PTR id = SetTimer(nullptr, 0, 100000, RecordTimer);
  // Passing the id of a live timer changes that timer and returns the same id. The old interval of
  // 100000 would not be due after the 50 ms below.
  EXPECT_EQ(id, SetTimer(nullptr, id, 50, RecordTimer));
  standin::AdvanceClock(50);
  EXPECT_EQ(1, standin::Pump(0)) << "the new interval applies";
  UINT_PTR other = SetTimer(nullptr, id + 1000, 50, RecordTimer);
  // The caller must use the returned id, as the one it asked for was not taken over.
  EXPECT_NE(id + 1000, other) << "an unknown id is ignored";
  KillTimer(nullptr, id);
  KillTimer(nullptr, other);
}

UINT_PTR selfKillingTimer = 0;
// Written by the callback, which has no other way to hand the new id to the test.
UINT_PTR timerMadeInCallback = 0;

// Changes the set of timers while one of them is being dispatched, so the dispatching code must
// not rely on that timer still being there afterwards.
void CALLBACK KillSelfAndStartAnother(HWND, UINT, UINT_PTR id, DWORD) {
  EXPECT_TRUE(KillTimer(nullptr, id));
  timerMadeInCallback = SetTimer(nullptr, 0, 100, RecordTimer);
}

TEST_F(standin_Timers, ProcedureMayKillAndStartTimers) {
  selfKillingTimer = SetTimer(nullptr, 0, 10, KillSelfAndStartAnother);
  timerMadeInCallback = 0;
  // The first timer fires after about 10 ms and starts one of 100 ms, due at about 110. This pump
  // ends before that and the next one, reaching 150, gets it exactly once.
  standin::Pump(50);
  ASSERT_NE(0u, timerMadeInCallback);
  standin::Pump(100);
  EXPECT_EQ(1u, CallsOf(timerMadeInCallback).size());
  EXPECT_FALSE(KillTimer(nullptr, selfKillingTimer)) << "already gone";
  KillTimer(nullptr, timerMadeInCallback);
}

// Held, the clock moves only with the caller's steps; a timer then fires exactly as often as
// the steps make it due, however long the real wait.
TEST_F(standin_Timers, AHeldClockMovesOnlyWithTheCallersSteps) {
  standin::HoldClock(true);
  const DWORD start = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(start, GetTickCount());
  const UINT_PTR id = SetTimer(nullptr, 0, 20, RecordTimer);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  standin::Pump(0);
  EXPECT_TRUE(CallsOf(id).empty());
  standin::Pump(100);
  const std::vector<TimerCall> fired = CallsOf(id);
  ASSERT_EQ(5u, fired.size());
  // The recorded times are start + 20, 40, 60, 80 and 100: each firing sees the clock at the
  // moment it was due, not at the end of the pump.
  for (size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(start + 20 * (i + 1), fired[i].time) << i;
  EXPECT_EQ(start + 100, GetTickCount());
  KillTimer(nullptr, id);

  // Released, it follows real time again and never goes back.
  standin::HoldClock(false);
  const DWORD released = GetTickCount();
  EXPECT_GE(released, start + 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(GetTickCount(), released + 30);
}

// With the clock held, a thread waiting in GetMessageA for its timer wakes at the step that
// makes the timer due: the wait has no real-time end of its own, every step ends it.
TEST_F(standin_Timers, AWaitForATimerOfAHeldClockEndsAtTheStepThatMakesItDue) {
  standin::HoldClock(true);
  const DWORD start = GetTickCount();
  std::promise<DWORD> armed;
  std::promise<void> markerTaken;
  std::promise<MSG> timerTaken;
  std::thread waiter([&] {
    const UINT_PTR id = SetTimer(nullptr, 0, 50, RecordTimer);
    // Set only after SetTimer, so the test cannot move the clock before the timer exists.
    armed.set_value(GetCurrentThreadId());
    MSG msg{};
    GetMessageA(&msg, nullptr, 0, 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)) << "nothing of the timer is due before its step";
    markerTaken.set_value();
    GetMessageA(&msg, nullptr, 0, 0);
    timerTaken.set_value(msg);
    KillTimer(nullptr, id);
  });
  const DWORD waiterId = armed.get_future().get();
  // One short of the 50 ms interval, so the timer is not due yet when the marker message is
  // posted.
  standin::AdvanceClock(49);
  PostThreadMessageA(waiterId, WM_USER, 0, 0);
  // Waits until the marker is taken, so the last step comes while the waiter is on its way into,
  // or already inside, its second GetMessageA.
  markerTaken.get_future().get();
  standin::AdvanceClock(1);
  std::future<MSG> timer = timerTaken.get_future();
  if (timer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Makes the waiter's GetMessageA return, so that a missed wake-up ends in the failed check on
    // WM_TIMER below and not in a test that hangs.
    PostThreadMessageA(waiterId, WM_QUIT, 0, 0);  // ends a wait that would not end
  }
  const MSG msg = timer.get();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.time, start + 50);
  waiter.join();
}


// A thread that runs a message loop, whose timer's tick takes real time and whose first tick
// can be held until the test lets it go.
class LoopThread {
 public:
  explicit LoopThread(bool holdFirstTick) : held_(holdFirstTick) {
    // Local and captured by reference. That works because the constructor does not return before
    // the thread has set the value.
    std::promise<DWORD> looping;
    // Started in the constructor's body, when the members declared after thread_ already exist for
    // the loop to use.
    thread_ = std::thread([this, &looping] {
      const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
      PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // The thread's own message comes back once the loop is running and its timer is set. A
        // promise takes a value only once, so tests must not post another WM_USER to this thread.
        if (msg.message == WM_USER) looping.set_value(GetCurrentThreadId());
        if (msg.message != WM_TIMER) continue;
        started_.fetch_add(1);
        // Blocks inside the first tick until LetTheTickGo. held_ is cleared right after, because
        // get_future may be called just once on a promise.
        if (held_) go_.get_future().wait();
        held_ = false;
        // Real time passes between the two counters, so a Settle that returned too early would
        // find Ended behind Started.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended_.fetch_add(1);
      }
      KillTimer(nullptr, timer);
    });
    // From here on the thread runs its loop.
    threadId_ = looping.get_future().get();
  }
  // The order matters: a held tick has to be released first, or the thread would never return to
  // GetMessageA to see WM_QUIT, and the join would wait forever.
  ~LoopThread() {
    LetTheTickGo();
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  void LetTheTickGo() {
    // A second set_value would throw, and the destructor calls this again after a test has done
    // so. released_ has no lock, so the test's thread alone may call this.
    if (!released_) go_.set_value();
    released_ = true;
  }
  int Started() const { return started_.load(); }
  int Ended() const { return ended_.load(); }

 private:
  std::thread thread_;
  DWORD threadId_ = 0;
  bool held_;  // the thread's, once it runs
  bool released_ = false;
  std::promise<void> go_;
  std::atomic<int> started_{0};
  std::atomic<int> ended_{0};
};

// Settle returns once the tick a step of the held clock made due has run to its end on the
// loop's thread, however late that thread ran it.
TEST_F(standin_Timers, SettleWaitsForTheTickAStepMadeDueToEnd) {
  standin::HoldClock(true);
  EXPECT_TRUE(standin::Settle()) << "no other loop: settled at once";
  LoopThread loop(false);
  ASSERT_TRUE(standin::Settle());
  // The clock has not moved since the loop started, so its 20 ms timer cannot have ticked.
  EXPECT_EQ(loop.Started(), 0) << "nothing was due";
  for (int step = 1; step <= 3; ++step) {
    // Exactly the loop's interval, so each step makes one tick due and both counters must equal
    // the step number.
    standin::AdvanceClock(20);
    ASSERT_TRUE(standin::Settle()) << step;
    EXPECT_EQ(loop.Started(), step);
    EXPECT_EQ(loop.Ended(), step);
  }
}

// A loop thread that has not come back to its GetMessageA within the limit: Settle says so.
TEST_F(standin_Timers, SettleIsFalseWhileALoopHasNotComeBack) {
  standin::HoldClock(true);
  LoopThread loop(true);
  standin::AdvanceClock(20);
  // The tick is blocked on the test's own release, so it cannot end within the limit of 50 however
  // fast the machine is.
  EXPECT_FALSE(standin::Settle(50));
  loop.LetTheTickGo();
  // With the tick released the same wait succeeds, so the earlier timeout did not spoil later
  // calls.
  EXPECT_TRUE(standin::Settle());
  EXPECT_EQ(loop.Ended(), 1);
}

}  // namespace
