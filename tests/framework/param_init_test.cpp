// Declaring parameters: the typed Init operations, repeated Inits, pitch names, copies of
// another parameter and the 32-byte text fields.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IParam.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace {

// Collects the texts in list order, so one comparison covers their number, their contents and
// their order.
std::vector<std::string> DisplayTexts(const IParam& param) {
  std::vector<std::string> texts;
  for (int i = 0; i < param.CountDisplayTexts(); ++i) texts.push_back(param.GetDisplayTextAt(i));
  return texts;
}

// One row of the table: init makes the declaration, and the other fields are what the getters must
// report afterwards. An empty texts list means that the declaration adds no display texts.
struct InitCase {
  const char* what;
  std::function<void(IParam&)> init;
  ParamType type;
  const char* label;
  double step;
  bool stepped;
  ParamUnit unit;
  int curve;
  std::vector<std::string> texts;
  double max;
};

TEST(ParamInit, TypedInitsSetKindLabelStepUnitAndShape) {
  // Enum values count from 0, so 3 items give a maximum of 2. A null first text means no texts at
  // all, and the parameter then shows numbers. Frequency is the one declaration here whose shape
  // reports display curve 1; the others report 0. Where a row passes no step, as for milliseconds,
  // percentage and degrees, the step is 1.
  const std::vector<InitCase> cases = {
      {"double", [](IParam& p) { p.InitDouble("D", 1.0, 0.0, 2.0, 0.5, "u", 0, "g"); },
       kTypeDouble, "u", 0.5, false, kUnitCustom, 0, {}, 2.0},
      {"int", [](IParam& p) { p.InitInt("I", 3, 1, 8, "steps"); }, kTypeInt, "steps", 1.0, true,
       kUnitCustom, 0, {}, 8.0},
      {"enum", [](IParam& p) { p.InitEnum("E", 1, 3, "", 0, "", "One", "Two", "Three"); },
       kTypeEnum, "", 1.0, true, kUnitCustom, 0, {"One", "Two", "Three"}, 2.0},
      {"enum without texts", [](IParam& p) { p.InitEnum("E", 0, 4); }, kTypeEnum, "", 1.0, true,
       kUnitCustom, 0, {}, 3.0},
      {"enum with a null first text",
       [](IParam& p) { p.InitEnum("E", 0, 2, "", 0, "", nullptr); }, kTypeEnum, "", 1.0, true,
       kUnitCustom, 0, {}, 1.0},
      {"enum from list", [](IParam& p) { p.InitEnumFromList("L", 0, {"a", "b"}); }, kTypeEnum, "",
       1.0, true, kUnitCustom, 0, {"a", "b"}, 1.0},
      {"bool", [](IParam& p) { p.InitBool("B", true, "", 0, "", "Off", "On"); }, kTypeBool, "",
       1.0, true, kUnitCustom, 0, {"Off", "On"}, 1.0},
      {"seconds", [](IParam& p) { p.InitSeconds("T", 1.0, 0.0, 10.0, 0.1); }, kTypeDouble,
       "Seconds", 0.1, false, kUnitSeconds, 0, {}, 10.0},
      {"milliseconds", [](IParam& p) { p.InitMilliseconds("T", 10.0, 0.0, 500.0); }, kTypeDouble,
       "ms", 1.0, false, kUnitMilliseconds, 0, {}, 500.0},
      {"frequency", [](IParam& p) { p.InitFrequency("F", 1000.0, 20.0, 20000.0, 1.0); },
       kTypeDouble, "Hz", 1.0, false, kUnitFrequency, 1, {}, 20000.0},
      {"gain", [](IParam& p) { p.InitGain("G", 0.0, -24.0, 24.0, 0.1); }, kTypeDouble, "dB", 0.1,
       false, kUnitDB, 0, {}, 24.0},
      {"percentage", [](IParam& p) { p.InitPercentage("P", 50.0, 0.0, 100.0); }, kTypeDouble,
       "%", 1.0, false, kUnitPercentage, 0, {}, 100.0},
      {"degrees", [](IParam& p) { p.InitAngleDegrees("A", 0.0, 0.0, 360.0); }, kTypeDouble,
       "degrees", 1.0, false, kUnitDegrees, 0, {}, 360.0},
  };
  for (const InitCase& c : cases) {
    IParam param;
    c.init(param);
    EXPECT_EQ(param.Type(), c.type) << c.what;
    EXPECT_STREQ(param.GetLabel(), c.label) << c.what;
    EXPECT_DOUBLE_EQ(param.GetStep(), c.step) << c.what;
    EXPECT_EQ(param.GetStepped(), c.stepped) << c.what;
    EXPECT_EQ(param.Unit(), c.unit) << c.what;
    EXPECT_EQ(param.GetShape()->GetDisplayCurve(), c.curve) << c.what;
    EXPECT_EQ(DisplayTexts(param), c.texts) << c.what;
    EXPECT_DOUBLE_EQ(param.GetMax(), c.max) << c.what;
  }
}

