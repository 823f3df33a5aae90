// What the state reader answers for every kind of bad input, and that none of it changes
// a parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state_test_plugin.h"
#include "state_test_support.h"
#include "tests/support/state_texts.h"

namespace state_test {
namespace {

// The head stops inside the open "Parameter" element and kTail closes everything, so a test
// supplies just the "Param" elements. The preset is called "Bad", which lets a test tell from slot
// 0's name whether a block was applied.
const char kHead[] =
    "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Drovenic</PluginVendor>"
    "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion>v2.3.9</PluginVersion>"
    "<Preset name=\"Bad\"><Parameter>";
const char kTail[] = "</Parameter></Preset></PresetXMLTree>\n";

std::string DocumentWith(const std::string& params) { return kHead + params + kTail; }

// A valid block that would change "Mix" and "Gain".
std::vector<uint8_t> GoodBlock() {
  // Both values differ from those of a new instance, so a block applied by mistake shows up in the
  // comparison of values.
  return BlockAround(
      DocumentWith("<Param name=\"Mix\" val=\"25\"/><Param name=\"Gain\" val=\"-3\"/>"));
}

std::string GoodText() {
  return DocumentWith("<Param name=\"Mix\" val=\"25\"/><Param name=\"Gain\" val=\"-3\"/>");
}

std::vector<uint8_t> Truncated(size_t size) {
  std::vector<uint8_t> bytes = GoodBlock();
  // The size must not exceed the block's own, as resize would then append zeros instead of
  // cutting.
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> WithInt32(size_t pos, int32_t value) {
  std::vector<uint8_t> bytes = GoodBlock();
  // Positions in a block that starts at 0: first tag 0, outer size 4, outer version 8, second tag
  // 12, third tag 16, inner size 20, inner version 24, text length 28, text from 32. The other
  // fields keep their valid values, so just the one under test is wrong.
  SetInt32At(bytes, pos, value);
  return bytes;
}

std::vector<uint8_t> WithTag(size_t pos, const char* tag) {
  std::vector<uint8_t> bytes = GoodBlock();
  // Exactly four bytes are copied, without the terminating zero, which would overwrite the first
  // byte of the next field.
  std::memcpy(bytes.data() + pos, tag, 4);
  return bytes;
}

std::vector<uint8_t> WithText(const std::string& text) { return BlockAround(text); }

std::vector<uint8_t> WithParams(const std::string& params) {
  // The block around the text is valid in its sizes and tags, so what is refused is the content
  // alone.
  return BlockAround(DocumentWith(params));
}

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
  int start;
  // The position the reader must return. -1 means refused; any other value is where it stopped
  // without applying anything, for instance 12 when the second tag is not the expected one. Rows
  // marked as accepted do not use this field, as their result is the length of their bytes.
  int expected;
  // Accepted: the result is the end of the block, and the values left out change nothing.
  bool accepted = false;
};

// One "Param" element with `count` attributes: the parser would take seconds over it.
std::string ManyAttributes(int count) {
  std::string element = "<Param name=\"Mix\" val=\"25\"";
  // The names a0, a1 and so on are all different, so the element stays well-formed XML and is not
  // refused for a repeated attribute. Each one adds an '=' sign.
  for (int i = 0; i < count; ++i) element += " a" + std::to_string(i) + "=\"\"";
  return element + "/>";
}

std::vector<BadInput> BadInputs() {
  const int good = static_cast<int>(GoodBlock().size());
  // The length of the text without the pad byte that may follow it. It has to be read from the
  // block because good - 32 could be one too large.
  const int text = Int32At(GoodBlock(), 28);
  std::vector<uint8_t> garbageText = GoodBlock();
  // Starting at 32 keeps the header valid, so the reader gets as far as the text.
  for (size_t i = 32; i < garbageText.size(); ++i) garbageText[i] = static_cast<uint8_t>(i * 37);
  // One zero double for each parameter, the form of the framework's own format. It has no tag at
  // its start, so the reader has to answer with the start position.
  std::vector<uint8_t> doubles(8 * kNumParams, 0);
  std::vector<uint8_t> noise(256);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 73 + 11);
  std::vector<uint8_t> zeroInText = GoodBlock();
  // Byte 40 is the ninth byte of the text. The stored length still covers the whole text, so the
  // reader must not take the zero for its end.
  zeroInText[40] = 0;
  // A tag that is missing or different gives the tag's own position, so a cut at 12 or 16 gives 12
  // or 16. A cut inside a size or version gives -1. A version other than 1 gives the position
  // after that field, 12 or 28, and so does an empty inner block. Text length good - 32 + 1 is one
  // byte more than the block has left. INT32_MAX - 20 is positive, but adding the 32 bytes before
  // the text would overflow an int.
  return {
      {"Empty", {}, 0, 0},
      {"EmptyAtOtherStart", {}, 5, 5},
      {"NegativeStart", GoodBlock(), -1, -1},
      {"VeryNegativeStart", GoodBlock(), INT_MIN, INT_MIN},
      {"StartPastTheEnd", GoodBlock(), good + 10, good + 10},
      {"StartInsideTheBlock", GoodBlock(), 4, 4},
      {"TwoBytes", Truncated(2), 0, 0},
      {"OnlyTheFirstTag", Truncated(4), 0, -1},
      {"CutInTheOuterVersion", Truncated(11), 0, -1},
      {"CutBeforeTheSecondTag", Truncated(12), 0, 12},
      {"CutBeforeTheThirdTag", Truncated(16), 0, 16},
      {"CutInTheInnerSize", Truncated(22), 0, -1},
      {"CutInTheInnerVersion", Truncated(27), 0, -1},
      {"CutBeforeTheTextLength", Truncated(28), 0, -1},
      {"CutBeforeTheText", Truncated(32), 0, -1},
      {"CutInTheText", Truncated(32 + text / 2), 0, -1},
      {"CutTheLastTextByte", Truncated(32 + text - 1), 0, -1},
      {"WrongFirstTag", WithTag(0, "RIFX"), 0, 0},
      {"WrongSecondTag", WithTag(12, "tpcm"), 0, 12},
      {"SwappedTags", WithTag(12, "TPCS"), 0, 12},
      {"WrongThirdTag", WithTag(16, "TPCM"), 0, 16},
      {"OuterVersionTwo", WithInt32(8, 2), 0, 12},
      {"OuterVersionZero", WithInt32(8, 0), 0, 12},
      {"InnerVersionTwo", WithInt32(24, 2), 0, 28},
      {"InnerVersionNegative", WithInt32(24, -1), 0, 28},
      {"InnerSizeZero", WithInt32(20, 0), 0, 28},
      {"OuterSizeNegative", WithInt32(4, -2), 0, -1},
      {"OuterSizeMinimum", WithInt32(4, INT32_MIN), 0, -1},
      {"OuterSizeBeyondAnyPosition", WithInt32(4, INT32_MAX), 0, -1},
      {"TextLengthZero", WithInt32(28, 0), 0, -1},
      {"TextLengthNegative", WithInt32(28, -1), 0, -1},
      {"TextLengthMinimum", WithInt32(28, INT32_MIN), 0, -1},
      {"TextLengthHuge", WithInt32(28, INT32_MAX), 0, -1},
      {"TextLengthHugeWrapping", WithInt32(28, INT32_MAX - 20), 0, -1},
      {"TextLengthPastTheEnd", WithInt32(28, good - 32 + 1), 0, -1},
      {"TextLengthShort", WithInt32(28, text - 10), 0, -1},
      {"TextNotXml", garbageText, 0, -1},
      {"ZeroInsideTheText", zeroInText, 0, -1},
      {"TextNotAPreset", WithText("<a><b>1</b></a>"), 0, -1},
      {"OtherPlugin",
       WithText(
           std::string(kHead).replace(std::string(kHead).find("OmbrelV2nogpu"), 13, "OmbrelV2") +
           kTail),
       0, -1},
      {"OtherVendor",
       WithText(std::string(kHead).replace(std::string(kHead).find("Drovenic"), 8, "DROVENIC") +
                kTail),
       0, -1},
      {"ElementNotParam",
       WithParams("<Param name=\"Mix\" val=\"25\"/><Parameter name=\"Gain\" val=\"-3\"/>"), 0, -1},
      {"EmptyParameter", WithParams(""), 0, -1},
      {"ValueNotANumber", WithParams("<Param name=\"Mix\" val=\"full\"/>"), 0, 0, true},
      {"ValueNan",
       WithParams("<Param name=\"Mix\" val=\"nan\"/><Param name=\"Gain\" val=\"-nan\"/>"), 0, 0,
       true},
      {"ValueInf",
       WithParams("<Param name=\"Mix\" val=\"inf\"/><Param name=\"Gain\" val=\"-inf\"/>"), 0, 0,
       true},
      {"ValueOverflow", WithParams("<Param name=\"Mix\" val=\"1e999\"/>"), 0, 0, true},
      // The text ends inside a multi-byte character.
      {"TextEndsInACharacter", WithText("<?xml version=\"1.0\"?><PresetXMLTree>\xE2"), 0, -1},
      {"ValueEndsInACharacter", WithText("<?xml version=\"1.0\"?><PresetXMLTree a=\"\xF0"), 0, -1},
      {"NameEndsInACharacter", WithText("<?xml version=\"1.0\"?><\xE2"), 0, -1},
      {"DeepNesting", WithText(std::string(kHead) + std::string(100000, '<') + kTail), 0, -1},
      {"ManyAttributes", WithParams(ManyAttributes(30000)), 0, -1},
      // Texts at the size limit that would each make a node per few bytes.
      {"CommentsPastTheMarkupCount",
       WithText(state_texts::FilledWith(GoodText(), "<!---->", state_texts::kMaxText)), 0, -1},
      {"DeclarationsPastTheMarkupCount",
       WithText(state_texts::FilledWith(GoodText(), "<?x?>", state_texts::kMaxText)), 0, -1},
      {"UnknownMarkupPastTheMarkupCount",
       WithText(state_texts::FilledWith(GoodText(), "<!x>", state_texts::kMaxText)), 0, -1},
      {"CdataPastTheMarkupCount",
       WithText(state_texts::FilledWith(GoodText(), "<![CDATA[]]>", state_texts::kMaxText)), 0, -1},
      // Long attribute names sharing a prefix, as many as the '=' count lets through, in a
      // text past the size limit.
      {"LongAttributeNamesPastTheSizeLimit",
       WithText(state_texts::WithMarkupBeforePreset(GoodText(), state_texts::LongAttributeNames(1000, 300))),
       0, -1},
      {"TextPastTheSizeLimit", WithText(state_texts::PaddedTo(GoodText(), state_texts::kMaxText + 1)), 0,
       -1},
      {"DefaultFormat", doubles, 0, 0},
      {"Noise", noise, 0, 0},
  };
}

TEST(StateChunkBadInput, EveryKindOfBadInputIsAnsweredAndChangesNoParameter) {
  TempDataHome home;
  ASSERT_FALSE(home.Path().empty());
  for (const BadInput& row : BadInputs()) {
    SCOPED_TRACE(row.name);
    StateTestPlugin plugin;
    // Set before the snapshot, so it is the values in effect that have to survive.
    plugin.GetParam(kSlope)->Set(20.0);
    const std::vector<double> before = plugin.Values();
    const int expected = row.accepted ? static_cast<int>(row.bytes.size()) : row.expected;
    EXPECT_EQ(plugin.UnserializeState(ChunkOf(row.bytes), row.start), expected);
    // Exact comparison also catches a NaN that slipped into a parameter, since NaN is not equal to
    // itself.
    EXPECT_EQ(plugin.Values(), before);
    // An accepted block may still bring its preset name and be counted as a change, so these two
    // checks are for the other rows.
    if (!row.accepted) {
      EXPECT_STREQ(plugin.GetPresetName(0), "Init");
      EXPECT_EQ(plugin.paramChanges, 0);
    }
  }
}

// Markup starts: every '<' but that of an end tag.
int MarkupStarts(const std::string& text) {
  int starts = 0;
  // At the last character text[i + 1] is the terminating zero, which a std::string allows to be
  // read. For example "<a><b/></a>" counts 2: the end tag is left out and the empty element counts
  // once.
  for (size_t i = 0; i < text.size(); ++i) starts += text[i] == '<' && text[i + 1] != '/' ? 1 : 0;
  return starts;
}

// The reader's limits take the costliest texts up to them and refuse one step past them:
// the text's size, its markup starts of every kind and its '=' signs.
TEST(StateChunkLimits, TextsUpToEachLimitAreTakenAndOneStepPastIsRefused) {
  TempDataHome home;
  const std::string text = GoodText();
  // What the valid text already uses is taken off, so that adding this many lands exactly on the
  // limit and one more is the first step past it.
  const int freeStarts = state_texts::kMaxMarkup - MarkupStarts(text);
  const int freeEquals = state_texts::kMaxEquals - static_cast<int>(std::count(text.begin(), text.end(), '='));
  const std::string longNames = state_texts::LongAttributeNames(freeEquals, 50);
  // The text with the long names must stay below the size limit. Otherwise the size would decide
  // the two '=' rows and they would say nothing about the '=' count.
  ASSERT_LT(text.size() + longNames.size(), state_texts::kMaxText);
  // Each refused row goes one step past a single limit. "CommentsAtTheMarkupCount" is filled up to
  // the size limit as well, so both limits are reached at once and still accepted. The declaration
  // after the permitted number of comments shows that the kinds of markup share one count.
  const struct {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"AtTheSizeLimit", state_texts::PaddedTo(text, state_texts::kMaxText), true},
      {"OneBytePastTheSizeLimit", state_texts::PaddedTo(text, state_texts::kMaxText + 1), false},
      {"CommentsAtTheMarkupCount",
       state_texts::PaddedTo(
           state_texts::WithMarkupBeforePreset(text, state_texts::Repeated("<!---->", static_cast<size_t>(freeStarts))),
           state_texts::kMaxText),
       true},
      {"OneCommentPastTheMarkupCount",
       state_texts::WithMarkupBeforePreset(text, state_texts::Repeated("<!---->", static_cast<size_t>(freeStarts) + 1)),
       false},
      {"OneDeclarationPastTheMarkupCount",
       state_texts::WithMarkupBeforePreset(text, state_texts::Repeated("<!---->", static_cast<size_t>(freeStarts)) +
                                                     "<?x?>"),
       false},
      {"LongAttributeNamesAtTheEqualsCount", state_texts::WithMarkupBeforePreset(text, longNames), true},
      {"OneAttributePastTheEqualsCount",
       state_texts::WithMarkupBeforePreset(text, state_texts::LongAttributeNames(freeEquals + 1, 50)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateTestPlugin plugin;
    const std::vector<double> before = plugin.Values();
    const std::vector<uint8_t> bytes = WithText(c.text);
    const int result = plugin.UnserializeState(ChunkOf(bytes), 0);
    if (c.accepted) {
      // An accepted text has to be applied as well as measured: Mix becomes 25 and slot 0 takes
      // the preset's name.
      EXPECT_EQ(result, static_cast<int>(bytes.size()));
      EXPECT_EQ(plugin.GetParam(kMix)->Value(), 25.0);
      EXPECT_STREQ(plugin.GetPresetName(0), "Bad");
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(plugin.Values(), before);
      EXPECT_STREQ(plugin.GetPresetName(0), "Init");
      EXPECT_EQ(plugin.paramChanges, 0);
    }
  }
}

// Sizes the reader takes as stored: the returned position follows the outer size, and
// the inner size is not compared with the text.
TEST(StateChunkSizes, OuterAndInnerSizesAreTakenAsStored) {
  TempDataHome home;
  struct Row {
    const char* name;
    // Byte position of the size field to overwrite: 4 is the outer size and 20 the inner one.
    size_t field;
    int32_t value;
    int expected;
  };
  const int good = static_cast<int>(GoodBlock().size());
  // The result is 8 bytes for the tag and the size field, plus the outer size rounded up to even:
  // 5000 gives 5008, 101 gives 8 + 101 + 1 = 110, and 0 gives 8. It may lie past the end of the
  // data or inside the block. The inner size does not affect it, so those rows end at the block's
  // real size.
  for (const Row& row : {Row{"OuterPastTheEnd", 4, 5000, 5008}, Row{"OuterOdd", 4, 101, 110},
                         Row{"OuterSmall", 4, 0, 8}, Row{"InnerNegative", 20, -5, good},
                         Row{"InnerHuge", 20, INT32_MAX, good}}) {
    SCOPED_TRACE(row.name);
    StateTestPlugin plugin;
    EXPECT_EQ(plugin.UnserializeState(ChunkOf(WithInt32(row.field, row.value)), 0), row.expected);
    EXPECT_EQ(plugin.GetParam(kMix)->Value(), 25.0);
    EXPECT_EQ(plugin.GetParam(kGain)->Value(), -3.0);
    EXPECT_STREQ(plugin.GetPresetName(0), "Bad");
  }
  // The position after the block must still be a position.
  StateTestPlugin plugin;
  std::vector<uint8_t> bytes(100, 0);
  // The block starts at 100, so its end is 108 plus the outer size. INT32_MAX - 108 would give
  // INT32_MAX, but that size is odd and its pad byte goes one past the largest int, so the block
  // is refused.
  const std::vector<uint8_t> block = WithInt32(4, INT32_MAX - 108);
  bytes.insert(bytes.end(), block.begin(), block.end());
  EXPECT_EQ(plugin.UnserializeState(ChunkOf(bytes), 100), -1);
  // One less is even and needs no pad byte: 108 + INT32_MAX - 109 = INT32_MAX - 1, which is still
  // a position. The field is at 104 because the block is preceded by 100 bytes.
  SetInt32At(bytes, 104, INT32_MAX - 109);
  EXPECT_EQ(plugin.UnserializeState(ChunkOf(bytes), 100), INT32_MAX - 1);
}

}  // namespace
}  // namespace state_test
