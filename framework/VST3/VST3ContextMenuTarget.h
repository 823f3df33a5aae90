// What the host's context menu calls back when one of the editor's own entries is chosen.
// The host may keep the target after the editor (and the control) are gone, so the target
// is an object of its own: it holds the plug-in and delivers a choice only to a control of
// the editor that is still open since the menu was made.
#pragma once

#include <cstdint>

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"

namespace plugfw {

class IPluginVST3;
namespace gfx {
class IControl;
}

class VST3ContextMenuTarget : public Steinberg::FObject,
                              public Steinberg::Vst::IContextMenuTarget {
 public:
  // Holds a reference to the plug-in until the last release.
  VST3ContextMenuTarget(IPluginVST3& plugin, gfx::IControl* control);
  ~VST3ContextMenuTarget() override;

  // The control's menu selection with the tag (the item's index); kResultOk.
  Steinberg::tresult PLUGIN_API executeMenuItem(Steinberg::int32 tag) override;

  OBJ_METHODS(VST3ContextMenuTarget, FObject)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IContextMenuTarget)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

 private:
  IPluginVST3& mPlugin;
  gfx::IControl* mControl;
  uint32_t mEditorGeneration;
};

}  // namespace plugfw
