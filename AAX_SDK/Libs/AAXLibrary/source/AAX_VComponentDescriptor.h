// Proxy of a host component descriptor: the context fields, process procedures and
// property maps of one algorithm component.
#pragma once

#include <memory>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VPropertyMap;

class AAX_VComponentDescriptor : public AAX_IComponentDescriptor {
 public:
  // Pointer properties a component's procedures are registered from.
  enum ProcessProcProperty : int32_t {
    kNativeProcessProc = 36,
    kNativeInstanceInit = 37,
    kNativeBackground = 38,
    kTIDLLFileName = 39,
    kTIProcessProc = 40,
    kTIInstanceInit = 41,
    kTIBackground = 42,
  };

  explicit AAX_VComponentDescriptor(IACFUnknown* hostRoot);
  // Deletes its property maps, then releases its interfaces and the root interface.
  ~AAX_VComponentDescriptor() override;
  AAX_VComponentDescriptor(const AAX_VComponentDescriptor&) = delete;
  AAX_VComponentDescriptor& operator=(const AAX_VComponentDescriptor&) = delete;

  AAX_Result ForwardOp3(const void* argument) override;
  AAX_Result DeclareAudioInputField(uint32_t field) override;
  AAX_Result DeclareAudioOutputField(uint32_t field) override;
  AAX_Result DeclareBufferLengthField(uint32_t field) override;
  AAX_Result ForwardOp8(const void* argument) override;
  AAX_Result DeclareSampleRateField(uint32_t field) override;
  AAX_Result DeclareSideChainInputField(uint32_t field) override;
  AAX_Result DeclareDataInPortField(uint32_t field, uint32_t size, int32_t optionValue) override;
  AAX_Result DeclareAuxOutputStem(uint32_t field, uint32_t stemFormat, const char* name) override;
  AAX_Result DeclarePrivateDataField(uint32_t field, uint32_t size, uint32_t options) override;
  AAX_Result ForwardV2Op19(const void* argument) override;
  AAX_Result ForwardOp14(const void* argument) override;
  AAX_Result DeclareMetersField(uint32_t field, const uint32_t* meterIds, uint32_t count) override;
  AAX_Result DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                                  uint32_t channelMask) override;
  AAX_Result ForwardOp4(const void* argument) override;
  AAX_IPropertyMap* CreatePropertyMap() override;
  // A new owned map holding the source's properties with ids 10 to 401.
  AAX_IPropertyMap* CopyPropertyMap(const AAX_IPropertyMap* source) override;
  AAX_Result RegisterNativeProcessProc(void* procedure, AAX_IPropertyMap* properties, void* first,
                                       void* second, uint32_t* outProcedureId) override;
  AAX_Result RegisterTIProcessProc(void* first, void* second, AAX_IPropertyMap* properties,
                                   void* third, void* fourth, uint32_t* outProcedureId) override;
  AAX_Result RegisterProcessProcsFromProperties(AAX_IPropertyMap* properties,
                                                uint32_t* outProcedureIds,
                                                uint32_t capacity) override;

  // The interface to hand to the host (the first version).
  IACFUnknown* HostInterface() const { return mDescriptor.Get(); }

 private:
  // Registers the procedures named by the map's pointer properties one by one, for a
  // host descriptor without the third version.
  AAX_Result ManuallyAddProcessProcs(AAX_IPropertyMap* properties, uint32_t* outProcedureIds,
                                     uint32_t capacity);
  // The map to register native procedures with: a copy without property 54 when the map
  // has it, else the map itself.
  AAX_IPropertyMap* MapWithoutBufferLength(AAX_IPropertyMap* properties);

  AAX_InterfaceRef<IACFUnknown> mRoot;
  AAX_InterfaceRef<AAX_IACFComponentDescriptor> mDescriptor;
  AAX_InterfaceRef<AAX_IACFComponentDescriptor_V2> mDescriptorV2;
  AAX_InterfaceRef<AAX_IACFComponentDescriptor_V3> mDescriptorV3;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
