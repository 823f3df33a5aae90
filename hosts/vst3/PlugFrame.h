// The host's frame around a plug-in's view: a resize the plug-in asks for resizes the host
// window (within the view's limits where the view may be resized), answers the view with
// onSize, and is recorded.
#pragma once

#include <functional>
#include <vector>

#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/gui/iplugview.h"

namespace vst3host {

class PlugFrame : public Steinberg::IPlugFrame {
 public:
  // Called with the new size before the view hears of it.
  using ResizeHost = std::function<void(int width, int height)>;
  explicit PlugFrame(ResizeHost resizeHost = nullptr) : resizeHost_(std::move(resizeHost)) {}

  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                           Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

  // The sizes asked for, in order.
  const std::vector<Steinberg::ViewRect>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

 private:
  ResizeHost resizeHost_;
  std::vector<Steinberg::ViewRect> requests_;
  HostReferences references_;
};

}  // namespace vst3host
