// The host's context menu for a parameter's control (a right click in the editor).
#include "controls/IControl.h"
#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3ContextMenuTarget.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "graphics/IGfx.h"
#include "graphics/IPopupMenu.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int32 kHostItemDisabled = IContextMenuItem::kIsDisabled;
constexpr int kMaxItemNameUnits = 127;

// The item's text with each byte widened to one unit, at most 127 units.
void CopyItemName(const char* text, String128 name) {
  int i = 0;
  for (; text && text[i] != 0 && i < kMaxItemNameUnits; ++i) {
    name[i] = static_cast<TChar>(static_cast<int16>(static_cast<signed char>(text[i])));
  }
  name[i] = 0;
}

void AddItems(Vst::IContextMenu& hostMenu, gfx::IPopupMenu& menu, IContextMenuTarget* target) {
  for (int i = 0; i < menu.NItems(); ++i) {
    const gfx::IPopupMenu::Item* item = menu.GetItem(i);
    if (!item) continue;
    IContextMenuItem entry{};
    CopyItemName(item->GetText(), entry.name);
    entry.tag = i;
    entry.flags = item->GetEnabled() ? 0 : kHostItemDisabled;
    hostMenu.addItem(entry, target);
  }
}

}  // namespace

VST3ContextMenuTarget::VST3ContextMenuTarget(IPluginVST3& plugin, gfx::IControl* control)
    : mPlugin(plugin), mControl(control), mEditorGeneration(plugin.GetEditorGeneration()) {
  mPlugin.addRef();
}

VST3ContextMenuTarget::~VST3ContextMenuTarget() { mPlugin.release(); }

tresult PLUGIN_API VST3ContextMenuTarget::executeMenuItem(int32 tag) try {
  gfx::IGfx* graphics = mPlugin.GetGraphics();
  const bool sameEditor = mEditorGeneration == mPlugin.GetEditorGeneration();
  if (graphics && sameEditor && mControl && graphics->GetControlIdx(mControl) >= 0) {
    mControl->OnContextMenuSelection(tag);
  }
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

// Called from the editor's mouse handling, outside any host call: a host whose handler or
// menu throws shows no menu, and what was made for it is released.
bool IPluginVST3::PopupHostContextMenu(gfx::IPopupMenu& menu, gfx::IControl* control,
                                       int paramIdx, float x, float y) try {
  IPluginVST3ViewBase* view = mEditorView;
  if (!componentHandler || !view) return true;
  FUnknownPtr<IComponentHandler3> handler(componentHandler);
  if (!handler) return true;
  const ParamID id = static_cast<ParamID>(paramIdx);
  IPtr<Vst::IContextMenu> hostMenu = owned(handler->createContextMenu(view, &id));
  if (!hostMenu) return true;
  IPtr<VST3ContextMenuTarget> target = owned(new VST3ContextMenuTarget(*this, control));
  AddItems(*hostMenu, menu, target);
  hostMenu->popup(static_cast<UCoord>(x), static_cast<UCoord>(y));
  return true;
} catch (...) {
  return true;
}

}  // namespace plugfw
