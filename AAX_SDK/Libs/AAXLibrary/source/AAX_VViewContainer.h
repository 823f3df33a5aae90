// Proxy of the host's view container. Without the first version: type 0, no native view,
// modifiers -20009, a size request answered 0; other operations -20009.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFViewContainer.h"
#include "AAX_SDK/Interfaces/AAX_IViewContainer.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VViewContainer : public AAX_IViewContainer {
 public:
  // A null host object leaves both interfaces absent.
  explicit AAX_VViewContainer(IACFUnknown* hostObject);
  ~AAX_VViewContainer() override;
  AAX_VViewContainer(const AAX_VViewContainer&) = delete;
  AAX_VViewContainer& operator=(const AAX_VViewContainer&) = delete;

  int32_t QueryType() override;
  void* QueryNativeView() const override;
  AAX_Result QueryModifiers(int32_t* modifiers) override;
  AAX_Result RequestViewSize(const AAX_Point& size) override;
  AAX_Result ForwardV1Slot7(void* argument) override;
  AAX_Result ForwardV1Slot8(void* argument) override;
  AAX_Result ForwardV1Slot9(void* argument) override;
  AAX_Result ForwardV2Slot10(void* argument) override;
  AAX_Result ForwardV2Slot11(void* argument) override;
  AAX_Result ForwardV2Slot12(void* argument) override;

 private:
  AAX_InterfaceRef<AAX_IACFViewContainer> mContainer;
  AAX_InterfaceRef<AAX_IACFViewContainer_V2> mContainerV2;
};
