// The host's page-table interfaces: version 1 slots 3-11, version 2 adds 12-19. Nothing in
// this program gives them a meaning; each slot takes one pointer argument.
#pragma once

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Describes page-table objects purely by slot position, so that a call can be passed on without
// knowing what it does. The slots share one signature, which means that their order is all that
// tells them apart: two exchanged lines would compile and reach the wrong operation.
class AAX_IACFPageTable : public IACFUnknown {
 public:
  virtual AAX_Result Slot3(void* argument) = 0;
  virtual AAX_Result Slot4(void* argument) = 0;
  virtual AAX_Result Slot5(void* argument) = 0;
  virtual AAX_Result Slot6(void* argument) = 0;
  virtual AAX_Result Slot7(void* argument) = 0;
  virtual AAX_Result Slot8(void* argument) = 0;
  virtual AAX_Result Slot9(void* argument) = 0;
  virtual AAX_Result Slot10(void* argument) = 0;
  virtual AAX_Result Slot11(void* argument) = 0;

 protected:
  // A virtual destructor here would take the entry after Slot11 and push Slot12 off position 12 in
  // version 2.
  ~AAX_IACFPageTable() = default;
};

// The version 2 table has 20 entries, 0 to 19, against 12 in version 1. Query for
// IID_AAX_PageTable_V2 before calling Slot12 or later.
class AAX_IACFPageTable_V2 : public AAX_IACFPageTable {
 public:
  virtual AAX_Result Slot12(void* argument) = 0;
  virtual AAX_Result Slot13(void* argument) = 0;
  virtual AAX_Result Slot14(void* argument) = 0;
  virtual AAX_Result Slot15(void* argument) = 0;
  virtual AAX_Result Slot16(void* argument) = 0;
  virtual AAX_Result Slot17(void* argument) = 0;
  virtual AAX_Result Slot18(void* argument) = 0;
  virtual AAX_Result Slot19(void* argument) = 0;

 protected:
  ~AAX_IACFPageTable_V2() = default;
};

// {33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64}
constexpr ACFGuid IID_AAX_PageTable_V1 = {0x33C9E5BE, 0x1CE3, 0x4085,
                                          {0x91, 0xA7, 0x09, 0xD6, 0xF8, 0xEE, 0x4B, 0x64}};
// {D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7}
constexpr ACFGuid IID_AAX_PageTable_V2 = {0xD0F25D1B, 0x9C5B, 0x4D2E,
                                          {0x8F, 0x1F, 0x45, 0xBC, 0x93, 0x47, 0x32, 0xF7}};
// {DBC22879-A24E-4AC6-9721-938B72D8E81B}: the class of host page-table objects.
constexpr ACFGuid CLSID_AAX_PageTable = {0xDBC22879, 0xA24E, 0x4AC6,
                                         {0x97, 0x21, 0x93, 0x8B, 0x72, 0xD8, 0xE8, 0x1B}};
