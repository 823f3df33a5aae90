// The plug-in side's description interfaces, which the effect's registration programs
// against: the collection of effects, an effect's descriptor, a component's descriptor,
// property maps, the description host and its feature information. The proxies of the
// support library implement them over the host's description objects.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Gives registration code typed objects in place of the host's bare pointers. The usual path
// starts at the collection: create an effect descriptor, create a component descriptor from it,
// declare fields and procedures on that, then pass each object to the Add call of the one that
// created it. Collections, effects and components can each create property maps. Feature queries
// run beside this path, from the description host to a feature-information object and on to its
// properties.
class AAX_IPropertyMap;
class AAX_IEffectDescriptor;
class AAX_IComponentDescriptor;
class AAX_IDescriptionHost;
class AAX_IFeatureInfo;

class AAX_IPropertyMap {
 public:
  // Virtual so that a map can be deleted through this interface, which the protected destructors
  // of the host interfaces rule out.
  virtual ~AAX_IPropertyMap() = default;
  virtual bool GetProperty(int32_t id, int32_t* out) const = 0;
  // out receives a pointer, not a copy of the data behind it, so that data has to stay alive while
  // the result is in use.
  virtual bool GetPointerProperty(int32_t id, const void** out) const = 0;
  virtual AAX_Result AddProperty(int32_t id, int32_t value) = 0;
  virtual AAX_Result AddPointerPropertyForward(int32_t id, const void* value) = 0;
  // The type of the pointer is lost on the way in, so whoever reads the property has to cast it
  // back to the type that was stored.
  virtual AAX_Result AddPointerProperty(int32_t id, const void* value) = 0;
  virtual AAX_Result RemoveProperty(int32_t id) = 0;
  virtual AAX_Result ForwardV2Op6(const void* argument) = 0;
  virtual bool ForwardV2Op7(const void* argument) = 0;
  // The interface to hand to the host: the latest version present, or null.
  virtual IACFUnknown* HostInterface() const = 0;
};

class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result ForwardOp3(const void* argument) = 0;
  virtual AAX_Result DeclareAudioInputField(uint32_t field) = 0;
  virtual AAX_Result DeclareAudioOutputField(uint32_t field) = 0;
  virtual AAX_Result DeclareBufferLengthField(uint32_t field) = 0;
  virtual AAX_Result ForwardOp8(const void* argument) = 0;
  virtual AAX_Result DeclareSampleRateField(uint32_t field) = 0;
  virtual AAX_Result DeclareSideChainInputField(uint32_t field) = 0;
  virtual AAX_Result DeclareDataInPortField(uint32_t field, uint32_t size, int32_t optionValue) = 0;
  virtual AAX_Result DeclareAuxOutputStem(uint32_t field, uint32_t stemFormat,
                                          const char* name) = 0;
  virtual AAX_Result DeclarePrivateDataField(uint32_t field, uint32_t size, uint32_t options) = 0;
  // The order here is not the host's: entry 19 stands before 14, and ForwardOp4 follows the MIDI
  // declaration. The numbers in these names therefore say nothing about the place in this class.
  virtual AAX_Result ForwardV2Op19(const void* argument) = 0;
  virtual AAX_Result ForwardOp14(const void* argument) = 0;
  virtual AAX_Result DeclareMetersField(uint32_t field, const uint32_t* meterIds,
                                        uint32_t count) = 0;
  // Node kinds: 0 input, 1 output, 2 global, 3 transport.
  virtual AAX_Result DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                                          uint32_t channelMask) = 0;
  virtual AAX_Result ForwardOp4(const void* argument) = 0;
  virtual AAX_IPropertyMap* CreatePropertyMap() = 0;
  // The source is const, so a variant can be built from an existing map without changing the
  // original.
  virtual AAX_IPropertyMap* CopyPropertyMap(const AAX_IPropertyMap* source) = 0;
  // Takes the typed map, while the host's entry 16 expects an IACFUnknown. An implementation gets
  // that pointer from HostInterface(), which can be null.
  virtual AAX_Result RegisterNativeProcessProc(void* procedure, AAX_IPropertyMap* properties,
                                               void* first, void* second,
                                               uint32_t* outProcedureId) = 0;
  virtual AAX_Result RegisterTIProcessProc(void* first, void* second, AAX_IPropertyMap* properties,
                                           void* third, void* fourth, uint32_t* outProcedureId) = 0;
  virtual AAX_Result RegisterProcessProcsFromProperties(AAX_IPropertyMap* properties,
                                                        uint32_t* outProcedureIds,
                                                        uint32_t capacity) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_IComponentDescriptor* CreateComponentDescriptor() = 0;
  // The typed argument lets the compiler reject a property map here, a check that the host's
  // AddComponent cannot give.
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result ForwardOp6(const void* argument) = 0;
  // Procedure kinds: 0 creates the effect-parameters object, 1 the GUI object.
  virtual AAX_Result AddProcedure(void* procedure, int32_t kind) = 0;
  virtual AAX_IPropertyMap* CreatePropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
  virtual AAX_Result ForwardOp9(const void* argument) = 0;
  virtual AAX_Result ForwardOp10WithProperties(uint32_t selector, const void* value,
                                               AAX_IPropertyMap* properties) = 0;
  virtual AAX_Result ForwardV2Op11(const void* argument) = 0;
};

class AAX_IFeatureInfo {
 public:
  virtual ~AAX_IFeatureInfo() = default;
  // The return value says whether the question was answered and out holds the answer, so a
  // successful call alone does not mean that the feature is supported.
  virtual AAX_Result FeatureSupport(int32_t* out) const = 0;
  // A new property map owned by the caller, or null.
  virtual AAX_IPropertyMap* FeatureProperties() const = 0;
  // Returns a reference, so an implementation has to keep the identifier in storage that outlives
  // the call; a temporary would dangle.
  virtual const ACFGuid& FeatureId() const = 0;
};

class AAX_IDescriptionHost {
 public:
  virtual ~AAX_IDescriptionHost() = default;
  // A new feature-information object owned by the caller, or null.
  virtual AAX_IFeatureInfo* QueryFeature(const ACFGuid& featureId) const = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  virtual AAX_IEffectDescriptor* CreateEffectDescriptor() = 0;
  // effectId names the effect within the collection, apart from the display names that AddName
  // gives the descriptor.
  virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
  virtual AAX_IPropertyMap* CreatePropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
  virtual AAX_IDescriptionHost* DescriptionHost() = 0;
  // A const collection yields a const description host, which is enough for feature queries
  // because QueryFeature is const.
  virtual const AAX_IDescriptionHost* DescriptionHost() const = 0;
  // Returned as a root interface, so a caller has to query it for a specific interface to do more
  // than the root operations.
  virtual IACFUnknown* HostDefinition() const = 0;
};
