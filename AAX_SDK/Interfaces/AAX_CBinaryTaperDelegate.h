// Two-state taper: 0 is false, anything above 0 is true.
#pragma once

#include "AAX_SDK/Interfaces/AAX_ITaperDelegate.h"

template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T> {
 public:
  AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
  T GetMaxValue() const override { return true; }
  T GetMinValue() const override { return false; }
  T Constrain(T value) const override { return value; }
  T NormalizedToReal(double normalizedValue) const override { return normalizedValue > 0.0; }
  double RealToNormalized(T realValue) const override { return realValue ? 1.0 : 0.0; }
};
