// The state block: its byte layout, where it is written, and exact round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/HeapAllocation.h"
#include "state_test_plugin.h"
#include "state_test_support.h"

namespace state_test {
namespace {

class StateChunkLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  // The block of the plug-in's state, with slot 0 named `extra` bytes longer than "".
  std::vector<uint8_t> BlockWithLongerName(int extra) {
    // The name is stored in the text, and a plain letter needs no escaping, so each added letter
    // makes the text exactly one byte longer.
    mPlugin.GetPreset(0)->SetName(std::string(extra, 'n').c_str());
    plugfw::StateChunk chunk;
    // A fatal ASSERT_ cannot be used here because it needs a function that returns nothing.
    EXPECT_TRUE(mPlugin.SerializeState(chunk));
    return BytesOf(chunk);
  }

  // The home must be declared before the plug-in: members are constructed in this order and
  // destroyed in reverse, so the plug-in finds the temporary folder at its creation and is gone
  // before the folder is.
  TempDataHome mHome;
  StateTestPlugin mPlugin;
};

// The sizes depend on one another. The inner size is the text length plus 8, for the inner version
// and the length field. The outer size is the inner size plus the pad byte plus 16, for the outer
// version, two tags and the inner size field. The whole block is 8 bytes longer than the outer
// size. For 1001 bytes of text: 1009, then 1009 + 1 + 16 = 1026, then 1034.
struct LayoutCase {
  int textLength;
  int innerSize;
  int innerPad;
  int outerSize;
  int blockSize;
};

void ExpectLayout(const std::vector<uint8_t>& bytes, const LayoutCase& c) {
  // A wrong size ends this helper before it reads at fixed positions, but the calling test goes
  // on.
  ASSERT_EQ(static_cast<int>(bytes.size()), c.blockSize);
  EXPECT_EQ(TagAt(bytes, 0), "RIFF");
  EXPECT_EQ(Int32At(bytes, 4), c.outerSize);
  EXPECT_EQ(Int32At(bytes, 8), 1);
  EXPECT_EQ(TagAt(bytes, 12), "TPCM");
  EXPECT_EQ(TagAt(bytes, 16), "TPCS");
  EXPECT_EQ(Int32At(bytes, 20), c.innerSize);
  EXPECT_EQ(Int32At(bytes, 24), 1);
  EXPECT_EQ(Int32At(bytes, 28), c.textLength);
  // The pad byte is counted in the outer size but not in the inner size or the text length.
  if (c.innerPad) {
    EXPECT_EQ(bytes.back(), 0);
  }
  EXPECT_EQ(c.outerSize % 2, 0);
}

// A preset document padded with a comment to the length.
std::string DocumentOfLength(size_t length) {
  const std::string head =
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Drovenic"
      "</PluginVendor><PluginName>OmbrelV2nogpu</PluginName><PluginVersion>v2.3.9"
      "</PluginVersion><Preset name=\"Sized\"><Parameter><Param name=\"Mix\" val=\"25\"/>"
      "</Parameter></Preset></PresetXMLTree>\n<!--";
  const std::string tail = "-->\n";
  // The length must be at least that of head and tail together, as the unsigned subtraction would
  // wrap to a huge count otherwise. A comment after the root element is valid XML, so the padding
  // does not affect what is read.
  return head + std::string(length - head.size() - tail.size(), '.') + tail;
}

TEST_F(StateChunkLayout, TextsOfOneThousandAndOneThousandOneBytes) {
  for (const LayoutCase& c :
       {LayoutCase{1000, 1008, 0, 1024, 1032}, LayoutCase{1001, 1009, 1, 1026, 1034}}) {
    SCOPED_TRACE(c.textLength);
    const std::string text = DocumentOfLength(c.textLength);
    plugfw::StateChunk chunk;
    bool headerWritten = false;
    // BeginBlock returns the block's start, and EndBlock needs it to fill in the sizes once the
    // text is there. The text therefore has to be written between the two calls.
    const int start = IExtSerializer::BeginBlock(chunk, &headerWritten);
    EXPECT_TRUE(headerWritten);
    chunk.PutString(text.c_str());
    IExtSerializer::EndBlock(chunk, start);
    const std::vector<uint8_t> bytes = BytesOf(chunk);
    ExpectLayout(bytes, c);
    EXPECT_EQ(BlockText(bytes), text);
    StateTestPlugin reader;
    EXPECT_EQ(reader.UnserializeState(chunk, 0), c.blockSize);
    EXPECT_EQ(reader.GetParam(kMix)->Value(), 25.0);
  }
}

TEST_F(StateChunkLayout, ThePluginStateForEvenAndOddTextLengths) {
  // The length with an empty name can be even or odd. Adding 0 and then 1 covers both cases
  // whichever it is, even when the rest of the text changes.
  const int bare = Int32At(BlockWithLongerName(0), 28);
  for (const int extra : {0, 1}) {
    const int length = bare + extra;
    SCOPED_TRACE(length);
    const std::vector<uint8_t> bytes = BlockWithLongerName(extra);
    const int pad = length % 2;
    ExpectLayout(bytes, LayoutCase{length, 8 + length, pad, 24 + length + pad, 32 + length + pad});
    const std::string text = BlockText(bytes);
    // rfind with position 0 tests for a prefix: it looks at the start of the text and nowhere
    // else.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    // The stored length covers the characters alone, so neither a terminating zero nor the pad
    // byte may turn up in the text.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    StateTestPlugin reader;
    EXPECT_EQ(reader.UnserializeState(ChunkOf(bytes), 0), static_cast<int>(bytes.size()));
    EXPECT_EQ(std::string(reader.GetPresetName(0)), std::string(extra, 'n'));
  }
}

TEST_F(StateChunkLayout, ABlockAfterOtherDataPatchesItsOwnSizes) {
  plugfw::StateChunk chunk;
  // 15 characters and the terminating zero fill the 16 bytes. The even length keeps this test
  // apart from any question of alignment.
  const char other[16] = "other data 0123";
  chunk.PutBytes(other, 16);
  ASSERT_TRUE(mPlugin.SerializeState(chunk));
  const std::vector<uint8_t> bytes = BytesOf(chunk);
  EXPECT_EQ(std::memcmp(bytes.data(), other, 16), 0);
  // All fields move by 16, but the sizes in them are counted within the block and do not include
  // the data before it.
  const int length = Int32At(bytes, 16 + 28);
  EXPECT_EQ(Int32At(bytes, 16 + 20), 8 + length);
  EXPECT_EQ(Int32At(bytes, 16 + 4), 24 + length + length % 2);
  StateTestPlugin reader;
  // The returned position counts from the start of the chunk, not of the block. Reading at 0 finds
  // the other data instead of a tag and returns 0.
  EXPECT_EQ(reader.UnserializeState(chunk, 16), static_cast<int>(bytes.size()));
  EXPECT_EQ(reader.UnserializeState(chunk, 0), 0);
}

TEST_F(StateChunkLayout, AFailedTextLeavesTheHeaderAndReportsFalse) {
  plugfw::StateChunk chunk;
  chunk.PutBytes("0123456789abcdef", 16);
  {
    // Allocations fail for just this call, and the count goes back to 0 so that the checks that
    // follow are not affected.
    plugfw::heap::FailNextAllocations(1000);
    EXPECT_FALSE(mPlugin.SerializeState(chunk));
    plugfw::heap::FailNextAllocations(0);
  }
  const std::vector<uint8_t> bytes = BytesOf(chunk);
  // 28 bytes are the header up to and including the inner version; the text length is not written.
  // The sizes are still filled in to match: 28 - 8 = 20 for the outer one, and 4 for the inner
  // one, which holds its version alone.
  ASSERT_EQ(bytes.size(), 16u + 28u);
  EXPECT_EQ(TagAt(bytes, 16), "RIFF");
  EXPECT_EQ(Int32At(bytes, 16 + 4), 20);
  EXPECT_EQ(Int32At(bytes, 16 + 20), 4);
}

// Random values within every parameter's range, stepped where the parameter steps.
std::vector<double> RandomValues(std::mt19937_64& random, const StateTestPlugin& plugin) {
  std::vector<double> values;
  for (int i = 0; i < plugin.NParams(); ++i) {
    const plugfw::IParam* param = plugin.GetParam(i);
    std::uniform_real_distribution<double> range(param->GetMin(), param->GetMax());
    double value = range(random);
    // An enum needs a whole number. The other values keep all their random digits, which is what
    // makes the exact comparison of the round trip a hard one.
    if (param->Type() == plugfw::kTypeEnum) value = std::floor(value);
    values.push_back(value);
  }
  return values;
}

// The same home and plug-in under a second suite name.
class StateChunkRoundTrip : public StateChunkLayout {};

TEST_F(StateChunkRoundTrip, EveryValueComesBackBitForBit) {
  // The fixed seed makes a failing round come up again on the next run with the same standard
  // library.
  std::mt19937_64 random(7);
  for (int round = 0; round < 200; ++round) {
    mPlugin.SetValues(RandomValues(random, mPlugin));
    // Read back after setting, so the comparison is with what the parameters hold and not with
    // what was drawn.
    const std::vector<double> saved = mPlugin.Values();
    plugfw::StateChunk chunk;
    ASSERT_TRUE(mPlugin.SerializeState(chunk));
    StateTestPlugin reader;
    ASSERT_EQ(reader.UnserializeState(chunk, 0), chunk.Size());
    const std::vector<double> restored = reader.Values();
    // Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
    ASSERT_EQ(std::memcmp(restored.data(), saved.data(), saved.size() * sizeof(double)), 0)
        << "round " << round;
    EXPECT_EQ(reader.paramChanges, kNumParams);
  }
}

TEST_F(StateChunkRoundTrip, ValuesAreFoundByNameInAnyOrder) {
  std::mt19937_64 random(11);
  mPlugin.SetValues(RandomValues(random, mPlugin));
  plugfw::StateChunk chunk;
  ASSERT_TRUE(mPlugin.SerializeState(chunk));
  const std::string text = BlockText(BytesOf(chunk));
  // Split off the "Param" lines, shuffle them and put them back.
  std::istringstream in(text);
  std::vector<std::string> head, params, tail;
  // Lines before the first "Param" go to the head and later ones without it to the tail, which
  // works because the "Param" lines are in one run. getline drops the line ends, and they are
  // added back when the text is joined.
  for (std::string line; std::getline(in, line);) {
    if (line.find("<Param ") != std::string::npos) {
      params.push_back(line);
    } else {
      (params.empty() ? head : tail).push_back(line);
    }
  }
  // The split relies on the writer putting each parameter on a line of its own.
  ASSERT_EQ(params.size(), static_cast<size_t>(kNumParams));
  for (int round = 0; round < 5; ++round) {
    std::shuffle(params.begin(), params.end(), random);
    std::string shuffled;
    for (const auto* part : {&head, &params, &tail}) {
      for (const std::string& line : *part) shuffled += line + "\n";
    }
    StateTestPlugin reader;
    const std::vector<uint8_t> block = BlockAround(shuffled);
    ASSERT_EQ(reader.UnserializeState(ChunkOf(block), 0), static_cast<int>(block.size()));
    EXPECT_EQ(reader.Values(), mPlugin.Values());
  }
}

TEST_F(StateChunkRoundTrip, PresetSlotsHoldTheBlock) {
  mPlugin.GetParam(kGain)->Set(-4.518518518);
  // The block carries slot 0's name as it is when the state is written.
  mPlugin.GetPreset(0)->SetName("Saved");
  mPlugin.ModifyCurrentPreset();
  // A different value after saving, so that the restore has something to bring back. The counter
  // is cleared next, so that it counts the restore's changes alone.
  mPlugin.GetParam(kGain)->Set(3.0);
  mPlugin.ResetCounters();
  ASSERT_TRUE(mPlugin.RestorePreset(0));
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), -4.518518518);
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Saved");
  EXPECT_EQ(mPlugin.paramChanges, kNumParams);

  // The framework's preset list round trip re-encodes each slot through the block.
  plugfw::StateChunk presets;
  ASSERT_TRUE(mPlugin.SerializePresets(presets));
  StateTestPlugin reader;
  EXPECT_EQ(reader.UnserializePresets(presets, 0), presets.Size());
  EXPECT_STREQ(reader.GetPresetName(0), "Saved");
  EXPECT_EQ(reader.GetParam(kGain)->Value(), -4.518518518);
}

