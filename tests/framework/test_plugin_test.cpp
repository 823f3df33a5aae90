// The class chain as a plug-in uses it: a test plug-in with the effect's configuration
// on a stand-in wrapper, driven through its channels, state, presets, host and idle ticks.
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IParam.h"
#include "platform_test.h"
#include "test_plugin.h"

namespace plugfw_test {
namespace {

using plugfw::kInputDirection;
using plugfw::kOutputDirection;
using plugfw::StateChunk;

// Pumping n times this many milliseconds on the held clock gives n idle ticks.
constexpr unsigned kOneTick = plugfw::IPluginAPIBase::kIdleIntervalMs;

// The clock is held: only the test's pumping moves it, so idle ticks are counted exactly
// however busy the machine is.
class TestPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the plug-in's constructor sets up its idle timer, so the clock must be
    // reset and held before the plug-in exists, or the first tick could come from real time.
    platform_test::Reset();
    platform_test::HoldClock();
    plugin = std::make_unique<TestPlugin>();
  }
  void TearDown() override {
    // The plug-in goes first, so its timer is gone before the reset gives up the held clock.
    plugin.reset();
    platform_test::Reset();
  }

  std::unique_ptr<TestPlugin> plugin;
};

TEST_F(TestPluginTest, ChannelsBlockSizeAndDelayLineAreSetUpAsAWrapperDoes) {
  EXPECT_EQ(plugin->NIOConfigs(), 2);
  EXPECT_EQ(plugin->NChannels(kInputDirection), 2);
  EXPECT_EQ(plugin->NChannels(kOutputDirection), 2);
  // Starts at an impossible index, so the 1 checked below must have been written by the call. Both
  // configurations have one bus per direction; the index reported is that of the second one, 2-2.
  int configIndex = -1;
  EXPECT_EQ(plugin->GetMaxBusCount(kInputDirection, &configIndex), 1);
  EXPECT_EQ(configIndex, 1);
  EXPECT_EQ(plugin->GetMaxBusCount(kOutputDirection), 1);
  EXPECT_TRUE(plugin->LegalIO(1, 1));
  EXPECT_TRUE(plugin->LegalIO(2, 2));
  // One in and two out is refused although each count occurs in some configuration: the pair has
  // to match one configuration as a whole.
  EXPECT_FALSE(plugin->LegalIO(1, 2));
  EXPECT_EQ(plugin->GetBlockSize(), 512);
  ASSERT_NE(plugin->GetLatencyDelayLine(), nullptr);
  EXPECT_EQ(plugin->GetLatencyDelayLine()->NInputs(), 2);
  EXPECT_EQ(plugin->GetLatency(), 0);
}

struct BusNameCase {
  plugfw::ChannelDirection direction;
  int busIndex;
  int busCount;
  const char* name;
};

TEST_F(TestPluginTest, BusNames) {
  // The name depends on the direction as well as on the count. A single bus goes by its direction,
  // two inputs are "Main" and "Aux", while two outputs, like three inputs, are numbered from zero.
  const BusNameCase cases[] = {
      {kInputDirection, 0, 1, "Input"},    {kOutputDirection, 0, 1, "Output"},
      {kInputDirection, 0, 2, "Main"},     {kInputDirection, 1, 2, "Aux"},
      {kInputDirection, 0, 3, "Input 0"},  {kOutputDirection, 1, 2, "Output 1"},
  };
  for (const BusNameCase& c : cases) {
    plugfw::TextBuffer name;
    plugin->GetBusName(c.direction, c.busIndex, c.busCount, name);
    EXPECT_STREQ(name.Get(), c.name);
  }
}

