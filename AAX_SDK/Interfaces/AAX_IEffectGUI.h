// The GUI face joined with the object model: the face's three root operations go to the
// object's controlling interface, which counts references and answers the lookups.
// The host is handed the object's host face, which runs this face inside the host-boundary
// guard; the module's own code calls this face directly.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFEffectGUI.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_CEffectGUIHostFace.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

class AAX_IEffectGUI : public AAX_IACFEffectGUI, public CACFUnknown {
 public:
  AAX_IEffectGUI() = default;
  ~AAX_IEffectGUI() override = default;

  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override {
    return ControllingUnknown()->QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return ControllingUnknown()->AddRef(); }
  uint32_t Release() override { return ControllingUnknown()->Release(); }

  // The GUI identifier gives the host face; anything else goes to the object model.
  AAX_Result QueryOwnInterface(const ACFGuid& iid, void** out) override {
    if (!out || iid != IID_AAX_EffectGUI) return CACFUnknown::QueryOwnInterface(iid, out);
    *out = static_cast<AAX_IACFEffectGUI*>(&mHostFace);
    AddOwnReference();
    return AAX_SUCCESS;
  }

  // The face the host holds.
  IACFUnknown* GUIFace() { return &mHostFace; }

 private:
  AAX_CEffectGUIHostFace mHostFace{*this, *this};
};
