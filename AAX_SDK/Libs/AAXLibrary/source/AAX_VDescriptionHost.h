// Proxies of the host's description host (queried from the root interface with the host
// definition) and of the feature information it gives out.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VFeatureInfo : public AAX_IFeatureInfo {
 public:
  AAX_VFeatureInfo(const ACFGuid& featureId, IACFUnknown* hostFeature);
  ~AAX_VFeatureInfo() override = default;
  AAX_VFeatureInfo(const AAX_VFeatureInfo&) = delete;
  AAX_VFeatureInfo& operator=(const AAX_VFeatureInfo&) = delete;

  // -20004 without the feature-info interface.
  AAX_Result FeatureSupport(int32_t* out) const override;
  AAX_IPropertyMap* FeatureProperties() const override;
  const ACFGuid& FeatureId() const override { return mFeatureId; }

 private:
  ACFGuid mFeatureId;
  AAX_InterfaceRef<AAX_IACFFeatureInfo> mFeatureInfo;
};

class AAX_VDescriptionHost : public AAX_IDescriptionHost {
 public:
  explicit AAX_VDescriptionHost(IACFUnknown* hostRoot);
  // Releases the host definition and the description host.
  ~AAX_VDescriptionHost() override;
  AAX_VDescriptionHost(const AAX_VDescriptionHost&) = delete;
  AAX_VDescriptionHost& operator=(const AAX_VDescriptionHost&) = delete;

  AAX_IFeatureInfo* QueryFeature(const ACFGuid& featureId) const override;

  bool IsPresent() const { return !mDescriptionHost.IsEmpty(); }
  IACFUnknown* HostDefinition() const { return mHostDefinition.Get(); }

 private:
  AAX_InterfaceRef<AAX_IACFDescriptionHost> mDescriptionHost;
  AAX_InterfaceRef<IACFUnknown> mHostDefinition;
};
