// The host's trace, diagnostics and assertion services as the plug-in calls them, made
// through the host's component factory with the host-services class identifier.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Offers three ways to report to the host: a trace message, a trace message with a stack-trace
// priority, and an assertion with its file and line. The interfaces derive separately from the
// root, not from each other, so each has its own identifier and numbers its entries from 3.
// Holding one gives no access to the operations of the others.
class AAX_IACFHostTrace : public IACFUnknown {
 public:
  virtual AAX_Result ReservedTraceSlot3() = 0;
  // Position 4.
  virtual AAX_Result Trace(int32_t priority, const char* message) = 0;

 protected:
  ~AAX_IACFHostTrace() = default;
};

class AAX_IACFHostDiagnostics : public IACFUnknown {
 public:
  virtual AAX_Result ReservedDiagnosticsSlot3() = 0;
  virtual AAX_Result ReservedDiagnosticsSlot4() = 0;
  // Position 5.
  virtual AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority,
                                const char* message) = 0;

 protected:
  ~AAX_IACFHostDiagnostics() = default;
};

class AAX_IACFHostAssert : public IACFUnknown {
 public:
  // Trace follows one reserved entry, StackTrace two and ReportAssert three, hence their positions
  // 4, 5 and 6. Dropping a reserved entry would send the arguments of ReportAssert to a different
  // operation.
  virtual AAX_Result ReservedAssertSlot3() = 0;
  virtual AAX_Result ReservedAssertSlot4() = 0;
  virtual AAX_Result ReservedAssertSlot5() = 0;
  // Position 6.
  virtual AAX_Result ReportAssert(const char* file, int32_t line, const char* note,
                                  int32_t options) = 0;

 protected:
  ~AAX_IACFHostAssert() = default;
};

// {88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA}
constexpr ACFGuid CLSID_AAX_HostServices = {
    0x88882C2D, 0xEBBC, 0x42EF, {0xC0, 0xAB, 0x89, 0x81, 0xB0, 0xBD, 0x0C, 0xCA}};
// {96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA}
constexpr ACFGuid IID_AAX_HostTrace = {
    0x96D42C2D, 0xEBBC, 0x41EF, {0xB0, 0xAB, 0x99, 0x91, 0xA0, 0xED, 0x0C, 0xCA}};
// {A207EE9E-B442-11E4-A71E-12E3F512A338}
constexpr ACFGuid IID_AAX_HostDiagnostics = {
    0xA207EE9E, 0xB442, 0x11E4, {0xA7, 0x1E, 0x12, 0xE3, 0xF5, 0x12, 0xA3, 0x38}};
// {12BEA399-9A4F-4353-8098-3916FA71898D}
constexpr ACFGuid IID_AAX_HostAssert = {
    0x12BEA399, 0x9A4F, 0x4353, {0x80, 0x98, 0x39, 0x16, 0xFA, 0x71, 0x89, 0x8D}};
