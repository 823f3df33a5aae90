// The effect-GUI object of the AAX deliverable: connects the host's GUI calls to the
// plug-in's editor. Attaching a view container opens the editor in the host's window,
// detaching closes it; the host's parameter changes and highlights reach the controls.
// Every operation runs on the host's UI thread, as the editor does.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_CEffectGUI.h"

namespace plugfw {

class IPluginAAX;
class IPluginAAXView_Interface;

class AAX_CEffectGUI_IPLUGIN : public AAX_CEffectGUI {
 public:
  AAX_CEffectGUI_IPLUGIN() = default;
  // An editor still open in an attached container is closed while the plug-in is held.
  ~AAX_CEffectGUI_IPLUGIN() override;

  // Without a plug-in (no effect bound, or not one of ours) these answer -20011.
  AAX_Result GetViewSize(AAX_Point* size) const override;
  // Puts the effect's value of the parameter into the framework parameter, queues it for
  // the editor's controls and runs the plug-in's reaction to a host change; the bypass and
  // unknown identifiers give -20001.
  AAX_Result OnParameterChanged(const char* id) override;
  // -20001 while the editor is closed.
  AAX_Result SetParameterHighlight(const char* id, bool highlighted, int32_t colour) override;
  void BindEffect() override;
  void OpenView() override;
  void CloseView() override;

  // The bound plug-in while this object holds its effect, else null.
  IPluginAAX* Plugin() const;

 private:
  // The open editor's host view interface, or null.
  IPluginAAXView_Interface* OpenViewInterface() const;

  IPluginAAX* mPlugin = nullptr;
};

}  // namespace plugfw
