// Reference counting for objects the host owns and lends to a plug-in: the plug-in may add
// and drop references, but only the host destroys the object.
#pragma once

#include <atomic>

#include "pluginterfaces/base/ftypes.h"

namespace vst3host {

class HostReferences {
 public:
  Steinberg::uint32 Add() { return static_cast<Steinberg::uint32>(++count_); }
  // Never drops below the host's own reference.
  Steinberg::uint32 Drop() {
    int expected = count_.load();
    while (expected > 1 && !count_.compare_exchange_weak(expected, expected - 1)) {
    }
    return static_cast<Steinberg::uint32>(expected > 1 ? expected - 1 : 1);
  }

 private:
  std::atomic<int> count_{1};
};

}  // namespace vst3host