TEST_F(TestPluginTest, IdentityEditorLimitsAndUnidentifiedHost) {
  EXPECT_EQ(plugin->NParams(), 15);
  EXPECT_EQ(plugin->NPresets(), 1);
  EXPECT_STREQ(plugin->GetPresetName(0), "empty");
  EXPECT_STREQ(plugin->GetPluginName(), "TestPlugin");
  EXPECT_EQ(plugin->GetUniqueId(), plugfw::FourCharCode("Qx72"));
  EXPECT_EQ(plugin->GetMakerId(), plugfw::FourCharCode("QxDn"));
  // The version packs one byte per part below the major number: 2.3.9 is 2 << 16 | 3 << 8 | 9,
  // which is 0x00020309.
  EXPECT_EQ(plugin->GetPluginVersion(false), 0x00020309);
  EXPECT_STREQ(plugin->GetAPIString(), "VST3");
  EXPECT_TRUE(plugin->DoesChunks());
  EXPECT_TRUE(plugin->HasUI());
  EXPECT_EQ(plugin->GetEditorWidth(), 420);
  EXPECT_EQ(plugin->GetEditorHeight(), 400);
  EXPECT_EQ(plugin->GetMinWidth(), 210);
  EXPECT_EQ(plugin->GetMaxWidth(), 840);
  EXPECT_EQ(plugin->GetMinHeight(), 200);
  EXPECT_EQ(plugin->GetMaxHeight(), 800);
  // Nothing has called SetHost yet, so these are the values a plug-in reports before its host is
  // identified.
  EXPECT_STREQ(plugin->GetHostName(), "Unknown");
  EXPECT_EQ(plugin->GetHostId(), -1);
  EXPECT_EQ(plugin->GetHostVersion(false), 0);
}

TEST_F(TestPluginTest, ProToolsIsHostTwo) {
  plugin->SetHost("ProTools", 0);
  EXPECT_EQ(plugin->GetHostId(), 2);
  EXPECT_EQ(plugin->GetHostVersion(false), 0);
  EXPECT_STREQ(plugin->GetHostName(), "ProTools");
}

TEST_F(TestPluginTest, StateOfFifteenParametersIs120BytesAndRestoresInAnotherInstance) {
  plugin->GetParam(0)->Set(2.25);
  plugin->GetParam(1)->Set(2);
  plugin->GetParam(4)->Set(440.0);
  plugin->GetParam(8)->Set(1);
  plugin->GetParam(13)->Set(0.125);
  StateChunk chunk;
  ASSERT_TRUE(plugin->SerializeState(chunk));
  // The state is the bare values, 15 doubles of 8 bytes, with no header or count in front. Adding
  // a parameter therefore changes the size.
  ASSERT_EQ(chunk.Size(), 120);

  TestPlugin restored;
  // Guards the comparison below: if a new instance already held these values, the restore would
  // prove nothing.
  ASSERT_NE(restored.Values(), plugin->Values());
  // The result is the position after the last byte read, here 0 + 120, not a count of parameters.
  EXPECT_EQ(restored.UnserializeState(chunk, 0), 120);
  EXPECT_EQ(restored.Values(), plugin->Values());
  // Two events for each of the 15 parameters, and none left over from construction.
  ASSERT_EQ(restored.events.size(), 30u);
  for (int i = 0; i < 15; ++i) {
    // Source 2 marks a change that comes from a restore. Each parameter reports its change and
    // then its editor update before the next parameter's turn.
    EXPECT_EQ(restored.events[2 * i], "change " + std::to_string(i) + ",2");
    EXPECT_EQ(restored.events[2 * i + 1], "editor " + std::to_string(i) + ",2");
  }
}

TEST_F(TestPluginTest, ChunkOneByteShortRestoresNothing) {
  plugin->GetParam(3)->Set(4.5);
  StateChunk chunk;
  ASSERT_TRUE(plugin->SerializeState(chunk));
  StateChunk shortChunk;
  // With 119 bytes the first 14 values are still whole and only the last lacks a byte. The restore
  // must therefore refuse before it applies anything, or the target would end up with a mix of old
  // and new values.
  shortChunk.PutBytes(chunk.GetData(), 119);

  TestPlugin target;
  const std::vector<double> before = target.Values();
  EXPECT_EQ(target.UnserializeState(shortChunk, 0), -1);
  EXPECT_EQ(target.Values(), before);
  EXPECT_TRUE(target.events.empty());
}

