// The effect-GUI interface the host shows an effect's editor through. The host calls by
// position: three root operations, then the ten GUI operations below, in this order.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_GUITypes.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"

class AAX_IACFEffectGUI : public IACFUnknown {
 public:
  virtual AAX_Result Initialize(IACFUnknown* hostObject) = 0;                                // 3
  virtual AAX_Result Uninitialize() = 0;                                                     // 4
  virtual AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) = 0;        // 5
  virtual AAX_Result AttachViewContainer(IACFUnknown* viewContainer) = 0;                    // 6
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;                                 // 7
  virtual AAX_Result ReservedSlot8() = 0;                                                    // 8
  virtual AAX_Result ReservedSlot9() = 0;                                                    // 9
  virtual AAX_Result OnParameterChanged(const char* id) = 0;                                 // 10
  virtual AAX_Result ReservedSlot11() = 0;                                                   // 11
  virtual AAX_Result SetParameterHighlight(const char* id, bool highlighted, int32_t colour) = 0;  // 12

 protected:
  ~AAX_IACFEffectGUI() = default;
};

// {964E323D-424C-5E1A-2227-282423222E1E}
constexpr ACFGuid IID_AAX_EffectGUI = {0x964E323D, 0x424C, 0x5E1A,
                                       {0x22, 0x27, 0x28, 0x24, 0x23, 0x22, 0x2E, 0x1E}};
