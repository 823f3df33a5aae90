// Parameter descriptions: records, conversions, texts, and the parameter operations of the
// filter base.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "FilterTestSupport.h"

namespace {

using namespace FilterTest;
using Dsp::ParamId;
using Dsp::ParamInfo;

// Checks the parameter descriptions first and then the filter operations built on them. Tables
// hold the expected records, texts and conversions between a 0 to 1 control value and the native
// value, and StandardParamInfo supplies the description to test for an id. The second half works
// on whole filters, where a parameter has a position that depends on the kind and an id that does
// not. Setting by id and matching from another filter both store values and then design, so the
// tests read the stored parameters as well as the resulting pole and zero pairs.
constexpr double kPi = 3.14159265358979323846;

struct RecordCase {
  ParamId id;
  const char* shortName;
  const char* label;
  double minimum;
  double maximum;
  double defaultValue;
};

// For resonance and slope the limits are powers of two rather than native values: -4 to 4 stands
// for 1/16 to 16, and -2 to 2 for 1/4 to 4, as the conversion table below shows.
const RecordCase kRecords[] = {
    {ParamId::SampleRate, "Fs", "Sample Rate", 11025, 192000, 44100},
    {ParamId::Frequency, "Fc", "Cutoff Frequency", 10, 22040, 2000},
    {ParamId::Resonance, "Q", "Resonance", -4, 4, 1},
    {ParamId::BandwidthOctaves, "BW", "Bandwidth (Octaves)", -4, 4, 1},
    {ParamId::BandwidthHz, "BW", "Bandwidth (Hz)", 10, 22040, 1720},
    {ParamId::Gain, "Gain", "Gain", -24, 24, -6},
    {ParamId::Slope, "Slope", "Slope", -2, 2, 1},
    {ParamId::Order, "Order", "Order", 1, 16, 2},
    {ParamId::RippleDb, "Ripple", "Ripple dB", 0.001, 12, 0.01},
    {ParamId::StopbandDb, "Stop", "Stopband dB", 3, 60, 48},
    {ParamId::TransitionWidth, "W", "Transition Width", -16, 4, 0},
    {ParamId::PoleDistance, "Pd", "Pole Distance", 0, 1, 0.5},
    {ParamId::PoleAngle, "Pa", "Pole Angle", 0, kPi, kPi / 2},
    {ParamId::ZeroDistance, "Pd", "Zero Distance", 0, 1, 0.5},
    {ParamId::ZeroAngle, "Pa", "Zero Angle", 0, kPi, kPi / 2},
    {ParamId::PoleReal, "A1", "Pole Real", -1, 1, 0.25},
    {ParamId::ZeroReal, "B1", "Zero Real", -1, 1, -0.25},
};

TEST(FilterParamInfo, RecordsCarryTheirNamesRangesAndDefaults) {
  for (const RecordCase& c : kRecords) {
    const ParamInfo info = Dsp::StandardParamInfo(c.id);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(info.id, c.id);
    EXPECT_STREQ(info.shortName, c.shortName);
    EXPECT_STREQ(info.label, c.label);
    EXPECT_EQ(info.minimum, c.minimum);
    EXPECT_EQ(info.maximum, c.maximum);
    EXPECT_EQ(info.defaultValue, c.defaultValue);
  }
  // The centre frequency differs in its label but keeps the Frequency id, which lets a cutoff be
  // carried over to a band filter by id.
  const ParamInfo centre = Dsp::CenterFrequencyParamInfo();
  EXPECT_EQ(centre.id, ParamId::Frequency);
  EXPECT_STREQ(centre.label, "Center Frequency");
  EXPECT_EQ(centre.defaultValue, 2000);
}

struct TextCase {
  ParamId id;
  double value;
  const char* text;
};

// Gains show three significant digits, so the decimals shrink as the value grows: 0.500, -6.00,
// 12.0. Hertz values and orders are cut toward zero, which turns -0.5 into 0 without a sign, and
// the resonance and angle show three decimals.
const TextCase kTexts[] = {
    {ParamId::Gain, -6, "-6.00 dB"},      {ParamId::Gain, 0.5, "0.500 dB"},
    {ParamId::Gain, 12, "12.0 dB"},       {ParamId::Gain, -0.25, "-0.250 dB"},
    {ParamId::Frequency, 440.9, "440 Hz"}, {ParamId::SampleRate, 44100, "44100 Hz"},
    {ParamId::Frequency, -0.5, "0 Hz"},   {ParamId::BandwidthHz, -12.7, "-12 Hz"},
    {ParamId::Order, 2, "2"},             {ParamId::Order, 2.9, "2"},
    {ParamId::Resonance, 1, "1.000"},     {ParamId::PoleAngle, kPi, "3.142"},
};

TEST(FilterParamInfo, TextForms) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(Dsp::StandardParamInfo(c.id).ToText(c.value), c.text) << c.value;
  }
}

