// The host-services proxy: reaches the host's trace, diagnostics and assertion services,
// made once through the host's component factory; an absent service answers a fixed
// failure instead.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFHostServices.h"
#include "AAX_SDK/Interfaces/AAX_IHostServices.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VHostServices : public AAX_IHostServices {
 public:
  // Without a component factory the proxy holds no service; a factory query that
  // succeeds with a null pointer raises 0x80000005.
  explicit AAX_VHostServices(IACFUnknown* hostRoot);
  // Releases the assertion, diagnostics and trace services in that order.
  ~AAX_VHostServices() override;
  AAX_VHostServices(const AAX_VHostServices&) = delete;
  AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;

  // -20004 without the assertion service.
  AAX_Result ReportAssert(const char* file, int32_t line, const char* note,
                          int32_t options) override;
  // -20004 without the trace service.
  AAX_Result Trace(int32_t priority, const char* message) override;
  // -20009 without the diagnostics service.
  AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority, const char* message) override;

 private:
  AAX_InterfaceRef<AAX_IACFHostTrace> mTrace;
  AAX_InterfaceRef<AAX_IACFHostDiagnostics> mDiagnostics;
  AAX_InterfaceRef<AAX_IACFHostAssert> mAssert;
};
