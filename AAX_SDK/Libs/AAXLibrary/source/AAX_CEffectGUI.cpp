/*
 * Takes an effect's editor from connection to the host until release. Initialize builds the host
 * proxies and fetches the effect's parameter interface, AttachViewContainer opens or closes the
 * view, and Uninitialize undoes both. Parameter values reach the view as identifiers passed to
 * OnParameterChanged, one by one after a view opens.
 */
#include "AAX_SDK/Interfaces/AAX_CEffectGUI.h"

#include "AAX_SDK/Interfaces/AAX_CString.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VController.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VTransport.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI() = default;

AAX_Result AAX_CEffectGUI::Initialize(IACFUnknown* hostObject) {
  // Building the controller proxy raises the host's refusal of the component factory;
  // nothing raised may leave through the host's call.
  try {
    mController.reset(new AAX_VController(hostObject));
  } catch (int32_t refusal) {
    // A thrown value of 0 or above would read as success, so it is replaced by an error code.
    return refusal < 0 ? refusal : AAX_ERROR_NULL_OBJECT;
  } catch (...) {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  if (!hostObject) return AAX_ERROR_NOT_INITIALIZED;
  mEffectParameters.QueryFrom(hostObject, IID_AAX_EffectParameters_V1);
  mTransport.reset(new AAX_VTransport(hostObject));
  // Runs last, when the controller, the parameter interface and the transport have been set up.
  BindEffect();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize() {
  // The view is closed first, while the members it may use still exist.
  if (mViewContainer) AttachViewContainer(nullptr);
  mEffectParameters.Reset();
  mController.reset();
  mTransport.reset();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::OnHostNotification(int32_t, void*, uint32_t) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::AttachViewContainer(IACFUnknown* viewContainer) {
  if (!viewContainer) {
    CloseView();
    mViewContainer.reset();
    return AAX_SUCCESS;
  }
  std::unique_ptr<AAX_IViewContainer> container(new AAX_VViewContainer(viewContainer));
  // The open editor still uses the attached proxy: it is closed before the proxy goes.
  if (mViewContainer) CloseView();
  mViewContainer = std::move(container);
  OpenView();
  // Follows OpenView so that the new view receives the current parameters.
  RefreshAllParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point*) const { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::OnParameterChanged(const char*) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::SetParameterHighlight(const char*, bool, int32_t) {
  return AAX_SUCCESS;
}

void AAX_CEffectGUI::RefreshAllParameters() {
  AAX_IACFEffectParameters* effect = mEffectParameters.Get();
  if (!effect) return;
  int32_t count = 0;
  if (effect->GetParameterCount(&count) != AAX_SUCCESS) return;
  for (int32_t index = 0; index < count; ++index) {
    AAX_CString id;
    // An index without a readable identifier is skipped and the rest are still refreshed.
    if (effect->GetParameterIdAt(index, &id) != AAX_SUCCESS) continue;
    OnParameterChanged(id.Get());
  }
}

int32_t AAX_CEffectGUI::ViewContainerType() const {
  return mViewContainer ? mViewContainer->QueryType() : 0;
}

void* AAX_CEffectGUI::NativeView() const {
  return mViewContainer ? mViewContainer->QueryNativeView() : nullptr;
}
