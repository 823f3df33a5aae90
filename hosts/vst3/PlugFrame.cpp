#include "hosts/vst3/PlugFrame.h"

namespace vst3host {

using namespace Steinberg;

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize) return kInvalidArgument;
  requests_.push_back(*newSize);
  // The host window takes the size the view asks for. A view the user may resize keeps its
  // limits there as at a resize of the window; one that may not be resized (canResize false)
  // declares no limits a host applies: its own requests are its sizes.
  ViewRect size = *newSize;
  if (view->canResize() == kResultTrue) view->checkSizeConstraint(&size);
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
