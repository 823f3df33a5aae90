// The host's view-container interfaces (the window that holds the editor): version 1 slots
// 3-9, version 2 adds 10-12. Slots without a use here take one pointer argument.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_GUITypes.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"

class AAX_IACFViewContainer : public IACFUnknown {
 public:
  virtual int32_t GetType() = 0;                                     // 3
  virtual void* GetPtr() = 0;                                        // 4: the native window
  virtual AAX_Result GetModifiers(int32_t* modifiers) = 0;           // 5
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;         // 6
  virtual AAX_Result Slot7(void* argument) = 0;
  virtual AAX_Result Slot8(void* argument) = 0;
  virtual AAX_Result Slot9(void* argument) = 0;

 protected:
  ~AAX_IACFViewContainer() = default;
};

class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer {
 public:
  virtual AAX_Result Slot10(void* argument) = 0;
  virtual AAX_Result Slot11(void* argument) = 0;
  virtual AAX_Result Slot12(void* argument) = 0;

 protected:
  ~AAX_IACFViewContainer_V2() = default;
};

// {22DA0BBC-D550-4D5E-8CC6-734483B8837F}
constexpr ACFGuid IID_AAX_ViewContainer_V1 = {0x22DA0BBC, 0xD550, 0x4D5E,
                                              {0x8C, 0xC6, 0x73, 0x44, 0x83, 0xB8, 0x83, 0x7F}};
// {9143A0BE-7A79-4D02-AE25-AADBA76A50B2}
constexpr ACFGuid IID_AAX_ViewContainer_V2 = {0x9143A0BE, 0x7A79, 0x4D02,
                                              {0xAE, 0x25, 0xAA, 0xDB, 0xA7, 0x6A, 0x50, 0xB2}};
