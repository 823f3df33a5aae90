/*
 * Stores and reads effect properties in a host property map, keeping a few pointer properties
 * locally when the host lacks the third map version. Create makes a new host map through the
 * factory, while Acquire wraps an existing one; both then look for later versions and a
 * description host. That description host matters in AddProperty, where its absence turns on a
 * local check of stem formats.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"

#include <memory>
#include <set>

namespace {

constexpr int32_t kInputStemFormatProperty = 51;
constexpr int32_t kOutputStemFormatProperty = 52;
constexpr uint32_t kStemFormatAny = 0xFFFF0000u;
constexpr uint32_t kStemFormatNone = 0xFF9C0000u;

}  // namespace

// The result is non-null even without a factory; such a map simply has no host interface behind
// it. The unique pointer frees the half-built proxy if a step throws.
AAX_VPropertyMap* AAX_VPropertyMap::Create(IACFUnknown* hostRoot) {
  std::unique_ptr<AAX_VPropertyMap> map(new AAX_VPropertyMap());
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  if (!factory.IsEmpty()) {
    map->mMap.CreateFrom(*factory.Get(), CLSID_AAX_PropertyMap, IID_AAX_PropertyMap);
    map->QueryLaterVersions();
  }
  // Runs after QueryLaterVersions because the later versions are among the candidates it asks.
  map->FindDescriptionHost(hostRoot, factory.Get());
  return map.release();
}

AAX_VPropertyMap* AAX_VPropertyMap::Acquire(IACFUnknown* hostMap) {
  std::unique_ptr<AAX_VPropertyMap> map(new AAX_VPropertyMap());
  map->mMap.QueryFrom(hostMap, IID_AAX_PropertyMap);
  map->QueryLaterVersions();
  map->FindDescriptionHost(nullptr, nullptr);
  return map.release();
}

AAX_VPropertyMap::~AAX_VPropertyMap() {
  mMap.Reset();
  mMapV2.Reset();
  mMapV3.Reset();
  mDescriptionHost.Reset();
}

void AAX_VPropertyMap::QueryLaterVersions() {
  if (mMap.IsEmpty()) return;
  mMapV2.QueryFrom(mMap.Get(), IID_AAX_PropertyMap_V2);
  mMapV3.QueryFrom(mMap.Get(), IID_AAX_PropertyMap_V3);
}

void AAX_VPropertyMap::FindDescriptionHost(IACFUnknown* hostRoot, IACFUnknown* factory) {
  // Order of preference: the first candidate that yields a non-null description host ends the
  // search. Acquire passes null for the first two, so there only the map's own interfaces are
  // asked.
  IACFUnknown* const candidates[] = {hostRoot, factory, mMapV2.Get(), mMapV3.Get(), mMap.Get()};
  for (IACFUnknown* candidate : candidates) {
    if (!candidate) continue;
    if (mDescriptionHost.QueryFrom(candidate, IID_AAX_DescriptionHost) == AAX_SUCCESS &&
        !mDescriptionHost.IsEmpty()) {
      return;
    }
  }
}

bool AAX_VPropertyMap::AllowsLocalPointer(int32_t id) {
  // Built once, on first use, and freed at process exit.
  static const std::set<int32_t> kAllowed{36, 37, 38, 39, 40, 41, 42};
  return kAllowed.count(id) != 0;
}

bool AAX_VPropertyMap::GetProperty(int32_t id, int32_t* out) const {
  if (mMap.IsEmpty()) return false;
  return mMap.Get()->GetProperty(id, out);
}

// With the third version the host alone answers, and the local table is not consulted. Otherwise
// an id that was not stored gives false and leaves out untouched.
bool AAX_VPropertyMap::GetPointerProperty(int32_t id, const void** out) const {
  if (!mMapV3.IsEmpty()) return mMapV3.Get()->GetPointerProperty(id, out);
  if (!out) return false;
  const auto found = mLocalPointers.find(id);
  if (found == mLocalPointers.end()) return false;
  *out = found->second;
  return true;
}

AAX_Result AAX_VPropertyMap::AddProperty(int32_t id, int32_t value) {
  // The unsigned view keeps the shifted value between 0 and 65535 even for negative input. For
  // example, 0x00030006 is judged by its upper half, 3.
  const uint32_t format = static_cast<uint32_t>(value);
  const bool isStemFormat = id == kInputStemFormatProperty || id == kOutputStemFormatProperty;
  // The two named formats have upper halves of 65535 and 65436, so they are exempted by an exact
  // match. With a description host the value goes to the host unchecked. The check comes before
  // the map test, so a rejected format gives AAX_ERROR_PROPERTY_UNDEFINED even when there is no
  // map.
  if (isStemFormat && !HasDescriptionHost() && (format >> 16) > kLargestStemLayout &&
      format != kStemFormatAny && format != kStemFormatNone) {
    return AAX_ERROR_PROPERTY_UNDEFINED;
  }
  if (mMap.IsEmpty()) return AAX_ERROR_NULL_OBJECT;
  return mMap.Get()->AddProperty(id, value);
}

AAX_Result AAX_VPropertyMap::AddPointerPropertyForward(int32_t id, const void* value) {
  return AddPointerProperty(id, value);
}

// Chooses between host and local table by the same test as GetPointerProperty, so a stored pointer
// is found again. Without the third version, id 40 is stored and id 43 is refused.
AAX_Result AAX_VPropertyMap::AddPointerProperty(int32_t id, const void* value) {
  if (!mMapV3.IsEmpty()) return mMapV3.Get()->AddPointerProperty(id, value);
  if (!AllowsLocalPointer(id)) return AAX_ERROR_UNIMPLEMENTED;
  // Only the address is kept, and a second call with the same id replaces it; the caller must keep
  // the pointed-to data alive.
  mLocalPointers[id] = value;
  return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::RemoveProperty(int32_t id) {
  if (mMap.IsEmpty()) return AAX_ERROR_NULL_OBJECT;
  return mMap.Get()->RemoveProperty(id);
}

AAX_Result AAX_VPropertyMap::ForwardV2Op6(const void* argument) {
  if (mMapV2.IsEmpty()) return AAX_ERROR_UNIMPLEMENTED;
  return mMapV2.Get()->ForwardV2Op6(argument);
}

bool AAX_VPropertyMap::ForwardV2Op7(const void* argument) {
  if (mMapV2.IsEmpty()) return false;
  return mMapV2.Get()->ForwardV2Op7(argument);
}

// Prefers the newest version held, and gives null when the map has no host interface at all.
IACFUnknown* AAX_VPropertyMap::HostInterface() const {
  if (!mMapV3.IsEmpty()) return mMapV3.Get();
  if (!mMapV2.IsEmpty()) return mMapV2.Get();
  return mMap.Get();
}
