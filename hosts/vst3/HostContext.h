// The host application object handed to `initialize`: the SDK's host classes with the
// host's own name, which the plug-in uses to identify its host. A host may offer its run
// loop here, and an anonymous host does not answer as a host application at all.
#pragma once

#include <string>

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace vst3host {

constexpr const char* kDefaultHostName = "OmbrelHost";

class HostContext : public Steinberg::Vst::HostApplication {
 public:
  explicit HostContext(std::string name = kDefaultHostName, Steinberg::Linux::IRunLoop* runLoop = nullptr,
                       bool anonymous = false);

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  Steinberg::Linux::IRunLoop* runLoop_;
  bool anonymous_;
};

}  // namespace vst3host
