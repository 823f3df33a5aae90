// The host objects of start-up and registration: the root interface, the component
// factory, the host services (trace, diagnostics, assertion), and the description objects
// (collection, effect and component descriptors, property maps, description host, host
// definition), which keep what the module described.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hosts/aax/HostObject.h"

namespace aaxhost {

// Declares no methods beyond its constructor, which makes it answer to IID_Unknown alone.
class HostRoot : public HostFace<Unknown> {
 public:
  explicit HostRoot(HostWorld& world);
};

// Makes the registered classes' objects and answers the asked interface of each.
class HostFactory : public HostFace<ComponentFactory> {
 public:
  explicit HostFactory(HostWorld& world);
  Result CreateInstance(const Guid& classId, Unknown* outer, const Guid& iid, void** out) override;
};

// Messages go to the world's traces list and not into this object, so trace objects of the same
// world share one list.
class HostTrace : public HostFace<TraceService> {
 public:
  explicit HostTrace(HostWorld& world);
  Result Slot3() override;
  Result Trace(int32_t priority, const char* message) override;
};

// Keeps its messages in the world's stackTraces, apart from those of HostTrace.
class HostDiagnostics : public HostFace<DiagnosticsService> {
 public:
  explicit HostDiagnostics(HostWorld& world);
  Result Slot3() override;
  Result Slot4() override;
  Result StackTrace(int32_t priority, int32_t stackPriority, const char* message) override;
};

// Turns a reported assertion into one line of text in the world's assertions list, then returns to
// the module with the result of the call.
class HostAssert : public HostFace<AssertService> {
 public:
  explicit HostAssert(HostWorld& world);
  Result Slot3() override;
  Result Slot4() override;
  Result Slot5() override;
  Result ReportAssert(const char* file, int32_t line, const char* expression,
                      int32_t options) override;
};

// Answers a feature request with a result but no object, so callers have to cope with a null
// pointer even when the result is zero.
class HostDescriptionHost : public HostFace<DescriptionHost> {
 public:
  explicit HostDescriptionHost(HostWorld& world);
  Result AcquireFeature(const Guid& featureId, Unknown** out) override;
};

// Adds no methods of its own; answering to IID_HostDef is what sets it apart from HostRoot.
class HostDefinitionObject : public HostFace<HostDefinition> {
 public:
  explicit HostDefinitionObject(HostWorld& world);
};

// Integer properties are stored here once accepted and can be read back through GetProperty.
// Pointer properties are passed to the call and do not enter the list.
class HostPropertyMap : public HostFace<PropertyMapV3> {
 public:
  explicit HostPropertyMap(HostWorld& world);
  bool GetProperty(int32_t id, int32_t* out) override;
  Result AddProperty(int32_t id, int32_t value) override;
  Result RemoveProperty(int32_t id) override;
  Result Slot6(const void* argument) override;
  bool Slot7(const void* argument) override;
  bool GetPointerProperty(int32_t id, const void** out) override;
  Result AddPointerProperty(int32_t id, const void* value) override;

  // Accepted properties in the order they were added.
  std::vector<std::pair<int32_t, int32_t>> properties;
};

// Gathers what a module declares about one component. Fields and procedures are kept in the order
// they were accepted; a refused declaration leaves both lists alone.
class HostComponentDescriptor : public HostFace<ComponentDescriptorV3> {
 public:
  struct Field {
    // The field number as the module gave it. Neither its range nor repeats are checked, and it is
    // not a position in the fields list.
    uint32_t index;
    std::string declaration;  // "audio input", "private data 4 bytes options 0", ...
  };
  struct Procedure {
    void* procedure;
    // A raw pointer, null when the map passed in was not a HostPropertyMap.
    HostPropertyMap* properties;
  };

