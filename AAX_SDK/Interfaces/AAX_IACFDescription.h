// The host's description objects as the plug-in calls them during registration, by
// position (the three root operations are positions 0 to 2). Each later version extends
// the one before. Operations the plug-in never calls keep their slots as reserved or
// pass-through entries.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Lays out the objects through which a plug-in tells the host what it offers. A component
// descriptor collects the context fields and process procedures of one component; it is added to
// an effect descriptor, which is added under an effect id to the collection. Property maps travel
// alongside as plain IACFUnknown pointers, and the description host answers feature queries. A
// version's extra entries may be called only on an object that has answered for that version's
// identifier, because an older object's table ends before them.
class AAX_IACFCollection : public IACFUnknown {
 public:
  // These four entries hold positions 3 to 6 so that AddEffect lands on 7. Removing one would
  // still compile, but AddEffect would then call position 6 and the operations after it would be
  // off by one as well.
  virtual AAX_Result ReservedCollectionSlot3() = 0;
  virtual AAX_Result ReservedCollectionSlot4() = 0;
  virtual AAX_Result ReservedCollectionSlot5() = 0;
  virtual AAX_Result ReservedCollectionSlot6() = 0;
  virtual AAX_Result AddEffect(const char* effectId, IACFUnknown* effectDescriptor) = 0;  // 7
  virtual AAX_Result SetManufacturerName(const char* name) = 0;                           // 8
  virtual AAX_Result AddPackageName(const char* name) = 0;                                // 9
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;                             // 10
  virtual AAX_Result SetProperties(IACFUnknown* propertyMap) = 0;                         // 11

 protected:
  // Protected and non-virtual, so it takes no table entry and a delete through the interface does
  // not compile. A holder gives the object up through the root operations instead.
  ~AAX_IACFCollection() = default;
};

class AAX_IACFEffectDescriptor : public IACFUnknown {
 public:
  // The argument is a bare IACFUnknown, as in SetProperties, so the compiler cannot tell a
  // component descriptor from a property map passed by mistake.
  virtual AAX_Result AddComponent(IACFUnknown* componentDescriptor) = 0;  // 3
  virtual AAX_Result AddName(const char* name) = 0;                       // 4
  virtual AAX_Result AddCategory(uint32_t category) = 0;                  // 5
  virtual AAX_Result ForwardOp6(const void* argument) = 0;                // 6
  // The function travels as void*, which loses its signature; kind alone says what it creates. A
  // procedure paired with the wrong kind compiles and is then called as something it is not.
  virtual AAX_Result AddProcedure(void* procedure, int32_t kind) = 0;     // 7
  virtual AAX_Result SetProperties(IACFUnknown* propertyMap) = 0;         // 8
  virtual AAX_Result ForwardOp9(const void* argument) = 0;                // 9
  virtual AAX_Result ForwardOp10WithProperties(uint32_t selector, const void* value,
                                               IACFUnknown* propertyMap) = 0;  // 10

 protected:
  // Has to stay non-virtual: a virtual destructor declared here would take position 11, which
  // ForwardV2Op11 needs in the next version.
  ~AAX_IACFEffectDescriptor() = default;
};

class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor {
 public:
  virtual AAX_Result ForwardV2Op11(const void* argument) = 0;  // 11

 protected:
  ~AAX_IACFEffectDescriptor_V2() = default;
};