TEST(ParamInit, EnumShowsAndParsesItsTexts) {
  IParam param;
  param.InitEnum("Mode", 0, 3, "", 0, "", "LP", "NP", "ZD");
  TextBuffer out;
  param.GetDisplay(2.0, false, out);
  EXPECT_STREQ(out.Get(), "ZD");
  EXPECT_EQ(param.StringToValue("NP"), 1.0);
  EXPECT_EQ(param.StringToValue("XX"), 0.0);
  // "2" is a valid item number, but a parameter with texts accepts only its texts, so the result
  // is 0 as for any unknown text.
  EXPECT_EQ(param.StringToValue("2"), 0.0);
}

TEST(ParamInit, EnumTextsBeyondTheItemCountAreIgnored) {
  IParam param;
  param.InitEnum("Two", 0, 2, "", 0, "", "a", "b", "c");
  // Two items cover the values 0 and 1. The third text would belong to 2, above the maximum, and
  // is dropped.
  EXPECT_EQ(DisplayTexts(param), (std::vector<std::string>{"a", "b"}));
}

// The first Init fixes the type, while the range follows the latest one. Texts are added to those
// already there, and since the first match wins, the older "On" hides the newer "Yes". A parameter
// object should therefore be declared once.
TEST(ParamInit, LaterInitKeepsTheTypeAndAddsTexts) {
  IParam param;
  param.InitBool("Switch", false);
  param.InitDouble("Switch", 0.0, 0.0, 10.0, 0.5);
  EXPECT_EQ(param.Type(), kTypeBool);
  EXPECT_EQ(param.GetMax(), 10.0);

  IParam twice;
  twice.InitEnum("Twice", 0, 2, "", 0, "", "Off", "On");
  twice.InitEnum("Twice", 0, 2, "", 0, "", "No", "Yes");
  EXPECT_EQ(DisplayTexts(twice), (std::vector<std::string>{"Off", "On", "No", "Yes"}));
  EXPECT_STREQ(twice.GetDisplayTextForValue(1.0), "On");
}

TEST(ParamInit, PitchNamesNotesAndOctaves) {
  IParam middleC4;
  // Note 57 is 4 * 12 + 9, so it is an A, in octave 4 - 1 = 3 when note 60 counts as C 4. Names
  // without a sharp have a blank in its place, which keeps the octaves aligned. The values start
  // at 0 for the lowest note, so the maximum is 60 - 57 = 3.
  middleC4.InitPitch("Note", 0, 57, 60, 0, "", true);
  EXPECT_EQ(middleC4.Type(), kTypeEnum);
  EXPECT_EQ(DisplayTexts(middleC4), (std::vector<std::string>{"A 3", "A#3", "B 3", "C 4"}));
  EXPECT_EQ(middleC4.GetMax(), 3.0);

  IParam middleC3;
  // With the flag off every octave is one lower: note 0 is C -2 here and would be C -1 with it on.
  middleC3.InitPitch("Note", 0, 0, 1, 0, "", false);
  EXPECT_EQ(DisplayTexts(middleC3), (std::vector<std::string>{"C -2", "C#-2"}));
}

