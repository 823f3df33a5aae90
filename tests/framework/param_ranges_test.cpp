// Runs of parameters by index range or group: visiting, defaults, random values,
// declaring, cloning and copying.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "periphery_test_plugin.h"

namespace plugfw_test {
namespace {

using plugfw::IParam;

// Checks the plug-in calls that act on many parameters at once, chosen by an index range or by
// group text. Every test starts from a fresh plug-in with six parameters, and tests that select by
// group declare those groups first. Most then write known values, make one bulk call and read the
// results back. Comparing the whole list from Values() also shows that parameters outside the
// selection kept their values. The random tests depend on the process-wide std::srand seed, so
// they set it right before the draws they compare.
class ParamRangeTest : public ::testing::Test {
 protected:
  static constexpr int kParams = 6;
  ParamRangeTest() : plugin(kParams, 1, true) {}

  std::vector<int> VisitedInRange(int first, int last) {
    std::vector<int> visited;
    plugin.ForParamInRange(first, last, [&](int idx, IParam& param) {
      // Comparing addresses proves that the callback receives the plug-in's own parameter for that
      // index and not a copy.
      EXPECT_EQ(&param, plugin.GetParam(idx));
      visited.push_back(idx);
    });
    return visited;
  }

  std::vector<int> VisitedInGroup(const char* group) {
    std::vector<int> visited;
    plugin.ForParamInGroup(group, [&](int idx, IParam&) { visited.push_back(idx); });
    return visited;
  }

  // Parameters 0..5 in the groups "Left", "left", "Left", "", "Right", "Left ".
  void DeclareGroups() {
    // The texts differ only in case or a trailing space, so a looser match shows up as an extra
    // index: trimming would add 5 to the {0, 2} expected for "Left", and ignoring case would add
    // 1.
    const char* const kGroups[] = {"Left", "left", "Left", "", "Right", "Left "};
    for (int i = 0; i < kParams; ++i) {
      const std::string name = "P" + std::to_string(i);
      // Each default equals its index, so a reset parameter is recognisable by its value. The
      // range of -100 to 100 leaves the values used by the tests unclamped.
      plugin.GetParam(i)->InitDouble(name.c_str(), i, -100.0, 100.0, 0.001, "", 0, kGroups[i]);
    }
  }

  PeripheryPlugin plugin;
};

TEST_F(ParamRangeTest, RangeVisitsEachExistingIndexInIncreasingOrder) {
  struct Case {
    int first;
    int last;
    std::vector<int> visited;
  };
  // Both ends are inclusive, a reversed range is empty, and missing indices are dropped: -2..1
  // gives 0 and 1, 4..9 gives 4 and 5. The INT_MIN..INT_MAX case needs the bounds cut to the list
  // before looping, since a plain int counter would overflow after INT_MAX.
  const Case kCases[] = {
      {3, 2, {}},      {2, 2, {2}},    {0, 5, {0, 1, 2, 3, 4, 5}},
      {-2, 1, {0, 1}}, {4, 9, {4, 5}}, {INT_MIN, INT_MAX, {0, 1, 2, 3, 4, 5}},
      {6, 8, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(VisitedInRange(c.first, c.last), c.visited) << c.first << ".." << c.last;
  }
}

TEST_F(ParamRangeTest, GroupMatchesTheWholeTextExactlyInIndexOrder) {
  DeclareGroups();
  EXPECT_EQ(VisitedInGroup("Left"), (std::vector<int>{0, 2}));
  EXPECT_EQ(VisitedInGroup("left"), (std::vector<int>{1}));
  EXPECT_EQ(VisitedInGroup("Left "), (std::vector<int>{5}));
  EXPECT_EQ(VisitedInGroup(""), (std::vector<int>{3}));
  EXPECT_EQ(VisitedInGroup("Lef"), (std::vector<int>{}));
  // A null group selects nothing, whereas the empty text above is a real group that holds index 3.
  EXPECT_EQ(VisitedInGroup(nullptr), (std::vector<int>{}));
}

TEST_F(ParamRangeTest, EmptyFunctionVisitsNothing) {
  // There is nothing to compare here; the test passes if both calls return normally. The range
  // covers all six parameters, so an unchecked call of the empty function would be reached.
  plugin.ForParamInRange(0, 5, nullptr);
  plugin.ForParamInGroup("", nullptr);
}

TEST_F(ParamRangeTest, DefaultsKeepThePreviousValueAndSkipRoundingAndClamping) {
  IParam& param = *plugin.GetParam(1);
  // The default of 5 lies outside the range 0..1; the value is clamped to 1.
  param.InitDouble("Narrowed", 5.0, 0.0, 1.0, 0.5, "", plugfw::kFlagStepped);
  // Moves the value off the clamped 1, so that the previous value expected below can only be the
  // one held just before the reset.
  param.Set(0.5);
  plugin.DefaultParamValues();
  EXPECT_EQ(param.Value(), 5.0);
  EXPECT_EQ(param.PreviousValue(), 0.5);
}

TEST_F(ParamRangeTest, DefaultsByRangeAndGroupTouchOnlyThoseParameters) {
  DeclareGroups();
  // Each value is its index plus 10 and so differs from its default, which makes every reset
  // visible in the list.
  plugin.SetValues({10, 11, 12, 13, 14, 15});
  plugin.DefaultParamValues(1, 2);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{10, 1, 2, 13, 14, 15}));
  // Only index 0 changes visibly, since index 2 was already reset by the range call. Index 5, in
  // "Left " with a space, keeps 15.
  plugin.DefaultParamValues("Left");
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 1, 2, 13, 14, 15}));
  plugin.DefaultParamValues();
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ParamRangeTest, RandomValuesStayBelowTheTopOfTheRange) {
  for (int i = 0; i < kParams; ++i) plugin.GetParam(i)->InitDouble("U", 0.0, 0.0, 1.0, 1e-9);
  std::srand(12345);
  for (int round = 0; round < 3000; ++round) {
    plugin.RandomiseParamValues();
    for (const double value : plugin.Values()) {
      ASSERT_GE(value, 0.0);
      // Fifteen bits give k / 32768 with k at most 32767, so the largest value is about 0.99997.
      // Multiplying by a power of two is exact, which lets the next check compare without a
      // tolerance.
      ASSERT_LT(value, 1.0);
      // Fifteen random bits.
      ASSERT_EQ(value * 32768.0, std::floor(value * 32768.0)) << value;
    }
  }
}

