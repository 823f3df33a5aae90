// The host's automation-delegate interface (slots 3-9), through which parameters register
// with the host, ask for value changes and report gestures.
#pragma once

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Gives the compiler the layout of the host's function table, so that a call by name lands on the
// right slot. Declaration order is the contract: methods may not be reordered, removed or
// inserted, and their signatures must stay as they are.
class AAX_IACFAutomationDelegate : public IACFUnknown {
 public:
  virtual AAX_Result RegisterParameter(const char* identifier) = 0;                     // 3
  virtual AAX_Result UnregisterParameter(const char* identifier) = 0;                   // 4
  virtual AAX_Result PostSetValueRequest(const char* identifier, double normalized) = 0;  // 5
  virtual AAX_Result PostCurrentValue(const char* identifier, double normalized) = 0;     // 6
  virtual AAX_Result PostTouchRequest(const char* identifier) = 0;                      // 7
  virtual AAX_Result PostReleaseRequest(const char* identifier) = 0;                    // 8
  virtual AAX_Result GetTouchState(const char* identifier, bool* touched) = 0;          // 9

 protected:
  // Protected, so code that holds the interface cannot delete the host's object through it.
  ~AAX_IACFAutomationDelegate() = default;
};

// {9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E}
constexpr ACFGuid IID_AAX_AutomationDelegate = {0x9D5E3D3D, 0x42DC, 0x5EFA,
                                                {0x22, 0x17, 0xEE, 0xE2, 0xE8, 0xE5, 0x3E, 0x2E}};
