// The effect-GUI face the host holds. Every operation runs the GUI's own face inside the
// host-boundary guard, so nothing the GUI or the editor raises, and nothing a host object
// throws through them, leaves the host's call: the call answers a result code instead.
// The three root operations go to the object's controlling interface.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_IACFEffectGUI.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

class AAX_CEffectGUIHostFace final : public AAX_IACFEffectGUI {
 public:
  // The face of the object whose own GUI face is given.
  AAX_CEffectGUIHostFace(AAX_IACFEffectGUI& gui, CACFUnknown& object) : mGUI(gui), mObject(object) {}
  AAX_CEffectGUIHostFace(const AAX_CEffectGUIHostFace&) = delete;
  AAX_CEffectGUIHostFace& operator=(const AAX_CEffectGUIHostFace&) = delete;

  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  AAX_Result Initialize(IACFUnknown* hostObject) override;
  AAX_Result Uninitialize() override;
  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  AAX_Result AttachViewContainer(IACFUnknown* viewContainer) override;
  AAX_Result GetViewSize(AAX_Point* size) const override;
  AAX_Result ReservedSlot8() override;
  AAX_Result ReservedSlot9() override;
  AAX_Result OnParameterChanged(const char* id) override;
  AAX_Result ReservedSlot11() override;
  AAX_Result SetParameterHighlight(const char* id, bool highlighted, int32_t colour) override;

 private:
  AAX_IACFEffectGUI& mGUI;
  CACFUnknown& mObject;
};