TEST_F(ParamRangeTest, RandomValuesRepeatWithTheSeedAndTouchOnlyTheSelection) {
  DeclareGroups();
  std::srand(99);
  plugin.RandomiseParamValues();
  const std::vector<double> first = plugin.Values();
  // Puts the defaults back so that the equality below cannot come from values left over from the
  // first run.
  plugin.DefaultParamValues();
  std::srand(99);
  plugin.RandomiseParamValues();
  EXPECT_EQ(plugin.Values(), first);

  plugin.DefaultParamValues();
  // The range covers 3 and 4 and the group covers 0 and 2, so only 1 and 5 must still hold their
  // defaults.
  plugin.RandomiseParamValues(3, 4);
  plugin.RandomiseParamValues("Left");
  const std::vector<double> values = plugin.Values();
  EXPECT_EQ(values[1], 1.0);
  EXPECT_EQ(values[5], 5.0);
  plugin.PrintParamValues();
}

TEST_F(ParamRangeTest, InitRangeNamesEachParameterWithTheNextNumber) {
  // Eight parameters leave a neighbour on each side of 4..6, and the last two checks show that
  // both keep their names.
  PeripheryPlugin wide(8, 1, true);
  ASSERT_TRUE(wide.InitParamRange(4, 6, 1, "Band %d Gain", 0.5, -12.0, 12.0, 0.1, "dB",
                                  plugfw::kFlagSignDisplay, "EQ", IParam::ShapeLinear(),
                                  plugfw::kUnitDB));
  for (int i = 4; i <= 6; ++i) {
    const IParam& param = *wide.GetParam(i);
    EXPECT_EQ(std::string(param.GetName()), "Band " + std::to_string(i - 3) + " Gain");
    EXPECT_EQ(param.Type(), plugfw::kTypeDouble);
    EXPECT_EQ(param.GetMin(), -12.0);
    EXPECT_EQ(param.GetMax(), 12.0);
    EXPECT_EQ(param.GetDefault(), 0.5);
    EXPECT_EQ(param.Value(), 0.5);
    EXPECT_STREQ(param.GetLabel(), "dB");
    EXPECT_STREQ(param.GetGroup(), "EQ");
    EXPECT_EQ(param.GetFlags(), plugfw::kFlagSignDisplay);
    EXPECT_EQ(param.Unit(), plugfw::kUnitDB);
  }
  EXPECT_STREQ(wide.GetParam(3)->GetName(), "Param 3");
  EXPECT_STREQ(wide.GetParam(7)->GetName(), "Param 7");
}

