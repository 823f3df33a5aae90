/*
 * Describes a plug-in parameter to a VST3 host and converts between normalized values, plain
 * values and text. The constructor fills the SDK's info once from the IParam; later conversions go
 * back to that IParam, so its own shape and display rules decide the result. The bypass switch has
 * no IParam and builds on the SDK's string list instead.
 */
#include "framework/VST3/IPluginVST3Parameter.h"

#include <cmath>

#include "framework/TextBuffer.h"
#include "framework/VST3/VST3Strings.h"

namespace plugfw {

using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

namespace {

constexpr int kString128Units = 128;

// NaN fails both comparisons below and would pass through unchanged, so non-finite values are
// caught first. Positive infinity therefore reads as 0, not 1.
ParamValue SaneNormalized(ParamValue value) {
  if (!std::isfinite(value)) return 0.0;
  return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

Steinberg::int32 StepCountOf(const IParam& param) {
  if (param.Type() == kTypeDouble) return 0;
  return static_cast<Steinberg::int32>(param.GetMax() - param.GetMin());
}

Steinberg::int32 FlagsOf(const IParam& param) {
  Steinberg::int32 flags = param.GetCanAutomate() ? ParameterInfo::kCanAutomate : 0;
  if (param.Type() == kTypeEnum) flags |= ParameterInfo::kIsList;
  return flags;
}

}  // namespace

IPluginVST3Parameter::IPluginVST3Parameter(IParam* param, Steinberg::Vst::ParamID id,
                                           Steinberg::Vst::UnitID unitId)
    : mParam(param) {
  info.id = id;
  WidenBytes(info.title, kString128Units, param->GetName());
  info.shortTitle[0] = 0;
  WidenBytes(info.units, kString128Units, param->GetLabel());
  info.stepCount = StepCountOf(*param);
  info.defaultNormalizedValue = param->GetDefault(true);
  // The host reads the value in effect (a saved default preset may have set it), not the
  // declared default.
  valueNormalized = param->ToNormalized(param->Value());
  info.unitId = unitId;
  info.flags = FlagsOf(*param);
  precision = param->GetDisplayPrecision();
}

void IPluginVST3Parameter::toString(ParamValue valueNormalized, String128 string) const {
  TextBuffer display;
  mParam->GetDisplay(SaneNormalized(valueNormalized), true, display);
  WidenBytes(string, kString128Units, display.Get());
}

bool IPluginVST3Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const {
  TextBuffer text;
  Utf16ToAnsi(text, string);
  // The result is checked in a local first, so the caller's value stays untouched on failure.
  const double normalized = mParam->ToNormalized(mParam->StringToValue(text.Get()));
  if (!std::isfinite(normalized)) return false;
  valueNormalized = normalized;
  return true;
}

ParamValue IPluginVST3Parameter::toPlain(ParamValue valueNormalized) const {
  return mParam->FromNormalized(valueNormalized);
}

ParamValue IPluginVST3Parameter::toNormalized(ParamValue plainValue) const {
  return mParam->ToNormalized(plainValue);
}

IPluginVST3BypassParameter::IPluginVST3BypassParameter()
    : StringListParameter(STR16("Bypass"), kId, nullptr,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsList |
                              ParameterInfo::kIsBypass,
                          Steinberg::Vst::kRootUnitId) {
  // The order matters: the first entry answers to normalized 0, the second to 1.
  appendString(STR16("off"));
  appendString(STR16("on"));
}

void IPluginVST3BypassParameter::toString(ParamValue valueNormalized, String128 string) const {
  // The base class turns the value into a list index, so it is first brought to a range that lands
  // on one of the two entries.
  StringListParameter::toString(SaneNormalized(valueNormalized), string);
}

}  // namespace plugfw
