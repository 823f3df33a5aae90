// The controller side of the VST3 plug-in object: the exported parameters and units built
// from the plug-in's parameters, and what the host said about the track (channel context).
#pragma once

#include <cstdint>

#include "framework/IPluginBase.h"
#include "framework/Mutex.h"
#include "framework/TextBuffer.h"
#include "framework/VST3/IPluginVST3Parameter.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace plugfw {

class IPluginVST3ControllerBase {
 public:
  static constexpr Steinberg::Vst::ParamID kBypassParamId = IPluginVST3BypassParameter::kId;
  // Ids from here on: 130 per MIDI channel, controllers 0..127, then channel aftertouch
  // (128) and pitch bend (129).
  static constexpr Steinberg::Vst::ParamID kMidiParamIdBase = 0x10002;
  static constexpr int kMidiParamsPerChannel = 130;
  static constexpr int kMidiChannelAftertouch = 128;
  static constexpr int kMidiPitchBend = 129;

  IPluginVST3ControllerBase() = default;
  IPluginVST3ControllerBase(const IPluginVST3ControllerBase&) = delete;
  IPluginVST3ControllerBase& operator=(const IPluginVST3ControllerBase&) = delete;

  // The bypass first (not for instruments), the root unit, one exported parameter per
  // plug-in parameter with a unit for each group it names, then the MIDI controller
  // parameters and their units when the plug-in takes MIDI.
  void CreateParametersAndUnits(IPluginBase& plugin, Steinberg::Vst::EditControllerEx1& controller,
                                bool isInstrument, bool takesMidiInput);
  // Sets the exported parameter's normalized value (kept to 0..1); false when there is
  // none with the id or the value is not finite.
  // Any thread: the values are read and written under a lock of their own (the UI thread's
  // host calls and the module's idle thread may both be at them), which no host call and no
  // block is ever made under.
  bool SetExportedParamValue(Steinberg::Vst::ParamID id, double normalizedValue);
  // The exported parameter's normalized value; 0 when there is none with the id.
  double GetExportedParamValue(Steinberg::Vst::ParamID id) const;
  // The bypass parameter of the last initialize; null before and after terminate.
  IPluginVST3BypassParameter* GetBypassParameter() const { return mBypassParameter; }

 protected:
  // Set once the object's SDK part exists.
  void SetParameterContainer(Steinberg::Vst::ParameterContainer* container) {
    mParameters = container;
  }
  void ForgetBypassParameter() { mBypassParameter = nullptr; }

  Steinberg::Vst::ParameterContainer* mParameters = nullptr;
  IPluginVST3BypassParameter* mBypassParameter = nullptr;
  TextBuffer mChannelName;
  TextBuffer mChannelNamespace;
  TextBuffer mChannelId;
  int32_t mChannelNamespaceIndex = 0;
  int32_t mChannelIndex = 0;
  int32_t mChannelColor = 0;

 private:
  mutable Mutex mExportedValuesLock;
  Steinberg::Vst::UnitID UnitForGroup(IPluginBase& plugin,
                                      Steinberg::Vst::EditControllerEx1& controller,
                                      const char* group);
  void CreateMidiParametersAndUnits(Steinberg::Vst::EditControllerEx1& controller);
};

}  // namespace plugfw