  explicit HostComponentDescriptor(HostWorld& world);
  Result Slot3(const void* argument) override;
  Result Slot4(const void* argument) override;
  Result DeclareAudioInputField(uint32_t field) override;
  Result DeclareAudioOutputField(uint32_t field) override;
  Result DeclareBufferLengthField(uint32_t field) override;
  Result Slot8(const void* argument) override;
  Result DeclareSampleRateField(uint32_t field) override;
  Result DeclareSideChainInputField(uint32_t field) override;
  Result DeclareDataInPortField(uint32_t field, uint32_t size, int32_t option) override;
  Result DeclareAuxOutputStem(uint32_t field, uint32_t format, const char* name) override;
  Result DeclarePrivateDataField(uint32_t field, uint32_t size, uint32_t options) override;
  Result Slot14(const void* argument) override;
  Result DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                              uint32_t mask) override;
  Result RegisterNativeProcessProc(void* procedure, Unknown* propertyMap, void* first, void* second,
                                   uint32_t* outId) override;
  Result RegisterTIProcessProc(void* first, void* second, Unknown* propertyMap, void* third,
                               void* fourth, uint32_t* outId) override;
  Result DeclareMetersField(uint32_t field, const uint32_t* ids, uint32_t count) override;
  Result Slot19(const void* argument) override;
  Result RegisterProcessProcsFromProperties(Unknown* propertyMap, uint32_t* outIds,
                                            uint32_t capacity) override;

  std::vector<Field> fields;
  // An entry's position plus one is the id given out by RegisterNativeProcessProc, so removing or
  // reordering entries would break the ids already handed out.
  std::vector<Procedure> procedures;

 private:
  // Keeps the field's declaration when the host accepted it.
  Result Declare(Result result, uint32_t field, std::string declaration);
};

// Describes one effect. Its lists grow only on accepted calls, keep the order of those calls and
// may hold repeats.
class HostEffectDescriptor : public HostFace<EffectDescriptorV2> {
 public:
  struct Procedure {
    void* procedure;
    int32_t kind;
  };

  explicit HostEffectDescriptor(HostWorld& world);
  Result AddComponent(Unknown* componentDescriptor) override;
  Result AddName(const char* name) override;
  Result AddCategory(uint32_t category) override;
  Result Slot6(const void* argument) override;
  Result AddProcedure(void* procedure, int32_t kind) override;
  Result SetProperties(Unknown* propertyMap) override;
  Result Slot9(const void* argument) override;
  Result Slot10(uint32_t selector, const void* value, Unknown* propertyMap) override;
  Result Slot11(const void* argument) override;

  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  // Pointers to the descriptors, not copies: fields declared on a component after AddComponent
  // still show up here.
  std::vector<HostComponentDescriptor*> components;
  std::vector<Procedure> procedures;
};

// The top of the description tree: effects lead to their descriptors, these to components, and
// those to fields and to procedures with their property maps.
class HostCollection : public HostFace<CollectionV1> {
 public:
  struct Effect {
    // Empty when the module passed null. It need not be unique, as AddEffect does not look for an
    // equal id.
    std::string id;
    // Null when the object passed in was not a HostEffectDescriptor, so test it before use.
    HostEffectDescriptor* descriptor;
  };

  explicit HostCollection(HostWorld& world);
  Result Slot3() override;
  Result Slot4() override;
  Result Slot5() override;
  Result Slot6() override;
  Result AddEffect(const char* effectId, Unknown* effectDescriptor) override;
  Result SetManufacturerName(const char* name) override;
  Result AddPackageName(const char* name) override;
  Result SetPackageVersion(uint32_t version) override;
  Result SetProperties(Unknown* propertyMap) override;

  std::vector<Effect> effects;
  std::vector<std::string> packageNames;
  std::string manufacturer;
  // Stays 0 until a version is accepted, so 0 can also mean that none was set.
  uint32_t packageVersion = 0;
};

// Registers the description classes and the host services with the world's factory.
void RegisterDescriptionClasses(HostWorld& world);

}  // namespace aaxhost
