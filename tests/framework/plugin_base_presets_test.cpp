// Preset slots: restoring, naming, modifying, the makers and removal; version texts.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_base_recording_plugin.h"

namespace plugfw_test {
namespace {

using plugfw::Preset;
using plugfw::StateChunk;

// Pins down how preset slots are filled, named, restored, changed and removed. Most tests set the
// parameters, call a maker or a restore, and then read the slot's raw state back as doubles or
// bytes. Restoring works in two ways: an initialized slot applies its state to the parameters,
// while an uninitialized one takes the current values as its state, so it matters what was set
// before the call. Makers take the first slot whose flag is still false, and setup that causes
// notifications is followed by clearing the event list where events are checked.
std::vector<double> ValuesIn(const StateChunk& chunk) {
  // The division rounds down, so the bytes of a partial last value are ignored: 20 bytes give two
  // doubles.
  std::vector<double> values(static_cast<size_t>(chunk.Size()) / sizeof(double));
  // Copying avoids reading doubles through a byte pointer that may not be aligned for them. The
  // check keeps a possibly null pointer of an empty chunk away from memcpy.
  if (!values.empty()) std::memcpy(values.data(), chunk.GetData(), values.size() * sizeof(double));
  return values;
}

std::vector<uint8_t> BytesIn(const StateChunk& chunk) {
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

class PresetTest : public ::testing::Test {
 protected:
  // The default argument lets the test framework construct the fixture without arguments, so each
  // test gets a new plug-in with two parameters and three slots.
  explicit PresetTest(int nPresets = 3) : plugin(RecordingConfig(2, nPresets)) {
    plugin.DeclareDoubleParams();
  }
  RecordingPlugin plugin;
};

TEST_F(PresetTest, NewSlotsAreUninitializedAndNamedEmpty) {
  EXPECT_EQ(plugin.NPresets(), 3);
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  for (int i = 0; i < 3; ++i) {
    // Lower-case "empty" belongs to a slot that was never filled. FillEmptyPresetSlots writes
    // "Empty" with a capital and also sets the flag.
    EXPECT_STREQ(plugin.GetPresetName(i), "empty");
    EXPECT_FALSE(plugin.GetPreset(i)->initialized);
    EXPECT_EQ(plugin.GetPreset(i)->state.Size(), 0);
  }
  // A bad index gives an empty name that can be used as text, whereas GetPreset gives null and
  // needs a check by the caller.
  EXPECT_STREQ(plugin.GetPresetName(-1), "");
  EXPECT_STREQ(plugin.GetPresetName(5), "");
  EXPECT_EQ(plugin.GetPreset(3), nullptr);
}

TEST_F(PresetTest, RestoringAnUninitializedSlotMakesANumberedUserPreset) {
  plugin.SetValues({4.0, 5.0});
  ASSERT_TRUE(plugin.RestorePreset(1));
  // The number follows the order in which slots are taken, not the slot index: slot 1 becomes
  // preset 1, and slot 0, restored later, becomes preset 2.
  EXPECT_STREQ(plugin.GetPresetName(1), "user preset 1");
  EXPECT_TRUE(plugin.GetPreset(1)->initialized);
  EXPECT_EQ(ValuesIn(plugin.GetPreset(1)->state), (std::vector<double>{4.0, 5.0}));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 1);
  EXPECT_EQ(plugin.events, (std::vector<std::string>{"preset-changed", "restored"}));

  ASSERT_TRUE(plugin.RestorePreset(0));
  EXPECT_STREQ(plugin.GetPresetName(0), "user preset 2");
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
}

TEST_F(PresetTest, RestoringAnInitializedSlotAppliesItsState) {
  plugin.SetValues({-3.0, 9.0});
  // Without any named pairs the preset simply stores the current values, here -3 and 9.
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("Dark", {}));
  // Other values are set first, so that a restore which did nothing would be noticed.
  plugin.SetValues({0.0, 0.0});
  plugin.events.clear();
  ASSERT_TRUE(plugin.RestorePresetByName("Dark"));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{-3.0, 9.0}));
  // Only the last entry is checked, since the parameter changes of the restore are logged as well.
  EXPECT_EQ(plugin.events.back(), "restored");
}

TEST_F(PresetTest, IndexOutsideTheSlotsFailsWithoutNotifications) {
  for (int index : {-1, 3, 100}) {
    EXPECT_FALSE(plugin.RestorePreset(index)) << index;
  }
  EXPECT_TRUE(plugin.events.empty());
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
}

