// A bounded, deterministic mutation fuzz of the state reader: valid blocks are flipped,
// cut, given other length fields and extra bytes, and every result is checked; each accepted
// one must leave a state the plug-in saves, loads back and saves to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plugin/state/PresetRecords.h"
#include "state_fuzz_check.h"

namespace state_test {
namespace {

// Applies to each seed separately: with the six seeds built below, a full run makes 60,000 reads.
constexpr int kMutationsPerSeed = 10000;

// Builds the valid starting blocks and changes the plug-in on the way: its name and values stay as
// the second seed set them when the mutations begin. The order of the list matters, because the
// test finds the one block that doesn't begin at byte 0 by its index, 1.
std::vector<std::vector<uint8_t>> Seeds(StateTestPlugin& plugin) {
  std::vector<std::vector<uint8_t>> seeds;
  plugfw::StateChunk state;
  plugin.SerializeState(state);
  seeds.push_back(BytesOf(state));
  // An odd text length, automated values, and a block after other data.
  plugin.GetPreset(0)->SetName("odd");
  // The values follow the order of ParamIds, not the order in which InitParameters sets the
  // parameters up: the fifth, 33.33333333, is kSlope and the last, 0, is kUpdateCheck.
  plugin.SetValues(
      {1.2345678901, 1, 0, 3, 33.33333333, 1383.7231, 0, 1, 1, 4, 2, 57.5, -4.518518518, 2, 0});
  plugfw::StateChunk automated;
  // These eight bytes push the block to offset 8. The test reads seed 1 from 8 for that reason, so
  // a longer or shorter prefix must be changed there as well.
  automated.PutBytes("prefix..", 8);
  plugin.SerializeState(automated);
  seeds.push_back(BytesOf(automated));
  // A compact document with element kinds the reader skips.
  seeds.push_back(BlockAround(
      "<?xml version=\"1.0\"?><PresetXMLTree><PluginVendor>Drovenic</PluginVendor>"
      "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion/><Extra/><Preset name=\"c\">"
      "<Parameter><Param name=\"Gain\" val=\"3\"/><!-- x --><Param name=\"Mix\"/>"
      "<Param val=\"1\"/><Param name=\"Slope\" val=\"0x1p4\"/></Parameter></Preset>"
      "</PresetXMLTree>"));
  // Names the parser takes in forms the writer never gives: unquoted and ending in the lead
  // byte of a character, Latin-1 under its declaration, references.
  seeds.push_back(BlockAround(
      "<?xml version=\"1.0\"?><PresetXMLTree><PluginVendor>Drovenic</PluginVendor>"
      "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion/><Preset name=Ab\xC3>"
      "<Parameter><Param name=\"Gain\" val=\"3\"/></Parameter></Preset></PresetXMLTree>"));
  // The lone byte E9 is a letter in ISO-8859-1 but an incomplete sequence in UTF-8. The escaped
  // ampersand before "#x41;" yields text that looks like a reference, while the D800 reference
  // names a surrogate, which UTF-8 cannot encode.
  seeds.push_back(BlockAround(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PresetXMLTree><PluginVendor>Drovenic"
      "</PluginVendor><PluginName>OmbrelV2nogpu</PluginName><PluginVersion/>"
      "<Preset name=\"Caf\xE9 &amp;#x41; &#xD800;\"><Parameter><Param name=\"Mix\" val=\"3\"/>"
      "</Parameter></Preset></PresetXMLTree>"));
  plugfw::Preset record;
  const plugfw::PresetParamValue pairs[] = {{kFilterMode, 2}};
  // This seed takes its bytes from a preset record filled from a single parameter pair, so the
  // mutations also start from a block that SerializeState did not write.
  FillPresetRecord(plugin, record, "record", 1, pairs);
  seeds.push_back(BytesOf(record.state));
  return seeds;
}

// Makes damaged copies of a block from one random stream. Every draw moves that stream on, so
// adding, removing or reordering a draw changes all later mutations, though the same code and seed
// repeat the same run.
class Mutator {
 public:
  explicit Mutator(uint64_t seed) : mRandom(seed) {}

  // Takes the bytes by value, so the seed stays intact for the next call. One to three steps are
  // applied on top of each other, and no length field is repaired afterwards: an insertion or a
  // cut also leaves the header disagreeing with the data.
  std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes) {
    const int steps = 1 + Below(3);
    for (int i = 0; i < steps; ++i) {
      switch (Below(6)) {
        case 0:
          FlipBits(bytes);
          break;
        case 1:
          Truncate(bytes);
          break;
        case 2:
          EditLengthField(bytes);
          break;
        case 3:
          InsertBytes(bytes);
          break;
        case 4:
          InsertToken(bytes);
          break;
        default:
          EraseBytes(bytes);
          break;
      }
    }
    return bytes;
  }
  // Gives 0 to limit - 1. The limit must be above zero, since it is the divisor.
  int Below(int limit) { return static_cast<int>(mRandom() % static_cast<uint64_t>(limit)); }

