// Proxy of a host property map: properties go to the host's map; pointer properties
// without a third-version map are kept locally for the few ids that allow it.
#pragma once

#include <map>

#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VPropertyMap : public AAX_IPropertyMap {
 public:
  // Stem formats whose upper 16 bits exceed this are undefined without a description host.
  static constexpr uint32_t kLargestStemLayout = 12;

  // A new host map made through the root interface's component factory.
  static AAX_VPropertyMap* Create(IACFUnknown* hostRoot);
  // Wraps a host map the host handed over.
  static AAX_VPropertyMap* Acquire(IACFUnknown* hostMap);
  ~AAX_VPropertyMap() override;
  AAX_VPropertyMap(const AAX_VPropertyMap&) = delete;
  AAX_VPropertyMap& operator=(const AAX_VPropertyMap&) = delete;

  // false without the host map.
  bool GetProperty(int32_t id, int32_t* out) const override;
  bool GetPointerProperty(int32_t id, const void** out) const override;
  // The stem-format check for ids 51 and 52, then the host; -20004 without the host map.
  AAX_Result AddProperty(int32_t id, int32_t value) override;
  AAX_Result AddPointerPropertyForward(int32_t id, const void* value) override;
  AAX_Result AddPointerProperty(int32_t id, const void* value) override;
  AAX_Result RemoveProperty(int32_t id) override;
  AAX_Result ForwardV2Op6(const void* argument) override;
  bool ForwardV2Op7(const void* argument) override;
  IACFUnknown* HostInterface() const override;

  bool HasDescriptionHost() const { return !mDescriptionHost.IsEmpty(); }

 private:
  AAX_VPropertyMap() = default;
  void QueryLaterVersions();
  // Asks each object in turn for the description host until one answers.
  void FindDescriptionHost(IACFUnknown* hostRoot, IACFUnknown* factory);
  static bool AllowsLocalPointer(int32_t id);

  AAX_InterfaceRef<AAX_IACFPropertyMap> mMap;
  AAX_InterfaceRef<AAX_IACFPropertyMap_V2> mMapV2;
  AAX_InterfaceRef<AAX_IACFPropertyMap_V3> mMapV3;
  AAX_InterfaceRef<AAX_IACFDescriptionHost> mDescriptionHost;
  std::map<int32_t, const void*> mLocalPointers;
};
