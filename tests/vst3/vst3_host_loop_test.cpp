// The plug-in object in a Linux host: where its idle work runs (the host's run loop from the
// host context or from a view's plug frame, the host's calls on its UI thread, or the
// module's idle thread when the host serves none of them), and where the latency restart
// reaches the host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "hosts/vst3/HostLock.h"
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
using vst3host::HostLock;

constexpr auto kLongestRealWait = std::chrono::seconds(60);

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

// Records each restart's thread and whether the host was then inside one of its calls into
// the plug-in; safe from any thread. A host that locks its calls takes the same lock in the
// restart.
class Handler : public IComponentHandler {
 public:
  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID, ParamValue) override {
    if (takenBack.load()) ++heardWhenTakenBack;
    if (onPerform) onPerform();
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32 flags) override {
    if (takenBack.load()) ++heardWhenTakenBack;
    ++restartsBegun;
    HostLock* const held = hostLock.load();
    if (held && !held->Take()) {
      ++lockedOut;
      return kResultFalse;
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      restarts.push_back({flags, std::this_thread::get_id()});
      if (inHostCall.load()) ++insideHostCalls;
    }
    if (held) held->Give();
    if (reaction) reaction(flags);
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

  int RestartsInsideHostCalls() {
    std::lock_guard<std::mutex> hold(lock);
    return insideHostCalls;
  }

  // What the host does inside a restart, after recording it.
  std::function<void(int32)> reaction;
  // Set by the host around each of its calls into the plug-in.
  std::atomic<bool> inHostCall{false};
  // The lock of a host that holds one around every call into the plug-in; none by default.
  std::atomic<HostLock*> hostLock{nullptr};
  // Restarts that could not take the host's lock.
  std::atomic<int> lockedOut{0};
  // What the host does in a performEdit; set before the plug-in may call it.
  std::function<void()> onPerform;
  // Set by the host once it has taken the handler back; calls after that are counted.
  std::atomic<bool> takenBack{false};
  std::atomic<int> heardWhenTakenBack{0};
  // Restarts that have come in, counted before the host's lock is taken.
  std::atomic<int> restartsBegun{0};

 private:
  std::mutex lock;
  std::vector<std::pair<int32, std::thread::id>> restarts;
  int insideHostCalls = 0;
};

// One object as a Linux host holds it, released at the end (terminated first unless told).
template <typename Plugin>
struct HostedObject {
  explicit HostedObject(Context& context) : plugin(new Plugin()) {
    EXPECT_EQ(plugin->initialize(&context), kResultOk);
    plugin->setComponentHandler(&handler);
  }
  ~HostedObject() {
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
  Plugin* plugin;
};

using Hosted = HostedObject<IdlePlugin>;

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
    ASSERT_TRUE(standin::Settle());  // the idle thread has taken the ticks that step made due
    EXPECT_EQ(hosted.plugin->IdleRunsElsewhere(kUiThread), 0);

    hosted.plugin->terminate();
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(hosted.plugin->initialize(&context), kResultOk);
    EXPECT_EQ(loop.timers.size(), 1u);
  }
  EXPECT_TRUE(loop.timers.empty());
}

// A host that offers a run loop and never runs it, or offers none: its calls on the UI
// thread run the work that is due there, but it hears of it only once its call has
// returned, from the module's idle thread.
TEST(Vst3HostLoopTest, AHostCallOnTheUIThreadServesWhatIsDueFirstAndTheHostHearsOfItAfterwards) {
  TestRunLoop loop;
  for (TestRunLoop* offered : {&loop, static_cast<TestRunLoop*>(nullptr)}) {
    Context context(offered);
    Hosted hosted(context);
    hosted.plugin->wanted = 64;
    standin::AdvanceClock(25);
    const int before = hosted.plugin->IdleRunsOn(kUiThread);
    hosted.handler.inHostCall = true;
    ASSERT_EQ(hosted.plugin->setParamNormalized(0, 0.5), kResultOk);
    hosted.handler.inHostCall = false;
    EXPECT_GE(hosted.plugin->IdleRunsOn(kUiThread), before + 1);
    EXPECT_EQ(hosted.plugin->GetLatency(), 64);
    EXPECT_TRUE(hosted.handler.Restarts().empty());
    // The idle thread stands in for a run loop that stays silent for long.
    if (offered) standin::AdvanceClock(plugfw::VST3HostLoop::kSilentLoopMs);
    ASSERT_TRUE(hosted.WaitFor([&] { return !hosted.handler.Restarts().empty(); }));
    const auto restarts = hosted.handler.Restarts();
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].first, kLatencyChanged);
    EXPECT_NE(restarts[0].second, kUiThread);
    EXPECT_EQ(hosted.handler.RestartsInsideHostCalls(), 0);
    EXPECT_EQ(hosted.plugin->getLatencySamples(), 64u);
  }
}