TEST_F(PresetTest, SlotWhoseStateDoesNotReadBackFailsAndStaysNotCurrent) {
  StateChunk shortState;
  // Two parameters need 16 bytes. The maker accepts these 3 without checking them, so the failure
  // shows only when the slot is restored.
  shortState.PutBytes("abc", 3);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Broken", shortState));
  plugin.SetValues({1.0, 2.0});
  plugin.events.clear();
  EXPECT_FALSE(plugin.RestorePreset(0));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  // No entry at all means that the state was rejected before the first parameter was set.
  EXPECT_TRUE(plugin.events.empty());
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1.0, 2.0}));
}

struct ByNameCase {
  const char* name;
  bool found;
};

TEST_F(PresetTest, RestoreByNameComparesWholeNamesExactly) {
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("Bright", {}));
  // The misses differ from the stored name by case, by one character less and by one trailing
  // space. Empty and null names must find nothing either.
  const ByNameCase cases[] = {{"Bright", true}, {"bright", false}, {"BRIGHT", false},
                              {"Brigh", false}, {"Bright ", false}, {"", false},
                              {nullptr, false}};
  for (const ByNameCase& c : cases) {
    // Streaming a null char pointer is undefined, so the message needs its own text for that case.
    EXPECT_EQ(plugin.RestorePresetByName(c.name), c.found) << (c.name ? c.name : "(null)");
  }
}

TEST_F(PresetTest, ModifyCurrentPresetReplacesTheStateAndRenamesOnlyWithAName) {
  plugin.SetValues({1.0, 2.0});
  // Gives slot 0 a name and the flag, so that the calls below change an existing preset.
  ASSERT_TRUE(plugin.RestorePreset(0));  // "user preset 1"
  plugin.SetValues({3.0, 4.0});

  // An empty name keeps the old one, as a null name does below. The state is still replaced by the
  // current values.
  plugin.ModifyCurrentPreset("");
  EXPECT_STREQ(plugin.GetPresetName(0), "user preset 1");
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{3.0, 4.0}));

  plugin.ModifyCurrentPreset(nullptr);
  EXPECT_STREQ(plugin.GetPresetName(0), "user preset 1");

  plugin.SetValues({5.0, 6.0});
  plugin.ModifyCurrentPreset("Renamed");
  EXPECT_STREQ(plugin.GetPresetName(0), "Renamed");
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{5.0, 6.0}));
}

TEST_F(PresetTest, ModifyCurrentPresetLeavesTheFlagAlone) {
  plugin.SetValues({1.0, 2.0});
  plugin.ModifyCurrentPreset("Stored");
  // Because the flag stays false, the slot still counts as free, and the maker below takes it.
  EXPECT_FALSE(plugin.GetPreset(0)->initialized);
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{1.0, 2.0}));

  // A maker that takes the slot later starts from an empty state.
  plugin.SetValues({7.0, 8.0});
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("Made", {}));
  // Had the new state been appended to the stored one, this would read 1, 2, 7, 8.
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{7.0, 8.0}));
}

TEST_F(PresetTest, MakersFillTheFirstFreeSlotsAndStopWhenNoneIsLeft) {
  EXPECT_TRUE(plugin.MakePreset("One", {1.0, 1.0}));
  EXPECT_TRUE(plugin.MakePreset("Two", {2.0, 2.0}));
  EXPECT_TRUE(plugin.MakePreset("Three", {3.0, 3.0}));
  EXPECT_FALSE(plugin.MakePreset("Four", {4.0, 4.0}));
  const char* const names[] = {"One", "Two", "Three"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(plugin.GetPresetName(i), names[i]);
    // Builds two equal values, so slot 1 is expected to hold {2.0, 2.0}.
    EXPECT_EQ(ValuesIn(plugin.GetPreset(i)->state), std::vector<double>(2, i + 1.0));
  }
}

TEST(PresetMakerTest, MakePresetTakesWholeNumbersForIntegralParameters) {
  RecordingPlugin plugin(RecordingConfig(4, 1));
  plugin.GetParam(0)->InitInt("Count", 0, -10, 10);
  plugin.GetParam(1)->InitEnum("Mode", 0, 3);
  plugin.GetParam(2)->InitBool("On", false);
  plugin.GetParam(3)->InitDouble("Amount", 0.0, -10.0, 10.0, 0.01);
  // Values for the int, enum and bool parameters are cut toward zero: -3.75 becomes -3, not -4,
  // and 1.9 becomes 1. Only the double parameter keeps its fraction.
  ASSERT_TRUE(plugin.MakePreset("Mixed", {-3.75, 2.5, 1.9, 3.75}));
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{-3.0, 2.0, 1.0, 3.75}));
}

TEST_F(PresetTest, MakePresetWithTheWrongNumberOfValuesMakesNothing) {
  EXPECT_FALSE(plugin.MakePreset("Short", {1.0}));
  EXPECT_FALSE(plugin.MakePreset("Long", {1.0, 2.0, 3.0}));
  // Neither call used up a slot: the number of values is checked before anything is made.
  EXPECT_FALSE(plugin.GetPreset(0)->initialized);
}

