// Values of a parameter: construction defaults, constraining and stepping, the shapes
// in both directions, and the refusal of non-finite values.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "framework/IParam.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Display(const IParam& param, double value, bool normalized = false) {
  TextBuffer out;
  param.GetDisplay(value, normalized, out);
  return out.Get();
}

TEST(ParamValues, NewParameterHasTheConstructorDefaults) {
  IParam param;
  EXPECT_EQ(param.Type(), kTypeNone);
  EXPECT_EQ(param.Unit(), kUnitCustom);
  EXPECT_EQ(param.GetMin(), 0.0);
  EXPECT_EQ(param.GetMax(), 1.0);
  EXPECT_EQ(param.GetStep(), 1.0);
  EXPECT_EQ(param.Value(), 0.0);
  EXPECT_EQ(param.PreviousValue(), 0.0);
  EXPECT_EQ(param.GetDefault(), 0.0);
  EXPECT_EQ(param.GetDisplayPrecision(), 0);
  EXPECT_EQ(param.GetFlags(), 0);
  EXPECT_EQ(param.GetDisplayMapping(), kDisplayDirect);
  EXPECT_TRUE(param.GetPresetFlag());
  EXPECT_STREQ(param.GetName(), "");
  EXPECT_STREQ(param.GetLabel(), "");
  EXPECT_STREQ(param.GetGroup(), "");
  ASSERT_NE(param.GetShape(), nullptr);
  EXPECT_EQ(param.GetShape()->GetDisplayCurve(), 0);
  EXPECT_EQ(param.CountDisplayTexts(), 0);
  EXPECT_EQ(Display(param, 0.4), "0");
}

TEST(ParamValues, InitDoubleRaisesMaxToMinPlusStep) {
  IParam param;
  param.InitDouble("Tiny", 0.0, 0.0, 0.005, 0.01);
  EXPECT_DOUBLE_EQ(param.GetMax(), 0.01);
  param.InitDouble("Wide", 0.0, 0.0, 5.0, 0.01);
  EXPECT_EQ(param.GetMax(), 5.0);
}