// The host is restarted for a latency it has not learned: not for one it has read since the
// change, nor for one that changed and came back before its next idle call. The work runs
// in the host's calls (its run loop has not run yet); its loop's first calls tell it.
TEST(Vst3HostLoopTest, TheHostIsRestartedOnlyForALatencyItHasNotLearned) {
  struct HeldClock {
    HeldClock() { standin::HoldClock(true); }
    ~HeldClock() { standin::HoldClock(false); }
  } clock;
  struct Case {
    const char* what;
    bool readByTheHost;
    bool changedBack;
    size_t restarts;
  };
  const Case cases[] = {
      {"changed", false, false, 1},
      {"read by the host since", true, false, 0},
      {"changed and changed back", false, true, 0},
  };
  for (const Case& c : cases) {
    TestRunLoop loop;
    Context context(&loop);
    Hosted hosted(context);
    hosted.plugin->wanted = 64;
    standin::AdvanceClock(25);
    ASSERT_EQ(hosted.plugin->setParamNormalized(0, 0.5), kResultOk) << c.what;
    ASSERT_EQ(hosted.plugin->GetLatency(), 64) << c.what;
    if (c.changedBack) {
      hosted.plugin->wanted = 0;
      standin::AdvanceClock(25);
      ASSERT_EQ(hosted.plugin->setParamNormalized(0, 0.25), kResultOk) << c.what;
      ASSERT_EQ(hosted.plugin->GetLatency(), 0) << c.what;
    }
    if (c.readByTheHost) {
      EXPECT_EQ(hosted.plugin->getLatencySamples(), 64u) << c.what;
    }
    for (int i = 0; i < 5; ++i) loop.Run(10);
    EXPECT_GE(hosted.plugin->IdleRunsOn(kUiThread), 2) << c.what;
    EXPECT_EQ(hosted.handler.Restarts().size(), c.restarts) << c.what;
  }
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
  ASSERT_TRUE(standin::Settle());  // the idle thread has taken the ticks that step made due
  EXPECT_TRUE(hosted.handler.Restarts().empty());
  EXPECT_EQ(hosted.plugin->IdleRunsElsewhere(kUiThread), elsewhere);
  standin::Pump(0);
  const auto restarts = hosted.handler.Restarts();
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].second, kUiThread);
}

