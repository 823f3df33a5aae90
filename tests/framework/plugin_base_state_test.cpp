// The default state format (one double per parameter) and the preset list's chunk.
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_base_recording_plugin.h"

namespace plugfw_test {
namespace {

using plugfw::StateChunk;

// Fixes the byte layout of saved states and what a failed read must leave alone. Parameters are
// stored as native doubles one after the other, and a reader takes a start position and returns
// the position after its data, or -1, so that reads can be chained. The parameter reader must find
// every value present and finite before it sets the first one. The preset list adds a length, a
// name and a flag per slot, with the state only where the flag is set, and reading it ends with
// the current preset being restored.
std::vector<double> Ramp(int count, double start, double stepSize) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(start + stepSize * i);
  return values;
}

// Builds the bytes without the plug-in's own writer, so the chunk can hold values that no
// parameter would accept.
StateChunk ChunkOf(const std::vector<double>& values) {
  StateChunk chunk;
  for (double value : values) chunk.Put(value);
  return chunk;
}

// Lists a change followed by an editor update for each parameter, in index order. Tests compare
// the whole list, so an extra or missing event fails as well.
std::vector<std::string> ResetEvents(int count, int source) {
  std::vector<std::string> events;
  for (int i = 0; i < count; ++i) {
    events.push_back("change " + std::to_string(i) + "," + std::to_string(source) + ",-1");
    events.push_back("editor " + std::to_string(i) + "," + std::to_string(source));
  }
  return events;
}

class DefaultStateTest : public ::testing::Test {
 protected:
  DefaultStateTest() : plugin(RecordingConfig(15, 1)) { plugin.DeclareDoubleParams(); }
  RecordingPlugin plugin;
};

TEST_F(DefaultStateTest, FifteenParametersSerialiseToOneNativeDoubleEach) {
  // Runs from -7 to 10.5 without repeats, so values written in the wrong order would show.
  const std::vector<double> values = Ramp(15, -7.0, 1.25);
  plugin.SetValues(values);
  StateChunk chunk;
  ASSERT_TRUE(plugin.SerializeState(chunk));
  // 15 values of 8 bytes each.
  ASSERT_EQ(chunk.Size(), 120);
  EXPECT_EQ(std::memcmp(chunk.GetData(), values.data(), 120), 0);
}

TEST_F(DefaultStateTest, RestoreSetsEveryValueAndReportsOneResetAsPreset) {
  const std::vector<double> saved = Ramp(15, 3.0, -0.5);
  plugin.SetValues(saved);
  StateChunk chunk;
  ASSERT_TRUE(plugin.SerializeState(chunk));
  // No value matches the saved one at the same index, so each parameter has to be restored to
  // pass.
  plugin.SetValues(Ramp(15, 50.0, 1.0));
  plugin.events.clear();

  EXPECT_EQ(plugin.UnserializeState(chunk, 0), 120);
  EXPECT_EQ(plugin.Values(), saved);
  EXPECT_EQ(plugin.events, ResetEvents(15, plugfw::kParamChangePreset));
}

TEST_F(DefaultStateTest, RestoreAtAPositionReturnsThePositionAfterTheValues) {
  StateChunk chunk;
  // Four bytes in front move the values to position 4. They end at 4 + 120 = 124, and the number
  // after them is left for the next reader.
  chunk.Put(int32_t{77});
  const std::vector<double> saved = Ramp(15, 1.0, 1.0);
  chunk.PutChunk(ChunkOf(saved));
  chunk.Put(int32_t{99});
  EXPECT_EQ(plugin.UnserializeParams(chunk, 4), 124);
  EXPECT_EQ(plugin.Values(), saved);
}

TEST_F(DefaultStateTest, RestoredValuesAreConstrainedLikeAnySet) {
  std::vector<double> saved = Ramp(15, 0.0, 0.0);
  // Finite values outside the range are no failure: the read succeeds and 1000 becomes 100. The
  // value 1.00049 must come back without being rounded to a coarser step.
  saved[0] = 1000.0;
  saved[1] = -1000.0;
  saved[2] = 1.00049;
  ASSERT_EQ(plugin.UnserializeParams(ChunkOf(saved), 0), 120);
  EXPECT_EQ(plugin.GetParam(0)->Value(), 100.0);
  EXPECT_EQ(plugin.GetParam(1)->Value(), -100.0);
  EXPECT_DOUBLE_EQ(plugin.GetParam(2)->Value(), 1.00049);
}

struct BadChunkCase {
  const char* what;
  std::vector<double> values;
  int extraBytes;  // bytes of a partial value appended after the values
  int startPos;
};

class DefaultStateFaultTest : public ::testing::TestWithParam<BadChunkCase> {};

// A chunk that does not hold a finite value for every parameter changes nothing.
TEST_P(DefaultStateFaultTest, FailsWithoutTouchingAnyValue) {
  const BadChunkCase& c = GetParam();
  RecordingPlugin plugin(RecordingConfig(2, 1));
  plugin.DeclareDoubleParams();
  plugin.SetValues({11.0, 22.0});
  plugin.events.clear();

  StateChunk chunk = ChunkOf(c.values);
  // Adds too few bytes for another double: 8 + 4 = 12 or 8 + 7 = 15, where two parameters need 16.
  for (int i = 0; i < c.extraBytes; ++i) chunk.Put(uint8_t{0x3F});

  EXPECT_EQ(plugin.UnserializeParams(chunk, c.startPos), -1);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{11.0, 22.0}));
  // Looks beyond the value itself, to catch a load that sets a parameter and then puts the old
  // value back.
  EXPECT_EQ(plugin.GetParam(0)->PreviousValue(), 0.0);
  EXPECT_TRUE(plugin.events.empty());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Sixteen bytes are needed from the start position: from 1 they would end at 17, one past the
