// The channel through which parameters register with the host, ask it for value changes,
// report current values and bracket gestures.
#pragma once

#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_IAutomationDelegate {
 public:
  virtual ~AAX_IAutomationDelegate() = default;
  virtual AAX_Result AddAutomatedParameter(const char* identifier) = 0;                     // 1
  virtual AAX_Result RemoveAutomatedParameter(const char* identifier) = 0;                  // 2
  virtual AAX_Result RequestValueChange(const char* identifier, double normalized) const = 0;  // 3
  virtual AAX_Result ReportCurrentValue(const char* identifier, double normalized) const = 0;  // 4
  virtual AAX_Result RequestTouch(const char* identifier) = 0;                              // 5
  virtual AAX_Result RequestRelease(const char* identifier) = 0;                            // 6
  virtual AAX_Result QueryTouchState(const char* identifier, bool* touched) = 0;            // 7
};
