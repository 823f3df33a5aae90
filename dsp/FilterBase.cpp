/*
 * Builds parameter descriptions and runs the parameter handling that concrete filters share.
 * StandardParamInfo picks a range, a scale and a text style for an id, and MakeInfo turns these
 * into function pointers that ParamInfo later calls with itself as the first argument. The Filter
 * methods find parameters through the virtual DescribeParam, keep the current values in params_,
 * and pass that set to the virtual ApplyParams, so storing always comes before designing.
 */
#include "dsp/FilterBase.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Dsp {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inverse of LinearToNative. Nothing is clamped, so a native value outside the range gives a
// control value outside 0..1.
double LinearToControl(const ParamInfo& info, double x) {
  return (x - info.minimum) / (info.maximum - info.minimum);
}

double LinearToNative(const ParamInfo& info, double v) {
  return info.minimum + (info.maximum - info.minimum) * v;
}

// Adding 0.5 before floor rounds to the nearest whole number, halves upward: for a range of 1..16,
// v = 0.5 gives 8.5 and then 9.
double RoundedToNative(const ParamInfo& info, double v) {
  return std::floor((info.maximum - info.minimum) * v + info.minimum + 0.5);
}

// The base is 1.5, not 15. x must be positive, and so must the minimum and maximum of a Base15
// record.
double Log15(double x) { return std::log(x) / std::log(1.5); }

double Base15ToControl(const ParamInfo& info, double x) {
  return (Log15(x) - Log15(info.minimum)) / (Log15(info.maximum) - Log15(info.minimum));
}

// Equal steps of v multiply the result by equal ratios. For 10..22040 the middle, v = 0.5, is the
// geometric mean, about 469, not 11025.
double Base15ToNative(const ParamInfo& info, double v) {
  return std::pow(1.5, (Log15(info.maximum) - Log15(info.minimum)) * v + Log15(info.minimum));
}

// Here minimum and maximum are exponents of two, not native values. With -4..4, x = 1 has
// logarithm 0 and lands at (0 + 4) / 8 = 0.5.
double Base2ToControl(const ParamInfo& info, double x) {
  return (std::log(x) / std::log(2.0) - info.minimum) / (info.maximum - info.minimum);
}

double Base2ToNative(const ParamInfo& info, double v) {
  return std::pow(2.0, (info.maximum - info.minimum) * v + info.minimum);
}

// The classic locale keeps the decimal point a dot and adds no digit grouping, whatever the global
// locale is.
std::string Fixed(double x, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(digits);
  out << x;
  return out.str();
}

// The integer part, truncated toward zero; adding 0.0 turns -0 into 0.
std::string IntegerPart(double x) { return Fixed(std::trunc(x) + 0.0, 0); }

std::string HertzText(const ParamInfo&, double x) { return IntegerPart(x) + " Hz"; }

std::string DecibelText(const ParamInfo&, double x) {
  const double magnitude = std::fabs(x);
  // The digits follow the value before rounding: 0.01 gives "0.010 dB", -6 gives "-6.00 dB" and 48
  // gives "48.0 dB".
  const int digits = magnitude < 1.0 ? 3 : (magnitude < 10.0 ? 2 : 1);
  return Fixed(x, digits) + " dB";
}

std::string IntegerText(const ParamInfo&, double x) { return IntegerPart(x); }

std::string PlainText(const ParamInfo&, double x) { return Fixed(x, 3); }

enum class Scale { Linear, Rounded, Base15, Base2 };
enum class Text { Hertz, Decibel, Integer, Plain };

// The meaning of minimum and maximum depends on the scale: exponents for Base2, native values
// otherwise. defaultValue is a native value on each scale.
ParamInfo MakeInfo(ParamId id, const char* shortName, const char* label, double minimum,
                   double maximum, double defaultValue, Scale scale, Text text) {
  ParamInfo info;
  info.id = id;
  info.shortName = shortName;
  info.label = label;
  info.minimum = minimum;
  info.maximum = maximum;
  info.defaultValue = defaultValue;
  switch (scale) {
    case Scale::Linear:
      info.toControlValue = LinearToControl;
      info.toNativeValue = LinearToNative;
      break;
    case Scale::Rounded:
      // Rounding happens only on the way to native values, so the linear inverse serves here too.
      info.toControlValue = LinearToControl;
      info.toNativeValue = RoundedToNative;
      break;
    case Scale::Base15:
      info.toControlValue = Base15ToControl;
      info.toNativeValue = Base15ToNative;
      break;
    case Scale::Base2:
      info.toControlValue = Base2ToControl;
      info.toNativeValue = Base2ToNative;
      break;
  }
  switch (text) {
    case Text::Hertz: info.toText = HertzText; break;
    case Text::Decibel: info.toText = DecibelText; break;
    case Text::Integer: info.toText = IntegerText; break;
    case Text::Plain: info.toText = PlainText; break;
  }
  return info;
}

}  // namespace

// The limits go through the conversion because a Base2 record holds exponents: a Resonance of 20
// is cut to 2^4 = 16, not to 4. Values inside the range return unchanged, so a fractional Order is
// not rounded here. NaN fails both comparisons and gives hi.
double ParamInfo::Clamp(double nativeValue) const {
  const double lo = ToNativeValue(0.0);
  const double hi = ToNativeValue(1.0);
  if (lo > nativeValue) return lo;
  return nativeValue < hi ? nativeValue : hi;
}