struct ConversionCase {
  ParamId id;
  double control;
  double native;
  double tolerance;
};

const ConversionCase kConversions[] = {
    {ParamId::Frequency, 0.5, std::sqrt(10.0 * 22040.0), 1e-9},
    {ParamId::Frequency, 0.0, 10, 1e-9},
    {ParamId::Frequency, 1.0, 22040, 1e-8},
    {ParamId::Frequency, (std::log(2000.0) - std::log(10.0)) / (std::log(22040.0) - std::log(10.0)),
     2000, 1e-9},
    {ParamId::Order, 0.5, 9, 0},
    {ParamId::Order, 0.0, 1, 0},
    {ParamId::Order, 1.0, 16, 0},
    {ParamId::Resonance, 0.5, 1, 1e-15},
    {ParamId::Resonance, 0.0, 0.0625, 1e-15},
    {ParamId::Resonance, 1.0, 16, 1e-15},
    {ParamId::Slope, 0.0, 0.25, 1e-15},
    {ParamId::Slope, 1.0, 4, 1e-15},
    {ParamId::Gain, 0.375, -6, 1e-12},
    {ParamId::SampleRate, 0.0, 11025, 0},
};

TEST(FilterParamInfo, ControlAndNativeValuesConvert) {
  for (const ConversionCase& c : kConversions) {
    const ParamInfo info = Dsp::StandardParamInfo(c.id);
    EXPECT_NEAR(info.ToNativeValue(c.control), c.native, c.tolerance) << info.label;
    // Order is left out of the way back because making it whole loses the control value: 0.5 gives
    // 9, but 9 gives 8/15, about 0.533.
    if (c.id != ParamId::Order) {
      EXPECT_NEAR(info.ToControlValue(c.native), c.control, 1e-12) << info.label;
    }
  }
  const ParamInfo order = Dsp::StandardParamInfo(ParamId::Order);
  EXPECT_DOUBLE_EQ(order.ToControlValue(9), 8.0 / 15.0);
}

// Clamping works in native units, so a resonance of 0.01 rises to 0.0625 and not to the record's
// minimum of -4. The comparison allows for rounding in limits that come out of a power or a
// logarithmic scale.
TEST(FilterParamInfo, ClampKeepsValuesInTheNativeRange) {
  struct ClampCase {
    ParamId id;
    double value;
    double clamped;
  };
  const ClampCase cases[] = {
      {ParamId::Order, 0, 1},           {ParamId::Order, 40, 16},
      {ParamId::Order, 7, 7},           {ParamId::Frequency, 5, 10},
      {ParamId::Frequency, 30000, 22040}, {ParamId::Resonance, 0.01, 0.0625},
      {ParamId::Resonance, 20, 16},     {ParamId::Gain, -30, -24},
  };
  for (const ClampCase& c : cases) {
    EXPECT_NEAR(Dsp::StandardParamInfo(c.id).Clamp(c.value), c.clamped, 1e-9) << c.value;
  }
}

// --- Parameter operations of the filter base ---------------------------------------------

TEST(FilterParamOps, FindParamIndexSearchesById) {
  LowPassFilter low;
  EXPECT_EQ(low.FindParamIndex(ParamId::SampleRate), 0);
  EXPECT_EQ(low.FindParamIndex(ParamId::Order), 1);
  EXPECT_EQ(low.FindParamIndex(ParamId::Frequency), 2);
  EXPECT_EQ(low.FindParamIndex(ParamId::Gain), -1);
  BandShelfFilter shelf;
  EXPECT_EQ(shelf.FindParamIndex(ParamId::BandwidthHz), 3);
  EXPECT_EQ(shelf.FindParamIndex(ParamId::Gain), 4);
}

TEST(FilterParamOps, DefaultParamsFollowThePositions) {
  struct DefaultCase {
    Kind kind;
    Dsp::Params want;
  };
  const DefaultCase cases[] = {
      {Kind::LowPass, MakeParams(Kind::LowPass, 2, 44100, 2000, 0, 0)},
      {Kind::BandStop, MakeParams(Kind::BandStop, 2, 44100, 2000, 1720, 0)},
      {Kind::HighShelf, MakeParams(Kind::HighShelf, 2, 44100, 2000, 0, -6)},
      {Kind::BandShelf, MakeParams(Kind::BandShelf, 2, 44100, 2000, 1720, -6)},
  };
  for (const DefaultCase& c : cases) {
    const Dsp::Params defaults = MakeFilter(c.kind)->DefaultParams();
    // The loop covers the full array and not just the positions the kind uses, so the unused slots
    // have to agree with those of MakeParams too.
    for (int i = 0; i < Dsp::kMaxParams; ++i) {
      EXPECT_EQ(defaults[i], c.want[i]) << KindName(c.kind) << " position " << i;
    }
  }
}