TEST_F(TestPluginTest, CompareStateSeesItsOwnStateAsEqual) {
  StateChunk chunk;
  ASSERT_TRUE(plugin->SerializeState(chunk));
  EXPECT_TRUE(plugin->CompareState(chunk.GetData(), chunk.Size(), 0));
  plugin->GetParam(3)->Set(1.0);
  EXPECT_FALSE(plugin->CompareState(chunk.GetData(), chunk.Size(), 0));
  EXPECT_FALSE(plugin->CompareState(chunk.GetData(), 112, 0));
}

// The default state read as a restore would read it, applying nothing: it changes the
// state exactly when a parameter would be set to another value than the one it holds (a
// value the restore clamps or rounds to the one in effect changes nothing); a cut state or
// one with a value that is not finite is refused as the restore refuses it, and holds no
// state.
TEST_F(TestPluginTest, ReadingAStateTellsWhetherARestoreWouldChangeAnything) {
  plugin->GetParam(0)->Set(3.0);  // "Scale" at its maximum
  StateChunk chunk;
  ASSERT_TRUE(plugin->SerializeState(chunk));
  ASSERT_EQ(chunk.Size(), 120);
  // Copies the default state and overwrites one value in place. Parameter i lies at byte 8 * i, so
  // parameter 13 takes bytes 104 to 111 of the 120.
  auto withValue = [&](int paramIdx, double value) {
    auto edited = std::make_shared<StateChunk>();
    edited->PutBytes(chunk.GetData(), chunk.Size());
    // The value is copied as bytes because the chunk's data is a plain byte block, with no promise
    // of alignment for a double.
    std::memcpy(edited->GetData() + 8 * paramIdx, &value, sizeof value);
    return edited;
  };
  auto cut = std::make_shared<StateChunk>();
  cut->PutBytes(chunk.GetData(), 119);
  const struct {
    const char* what;
    std::shared_ptr<StateChunk> state;
    // The position after the state, or -1 when it is refused. The loop derives the expected
    // holdsState from it, so a refused state must report neither a state nor a change.
    int end;
    bool changes;
  } cases[] = {
      {"its own state", withValue(0, 3.0), 120, false},
      {"another value", withValue(13, 0.75), 120, true},
      {"a value clamped to the one in effect", withValue(0, 7.0), 120, false},
      {"a value rounded to the one in effect", withValue(14, 3.4), 120, false},
      {"a value rounded to another", withValue(14, 3.6), 120, true},
      {"a value that is not finite", withValue(13, std::numeric_limits<double>::infinity()), -1, false},
      {"cut", cut, -1, false},
  };
  const std::vector<double> before = plugin->Values();
  plugin->events.clear();
  // Against the values in effect, 7.0 clamps to the 3.0 that "Scale" holds and is no change, while
  // 3.4 and 3.6 for parameter 14 fall on different sides of a rounding boundary, so only 3.6 is
  // one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const plugfw::StateReading reading = plugin->ReadSerializedState(*c.state, 0);
    EXPECT_EQ(reading.end, c.end);
    EXPECT_EQ(reading.holdsState, c.end > 0);
    EXPECT_EQ(reading.changes, c.changes);
  }
  EXPECT_EQ(plugin->Values(), before);
  EXPECT_TRUE(plugin->events.empty());
}

