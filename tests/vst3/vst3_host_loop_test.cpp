// The plug-in object in a Linux host: where its idle work runs (the host's run loop from the
// host context or from a view's plug frame, the host's calls on its UI thread, or the
// module's idle thread when the host serves none of them), and where the latency restart
// reaches the host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/standin_test.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "vst3_test_host.h"
#include "vst3_test_plugin.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::PluginOptions;
using vst3_test::Vst3TestPlugin;

constexpr auto kLongestRealWait = std::chrono::seconds(10);

// Reports the latency it wants from its idle work, as the effect does, and records where
// that work ran.
class IdlePlugin : public Vst3TestPlugin {
 public:
  void OnIdle() override {
    {
      std::lock_guard<std::mutex> hold(lock);
      idleThreads.push_back(std::this_thread::get_id());
    }
    if (wanted.load() != GetLatency()) SetLatency(wanted.load());
    // Held up on request, to see who waits for the idle work.
    if (holdIdle.load()) {
      idleHeld = true;
      while (holdIdle.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int IdleRunsOn(std::thread::id thread) {
    std::lock_guard<std::mutex> hold(lock);
    return IdleRunsOnLocked(thread);
  }
  int IdleRunsElsewhere(std::thread::id thread) {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(idleThreads.size()) - IdleRunsOnLocked(thread);
  }

  std::atomic<int> wanted{0};
  std::atomic<bool> holdIdle{false};
  std::atomic<bool> idleHeld{false};

 private:
  int IdleRunsOnLocked(std::thread::id thread) {
    int runs = 0;
    for (std::thread::id t : idleThreads) runs += t == thread ? 1 : 0;
    return runs;
  }

  std::mutex lock;
  std::vector<std::thread::id> idleThreads;
};

template <typename Interface>
tresult Answer(Interface* self, const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid)) {
    *obj = self;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// A host's run loop that the test runs by hand.
class TestRunLoop : public Linux::IRunLoop {
 public:
  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override {
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override {
    handler->addRef();
    timers.push_back(handler);
    intervals.push_back(ms);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
    for (size_t i = 0; i < timers.size(); ++i) {
      if (timers[i] != handler) continue;
      timers.erase(timers.begin() + static_cast<long>(i));
      intervals.erase(intervals.begin() + static_cast<long>(i));
      handler->release();
      return kResultOk;
    }
    return kResultFalse;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override { return Answer<IRunLoop>(this, iid, obj); }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  // Time passes on the stand-in's clock, then every timer is called once.
  void Run(uint32_t milliseconds) {
    standin::AdvanceClock(milliseconds);
    std::vector<Linux::ITimerHandler*> now = timers;
    for (Linux::ITimerHandler* timer : now) timer->onTimer();
  }

  std::vector<Linux::ITimerHandler*> timers;
  std::vector<Linux::TimerInterval> intervals;
};

// The host context, with or without a run loop.
class Context : public vst3_test::TestHostApplication {
 public:
  explicit Context(TestRunLoop* loop = nullptr) : TestHostApplication("Ardour"), runLoop(loop) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (runLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      *obj = static_cast<Linux::IRunLoop*>(runLoop);
      return kResultOk;
    }
    return TestHostApplication::queryInterface(iid, obj);
  }

  TestRunLoop* runLoop;
};

// A view's plug frame that offers the host's run loop.
class Frame : public IPlugFrame {
 public:
  explicit Frame(TestRunLoop* loop) : runLoop(loop) {}
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      *obj = static_cast<Linux::IRunLoop*>(runLoop);
      return kResultOk;
    }
    return Answer<IPlugFrame>(this, iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  TestRunLoop* runLoop;
};

// Records each restart's thread; safe from any thread.
class Handler : public IComponentHandler {
 public:
  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32 flags) override {
    std::lock_guard<std::mutex> hold(lock);
    restarts.push_back({flags, std::this_thread::get_id()});
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    return Answer<IComponentHandler>(this, iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  std::vector<std::pair<int32, std::thread::id>> Restarts() {
    std::lock_guard<std::mutex> hold(lock);
    return restarts;
  }

 private:
  std::mutex lock;
  std::vector<std::pair<int32, std::thread::id>> restarts;
};

// One object as a Linux host holds it, released at the end (terminated first unless told).
struct Hosted {
  explicit Hosted(Context& context) : plugin(new IdlePlugin()) {
    EXPECT_EQ(plugin->initialize(&context), kResultOk);
    plugin->setComponentHandler(&handler);
  }
  ~Hosted() {
    if (!plugin) return;
    plugin->setComponentHandler(nullptr);
    plugin->terminate();
    plugin->release();
  }

  bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  Handler handler;
  IdlePlugin* plugin;
};

const std::thread::id kUiThread = std::this_thread::get_id();

TEST(Vst3HostLoopTest, TheHostContextsRunLoopServesTheIdleWorkOnTheUIThread) {
  TestRunLoop loop;
  Context context(&loop);
  {
    Hosted hosted(context);
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.intervals[0], 10u);
    hosted.plugin->wanted = 512;
    for (int i = 0; i < 5; ++i) loop.Run(10);
    EXPECT_GE(hosted.plugin->IdleRunsOn(kUiThread), 2);
    const auto restarts = hosted.handler.Restarts();
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].first, kLatencyChanged);
    EXPECT_EQ(restarts[0].second, kUiThread);
    EXPECT_EQ(hosted.plugin->getLatencySamples(), 512u);

    // The module's idle thread stays out while the host serves the work.
    standin::AdvanceClock(500);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(hosted.plugin->IdleRunsElsewhere(kUiThread), 0);

    hosted.plugin->terminate();
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(hosted.plugin->initialize(&context), kResultOk);
    EXPECT_EQ(loop.timers.size(), 1u);
  }
  EXPECT_TRUE(loop.timers.empty());
}

TEST(Vst3HostLoopTest, AHostCallOnTheUIThreadServesWhatIsDueFirst) {
  TestRunLoop loop;  // offered, but this host never runs it
  Context context(&loop);
  Hosted hosted(context);
  hosted.plugin->wanted = 64;
  standin::AdvanceClock(25);
  ASSERT_EQ(hosted.plugin->setParamNormalized(0, 0.5), kResultOk);
  EXPECT_GE(hosted.plugin->IdleRunsOn(kUiThread), 1);
  const auto restarts = hosted.handler.Restarts();
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].second, kUiThread);
}

