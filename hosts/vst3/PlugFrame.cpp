#include "hosts/vst3/PlugFrame.h"

namespace vst3host {

using namespace Steinberg;

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize) return kInvalidArgument;
  requests_.push_back(*newSize);
  // The host keeps the plug-in's limits.
  ViewRect size = *newSize;
  view->checkSizeConstraint(&size);
  if (resizeHost_) resizeHost_(size.getWidth(), size.getHeight());
  view->onSize(&size);
  return kResultTrue;
}

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
  QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace vst3host
