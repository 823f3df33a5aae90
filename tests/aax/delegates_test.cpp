// Taper and display delegates: the mappings to and from the normalized range, text
// conversions with and without a length limit, and clones that outlive their sources.
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CStringDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CUnitDisplayDelegateDecorator.h"
#include "framework/AAX/AAX_CIPluginTaperDelegate.h"
#include "framework/IParam.h"

namespace {

// Copies the text into a std::string, so EXPECT_EQ compares characters; the pointer returned by
// Get() would be compared by address.
std::string Text(const AAX_CString& text) { return text.Get(); }

// The switch point is zero, not the middle of the range: 1e-9 already maps to true, while 0.0 and
// anything below it map to false. The way back yields exactly 0.0 or 1.0.
TEST(BinaryTaper, MapsTwoStates) {
  AAX_CBinaryTaperDelegate<bool> taper;
  EXPECT_TRUE(taper.GetMaxValue());
  EXPECT_FALSE(taper.GetMinValue());
  EXPECT_FALSE(taper.NormalizedToReal(0.0));
  EXPECT_FALSE(taper.NormalizedToReal(-0.5));
  EXPECT_TRUE(taper.NormalizedToReal(1e-9));
  EXPECT_TRUE(taper.NormalizedToReal(1.0));
  EXPECT_EQ(taper.RealToNormalized(true), 1.0);
  EXPECT_EQ(taper.RealToNormalized(false), 0.0);
  EXPECT_TRUE(taper.Constrain(true));
  // Clone() hands ownership to the caller. The unique_ptr deletes the copy through the interface
  // type.
  std::unique_ptr<AAX_ITaperDelegate<bool>> clone(taper.Clone());
  EXPECT_TRUE(clone->NormalizedToReal(0.7));
}

// One row holds two independent checks on the same bounds: normalized to real, and value to
// valueNormalized. The second is not the first in reverse, so a row can pair an ordinary position
// with an out-of-range value.
struct LinearCase {
  int min, max;
  double normalized;
  int real;  // NormalizedToReal(normalized)
  int value;
  double valueNormalized;  // RealToNormalized(value)
};

TEST(LinearTaper, RoundsClampsAndNormalizes) {
  const LinearCase cases[] = {
      {0, 4, 0.5, 2, 1, 0.25},
      {0, 4, 0.625, 3, 7, 1.0},  // 0.625 * 4 + 0.5 = 3.0; 7 clamps to 4
      {0, 4, 0.0, 0, -3, 0.0},
      {0, 4, 1.0, 4, 4, 1.0},
      {0, 4, 0.124, 0, 2, 0.5},  // 0.496 + 0.5 rounds down
      {3, 3, 0.9, 3, 17, 0.5},   // equal bounds: one value, normalized 0.5
      {-10, 10, 0.5, 0, -10, 0.0},
      {10, 0, 0.25, 8, 5, 0.5},  // bounds in reverse order: (10-0)*.25... mapped from min 10
      {0, 4, 7.0, 4, 0, 0.0},    // a host value beyond 1 stays inside the range
      {0, 4, -7.0, 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    AAX_CLinearTaperDelegate<int, 1> taper(c.min, c.max);
    // The result is the nearest integer on the line from min to max. With bounds 10 and 0,
    // position 0.25 gives 10 - 2.5 = 7.5, which becomes 8.
    EXPECT_EQ(taper.NormalizedToReal(c.normalized), c.real) << c.min << ".." << c.max << " " << c.normalized;
    // A value is clamped before it is normalized: 7 in 0..4 counts as 4 and gives 1.0, and -3
    // gives 0.0. Equal bounds have no width to divide by, hence the fixed 0.5.
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(c.value), c.valueNormalized) << c.min << ".." << c.max << " " << c.value;
  }
}

// Constrain has to sort the bounds itself: with min 10 and max 0, a plain comparison against min
// and then max would reject every value in between.
TEST(LinearTaper, ConstrainsToEitherOrderOfBoundsAndSurvivesOddHostValues) {
  AAX_CLinearTaperDelegate<int, 1> reversed(10, 0);
  EXPECT_EQ(reversed.Constrain(12), 10);
  EXPECT_EQ(reversed.Constrain(-1), 0);
  EXPECT_EQ(reversed.Constrain(5), 5);
  // The width of this range, 4294967295, does not fit an int, so the mapping cannot subtract the
  // bounds in int.
  AAX_CLinearTaperDelegate<int, 1> wide(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // Converting a double outside the int range, or a NaN, to int is undefined in C++. Both must be
  // settled before the conversion: the huge value at the upper bound, NaN at the lower.
  EXPECT_EQ(wide.NormalizedToReal(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(wide.NormalizedToReal(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<int>::min());
  AAX_CLinearTaperDelegate<int, 1> same(3, 3);
  EXPECT_EQ(same.Constrain(-100), 3);
}

// The taper must agree with the parameter bit for bit, which is why these comparisons use
// EXPECT_EQ and no tolerance. The parameter is declared first and so is destroyed after the taper
// built on its address and after the clone.
TEST(PluginTaper, FollowsTheFrameworkParameter) {
  plugfw::IParam param;
  param.InitDouble("Freq", 1000.0, 20.0, 20000.0, 0.01, "Hz");
  plugfw::AAX_CIPluginTaperDelegate<double> taper(&param);
  EXPECT_EQ(taper.GetMinValue(), 20.0);
  EXPECT_EQ(taper.GetMaxValue(), 20000.0);
  for (double x : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
    EXPECT_EQ(taper.NormalizedToReal(x), param.FromNormalized(x)) << x;
    // The expected value is the parameter's own round trip rather than x, so rounding on the way
    // is accepted as long as both sides round alike.
    EXPECT_EQ(taper.RealToNormalized(taper.NormalizedToReal(x)), param.ToNormalized(param.FromNormalized(x)));
  }
  EXPECT_EQ(taper.Constrain(5.0), 20.0);
  EXPECT_EQ(taper.Constrain(1e9), 20000.0);
  std::unique_ptr<AAX_ITaperDelegate<double>> clone(taper.Clone());
  EXPECT_EQ(clone->RealToNormalized(20000.0), 1.0);
}

// Steps are counted from zero, not from the minimum: -0.25 is -0.5 steps, rounds to -1 step and
// gives -0.5. Counted from -1.0 it would be 1.5 steps and end at 0.0. The maximum of 1.6 lies off
// the step grid, so a clamped result need not be a multiple of 0.5.
TEST(PluginTaper, SteppedParameterRoundsHalvesAwayFromZeroThenClamps) {
  plugfw::IParam param;
  param.InitDouble("Steps", 0.0, -1.0, 1.6, 0.5, "", plugfw::kFlagStepped);
  plugfw::AAX_CIPluginTaperDelegate<double> taper(&param);
  EXPECT_EQ(taper.Constrain(1.26), 1.5);
  EXPECT_EQ(taper.Constrain(-0.25), -0.5);
  EXPECT_EQ(taper.Constrain(0.25), 0.5);
  EXPECT_EQ(taper.Constrain(1.8), 1.6);  // 2.0 after stepping, clamped to the range
  EXPECT_EQ(taper.Constrain(-3.0), -1.0);
}

TEST(BinaryDisplay, TextsBothWays) {
  // The text for false comes first, the text for true second.
  AAX_CBinaryDisplayDelegate<bool> display("bypass", "on");
  AAX_CString text;
  EXPECT_TRUE(display.ValueToText(false, text));
  EXPECT_EQ(Text(text), "bypass");
  EXPECT_TRUE(display.ValueToText(true, text));
  EXPECT_EQ(Text(text), "on");
  EXPECT_TRUE(display.ValueToTextOfLength(false, 2, text));  // no short pairs: full text
  EXPECT_EQ(Text(text), "bypass");

  bool value = true;
  EXPECT_TRUE(display.TextToValue(AAX_CString("bypass"), value));
  EXPECT_FALSE(value);
  EXPECT_TRUE(display.TextToValue(AAX_CString("on"), value));
  EXPECT_TRUE(value);
  // Only an exact match counts: case, a trailing space and the empty text all matter. The value is
  // set to true before each try, so reading false afterwards proves that a failed parse writes it.
  for (const char* other : {"", "On", "bypass ", "off"}) {
    value = true;
    EXPECT_FALSE(display.TextToValue(AAX_CString(other), value)) << other;
    EXPECT_FALSE(value) << other;
  }
}

// Below the full length, the pair with the largest declared length within the limit wins: a limit
// of 7 takes the pair of 6, a limit of 5 the pair of 3. When no pair fits, as with 2, 0 or -4, the
// shortest pair is used anyway, so the result can exceed the limit.
TEST(BinaryDisplay, ChoosesTheLongestShortPairThatFits) {
  AAX_CBinaryDisplayDelegate<bool> display("123456789", "abc");  // full length 9
  display.AddShortTexts("F6long", "T6long", 6);
  display.AddShortTexts("F3", "T3", 3);
  const struct {
    int32_t maxChars;
    const char* falseText;
  } cases[] = {{5, "F3"}, {7, "F6long"}, {2, "F3"}, {9, "123456789"}, {20, "123456789"},
               {-4, "F3"}, {0, "F3"}, {6, "F6long"}, {3, "F3"}};
  for (const auto& c : cases) {
    AAX_CString text;
    EXPECT_TRUE(display.ValueToTextOfLength(false, c.maxChars, text));
    EXPECT_EQ(Text(text), c.falseText) << c.maxChars;
  }
  AAX_CString text;
  // The full length is that of the longer text of the two, 9 here. "abc" would fit into 7
  // characters, yet the short text is chosen, so both states switch to short texts at the same
  // limit.
  display.ValueToTextOfLength(true, 7, text);
  EXPECT_EQ(Text(text), "T6long");
  std::unique_ptr<AAX_IDisplayDelegate<bool>> clone(display.Clone());
  // The clone must carry the added short pairs as well as the two full texts.
  clone->ValueToTextOfLength(true, 4, text);
  EXPECT_EQ(Text(text), "T3");
}

// The number is formatted with its fixed decimals first, then cut to the limit, and a decimal
// point left at the end is dropped: 123.45 in 4 characters is "123." and becomes "123". A limit of
// zero or less gives an empty text and still succeeds. 1.005 shows as "1.00" because the nearest
// double lies slightly below it.
TEST(NumberDisplay, FixedDecimalsAndTrimming) {
  AAX_CNumberDisplayDelegate<double, 2, 0> twoPlaces;
  AAX_CNumberDisplayDelegate<int, 0, 0> whole;
  const struct {
    double value;
    int32_t maxChars;
    const char* text;
  } cases[] = {
      {123.45, 100, "123.45"}, {123.45, 4, "123"}, {123.45, 5, "123.4"}, {123.45, 6, "123.45"},
      {123.45, 3, "123"},      {123.45, 0, ""},    {123.45, -1, ""},     {-0.5, 3, "-0"},
      {1.005, 10, "1.00"},     {2.0, 2, "2"},      {-12.0, 4, "-12"},
  };
  for (const auto& c : cases) {
    AAX_CString text;
    EXPECT_TRUE(twoPlaces.ValueToTextOfLength(c.value, c.maxChars, text));
    EXPECT_EQ(Text(text), c.text) << c.value << " in " << c.maxChars;
  }
  AAX_CString text;
  EXPECT_TRUE(twoPlaces.ValueToText(0.5, text));
  EXPECT_EQ(Text(text), "0.50");
  EXPECT_TRUE(whole.ValueToText(-7, text));
  EXPECT_EQ(Text(text), "-7");
  // The cut also applies to whole digits, keeping the leading ones.
  EXPECT_TRUE(whole.ValueToTextOfLength(12345, 3, text));
  EXPECT_EQ(Text(text), "123");
}

// Parsing skips leading spaces, accepts an exponent and stops at the first character that is no
// part of the number. If no number is found, the call returns false and sets the value to 0. Whole
// numbers drop the fraction toward zero, so -2.9 gives -2.
TEST(NumberDisplay, ParsesTextAndTruncatesForWholeNumbers) {
  AAX_CNumberDisplayDelegate<double, 2, 0> twoPlaces;
  AAX_CNumberDisplayDelegate<int, 0, 0> whole;
  double real = 9.0;
  EXPECT_TRUE(twoPlaces.TextToValue(AAX_CString("3.25dB"), real));
  EXPECT_EQ(real, 3.25);
  EXPECT_TRUE(twoPlaces.TextToValue(AAX_CString("  -1e2"), real));
  EXPECT_EQ(real, -100.0);
  EXPECT_FALSE(twoPlaces.TextToValue(AAX_CString("abc"), real));
  EXPECT_EQ(real, 0.0);
  int value = 5;
  EXPECT_TRUE(whole.TextToValue(AAX_CString("-2.9"), value));
  EXPECT_EQ(value, -2);
  EXPECT_TRUE(whole.TextToValue(AAX_CString("2.9"), value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(whole.TextToValue(AAX_CString(""), value));
  EXPECT_EQ(value, 0);
  // A typed number far outside the integer range is refused, not wrapped.
  value = 5;
  EXPECT_FALSE(whole.TextToValue(AAX_CString("1e12"), value));
  EXPECT_EQ(value, 0);
  // The largest int is itself accepted. A double holds it exactly; a float would round it up to
  // 2147483648.
  EXPECT_TRUE(whole.TextToValue(AAX_CString("2147483647"), value));
  EXPECT_EQ(value, 2147483647);
}

// The unit is shown whole or not at all. "-12" and "dB" need 5 characters, so a limit of 4 leaves
// just the number.
TEST(UnitDisplay, AppendsTheUnitOnlyWhereItFits) {
  // The number delegate passed in is a temporary that ends with this statement, so the decorator
  // has to keep a copy of its own.
  AAX_CUnitDisplayDelegateDecorator<int> decibels(AAX_CNumberDisplayDelegate<int, 0, 0>(), AAX_CString("dB"));
  const struct {
    int value;
    int32_t maxChars;
    const char* text;
  } cases[] = {{3, 100, "3dB"}, {3, 3, "3dB"}, {3, 2, "3"}, {3, 1, "3"}, {3, 0, ""},
               {-12, 5, "-12dB"}, {-12, 4, "-12"}, {-12, -3, ""}};
  for (const auto& c : cases) {
    AAX_CString text;
    EXPECT_TRUE(decibels.ValueToTextOfLength(c.value, c.maxChars, text));
    EXPECT_EQ(Text(text), c.text) << c.value << " in " << c.maxChars;
  }
  AAX_CString text;
  EXPECT_TRUE(decibels.ValueToText(3, text));
  EXPECT_EQ(Text(text), "3dB");

  AAX_CUnitDisplayDelegateDecorator<double> hertz(AAX_CNumberDisplayDelegate<double, 2, 0>(), AAX_CString("Hz"));
  EXPECT_TRUE(hertz.ValueToText(440.0, text));
  EXPECT_EQ(Text(text), "440.00Hz");
  double value = 0.0;
  // The unit is optional in typed text: it is ignored after a number, and a bare number parses
  // too.
  EXPECT_TRUE(hertz.TextToValue(AAX_CString("440.5Hz"), value));
  EXPECT_EQ(value, 440.5);
  EXPECT_TRUE(hertz.TextToValue(AAX_CString("12"), value));
  EXPECT_EQ(value, 12.0);
  EXPECT_FALSE(hertz.TextToValue(AAX_CString("Hz"), value));  // only the unit: parsed whole
  EXPECT_FALSE(hertz.TextToValue(AAX_CString("kHz"), value));

  AAX_CUnitDisplayDelegateDecorator<double> none(AAX_CNumberDisplayDelegate<double, 2, 0>(), AAX_CString(""));
  EXPECT_TRUE(none.ValueToTextOfLength(1.5, 4, text));
  EXPECT_EQ(Text(text), "1.50");
}

// The inner block destroys the original before the clone is used. A clone that shared the inner
// delegate would then read freed memory.
TEST(UnitDisplay, ClonesOwnTheirInnerDelegate) {
  std::unique_ptr<AAX_IDisplayDelegate<double>> clone;
  {
    AAX_CUnitDisplayDelegateDecorator<double> original(AAX_CNumberDisplayDelegate<double, 2, 0>(),
                                                       AAX_CString("%"));
    clone.reset(original.Clone());
  }
  AAX_CString text;
  EXPECT_TRUE(clone->ValueToText(50.0, text));
  EXPECT_EQ(Text(text), "50.00%");
}

// Two values may share a text. Both 0 and 2 show "Off", but reading "Off" back gives 0, so 2 does
// not survive a round trip.
TEST(StringDisplay, ExactTextsBothWays) {
  AAX_CStringDisplayDelegate<int> display({{0, AAX_CString("Off")}, {1, AAX_CString("On")}, {2, AAX_CString("Off")}});
  AAX_CString text;
  EXPECT_TRUE(display.ValueToText(2, text));
  EXPECT_EQ(Text(text), "Off");
  EXPECT_TRUE(display.ValueToTextOfLength(1, 1, text));  // no shortening
  EXPECT_EQ(Text(text), "On");
  // An unknown value returns false yet still writes a placeholder text, so callers must check the
  // result, not look for an empty text.
  EXPECT_FALSE(display.ValueToText(5, text));
  EXPECT_EQ(Text(text), "String Not Found");
  int value = 9;
  EXPECT_TRUE(display.TextToValue(AAX_CString("Off"), value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(display.TextToValue(AAX_CString("On"), value));
  EXPECT_EQ(value, 1);
  // Matching is case-sensitive, and a miss overwrites the 1 left by the previous call with 0.
  EXPECT_FALSE(display.TextToValue(AAX_CString("on"), value));
  EXPECT_EQ(value, 0);
  std::unique_ptr<AAX_IDisplayDelegate<int>> clone(display.Clone());
  EXPECT_TRUE(clone->TextToValue(AAX_CString("Off"), value));
  EXPECT_EQ(value, 0);
}

}  // namespace