TEST_F(TestPluginTest, EditorEditsAndPresetsReachTheHost) {
  plugin->BeginParamGestureFromEditor(3);
  // With the last argument true the value is normalized: 0.75 arrives as the plain value 3.0. The
  // events below carry source 3, the mark of an edit made in the editor.
  plugin->SetParamValueFromEditor(3, 0.75, true);
  plugin->EndParamGestureFromEditor(3);
  EXPECT_DOUBLE_EQ(plugin->GetParam(3)->Value(), 3.0);
  EXPECT_EQ(plugin->hostCalls.gestureBegins, 1);
  EXPECT_EQ(plugin->hostCalls.paramValues, 1);
  EXPECT_EQ(plugin->hostCalls.gestureEnds, 1);
  EXPECT_EQ(plugin->events, (std::vector<std::string>{"change 3,3", "editor 3,3"}));

  // Restoring the preset that was still called "empty" also gives it a name, and tells the host
  // once that the preset changed.
  ASSERT_TRUE(plugin->RestorePreset(0));
  EXPECT_STREQ(plugin->GetPresetName(0), "user preset 1");
  EXPECT_EQ(plugin->hostCalls.presetChanges, 1);

  plugin->NotifyHostAllParamsFromEditor();
  // The host hears of each parameter through its own value call: 1 from the edit above plus 15
  // here. The preset restore in between added none.
  EXPECT_EQ(plugin->hostCalls.paramValues, 1 + 15);
  // The size is 1.5 times 420 x 400 and stays within the 840 x 800 maximum, so it is taken over as
  // asked.
  EXPECT_TRUE(plugin->RequestEditorResize(630, 600, true));
  EXPECT_EQ(plugin->hostCalls.viewResizes, 1);
  EXPECT_EQ(plugin->GetEditorWidth(), 630);
}

TEST_F(TestPluginTest, HostValuesQueuedForTheEditorArriveOnTheIdleTick) {
  plugin->QueueParamValueForUI(3, 0.25, true);
  // Queueing only stores the value; the editor hears of it when the idle tick empties the queue.
  EXPECT_TRUE(plugin->events.empty());
  const int before = plugin->idleCalls;
  platform_test::PumpUntil([&] { return plugin->idleCalls != before; }, kOneTick);
  if (platform_test::kHasStandInHooks) {
    EXPECT_EQ(plugin->idleCalls, before + 1);
  } else {
    EXPECT_GT(plugin->idleCalls, before);
  }
  // Source 4 marks a value from the host. There is no "change" event, since the queue serves the
  // editor alone.
  EXPECT_EQ(plugin->events, (std::vector<std::string>{"editor 3,4"}));
}

TEST_F(TestPluginTest, TwoPluginsOnOneThreadEachGetTheirOwnIdleCalls) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  TestPlugin second;
  plugin->QueueParamValueForUI(1, 2.0, false);
  second.QueueParamValueForUI(2, 4.0, false);
  // Ten intervals give ten ticks to each plug-in, yet each queued value shows up once: the first
  // tick takes it out of the queue.
  platform_test::Pump(10 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, 10);
  EXPECT_EQ(second.idleCalls, 10);
  EXPECT_EQ(plugin->events, (std::vector<std::string>{"editor 1,4"}));
  EXPECT_EQ(second.events, (std::vector<std::string>{"editor 2,4"}));
}

TEST_F(TestPluginTest, DestroyedPluginsLeaveNothingRunning) {
  PLATFORM_TEST_REQUIRE_STANDIN("fake clock (the tick count is exact)");
  for (int round = 0; round < 3; ++round) {
    // Each round ends with a plug-in destroyed after real use, its timer having run for one tick.
    // A timer left behind would call into a deleted object during the pumping below.
    auto extra = std::make_unique<TestPlugin>();
    extra->QueueParamValueForUI(0, 1.0, false);
    StateChunk chunk;
    extra->SerializeState(chunk);
    extra->RestorePreset(0);
    platform_test::Pump(kOneTick);
  }
  const int before = plugin->idleCalls;
  platform_test::Pump(5 * kOneTick);
  EXPECT_EQ(plugin->idleCalls, before + 5);
}

}  // namespace
}  // namespace plugfw_test