TEST_F(ParamRangeTest, InitRangeSkipsIndicesOutsideTheListButKeepsTheNumbering) {
  // Indices 6 and 7 do not exist, yet the call still succeeds. Numbers follow the position in the
  // requested range: in the second call the missing index -1 uses up 1, so index 0 becomes "Neg
  // 2".
  ASSERT_TRUE(plugin.InitParamRange(4, 7, 10, "Out %d", 0.0, 0.0, 1.0, 0.1));
  EXPECT_STREQ(plugin.GetParam(4)->GetName(), "Out 10");
  EXPECT_STREQ(plugin.GetParam(5)->GetName(), "Out 11");
  ASSERT_TRUE(plugin.InitParamRange(-1, 0, 1, "Neg %d", 0.0, 0.0, 1.0, 0.1));
  EXPECT_STREQ(plugin.GetParam(0)->GetName(), "Neg 2");
}

TEST_F(ParamRangeTest, InitRangeTakesOnlyFormatsOfAtMostOneInt) {
  struct Case {
    const char* format;
    const char* firstName;  // null: refused, nothing declared
  };
  // The number is passed as a single int, so a format that needs another type or a further
  // argument is refused. "%%" takes no argument and does not count, which is why "100%% %u" is
  // accepted.
  const Case kCases[] = {
      {"Gain %d", "Gain 7"},  {"%02d", "07"},     {"Band %x", "Band 7"},
      {"%-3i|", "7  |"},      {"%+.2d", "+07"},   {"No number", "No number"},
      {"100%% %u", "100% 7"}, {"%s", nullptr},    {"%d %d", nullptr},
      {"%n", nullptr},        {"%f", nullptr},    {"%*d", nullptr},
      {"%ld", nullptr},       {"%", nullptr},     {"%1$d", nullptr},
      {"%100d", nullptr},     {nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    // A fresh plug-in for each format means "Param 0" after a refusal proves that nothing was
    // declared.
    PeripheryPlugin fresh(2, 1, true);
    const bool accepted = fresh.InitParamRange(0, 1, 7, c.format, 0.0, 0.0, 1.0, 0.1);
    const char* format = c.format ? c.format : "(null)";
    EXPECT_EQ(accepted, c.firstName != nullptr) << format;
    EXPECT_STREQ(fresh.GetParam(0)->GetName(), c.firstName ? c.firstName : "Param 0") << format;
  }
}

TEST_F(ParamRangeTest, InitRangeNamesHoldAtMost31Bytes) {
  ASSERT_TRUE(
      plugin.InitParamRange(0, 0, 123, "A rather long parameter name %d", 0.0, 0.0, 1.0, 0.1));
  // The text before the number takes 29 bytes, which leaves room for two digits of 123.
  EXPECT_EQ(std::string(plugin.GetParam(0)->GetName()), "A rather long parameter name 12");
  ASSERT_TRUE(plugin.InitParamRange(1, 1, 12345, "%-40d", 0.0, 0.0, 1.0, 0.1));
  EXPECT_EQ(std::string(plugin.GetParam(1)->GetName()).size(), 31u);
}

TEST_F(ParamRangeTest, CloneCopiesTheDeclarationRenamedRegroupedAndTheValue) {
  IParam& left = *plugin.GetParam(0);
  left.InitDouble("Left Gain", 1.0, -24.0, 24.0, 0.5, "dB", plugfw::kFlagStepped, "Left");
  // Differs from the default of 1.0, so the check on the clone tells a copied value from a freshly
  // declared one.
  left.Set(6.5);
  IParam& leftPan = *plugin.GetParam(1);
  leftPan.InitDouble("Left Pan", 0.0, -1.0, 1.0, 0.01, "", 0, "Left");
  leftPan.Set(-0.25);

  // The arguments are first source, last source and first target: 0 goes to 3 and 1 to 4. "Left"
  // in the names becomes "Right", and the last argument is the new group.
  plugin.CloneParamRange(0, 1, 3, "Left", "Right", "Right");
  const IParam& right = *plugin.GetParam(3);
  EXPECT_STREQ(right.GetName(), "Right Gain");
  EXPECT_STREQ(right.GetGroup(), "Right");
  EXPECT_STREQ(right.GetLabel(), "dB");
  EXPECT_EQ(right.GetMin(), -24.0);
  EXPECT_EQ(right.GetMax(), 24.0);
  EXPECT_EQ(right.GetDefault(), 1.0);
  EXPECT_TRUE(right.GetStepped());
  EXPECT_EQ(right.Value(), 6.5);
  EXPECT_STREQ(plugin.GetParam(4)->GetName(), "Right Pan");
  EXPECT_EQ(plugin.GetParam(4)->Value(), -0.25);
  EXPECT_STREQ(plugin.GetParam(2)->GetName(), "Param 2");
  EXPECT_STREQ(plugin.GetParam(5)->GetName(), "Param 5");
}

TEST_F(ParamRangeTest, CloneWithoutNewGroupKeepsTheSourceGroup) {
  plugin.GetParam(0)->InitDouble("Mix", 0.0, 0.0, 1.0, 0.1, "", 0, "FX");
  plugin.CloneParamRange(0, 0, 1);
  EXPECT_STREQ(plugin.GetParam(1)->GetName(), "Mix");
  EXPECT_STREQ(plugin.GetParam(1)->GetGroup(), "FX");
}

TEST_F(ParamRangeTest, CloneOntoItselfKeepsTheValue) {
  plugin.GetParam(2)->Set(42.0);
  plugin.CloneParamRange(2, 2, 2, "Param", "Knob", "");
  EXPECT_STREQ(plugin.GetParam(2)->GetName(), "Knob 2");
  // Declaring a parameter sets it to its default, so the value has to outlast the renaming even
  // when source and target are the same object.
  EXPECT_EQ(plugin.GetParam(2)->Value(), 42.0);
}

TEST_F(ParamRangeTest, CloneSkipsTargetsOutsideTheList) {
  plugin.GetParam(5)->Set(3.0);
  // Source 4 lands on 5, while source 5 would land on 6 and is skipped.
  plugin.CloneParamRange(4, 5, 5, "Param", "Copy", "");
  EXPECT_STREQ(plugin.GetParam(5)->GetName(), "Copy 4");
  plugin.CloneParamRange(INT_MIN, INT_MAX, -1, "", "", "");  // nothing breaks
}

TEST_F(ParamRangeTest, CopyByIndexSetsThroughTheTargetsRangeAndSteps) {
  plugin.GetParam(3)->InitDouble("Small", 0.0, 0.0, 10.0, 1.0, "", plugfw::kFlagStepped);
  plugin.SetValues({25.0, 2.4, -7.0, 0.0, 0.0, 0.0});
  // The arguments here are first source, first target and count, unlike the cloning call. The 25
  // from index 0 is clamped to 10 by the target's range, and below 2.4 is rounded to 2 by its step
  // of 1.
  plugin.CopyParamValues(0, 3, 3);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{25.0, 2.4, -7.0, 10.0, 2.4, -7.0}));
  plugin.CopyParamValues(1, 3, 1);
  EXPECT_EQ(plugin.GetParam(3)->Value(), 2.0);
}

