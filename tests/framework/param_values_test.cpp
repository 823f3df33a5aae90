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

// The normalized value in effect as a host that keeps floats hands it back: another
// normalized value, mapping to another value, that rounds to the same float. A value one
// float away, the value in effect itself (as its normalized value or as another one of the
// same value) and anything outside 0..1 are not.
TEST(ParamValues, AFloatRoundedEchoIsTheValueInEffectRoundedToAFloat) {
  const auto linear = [](IParam& p) { p.InitDouble("Slope", 50.0, 0.0, 100.0, 1.0); };
  const auto curve = [](IParam& p) {
    p.InitDouble("Freq", 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, "", IParam::ShapePowCurve(4.0));
  };
  const auto exponential = [](IParam& p) { p.InitFrequency("Freq", 1000.0, 20.0, 20000.0, 0.001); };
  const auto list = [](IParam& p) { p.InitEnum("Mode", 0, 4); };
  const auto asFloat = [](double x) { return static_cast<double>(static_cast<float>(x)); };
  const auto floatAbove = [](double x) {
    return static_cast<double>(std::nextafter(static_cast<float>(x), 2.0f));
  };
  struct Case {
    const char* what;
    std::function<void(IParam&)> init;
    double value;  // in effect
    std::function<double(const IParam&)> host;  // the host's normalized value
    bool echo;
  };
  const Case cases[] = {
      {"linear, rounded to a float", linear, 33.0, [&](const IParam& p) { return asFloat(p.ToNormalized(33.0)); }, true},
      {"linear, the next double", linear, 33.0,
       [](const IParam& p) { return std::nextafter(p.ToNormalized(33.0), 1.0); }, true},
      {"linear, the normalized value in effect", linear, 33.0, [](const IParam& p) { return p.ToNormalized(33.0); },
       false},
      {"linear, one float above", linear, 33.0, [&](const IParam& p) { return floatAbove(p.ToNormalized(33.0)); },
       false},
      {"linear, another value", linear, 33.0, [](const IParam&) { return 0.34; }, false},
      {"power curve, rounded to a float", curve, 440.0,
       [&](const IParam& p) { return asFloat(p.ToNormalized(440.0)); }, true},
      {"power curve, one float above", curve, 440.0,
       [&](const IParam& p) { return floatAbove(p.ToNormalized(440.0)); }, false},
      {"exponential, rounded to a float", exponential, 333.0,
       [&](const IParam& p) { return asFloat(p.ToNormalized(333.0)); }, true},
      {"GUI-scale-like 1.0 of 0.5..3", [](IParam& p) { p.InitDouble("Scale", 1.0, 0.5, 3.0, 0.01); }, 1.0,
       [](const IParam&) { return static_cast<double>(0.2f); }, true},
      {"a list, the step in effect rounded to a float", list, 1.0,
       [&](const IParam& p) { return asFloat(p.ToNormalized(1.0)); }, false},
      {"above 1", linear, 99.9999999, [](const IParam&) { return 1.0 + 1e-10; }, false},
      {"below 0", linear, 0.0, [](const IParam&) { return -1e-12; }, false},
      {"not a number", linear, 33.0, [](const IParam&) { return kNaN; }, false},
      {"infinite", linear, 33.0, [](const IParam&) { return kInf; }, false},
      {"far outside the float range", linear, 100.0, [](const IParam&) { return 1e300; }, false},
  };
  for (const Case& c : cases) {
    IParam param;
    c.init(param);
    param.Set(c.value);
    ASSERT_EQ(param.Value(), c.value) << c.what;
    EXPECT_EQ(param.IsFloatRoundedEcho(c.host(param)), c.echo) << c.what;
    EXPECT_EQ(param.Value(), c.value) << c.what;
  }
}

// A value set from a host's normalized value whose round trip through the value does not
// give it back: that normalized value is the value in effect, not an echo of it, though it
// rounds to the same float as the normalized value in effect.
TEST(ParamValues, AHostsOwnNormalizedValueOfTheValueInEffectIsNoEcho) {
  IParam param;
  param.InitDouble("Freq", 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, "", IParam::ShapePowCurve(4.0));
  double host = -1.0;
  for (int i = 1; i < 1000 && host < 0.0; ++i) {
    const double candidate = static_cast<float>(i / 1000.0);
    if (param.ToNormalized(param.FromNormalized(candidate)) != candidate) host = candidate;
  }
  ASSERT_GE(host, 0.0) << "no normalized value of this curve misses its round trip";
  param.SetNormalized(host);
  const double inEffect = param.ToNormalized(param.Value());
  ASSERT_NE(inEffect, host);
  ASSERT_EQ(static_cast<float>(inEffect), static_cast<float>(host));
  EXPECT_FALSE(param.IsFloatRoundedEcho(host));
}

}  // namespace
}  // namespace plugfw