// A host that holds a lock around its calls, which its handler's restart takes too, takes the
// handler back (another one given, or the plug-in terminated and initialised again) while the
// module's idle thread is telling the old handler a latency, and that restart waits for the
// lock. The host's call does not wait seconds for a delivery that waits for it, nothing begins
// in the old handler after it was taken back, and the current handler learns the latency: one
// told to a handler taken back meanwhile was not learned.
TEST(Vst3HostLoopTest, AHandlerTakenBackDuringADeliveryHearsNothingMoreAndTheNewOneLearnsTheLatency) {
  struct TakeBack {
    const char* name;
    std::function<void(IdlePlugin&, Context&, Handler&)> make;
  };
  const TakeBack takeBacks[] = {
      {"another handler", [](IdlePlugin& p, Context&, Handler& next) { p.setComponentHandler(&next); }},
      {"terminated",
       [](IdlePlugin& p, Context& context, Handler& next) {
         p.terminate();
         EXPECT_EQ(p.initialize(&context), kResultOk);
         p.setComponentHandler(&next);
       }},
  };
  for (const TakeBack& takeBack : takeBacks) {
    Context context;  // no loop: the idle thread tells this host
    HostLock hostLock;
    Handler next;
    next.hostLock = &hostLock;
    Hosted hosted(context);
    hosted.handler.hostLock = &hostLock;
    ASSERT_TRUE(hostLock.Take()) << takeBack.name;  // the host is busy in its own work
    hosted.plugin->wanted = 6144;
    standin::AdvanceClock(100);
    ASSERT_TRUE(hosted.WaitFor([&] { return hosted.handler.restartsBegun.load() > 0; })) << takeBack.name;

    const auto before = std::chrono::steady_clock::now();
    takeBack.make(*hosted.plugin, context, next);
    hosted.handler.takenBack = true;
    const auto waited = std::chrono::steady_clock::now() - before;
    hostLock.Give();
    EXPECT_LT(waited, std::chrono::milliseconds(1000)) << takeBack.name;

    ASSERT_TRUE(hosted.WaitFor([&] {
      standin::AdvanceClock(20);
      return !next.Restarts().empty();
    })) << takeBack.name;
    EXPECT_EQ(next.Restarts().back().first, kLatencyChanged) << takeBack.name;
    EXPECT_EQ(hosted.plugin->getLatencySamples(), 6144u) << takeBack.name;
    // Ticks enough for more deliveries to the old handler, had any been left to it.
    standin::AdvanceClock(200);
    ASSERT_TRUE(standin::Settle());  // the idle thread has taken the ticks that step made due
    EXPECT_EQ(hosted.handler.heardWhenTakenBack.load(), 0) << takeBack.name;
    EXPECT_EQ(hosted.handler.lockedOut.load(), 0) << takeBack.name;
    hosted.handler.hostLock = nullptr;
    next.hostLock = nullptr;
  }
}

