// The editor view a VST3 host obtains from createView: attaches the plug-in's editor to the
// host's window, answers sizes and size limits, passes content scale and keys on, and asks
// the host's frame to resize when the editor changes size.
#pragma once

#include "framework/IKeyPress.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

namespace plugfw {

class IPluginVST3;

// Windows virtual key of a VST3 key code; the character is used for codes that carry none.
int MapVST3KeyCodeToVirtualKey(int keyCode, char character);
// The key press of a VST3 key event (character, key code, modifier bits).
IKeyPress MakeKeyPressFromVST3Key(Steinberg::char16 character, Steinberg::int16 keyCode,
                                  Steinberg::int16 modifiers);

template <class Plugin>
class IPluginVST3View;

template <>
class IPluginVST3View<IPluginVST3> : public Steinberg::CPluginView,
                                     public Steinberg::IPlugViewContentScaleSupport {
 public:
  // Holds a reference to the plug-in until the view is destroyed.
  explicit IPluginVST3View(IPluginVST3& plugin);
  ~IPluginVST3View() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  // Opens the editor in the parent; refused while this view is attached already.
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  // Closes the editor this view opened; a second call changes nothing.
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                        Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  // The host's frame of this view; null when none was set.
  Steinberg::IPlugFrame* GetFrame() const { return plugFrame; }
  // True while the editor shown in the host's window is this view's.
  bool HoldsEditor() const { return mHoldsEditor; }
  // Another view of the plug-in has opened the editor in its own window.
  void EditorTaken();

  OBJ_METHODS(IPluginVST3View, CPluginView)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
  END_DEFINE_INTERFACES(CPluginView)
  REFCOUNT_METHODS(CPluginView)

 private:
  Steinberg::tresult ForwardKey(Steinberg::char16 key, Steinberg::int16 keyCode,
                                Steinberg::int16 modifiers, bool isRelease);
  void CloseEditor();

  IPluginVST3& mPlugin;
  bool mHoldsEditor = false;
};

using IPluginVST3ViewBase = IPluginVST3View<IPluginVST3>;

}  // namespace plugfw
