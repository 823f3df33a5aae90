// The display tick: the timer path and its periods, the vertical-blank thread with and
// without the adapter functions, adapter failures, ticks dropped behind a slow frame, and the
// thread stopped at close.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "window_test_support.h"

namespace gfxtest {
namespace {

TEST(DisplayTick, TimerPeriodFollowsTheFrameRate) {
  struct Case {
    int fps;
    UINT period;
  };
  for (Case c : {Case{60, 15}, Case{50, 20}, Case{30, 33}, Case{100, 15}, Case{10, 100}}) {
    EXPECT_EQ(IGfxWin::TimerPeriod(c.fps), c.period) << c.fps;
  }
}

TEST(DisplayTick, TimerModeBeforeWindows8TicksThroughTheWindowTimer) {
  WindowFixture f(601, 50);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  f.Open();
  EXPECT_FALSE(f.Gfx()->InVBlankMode());
  int ticks = 0;
  f.Gfx()->SetTickHook([&ticks](int32_t tick, bool) {
    EXPECT_EQ(tick, 0);
    ++ticks;
  });
  // 20 ms apart on the stand-in's clock, 200 ms pumped; real time passing while pumping can
  // only add ticks there. Windows' clock runs on: it is pumped until the ticks came.
  platform_test::PumpUntil([&ticks] { return ticks >= 9; }, 200);
  EXPECT_GE(ticks, 9);
}

TEST(DisplayTick, NothingDirtyPaintsNothing) {
  WindowFixture f;
  f.Open();
  // The first tick draws everything and leaves every control clean; on a loaded machine it can
  // come later than any fixed time, so it is waited for.
  auto allClean = [&f] {
    bool clean = true;
    f.Gfx()->ForAllControls([&clean](IControl& c) { clean = clean && !c.IsDirty(); });
    return clean;
  };
  ASSERT_TRUE(f.PumpUntil(allClean));
  int drew = 0;
  f.Gfx()->SetTickHook([&drew](int32_t, bool didDraw) { drew += didDraw ? 1 : 0; });
  f.Pump(100);
  EXPECT_EQ(drew, 0);
}

struct VBlankCase {
  const char* name;
  bool functionsPresent;
  bool failOpen;
  bool failWait;
};

class VBlankPaths : public ::testing::TestWithParam<VBlankCase> {};

// Each path keeps ticks coming: the vertical blank itself, the 16 ms fallback without the
// functions, the fallback while the adapter cannot be opened, and after failed waits.
TEST_P(VBlankPaths, TicksKeepComingAndStopAtClose) {
  const VBlankCase& c = GetParam();
  WindowFixture f(1000);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  PLATFORM_TEST_REQUIRE_SETTING(D3DKMT, c.functionsPresent);
  PLATFORM_TEST_REQUIRE_SETTING(D3DKMTFailOpen, c.failOpen);
  PLATFORM_TEST_REQUIRE_SETTING(D3DKMTFailWait, c.failWait);
  HWND editor = f.Open();
  ASSERT_TRUE(f.Gfx()->InVBlankMode());
  int served = 0;
  f.Gfx()->SetTickHook([&served](int32_t tick, bool) {
    EXPECT_GT(tick, 0);
    ++served;
  });
  EXPECT_TRUE(f.PumpUntil([&] { return served >= 5; })) << c.name;
  EXPECT_TRUE(f.PumpUntil([&] { return f.red->draws > 0; })) << c.name;
  EXPECT_EQ(WindowRGB(editor, 20, 20), 0xDC1E1Eu);
  // A recovered adapter serves the vertical blank again.
  platform_test::Set(platform_test::Setting::D3DKMTFailOpen, 0);
  platform_test::Set(platform_test::Setting::D3DKMTFailWait, 0);
  const int before = served;
  EXPECT_TRUE(f.PumpUntil([&] { return served >= before + 3; })) << c.name;
  IGfxWin* graphics = f.Gfx();
  graphics->SetTickHook(nullptr);
  // Closing stops and joins the thread: nothing is posted afterwards.
  graphics->CloseWindow();
  const int32_t count = graphics->VBlankTickCount();
  Sleep(60);
  EXPECT_EQ(graphics->VBlankTickCount(), count);
  // The next opening starts a new thread.
  ASSERT_NE(graphics->OpenWindow(f.host), nullptr);
  EXPECT_TRUE(f.PumpUntil([&] { return graphics->VBlankTickCount() > 2; }));
}

INSTANTIATE_TEST_SUITE_P(Paths, VBlankPaths,
                         ::testing::Values(VBlankCase{"vertical blank", true, false, false},
                                           VBlankCase{"no adapter functions", false, false, false},
                                           VBlankCase{"adapter cannot be opened", true, true, false},
                                           VBlankCase{"waits fail", true, false, true}));

TEST(DisplayTick, TicksQueuedBehindASlowFrameAreDropped) {
  WindowFixture f(1000);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  f.Open();
  std::vector<int32_t> served;  // the ticks served, in order
  bool slow = true;
  int32_t slowTick = 0;
  int32_t counterAfterSlowFrame = 0;  // read as the slow frame ends, before the window reads it
  size_t afterSlowFrame = 0;  // index in `served` of the first tick after the slow frame
  f.Gfx()->SetTickHook([&](int32_t tick, bool drew) {
    served.push_back(tick);
    if (!drew || !slow) return;
    slow = false;
    slowTick = tick;
    afterSlowFrame = served.size();
  });
  f.red->SetDirty(false);
  // The first drawn frame is slow: it lasts until the thread has posted three more ticks (a
  // busy machine may starve that thread for any time; the wait is bounded only against a
  // hang). The loop may serve more ticks after it before it returns, so the hook marks where
  // the slow frame ended.
  f.Gfx()->SetFrameHook([&]() {
    if (!slow) return;
    const int32_t atStart = f.Gfx()->VBlankTickCount();
    for (int i = 0; i < 12000 && f.Gfx()->VBlankTickCount() <= atStart + 3; ++i) Sleep(5);
    counterAfterSlowFrame = f.Gfx()->VBlankTickCount();
  });
  ASSERT_TRUE(f.PumpUntil([&] { return !slow; }));
  ASSERT_TRUE(f.PumpUntil([&] { return served.size() >= afterSlowFrame + 3; }));
  // Every tick served after the slow frame was posted after it ended.
  for (size_t i = afterSlowFrame; i < served.size(); ++i) EXPECT_GT(served[i], counterAfterSlowFrame);
  EXPECT_GT(counterAfterSlowFrame, slowTick + 2) << "ticks were posted during the slow frame";
}

// The numbers of the vertical-blank messages queued for the window, taken off the queue.
std::set<int32_t> TakeQueuedTicks(HWND window) {
  std::set<int32_t> ticks;
  MSG msg;
  while (PeekMessageA(&msg, window, IGfxWin::kVBlankMessage, IGfxWin::kVBlankMessage, PM_REMOVE)) {
    ticks.insert(int32_t(msg.wParam));
  }
  return ticks;
}

TEST(DisplayTick, APostedTickIsCountedAndQueuedWithItsNumber) {
  WindowFixture f(1000);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  HWND editor = f.Open();
  ASSERT_TRUE(f.Gfx()->InVBlankMode());
  ASSERT_TRUE(f.PumpUntil([&] { return f.Gfx()->VBlankTickCount() > 0; }));
  TakeQueuedTicks(editor);
  // The thread goes on posting meanwhile: every number counted from `before` to `after` is
  // posted, the one posted here among them.
  const int32_t before = f.Gfx()->VBlankTickCount();
  f.Gfx()->PostVBlankTick();
  const int32_t after = f.Gfx()->VBlankTickCount();
  ASSERT_GT(after, before);
  std::set<int32_t> queued;
  auto allQueued = [&] {
    const std::set<int32_t> more = TakeQueuedTicks(editor);
    queued.insert(more.begin(), more.end());
    for (int32_t tick = before + 1; tick <= after; ++tick) {
      if (!queued.count(tick)) return false;
    }
    return true;
  };
  bool all = allQueued();
  for (int i = 0; i < 12000 && !all; ++i) {
    Sleep(5);  // the thread's post of a number it counted may still be on its way
    all = allQueued();
  }
  EXPECT_TRUE(all);
  // Once the window is closed no thread serves it: nothing is counted or posted.
  IGfxWin* graphics = f.Gfx();
  graphics->CloseWindow();
  const int32_t closed = graphics->VBlankTickCount();
  graphics->PostVBlankTick();
  EXPECT_EQ(graphics->VBlankTickCount(), closed);
}

TEST(DisplayTick, InTimerModeNoVerticalBlankTickIsPosted) {
  WindowFixture f(601);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  HWND editor = f.Open();
  ASSERT_FALSE(f.Gfx()->InVBlankMode());
  f.Gfx()->PostVBlankTick();
  EXPECT_EQ(f.Gfx()->VBlankTickCount(), 0);
  EXPECT_TRUE(TakeQueuedTicks(editor).empty());
}

TEST(DisplayTick, ClosingWithinATickStopsTheThreadInOnePass) {
  WindowFixture f(1000);
  WINDOW_TEST_REQUIRE_OS_VERSION(f);
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(f.Open(), nullptr);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Gfx()->VBlankTickCount() > 0; }));
    f.Close();
  }
}

}  // namespace
}  // namespace gfxtest
