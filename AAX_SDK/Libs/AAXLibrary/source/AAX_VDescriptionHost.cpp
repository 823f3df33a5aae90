/*
 * Wraps the host's description host and the feature objects it hands out. QueryFeature fetches a
 * host feature and gives it to a new AAX_VFeatureInfo, which can in turn fetch a property map and
 * wrap that. At both steps the proxy takes its own reference before the fetched one is released.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VDescriptionHost.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"

namespace {

// Releases the reference a host call handed out once the proxy has taken its own.
struct ReleaseOnExit {
  IACFUnknown* object;
  // Calls Release without a null test, so it may be built only after the pointer was checked, as
  // both users do.
  ~ReleaseOnExit() { object->Release(); }
};

}  // namespace

AAX_VFeatureInfo::AAX_VFeatureInfo(const ACFGuid& featureId, IACFUnknown* hostFeature)
    : mFeatureId(featureId) {
  mFeatureInfo.QueryFrom(hostFeature, IID_AAX_FeatureInfo);
}

AAX_Result AAX_VFeatureInfo::FeatureSupport(int32_t* out) const {
  if (mFeatureInfo.IsEmpty()) return AAX_ERROR_NULL_OBJECT;
  return mFeatureInfo.Get()->SupportLevel(out);
}

AAX_IPropertyMap* AAX_VFeatureInfo::FeatureProperties() const {
  if (mFeatureInfo.IsEmpty()) return nullptr;
  IACFUnknown* hostMap = nullptr;
  if (mFeatureInfo.Get()->AcquireProperties(&hostMap) != AAX_SUCCESS || !hostMap) return nullptr;
  // Declared before the proxy is made, so the fetched reference is released after Acquire returns,
  // and also if it throws.
  const ReleaseOnExit release{hostMap};
  return AAX_VPropertyMap::Acquire(hostMap);
}

AAX_VDescriptionHost::AAX_VDescriptionHost(IACFUnknown* hostRoot) {
  mDescriptionHost.QueryFrom(hostRoot, IID_AAX_DescriptionHost);
  mHostDefinition.QueryFrom(hostRoot, IID_AAX_HostDefinition);
}

AAX_VDescriptionHost::~AAX_VDescriptionHost() {
  mHostDefinition.Reset();
  mDescriptionHost.Reset();
}

// The caller owns the returned object; null covers a missing description host, a failed request
// and a success that brought no feature.
AAX_IFeatureInfo* AAX_VDescriptionHost::QueryFeature(const ACFGuid& featureId) const {
  if (mDescriptionHost.IsEmpty()) return nullptr;
  IACFUnknown* hostFeature = nullptr;
  const AAX_Result result = mDescriptionHost.Get()->AcquireFeature(featureId, &hostFeature);
  if (result != AAX_SUCCESS || !hostFeature) return nullptr;
  const ReleaseOnExit release{hostFeature};
  return new AAX_VFeatureInfo(featureId, hostFeature);
}
