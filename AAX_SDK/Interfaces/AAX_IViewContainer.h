// The host window that holds the editor, as the GUI sees it.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_GUITypes.h"
#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_IViewContainer {
 public:
  virtual ~AAX_IViewContainer() = default;
  virtual int32_t QueryType() = 0;                                // 1: kind of native view
  virtual void* QueryNativeView() const = 0;                      // 2: the parent window
  virtual AAX_Result QueryModifiers(int32_t* modifiers) = 0;      // 3
  virtual AAX_Result RequestViewSize(const AAX_Point& size) = 0;  // 4: vertical = height
  virtual AAX_Result ForwardV1Slot7(void* argument) = 0;          // 5
  virtual AAX_Result ForwardV1Slot8(void* argument) = 0;
  virtual AAX_Result ForwardV1Slot9(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot10(void* argument) = 0;         // 8
  virtual AAX_Result ForwardV2Slot11(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot12(void* argument) = 0;         // 10
};
