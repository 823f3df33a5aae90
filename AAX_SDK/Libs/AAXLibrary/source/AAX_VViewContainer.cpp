/*
 * Relays view requests from the plug-in to the host's container, with a fallback for each call
 * when the interface is absent. The constructor fills one reference per interface version, and the
 * methods choose between them by the version that declares the operation. The fallbacks differ by
 * return type, so an absent container shows as a zero type, a null view or a result code.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VViewContainer.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"

AAX_VViewContainer::AAX_VViewContainer(IACFUnknown* hostObject) {
  if (!hostObject) return;
  mContainer.QueryFrom(hostObject, IID_AAX_ViewContainer_V1);
  mContainerV2.QueryFrom(hostObject, IID_AAX_ViewContainer_V2);
}

// Releases every held host interface; defined here so that only the library calls the host.
AAX_VViewContainer::~AAX_VViewContainer() = default;

int32_t AAX_VViewContainer::QueryType() { AAX_FORWARD(mContainer, 0, GetType()); }
void* AAX_VViewContainer::QueryNativeView() const { AAX_FORWARD(mContainer, nullptr, GetPtr()); }
AAX_Result AAX_VViewContainer::QueryModifiers(int32_t* modifiers) {
  AAX_FORWARD(mContainer, AAX_ERROR_UNIMPLEMENTED, GetModifiers(modifiers));
}
AAX_Result AAX_VViewContainer::RequestViewSize(const AAX_Point& size) {
  // The fallback is success rather than an error, so a caller can't learn from the result whether
  // a container received the size.
  AAX_FORWARD(mContainer, AAX_SUCCESS, SetViewSize(size));
}
AAX_Result AAX_VViewContainer::ForwardV1Slot7(void* argument) {
  AAX_FORWARD(mContainer, AAX_ERROR_UNIMPLEMENTED, Slot7(argument));
}
AAX_Result AAX_VViewContainer::ForwardV1Slot8(void* argument) {
  AAX_FORWARD(mContainer, AAX_ERROR_UNIMPLEMENTED, Slot8(argument));
}
AAX_Result AAX_VViewContainer::ForwardV1Slot9(void* argument) {
  AAX_FORWARD(mContainer, AAX_ERROR_UNIMPLEMENTED, Slot9(argument));
}
AAX_Result AAX_VViewContainer::ForwardV2Slot10(void* argument) {
  // From here on the second version is needed; the first being present does not help.
  AAX_FORWARD(mContainerV2, AAX_ERROR_UNIMPLEMENTED, Slot10(argument));
}
AAX_Result AAX_VViewContainer::ForwardV2Slot11(void* argument) {
  AAX_FORWARD(mContainerV2, AAX_ERROR_UNIMPLEMENTED, Slot11(argument));
}
AAX_Result AAX_VViewContainer::ForwardV2Slot12(void* argument) {
  AAX_FORWARD(mContainerV2, AAX_ERROR_UNIMPLEMENTED, Slot12(argument));
}
