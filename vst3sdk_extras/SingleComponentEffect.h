// One object that is at once the audio component (IComponent, IAudioProcessor) and its
// edit controller (EditControllerEx1): one reference count, one parameter container, the
// four bus lists and the stored processing set-up.
#pragma once

#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace Steinberg {
namespace Vst {

// The controller's setState and getState under names of their own, so that they stay
// apart from the component's calls of the same signature.
class SingleComponentControllerPart : public EditControllerEx1 {
 public:
  tresult PLUGIN_API setState(IBStream* state) final { return setControllerState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return getControllerState(state); }

  virtual tresult setControllerState(IBStream*) { return kNotImplemented; }
  virtual tresult getControllerState(IBStream*) { return kNotImplemented; }
};

// The component's setState and getState under names of their own.
class SingleComponentProcessorPart : public IComponent {
 public:
  tresult PLUGIN_API setState(IBStream* state) final { return setComponentStateFromHost(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return getComponentStateForHost(state); }

  virtual tresult setComponentStateFromHost(IBStream*) { return kNotImplemented; }
  virtual tresult getComponentStateForHost(IBStream*) { return kNotImplemented; }
};

class SingleComponentEffect : public SingleComponentControllerPart,
                              public SingleComponentProcessorPart,
                              public IAudioProcessor {
 public:
  SingleComponentEffect();
  ~SingleComponentEffect() override;

  // ---- Buses ----
  AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                          BusType busType = kMain, int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                           BusType busType = kMain, int32 flags = BusInfo::kDefaultActive);
  EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  tresult removeAudioBusses();
  tresult removeEventBusses();
  // Null for a media type or direction without a list.
  BusList* getBusList(MediaType type, BusDirection dir);
  BusList& getAudioInputs() { return audioInputs; }
  BusList& getAudioOutputs() { return audioOutputs; }
  const ProcessSetup& getProcessSetup() const { return processSetup; }

  // ---- IPluginBase ----
  tresult PLUGIN_API initialize(FUnknown* context) override;
  // Releases the buses, then the controller's parameters, units and host context.
  tresult PLUGIN_API terminate() override;

  // ---- IEditController / IUnitInfo: indexes outside the lists answer kResultFalse ----
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;

  // ---- IComponent ----
  tresult PLUGIN_API getControllerClassId(TUID classId) override;
  tresult PLUGIN_API setIoMode(IoMode mode) override;
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                BusInfo& bus) override;
  tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                 TBool state) override;
  tresult PLUGIN_API setActive(TBool state) override;

  // ---- IAudioProcessor ----
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                        SpeakerArrangement* outputs, int32 numOuts) override;
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                       SpeakerArrangement& arrangement) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override;
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(TBool state) override;
  tresult PLUGIN_API process(ProcessData& data) override;
  uint32 PLUGIN_API getTailSamples() override;

  OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
  DEFINE_INTERFACES
    DEF_INTERFACE(IComponent)
    DEF_INTERFACE(IAudioProcessor)
  END_DEFINE_INTERFACES(EditControllerEx1)
  REFCOUNT_METHODS(EditControllerEx1)

 protected:
  BusList audioInputs;
  BusList audioOutputs;
  BusList eventInputs;
  BusList eventOutputs;
  ProcessSetup processSetup;
};

}  // namespace Vst
}  // namespace Steinberg
