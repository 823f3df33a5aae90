// Proxy of a host effect descriptor: names, category, procedures and the components of
// one effect.
#pragma once

#include <memory>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VComponentDescriptor;
class AAX_VPropertyMap;

class AAX_VEffectDescriptor : public AAX_IEffectDescriptor {
 public:
  explicit AAX_VEffectDescriptor(IACFUnknown* hostRoot);
  // Deletes its components and property maps, then releases its interfaces and the root.
  ~AAX_VEffectDescriptor() override;
  AAX_VEffectDescriptor(const AAX_VEffectDescriptor&) = delete;
  AAX_VEffectDescriptor& operator=(const AAX_VEffectDescriptor&) = delete;

  AAX_IComponentDescriptor* CreateComponentDescriptor() override;
  // Hands the component's host interface over (null for a null component).
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result ForwardOp6(const void* argument) override;
  AAX_Result AddProcedure(void* procedure, int32_t kind) override;
  AAX_IPropertyMap* CreatePropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
  AAX_Result ForwardOp9(const void* argument) override;
  AAX_Result ForwardOp10WithProperties(uint32_t selector, const void* value,
                                       AAX_IPropertyMap* properties) override;
  AAX_Result ForwardV2Op11(const void* argument) override;

  // The interface to hand to the host (the first version).
  IACFUnknown* HostInterface() const { return mDescriptor.Get(); }

 private:
  AAX_InterfaceRef<IACFUnknown> mRoot;
  AAX_InterfaceRef<AAX_IACFEffectDescriptor> mDescriptor;
  AAX_InterfaceRef<AAX_IACFEffectDescriptor_V2> mDescriptorV2;
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponents;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
