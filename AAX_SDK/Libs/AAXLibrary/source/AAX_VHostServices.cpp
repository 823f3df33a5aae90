/*
 * Sends assertions, trace messages and stack traces to the host through three separately held
 * services. The constructor makes them from one factory, and each method then depends only on its
 * own holder, so a host may lack one service and still serve the others.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VHostServices.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"

AAX_VHostServices::AAX_VHostServices(IACFUnknown* hostRoot) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  if (factory.IsEmpty()) return;
  // The three requests name the same class but different interfaces, and none depends on the one
  // before: a host without IID_AAX_HostTrace can still fill the assertion holder.
  mTrace.CreateFrom(*factory.Get(), CLSID_AAX_HostServices, IID_AAX_HostTrace);
  mDiagnostics.CreateFrom(*factory.Get(), CLSID_AAX_HostServices, IID_AAX_HostDiagnostics);
  mAssert.CreateFrom(*factory.Get(), CLSID_AAX_HostServices, IID_AAX_HostAssert);
}

AAX_VHostServices::~AAX_VHostServices() {
  mAssert.Reset();
  mDiagnostics.Reset();
  mTrace.Reset();
}

AAX_Result AAX_VHostServices::ReportAssert(const char* file, int32_t line, const char* note,
                                           int32_t options) {
  AAX_FORWARD(mAssert, AAX_ERROR_NULL_OBJECT, ReportAssert(file, line, note, options));
}

AAX_Result AAX_VHostServices::Trace(int32_t priority, const char* message) {
  AAX_FORWARD(mTrace, AAX_ERROR_NULL_OBJECT, Trace(priority, message));
}

AAX_Result AAX_VHostServices::StackTrace(int32_t priority, int32_t stackTracePriority,
                                         const char* message) {
  AAX_FORWARD(mDiagnostics, AAX_ERROR_UNIMPLEMENTED, StackTrace(priority, stackTracePriority, message));
}
