// Proxy of a host page table; -20009 for every operation whose interface version the host
// did not give.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFPageTable.h"
#include "AAX_SDK/Interfaces/AAX_IPageTable.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VPageTable : public AAX_IPageTable {
 public:
  // A null host object leaves both interfaces absent.
  explicit AAX_VPageTable(IACFUnknown* hostObject);
  ~AAX_VPageTable() override;
  AAX_VPageTable(const AAX_VPageTable&) = delete;
  AAX_VPageTable& operator=(const AAX_VPageTable&) = delete;

  // Whether the host gave the first version (the page-table request answers by it).
  bool HasFirstVersion() const { return !mPageTable.IsEmpty(); }

  AAX_Result ForwardV1Slot3(void* argument) override;
  AAX_Result ForwardV1Slot4(void* argument) override;
  AAX_Result ForwardV1Slot5(void* argument) override;
  AAX_Result ForwardV1Slot6(void* argument) override;
  AAX_Result ForwardV1Slot7(void* argument) override;
  AAX_Result ForwardV1Slot8(void* argument) override;
  AAX_Result ForwardV1Slot9(void* argument) override;
  AAX_Result ForwardV1Slot10(void* argument) override;
  AAX_Result ForwardV1Slot11(void* argument) override;
  AAX_Result ForwardV2Slot12(void* argument) override;
  AAX_Result ForwardV2Slot13(void* argument) override;
  AAX_Result ForwardV2Slot14(void* argument) override;
  AAX_Result ForwardV2Slot15(void* argument) override;
  AAX_Result ForwardV2Slot16(void* argument) override;
  AAX_Result ForwardV2Slot17(void* argument) override;
  AAX_Result ForwardV2Slot18(void* argument) override;
  AAX_Result ForwardV2Slot19(void* argument) override;

 private:
  AAX_InterfaceRef<AAX_IACFPageTable> mPageTable;
  AAX_InterfaceRef<AAX_IACFPageTable_V2> mPageTableV2;
};
