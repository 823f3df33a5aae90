/*
 * Keeps the four bus lists and the processing set-up of an object that is both component and
 * controller, and answers the host's questions about them. The add methods fill the lists;
 * getBusList then picks the list for every later count, query or activation, so the index a host
 * passes is the position in order of adding. Parameters and units stay with EditControllerEx1,
 * which is called after a range check here. Audio rendering and state are left to subclasses:
 * process and the state hooks answer kNotImplemented until overridden.
 */
#include "vst3sdk_extras/SingleComponentEffect.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace Steinberg {

namespace Vst {

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput),
      audioOutputs(kAudio, kOutput),
      eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput) {
  // These values stand until setupProcessing accepts a set-up, so getProcessSetup returns defined
  // numbers even before the host has called it.
  processSetup.processMode = kRealtime;
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

// ---- Buses ----

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                               BusType busType, int32 flags) {
  auto* bus = new AudioBus(name, busType, flags, arrangement);
  // The false tells the smart pointer not to add a reference: it takes over the one from new. With
  // true the count would never reach zero and the bus would leak. The caller gets a borrowed
  // pointer and must not release it.
  audioInputs.emplace_back(bus, false);
  return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name,
                                                SpeakerArrangement arrangement, BusType busType,
                                                int32 flags) {
  auto* bus = new AudioBus(name, busType, flags, arrangement);
  audioOutputs.emplace_back(bus, false);
  return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels,
                                               BusType busType, int32 flags) {
  auto* bus = new EventBus(name, busType, flags, channels);
  eventInputs.emplace_back(bus, false);
  return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels,
                                                BusType busType, int32 flags) {
  auto* bus = new EventBus(name, busType, flags, channels);
  eventOutputs.emplace_back(bus, false);
  return bus;
}

// Clearing drops the lists' references, so pointers returned earlier by the add methods must not
// be used afterwards unless the caller holds its own reference.
tresult SingleComponentEffect::removeAudioBusses() {
  audioInputs.clear();
  audioOutputs.clear();
  return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses() {
  eventInputs.clear();
  eventOutputs.clear();
  return kResultOk;
}

// Any direction other than kInput selects the output list; null comes solely from a media type
// that is neither kAudio nor kEvent.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
  if (type == kAudio) return dir == kInput ? &audioInputs : &audioOutputs;
  if (type == kEvent) return dir == kInput ? &eventInputs : &eventOutputs;
  return nullptr;
}

// ---- IPluginBase ----

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
  return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
  // The buses go before the base class tears down the controller. A later initialize starts with
  // empty lists, so a subclass has to add its buses again.
  removeAudioBusses();
  removeEventBusses();
  return EditControllerEx1::terminate();
}

// ---- IEditController / IUnitInfo ----

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex,
                                                           ParameterInfo& info) {
  // With three parameters, indexes 0 to 2 reach the base class, while -1 and 3 stop here and leave
  // info untouched.
  if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
  return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (unitIndex < 0 || unitIndex >= static_cast<int32>(units.size())) return kResultFalse;
  return EditControllerEx1::getUnitInfo(unitIndex, info);
}

// ---- IComponent ----

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) { return kNotImplemented; }

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
  const BusList* list = getBusList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir,
                                                     int32 index, BusInfo& bus) {
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
  // A bus is built without its media type or direction, so both are filled in from the request
  // before the bus adds its own details.
  bus.mediaType = type;
  bus.direction = dir;
  return (*list)[static_cast<size_t>(index)]->getInfo(bus) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir,
                                                      int32 index, TBool state) {
  // Activation changes a flag on the bus and leaves the list alone, so bus counts and indexes stay
  // the same.
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
  (*list)[static_cast<size_t>(index)]->setActive(state);
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) { return kResultOk; }

// ---- IAudioProcessor ----

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement*, int32,
                                                             SpeakerArrangement*, int32) {
  // Every proposed arrangement is refused and the buses keep the one they were added with, which
  // getBusArrangement reports.
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arrangement) {
  BusList* list = getBusList(kAudio, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
  // The list holds general bus pointers, so the cast checks that this one really is an AudioBus
  // before its arrangement is read.
  auto* bus = FCast<AudioBus>((*list)[static_cast<size_t>(index)].get());
  if (!bus) return kResultFalse;
  arrangement = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
  // The check goes through the virtual method, so a subclass that overrides canProcessSampleSize
  // to accept kSample64 widens this call as well. A refused set-up leaves the previous one in
  // force.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) { return kNotImplemented; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return kNoTail; }

}  // namespace Vst
}  // namespace Steinberg