class AAX_IACFComponentDescriptor : public IACFUnknown {
 public:
  virtual AAX_Result ForwardOp3(const void* argument) = 0;            // 3
  virtual AAX_Result ForwardOp4(const void* argument) = 0;            // 4
  // Same argument list as DeclareAudioInputField, so a swapped pair goes unnoticed by the
  // compiler. In AAX a field number is the member's byte offset in the context structure divided
  // by the pointer size: offset 16 in a 64-bit build gives field 2.
  virtual AAX_Result DeclareAudioInputField(uint32_t field) = 0;      // 5
  virtual AAX_Result DeclareAudioOutputField(uint32_t field) = 0;     // 6
  virtual AAX_Result DeclareBufferLengthField(uint32_t field) = 0;    // 7
  virtual AAX_Result ForwardOp8(const void* argument) = 0;            // 8
  virtual AAX_Result DeclareSampleRateField(uint32_t field) = 0;      // 9
  virtual AAX_Result DeclareSideChainInputField(uint32_t field) = 0;  // 10
  virtual AAX_Result DeclareDataInPortField(uint32_t field, uint32_t size,
                                            int32_t optionValue) = 0;  // 11
  virtual AAX_Result DeclareAuxOutputStem(uint32_t field, uint32_t stemFormat,
                                          const char* name) = 0;  // 12
  virtual AAX_Result DeclarePrivateDataField(uint32_t field, uint32_t size,
                                             uint32_t options) = 0;  // 13
  virtual AAX_Result ForwardOp14(const void* argument) = 0;          // 14
  virtual AAX_Result DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                                          uint32_t channelMask) = 0;  // 15
  virtual AAX_Result RegisterNativeProcessProc(void* procedure, IACFUnknown* propertyMap,
                                               void* first, void* second,
                                               uint32_t* outProcedureId) = 0;  // 16
  // The property map is the third argument here but the second in RegisterNativeProcessProc. Its
  // neighbours are void*, to which a map pointer converts silently, so check the order when
  // changing a call from one form to the other.
  virtual AAX_Result RegisterTIProcessProc(void* first, void* second, IACFUnknown* propertyMap,
                                           void* third, void* fourth,
                                           uint32_t* outProcedureId) = 0;  // 17
  // count is the number of ids in meterIds, not their size in bytes: four meters pass 4, although
  // the array takes 16 bytes.
  virtual AAX_Result DeclareMetersField(uint32_t field, const uint32_t* meterIds,
                                        uint32_t count) = 0;  // 18

 protected:
  ~AAX_IACFComponentDescriptor() = default;
};

class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor {
 public:
  virtual AAX_Result ForwardV2Op19(const void* argument) = 0;  // 19

 protected:
  ~AAX_IACFComponentDescriptor_V2() = default;
};

class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2 {
 public:
  // One call can register several procedures, so the ids go to an array instead of the single id
  // of entries 16 and 17. capacity is the number of ids that the array has room for.
  virtual AAX_Result RegisterProcessProcsFromProperties(IACFUnknown* propertyMap,
                                                        uint32_t* outProcedureIds,
                                                        uint32_t capacity) = 0;  // 20

 protected:
  ~AAX_IACFComponentDescriptor_V3() = default;
};

class AAX_IACFPropertyMap : public IACFUnknown {
 public:
  // Returns bool, not AAX_Result: true means the property was found, whereas success as an
  // AAX_Result is zero. Testing one like the other inverts the answer.
  virtual bool GetProperty(int32_t id, int32_t* out) = 0;         // 3
  virtual AAX_Result AddProperty(int32_t id, int32_t value) = 0;  // 4
  virtual AAX_Result RemoveProperty(int32_t id) = 0;              // 5

 protected:
  ~AAX_IACFPropertyMap() = default;
};

class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap {
 public:
  virtual AAX_Result ForwardV2Op6(const void* argument) = 0;  // 6
  virtual bool ForwardV2Op7(const void* argument) = 0;        // 7

 protected:
  ~AAX_IACFPropertyMap_V2() = default;
};

class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2 {
 public:
  // Pointer values need their own pair of entries because a 64-bit pointer does not fit the
  // int32_t of GetProperty and AddProperty; a cast would drop its upper half.
  virtual bool GetPointerProperty(int32_t id, const void** out) = 0;         // 8
  virtual AAX_Result AddPointerProperty(int32_t id, const void* value) = 0;  // 9

 protected:
  ~AAX_IACFPropertyMap_V3() = default;
};

class AAX_IACFDescriptionHost : public IACFUnknown {
 public:
  // The object comes back as a root interface, so it has to be queried for a specific identifier
  // before anything past position 2 is called.
  virtual AAX_Result AcquireFeature(const ACFGuid& featureId, IACFUnknown** out) = 0;  // 3

 protected:
  ~AAX_IACFDescriptionHost() = default;
};

class AAX_IACFFeatureInfo : public IACFUnknown {
 public:
  virtual AAX_Result SupportLevel(int32_t* out) = 0;            // 3
  virtual AAX_Result AcquireProperties(IACFUnknown** out) = 0;  // 4

 protected:
  ~AAX_IACFFeatureInfo() = default;
};