// chunk. The non-finite cases have the right size, and where the bad value comes second, a reader
// that sets values while it checks them would already have changed the first.
INSTANTIATE_TEST_SUITE_P(
    ShortOrMalformed, DefaultStateFaultTest,
    ::testing::Values(BadChunkCase{"empty", {}, 0, 0},
                      BadChunkCase{"one value of two", {1.0}, 0, 0},
                      BadChunkCase{"twelve bytes", {1.0}, 4, 0},
                      BadChunkCase{"fifteen bytes", {1.0}, 7, 0},
                      BadChunkCase{"start moves the end past the chunk", {1.0, 2.0}, 0, 1},
                      BadChunkCase{"start past the chunk", {1.0, 2.0}, 0, 17},
                      BadChunkCase{"negative start", {1.0, 2.0}, 0, -1},
                      BadChunkCase{"NaN second", {1.0, kNaN}, 0, 0},
                      BadChunkCase{"infinity first", {kInf, 2.0}, 0, 0},
                      BadChunkCase{"negative infinity", {1.0, -kInf}, 0, 0}),
    [](const ::testing::TestParamInfo<BadChunkCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        // Test names may hold only letters, digits and underscores, so "NaN second" becomes
        // "NaN_second". The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(DefaultStateEmptyTest, NoParametersWriteNothingAndReadNothing) {
  RecordingPlugin plugin(RecordingConfig(0, 1));
  StateChunk chunk;
  EXPECT_TRUE(plugin.SerializeParams(chunk));
  EXPECT_EQ(chunk.Size(), 0);
  chunk.Put(int32_t{5});
  // Reading nothing is a success, so the start position comes back unchanged instead of -1.
  EXPECT_EQ(plugin.UnserializeParams(chunk, 4), 4);
  EXPECT_TRUE(plugin.events.empty());
}

// The preset list's chunk: name, flag byte and, for initialized presets, the state.
class PresetChunkTest : public ::testing::Test {
 protected:
  // Source and target are built alike, because the chunk stores no count of slots or parameters to
  // check against.
  static std::unique_ptr<RecordingPlugin> MakePlugin() {
    auto plugin = std::make_unique<RecordingPlugin>(RecordingConfig(2, 3));
    plugin->DeclareDoubleParams();
    return plugin;
  }
};

TEST_F(PresetChunkTest, UninitializedPresetsContributeNameAndZeroByteOnly) {
  auto plugin = MakePlugin();
  StateChunk chunk;
  ASSERT_TRUE(plugin->SerializePresets(chunk));
  // For each of the three slots: 4 bytes of length, 5 of "empty" and 1 of flag, 30 in all.
  EXPECT_EQ(chunk.Size(), 3 * (4 + 5 + 1));
  int32_t length = 0;
  EXPECT_EQ(chunk.Get(&length, 0), 4);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::memcmp(chunk.GetData() + 4, "empty", 5), 0);
  // The flag follows the length and the name, at 4 + 5 = 9.
  EXPECT_EQ(chunk.GetData()[9], 0);
}

TEST_F(PresetChunkTest, RoundTripRestoresNamesFlagsStatesAndTheCurrentPreset) {
  auto source = MakePlugin();
  source->SetValues({1.5, -2.5});
  ASSERT_TRUE(source->MakePresetFromNamedParams("Warm", {}));
  source->SetValues({30.0, 40.0});
  ASSERT_TRUE(source->MakePresetFromNamedParams("Bright", {}));
  StateChunk chunk;
  chunk.Put(int32_t{-1});  // something before the presets
  ASSERT_TRUE(source->SerializePresets(chunk));
  // The leading int, then 25 bytes for "Warm", 27 for "Bright" and 10 for the slot without a
  // state: 66 in all.
  EXPECT_EQ(chunk.Size(), 4 + (4 + 4 + 1 + 16) + (4 + 6 + 1 + 16) + (4 + 5 + 1));

  auto target = MakePlugin();
  EXPECT_EQ(target->UnserializePresets(chunk, 4), chunk.Size());
  const char* const names[] = {"Warm", "Bright", "empty"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(target->GetPresetName(i), names[i]);
    EXPECT_EQ(target->GetPreset(i)->initialized, i < 2);
    EXPECT_EQ(target->GetPreset(i)->state.Size(), i < 2 ? 16 : 0);
  }
  // Preset 0 is current and was restored last.
  EXPECT_EQ(target->Values(), (std::vector<double>{1.5, -2.5}));
  EXPECT_EQ(target->events.back(), "restored");
}

TEST_F(PresetChunkTest, TruncatedChunkStopsWithMinusOne) {
  auto source = MakePlugin();
  source->SetValues({1.5, -2.5});
  ASSERT_TRUE(source->MakePresetFromNamedParams("Warm", {}));
  StateChunk full;
  ASSERT_TRUE(source->SerializePresets(full));

  StateChunk cut;
  // Keeps the name and flag of "Warm" but only 12 of its 16 state bytes.
  cut.PutBytes(full.GetData(), 4 + 4 + 1 + 12);  // ends inside the first state
  auto target = MakePlugin();
  target->SetValues({7.0, 8.0});
  EXPECT_EQ(target->UnserializePresets(cut, 0), -1);
  // The name and flag could be read, yet the parameters must not take the one whole value that is
  // left.
  EXPECT_EQ(target->Values(), (std::vector<double>{7.0, 8.0}));
}

}  // namespace
}  // namespace plugfw_test
