#include "hosts/vst3/HostContext.h"

#include <utility>

#include "hosts/vst3/Utf16.h"

namespace vst3host {

HostContext::HostContext(std::string name) : name_(std::move(name)) {}

Steinberg::tresult PLUGIN_API HostContext::getName(Steinberg::Vst::String128 name) {
  if (!name) return Steinberg::kInvalidArgument;
  Utf16FromUtf8(name_, name, 128);
  return Steinberg::kResultTrue;
}

}  // namespace vst3host
