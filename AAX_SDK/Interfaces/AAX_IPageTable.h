// The effect's view of a host page table: 17 operations that nothing in this program gives
// a meaning; each keeps its position and forwards one pointer argument.
#pragma once

#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_IPageTable {
 public:
  virtual ~AAX_IPageTable() = default;
  virtual AAX_Result ForwardV1Slot3(void* argument) = 0;    // 1
  virtual AAX_Result ForwardV1Slot4(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot5(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot6(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot7(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot8(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot9(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot10(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot11(void* argument) = 0;   // 9
  virtual AAX_Result ForwardV2Slot12(void* argument) = 0;   // 10
  virtual AAX_Result ForwardV2Slot13(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot14(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot15(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot16(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot17(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot18(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot19(void* argument) = 0;   // 17
};