TEST(FilterParamOps, SetParamByIdStoresAndDesigns) {
  LowPassFilter low;
  low.SetParamById(ParamId::Gain, 3.0);
  EXPECT_TRUE(low.PoleZeroPairs().empty()) << "an unknown id designs nothing";

  // The other positions need usable values first, because changing one parameter designs again
  // from the whole stored set.
  low.SetParams(low.DefaultParams());
  low.SetParamById(ParamId::Order, 5);
  EXPECT_EQ(low.GetParams()[1], 5.0);
  // Order 5 makes two conjugate pairs and one single pole, so three entries prove that the new
  // order reached the design.
  EXPECT_EQ(low.PoleZeroPairs().size(), 3u);
  low.SetParamById(ParamId::Frequency, 50000);  // stored unclamped
  // Setting by id keeps 50000 although the range ends at 22040; limiting to the range belongs to
  // MatchParamsFrom.
  EXPECT_EQ(low.GetParams()[2], 50000.0);
}

TEST(FilterParamOps, MatchParamsFromTakesOverSharedIdsClamped) {
  LowPassFilter low;
  low.SetParams(MakeParams(Kind::LowPass, 5, 48000, 3000, 0, 0));
  BandPassFilter band;
  band.MatchParamsFrom(&low);
  const Dsp::Params& p = band.GetParams();
  EXPECT_EQ(p[0], 48000.0);
  EXPECT_EQ(p[1], 5.0);
  EXPECT_NEAR(p[2], 3000.0, 1e-9);
  // A low pass has no bandwidth to hand over, so the band pass ends up with its default here.
  EXPECT_EQ(p[3], 1720.0);
  // A band pass has two poles per order, so order 5 gives 10 poles in 5 pairs, against 3 entries
  // for the low pass.
  EXPECT_EQ(band.PoleZeroPairs().size(), 5u);

  // The source itself accepts values beyond the ranges; they are limited when the band pass takes
  // them, 40 to 16 and 500000 to 192000.
  low.SetParams(MakeParams(Kind::LowPass, 40, 500000, 30000, 0, 0));
  band.MatchParamsFrom(&low);
  EXPECT_EQ(band.GetParams()[0], 192000.0);
  EXPECT_EQ(band.GetParams()[1], 16.0);
  EXPECT_NEAR(band.GetParams()[2], 22040.0, 1e-8);
}

TEST(FilterParamOps, MatchParamsFromNullDesignsWithTheDefaults) {
  HighShelfFilter shelf;
  shelf.MatchParamsFrom(nullptr);
  const Dsp::Params defaults = shelf.DefaultParams();
  for (int i = 0; i < Dsp::kMaxParams; ++i) EXPECT_EQ(shelf.GetParams()[i], defaults[i]);
  EXPECT_EQ(shelf.PoleZeroPairs().size(), 1u);
  // 22050 Hz is half the sample rate, where a high shelf has reached its full gain, here the
  // default of -6 dB.
  EXPECT_NEAR(ResponseDb(shelf, 22050, 44100), -6.0, 1e-9);
}

TEST(FilterParamOps, DescribeParamOutsideThePositionsThrows) {
  struct ThrowCase {
    Kind kind;
    int position;
  };
  // The first position past the end is tried for four kinds, along with a negative and a far
  // larger one.
  const ThrowCase cases[] = {{Kind::LowPass, 3},   {Kind::LowPass, -1},   {Kind::BandPass, 4},
                             {Kind::LowShelf, 4},  {Kind::BandShelf, 5},  {Kind::HighPass, 100}};
  for (const ThrowCase& c : cases) {
    auto filter = MakeFilter(c.kind);
    // The exception is caught by hand so that its message can be compared. ADD_FAILURE records a
    // missing throw and lets the remaining cases run, where FAIL would leave the test.
    try {
      filter->DescribeParam(c.position);
      ADD_FAILURE() << KindName(c.kind) << " position " << c.position << " did not throw";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), "invalid usage of ParamInfo");
    }
  }
  EXPECT_EQ(BandShelfFilter().DescribeParam(4).id, ParamId::Gain);
}

}  // namespace
