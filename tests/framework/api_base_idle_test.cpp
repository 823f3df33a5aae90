// The idle timer: values, MIDI and SysEx queued for the editor arrive on the UI thread's
// idle ticks, and OnIdle runs on every tick.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_base_recording_plugin.h"
#include "platform_test.h"

namespace plugfw_test {
namespace {

// One idle interval of the stand-in clock, enough for exactly one tick.
constexpr unsigned kOneTick = plugfw::IPluginAPIBase::kIdleIntervalMs;

// The clock is held: only the test's pumping moves it, so every count of ticks is exact
// however busy the machine is.
class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_test::Reset();
    platform_test::HoldClock();
  }
  void TearDown() override { platform_test::Reset(); }

  static std::unique_ptr<RecordingPlugin> MakePlugin(bool hasUI) {
    plugfw::PluginConfig config = RecordingConfig(2, 1);
    config.hasUI = hasUI;
    auto plugin = std::make_unique<RecordingPlugin>(config);
    plugin->GetParam(0)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.01);
    plugin->GetParam(1)->InitDouble("Mix", 0.0, 0.0, 100.0, 0.01);
    return plugin;
  }

  // Pumps one idle interval: the plug-in's next tick runs (on the held stand-in clock that one
  // only; real Windows's clock runs on, and a stalled machine may let a second one through).
  static void RunOneTick(RecordingPlugin& plugin) {
    const int before = plugin.idleCalls;
    platform_test::PumpUntil([&] { return plugin.idleCalls != before; }, kOneTick);
    if (platform_test::kHasStandInHooks) {
      ASSERT_EQ(plugin.idleCalls, before + 1);
    } else {
      ASSERT_GT(plugin.idleCalls, before);
    }
  }
};

TEST_F(IdleTest, NoTimerRunsBeforeCreateTimer) {
  auto plugin = MakePlugin(true);
  platform_test::Pump(10 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, 0);
}

TEST_F(IdleTest, TimerTicksEveryTwentyMilliseconds) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  auto plugin = MakePlugin(true);
  plugin->CreateTimer();
  platform_test::Pump(10 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, 10);
}

TEST_F(IdleTest, CreatingTheTimerAgainReplacesIt) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  auto plugin = MakePlugin(true);
  plugin->CreateTimer();
  plugin->CreateTimer();
  platform_test::Pump(10 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, 10);
}

TEST_F(IdleTest, QueuedValuesReachTheEditorAsPlainValuesOnTheNextTick) {
  auto plugin = MakePlugin(true);
  plugin->CreateTimer();
  plugin->QueueParamValueForUI(0, 0.25, true);  // normalized: converted to -6 first
  plugin->QueueParamValueForUI(1, 42.0, false);
  plugin->QueueParamValueForUI(2, 1.0, false);  // no such parameter
  EXPECT_TRUE(plugin->pushed.empty());

  RunOneTick(*plugin);
  ASSERT_EQ(plugin->pushed.size(), 2u);
  EXPECT_EQ(plugin->pushed[0].paramIdx, 0);
  EXPECT_DOUBLE_EQ(plugin->pushed[0].value, -6.0);
  EXPECT_FALSE(plugin->pushed[0].normalized);
  EXPECT_EQ(plugin->pushed[1].paramIdx, 1);
  EXPECT_EQ(plugin->pushed[1].value, 42.0);
  EXPECT_FALSE(plugin->pushed[1].normalized);
  EXPECT_EQ(plugin->events, (std::vector<std::string>{"editor 0,4", "editor 1,4"}));
}

TEST_F(IdleTest, AFullQueueKeepsTheFirst512ValuesAndDropsTheRest) {
  auto plugin = MakePlugin(true);
  plugin->CreateTimer();
  for (int i = 0; i < 600; ++i) plugin->QueueParamValueForUI(1, i * 0.1, false);

  RunOneTick(*plugin);
  ASSERT_EQ(plugin->pushed.size(), 512u);
  for (int i = 0; i < 512; ++i) EXPECT_DOUBLE_EQ(plugin->pushed[i].value, i * 0.1) << i;

  // The next tick brings only what was queued after the drain.
  plugin->pushed.clear();
  plugin->QueueParamValueForUI(1, 99.0, false);
  RunOneTick(*plugin);
  ASSERT_EQ(plugin->pushed.size(), 1u);
  EXPECT_EQ(plugin->pushed[0].value, 99.0);
}

