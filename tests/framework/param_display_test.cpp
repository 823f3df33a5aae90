// Display texts, number formatting with the display flags and mappings, typed text and
// the kilo rule, display-text lookups and the JSON description.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "framework/IParam.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace {

// One row of the table: init declares the parameter, then value is formatted and compared with
// text. With normalized set, value is a position from 0 to 1 that is first mapped to the
// parameter's range.
struct DisplayCase {
  const char* what;
  std::function<void(IParam&)> init;
  double value;
  bool normalized;
  bool useTexts;
  const char* text;
};

TEST(ParamDisplay, FormatsValuesWithFlagsTextsAndMappings) {
  // The inner lambda captures the flags by value because it runs later, after the outer call has
  // returned. The step decides the number of decimals: 0.1 gives one, 0.01 gives two.
  const auto precision1 = [](int flags) {
    return [flags](IParam& p) { p.InitDouble("P", 0.0, -100.0, 100.0, 0.1, "", flags); };
  };
  const auto precision2 = [](int flags) {
    return [flags](IParam& p) { p.InitDouble("P", 0.0, -100.0, 100.0, 0.01, "", flags); };
  };
  const auto wholeNumbers = [](IParam& p) { p.InitDouble("P", 0.0, -100.0, 100.0, 1.0); };
  // The text for value 1 is left empty on purpose, so that value has to fall back to its number.
  const auto enumWithGap = [](IParam& p) { p.InitEnum("E", 0, 3, "", 0, "", "A", "", "C"); };
  // Positive values are scaled by 12 and negative ones by 60: 0.5 shows 6.0 and -0.5 shows -30.0.
  // At -1 the result is -60, which lies below the limit of -59 and is shown as minus infinity.
  const auto scaledWithInf = [](IParam& p) {
    p.InitDouble("S", 0.0, -1.0, 1.0, 0.1);
    p.SetDisplayMapping(kDisplayScaledWithInf, -60.0, 12.0, -59.0);
  };
  // Maps 0 to 1 onto 20 to 120, so 0.25 shows 20 + 0.25 * 100 = 45.
  const auto fraction = [](IParam& p) {
    p.InitDouble("F", 0.0, 0.0, 1.0, 0.01);
    p.SetDisplayMapping(kDisplayFraction, 20.0, 120.0, -1.0);
  };

  // Halves round away from zero, so 2.5 gives 3, where printf's usual rounding to even would give
  // 2. For the stepped parameter, 0.3 is 1.2 steps of 0.25 and snaps to one step. The sign of a
  // value that rounds to zero depends on the case: -0.4 loses it in whole numbers, but -0.001
  // keeps it with the sign flag.
  const DisplayCase cases[] = {
      {"negated", precision1(kFlagNegateDisplay), 3.0, false, true, "-3.0"},
      {"negated zero", precision1(kFlagNegateDisplay), 0.0, false, true, "0.0"},
      {"signed positive", precision2(kFlagSignDisplay), 3.0, false, true, "+3.00"},
      {"signed negative", precision2(kFlagSignDisplay), -3.0, false, true, "-3.00"},
      {"signed zero", precision2(kFlagSignDisplay), 0.0, false, true, "0.00"},
      {"signed tiny negative", precision2(kFlagSignDisplay), -0.001, false, true, "-0.00"},
      {"plain", precision2(0), 1.234, false, true, "1.23"},
      {"rounded half up", wholeNumbers, 2.5, false, true, "3"},
      {"rounded half down", wholeNumbers, -2.5, false, true, "-3"},
      {"rounded to zero", wholeNumbers, -0.4, false, true, "0"},
      {"enum text", enumWithGap, 2.0, false, true, "C"},
      {"empty enum text shows the number", enumWithGap, 1.0, false, true, "1"},
      {"texts not used", enumWithGap, 2.0, false, false, "2"},
      {"normalized uses the step",
       [](IParam& p) { p.InitDouble("N", 0.0, 0.0, 1.0, 0.25, "", kFlagStepped); }, 0.3, true,
       true, "0.25"},
      {"scaled positive", scaledWithInf, 0.5, false, true, "6.0"},
      {"scaled negative", scaledWithInf, -0.5, false, true, "-30.0"},
      {"minus infinity", scaledWithInf, -1.0, false, true, "-inf "},
      {"fraction", fraction, 0.25, false, true, "45.00"},
      {"cut to 32 characters", precision1(0), 1e40, false, true,
       "10000000000000000303786028427003"},
  };
  for (const DisplayCase& c : cases) {
    // A new parameter for each case, because display texts from an earlier Init would stay in the
    // list.
    IParam param;
    c.init(param);
    TextBuffer out;
    param.GetDisplay(c.value, c.normalized, out, c.useTexts);
    EXPECT_STREQ(out.Get(), c.text) << c.what;
  }
}

