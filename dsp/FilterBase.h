// The abstract filter object, its parameter set and the parameter descriptions.
#pragma once

#include <string>
#include <vector>

#include "dsp/Sections.h"

namespace Dsp {

constexpr int kMaxParams = 8;

// Native parameter values by position; positions past the design's count hold nothing.
struct Params {
  double values[kMaxParams] = {};

  double& operator[](int index) { return values[index]; }
  double operator[](int index) const { return values[index]; }
};

enum class ParamId : int {
  SampleRate = 0,
  Frequency = 1,
  Resonance = 2,
  BandwidthOctaves = 3,
  BandwidthHz = 4,
  Gain = 5,
  Slope = 6,
  Order = 7,
  RippleDb = 8,
  StopbandDb = 9,
  TransitionWidth = 10,
  PoleDistance = 11,
  PoleAngle = 12,
  ZeroDistance = 13,
  ZeroAngle = 14,
  PoleReal = 15,
  ZeroReal = 16,
};

// Description of one parameter: range, default, conversions to and from a 0..1 control
// value, and its display text. A plain copyable value.
struct ParamInfo {
  using Conversion = double (*)(const ParamInfo& info, double value);
  using TextFormat = std::string (*)(const ParamInfo& info, double value);

  ParamId id = ParamId::SampleRate;
  const char* shortName = "";
  const char* label = "";
  double minimum = 0.0;
  double maximum = 0.0;
  double defaultValue = 0.0;
  Conversion toControlValue = nullptr;
  Conversion toNativeValue = nullptr;
  TextFormat toText = nullptr;

  double ToControlValue(double nativeValue) const { return toControlValue(*this, nativeValue); }
  double ToNativeValue(double controlValue) const { return toNativeValue(*this, controlValue); }
  std::string ToText(double nativeValue) const { return toText(*this, nativeValue); }
  // The value limited to the native values of the control values 0 and 1.
  double Clamp(double nativeValue) const;
};

// The record of an id; the Frequency id gives the "Cutoff Frequency" record.
ParamInfo StandardParamInfo(ParamId id);
// The Frequency record of the band designs.
ParamInfo CenterFrequencyParamInfo();
// Throws std::logic_error("invalid usage of ParamInfo").
[[noreturn]] void ThrowInvalidParamUsage();

class Filter {
 public:
  virtual ~Filter();

  virtual int KindCode() const = 0;
  virtual std::string DisplayName() const = 0;
  virtual int ParamCount() const = 0;
  // Throws std::logic_error("invalid usage of ParamInfo") for a position the design lacks.
  virtual ParamInfo DescribeParam(int position) const = 0;
  virtual std::vector<SectionRoots> PoleZeroPairs() const = 0;
  virtual Complex ResponseAt(double normalizedFrequency) const = 0;
  virtual int ChannelCount() const = 0;
  virtual void ResetState() = 0;
  virtual void ProcessDouble(int sampleCount, double* const* channels) = 0;
  virtual void ProcessFloat(int sampleCount, float* const* channels) = 0;
  // Designs from the set without storing it.
  virtual void ApplyParams(const Params& params) = 0;

  // Stores the set and designs from it.
  void SetParams(const Params& params);
  void SetParamById(ParamId id, double value);
  int FindParamIndex(ParamId id) const;
  Params DefaultParams() const;
  // Takes over the values of the parameters both filters have (clamped), then designs.
  void MatchParamsFrom(const Filter* other);

  const Params& GetParams() const { return params_; }

 protected:
  Filter() = default;
  Filter(const Filter&) = default;
  Filter& operator=(const Filter&) = default;

 private:
  Params params_;
};

}  // namespace Dsp
