/*
 * Passes controller requests on to five versioned host interfaces and builds page tables through
 * the host. The constructor asks the host object for each version once, and later calls only read
 * those holders, so the fallback a method gives was settled at construction. Plain requests hand
 * AAX_FORWARD a holder, the result for a missing version and the host call. The page-table methods
 * instead give CreatePageTable a presence flag and a lambda; it makes the object through the
 * component factory, lets the lambda pass it to the host slot and wraps it on success.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VController.h"

#include "AAX_SDK/Interfaces/AAX_IACFPageTable.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPageTable.h"

// The results of the five version queries are not looked at: a version the host lacks leaves its
// holder empty, and the methods that need it meet that later with their own fallback.
AAX_VController::AAX_VController(IACFUnknown* hostObject) {
  if (!hostObject) return;
  mController.QueryFrom(hostObject, IID_AAX_Controller_V1);
  mControllerV2.QueryFrom(hostObject, IID_AAX_Controller_V2);
  mControllerV3.QueryFrom(hostObject, IID_AAX_Controller_V3);
  mControllerV4.QueryFrom(hostObject, IID_AAX_Controller_V4);
  mControllerV5.QueryFrom(hostObject, IID_AAX_Controller_V5);
  mComponentFactory = AAX_QueryComponentFactory(hostObject);
}

// Releases every held host interface; defined here so that only the library calls the host.
AAX_VController::~AAX_VController() = default;

AAX_Result AAX_VController::ForwardV1Slot3(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot3(argument));
}
AAX_Result AAX_VController::QuerySampleRate(float* sampleRate) const {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, GetSampleRate(sampleRate));
}
AAX_Result AAX_VController::QueryInputStemFormat(uint32_t* stemFormat) const {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, GetInputStemFormat(stemFormat));
}
AAX_Result AAX_VController::QueryOutputStemFormat(uint32_t* stemFormat) const {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, GetOutputStemFormat(stemFormat));
}
AAX_Result AAX_VController::ForwardV1Slot7(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot7(argument));
}
AAX_Result AAX_VController::ForwardV1Slot8(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot8(argument));
}
AAX_Result AAX_VController::ForwardV1Slot9(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot9(argument));
}
AAX_Result AAX_VController::ReportLatency(int32_t samples) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, SetSignalLatency(samples));
}
AAX_Result AAX_VController::ForwardV1Slot11(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot11(argument));
}
AAX_Result AAX_VController::SendDataPacket(uint32_t fieldIndex, const void* data, uint32_t size) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, PostPacket(fieldIndex, data, size));
}
// Shares the host slot of ForwardV2Slot20 and fills the other two arguments with zero, so a first
// of 7 reaches the host as Slot20(7, 0, 0).
AAX_Result AAX_VController::ForwardV2Slot20FirstOnly(uint32_t first) {
  AAX_FORWARD(mControllerV2, AAX_ERROR_UNIMPLEMENTED, Slot20(first, 0, 0));
}
AAX_Result AAX_VController::ForwardV2Slot20(uint32_t first, uint32_t second, uint32_t third) {
  AAX_FORWARD(mControllerV2, AAX_ERROR_UNIMPLEMENTED, Slot20(first, second, third));
}
AAX_Result AAX_VController::ForwardV1Slot13(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot13(argument));
}
AAX_Result AAX_VController::ForwardV1Slot14(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot14(argument));
}
AAX_Result AAX_VController::ForwardV1Slot15(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot15(argument));
}
AAX_Result AAX_VController::ForwardV1Slot18(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot18(argument));
}
AAX_Result AAX_VController::ForwardV1Slot16(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot16(argument));
}
AAX_Result AAX_VController::ForwardV1Slot17(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot17(argument));
}
AAX_Result AAX_VController::ForwardV1Slot19(void* argument) {
  AAX_FORWARD(mController, AAX_ERROR_NULL_OBJECT, Slot19(argument));
}
AAX_Result AAX_VController::ForwardV2Slot21(void* argument) {
  AAX_FORWARD(mControllerV2, AAX_ERROR_UNIMPLEMENTED, Slot21(argument));
}
// Without version 2 the out value is still defined: 0.
AAX_Result AAX_VController::ForwardV2Slot22(uint64_t* out) {
  // Tested ahead of the forward because the fallback there supplies only a result code and would
  // leave the caller's variable unset. A null out is accepted on this path; with version 2 present
  // the pointer goes to the host as it came.
  if (mControllerV2.IsEmpty()) {
    if (out) *out = 0;
    return AAX_ERROR_UNIMPLEMENTED;
  }
  AAX_FORWARD(mControllerV2, AAX_ERROR_UNIMPLEMENTED, Slot22(out));
}
AAX_Result AAX_VController::ForwardV2Slot23(void* argument) {
  AAX_FORWARD(mControllerV2, AAX_ERROR_UNIMPLEMENTED, Slot23(argument));
}
AAX_Result AAX_VController::ForwardV3Slot24(void* argument) {
  AAX_FORWARD(mControllerV3, AAX_ERROR_UNIMPLEMENTED, Slot24(argument));
}
AAX_Result AAX_VController::ForwardV3Slot25(void* argument) {
  AAX_FORWARD(mControllerV3, AAX_ERROR_UNIMPLEMENTED, Slot25(argument));
}

// Null is the answer for a missing version, for an object that could not be made and for a slot
// that gave anything but AAX_SUCCESS. A non-null result belongs to the caller, as no pointer to
// the proxy is kept here.
template <typename Describe>
AAX_IPageTable* AAX_VController::CreatePageTable(bool versionPresent, Describe describe) {
  // Has to come before describe runs, because the lambdas use their version holder without testing
  // it. It also spares the host from making an object that no slot could take.
  if (!versionPresent) return nullptr;
  IACFUnknown* object = nullptr;
  if (AAX_IACFComponentFactory* factory = mComponentFactory.Get()) {
    void* made = nullptr;
    const AAX_Result created = AAX_ContainHostCall(AAX_ERROR_UNKNOWN_EXCEPTION, [&] {
      return factory->CreateInstance(CLSID_AAX_PageTable, nullptr, IID_AAX_PageTable_V2, &made);
    });
    object = static_cast<IACFUnknown*>(made);
    // A failed creation can still have filled the pointer. Its reference is given up here and the
    // pointer cleared, so describe gets null and the method ends by returning null.
    if (created != AAX_SUCCESS && object) {
      object->Release();
      object = nullptr;
    }
  }
  // The host slot is called even without an object; it then receives null.
  const AAX_Result described = AAX_ContainHostCall(AAX_ERROR_UNKNOWN_EXCEPTION, [&] { return describe(object); });
  // The slot's result does not matter without an object: even AAX_SUCCESS leaves nothing to wrap,
  // and the releases below need a non-null pointer.
  if (!object) return nullptr;
  AAX_IPageTable* table = nullptr;
  try {
    // The proxy queries the object for references of its own, which is why the temporary one can
    // be dropped straight afterwards. When the slot refused, table stays null and that release
    // gives up the reference taken at creation.
    if (described == AAX_SUCCESS) table = new AAX_VPageTable(object);
  } catch (...) {
    object->Release();  // the temporary reference goes also when no proxy could be built
    throw;
  }
  object->Release();
  return table;
}

// The flag and the lambda must name the same holder, since the flag is the only guard for the
// dereference inside. The lambda captures by reference, which holds because CreatePageTable runs
// it before returning.
AAX_IPageTable* AAX_VController::CreatePageTableThroughV4Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                               int32_t e) {
  return CreatePageTable(!mControllerV4.IsEmpty(), [&](IACFUnknown* object) {
    return mControllerV4.Get()->Slot3(a, b, c, d, e, object);
  });
}
AAX_IPageTable* AAX_VController::CreatePageTableThroughV4Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d) {
  return CreatePageTable(!mControllerV4.IsEmpty(), [&](IACFUnknown* object) {
    return mControllerV4.Get()->Slot4(a, b, c, d, object);
  });
}
// Depends on version 5 alone: a host with version 4 but not 5 gets null here, while the two
// version 4 methods still work.
AAX_IPageTable* AAX_VController::CreatePageTableThroughV5Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                               int32_t e, int32_t f, int32_t g) {
  return CreatePageTable(!mControllerV5.IsEmpty(), [&](IACFUnknown* object) {
    return mControllerV5.Get()->Slot5(a, b, c, d, e, f, g, object);
  });
}
AAX_IPageTable* AAX_VController::CreatePageTableThroughV5Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                               int32_t e) {
  return CreatePageTable(!mControllerV5.IsEmpty(), [&](IACFUnknown* object) {
    return mControllerV5.Get()->Slot6(a, b, c, d, e, object);
  });
}
