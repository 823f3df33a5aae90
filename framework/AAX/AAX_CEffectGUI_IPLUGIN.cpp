#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"

#include "framework/AAX/IPluginAAX.h"
#include "framework/AAX/IPluginAAXView_Interface.h"
#include "framework/Mutex.h"

namespace plugfw {

AAX_CEffectGUI_IPLUGIN::~AAX_CEffectGUI_IPLUGIN() {
  if (ViewContainer()) CloseView();
}

// The pointer is used only while the effect's reference is held: Uninitialize drops it.
IPluginAAX* AAX_CEffectGUI_IPLUGIN::Plugin() const {
  return EffectParameters() ? mPlugin : nullptr;
}

IPluginAAXView_Interface* AAX_CEffectGUI_IPLUGIN::OpenViewInterface() const {
  IPluginAAX* plugin = Plugin();
  if (!plugin) return nullptr;
  return static_cast<IPluginAAXView_Interface*>(plugin->GetHostViewInterface());
}

// The host hands back the effect's host face; the plug-in is the object behind it.
void AAX_CEffectGUI_IPLUGIN::BindEffect() {
  mPlugin = dynamic_cast<IPluginAAX*>(AAX_CEffectParametersHostFace::EffectBehind(EffectParameters()));
}

void AAX_CEffectGUI_IPLUGIN::OpenView() {
  void* parent = NativeView();
  IPluginAAX* plugin = Plugin();
  if (!parent || !plugin || !plugin->HasUI()) return;
  plugin->OpenWindow(parent);
  if (IPluginAAXView_Interface* view = OpenViewInterface()) view->SetViewContainer(ViewContainer());
}

void AAX_CEffectGUI_IPLUGIN::CloseView() {
  if (IPluginAAX* plugin = Plugin()) plugin->CloseWindow();
}

AAX_Result AAX_CEffectGUI_IPLUGIN::GetViewSize(AAX_Point* size) const {
  IPluginAAX* plugin = Plugin();
  if (!plugin) return AAX_ERROR_NOT_INITIALIZED;
  if (!size || !plugin->HasUI()) return AAX_SUCCESS;
  size->horz = static_cast<float>(plugin->GetEditorWidth());
  size->vert = static_cast<float>(plugin->GetEditorHeight());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUGIN::OnParameterChanged(const char* id) {
  IPluginAAX* plugin = Plugin();
  if (!plugin) return AAX_ERROR_NOT_INITIALIZED;
  const int paramIdx = IPluginAAX::ParamIndexOf(id);
  if (paramIdx < 0 || paramIdx >= plugin->NParams()) return AAX_ERROR_INVALID_PARAMETER_ID;
  double value = 0.0;
  const AAX_Result read = EffectParameters()->GetParameterValue(id, &value);
  if (read != AAX_SUCCESS) return read;
  // A value the plug-in does not take from the host leaves the parameter as it is.
  if (!plugin->TakesHostParamChange(paramIdx)) {
    plugin->RefuseHostParamValue(paramIdx, value);
    return AAX_SUCCESS;
  }
  // The value sent back, exactly or as a float, does not move it; the reaction runs again
  // with the value held, in one step under the parameter lock.
  plugin->QueueParamValueForUI(paramIdx, value, true);
  MutexLock lock(plugin->ParamLock());
  plugin->GetParam(paramIdx)->SetFromHost(value);
  plugin->ParamTakesEffect(paramIdx, kParamChangeHost, -1);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUGIN::SetParameterHighlight(const char* id, bool highlighted,
                                                         int32_t colour) {
  if (!Plugin()) return AAX_ERROR_NOT_INITIALIZED;
  IPluginAAXView_Interface* view = OpenViewInterface();
  if (!view) return AAX_ERROR_INVALID_PARAMETER_ID;
  const int paramIdx = IPluginAAX::ParamIndexOf(id);
  if (paramIdx != -1) view->SetHostParameterHighlight(paramIdx, highlighted, colour);
  return AAX_SUCCESS;
}

}  // namespace plugfw
