/*
 * Builds the description tree on the host's side: the constructor makes the host collection
 * through the component factory, and later calls forward to it. Descriptors and property maps made
 * here are kept in vectors and lent to callers as plain pointers. Host exceptions pass through
 * these calls to the registration entry.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VCollection.h"

#include <utility>

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VEffectDescriptor.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"

AAX_VCollection::AAX_VCollection(IACFUnknown* hostRoot)
    : mRoot(hostRoot), mDescriptionHost(hostRoot) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  // Without a factory the collection stays empty, and the forwarded setters answer
  // AAX_ERROR_NULL_OBJECT.
  if (factory.IsEmpty()) return;
  mCollection.CreateFrom(*factory.Get(), CLSID_AAX_Collection, IID_AAX_Collection);
}

AAX_VCollection::~AAX_VCollection() {
  // The order is explicit because members are destroyed in reverse order of declaration, which
  // would end the property maps before the effects.
  mEffects.clear();
  mPropertyMaps.clear();
  mCollection.Reset();
  mRoot.Reset();
}

AAX_IEffectDescriptor* AAX_VCollection::CreateEffectDescriptor() {
  mEffects.push_back(std::make_unique<AAX_VEffectDescriptor>(mRoot.Get()));
  // The caller must not delete this pointer. It stays valid when the vector grows, since only the
  // unique_ptr moves.
  return mEffects.back().get();
}

AAX_Result AAX_VCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) {
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  // Only this library's descriptors are ever added.
  IACFUnknown* hostDescriptor = static_cast<AAX_VEffectDescriptor*>(descriptor)->HostInterface();
  AAX_FORWARD_RAISING(mCollection, AAX_ERROR_NULL_OBJECT, AddEffect(effectId, hostDescriptor));
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name) {
  AAX_FORWARD_RAISING(mCollection, AAX_ERROR_NULL_OBJECT, SetManufacturerName(name));
}

AAX_Result AAX_VCollection::AddPackageName(const char* name) {
  AAX_FORWARD_RAISING(mCollection, AAX_ERROR_NULL_OBJECT, AddPackageName(name));
}

AAX_Result AAX_VCollection::SetPackageVersion(uint32_t version) {
  AAX_FORWARD_RAISING(mCollection, AAX_ERROR_NULL_OBJECT, SetPackageVersion(version));
}

AAX_IPropertyMap* AAX_VCollection::CreatePropertyMap() {
  std::unique_ptr<AAX_VPropertyMap> map(AAX_VPropertyMap::Create(mRoot.Get()));
  mPropertyMaps.push_back(std::move(map));
  return mPropertyMaps.back().get();
}

AAX_Result AAX_VCollection::SetProperties(AAX_IPropertyMap* properties) {
  // A null map is passed on as a null interface, leaving the answer to the host.
  IACFUnknown* hostMap = properties ? properties->HostInterface() : nullptr;
  AAX_FORWARD_RAISING(mCollection, AAX_ERROR_NULL_OBJECT, SetProperties(hostMap));
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() {
  // Callers get null, not a proxy with nothing behind it, so a null test is enough.
  return mDescriptionHost.IsPresent() ? &mDescriptionHost : nullptr;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const {
  return mDescriptionHost.IsPresent() ? &mDescriptionHost : nullptr;
}

IACFUnknown* AAX_VCollection::HostDefinition() const { return mDescriptionHost.HostDefinition(); }
