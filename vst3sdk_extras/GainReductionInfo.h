// Host extension through which a plug-in reports its current gain reduction for the
// host's own meter.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Presonus {

class IGainReductionInfo : public Steinberg::FUnknown {
 public:
  // Positive values are the reduction in dB.
  virtual double PLUGIN_API getGainReductionValueInDb() = 0;

  static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(IGainReductionInfo, 0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198)

}  // namespace Presonus