// A run loop the host takes back (the view whose frame offered it removed, or the plug-in
// terminated and initialised again without it) serves nothing any more: a later latency
// change reaches the host from its calls or the module's idle thread. A loop offered again
// that runs takes the work back.
TEST(Vst3HostLoopTest, ARunLoopTakenBackServesNothingMore) {
  struct TakeBack {
    const char* name;
    bool byView;
  };
  for (const TakeBack takeBack : {TakeBack{"view removed", true}, TakeBack{"terminated", false}}) {
    TestRunLoop loop;
    Context withLoop(&loop);
    Context withoutLoop;
    Frame frame(&loop);
    Hosted hosted(takeBack.byView ? withoutLoop : withLoop);
    if (takeBack.byView) hosted.plugin->SetViewFrame(&frame);
    hosted.plugin->wanted = 128;
    for (int i = 0; i < 5; ++i) loop.Run(10);
    ASSERT_EQ(hosted.handler.Restarts().size(), 1u) << takeBack.name;
    ASSERT_EQ(hosted.handler.Restarts()[0].second, kUiThread) << takeBack.name;

    if (takeBack.byView) {
      hosted.plugin->SetViewFrame(nullptr);
    } else {
      hosted.plugin->terminate();
      ASSERT_EQ(hosted.plugin->initialize(&withoutLoop), kResultOk) << takeBack.name;
      hosted.plugin->setComponentHandler(&hosted.handler);
    }
    EXPECT_TRUE(loop.timers.empty()) << takeBack.name;
    hosted.plugin->wanted = 256;
    ASSERT_TRUE(hosted.WaitFor([&] {
      standin::AdvanceClock(20);
      return hosted.handler.Restarts().size() >= 2;
    })) << takeBack.name;
    EXPECT_EQ(hosted.plugin->getLatencySamples(), 256u) << takeBack.name;
    EXPECT_GE(hosted.plugin->IdleRunsElsewhere(kUiThread), 1) << takeBack.name;
    if (!takeBack.byView) continue;

    hosted.plugin->SetViewFrame(&frame);
    for (int i = 0; i < 5; ++i) loop.Run(10);
    const int elsewhere = hosted.plugin->IdleRunsElsewhere(kUiThread);
    hosted.plugin->wanted = 512;
    for (int i = 0; i < 5; ++i) loop.Run(10);
    ASSERT_EQ(hosted.handler.Restarts().size(), 3u);
    EXPECT_EQ(hosted.handler.Restarts()[2].second, kUiThread);
    standin::AdvanceClock(500);
    ASSERT_TRUE(standin::Settle());  // the idle thread has taken the ticks that step made due
    EXPECT_EQ(hosted.plugin->IdleRunsElsewhere(kUiThread), elsewhere);
    hosted.plugin->SetViewFrame(nullptr);
  }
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


// Changes the latency it wants in calls a host makes on its UI thread (activation, a set-up,
// a parameter set on the controller) and reports it as the effect does: from its idle work,
// under a lock of its own that its block takes too.
class HostCallPlugin : public IdlePlugin {
 public:
  static constexpr int kStep = 64;

  void OnActivate(bool active) override {
    IdlePlugin::OnActivate(active);
    if (activationChangesLatency) wanted += kStep;
  }
  void OnReset() override {
    IdlePlugin::OnReset();
    wanted += kStep;
  }
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override {
    IdlePlugin::OnParamChangeInEditor(paramIdx, source);
    if (source == plugfw::kParamChangeHost) wanted += kStep;
  }
  void OnIdle() override {
    plugfw::MutexLock hold(&blockLock);
    IdlePlugin::OnIdle();
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    plugfw::MutexLock hold(&blockLock);
    IdlePlugin::ProcessBlock(inputs, outputs, nFrames);
  }

  std::atomic<bool> activationChangesLatency{true};
  plugfw::Mutex blockLock;
};

tresult SetUpForProcessing(plugfw::IPluginVST3& plugin) {
  ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
  return plugin.setupProcessing(setup);
}

// How a host lets its UI thread idle between its calls.
enum class Idling { kNoLoop, kRunLoop, kPump };

struct IdlingHost {
  const char* name;
  Idling idling;
};

// Lets the host idle until it has heard `count` restarts in all; false when it has not
// within the longest wait.
bool IdleUntilRestarts(Idling idling, TestRunLoop& loop, Handler& handler, size_t count) {
  const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
  while (handler.Restarts().size() < count && std::chrono::steady_clock::now() < until) {
    switch (idling) {
      case Idling::kNoLoop:
        standin::AdvanceClock(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
      case Idling::kRunLoop:
        loop.Run(10);
        break;
      case Idling::kPump:
        standin::Pump(30);
        break;
    }
  }
  return handler.Restarts().size() >= count;
}

// A host that holds a lock of its own, which is not recursive, around every call it makes
// into the plug-in and takes it again in restartComponent. A latency that one of its calls
// changes must reach it at an idle call after the call, never from inside.
TEST(Vst3HostLoopTest, AHostThatLocksItsCallsHearsOfTheLatencyTheyChangedAtItsNextIdleCall) {
  struct Call {
    const char* name;
    std::function<tresult(HostCallPlugin&)> make;
  };
  const Call calls[] = {
      {"setActive", [](HostCallPlugin& p) { return p.setActive(true); }},
      {"setParamNormalized", [](HostCallPlugin& p) { return p.setParamNormalized(0, 0.3); }},
      {"setupProcessing", [](HostCallPlugin& p) { return SetUpForProcessing(p); }},
  };
  const IdlingHost hosts[] = {{"NoLoop", Idling::kNoLoop}, {"RunLoop", Idling::kRunLoop}, {"Pump", Idling::kPump}};
  for (const IdlingHost& host : hosts) {
    for (const Call& call : calls) {
      const std::string label = std::string(host.name) + " " + call.name;
      TestRunLoop loop;
      Context context(host.idling == Idling::kRunLoop ? &loop : nullptr);
      HostLock hostLock;  // outlives the object, whose restarts take it
      HostedObject<HostCallPlugin> hosted(context);
      hosted.handler.hostLock = &hostLock;
      // The host's loop has run once, and the latency of the start is known to it.
      hosted.plugin->wanted = HostCallPlugin::kStep;
      ASSERT_TRUE(IdleUntilRestarts(host.idling, loop, hosted.handler, 1)) << label;
      const int wanted = hosted.plugin->wanted.load() + HostCallPlugin::kStep;

      ASSERT_TRUE(hostLock.Take()) << label;
      hosted.handler.inHostCall = true;
      const tresult result = call.make(*hosted.plugin);
      hosted.handler.inHostCall = false;
      hostLock.Give();
      ASSERT_EQ(result, kResultOk) << label;

      ASSERT_TRUE(IdleUntilRestarts(host.idling, loop, hosted.handler, 2)) << label;
      const auto restarts = hosted.handler.Restarts();
      EXPECT_EQ(restarts.size(), 2u) << label;
      EXPECT_EQ(restarts.back().first, kLatencyChanged) << label;
      if (host.idling != Idling::kNoLoop) {
        EXPECT_EQ(restarts.back().second, kUiThread) << label;
      }
      EXPECT_EQ(hosted.handler.lockedOut.load(), 0) << label;
      EXPECT_EQ(hosted.handler.RestartsInsideHostCalls(), 0) << label;
      EXPECT_EQ(hosted.plugin->getLatencySamples(), static_cast<uint32>(wanted)) << label;
      hosted.handler.hostLock = nullptr;
    }
  }
}

// A stereo block of 32-bit audio as a host hands it to process.
struct HostBlock {
  explicit HostBlock(int32 frames) : block(2, frames) {
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = block.inPtr32.data();
    output.channelBuffers32 = block.outPtr32.data();
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
  }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;

  vst3_test::AudioBlock block;
  AudioBusBuffers input = {};
  AudioBusBuffers output = {};
  ProcessData data;
};

// A host that rebuilds its processing inside the restart: its audio thread runs a block and
// another of its threads makes a call while the UI thread waits, then the UI thread
// deactivates and activates the plug-in. Each of these waits for the plug-in's locks.
struct RebuildingHost {
  explicit RebuildingHost(HostedObject<HostCallPlugin>& object) : hosted(object) {
    hosted.handler.reaction = [this](int32 flags) {
      if (flags != kLatencyChanged || std::this_thread::get_id() != kUiThread) return;
      ++rebuilds;
      if (RunAndWait([this] { ProcessOneBlock(); }) && RunAndWait([this] { CallFromAnotherThread(); })) ++unblocked;
      hosted.plugin->activationChangesLatency = false;
      reentered += hosted.plugin->setActive(false) == kResultOk && hosted.plugin->setActive(true) == kResultOk;
    };
  }
  ~RebuildingHost() {
    hosted.handler.reaction = nullptr;
    unfinished.clear();
  }

  // True when the step finished within the wait; a step still waiting is finished later.
  bool RunAndWait(std::function<void()> step) {
    std::future<void> done = std::async(std::launch::async, std::move(step));
    if (done.wait_for(kLongestRealWait) == std::future_status::ready) return true;
    unfinished.push_back(std::move(done));
    return false;
  }

  void ProcessOneBlock() {
    HostBlock block(32);
    const int before = hosted.plugin->processedBlocks;
    hosted.plugin->process(block.data);
    processed += hosted.plugin->processedBlocks > before;
  }

  // A call of the host's from a thread that is neither its UI nor its audio thread.
  void CallFromAnotherThread() { hosted.plugin->setChannelContextInfos(nullptr); }

  HostedObject<HostCallPlugin>& hosted;
  std::atomic<int> rebuilds{0};
  std::atomic<int> unblocked{0};
  std::atomic<int> reentered{0};
  std::atomic<int> processed{0};
  std::vector<std::future<void>> unfinished;
};

void StartProcessing(HostCallPlugin& plugin) {
  ASSERT_EQ(SetUpForProcessing(plugin), kResultOk);
  for (BusDirection direction : {kInput, kOutput}) plugin.activateBus(kAudio, direction, 0, true);
  ASSERT_EQ(plugin.setActive(true), kResultOk);
  ASSERT_EQ(plugin.setProcessing(true), kResultOk);
}

TEST(Vst3HostLoopTest, TheRestartComesOnceEveryLockIsLeftSoTheHostMayRebuildItsProcessingInside) {
  struct Source {
    const char* name;
    TestRunLoop* loop;  // the host context's, or none
    // Changes the latency; the restart reaches the host before this returns.
    std::function<void(HostCallPlugin&)> change;
  };
  TestRunLoop runLoop;
  const Source sources[] = {
      // A host running its run loop: a parameter set on the controller on the UI thread,
      // then the loop's idle calls.
      {"UiThreadCall", &runLoop,
       [&runLoop](HostCallPlugin& p) {
         EXPECT_EQ(p.setParamNormalized(0, 0.75), kResultOk);
         for (int i = 0; i < 3; ++i) runLoop.Run(10);
       }},
      // A host pumping its Win32 loop: the idle timer's work, once the thread is seen pumping.
      {"IdleTimer", nullptr,
       [](HostCallPlugin& p) {
         const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
         while (p.IdleRunsOn(kUiThread) == 0 && std::chrono::steady_clock::now() < until) standin::Pump(30);
         p.wanted += HostCallPlugin::kStep;
         standin::Pump(30);
       }},
      // A host running its run loop: the idle work at the loop's timer.
      {"RunLoop", &runLoop,
       [&runLoop](HostCallPlugin& p) {
         p.wanted += HostCallPlugin::kStep;
         for (int i = 0; i < 3; ++i) runLoop.Run(10);
       }},
  };
  for (const Source& source : sources) {
    Context context(source.loop);
    HostedObject<HostCallPlugin> hosted(context);
    StartProcessing(*hosted.plugin);
    if (HasFatalFailure()) return;
    hosted.plugin->activationChangesLatency = false;
    // The host's loop runs until it has heard the latency of the start.
    const uint32 started = static_cast<uint32>(hosted.plugin->wanted.load());
    const Idling idling = source.loop ? Idling::kRunLoop : Idling::kPump;
    for (size_t heard = 1; heard < 4 && hosted.plugin->GetLatency() != static_cast<int>(started); ++heard) {
      IdleUntilRestarts(idling, runLoop, hosted.handler, heard);
    }
    ASSERT_EQ(hosted.plugin->getLatencySamples(), started) << source.name;
    const size_t before = hosted.handler.Restarts().size();
    RebuildingHost host(hosted);
    source.change(*hosted.plugin);
    const auto restarts = hosted.handler.Restarts();
    ASSERT_EQ(restarts.size(), before + 1) << source.name;
    EXPECT_EQ(restarts.back().second, kUiThread) << source.name;
    EXPECT_EQ(host.rebuilds.load(), 1) << source.name;
    EXPECT_EQ(host.unblocked.load(), 1) << source.name << ": the host's other threads waited for the plug-in";
    EXPECT_EQ(host.processed.load(), 1) << source.name;
    EXPECT_EQ(host.reentered.load(), 1) << source.name;
    EXPECT_EQ(hosted.plugin->getLatencySamples(), static_cast<uint32>(hosted.plugin->wanted.load())) << source.name;
  }
}

// A host that locks its calls (its handlers' restarts take the lock too), with its audio
// thread processing, does at random what a session does: it loads states that change the
// latency, gives the other of its two handlers, terminates and initialises the plug-in again,
// and idles, with the module's idle thread delivering all along. The host takes in only what
// its current handler hears (one latency for the host, whichever handler); no change of
// handler stalls it, no call begins in a handler taken back, and once it idles it holds the
// latency in effect.
TEST(Vst3HostLoopTest, ARandomSessionOfLoadsSwapsAndTerminationsEndsWithTheHostHoldingTheLatency) {
  Context context;  // no loop: the idle thread tells this host
  HostLock hostLock;
  Handler other;
  HostedObject<HostCallPlugin> hosted(context);
  HostCallPlugin& plugin = *hosted.plugin;
  plugin.activationChangesLatency = false;
  std::vector<uint8_t> state;
  {
    vst3_test::TestStream saved;
    ASSERT_EQ(static_cast<IComponent*>(&plugin)->getState(&saved), kResultOk);
    state = saved.data;
  }
  std::atomic<int> hostHolds{-1};
  Handler* handlers[] = {&hosted.handler, &other};
  for (Handler* handler : handlers) {
    handler->hostLock = &hostLock;
    // The host reads the latency again at a restart of the handler it holds.
    handler->reaction = [&hostHolds, &plugin, handler](int32 flags) {
      if ((flags & kLatencyChanged) && !handler->takenBack.load()) {
        hostHolds = static_cast<int>(plugin.getLatencySamples());
      }
    };
  }
  Handler* current = &hosted.handler;

  // The host's audio thread looks whether it runs and processes in one turn; a pause waits
  // out a turn that began before it, so no block is in flight once it returns.
  std::atomic<bool> audioRuns{false};
  std::atomic<bool> audioEnds{false};
  std::mutex audioTurn;
  std::thread audio([&] {
    HostBlock block(64);
    while (!audioEnds.load()) {
      {
        const std::lock_guard<std::mutex> turn(audioTurn);
        if (audioRuns.load()) plugin.process(block.data);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  const auto pauseAudio = [&] {
    audioRuns = false;
    const std::lock_guard<std::mutex> turn(audioTurn);
  };
  StartProcessing(plugin);
  audioRuns = true;

  const auto timed = [](const std::function<void()>& call) {
    const auto before = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - before;
  };
  std::mt19937 random(20261213);
  std::chrono::steady_clock::duration longestChange{};
  for (int step = 0; step < 150; ++step) {
    switch (random() % 4) {
      case 0: {  // a state that changes the latency, loaded under the host's lock
        ASSERT_TRUE(hostLock.Take());
        plugin.wanted = static_cast<int>(random() % 8) * HostCallPlugin::kStep;
        vst3_test::TestStream stream(state);
        EXPECT_EQ(static_cast<IComponent*>(&plugin)->setState(&stream), kResultOk);
        hostLock.Give();
        break;
      }
      case 1: {  // the other handler, given under the lock, often after work under it
        Handler* next = current == &hosted.handler ? &other : &hosted.handler;
        ASSERT_TRUE(hostLock.Take());
        if (random() % 2) {
          standin::AdvanceClock(40);
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        next->takenBack = false;
        longestChange = std::max(longestChange, timed([&] { plugin.setComponentHandler(next); }));
        current->takenBack = true;
        current = next;
        hostLock.Give();
        break;
      }
      case 2: {  // terminated and initialised again under the lock, processing stopped first
        pauseAudio();
        ASSERT_TRUE(hostLock.Take());
        if (random() % 2) {
          standin::AdvanceClock(40);
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        EXPECT_EQ(plugin.setProcessing(false), kResultOk);
        EXPECT_EQ(plugin.setActive(false), kResultOk);
        longestChange = std::max(longestChange, timed([&] { plugin.terminate(); }));
        current->takenBack = true;
        EXPECT_EQ(plugin.initialize(&context), kResultOk);
        current->takenBack = false;
        plugin.setComponentHandler(current);
        hostLock.Give();
        StartProcessing(plugin);
        // A host reads the latency when it activates the plug-in.
        hostHolds = static_cast<int>(plugin.getLatencySamples());
        audioRuns = true;
        break;
      }
      default:  // the host idles
        standin::AdvanceClock(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        break;
    }
  }
  EXPECT_LT(longestChange, std::chrono::milliseconds(1000));
  EXPECT_TRUE(hosted.WaitFor([&] {
    standin::AdvanceClock(20);
    return hostHolds.load() == plugin.GetLatency() && plugin.GetLatency() == plugin.wanted.load();
  })) << "the plug-in reports " << plugin.GetLatency() << ", the host holds " << hostHolds.load();
  for (Handler* handler : handlers) {
    EXPECT_EQ(handler->heardWhenTakenBack.load(), 0);
    EXPECT_EQ(handler->lockedOut.load(), 0);
  }
  pauseAudio();
  audioEnds = true;
  audio.join();
  for (Handler* handler : handlers) {
    handler->reaction = nullptr;
    handler->hostLock = nullptr;
  }
  if (current != &hosted.handler) plugin.setComponentHandler(&hosted.handler);
}

}  // namespace