TEST(ParamValues, DisplayPrecisionFollowsTheStep) {
  struct Case {
    double step;
    int precision;
  };
  const Case cases[] = {{0.01, 2}, {0.5, 1}, {1.0, 0}, {1e-9, 6}, {0.1, 1}, {0.25, 2}, {10.0, 0}};
  for (const Case& c : cases) {
    IParam param;
    param.InitDouble("P", 0.0, 0.0, 100.0, c.step);
    EXPECT_EQ(param.GetDisplayPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(ParamValues, SteppedValuesRoundHalfAwayFromZeroThenClamp) {
  IParam param;
  param.InitDouble("Stepped", 0.0, -1.0, 1.0, 0.25, "", kFlagStepped);
  struct Case {
    double in;
    double stored;
  };
  const Case cases[] = {{0.3, 0.25},   {0.375, 0.5}, {-0.375, -0.5}, {0.124, 0.0},
                        {5.0, 1.0},    {-5.0, -1.0}, {0.875, 1.0},   {-0.1, 0.0}};
  for (const Case& c : cases) {
    param.Set(c.in);
    EXPECT_DOUBLE_EQ(param.Value(), c.stored) << "set " << c.in;
  }
}

TEST(ParamValues, UnsteppedValuesOnlyClamp) {
  IParam param;
  param.InitDouble("Free", 0.0, 0.0, 1.0, 0.25);
  param.Set(0.3);
  EXPECT_EQ(param.Value(), 0.3);
  param.Set(-2.0);
  EXPECT_EQ(param.Value(), 0.0);
}

TEST(ParamValues, SetKeepsThePreviousValue) {
  IParam param;
  param.InitDouble("Gain", 0.2, 0.0, 1.0, 0.01);
  EXPECT_EQ(param.Value(), 0.2);
  param.Set(0.7);
  EXPECT_EQ(param.PreviousValue(), 0.2);
  param.SetNormalized(0.5);
  EXPECT_EQ(param.PreviousValue(), 0.7);
  EXPECT_EQ(param.Value(), 0.5);
}

TEST(ParamValues, StoredDefaultIsNotConstrained) {
  IParam param;
  param.InitDouble("Odd", 5.0, 0.0, 1.0, 0.1);
  EXPECT_EQ(param.GetDefault(), 5.0);
  EXPECT_EQ(param.Value(), 1.0);
  EXPECT_EQ(param.GetDefault(true), 1.0);

  param.Set(0.5);
  param.SetToDefault();
  EXPECT_EQ(param.Value(), 5.0);
  EXPECT_EQ(param.PreviousValue(), 0.5);
}

TEST(ParamValues, GetBoundsGivesTheRange) {
  IParam param;
  param.InitDouble("Range", 0.0, -24.0, 24.0, 0.1);
  double low = 0.0;
  double high = 0.0;
  param.GetBounds(&low, &high);
  EXPECT_EQ(low, -24.0);
  EXPECT_EQ(high, 24.0);
  param.GetBounds(nullptr, nullptr);
}

struct ShapeCase {
  const char* what;
  std::function<void(IParam&)> init;
  double normalized;
  double value;
};

TEST(ParamValues, ShapesMapBothWays) {
  const ShapeCase cases[] = {
      {"linear", [](IParam& p) { p.InitDouble("L", 0.0, 0.0, 10.0, 0.001); }, 0.25, 2.5},
      {"linear with offset", [](IParam& p) { p.InitDouble("L", 0.0, -24.0, 24.0, 0.001); }, 0.75,
       12.0},
      {"power curve 4",
       [](IParam& p) {
         p.InitDouble("F", 1000.0, 10.0, 22000.0, 0.001, "Hz", 0, "", IParam::ShapePowCurve(4.0));
       },
       0.5, 10.0 + 0.0625 * 21990.0},
      {"power curve 0.5",
       [](IParam& p) {
         p.InitDouble("S", 0.0, 0.0, 100.0, 0.001, "", 0, "", IParam::ShapePowCurve(0.5));
       },
       0.25, 50.0},
      {"exponential", [](IParam& p) { p.InitFrequency("Freq", 1000.0, 20.0, 20000.0, 0.001); },
       0.5, std::sqrt(20.0 * 20000.0)},
      {"exponential top", [](IParam& p) { p.InitFrequency("Freq", 1000.0, 20.0, 20000.0, 0.001); },
       1.0, 20000.0},
  };
  for (const ShapeCase& c : cases) {
    IParam param;
    c.init(param);
    EXPECT_NEAR(param.FromNormalized(c.normalized), c.value, 1e-9 * std::fabs(c.value) + 1e-12)
        << c.what;
    EXPECT_NEAR(param.ToNormalized(c.value), c.normalized, 1e-12) << c.what;
  }
}

TEST(ParamValues, ExponentialShapeUsesAFloorForALowEndAtZero) {
  IParam param;
  param.InitFrequency("Freq", 100.0, 0.0, 1000.0, 1e-9);
  EXPECT_NEAR(param.FromNormalized(0.0), 1e-8, 1e-20);
  EXPECT_NEAR(param.FromNormalized(1.0), 1000.0, 1e-9);
  EXPECT_EQ(param.ToNormalized(0.0), 0.0);
  EXPECT_EQ(param.GetShape()->GetDisplayCurve(), 1);
}

TEST(ParamValues, ToNormalizedClampsToTheUnitRange) {
  IParam param;
  param.InitDouble("L", 0.0, 0.0, 10.0, 0.5);
  EXPECT_EQ(param.ToNormalized(20.0), 1.0);
  EXPECT_EQ(param.ToNormalized(-3.0), 0.0);
}

TEST(ParamValues, SteppedParameterNormalizesToItsSteps) {
  IParam param;
  param.InitInt("Count", 0, 0, 4);
  EXPECT_EQ(param.FromNormalized(0.3), 1.0);  // 1.2 rounds to 1
  EXPECT_EQ(param.FromNormalized(0.375), 2.0);
  EXPECT_EQ(param.ToNormalized(1.4), 0.25);
}

TEST(ParamValues, PowerCurveDisplayCurveCodes) {
  struct Case {
    double exponent;
    int curve;
  };
  const Case cases[] = {{3.0, 6}, {2.5, 4}, {2.0, 4}, {1.5, 0}, {1.0, 0},
                        {0.6, 3}, {0.4, 3}, {0.3, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(IParam::ShapePowCurve(c.exponent).GetDisplayCurve(), c.curve) << c.exponent;
  }
}

TEST(ParamValues, ShapeClonesAreIndependentCopies) {
  IParam::ShapePowCurve original(3.0);
  IParam::Shape* clone = original.Clone();
  ASSERT_NE(clone, nullptr);
  auto* pow = dynamic_cast<IParam::ShapePowCurve*>(clone);
  ASSERT_NE(pow, nullptr);
  EXPECT_EQ(pow->GetExponent(), 3.0);
  delete clone;
}

TEST(ParamValues, NonFiniteValuesAreNeverStored) {
  struct Case {
    const char* what;
    std::function<void(IParam&)> act;
  };
  const Case cases[] = {
      {"Set(NaN)", [](IParam& p) { p.Set(kNaN); }},
      {"Set(+inf)", [](IParam& p) { p.Set(kInf); }},
      {"Set(-inf)", [](IParam& p) { p.Set(-kInf); }},
      {"SetNormalized(NaN)", [](IParam& p) { p.SetNormalized(kNaN); }},
      {"SetNormalized(inf)", [](IParam& p) { p.SetNormalized(kInf); }},
      {"typed nan", [](IParam& p) { p.Set(p.StringToValue("nan")); }},
      {"typed inf", [](IParam& p) { p.Set(p.StringToValue("inf")); }},
      {"typed -Infinity", [](IParam& p) { p.Set(p.StringToValue("-Infinity")); }},
      {"typed overflow", [](IParam& p) { p.Set(p.StringToValue("1e999")); }},
      {"typed kilo overflow", [](IParam& p) { p.Set(p.StringToValue("1e307k")); }},
      {"typed nan normalized",
       [](IParam& p) { p.SetNormalized(p.ToNormalized(p.StringToValue("NAN"))); }},
      {"Init with a NaN default", [](IParam& p) { p.InitDouble("G", kNaN, 0.0, 10.0, 0.5); }},
  };
  for (const Case& c : cases) {
    IParam param;
    param.InitDouble("G", 2.0, 0.0, 10.0, 0.5);
    param.Set(3.0);
    c.act(param);
    EXPECT_EQ(param.Value(), 3.0) << c.what;
    EXPECT_EQ(param.PreviousValue(), 2.0) << c.what;
  }
}

TEST(ParamValues, StepOfZeroDoesNotBreakConstrain) {
  IParam param;
  param.InitDouble("Zero step", 0.5, 0.0, 1.0, 0.0, "", kFlagStepped);
  EXPECT_EQ(param.Value(), 0.5);
  param.Set(0.7);
  EXPECT_EQ(param.Value(), 0.7);
}

// What a host's normalized value stands for, with the value in effect (what the plug-in
// last reacted to) and the value held (newer when set without a reaction yet): the value
// held for its own normalized value, one of the same value or its float, before the value in
// effect for the same (a host's edit coming back as a float, however close to the value in
// effect); else the value the normalized value maps to, so a double that differs from the
// value in effect is an edit even when it rounds to the same float.
TEST(ParamValues, AHostValueStandsForTheValueInEffectTheValueHeldOrTheValueItMapsTo) {
  const auto linear = [](IParam& p) { p.InitDouble("Slope", 50.0, 0.0, 100.0, 0.01); };
  const auto curve = [](IParam& p) {
    p.InitDouble("Freq", 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, "", IParam::ShapePowCurve(4.0));
  };
  const auto exponential = [](IParam& p) { p.InitFrequency("Freq", 1000.0, 20.0, 20000.0, 0.001); };
  const auto list = [](IParam& p) { p.InitEnum("Mode", 0, 4); };
  const auto asFloat = [](double x) { return static_cast<double>(static_cast<float>(x)); };
  const auto floatAbove = [](double x) {
    return static_cast<double>(std::nextafter(static_cast<float>(x), 2.0f));
  };
  enum Stands { kInEffect, kHeld, kTold, kMapped };
  struct Case {
    const char* what;
    std::function<void(IParam&)> init;
    double inEffect;
    double held;
    std::function<double(const IParam&)> host;  // the host's normalized value
    Stands stands;
    double told = std::nan("");  // the value the host holds (told or set), if any
  };
  const auto own = [](double value) { return [value](const IParam& p) { return p.ToNormalized(value); }; };
  const auto ownFloat = [&](double value) { return [=](const IParam& p) { return asFloat(p.ToNormalized(value)); }; };
  // A value held less than a float step of the normalized value above the value in effect.
  const double heldNearValue = 33.000000001;
  const Case cases[] = {
      {"its own normalized value", linear, 33.0, 33.0, own(33.0), kInEffect},
      {"its float", linear, 33.0, 33.0, ownFloat(33.0), kInEffect},
      {"the next double", linear, 33.0, 33.0, [](const IParam& p) { return std::nextafter(p.ToNormalized(33.0), 1.0); },
       kMapped},
      {"one float above", linear, 33.0, 33.0, [&](const IParam& p) { return floatAbove(p.ToNormalized(33.0)); },
       kMapped},
      {"another value", linear, 33.0, 33.0, [](const IParam&) { return 0.34; }, kMapped},
      {"1000 Hz on a curve, its own normalized value (no round trip)", curve, 1000.0, 1000.0, own(1000.0), kInEffect},
      {"1000 Hz on a curve, its float", curve, 1000.0, 1000.0, ownFloat(1000.0), kInEffect},
      {"an exponential, its float", exponential, 333.0, 333.0, ownFloat(333.0), kInEffect},
      {"GUI-scale-like 1.0 of 0.5..3 as 0.2f", [](IParam& p) { p.InitDouble("Scale", 1.0, 0.5, 3.0, 0.01); }, 1.0, 1.0,
       [](const IParam&) { return static_cast<double>(0.2f); }, kInEffect},
      {"a list, the step as a float", list, 1.0, 1.0, ownFloat(1.0), kInEffect},
      {"held 73.3, its own normalized value", linear, 25.0, 73.3, own(73.3), kHeld},
      {"held 73.3, its float", linear, 25.0, 73.3, ownFloat(73.3), kHeld},
      {"held 73.3, the float of the value in effect", linear, 25.0, 73.3, ownFloat(25.0), kInEffect},
      {"held 73.3, the value in effect", linear, 25.0, 73.3, own(25.0), kInEffect},
      {"held within a float of the value in effect, the float they share", linear, 33.0, heldNearValue,
       ownFloat(33.0), kHeld},
      {"held 73.3, another value", linear, 25.0, 73.3, [](const IParam&) { return 0.5; }, kMapped},
      {"held 30, the float of its normalized value, which is that of the value in effect", linear,
       100.0 * static_cast<double>(0.3f), 30.0, ownFloat(30.0), kHeld},
      {"above 1", linear, 99.9999999, 99.9999999, [](const IParam&) { return 1.0 + 1e-10; }, kMapped},
      {"below 0", linear, 0.5, 0.5, [](const IParam&) { return -1e-12; }, kMapped},
      // A block built before the host was told a value (a restore) or set it on its controller
      // has moved the value held: the host then sends its value, which comes back as it was.
      {"told 1234.5678901 on an exponential, its own normalized value", exponential, 440.0, 440.0,
       own(1234.5678901), kTold, 1234.5678901},
      {"told 1234.5678901 on an exponential, its float", exponential, 440.0, 440.0, ownFloat(1234.5678901), kTold,
       1234.5678901},
      {"told 20.0000123 on an exponential, its float", exponential, 440.0, 440.0, ownFloat(20.0000123), kTold,
       20.0000123},
      {"told 73.3, held 25 newer, the float of the value held", linear, 40.0, 25.0, ownFloat(25.0), kHeld, 73.3},
      {"told 73.3, another value", linear, 40.0, 40.0, [](const IParam&) { return 0.5; }, kMapped, 73.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IParam param;
    c.init(param);
    if (!std::isnan(c.told)) {
      param.Set(c.told);
      param.MarkHostHolds();
    }
    param.Set(c.inEffect);
    param.MarkInEffect();
    param.Set(c.held);
    ASSERT_EQ(param.ValueInEffect(), c.inEffect);
    ASSERT_EQ(param.Value(), c.held);
    const double host = c.host(param);
    const double expected = c.stands == kInEffect ? c.inEffect
                            : c.stands == kHeld   ? c.held
                            : c.stands == kTold   ? c.told
                                                  : param.FromNormalized(host);
    EXPECT_EQ(param.HostValueFor(host), expected);
    EXPECT_TRUE(param.StandsFor(host, expected));
    if (c.stands == kMapped && expected != c.inEffect) {
      EXPECT_FALSE(param.StandsFor(host, c.inEffect));
    }
    EXPECT_EQ(param.SetFromHost(host), expected != c.held);
    EXPECT_EQ(param.Value(), expected);
    EXPECT_EQ(param.ValueInEffect(), c.inEffect) << "only a reaction puts a value in effect";
  }
}

// The host's edit on its controller, then a block it built before the edit (an earlier value
// of its own) taken in between: the edit's value, coming back as a float, is the value the
// controller was given, not the float's own mapping.
TEST(ParamValues, TheControllersValueComesBackAfterABlockFromBeforeIt) {
  IParam param;
  param.InitFrequency("Freq", 1000.0, 20.0, 20000.0, 0.001);
  const double edit = 0.38749153939446068;
  const double asFloat = static_cast<double>(static_cast<float>(edit));
  ASSERT_NE(param.FromNormalized(asFloat), param.FromNormalized(edit));
  ASSERT_TRUE(param.SetFromHost(edit));
  const double controllers = param.Value();
  EXPECT_EQ(param.ValueHostHolds(), controllers);
  param.Set(300.0);  // the block from before the edit
  param.MarkInEffect();
  EXPECT_EQ(param.HostValueFor(asFloat), controllers);
  EXPECT_EQ(param.HostValueFor(edit), controllers);
  EXPECT_EQ(param.HostValueFor(param.ToNormalized(300.0)), 300.0);
}

// Near either end of a range the value a controller's double maps to does not map back to
// that double exactly: its own normalized value may round to the next float rather than to
// the float the host keeps. The host's float of the double that set it still stands for the
// value, so a block carrying it moves nothing; a float beyond it is still an edit.
TEST(ParamValues, AControllersValueNearAnEndStandsForItAsAFloat) {
  const auto gain = [](IParam& p) { p.InitDouble("Gain", 0.0, -24.0, 24.0, 0.001); };
  const auto slope = [](IParam& p) { p.InitDouble("Slope", 50.0, 0.0, 100.0, 0.01); };
  const auto mix = [](IParam& p) { p.InitDouble("Mix", 100.0, 0.0, 100.0, 0.01); };
  const auto frequency = [](IParam& p) { p.InitFrequency("Freq", 1000.0, 10.0, 22000.0, 0.001); };
  struct Case {
    const char* what;
    std::function<void(IParam&)> init;
    double controller;  // the normalized value set on the controller
  };
  const Case cases[] = {
      {"gain at its bottom", gain, 2.66e-10},          {"gain just above its bottom", gain, 3.1e-9},
      {"gain at its top", gain, 1.0 - 2.66e-10},       {"slope at its bottom", slope, 7.3e-11},
      {"slope at its top", slope, 1.0 - 7.3e-11},      {"mix at its bottom", mix, 1.9e-10},
      {"frequency at its bottom", frequency, 4.1e-12}, {"frequency at its top", frequency, 1.0 - 4.1e-12},
  };
  int changed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IParam param;
    c.init(param);
    ASSERT_TRUE(param.SetFromHost(c.controller));
    const double held = param.Value();
    const float kept = static_cast<float>(c.controller);
    changed += param.ToNormalized(held) != c.controller ? 1 : 0;
    EXPECT_TRUE(param.StandsFor(static_cast<double>(kept), held));
    EXPECT_EQ(param.HostValueFor(static_cast<double>(kept)), held);
    EXPECT_FALSE(param.SetFromHost(static_cast<double>(kept)));
    EXPECT_EQ(param.Value(), held);
    // A float beyond every float whose doubles may map to the value is an edit: one that maps
    // a few doubles away from it.
    const double step = std::nextafter(held, 1e300) - held;
    for (float direction : {2.0f, -1.0f}) {
      float away = std::nextafter(kept, direction);
      while (away >= 0.0f && away <= 1.0f &&
             std::fabs(param.FromNormalized(static_cast<double>(away)) - held) <= 4.0 * step) {
        away = std::nextafter(away, direction);
      }
      if (away < 0.0f || away > 1.0f) continue;
      EXPECT_FALSE(param.StandsFor(static_cast<double>(away), held)) << away;
    }
  }
  // The cases reach the ends where the mapping back is not exact.
  EXPECT_GT(changed, 0);
}

// A double half way between two floats rounds to one of them, the even one, as
// static_cast<float> rounds: only that float stands for the value the double maps to. Its
// other neighbour is the host's next edit, at every place of every range, its ends and
// stepped ranges among them: a value of its own unless it maps to the same value.
TEST(ParamValues, ADoubleHalfWayBetweenTwoFloatsIsCopiedOnlyByTheFloatItRoundsTo) {
  const auto gain = [](IParam& p) { p.InitDouble("Gain", 0.0, -24.0, 24.0, 0.001); };
  const auto slope = [](IParam& p) { p.InitDouble("Slope", 50.0, 0.0, 100.0, 0.01); };
  const auto mix = [](IParam& p) { p.InitDouble("Mix", 100.0, 0.0, 100.0, 0.01); };
  const auto frequency = [](IParam& p) { p.InitFrequency("Freq", 1000.0, 10.0, 22000.0, 0.001); };
  const auto stepped = [](IParam& p) { p.InitInt("Steps", 3, 0, 9); };
  const auto scale = [](IParam& p) { p.InitDouble("Scale", 1.0, 0.5, 3.0, 0.01); };
  const std::function<void(IParam&)> ranges[] = {gain, slope, mix, frequency, stepped, scale};
  // Where the lower of the two floats lies: the ends of the range and a few places between.
  const float places[] = {0.0f,  std::nextafter(0.0f, 1.0f), 1e-30f, 2.5e-10f, 0.25f, 0.42105568f,
                          0.5f,  0.6180339f,                 0.75f,  std::nextafter(1.0f, 0.0f)};
  int edits = 0;
  for (const auto& init : ranges) {
    for (const float lower : places) {
      const float upper = std::nextafter(lower, 2.0f);
      const double halfWay = (static_cast<double>(lower) + static_cast<double>(upper)) / 2.0;
      const float roundsTo = static_cast<float>(halfWay);
      const float other = roundsTo == lower ? upper : lower;
      IParam param;
      init(param);
      SCOPED_TRACE(std::string(param.GetName()) + " at " + std::to_string(halfWay));
      param.SetFromHost(halfWay);
      const double held = param.Value();
      EXPECT_TRUE(param.StandsFor(static_cast<double>(roundsTo), held));
      EXPECT_FALSE(param.SetFromHost(static_cast<double>(roundsTo)));
      EXPECT_EQ(param.Value(), held);
      const double edit = param.FromNormalized(static_cast<double>(other));
      // A shaped range maps the doubles next to the half-way one to the same value: one of
      // them rounds to the other float, which then copies the value too.
      const double nextToHalfWay = std::nextafter(halfWay, static_cast<double>(other));
      if (edit == held || param.FromNormalized(nextToHalfWay) == held) continue;
      ++edits;
      EXPECT_FALSE(param.IsFloatCopyFor(static_cast<double>(other), held));
      EXPECT_TRUE(param.SetFromHost(static_cast<double>(other)));
      EXPECT_EQ(param.Value(), edit);
    }
  }
  // The unstepped ranges tell neighbouring floats apart away from their ends.
  EXPECT_GT(edits, 12);
}

// A new parameter, and one initialised again, has its default in effect; a value set takes
// effect only when marked, and what is not finite is never held.
TEST(ParamValues, TheDefaultIsInEffectUntilAnotherValueIsMarked) {
  IParam param;
  param.InitDouble("Gain", 0.0, -12.0, 12.0, 0.01);
  EXPECT_EQ(param.ValueInEffect(), 0.0);
  param.Set(3.5);
  EXPECT_EQ(param.ValueInEffect(), 0.0);
  param.MarkInEffect();
  EXPECT_EQ(param.ValueInEffect(), 3.5);
  for (const double host : {kNaN, kInf, -kInf}) {
    EXPECT_FALSE(param.SetFromHost(host));
    EXPECT_EQ(param.Value(), 3.5);
  }
  param.InitDouble("Gain", 1.0, -12.0, 12.0, 0.01);
  EXPECT_EQ(param.ValueInEffect(), 1.0);
}

}  // namespace
}  // namespace plugfw
