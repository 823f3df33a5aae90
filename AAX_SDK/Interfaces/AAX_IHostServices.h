// The plug-in side's host-services interface: assertions and traces for the host.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_IHostServices {
 public:
  virtual ~AAX_IHostServices() = default;
  virtual AAX_Result ReportAssert(const char* file, int32_t line, const char* note,
                                  int32_t options) = 0;
  virtual AAX_Result Trace(int32_t priority, const char* message) = 0;
  virtual AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority,
                                const char* message) = 0;
};
