/*
 * Forwards automation calls to the host's delegate interface, which is queried once in the
 * constructor and held until destruction. Each operation is one AAX_FORWARD, which tests the
 * reference, makes the call and contains a host exception, so a failure reaches the caller as a
 * result code.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VAutomationDelegate.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"

AAX_VAutomationDelegate::AAX_VAutomationDelegate(IACFUnknown* hostObject) {
  if (hostObject) mDelegate.QueryFrom(hostObject, IID_AAX_AutomationDelegate);
}

// Releases every held host interface; defined here so that only the library calls the host.
AAX_VAutomationDelegate::~AAX_VAutomationDelegate() = default;

AAX_Result AAX_VAutomationDelegate::AddAutomatedParameter(const char* identifier) {
  // The macro contains the return statements, which is why the body has none. A host exception
  // answers AAX_ERROR_UNKNOWN_EXCEPTION, so callers can tell it from an absent delegate.
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, RegisterParameter(identifier));
}
AAX_Result AAX_VAutomationDelegate::RemoveAutomatedParameter(const char* identifier) {
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, UnregisterParameter(identifier));
}
AAX_Result AAX_VAutomationDelegate::RequestValueChange(const char* identifier, double normalized) const {
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, PostSetValueRequest(identifier, normalized));
}
AAX_Result AAX_VAutomationDelegate::ReportCurrentValue(const char* identifier, double normalized) const {
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, PostCurrentValue(identifier, normalized));
}
AAX_Result AAX_VAutomationDelegate::RequestTouch(const char* identifier) {
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, PostTouchRequest(identifier));
}
AAX_Result AAX_VAutomationDelegate::RequestRelease(const char* identifier) {
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, PostReleaseRequest(identifier));
}
AAX_Result AAX_VAutomationDelegate::QueryTouchState(const char* identifier, bool* touched) {
  // Without a delegate the call returns before touched is written.
  AAX_FORWARD(mDelegate, AAX_ERROR_NULL_OBJECT, GetTouchState(identifier, touched));
}
