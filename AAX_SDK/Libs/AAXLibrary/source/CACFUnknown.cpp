/*
 * Keeps an object's reference count and a module-wide count of live objects. The private face
 * routes its root operations to the own-reference methods, and the release that reaches zero runs
 * the last-reference hook and then destroys the object. Construction and destruction adjust the
 * live count.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

namespace {

// Objects alive in this module: changed only by atomic increments and decrements.
std::atomic<int32_t> gLiveObjects{0};

}  // namespace

CACFUnknown::CACFUnknown() : CACFUnknown(nullptr) {}

// The reference count starts at 0, so the creator must take the first reference. Taking the
// private face's address before it is constructed is fine, as it is only stored.
CACFUnknown::CACFUnknown(IACFUnknown* aggregatingRoot)
    : mControllingUnknown(aggregatingRoot ? aggregatingRoot : &mPrivateUnknown),
      mPrivateUnknown(*this) {
  gLiveObjects.fetch_add(1, std::memory_order_acq_rel);
}

CACFUnknown::~CACFUnknown() { gLiveObjects.fetch_sub(1, std::memory_order_acq_rel); }

AAX_Result CACFUnknown::OnObjectCreated() { return AAX_SUCCESS; }

void CACFUnknown::OnLastReference() {}

void CACFUnknown::DestroyObject() { delete this; }

AAX_Result CACFUnknown::QueryOwnInterface(const ACFGuid& iid, void** out) {
  if (!out) return AAX_ERROR_NULL_ARGUMENT;
  *out = nullptr;
  if (iid != IID_IACFUnknown) return kACFNoInterface;
  *out = &mPrivateUnknown;
  mPrivateUnknown.AddRef();
  return AAX_SUCCESS;
}

uint32_t CACFUnknown::AddOwnReference() {
  return static_cast<uint32_t>(mReferenceCount.fetch_add(1, std::memory_order_acq_rel) + 1);
}

uint32_t CACFUnknown::ReleaseOwnReference() {
  // The count is kept in a local because the object may be gone by the return.
  const int32_t count = mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) {
    OnLastReference();
    DestroyObject();
  }
  return static_cast<uint32_t>(count);
}

int32_t CACFUnknown::LiveObjectCount() { return gLiveObjects.load(std::memory_order_acquire); }

AAX_Result CACFUnknown::PrivateUnknownFace::QueryInterface(const ACFGuid& iid, void** out) {
  return mOwner.QueryOwnInterface(iid, out);
}

uint32_t CACFUnknown::PrivateUnknownFace::AddRef() { return mOwner.AddOwnReference(); }

uint32_t CACFUnknown::PrivateUnknownFace::Release() { return mOwner.ReleaseOwnReference(); }