TEST_F(IdleTest, QueuesDrainInOrderValuesMidiSysexThenIdle) {
  auto plugin = MakePlugin(true);
  plugin->CreateTimer();
  plugin->onIdle = [&plugin] { plugin->events.push_back("idle"); };
  plugfw::MidiMessage note;
  note.status = 0x90;
  note.data1 = 60;
  note.data2 = 100;
  plugfw::SysexBlock block;
  block.offset = 3;
  block.size = 2;
  block.data[0] = 0xF0;
  block.data[1] = 0xF7;
  // Queued in the opposite order.
  ASSERT_TRUE(plugin->SysexToEditorQueue().Push(block));
  ASSERT_TRUE(plugin->MidiToEditorQueue().Push(note));
  plugin->QueueParamValueForUI(0, 1.0, false);

  RunOneTick(*plugin);
  // The tick drains the queues in this order and then runs OnIdle. Where the clock runs on
  // (real Windows), a stalled machine may let more ticks through: they find the queues empty
  // and bring only their OnIdle.
  const std::vector<std::string> firstTick = {"editor 0,4", "midi 144,60,100", "sysex 3,2,240", "idle"};
  const std::vector<std::string>& events = plugin->events;
  ASSERT_GE(events.size(), firstTick.size()) << ::testing::PrintToString(events);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + firstTick.size()), firstTick);
  for (size_t i = firstTick.size(); i < events.size(); ++i) EXPECT_EQ(events[i], "idle") << "event " << i;
}

