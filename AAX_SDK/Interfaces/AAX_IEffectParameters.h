// The effect face joined with the object model: the face's three root operations go to
// the object's controlling interface, which counts references and answers the lookups.
// The host is handed the object's host face, which runs this face inside the host-boundary
// guard; the module's own code calls this face directly.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFEffectParameters.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_CEffectParametersHostFace.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4, public CACFUnknown {
 public:
  AAX_IEffectParameters() = default;
  ~AAX_IEffectParameters() override = default;

  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override {
    return ControllingUnknown()->QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return ControllingUnknown()->AddRef(); }
  uint32_t Release() override { return ControllingUnknown()->Release(); }

  // The four effect versions give the host face; anything else goes to the object model.
  AAX_Result QueryOwnInterface(const ACFGuid& iid, void** out) override {
    if (!out) return CACFUnknown::QueryOwnInterface(iid, out);
    if (iid == IID_AAX_EffectParameters_V1 || iid == IID_AAX_EffectParameters_V2 ||
        iid == IID_AAX_EffectParameters_V3 || iid == IID_AAX_EffectParameters_V4) {
      *out = static_cast<AAX_IACFEffectParameters_V4*>(&mHostFace);
      AddOwnReference();
      return AAX_SUCCESS;
    }
    return CACFUnknown::QueryOwnInterface(iid, out);
  }

  // The face the host holds.
  IACFUnknown* EffectFace() { return &mHostFace; }

 private:
  AAX_CEffectParametersHostFace mHostFace{*this, *this};
};