TEST_F(PresetTest, NamedParamsFillTheRestFromCurrentValuesAndIgnoreBadIndexes) {
  RecordingPlugin four(RecordingConfig(4, 1));
  four.DeclareDoubleParams();
  four.SetValues({10.0, 20.0, 30.0, 40.0});
  // Indexes -1, 4 and 1000 lie outside 0 to 3 and are skipped. Parameter 0 is given the unset
  // value and parameter 1 is not named, so both keep their current 10 and 20; parameters 2 and 3
  // take -5 and 0.5.
  ASSERT_TRUE(four.MakePresetFromNamedParams(
      "Named", {{2, -5.0}, {-1, 99.0}, {4, 99.0}, {1000, 99.0},
                {0, RecordingPlugin::kUnsetPresetValue}, {3, 0.5}}));
  EXPECT_EQ(ValuesIn(four.GetPreset(0)->state), (std::vector<double>{10.0, 20.0, -5.0, 0.5}));
  // Making a preset does not move the parameters themselves.
  EXPECT_EQ(four.Values(), (std::vector<double>{10.0, 20.0, 30.0, 40.0}));
}

TEST_F(PresetTest, NamedParamsFromAnArrayOfPairs) {
  const plugfw::PresetParamValue pairs[] = {{1, 6.5}};
  plugin.SetValues({2.0, 3.0});
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("Array", 1, pairs));
  EXPECT_EQ(ValuesIn(plugin.GetPreset(0)->state), (std::vector<double>{2.0, 6.5}));
}

struct BlobCase {
  const char* text;
  // The size the state must get, whatever number of bytes the text decodes to.
  int byteCount;
  std::vector<uint8_t> bytes;
};

TEST(PresetBlobTest, DecodesBase64IntoExactlyByteCountBytes) {
  // A short text is filled up with zeros and a long one is cut: the four bytes of "AQIDBA=="
  // become six with two zeros, or just the first two. In "AQ*ID" the two characters before the
  // star carry 12 bits, enough for one whole byte, and the rest stays zero.
  const BlobCase cases[] = {
      {"AAAA", 5, {0, 0, 0, 0, 0}},
      {"AQID", 3, {1, 2, 3}},
      {"AQIDBA==", 4, {1, 2, 3, 4}},
      {"AQIDBA==", 6, {1, 2, 3, 4, 0, 0}},
      {"AQIDBA==", 2, {1, 2}},
      {"+/+/", 3, {0xFB, 0xFF, 0xBF}},
      {"AQ*ID", 3, {1, 0, 0}},  // stops at the first character outside the alphabet
      {"", 2, {0, 0}},
      {nullptr, 2, {0, 0}},
      {"AQID", 0, {}},
  };
  for (const BlobCase& c : cases) {
    // Each case needs its own plug-in, because the single slot is taken after one preset.
    RecordingPlugin plugin(RecordingConfig(1, 1));
    ASSERT_TRUE(plugin.MakePresetFromBlob("Blob", c.text, c.byteCount));
    EXPECT_EQ(BytesIn(plugin.GetPreset(0)->state), c.bytes) << (c.text ? c.text : "(null)");
    EXPECT_STREQ(plugin.GetPresetName(0), "Blob");
  }
}

TEST(PresetBlobTest, NegativeByteCountMakesNothing) {
  RecordingPlugin plugin(RecordingConfig(1, 1));
  EXPECT_FALSE(plugin.MakePresetFromBlob("Blob", "AQID", -1));
  EXPECT_FALSE(plugin.GetPreset(0)->initialized);
}

TEST_F(PresetTest, MakePresetFromChunkCopiesTheBytes) {
  StateChunk chunk;
  chunk.Put(1.25);
  chunk.Put(-8.0);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Copied", chunk));
  // The bytes are stored as given. They happen to be two doubles, so the restore below can apply
  // them.
  EXPECT_EQ(BytesIn(plugin.GetPreset(0)->state), BytesIn(chunk));
  ASSERT_TRUE(plugin.RestorePreset(0));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1.25, -8.0}));
}

