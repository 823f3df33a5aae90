// The host's own declarations of every interface it offers or calls at the AAX module's
// boundary, by position: the three root operations are positions 0 to 2, then each
// interface's operations in order; a later version extends the one before. No virtual
// destructors, so the vtable index is the position. Never the module's headers.
#pragma once

#include <cstdint>

#include "hosts/aax/Guid.h"

namespace aaxhost {

using Result = int32_t;

// Raw results of the object model.
constexpr Result kNoInterface = static_cast<Result>(0x80000004u);
// Values above INT32_MAX go through an unsigned literal and a cast, so as a signed Result they
// come out negative: 0x80000005 becomes -2147483643.
constexpr Result kEmptyHolderRaised = static_cast<Result>(0x80000005u);
constexpr Result kEntryPointCaught = static_cast<Result>(0x8000FFFFu);

// Each interface below derives from this one, directly or through an earlier version, by single
// inheritance. An object's interface pointer therefore has one vtable, and can be passed wherever
// an Unknown* is declared.
class Unknown {
 public:
  // The pointer comes back untyped, so the caller must cast it to exactly the interface that iid
  // names. A wrong cast compiles and then calls through the wrong table.
  virtual Result QueryInterface(const Guid& iid, void** out) = 0;  // 0
  virtual uint32_t AddRef() = 0;                                   // 1
  virtual uint32_t Release() = 0;                                  // 2

 protected:
  // Protected as well as non-virtual: deleting an object through an interface pointer does not
  // compile, which leaves AddRef and Release as the way to manage its life. Every interface below
  // repeats this for its own type.
  ~Unknown() = default;
};

class ComponentFactory : public Unknown {
 public:
  // Two identifiers with different jobs: classId chooses what is made, iid chooses which of its
  // interfaces is written to out.
  virtual Result CreateInstance(const Guid& classId, Unknown* outer, const Guid& iid,
                                void** out) = 0;  // 3

 protected:
  ~ComponentFactory() = default;
};

// ---- Host services ----
class TraceService : public Unknown {
 public:
  // Holds position 3 so that Trace lands on 4. Without it Trace would slide to 3, and a module
  // calling position 4 would read past the end of the table.
  virtual Result Slot3() = 0;
  virtual Result Trace(int32_t priority, const char* message) = 0;  // 4

 protected:
  ~TraceService() = default;
};

// Two placeholders follow the three root operations, which puts StackTrace at 3 + 2 = 5.
class DiagnosticsService : public Unknown {
 public:
  virtual Result Slot3() = 0;
  virtual Result Slot4() = 0;
  virtual Result StackTrace(int32_t priority, int32_t stackPriority, const char* message) = 0;  // 5

 protected:
  ~DiagnosticsService() = default;
};

// The same pattern with three placeholders: 3, 4 and 5 are filled, so ReportAssert is at 6.
class AssertService : public Unknown {
 public:
  virtual Result Slot3() = 0;
  virtual Result Slot4() = 0;
  virtual Result Slot5() = 0;
  virtual Result ReportAssert(const char* file, int32_t line, const char* expression,
                              int32_t options) = 0;  // 6

 protected:
  ~AssertService() = default;
};

// ---- Description objects ----
class CollectionV1 : public Unknown {
 public:
  // Placeholders for 3 to 6; AddEffect depends on there being exactly four of them.
  virtual Result Slot3() = 0;
  virtual Result Slot4() = 0;
  virtual Result Slot5() = 0;
  virtual Result Slot6() = 0;
  // The descriptor arrives as the root interface. As declared, only positions 0 to 2 can be called
  // on it, and its own operations have to be reached through QueryInterface.
  virtual Result AddEffect(const char* effectId, Unknown* effectDescriptor) = 0;  // 7
  virtual Result SetManufacturerName(const char* name) = 0;                       // 8
  virtual Result AddPackageName(const char* name) = 0;                            // 9
  virtual Result SetPackageVersion(uint32_t version) = 0;                         // 10
  virtual Result SetProperties(Unknown* propertyMap) = 0;                         // 11

 protected:
  ~CollectionV1() = default;
};

class EffectDescriptorV1 : public Unknown {
 public:
  virtual Result AddComponent(Unknown* componentDescriptor) = 0;                          // 3
  virtual Result AddName(const char* name) = 0;                                           // 4
  virtual Result AddCategory(uint32_t category) = 0;                                      // 5
  virtual Result Slot6(const void* argument) = 0;                                         // 6
  // The procedure is untyped and kind says what it is. For kinds 0 and 1 it must be cast back to
  // CreateProcedureFn before it is called.
  virtual Result AddProcedure(void* procedure, int32_t kind) = 0;                         // 7
  virtual Result SetProperties(Unknown* propertyMap) = 0;                                 // 8
  virtual Result Slot9(const void* argument) = 0;                                         // 9
  virtual Result Slot10(uint32_t selector, const void* value, Unknown* propertyMap) = 0;  // 10

 protected:
  ~EffectDescriptorV1() = default;
};

// Inherits 3 to 10 unchanged and adds 11, so a version 2 pointer also serves as version 1. The
// reverse does not hold: a call at 11 on a version 1 table reads beyond it.
class EffectDescriptorV2 : public EffectDescriptorV1 {
 public:
  virtual Result Slot11(const void* argument) = 0;  // 11