TEST(ParamDisplay, DisplayWithUnitAppendsTheLabel) {
  IParam gain;
  gain.InitGain("Gain", -3.5, -24.0, 24.0, 0.1);
  TextBuffer out;
  // Without a value argument the current value is shown, which after Init is the default.
  gain.GetDisplayWithUnit(out);
  EXPECT_STREQ(out.Get(), "-3.5 dB");

  IParam mode;
  mode.InitEnum("Mode", 1, 2, "", 0, "", "Off", "On");
  mode.GetDisplayWithUnit(out);
  // With an empty label the text ends right after the value, without a blank.
  EXPECT_STREQ(out.Get(), "On");
  mode.GetDisplayWithUnit(out, false);
  EXPECT_STREQ(out.Get(), "1");
}

TEST(ParamDisplay, DisplayFunctionOverridesTextsAndNumbers) {
  IParam param;
  param.InitDouble("F", 0.0, 0.0, 10.0, 1.0, "", 0, "", IParam::ShapeLinear(), kUnitCustom,
                   [](double value, TextBuffer& out) {
                     out.Set(value > 5.0 ? "high" : "low");
                   });
  // The entry for 7 is there to be ignored: a display function takes precedence over the texts.
  param.SetDisplayText(7.0, "seven");
  TextBuffer out;
  param.GetDisplay(7.0, false, out);
  EXPECT_STREQ(out.Get(), "high");
  param.GetDisplay(0.2, true, out);
  EXPECT_STREQ(out.Get(), "low");
}

// Here value is the final result, after the text has been parsed, the display mapping undone and
// the range applied.
struct TypedCase {
  const char* what;
  std::function<void(IParam&)> init;
  const char* text;
  double value;
};

