/*
 * Answers the plug-in's questions about its host, adding a name and an optional run loop to the
 * SDK's HostApplication. Queries not settled here go on to the base class.
 */
#include "hosts/vst3/HostContext.h"

#include <utility>

#include "hosts/vst3/Utf16.h"

namespace vst3host {

HostContext::HostContext(std::string name, Steinberg::Linux::IRunLoop* runLoop, bool anonymous)
    : name_(std::move(name)), runLoop_(runLoop), anonymous_(anonymous) {}

Steinberg::tresult PLUGIN_API HostContext::queryInterface(const Steinberg::TUID iid, void** obj) {
  using Steinberg::FUnknownPrivate::iidEqual;
  // Comes before the anonymous check, so an anonymous host can still offer its run loop. The
  // caller gets its own reference; the constructor takes none, so the run loop must outlive this
  // object.
  if (runLoop_ && iidEqual(iid, Steinberg::Linux::IRunLoop::iid)) {
    runLoop_->addRef();
    *obj = runLoop_;
    return Steinberg::kResultOk;
  }
  if (anonymous_ && iidEqual(iid, Steinberg::Vst::IHostApplication::iid)) {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  return HostApplication::queryInterface(iid, obj);
}

Steinberg::tresult PLUGIN_API HostContext::getName(Steinberg::Vst::String128 name) {
  if (!name) return Steinberg::kInvalidArgument;
  Utf16FromUtf8(name_, name, 128);
  return Steinberg::kResultTrue;
}

}  // namespace vst3host