 protected:
  ~EffectDescriptorV2() = default;
};

// Fills 3 to 18 without a gap. Insert nothing here, even at the end: the later versions continue
// from 19, and every position of theirs would move.
class ComponentDescriptorV1 : public Unknown {
 public:
  virtual Result Slot3(const void* argument) = 0;                                              // 3
  virtual Result Slot4(const void* argument) = 0;                                              // 4
  virtual Result DeclareAudioInputField(uint32_t field) = 0;                                   // 5
  virtual Result DeclareAudioOutputField(uint32_t field) = 0;                                  // 6
  virtual Result DeclareBufferLengthField(uint32_t field) = 0;                                 // 7
  virtual Result Slot8(const void* argument) = 0;                                              // 8
  virtual Result DeclareSampleRateField(uint32_t field) = 0;                                   // 9
  virtual Result DeclareSideChainInputField(uint32_t field) = 0;                               // 10
  virtual Result DeclareDataInPortField(uint32_t field, uint32_t size, int32_t option) = 0;    // 11
  virtual Result DeclareAuxOutputStem(uint32_t field, uint32_t format, const char* name) = 0;  // 12
  virtual Result DeclarePrivateDataField(uint32_t field, uint32_t size,
                                         uint32_t options) = 0;  // 13
  virtual Result Slot14(const void* argument) = 0;               // 14
  virtual Result DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                                      uint32_t mask) = 0;  // 15
  // One procedure comes before the property map, which makes outId the fifth argument.
  virtual Result RegisterNativeProcessProc(void* procedure, Unknown* propertyMap, void* first,
                                           void* second, uint32_t* outId) = 0;  // 16
  // Two pointers come before the property map here, so it is the third argument and outId the
  // sixth. The two registrations cannot share a signature.
  virtual Result RegisterTIProcessProc(void* first, void* second, Unknown* propertyMap, void* third,
                                       void* fourth, uint32_t* outId) = 0;                     // 17
  // The ids are a plain array whose length is known only from count.
  virtual Result DeclareMetersField(uint32_t field, const uint32_t* ids, uint32_t count) = 0;  // 18

 protected:
  ~ComponentDescriptorV1() = default;
};

// Adds a single operation, yet it must stay in the chain: version 3 starts at 20 only because this
// one takes 19.
class ComponentDescriptorV2 : public ComponentDescriptorV1 {
 public:
  virtual Result Slot19(const void* argument) = 0;  // 19

 protected:
  ~ComponentDescriptorV2() = default;
};

class ComponentDescriptorV3 : public ComponentDescriptorV2 {
 public:
  // Several ids may come back from one call, so outIds is an array and capacity bounds how many
  // entries may be written.
  virtual Result RegisterProcessProcsFromProperties(Unknown* propertyMap, uint32_t* outIds,
                                                    uint32_t capacity) = 0;  // 20

 protected:
  ~ComponentDescriptorV3() = default;
};

class PropertyMapV1 : public Unknown {
 public:
  // Returns bool, not Result. Under the usual x86-64 calling convention only the low byte of the
  // return register is then meaningful, so declaring it as a 32-bit Result could read leftover
  // bits.
  virtual bool GetProperty(int32_t id, int32_t* out) = 0;     // 3
  virtual Result AddProperty(int32_t id, int32_t value) = 0;  // 4
  virtual Result RemoveProperty(int32_t id) = 0;              // 5

 protected:
  ~PropertyMapV1() = default;
};

// Position 7 returns bool like GetProperty, while 6 returns a Result; the two must not be swapped.
class PropertyMapV2 : public PropertyMapV1 {
 public:
  virtual Result Slot6(const void* argument) = 0;  // 6
  virtual bool Slot7(const void* argument) = 0;    // 7

 protected:
  ~PropertyMapV2() = default;
};

class PropertyMapV3 : public PropertyMapV2 {
 public:
  // Pointers need their own pair of operations because the int32_t value of GetProperty and
  // AddProperty cannot hold a 64-bit address.
  virtual bool GetPointerProperty(int32_t id, const void** out) = 0;     // 8
  virtual Result AddPointerProperty(int32_t id, const void* value) = 0;  // 9

 protected:
  ~PropertyMapV3() = default;
};

class DescriptionHost : public Unknown {
 public:
  // The feature comes back as the root interface, so a more specific one has to be asked of it
  // with QueryInterface.
  virtual Result AcquireFeature(const Guid& featureId, Unknown** out) = 0;  // 3

 protected:
  ~DescriptionHost() = default;
};

// The host definition: answered, never called.
class HostDefinition : public Unknown {
 protected:
  ~HostDefinition() = default;
};

// ---- The module's seven entry points ----
using RegisterPluginFn = Result (*)(Unknown* root, Unknown** outDefinition);
using RegisterComponentFn = Result (*)(Unknown* root, uint32_t index, Unknown** out);
using GetClassFactoryFn = Result (*)(void*, void*, void*, Unknown** out);
using CanUnloadNowFn = Result (*)(Unknown*);
using StartupFn = Result (*)(Unknown* root);
using ShutdownFn = Result (*)(Unknown*);
using GetSDKVersionFn = Result (*)(uint64_t* out);

// The create procedures registered on an effect (kinds 0 and 1).
using CreateProcedureFn = Unknown* (*)();

}  // namespace aaxhost