// Both the note and the octave must be rounded down for negative numbers. In C++, -1 % 12 is -1,
// an index in front of the name table, and -1 / 12 is 0. Rounded down, note -1 is number 11 of the
// octave below, a B.
TEST(ParamInit, PitchBelowNoteZeroStaysInsideTheNameTable) {
  IParam param;
  param.InitPitch("Note", 0, -1, 0, 0, "", true);
  EXPECT_EQ(DisplayTexts(param), (std::vector<std::string>{"B -2", "C -1"}));
}

TEST(ParamInit, InitFromOtherCopiesTheDeclaration) {
  // Kept on the heap so that it can be destroyed before the copy is checked.
  auto other = std::make_unique<IParam>();
  other->InitDouble("Left Gain", 1.0, 0.0, 10.0, 0.5, "dB", kFlagCannotAutomate, "Left",
                    IParam::ShapePowCurve(2.0), kUnitDB,
                    [](double value, TextBuffer& out) { out.SetFormatted(32, "<%g>", value); });
  other->SetDisplayText(0.0, "zero");

  IParam copy;
  // "Left" is replaced in the name only. The group comes from the last argument, as that is not
  // empty.
  copy.InitFromOther(*other, "Left", "Right", "Right side");
  other.reset();  // the copy owns everything it uses

  EXPECT_EQ(copy.Type(), kTypeDouble);
  EXPECT_STREQ(copy.GetName(), "Right Gain");
  EXPECT_STREQ(copy.GetLabel(), "dB");
  EXPECT_STREQ(copy.GetGroup(), "Right side");
  EXPECT_EQ(copy.GetFlags(), kFlagCannotAutomate);
  EXPECT_EQ(copy.Unit(), kUnitDB);
  EXPECT_EQ(copy.GetDefault(), 1.0);
  EXPECT_EQ(copy.GetMax(), 10.0);
  EXPECT_EQ(copy.GetShape()->GetDisplayCurve(), 4);
  // The shape was copied as well: 10 * 0.5^2 = 2.5, where a linear one would give 5.
  EXPECT_DOUBLE_EQ(copy.FromNormalized(0.5), 2.5);
  EXPECT_EQ(DisplayTexts(copy), (std::vector<std::string>{"zero"}));
  TextBuffer out;
  // The display function works in the copy too, and formats 3 in angle brackets.
  copy.GetDisplay(3.0, false, out);
  EXPECT_STREQ(out.Get(), "<3>");
}

TEST(ParamInit, InitFromOtherNameAndGroupRules) {
  IParam other;
  other.InitEnum("Band 1 Mode", 0, 2, "", 0, "Band 1", "A", "B");
  struct Case {
    const char* search;
    const char* replace;
    const char* group;
    const char* name;
    const char* groupOut;
  };
  // A null replacement deletes the match, which leaves both blanks in "Band  Mode". An empty or
  // null search text changes nothing. An empty or null group keeps the source's group, and that
  // stays "Band 1" even when the 1 in the name is replaced.
  const Case cases[] = {
      {"1", "2", "", "Band 2 Mode", "Band 1"},
      {"1", nullptr, nullptr, "Band  Mode", "Band 1"},
      {"x", "y", "G", "Band 1 Mode", "G"},
      {"", "y", "", "Band 1 Mode", "Band 1"},
      {nullptr, nullptr, nullptr, "Band 1 Mode", "Band 1"},
  };
  for (const Case& c : cases) {
    IParam copy;
    copy.InitFromOther(other, c.search, c.replace, c.group);
    EXPECT_STREQ(copy.GetName(), c.name);
    EXPECT_STREQ(copy.GetGroup(), c.groupOut);
    EXPECT_EQ(copy.Type(), kTypeEnum);
  }
}

