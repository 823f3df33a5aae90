// The host application object handed to `initialize`: the SDK's host classes with the
// host's own name, which the plug-in uses to identify its host.
#pragma once

#include <string>

#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace vst3host {

constexpr const char* kDefaultHostName = "OmbrelHost";

class HostContext : public Steinberg::Vst::HostApplication {
 public:
  explicit HostContext(std::string name = kDefaultHostName);

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace vst3host