 private:
  // Picks an insertion or cut point from 0 to size inclusive, so bytes can also be appended at the
  // very end. Empty input gives 0 without using a draw.
  size_t Position(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? 0 : static_cast<size_t>(mRandom() % (bytes.size() + 1));
  }
  // Flips one to eight bits. The same bit can be picked twice, which puts it back.
  void FlipBits(std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    const int flips = 1 + Below(8);
    for (int i = 0; i < flips; ++i)
      bytes[mRandom() % bytes.size()] ^= static_cast<uint8_t>(1 << Below(8));
  }
  // A drawn position equal to the size cuts nothing, and 0 leaves an empty input for the steps
  // that follow.
  void Truncate(std::vector<uint8_t>& bytes) { bytes.resize(Position(bytes)); }
  void EditLengthField(std::vector<uint8_t>& bytes) {
    // In a block at byte 0, offsets 4, 20 and 28 hold the three lengths and 24 the word just
    // before the text length. In the seed that starts at byte 8 the same lengths lie at 12, 28 and
    // 36.
    static const size_t kFields[] = {4, 20, 28, 12, 24, 36};
    const size_t field = kFields[Below(6)];
    if (bytes.size() < field + 4) return;
    // The sums are made in 64 bits so that current + 1 cannot overflow at INT32_MAX; the result is
    // narrowed when written.
    const int64_t size = static_cast<int64_t>(bytes.size());
    const int64_t current = Int32At(bytes, field);
    // The size-based choices lie on or beside lengths that fit. A 5-byte text gives a 38-byte
    // block with one padding byte: size - 33 is then the true text length 5, size - 32 counts the
    // padding too, and size - 8 is the outer length 30.
    const int64_t choices[] = {0,           -1,
                               1,           INT32_MIN,
                               INT32_MAX,   INT32_MAX - 7,
                               size,        size - 32,
                               size - 31,   size - 33,
                               size - 8,    current + 1,
                               current - 1, static_cast<int32_t>(mRandom())};
    SetInt32At(bytes, field, static_cast<int32_t>(choices[Below(14)]));
  }
  void InsertBytes(std::vector<uint8_t>& bytes) {
    const size_t at = Position(bytes);
    const int count = 1 + Below(16);
    std::vector<uint8_t> extra;
    for (int i = 0; i < count; ++i) extra.push_back(static_cast<uint8_t>(mRandom()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
  }
  void InsertToken(std::vector<uint8_t>& bytes) {
    // The NUL entry is built with a count because a plain literal would end at its first zero byte
    // and insert nothing.
    static const std::string kTokens[] = {"<",
                                          ">",
                                          "</",
                                          "/>",
                                          "<!--",
                                          "-->",
                                          "<Param name=\"Gain\" val=\"nan\"/>",
                                          "<Param name=\"Mix\" val=\"1e999\"/>",
                                          "<Other/>",
                                          "\"",
                                          "&",
                                          "&#0;",
                                          "<![CDATA[",
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                          "\xEF\xBB\xBF",
                                          "\xC3",
                                          std::string(1, '\0'),
                                          "<a><a><a><a><a><a><a><a>",
                                          "name=\"\"",
                                          "val=\"inf\"",
                                          "name=x\xE2\x82 ",
                                          "&#x",
                                          "&#xD800;",
                                          "&amp;#x41;",
                                          "\xFF",
                                          "\x80",
                                          " encoding=\"ISO-8859-1\""};
    const std::string& token = kTokens[Below(static_cast<int>(std::size(kTokens)))];
    const size_t at = Position(bytes);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), token.begin(), token.end());
  }
  void EraseBytes(std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    const size_t at = static_cast<size_t>(mRandom() % bytes.size());
    // Limits the cut to what is left: with 40 bytes, a start at 30 and 32 bytes asked for, 10 are
    // erased.
    const size_t count = std::min(bytes.size() - at, static_cast<size_t>(1 + Below(32)));
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
  }

  std::mt19937_64 mRandom;
};

TEST(StateFuzz, MutatedBlocksAreReadSafely) {
  // Must come before the plug-in, whose constructor loads the default preset from the settings
  // folder; the fresh plug-ins made by the checks do the same.
  TempDataHome home;
  ASSERT_FALSE(home.Path().empty());
  // One plug-in serves the whole run, so each read starts from the values the last accepted block
  // left. A failure may therefore need the mutations before it to show again.
  StateTestPlugin plugin;
  const std::vector<std::vector<uint8_t>> seeds = Seeds(plugin);
  Mutator mutator(0x5eed);
  int accepted = 0;
  int rejected = 0;
  for (size_t s = 0; s < seeds.size(); ++s) {
    const int seedStart = s == 1 ? 8 : 0;
    for (int i = 0; i < kMutationsPerSeed; ++i) {
      const std::vector<uint8_t> bytes = mutator.Mutate(seeds[s]);
      // About one read in eight starts at a random position from -4 to 35, which covers negative
      // starts and starts inside the header; the others start where the seed's block begins.
      const int start = mutator.Below(8) == 0 ? mutator.Below(40) - 4 : seedStart;
      const std::string failure = ReadAndCheck(plugin, bytes, start);
      ASSERT_EQ(failure, "") << "seed " << s << " mutation " << i;
      (plugin.paramChanges > 0 ? accepted : rejected) += 1;
    }
  }
  // The mutations reach both sides of the reader.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(rejected, 1000);
  // Puts both counts into the test report, where a drift towards one side shows before the limits
  // above fail.
  RecordProperty("accepted", accepted);
  RecordProperty("rejected", rejected);
}

}  // namespace
}  // namespace state_test