TEST(ParamDisplay, TypedTextBecomesAValue) {
  const auto frequency = [](int flags) {
    return [flags](IParam& p) { p.InitDouble("F", 0.0, 0.0, 20000.0, 0.001, "", flags); };
  };
  const auto scaledWithInf = [](IParam& p) {
    p.InitDouble("S", 0.0, -1.0, 1.0, 0.001);
    p.SetDisplayMapping(kDisplayScaledWithInf, -60.0, 12.0, -59.0);
  };
  // With a lower scale of 0, undoing the mapping of a negative number would divide by zero. The
  // expected result is 0, which also differs from the default of 0.5.
  const auto zeroDivisor = [](IParam& p) {
    p.InitDouble("S", 0.5, -1.0, 1.0, 0.001);
    p.SetDisplayMapping(kDisplayScaledWithInf, 0.0, 12.0, -59.0);
  };
  const auto fraction = [](IParam& p) {
    p.InitDouble("F", 0.0, 0.0, 1.0, 0.001);
    p.SetDisplayMapping(kDisplayFraction, 20.0, 120.0, -1.0);
  };
  // Typed numbers run backwards through the display rules before the range is applied. "6" becomes
  // 6 / 12 = 0.5, and "45" becomes (45 - 20) / 100 = 0.25. With the negate flag "1k2" turns into
  // -1200 and is then raised to the minimum of 0. A parameter with display texts takes no numbers:
  // "1" matches no text of the bool and gives 0, although its default is true.
  const TypedCase cases[] = {
      {"kilo with k", frequency(0), "1k2", 1200.0},
      {"kilo 2k5", frequency(0), "2k5", 2500.0},
      {"kilo with K", frequency(0), "1.5K", 1500.0},
      {"second k stops the number", frequency(0), "1k2k", 1200.0},
      {"plain number", frequency(0), "440", 440.0},
      {"leading space and trailing text", frequency(0), "  12.5 Hz", 12.5},
      {"plus sign", frequency(0), "+7", 7.0},
      {"exponent", frequency(0), "1e3", 1000.0},
      {"hexadecimal", frequency(0), "0x10", 16.0},
      {"comma is not a decimal point", frequency(0), "1,5", 1.0},
      {"not a number", frequency(0), "abc", 0.0},
      {"empty", frequency(0), "", 0.0},
      {"above the range", frequency(0), "30k", 20000.0},
      {"negated then constrained", frequency(kFlagNegateDisplay), "1k2", 0.0},
      {"scaled positive", scaledWithInf, "6", 0.5},
      {"scaled negative", scaledWithInf, "-30", -0.5},
      {"zero divisor", zeroDivisor, "-30", 0.0},
      {"fraction", fraction, "45", 0.25},
      {"bool without a match", [](IParam& p) { p.InitBool("B", true); }, "1", 0.0},
      {"bool text", [](IParam& p) { p.InitBool("B", false); }, "on", 1.0},
  };
  for (const TypedCase& c : cases) {
    IParam param;
    c.init(param);
    // The tolerance allows for rounding in the scaling, while the typed values themselves are
    // simple.
    EXPECT_NEAR(param.StringToValue(c.text), c.value, 1e-9) << c.what;
  }
}

TEST(ParamDisplay, DisplayTextMatchIsNotConstrained) {
  IParam param;
  param.InitDouble("D", 0.0, 0.0, 1.0, 0.1);
  param.SetDisplayText(5.0, "five");
  // The value of a matching entry is returned as stored, here 5 in a range of 0 to 1. Code that
  // needs a value within the range must constrain it afterwards.
  EXPECT_EQ(param.StringToValue("five"), 5.0);
}

TEST(ParamDisplay, NonFiniteTypedTextGivesNaN) {
  IParam param;
  param.InitDouble("D", 0.0, 0.0, 1.0, 0.1);
  // "1e999" overflows to infinity and is treated like a typed "inf". Without a separate check the
  // range would turn it into the maximum, so NaN tells the caller that there is no usable number.
  for (const char* text : {"nan", "inf", "-inf", "INFINITY", "1e999", "-1e999"}) {
    EXPECT_TRUE(std::isnan(param.StringToValue(text))) << text;
  }
  // Underflow is different: the text becomes 0, a finite number that is accepted.
  EXPECT_EQ(param.StringToValue("1e-999"), 0.0);
}

TEST(ParamDisplay, ParseKiloNumberAlone) {
  struct Case {
    const char* text;
    double value;
  };
  // The k acts as a decimal point and multiplies the result by 1000. "1k2" is thus 1.2 * 1000,
  // "K1" is 0.1 * 1000 = 100, and "1e3k" is 1000 * 1000. A second k ends the number, so "1kK"
  // stays 1000. Text that doesn't start a number gives 0.
  const Case cases[] = {{"1k2", 1200.0},  {"2k5", 2500.0}, {"1.5K", 1500.0}, {"-2k5", -2500.0},
                        {" 4k", 4000.0},  {"3", 3.0},      {"k", 0.0},       {"", 0.0},
                        {"1e3k", 1e6},    {"0.5", 0.5},    {".5k", 500.0},   {"--1", 0.0},
                        {"0x1p3", 8.0},   {"0x", 0.0},     {"1kK", 1000.0},  {"K1", 100.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseKiloNumber(c.text), c.value) << c.text;
  }
  EXPECT_EQ(ParseKiloNumber(nullptr), 0.0);
}

