// Proxy of the host's automation delegate; every operation answers -20004 when the host
// gave no such interface.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFAutomationDelegate.h"
#include "AAX_SDK/Interfaces/AAX_IAutomationDelegate.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VAutomationDelegate : public AAX_IAutomationDelegate {
 public:
  // A null host object leaves the interface absent.
  explicit AAX_VAutomationDelegate(IACFUnknown* hostObject);
  ~AAX_VAutomationDelegate() override;
  AAX_VAutomationDelegate(const AAX_VAutomationDelegate&) = delete;
  AAX_VAutomationDelegate& operator=(const AAX_VAutomationDelegate&) = delete;

  AAX_Result AddAutomatedParameter(const char* identifier) override;
  AAX_Result RemoveAutomatedParameter(const char* identifier) override;
  AAX_Result RequestValueChange(const char* identifier, double normalized) const override;
  AAX_Result ReportCurrentValue(const char* identifier, double normalized) const override;
  AAX_Result RequestTouch(const char* identifier) override;
  AAX_Result RequestRelease(const char* identifier) override;
  AAX_Result QueryTouchState(const char* identifier, bool* touched) override;

 private:
  AAX_InterfaceRef<AAX_IACFAutomationDelegate> mDelegate;
};
