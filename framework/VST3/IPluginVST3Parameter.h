// The parameters a VST3 host sees: one per plug-in parameter, mapping through the
// plug-in's own parameter object, and the bypass switch.
#pragma once

#include "framework/IParam.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace plugfw {

class IPluginVST3Parameter : public Steinberg::Vst::Parameter {
 public:
  // The info is filled from the parameter (not owned), which must outlive this object.
  IPluginVST3Parameter(IParam* param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);

  // The parameter's display text for the normalized value, widened byte by byte.
  void toString(Steinberg::Vst::ParamValue valueNormalized,
                Steinberg::Vst::String128 string) const override;
  // False only when the text stands for no finite value.
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const override;
  // Through the shape, snapped to the step when stepped, kept within min..max.
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  IParam* GetParam() const { return mParam; }

  OBJ_METHODS(IPluginVST3Parameter, Parameter)

 private:
  IParam* mParam;
};

class IPluginVST3BypassParameter : public Steinberg::Vst::StringListParameter {
 public:
  static constexpr Steinberg::Vst::ParamID kId = 0x10000;

  // "Bypass", entries "off" and "on", automatable list flagged as the bypass.
  IPluginVST3BypassParameter();

  // Values outside 0..1 read as the nearer end.
  void toString(Steinberg::Vst::ParamValue valueNormalized,
                Steinberg::Vst::String128 string) const override;

  OBJ_METHODS(IPluginVST3BypassParameter, StringListParameter)
};

}  // namespace plugfw
