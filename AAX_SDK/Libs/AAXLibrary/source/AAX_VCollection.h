// Proxy of the host's collection: the effects of the module with the package's names,
// manufacturer and version. It owns every descriptor and property map made through it,
// and its destruction ends the whole description tree.
#pragma once

#include <memory>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VDescriptionHost.h"

class AAX_VEffectDescriptor;
class AAX_VPropertyMap;

class AAX_VCollection : public AAX_ICollection {
 public:
  explicit AAX_VCollection(IACFUnknown* hostRoot);
  // Deletes every descriptor and property map, then releases the description host, the
  // host collection and the root interface.
  ~AAX_VCollection() override;
  AAX_VCollection(const AAX_VCollection&) = delete;
  AAX_VCollection& operator=(const AAX_VCollection&) = delete;

  AAX_IEffectDescriptor* CreateEffectDescriptor() override;
  // -20004 for a null descriptor or without the host collection.
  AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  AAX_IPropertyMap* CreatePropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
  AAX_IDescriptionHost* DescriptionHost() override;
  const AAX_IDescriptionHost* DescriptionHost() const override;
  IACFUnknown* HostDefinition() const override;

  // The host collection, asked for the plug-in definition at the end of registration.
  IACFUnknown* HostInterface() const { return mCollection.Get(); }

 private:
  AAX_InterfaceRef<IACFUnknown> mRoot;
  AAX_VDescriptionHost mDescriptionHost;
  AAX_InterfaceRef<AAX_IACFCollection> mCollection;
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mEffects;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
