/*
 * Describes one effect to the host through a descriptor made by the host's component factory. The
 * object also owns the component descriptors and property maps it creates, so callers get plain
 * pointers that stay valid until it is destroyed. A typical path creates a component or map here,
 * fills it, then passes it back to AddComponent or SetProperties, which give the host the
 * underlying interface instead of the proxy.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VEffectDescriptor.h"

#include <memory>
#include <utility>

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VComponentDescriptor.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"

namespace {

// Turns a null map into a null interface, so callers may pass no properties at all.
IACFUnknown* HostMapOf(const AAX_IPropertyMap* properties) {
  return properties ? properties->HostInterface() : nullptr;
}

}  // namespace

AAX_VEffectDescriptor::AAX_VEffectDescriptor(IACFUnknown* hostRoot) : mRoot(hostRoot) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  // Leaving early keeps both descriptor holders empty, so later calls give their fallbacks. The
  // root is already held by then, because new components and maps are built from it.
  if (factory.IsEmpty()) return;
  mDescriptor.CreateFrom(*factory.Get(), CLSID_AAX_EffectDescriptor, IID_AAX_EffectDescriptor);
  if (mDescriptor.IsEmpty()) return;
  mDescriptorV2.QueryFrom(mDescriptor.Get(), IID_AAX_EffectDescriptor_V2);
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor() {
  mComponents.clear();
  mPropertyMaps.clear();
  mDescriptor.Reset();
  mDescriptorV2.Reset();
  mRoot.Reset();
}

// The vector holds unique pointers, so its growth moves only the pointers and addresses returned
// earlier remain good. Creating a component does not register it; AddComponent does that.
AAX_IComponentDescriptor* AAX_VEffectDescriptor::CreateComponentDescriptor() {
  mComponents.push_back(std::make_unique<AAX_VComponentDescriptor>(mRoot.Get()));
  return mComponents.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
  // Only this library's descriptors are ever added.
  IACFUnknown* hostComponent =
      component ? static_cast<AAX_VComponentDescriptor*>(component)->HostInterface() : nullptr;
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, AddComponent(hostComponent));
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, AddName(name));
}

AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t category) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, AddCategory(category));
}

AAX_Result AAX_VEffectDescriptor::ForwardOp6(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp6(argument));
}

AAX_Result AAX_VEffectDescriptor::AddProcedure(void* procedure, int32_t kind) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, AddProcedure(procedure, kind));
}

AAX_IPropertyMap* AAX_VEffectDescriptor::CreatePropertyMap() {
  // Held by a unique pointer before the push, so the map is freed if growing the vector throws.
  std::unique_ptr<AAX_VPropertyMap> map(AAX_VPropertyMap::Create(mRoot.Get()));
  mPropertyMaps.push_back(std::move(map));
  return mPropertyMaps.back().get();
}

AAX_Result AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* properties) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, SetProperties(HostMapOf(properties)));
}

AAX_Result AAX_VEffectDescriptor::ForwardOp9(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT, ForwardOp9(argument));
}

AAX_Result AAX_VEffectDescriptor::ForwardOp10WithProperties(uint32_t selector, const void* value,
                                                            AAX_IPropertyMap* properties) {
  AAX_FORWARD_RAISING(mDescriptor, AAX_ERROR_NULL_OBJECT,
                      ForwardOp10WithProperties(selector, value, HostMapOf(properties)));
}

// The one operation that needs the second version; a host with only the first still serves the
// others.
AAX_Result AAX_VEffectDescriptor::ForwardV2Op11(const void* argument) {
  AAX_FORWARD_RAISING(mDescriptorV2, AAX_ERROR_UNIMPLEMENTED, ForwardV2Op11(argument));
}