// A host's value that the plug-in does not take is refused when it is another value than
// the one in effect; the host is then told the value in effect once, at the next tick. The
// value in effect, given in its normalized form or as another normalized value of the same
// step, is no other value.
TEST_F(IdleTest, ARefusedHostValueIsToldBackOnceAtTheNextTick) {
  struct Case {
    const char* name;
    int param;
    double hostValue;
    const char* told;  // what the host is told at the next tick, or null
  };
  const Case cases[] = {
      {"another value", 0, 0.75, "host-value 0,0.5"},
      {"the value in effect", 0, 0.5, nullptr},
      {"another step", 1, 1.0, "host-value 1,0"},
      {"the step in effect, not at its centre", 1, 0.1, nullptr},
      {"a value that is no number", 0, std::nan(""), nullptr},
      {"a value far outside 0..1", 0, 1e300, "host-value 0,0.5"},
      {"no parameter", 2, 0.75, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plugin = MakePlugin(true);
    plugin->GetParam(1)->InitEnum("Quality", 0, 5);
    plugin->takesNoHostChange = true;
    plugin->CreateTimer();
    const std::vector<double> before = plugin->Values();
    EXPECT_EQ(plugin->RefuseHostParamValue(c.param, c.hostValue), c.told != nullptr);
    EXPECT_EQ(plugin->Values(), before);
    RunOneTick(*plugin);
    const std::vector<std::string> told = c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{};
    EXPECT_EQ(plugin->events, told);
    RunOneTick(*plugin);
    EXPECT_EQ(plugin->events, told);
  }
}

// A host that keeps values as floats hands back the value in effect rounded to a float: that
// is no other value, and the host is told nothing. A value one float away is another value.
TEST_F(IdleTest, TheValueInEffectRoundedToAFloatIsNotRefused) {
  struct Case {
    const char* name;
    int param;
    double inEffect;
    int floatSteps;  // the host's value: the normalized value in effect as a float, moved by
                     // this many floats
    bool refused;
  };
  const Case cases[] = {
      {"Gain 1.23 as a float", 0, 1.23, 0, false},
      {"Mix 33 as a float", 1, 33.0, 0, false},
      {"Mix 100 as a float", 1, 100.0, 0, false},
      {"Gain 1.23, one float above", 0, 1.23, 1, true},
      {"Mix 33, one float below", 1, 33.0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plugin = MakePlugin(true);
    plugin->takesNoHostChange = true;
    plugin->GetParam(c.param)->Set(c.inEffect);
    plugin->CreateTimer();
    const plugfw::IParam* param = plugin->GetParam(c.param);
    float host = static_cast<float>(param->ToNormalized(c.inEffect));
    for (int i = 0; i < c.floatSteps; ++i) host = std::nextafter(host, 2.0f);
    for (int i = 0; i > c.floatSteps; --i) host = std::nextafter(host, -1.0f);
    const std::vector<double> before = plugin->Values();
    EXPECT_EQ(plugin->RefuseHostParamValue(c.param, host), c.refused);
    EXPECT_EQ(plugin->Values(), before);
    RunOneTick(*plugin);
    EXPECT_EQ(plugin->events.size(), c.refused ? 1u : 0u);
  }
}

// A host that sends its values again in every block sends a refused value again too: the
// host is told once for each value it sends, not at every arrival. Another value, the value
// held sent in between, a change of the value held, or the host setting the value anew on
// its controls (ForgetRefusedHostValue) is told again. A restore, which tells the host the
// values held, answers the value the host sent before it.
TEST_F(IdleTest, ARefusedValueIsToldOnceForEachValueTheHostSends) {
  const double held = 0.5;  // Gain 0
  const double refused = 0.75;
  const double other = 0.8;
  struct Step {
    const char* what;
    std::function<void(RecordingPlugin&)> act;
    bool told;
  };
  const auto send = [](double value) {
    return [value](RecordingPlugin& plugin) {
      for (int block = 0; block < 3; ++block) plugin.RefuseHostParamValue(0, value);
    };
  };
  const Step steps[] = {
      {"the value refused, in three blocks", send(refused), true},
      {"the same value again", send(refused), false},
      {"its float", send(static_cast<float>(refused)), false},
      {"another value", send(other), true},
      {"back to the first", send(refused), true},
      {"the value held, then the first again",
       [&](RecordingPlugin& plugin) {
         plugin.RefuseHostParamValue(0, held);
         plugin.RefuseHostParamValue(0, refused);
       },
       true},
      {"the value held changed",
       [&](RecordingPlugin& plugin) {
         plugin.GetParam(0)->Set(3.0);
         plugin.RefuseHostParamValue(0, refused);
       },
       true},
      {"set anew on the host's controls",
       [&](RecordingPlugin& plugin) {
         plugin.ForgetRefusedHostValue(0);
         plugin.RefuseHostParamValue(0, refused);
       },
       true},
      // A restore tells the host every value held: what it sent before, still in flight in
      // a block it built before it was told, is answered by that.
      {"a restore, then the host's value from before it",
       [&](RecordingPlugin& plugin) {
         plugin.GetParam(0)->Set(-6.0);
         plugfw::TypedBuffer<double> told;
         EXPECT_TRUE(plugin.TakeValuesToTell(told));
         EXPECT_EQ(told.GetSize(), plugin.NParams());
         plugin.RefuseHostParamValue(0, refused);
       },
       false},
      {"the value the restore told, then the value from before it again",
       [&](RecordingPlugin& plugin) {
         plugin.RefuseHostParamValue(0, 0.25);
         plugin.RefuseHostParamValue(0, refused);
       },
       true},
  };
  auto plugin = MakePlugin(true);
  plugin->takesNoHostChange = true;
  plugin->CreateTimer();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    plugin->events.clear();
    step.act(*plugin);
    RunOneTick(*plugin);
    EXPECT_EQ(plugin->events.size(), step.told ? 1u : 0u);
  }
}

TEST_F(IdleTest, WithoutAnEditorNothingIsDrainedButOnIdleStillRuns) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  auto plugin = MakePlugin(false);
  plugin->CreateTimer();
  plugin->QueueParamValueForUI(0, 1.0, false);
  plugfw::MidiMessage note;
  ASSERT_TRUE(plugin->MidiToEditorQueue().Push(note));
  platform_test::Pump(5 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, 5);
  EXPECT_TRUE(plugin->pushed.empty());
  EXPECT_TRUE(plugin->events.empty());
  EXPECT_EQ(plugin->MidiToEditorQueue().ElementsAvailable(), 1u);
}

TEST_F(IdleTest, DestroyingThePluginStopsItsTimer) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  auto doomed = MakePlugin(true);
  auto survivor = MakePlugin(true);
  doomed->CreateTimer();
  survivor->CreateTimer();
  platform_test::Pump(2 * kOneTick);
  doomed.reset();
  const int before = survivor->idleCalls;
  platform_test::Pump(5 * kOneTick);
  EXPECT_EQ(survivor->idleCalls, before + 5);
}

}  // namespace
}  // namespace plugfw_test
