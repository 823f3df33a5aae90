// The library's default effect-GUI object: the proxies of the host controller, transport
// and attached view container, and the effect-parameters interface of the same effect.
// A plug-in derives from it and supplies the three hooks that bind the effect and open
// and close its editor in the host's window.
#pragma once

#include <cstdint>
#include <memory>

#include "AAX_SDK/Interfaces/AAX_IACFEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_IController.h"
#include "AAX_SDK/Interfaces/AAX_IEffectGUI.h"
#include "AAX_SDK/Interfaces/AAX_ITransport.h"
#include "AAX_SDK/Interfaces/AAX_IViewContainer.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_CEffectGUI : public AAX_IEffectGUI {
 public:
  AAX_CEffectGUI();
  // Releases the effect parameters and deletes every proxy. A derived class that can
  // still close its view must do so in its own destructor: this one cannot reach it.
  ~AAX_CEffectGUI() override;

  // ---- GUI face ----
  // Builds the controller proxy, then (with a host object) takes the effect-parameters
  // interface, builds the transport proxy and binds the effect. A host object that refuses
  // the component factory gives that refusal's code with the earlier proxies kept.
  AAX_Result Initialize(IACFUnknown* hostObject) override;
  AAX_Result Uninitialize() override;
  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  // Null detaches (closing the view, also when nothing is attached); a container replaces
  // any attached one, closing the view on it first, then opens and refreshes.
  AAX_Result AttachViewContainer(IACFUnknown* viewContainer) override;
  AAX_Result GetViewSize(AAX_Point* size) const override;
  AAX_Result ReservedSlot8() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot9() override { return AAX_SUCCESS; }
  AAX_Result OnParameterChanged(const char* id) override;
  AAX_Result ReservedSlot11() override { return AAX_ERROR_NULL_OBJECT; }
  AAX_Result SetParameterHighlight(const char* id, bool highlighted, int32_t colour) override;

  // ---- Hooks of the derived class ----
  // The effect-parameters interface has just been obtained.
  virtual void BindEffect() = 0;
  // A view container has just been attached.
  virtual void OpenView() = 0;
  // The view container is being detached or replaced.
  virtual void CloseView() = 0;
  // Tells OnParameterChanged every parameter of the effect, in the effect's order.
  virtual void RefreshAllParameters();

  // ---- Library surface ----
  AAX_IController* HostController() const { return mController.get(); }
  AAX_IACFEffectParameters* EffectParameters() const { return mEffectParameters.Get(); }
  AAX_IViewContainer* ViewContainer() const { return mViewContainer.get(); }
  AAX_ITransport* HostTransport() const { return mTransport.get(); }
  int32_t ViewContainerType() const;
  void* NativeView() const;

 private:
  std::unique_ptr<AAX_IController> mController;
  AAX_InterfaceRef<AAX_IACFEffectParameters> mEffectParameters;
  std::unique_ptr<AAX_IViewContainer> mViewContainer;
  std::unique_ptr<AAX_ITransport> mTransport;
};
