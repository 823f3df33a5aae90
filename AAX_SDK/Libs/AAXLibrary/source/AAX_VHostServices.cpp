#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VHostServices.h"

AAX_VHostServices::AAX_VHostServices(IACFUnknown* hostRoot) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory = AAX_ComponentFactoryOrNone(hostRoot);
  if (factory.IsEmpty()) return;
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
  if (mAssert.IsEmpty()) return AAX_ERROR_NULL_OBJECT;
  return mAssert.Get()->ReportAssert(file, line, note, options);
}

AAX_Result AAX_VHostServices::Trace(int32_t priority, const char* message) {
  if (mTrace.IsEmpty()) return AAX_ERROR_NULL_OBJECT;
  return mTrace.Get()->Trace(priority, message);
}

AAX_Result AAX_VHostServices::StackTrace(int32_t priority, int32_t stackTracePriority,
                                         const char* message) {
  if (mDiagnostics.IsEmpty()) return AAX_ERROR_UNIMPLEMENTED;
  return mDiagnostics.Get()->StackTrace(priority, stackTracePriority, message);
}