TEST(ParamInit, InitFromItselfAppendsItsOwnTexts) {
  IParam param;
  param.InitEnum("Self", 0, 2, "", 0, "", "a", "b");
  // Source and target are the same object, so the list grows while it is being read. Copying must
  // stop after the two texts that were there at the start, and the name must be read before it is
  // overwritten.
  param.InitFromOther(param, "Self", "Same", "");
  EXPECT_STREQ(param.GetName(), "Same");
  EXPECT_EQ(DisplayTexts(param), (std::vector<std::string>{"a", "b", "a", "b"}));
}

// Long texts are cut to 31 bytes without splitting a UTF-8 character.
TEST(ParamInit, TextFieldsAreCutAtACharacterBoundary) {
  const std::string a29(29, 'a');
  const std::string a30(30, 'a');
  const std::string a31(31, 'a');
  struct Case {
    std::string text;
    std::string kept;
  };
  // Of the 32 bytes one is the terminator, which leaves 31. After 30 letters a 2-byte character
  // would need 32, so it is dropped whole. After 29 letters it fits exactly, but one of 3 or 4
  // bytes does not.
  const std::vector<Case> cases = {
      {a31, a31},
      {a31 + "b", a31},
      {a30 + "\xC3\xA9", a30},                   // é would end at byte 32
      {a29 + "\xC3\xA9", a29 + "\xC3\xA9"},      // é fits exactly
      {a29 + "\xE2\x82\xAC", a29},               // € would end at byte 32
      {a29 + "\xF0\x9F\x8E\xB5" + "x", a29},     // a 4-byte character
      {"short", "short"},
  };
  for (const Case& c : cases) {
    IParam param;
    // The same text goes into name, label and group, and below into a display text, since the four
    // are cut by the same rule.
    param.InitDouble(c.text.c_str(), 0.0, 0.0, 1.0, 0.1, c.text.c_str(), 0, c.text.c_str());
    param.SetDisplayText(0.5, c.text.c_str());
    EXPECT_EQ(param.GetName(), c.kept);
    EXPECT_EQ(param.GetLabel(), c.kept);
    EXPECT_EQ(param.GetGroup(), c.kept);
    EXPECT_EQ(param.GetDisplayTextAt(0), c.kept);

    IParam copy;
    // Replacing a one-byte letter by a two-byte character can push a full name past the limit
    // again, so the composed name has to be cut as well.
    copy.InitFromOther(param, "a", "\xC3\xA9", "");
    EXPECT_LE(std::string(copy.GetName()).size(), 31u);
  }
}

TEST(ParamInit, InitFromOtherCutsALongerComposedName) {
  IParam other;
  other.InitDouble(std::string(31, 'n').c_str(), 0.0, 0.0, 1.0, 0.1);
  IParam copy;
  // Only the first "n" is replaced. The 33 bytes are then cut to 31, the 3-byte character and 28
  // letters.
  copy.InitFromOther(other, "n", "\xE2\x82\xAC", "");  // 3 + 30 bytes
  EXPECT_EQ(std::string(copy.GetName()), "\xE2\x82\xAC" + std::string(28, 'n'));
}

TEST(ParamInit, NullTextsCountAsEmpty) {
  IParam param;
  param.InitDouble(nullptr, 0.0, 0.0, 1.0, 0.1, nullptr, 0, nullptr);
  EXPECT_STREQ(param.GetName(), "");
  EXPECT_STREQ(param.GetLabel(), "");
  EXPECT_STREQ(param.GetGroup(), "");
  // A null text still adds an entry, with an empty text, and the call reports success.
  EXPECT_TRUE(param.SetDisplayText(1.0, nullptr));
  EXPECT_STREQ(param.GetDisplayTextAt(0), "");
}

}  // namespace
}  // namespace plugfw