TEST_F(StateChunkRoundTrip, TheFrameworksDefaultFormatIsNotABlock) {
  plugfw::StateChunk chunk;
  mPlugin.GetParam(kMix)->Set(10.0);
  ASSERT_TRUE(mPlugin.SerializeParams(chunk));
  StateTestPlugin reader;
  EXPECT_EQ(reader.UnserializeState(chunk, 0), 0);
  // At another start without a tag the answer is again that start, so the caller can see that
  // nothing was consumed. Mix keeps its initial 100 and not the stored 10.
  EXPECT_EQ(reader.UnserializeState(chunk, 8), 8);
  EXPECT_EQ(reader.GetParam(kMix)->Value(), 100.0);
  EXPECT_EQ(reader.paramChanges, 0);
}

// A block read against the state in effect is read as a restore reads it, applying
// nothing: the same position, a state only where the restore would apply one, and "changes"
// exactly when the restore would change something. With the preset filter on, a parameter
// the filter leaves out does not count. A block of another kind or version, or one whose
// inner block is empty, is skipped: it holds no state and changes nothing; a refused one
// holds none either.
TEST_F(StateChunkRoundTrip, ReadingABlockAppliesNothing) {
  mPlugin.GetParam(kMix)->Set(40.0);
  plugfw::StateChunk chunk;
  ASSERT_TRUE(mPlugin.SerializeState(chunk));
  const std::vector<uint8_t> saved = BytesOf(chunk);
  const int size = static_cast<int>(saved.size());
  // Each copy of the saved block has one field changed: the outer version at 8, the third tag at
  // 16 or the inner size at 20. The reader stops after a wrong version (12), at a wrong tag (16)
  // or after the empty inner block's version (28).
  std::vector<uint8_t> otherVersion = saved;
  otherVersion[8] = 2;
  std::vector<uint8_t> otherInnerTag = saved;
  std::memcpy(otherInnerTag.data() + 16, "XXXX", 4);
  std::vector<uint8_t> emptyInner = saved;
  std::memset(emptyInner.data() + 20, 0, 4);
  std::string text = BlockText(saved);
  text.replace(text.find("OmbrelV2nogpu"), 13, "SomeOtherPlug");
  // BlockAround builds a new block for the changed text, so the plug-in's name is the one thing
  // wrong with it.
  const std::vector<uint8_t> otherPlugin = BlockAround(text);
  // The saved block holds a GUI scale of 1 and a mix of 40. The skipped blocks are read with 2 and
  // 60 in effect, so a reader that compared their values anyway would report changes. The two
  // filtered rows show that the filter leaves out the GUI scale but not the mix.
  const struct {
    const char* what;
    std::vector<uint8_t> block;
    double guiScale;  // in effect when read
    double mix;
    bool filter;
    int end;
    bool holdsState;
    bool changes;
  } cases[] = {
      {"its own block", saved, 1.0, 40.0, false, size, true, false},
      {"another GUI scale", saved, 2.0, 40.0, false, size, true, true},
      {"another GUI scale, filtered out", saved, 2.0, 40.0, true, size, true, false},
      {"another mix, filtered in", saved, 1.0, 60.0, true, size, true, true},
      {"a block of another version", otherVersion, 2.0, 60.0, false, 12, false, false},
      {"another inner tag", otherInnerTag, 2.0, 60.0, false, 16, false, false},
      {"an empty inner block", emptyInner, 2.0, 60.0, false, 28, false, false},
      {"no block", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, 1.0, 40.0, false, 0, false, false},
      {"cut inside its header", std::vector<uint8_t>(saved.begin(), saved.begin() + 6), 1.0, 40.0, false, -1,
       false, false},
      {"another plug-in's", otherPlugin, 1.0, 40.0, false, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mPlugin.GetParam(kGuiScale)->Set(c.guiScale);
    mPlugin.GetParam(kMix)->Set(c.mix);
    const std::vector<double> before = mPlugin.Values();
    // Cleared after the two Set calls, so that any change counted from here on comes from the
    // reading.
    mPlugin.ResetCounters();
    const plugfw::StateReading reading =
        IExtSerializer::ReadChunk(mPlugin, ChunkOf(c.block), 0, c.filter, kPluginPresetParamTable);
    EXPECT_EQ(reading.end, c.end);
    EXPECT_EQ(reading.holdsState, c.holdsState);
    EXPECT_EQ(reading.changes, c.changes);
    EXPECT_EQ(mPlugin.Values(), before);
    EXPECT_EQ(mPlugin.paramChanges, 0);
    // The restore answers the same position.
    StateTestPlugin restoring;
    EXPECT_EQ(restoring.UnserializeState(ChunkOf(c.block), 0), c.end);
  }
}

}  // namespace
}  // namespace state_test
