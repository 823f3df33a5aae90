// The AAX host's side of an open editor: the view container of the host window the editor
// sits in (the GUI object's proxy, not owned), through which the plug-in asks the host for
// a new window size and the editor reads the host's modifier keys, and the host's
// parameter highlights.
#pragma once

class AAX_IViewContainer;

namespace plugfw {

class IPluginAAXView_Interface {
 public:
  IPluginAAXView_Interface() = default;
  IPluginAAXView_Interface(const IPluginAAXView_Interface&) = delete;
  IPluginAAXView_Interface& operator=(const IPluginAAXView_Interface&) = delete;
  virtual ~IPluginAAXView_Interface() { mViewContainer = nullptr; }

  // The controls bound to the parameter show or hide the host's highlight.
  virtual void SetHostParameterHighlight(int paramIdx, bool highlighted, int colorIndex) {
    static_cast<void>(paramIdx);
    static_cast<void>(highlighted);
    static_cast<void>(colorIndex);
  }

  void SetViewContainer(AAX_IViewContainer* container) { mViewContainer = container; }
  AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

 private:
  AAX_IViewContainer* mViewContainer = nullptr;
};

}  // namespace plugfw