TEST_F(PresetTest, DefaultPresetsAndEmptySlotsTakeTheCurrentState) {
  RecordingPlugin five(RecordingConfig(2, 5));
  five.DeclareDoubleParams();
  five.SetValues({1.0, 2.0});
  five.MakeDefaultPreset("Default", 2);
  // A null name gives the preset the name "Empty".
  five.MakeDefaultPreset(nullptr, 1);
  five.SetValues({3.0, 4.0});
  // Takes slots 3 and 4, the only ones still free, with the values set just before.
  five.FillEmptyPresetSlots();
  five.MakeDefaultPreset("Late", 3);  // nothing is free any more

  const char* const names[] = {"Default", "Default", "Empty", "Empty", "Empty"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(five.GetPresetName(i), names[i]);
    EXPECT_TRUE(five.GetPreset(i)->initialized);
    // Slots 0 to 2 were made while the values were 1 and 2, slots 3 and 4 after the change to 3
    // and 4.
    const double first = i < 3 ? 1.0 : 3.0;
    EXPECT_EQ(ValuesIn(five.GetPreset(i)->state), (std::vector<double>{first, first + 1.0}));
  }
}

TEST_F(PresetTest, RemoveUnusedPresetsKeepsInitializedSlotsInOrder) {
  RecordingPlugin five(RecordingConfig(2, 5));
  five.DeclareDoubleParams();
  // Restoring turns slots 1, 3 and 4 into initialized presets and leaves 0 and 2 as the ones to
  // remove.
  five.RestorePreset(1);
  five.RestorePreset(3);
  five.RestorePreset(4);
  five.RemoveUnusedPresets();
  ASSERT_EQ(five.NPresets(), 3);
  EXPECT_STREQ(five.GetPresetName(0), "user preset 1");
  EXPECT_STREQ(five.GetPresetName(1), "user preset 2");
  EXPECT_STREQ(five.GetPresetName(2), "user preset 3");
  // The current index is not adjusted: it now points past the list.
  EXPECT_EQ(five.GetCurrentPresetIdx(), 4);
  // With index 4 and three slots there is no current preset, so the call must change nothing.
  five.ModifyCurrentPreset("Nothing");
  for (int i = 0; i < 3; ++i) EXPECT_STRNE(five.GetPresetName(i), "Nothing");
}

struct NameCase {
  const char* what;
  std::string name;
  std::string stored;
};

TEST(PresetNameTest, LongNamesAreCutToTheFieldAtACharacterBoundary) {
  const std::string a253(253, 'a');
  const std::string a254(254, 'a');
  const std::string a255(255, 'a');
  // The field holds 255 bytes of name. With 254 letters and a two-byte character, a cut at 255
  // would leave half a character, so all of it goes and 254 bytes remain. With 253 letters the
  // same character ends exactly at 255 and stays.
  const NameCase cases[] = {
      {"fits", "Warm pad", "Warm pad"},
      {"255 bytes fit", a255, a255},
      {"256 bytes lose one", a255 + "b", a255},
      {"two-byte character ending at 255", a253 + "\xC3\xA9", a253 + "\xC3\xA9"},
      {"two-byte character split at 255", a254 + "\xC3\xA9", a254},
      {"three-byte character split", a253 + "\xE2\x82\xAC", a253},
      {"four-byte character split", a253 + "\xF0\x9F\x8E\xB5", a253},
      {"very long", std::string(5000, 'x'), std::string(255, 'x')},
  };
  for (const NameCase& c : cases) {
    Preset preset;
    preset.SetName(c.name.c_str());
    EXPECT_EQ(std::string(preset.name), c.stored) << c.what;
  }
}

TEST(PresetNameTest, EveryPathThatNamesASlotCutsTheName) {
  // The two-byte character covers bytes 255 and 256, so a plain cut at 255 would split it; 254
  // letters must remain.
  const std::string longName = std::string(254, 'n') + "\xC3\xA9" + "tail";
  RecordingPlugin plugin(RecordingConfig(1, 3));
  plugin.DeclareDoubleParams();
  ASSERT_TRUE(plugin.MakePresetFromChunk(longName.c_str(), StateChunk()));
  ASSERT_TRUE(plugin.MakePresetFromNamedParams(longName.c_str(), {}));
  // Makes slot 2 current, so that ModifyCurrentPreset names that slot and not one of the two made
  // above.
  plugin.RestorePreset(2);
  plugin.ModifyCurrentPreset(longName.c_str());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(plugin.GetPresetName(i)), std::string(254, 'n')) << i;
  }
}

TEST(PresetNameTest, NamesReadFromAPresetChunkAreCutToo) {
  StateChunk chunk;
  // The chunk is written by hand in the order the reader expects: name, flag, one double. The flag
  // follows all 300 bytes of the name, not the 255 that are kept.
  chunk.PutString((std::string(300, 'z')).c_str());
  chunk.Put(uint8_t{1});
  chunk.Put(2.0);
  RecordingPlugin plugin(RecordingConfig(1, 1));
  plugin.UnserializePresets(chunk, 0);
  EXPECT_EQ(std::string(plugin.GetPresetName(0)), std::string(255, 'z'));
}

}  // namespace
}  // namespace plugfw_test