ParamInfo StandardParamInfo(ParamId id) {
  using S = Scale;
  using T = Text;
  switch (id) {
    case ParamId::SampleRate:
      return MakeInfo(id, "Fs", "Sample Rate", 11025, 192000, 44100, S::Linear, T::Hertz);
    case ParamId::Frequency:
      return MakeInfo(id, "Fc", "Cutoff Frequency", 10, 22040, 2000, S::Base15, T::Hertz);
    case ParamId::Resonance:
      return MakeInfo(id, "Q", "Resonance", -4, 4, 1, S::Base2, T::Plain);
    case ParamId::BandwidthOctaves:
      return MakeInfo(id, "BW", "Bandwidth (Octaves)", -4, 4, 1, S::Base2, T::Plain);
    case ParamId::BandwidthHz:
      return MakeInfo(id, "BW", "Bandwidth (Hz)", 10, 22040, 1720, S::Base15, T::Hertz);
    case ParamId::Gain:
      return MakeInfo(id, "Gain", "Gain", -24, 24, -6, S::Linear, T::Decibel);
    case ParamId::Slope:
      return MakeInfo(id, "Slope", "Slope", -2, 2, 1, S::Base2, T::Plain);
    case ParamId::Order:
      return MakeInfo(id, "Order", "Order", 1, 16, 2, S::Rounded, T::Integer);
    case ParamId::RippleDb:
      return MakeInfo(id, "Ripple", "Ripple dB", 0.001, 12, 0.01, S::Linear, T::Decibel);
    case ParamId::StopbandDb:
      return MakeInfo(id, "Stop", "Stopband dB", 3, 60, 48, S::Linear, T::Decibel);
    case ParamId::TransitionWidth:
      return MakeInfo(id, "W", "Transition Width", -16, 4, 0, S::Linear, T::Plain);
    case ParamId::PoleDistance:
      return MakeInfo(id, "Pd", "Pole Distance", 0, 1, 0.5, S::Linear, T::Plain);
    case ParamId::PoleAngle:
      return MakeInfo(id, "Pa", "Pole Angle", 0, kPi, kPi / 2, S::Linear, T::Plain);
    case ParamId::ZeroDistance:
      return MakeInfo(id, "Pd", "Zero Distance", 0, 1, 0.5, S::Linear, T::Plain);
    case ParamId::ZeroAngle:
      return MakeInfo(id, "Pa", "Zero Angle", 0, kPi, kPi / 2, S::Linear, T::Plain);
    case ParamId::PoleReal:
      return MakeInfo(id, "A1", "Pole Real", -1, 1, 0.25, S::Linear, T::Plain);
    case ParamId::ZeroReal:
      return MakeInfo(id, "B1", "Zero Real", -1, 1, -0.25, S::Linear, T::Plain);
  }
  // Reached only by a value outside the enumerators, which gets an unnamed 0..1 record instead of
  // an error.
  return MakeInfo(id, "", "", 0, 1, 0, S::Linear, T::Plain);
}

ParamInfo CenterFrequencyParamInfo() {
  ParamInfo info = StandardParamInfo(ParamId::Frequency);
  // The id stays Frequency, so lookups by id and MatchParamsFrom treat cutoff and center frequency
  // as the same parameter.
  info.label = "Center Frequency";
  return info;
}

void ThrowInvalidParamUsage() { throw std::logic_error("invalid usage of ParamInfo"); }

Filter::~Filter() = default;

// Values are stored as given, without clamping to the described ranges.
void Filter::SetParams(const Params& params) {
  params_ = params;
  ApplyParams(params_);
}

void Filter::SetParamById(ParamId id, double value) {
  const int index = FindParamIndex(id);
  // An id this design lacks is ignored, and no new design is made.
  if (index < 0 || index >= kMaxParams) return;
  params_[index] = value;
  ApplyParams(params_);
}

int Filter::FindParamIndex(ParamId id) const {
  // The search runs from the last position down, so if an id occurs twice the higher position
  // wins.
  for (int i = ParamCount() - 1; i >= 0; --i) {
    if (DescribeParam(i).id == id) return i;
  }
  return -1;
}

// Positions past the design's count keep the 0.0 from Params.
Params Filter::DefaultParams() const {
  Params defaults;
  const int count = ParamCount();
  for (int i = 0; i < count && i < kMaxParams; ++i) defaults[i] = DescribeParam(i).defaultValue;
  return defaults;
}

void Filter::MatchParamsFrom(const Filter* other) {
  // Starting from the defaults gives parameters that other lacks a defined value. It also
  // overwrites params_ before other is read, so other must be a different object.
  params_ = DefaultParams();
  if (other != nullptr) {
    const int ownCount = ParamCount();
    const int otherCount = other->ParamCount();
    for (int i = 0; i < ownCount && i < kMaxParams; ++i) {
      const ParamInfo own = DescribeParam(i);
      for (int j = 0; j < otherCount && j < kMaxParams; ++j) {
        if (other->DescribeParam(j).id != own.id) continue;
        // The limits are those of this design, since the other one may describe a different range
        // under the same id.
        params_[i] = own.Clamp(other->params_[j]);
        break;
      }
    }
  }
  ApplyParams(params_);
}

}  // namespace Dsp
