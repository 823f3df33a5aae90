// Proxy of the host controller. Each operation forwards to its host slot, or answers the
// fallback of a missing interface version: -20004 for version 1, -20009 for versions 2 and
// 3, null for the page tables.
//
// Construction from a host object that refuses the component factory raises the host's
// result as a bare int32 (the holders already filled are released). Every caller a host
// reaches must catch it: the effect's and the GUI's Initialize build this proxy.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFComponentFactory.h"
#include "AAX_SDK/Interfaces/AAX_IACFController.h"
#include "AAX_SDK/Interfaces/AAX_IController.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VController : public AAX_IController {
 public:
  // A null host object leaves every interface absent.
  explicit AAX_VController(IACFUnknown* hostObject);
  ~AAX_VController() override;
  AAX_VController(const AAX_VController&) = delete;
  AAX_VController& operator=(const AAX_VController&) = delete;

  AAX_Result ForwardV1Slot3(void* argument) override;
  AAX_Result QuerySampleRate(float* sampleRate) const override;
  AAX_Result QueryInputStemFormat(uint32_t* stemFormat) const override;
  AAX_Result QueryOutputStemFormat(uint32_t* stemFormat) const override;
  AAX_Result ForwardV1Slot7(void* argument) override;
  AAX_Result ForwardV1Slot8(void* argument) override;
  AAX_Result ForwardV1Slot9(void* argument) override;
  AAX_Result ReportLatency(int32_t samples) override;
  AAX_Result ForwardV1Slot11(void* argument) override;
  AAX_Result SendDataPacket(uint32_t fieldIndex, const void* data, uint32_t size) override;
  AAX_Result ForwardV2Slot20FirstOnly(uint32_t first) override;
  AAX_Result ForwardV2Slot20(uint32_t first, uint32_t second, uint32_t third) override;
  AAX_Result ForwardV1Slot13(void* argument) override;
  AAX_Result ForwardV1Slot14(void* argument) override;
  AAX_Result ForwardV1Slot15(void* argument) override;
  AAX_Result ForwardV1Slot18(void* argument) override;
  AAX_Result ForwardV1Slot16(void* argument) override;
  AAX_Result ForwardV1Slot17(void* argument) override;
  AAX_Result ForwardV1Slot19(void* argument) override;
  AAX_Result ForwardV2Slot21(void* argument) override;
  AAX_Result ForwardV2Slot22(uint64_t* out) override;
  AAX_Result ForwardV2Slot23(void* argument) override;
  AAX_Result ForwardV3Slot24(void* argument) override;
  AAX_Result ForwardV3Slot25(void* argument) override;
  AAX_IPageTable* CreatePageTableThroughV4Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                int32_t e) override;
  AAX_IPageTable* CreatePageTableThroughV4Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d) override;
  AAX_IPageTable* CreatePageTableThroughV5Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e,
                                                int32_t f, int32_t g) override;
  AAX_IPageTable* CreatePageTableThroughV5Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                int32_t e) override;

 private:
  // Makes a host page-table object, hands it to the host slot that describe runs, and
  // wraps it in a new proxy when the slot accepted it.
  template <typename Describe>
  AAX_IPageTable* CreatePageTable(bool versionPresent, Describe describe);

  AAX_InterfaceRef<AAX_IACFController> mController;
  AAX_InterfaceRef<AAX_IACFController_V2> mControllerV2;
  AAX_InterfaceRef<AAX_IACFController_V3> mControllerV3;
  AAX_InterfaceRef<AAX_IACFController_V4> mControllerV4;
  AAX_InterfaceRef<AAX_IACFController_V5> mControllerV5;
  AAX_InterfaceRef<AAX_IACFComponentFactory> mComponentFactory;
};