TEST(Vst3HostLoopTest, AViewsPlugFrameRunLoopServesWhileTheViewIsAttached) {
  TestRunLoop contextLoop;
  TestRunLoop frameLoop;
  Context context(&contextLoop);
  Frame frame(&frameLoop);
  Hosted hosted(context);
  hosted.plugin->SetViewFrame(&frame);
  EXPECT_TRUE(contextLoop.timers.empty());
  ASSERT_EQ(frameLoop.timers.size(), 1u);
  hosted.plugin->wanted = 128;
  for (int i = 0; i < 5; ++i) frameLoop.Run(10);
  ASSERT_EQ(hosted.handler.Restarts().size(), 1u);
  EXPECT_EQ(hosted.handler.Restarts()[0].second, kUiThread);
  hosted.plugin->SetViewFrame(nullptr);
  EXPECT_TRUE(frameLoop.timers.empty());
  EXPECT_EQ(contextLoop.timers.size(), 1u);
}

TEST(Vst3HostLoopTest, WithoutAnyLoopTheIdleThreadRunsTheWorkAndTellsTheHost) {
  Context context;
  Hosted hosted(context);
  const int onUiThread = hosted.plugin->IdleRunsOn(kUiThread);
  hosted.plugin->wanted = 256;
  // The host never pumps, never offers a loop and makes no call: time only passes.
  standin::AdvanceClock(100);
  ASSERT_TRUE(hosted.WaitFor([&] { return !hosted.handler.Restarts().empty(); }));
  const auto restarts = hosted.handler.Restarts();
  EXPECT_EQ(restarts[0].first, kLatencyChanged);
  EXPECT_NE(restarts[0].second, kUiThread);
  EXPECT_EQ(hosted.plugin->getLatencySamples(), 256u);
  EXPECT_GE(hosted.plugin->IdleRunsElsewhere(kUiThread), 1);
  EXPECT_EQ(hosted.plugin->IdleRunsOn(kUiThread), onUiThread);
}

TEST(Vst3HostLoopTest, AHostThatPumpsItsOwnLoopKeepsTheWorkOnItsThread) {
  Context context;
  Hosted hosted(context);
  standin::Pump(30);
  ASSERT_GE(hosted.plugin->IdleRunsOn(kUiThread), 1);
  // Seen pumping once, the UI thread keeps the work even while it is busy elsewhere.
  const int elsewhere = hosted.plugin->IdleRunsElsewhere(kUiThread);
  hosted.plugin->wanted = 32;
  standin::AdvanceClock(200);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(hosted.handler.Restarts().empty());
  EXPECT_EQ(hosted.plugin->IdleRunsElsewhere(kUiThread), elsewhere);
  standin::Pump(0);
  const auto restarts = hosted.handler.Restarts();
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].second, kUiThread);
}

// Hosts that release their instances without terminating them, while the idle thread keeps
// running their work: each object leaves the idle thread before its members go.
TEST(Vst3HostLoopTest, ReleasingUnterminatedObjectsWhileTheIdleThreadRunsIsSafe) {
  Context context;
  for (int round = 0; round < 3; ++round) {
    std::vector<IdlePlugin*> plugins;
    for (int i = 0; i < 4; ++i) {
      plugins.push_back(new IdlePlugin());
      ASSERT_EQ(plugins.back()->initialize(&context), kResultOk);
    }
    standin::AdvanceClock(100);
    const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
    while (plugins[0]->IdleRunsElsewhere(kUiThread) == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(plugins[0]->IdleRunsElsewhere(kUiThread), 1);
    for (IdlePlugin* plugin : plugins) EXPECT_EQ(plugin->release(), 0u);
  }
}

// A host's audio thread never waits for the idle work, whatever it calls; any other thread
// does, so that the idle work and the host's calls never run at once.
TEST(Vst3HostLoopTest, TheAudioThreadNeverWaitsForTheIdleWork) {
  Context context;
  Hosted hosted(context);
  hosted.plugin->holdIdle = true;
  standin::AdvanceClock(100);
  ASSERT_TRUE(hosted.WaitFor([&] { return hosted.plugin->idleHeld.load(); }));

  std::atomic<bool> audioDone{false};
  std::thread audio([&] {
    ProcessData data;
    data.numSamples = 0;
    hosted.plugin->process(data);
    hosted.plugin->setParamNormalized(0, 0.25);
    audioDone = true;
  });
  EXPECT_TRUE(hosted.WaitFor([&] { return audioDone.load(); }));

  std::atomic<bool> uiDone{false};
  std::thread ui([&] {
    hosted.plugin->setParamNormalized(0, 0.75);
    uiDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(uiDone.load());
  hosted.plugin->holdIdle = false;
  audio.join();
  ui.join();
  EXPECT_TRUE(uiDone.load());
}

}  // namespace