TEST_F(ParamRangeTest, CopyByIndexSkipsPairsOutsideTheList) {
  plugin.SetValues({1, 2, 3, 4, 5, 6});
  // Ten pairs are asked for but only 4 to 0 and 5 to 1 exist. In the next call -1 to 2 is dropped
  // and 0 to 3 still copied.
  plugin.CopyParamValues(4, 0, 10);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{5, 6, 3, 4, 5, 6}));
  plugin.CopyParamValues(-1, 2, 2);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{5, 6, 3, 5, 5, 6}));
  plugin.CopyParamValues(0, 1, -3);
  // Adding even one to a first target of INT_MAX overflows an int, so the pairs must be limited
  // without computing such an index.
  plugin.CopyParamValues(INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{5, 6, 3, 5, 5, 6}));
}

TEST_F(ParamRangeTest, CopyByGroupPairsTheParametersInIndexOrder) {
  const char* const kGroups[] = {"A", "B", "A", "B", "B", "C"};
  for (int i = 0; i < kParams; ++i) {
    plugin.GetParam(i)->InitDouble("P", 0.0, -100.0, 100.0, 0.001, "", 0, kGroups[i]);
  }
  // Fewer sources than targets, then fewer targets than sources: only the pairs that exist.
  plugin.SetValues({1, 2, 3, 4, 5, 6});
  // "A" holds 0 and 2, "B" holds 1, 3 and 4. The pairs are 0 to 1 and 2 to 3, and index 4 keeps
  // its 5 for want of a third source.
  plugin.CopyParamValues("A", "B");
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 1, 3, 3, 5, 6}));
  plugin.SetValues({1, 2, 3, 4, 5, 6});
  plugin.CopyParamValues("B", "A");
  EXPECT_EQ(plugin.Values(), (std::vector<double>{2, 2, 4, 4, 5, 6}));
}

TEST_F(ParamRangeTest, CopyByGroupWithinOneGroupCopiesNothing) {
  DeclareGroups();
  plugin.SetValues({1, 2, 3, 4, 5, 6});
  // The same group on both sides, an unknown group and a null on either side must each leave the
  // whole list as it was.
  plugin.CopyParamValues("Left", "Left");
  plugin.CopyParamValues("Left", "Nowhere");
  plugin.CopyParamValues(nullptr, "Left");
  plugin.CopyParamValues("Left", nullptr);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace plugfw_test
