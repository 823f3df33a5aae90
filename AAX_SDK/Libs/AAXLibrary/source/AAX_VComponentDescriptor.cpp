/*
 * Describes one algorithm component to the host by forwarding field declarations and procedure
 * registrations to a host descriptor made in the constructor. The second and third versions of
 * that descriptor are optional and queried from the first. Procedures can be registered directly
 * or from a property map; the latter goes to the third version if present, else the map is read
 * here and turned into the direct registrations. Property maps made or copied on the way belong to
 * this object and live until it is destroyed.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VComponentDescriptor.h"

#include <memory>
#include <utility>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"

namespace {

// Both bounds are inclusive, so a copy tries 392 ids, among them the pointer properties 36 to 42
// and the buffer length, 54.
constexpr int32_t kFirstCopiedProperty = 10;
constexpr int32_t kLastCopiedProperty = 401;
// The presence of 13 or 14 asks for a native registration and that of 15 for a TI one; their
// values are not read here.
constexpr int32_t kNativeProcessIdProperty = 13;
constexpr int32_t kNativeProcessIdProperty2 = 14;
constexpr int32_t kTIProcessIdProperty = 15;
constexpr int32_t kAudioBufferLengthProperty = 54;

// Answers null both for a missing property and for one that holds null; HasPointerProperty tells
// the two apart. The const is cast away because the registration calls take void*.
void* PointerProperty(const AAX_IPropertyMap& properties, int32_t id) {
  const void* value = nullptr;
  if (!properties.GetPointerProperty(id, &value)) return nullptr;
  return const_cast<void*>(value);
}

// Only presence counts: the value is dropped, so a property set to 0 is still found.
bool HasProperty(const AAX_IPropertyMap& properties, int32_t id) {
  int32_t value = 0;
  return properties.GetProperty(id, &value);
}

bool HasPointerProperty(const AAX_IPropertyMap& properties, int32_t id) {
  const void* value = nullptr;
  return properties.GetPointerProperty(id, &value);
}

}  // namespace

AAX_VComponentDescriptor::AAX_VComponentDescriptor(IACFUnknown* hostRoot) : mRoot(hostRoot) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  if (factory.IsEmpty()) return;
  mDescriptor.CreateFrom(*factory.Get(), CLSID_AAX_ComponentDescriptor,
                         IID_AAX_ComponentDescriptor);
  // The later versions are queried from this object, so without it they stay empty as well.
  if (mDescriptor.IsEmpty()) return;
  mDescriptorV2.QueryFrom(mDescriptor.Get(), IID_AAX_ComponentDescriptor_V2);
  mDescriptorV3.QueryFrom(mDescriptor.Get(), IID_AAX_ComponentDescriptor_V3);
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor() {
  // The maps go first, while the descriptor and root interfaces are still held.
  mPropertyMaps.clear();
  mDescriptor.Reset();
  mDescriptorV2.Reset();
  mDescriptorV3.Reset();
  mRoot.Reset();
}

AAX_Result AAX_VComponentDescriptor::ForwardOp3(const void* argument) {
  // As in the other forwards here, a host exception is not caught but travels up to the
  // registration entry.
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp3(argument));
}

AAX_Result AAX_VComponentDescriptor::DeclareAudioInputField(uint32_t field) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareAudioInputField(field));
}

AAX_Result AAX_VComponentDescriptor::DeclareAudioOutputField(uint32_t field) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareAudioOutputField(field));
}

AAX_Result AAX_VComponentDescriptor::DeclareBufferLengthField(uint32_t field) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareBufferLengthField(field));
}

AAX_Result AAX_VComponentDescriptor::ForwardOp8(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp8(argument));
}

AAX_Result AAX_VComponentDescriptor::DeclareSampleRateField(uint32_t field) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareSampleRateField(field));
}

AAX_Result AAX_VComponentDescriptor::DeclareSideChainInputField(uint32_t field) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareSideChainInputField(field));
}

AAX_Result AAX_VComponentDescriptor::DeclareDataInPortField(uint32_t field, uint32_t size,
                                                            int32_t optionValue) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareDataInPortField(field, size, optionValue));
}

AAX_Result AAX_VComponentDescriptor::DeclareAuxOutputStem(uint32_t field, uint32_t stemFormat,
                                                          const char* name) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareAuxOutputStem(field, stemFormat, name));
}

AAX_Result AAX_VComponentDescriptor::DeclarePrivateDataField(uint32_t field, uint32_t size,
                                                             uint32_t options) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclarePrivateDataField(field, size, options));
}

AAX_Result AAX_VComponentDescriptor::ForwardV2Op19(const void* argument) {
  // Absence of the second version answers AAX_ERROR_UNIMPLEMENTED, not the null object error, even
  // when the first version is absent too.
  AAX_FORWARD_RAISING(mDescriptorV2, AAX_ERROR_UNIMPLEMENTED, ForwardV2Op19(argument));
}

AAX_Result AAX_VComponentDescriptor::ForwardOp14(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp14(argument));
}

AAX_Result AAX_VComponentDescriptor::DeclareMetersField(uint32_t field, const uint32_t* meterIds,
                                                        uint32_t count) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, DeclareMetersField(field, meterIds, count));
}

AAX_Result AAX_VComponentDescriptor::DeclareMidiNodeField(uint32_t field, int32_t kind,
                                                          const char* name, uint32_t channelMask) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT,
                      DeclareMidiNodeField(field, kind, name, channelMask));
}

AAX_Result AAX_VComponentDescriptor::ForwardOp4(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp4(argument));
}

AAX_IPropertyMap* AAX_VComponentDescriptor::CreatePropertyMap() {
  std::unique_ptr<AAX_VPropertyMap> map(AAX_VPropertyMap::Create(mRoot.Get()));
  mPropertyMaps.push_back(std::move(map));
  // The pointer is lent: the vector owns the map.
  return mPropertyMaps.back().get();
}

AAX_IPropertyMap* AAX_VComponentDescriptor::CopyPropertyMap(const AAX_IPropertyMap* source) {
  // Made before the source is tested, so a null source gives a new map with nothing copied into
  // it.
  AAX_IPropertyMap* copy = CreatePropertyMap();
  if (!source) return copy;
  for (int32_t id = kFirstCopiedProperty; id <= kLastCopiedProperty; ++id) {
    int32_t value = 0;
    const void* pointer = nullptr;
    // The integer form is tried first, so an id that answers to both forms is copied as an integer
    // only. Ids that answer to neither are skipped.
    if (source->GetProperty(id, &value)) {
      copy->AddProperty(id, value);
    } else if (source->GetPointerProperty(id, &pointer)) {
      copy->AddPointerProperty(id, pointer);
    }
  }
  return copy;
}

AAX_Result AAX_VComponentDescriptor::RegisterNativeProcessProc(void* procedure,
                                                               AAX_IPropertyMap* properties,
                                                               void* first, void* second,
                                                               uint32_t* outProcedureId) {
  // The host takes its own map interface, not this library's proxy; a null map is passed on as
  // null.
  IACFUnknown* hostMap = properties ? properties->HostInterface() : nullptr;
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT,
                      RegisterNativeProcessProc(procedure, hostMap, first, second, outProcedureId));
}

AAX_Result AAX_VComponentDescriptor::RegisterTIProcessProc(void* first, void* second,
                                                           AAX_IPropertyMap* properties,
                                                           void* third, void* fourth,
                                                           uint32_t* outProcedureId) {
  IACFUnknown* hostMap = properties ? properties->HostInterface() : nullptr;
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT,
                      RegisterTIProcessProc(first, second, hostMap, third, fourth, outProcedureId));
}

AAX_Result AAX_VComponentDescriptor::RegisterProcessProcsFromProperties(
    AAX_IPropertyMap* properties, uint32_t* outProcedureIds, uint32_t capacity) {
  // The third version reads the map itself, so a null map is passed to it, whereas the manual road
  // below dereferences the map and must refuse null first.
  if (!mDescriptorV3.IsEmpty()) {
    IACFUnknown* hostMap = properties ? properties->HostInterface() : nullptr;
    return mDescriptorV3.Get()->RegisterProcessProcsFromProperties(hostMap, outProcedureIds,
                                                                   capacity);
  }
  if (mDescriptor.IsEmpty() || !properties) return AAX_ERROR_NULL_OBJECT;
  return ManuallyAddProcessProcs(properties, outProcedureIds, capacity);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::MapWithoutBufferLength(AAX_IPropertyMap* properties) {
  // The common case costs no copy: the caller's own map is used as it stands.
  if (!HasProperty(*properties, kAudioBufferLengthProperty)) return properties;
  // Removal is done on a copy so that the caller's map keeps property 54, which the TI
  // registration still receives. This descriptor owns the copy, so nobody has to free it.
  AAX_IPropertyMap* copy = CopyPropertyMap(properties);
  // A copy with no host interface behind it would register the procedure without properties, so
  // the original map is used, property 54 included.
  if (!copy || !copy->HostInterface()) return properties;
  int32_t value = 0;
  const bool gotPropertySuccess = copy->GetProperty(kAudioBufferLengthProperty, &value);
  AAX_ASSERT(0 != gotPropertySuccess);
  if (!gotPropertySuccess) return properties;
  const AAX_Result removeNativeAudioBufferLengthResult =
      copy->RemoveProperty(kAudioBufferLengthProperty);
  AAX_ASSERT(AAX_SUCCESS == removeNativeAudioBufferLengthResult);
  return copy;
}

// Makes up to two registrations, native first and then TI, gathering their ids in a local list.
// The first failure returns at once with outProcedureIds untouched, though a native procedure
// registered before a TI failure stays registered with the host. A map with none of the ids 13, 14
// and 15 registers nothing and answers success if the output has room for the closing 0.
AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs(AAX_IPropertyMap* properties,
                                                             uint32_t* outProcedureIds,
                                                             uint32_t capacity) {
  std::vector<uint32_t> ids;
  AAX_Result result = AAX_SUCCESS;
  const bool native = HasProperty(*properties, kNativeProcessIdProperty) ||
                      HasProperty(*properties, kNativeProcessIdProperty2);
  if (native) {
    // A missing procedure is traced but does not stop the registration: the host gets a null
    // pointer and its result decides.
    if (!HasPointerProperty(*properties, kNativeProcessProc)) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration,
                             "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value "
                             "found for AAX_eProperty_NativeProcessProc");
    }
    void* procedure = PointerProperty(*properties, kNativeProcessProc);
    void* instanceInit = PointerProperty(*properties, kNativeInstanceInit);
    void* background = PointerProperty(*properties, kNativeBackground);
    // Only the map is swapped; the pointers above were read from the original.
    AAX_IPropertyMap* map = MapWithoutBufferLength(properties);
    uint32_t id = 0;
    result = RegisterNativeProcessProc(procedure, map, instanceInit, background, &id);
    if (result != AAX_SUCCESS) return result;
    ids.push_back(id);
  }
  if (HasProperty(*properties, kTIProcessIdProperty)) {
    if (!HasPointerProperty(*properties, kTIDLLFileName)) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration,
                             "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value "
                             "found for AAX_eProperty_TIDLLFileName");
    }
    if (!HasPointerProperty(*properties, kTIProcessProc)) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration,
                             "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value "
                             "found for AAX_eProperty_TIProcessProc");
    }
    uint32_t id = 0;
    // The file name and procedure take the two leading places, before the map. The map is the
    // caller's own, with the buffer length kept.
    result = RegisterTIProcessProc(PointerProperty(*properties, kTIDLLFileName),
                                   PointerProperty(*properties, kTIProcessProc), properties,
                                   PointerProperty(*properties, kTIInstanceInit),
                                   PointerProperty(*properties, kTIBackground), &id);
    if (result != AAX_SUCCESS) return result;
    ids.push_back(id);
  }
  if (outProcedureIds) {
    // One slot is reserved for the closing 0: two ids need a capacity of 3, since 2 >= 2 overflows
    // and 2 >= 3 does not. The test comes after the registrations, so an overflow does not undo
    // them. A null output skips it.
    if (ids.size() >= capacity) return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    for (size_t i = 0; i < ids.size(); ++i) outProcedureIds[i] = ids[i];
    // The list has no separate count, so the 0 marks its end: ids 7 and 9 are written as 7, 9, 0.
    outProcedureIds[ids.size()] = 0;
  }
  return result;
}