// Class and interface identifiers of the description objects.
constexpr ACFGuid CLSID_AAX_Collection = {
    0x89882C2D, 0x77BC, 0x42EF, {0x70, 0x7B, 0x79, 0x81, 0xB7, 0xBD, 0x0C, 0xCA}};
constexpr ACFGuid IID_AAX_Collection = {
    0x96D42C2D, 0xEBBC, 0x41DF, {0xB1, 0xAB, 0x99, 0x91, 0xA2, 0xEE, 0x0C, 0xCA}};
constexpr ACFGuid CLSID_AAX_EffectDescriptor = {
    0x89872C2D, 0x75BC, 0x423F, {0x40, 0x1B, 0xF9, 0xA1, 0xBA, 0xAD, 0x0C, 0xCA}};
// Shares its first two fields with IID_AAX_Collection and its first three with IID_AAX_HostTrace,
// so a comparison has to cover all 16 bytes to tell them apart.
constexpr ACFGuid IID_AAX_EffectDescriptor = {
    0x96D42C2D, 0xEBBC, 0x41EF, {0xD1, 0xCB, 0x49, 0x94, 0x42, 0xE4, 0x0F, 0xDA}};
// Each version has an identifier of its own. A changed table layout needs a new identifier, since
// a caller relies on the identifier to know how many entries it may use.
constexpr ACFGuid IID_AAX_EffectDescriptor_V2 = {
    0x41ECCC52, 0x416B, 0x4072, {0x84, 0xBD, 0x40, 0xB0, 0x52, 0x10, 0xA7, 0x4C}};
constexpr ACFGuid CLSID_AAX_ComponentDescriptor = {
    0x94872C3D, 0x95BC, 0x413D, {0xD0, 0xDB, 0xD9, 0xB1, 0x2A, 0xAD, 0x0C, 0xCA}};
constexpr ACFGuid IID_AAX_ComponentDescriptor = {
    0x96E42C2D, 0xE2BC, 0x51EF, {0x61, 0xC7, 0x48, 0x99, 0x4A, 0xEB, 0x0C, 0xDA}};
constexpr ACFGuid IID_AAX_ComponentDescriptor_V2 = {
    0x1895259E, 0xAAA9, 0x4F0F, {0xA9, 0x85, 0x14, 0x98, 0x37, 0xB7, 0x6F, 0x89}};
constexpr ACFGuid IID_AAX_ComponentDescriptor_V3 = {
    0x979CFCD4, 0x2BCB, 0x43AE, {0x9C, 0xD0, 0x2D, 0x0E, 0xCD, 0x2A, 0xDC, 0xD5}};
constexpr ACFGuid CLSID_AAX_PropertyMap = {
    0xA587AD3D, 0xD53C, 0x4ADC, {0xD0, 0xDD, 0xD9, 0xD1, 0x2D, 0xDD, 0xDC, 0xDA}};
constexpr ACFGuid IID_AAX_PropertyMap = {
    0x96EE2C2D, 0xEECC, 0x5EFF, {0xE2, 0xD7, 0xE8, 0x49, 0xE3, 0xE2, 0xEE, 0xEE}};
constexpr ACFGuid IID_AAX_PropertyMap_V2 = {
    0x7177DF80, 0x7C9C, 0x11E2, {0xB9, 0x2A, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66}};
constexpr ACFGuid IID_AAX_PropertyMap_V3 = {
    0x6D4AB208, 0xD34B, 0x4368, {0xB4, 0xF1, 0x58, 0xBC, 0x24, 0x3F, 0x45, 0xC9}};
constexpr ACFGuid IID_AAX_DescriptionHost = {
    0xE5BC71DF, 0x4C1F, 0x4CC4, {0x81, 0x4A, 0x5A, 0x7D, 0xD0, 0xE7, 0x0E, 0xF5}};
constexpr ACFGuid IID_AAX_HostDefinition = {
    0xE51741F1, 0x7FCF, 0x11D6, {0xAA, 0xC3, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
constexpr ACFGuid IID_AAX_FeatureInfo = {
    0x24545609, 0xA7C4, 0x44D4, {0xAB, 0xB8, 0xCF, 0x13, 0xEA, 0x9D, 0x0B, 0xDF}};
constexpr ACFGuid IID_AAX_PluginDefinition = {
    0x00EEF015, 0x7FD0, 0x11D6, {0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
