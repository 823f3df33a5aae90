// What a VST3 host is to hear from the plug-in at its next idle call outside its own calls:
// the values of every parameter after a restored state (a performEdit each), then a restart
// of the component. Taken while the plug-in holds what it needs, delivered once it holds no
// lock: the host may call back in, or release the plug-in, from inside.
#pragma once

#include <utility>
#include <vector>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace plugfw {

struct VST3HostNotifications {
  Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
  std::vector<std::pair<Steinberg::Vst::ParamID, double>> edits;
  Steinberg::int32 restartFlags = 0;

  // Nothing to tell, or no handler to tell it to.
  bool Empty() const { return !handler || (edits.empty() && restartFlags == 0); }
  // Nothing without a handler; what a host object throws stays here.
  void Deliver() const;
};

}  // namespace plugfw
