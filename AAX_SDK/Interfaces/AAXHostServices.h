// Assertions and traces of the AAX support library. They reach the host through the
// process-wide host-services proxy that ACFStartup makes; while there is none they are
// silent no-ops answering 0 (the format is then not even evaluated).
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_Result.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"

namespace AAXHostServices {

// Trace priorities.
constexpr int32_t kPriorityRegistration = 0x08000000;   // registration failures
constexpr int32_t kPriorityCheckedResult = 0x04000000;  // checked results

// Longest message text: longer texts are cut there.
constexpr int kMaxMessageLength = 511;

// file, line, the asserted expression and options; execution goes on after it.
AAX_Result ReportAssert(const char* file, int32_t line, const char* note, int32_t options);
AAX_Result Trace(int32_t priority, const char* format, ...) __attribute__((format(printf, 2, 3)));
AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Makes the proxy from a host root interface when there is none, or deletes it for a
// null root interface.
void Attach(IACFUnknown* hostRoot);
// Deletes the proxy.
void Detach();
// True while a proxy exists.
bool IsAttached();

}  // namespace AAXHostServices

// Reports the expression to the host when it is false and goes on.
#define AAX_ASSERT(expression)                                                            \
  do {                                                                                    \
    if (!(expression)) AAXHostServices::ReportAssert(__FILE__, __LINE__, #expression, 1); \
  } while (false)