TEST(ParamDisplay, DisplayTextLookups) {
  IParam param;
  param.InitEnum("E", 0, 2, "", 0, "", "Off", "On");
  // No entry has the value -7, so it shows whether a lookup wrote to the output or left it alone.
  double value = -7.0;
  EXPECT_STREQ(param.GetDisplayTextAt(1, &value), "On");
  EXPECT_EQ(value, 1.0);
  EXPECT_STREQ(param.GetDisplayTextAt(0, nullptr), "Off");

  for (int bad : {-1, 2, 1000}) {
    value = -7.0;
    EXPECT_STREQ(param.GetDisplayTextAt(bad, &value), "") << bad;
    EXPECT_EQ(value, -7.0) << bad;
  }

  EXPECT_STREQ(param.GetDisplayTextForValue(1.0), "On");
  // Lookup by value needs an exact match and doesn't pick the nearest entry.
  EXPECT_STREQ(param.GetDisplayTextForValue(0.5), "");
  EXPECT_TRUE(param.MapDisplayText("Off", &value));
  EXPECT_EQ(value, 0.0);
  value = -7.0;
  // Matching a text is case-sensitive, and a miss leaves the output untouched.
  EXPECT_FALSE(param.MapDisplayText("off", &value));
  EXPECT_EQ(value, -7.0);
}

// Both lookups search from the front. Value 1 therefore finds "first" and not "second", and the
// text "first" finds 1 and not 2.
TEST(ParamDisplay, FirstOfEqualEntriesWins) {
  IParam param;
  param.InitDouble("D", 0.0, 0.0, 10.0, 1.0);
  param.SetDisplayText(1.0, "first");
  param.SetDisplayText(1.0, "second");
  param.SetDisplayText(2.0, "first");
  EXPECT_STREQ(param.GetDisplayTextForValue(1.0), "first");
  EXPECT_EQ(param.StringToValue("first"), 1.0);
}

TEST(ParamDisplay, SetDisplayTextFromItsOwnList) {
  IParam param;
  param.InitDouble("D", 0.0, 0.0, 10.0, 1.0);
  param.SetDisplayText(0.0, "zero");
  // Enough entries for the list to move while the text being copied lives in it.
  for (int i = 1; i < 400; ++i) param.SetDisplayText(i, param.GetDisplayTextAt(i - 1));
  EXPECT_EQ(param.CountDisplayTexts(), 400);
  // Each entry was copied from the one before, so "zero" arrives here only if every copy in the
  // chain was intact.
  EXPECT_STREQ(param.GetDisplayTextAt(399), "zero");
}

TEST(ParamDisplay, JsonDescription) {
  IParam gain;
  gain.InitDouble("Gain", 0.5, -1.0, 1.0, 0.1);
  TextBuffer out;
  // GetJSON appends to the buffer, so a caller can build a list piece by piece. The bracket must
  // still be there afterwards.
  out.Set("[");
  gain.GetJSON(out, 3);
  EXPECT_STREQ(out.Get(),
               "[{\"id\":3, \"name\":\"Gain\", \"type\":\"float\", \"min\":-1.000000, "
               "\"max\":1.000000, \"default\":0.500000, \"rate\":\"control\"}");

  // A parameter that was never declared has no type, so the "type" key is left out while the
  // default range of 0 to 1 is still written.
  IParam none;
  TextBuffer noType;
  none.GetJSON(noType, 0);
  EXPECT_STREQ(noType.Get(),
               "{\"id\":0, \"name\":\"\", \"min\":0.000000, \"max\":1.000000, "
               "\"default\":0.000000, \"rate\":\"control\"}");

  const std::pair<std::function<void(IParam&)>, const char*> types[] = {
      {[](IParam& p) { p.InitBool("B", false); }, "\"type\":\"bool\""},
      {[](IParam& p) { p.InitInt("I", 0, 0, 3); }, "\"type\":\"int\""},
      {[](IParam& p) { p.InitEnum("E", 0, 3); }, "\"type\":\"enum\""},
  };
  for (const auto& t : types) {
    IParam param;
    t.first(param);
    TextBuffer json;
    param.GetJSON(json, 1);
    EXPECT_NE(std::string(json.Get()).find(t.second), std::string::npos) << t.second;
  }
}

}  // namespace
}  // namespace plugfw
