// Taper of an AAX parameter bound to a framework parameter: the framework parameter does
// all shaping and stepping, so the host's normalized values equal the framework's, and a
// normalized value maps to the value the framework takes it for.
#pragma once

#include <algorithm>
#include <cmath>

#include "AAX_SDK/Interfaces/AAX_ITaperDelegate.h"
#include "framework/IParam.h"

namespace plugfw {

template <typename T>
class AAX_CIPluginTaperDelegate : public AAX_ITaperDelegate<T> {
 public:
  // The parameter is not owned and must outlive the delegate.
  explicit AAX_CIPluginTaperDelegate(IParam* param) : mParam(param) {}

  AAX_CIPluginTaperDelegate* Clone() const override { return new AAX_CIPluginTaperDelegate(*this); }
  T GetMaxValue() const override { return static_cast<T>(mParam->GetMax()); }
  T GetMinValue() const override { return static_cast<T>(mParam->GetMin()); }

  // Stepped parameters round to the step (halves away from zero), then the range clamps.
  T Constrain(T value) const override {
    double constrained = static_cast<double>(value);
    const double step = mParam->GetStep();
    if (mParam->GetStepped() && step > 0.0) constrained = std::round(constrained / step) * step;
    return static_cast<T>(std::min(std::max(constrained, mParam->GetMin()), mParam->GetMax()));
  }

  // The value a host's normalized value stands for (IParam::HostValueFor): the normalized
  // value of the value held, or its float, is that value exactly, so the parameter hands out
  // that value's own normalized value again, and sent back it changes nothing.
  T NormalizedToReal(double normalizedValue) const override {
    return static_cast<T>(mParam->HostValueFor(normalizedValue));
  }
  double RealToNormalized(T realValue) const override {
    return mParam->ToNormalized(static_cast<double>(realValue));
  }

 private:
  IParam* mParam;
};

}  // namespace plugfw
