// Linear taper between two bounds; real values are rounded to whole numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_ITaperDelegate.h"

template <typename T, int32_t RealPrecision = 1>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T> {
 public:
  AAX_CLinearTaperDelegate(T minValue, T maxValue) : mMinValue(minValue), mMaxValue(maxValue) {}

  AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
  T GetMaxValue() const override { return mMaxValue; }
  T GetMinValue() const override { return mMinValue; }

  // The bounds may be given in either order; equal bounds admit only that value.
  T Constrain(T value) const override {
    if (mMinValue == mMaxValue) return mMinValue;
    const T low = std::min(mMinValue, mMaxValue);
    const T high = std::max(mMinValue, mMaxValue);
    return std::clamp(value, low, high);
  }

  T NormalizedToReal(double normalizedValue) const override {
    const double real = std::floor((static_cast<double>(mMaxValue) - mMinValue) * normalizedValue +
                                   mMinValue + 0.5);
    return Constrain(ToReal(real));
  }

  double RealToNormalized(T realValue) const override {
    if (mMinValue == mMaxValue) return 0.5;
    return (static_cast<double>(Constrain(realValue)) - mMinValue) /
           (static_cast<double>(mMaxValue) - mMinValue);
  }

 private:
  // A host may pass any double: it is brought inside the range before it becomes a T, so a
  // value far outside (or not a number) never overflows the conversion.
  T ToReal(double real) const {
    const double low = std::min<double>(mMinValue, mMaxValue);
    const double high = std::max<double>(mMinValue, mMaxValue);
    if (std::isnan(real)) return mMinValue;
    return static_cast<T>(std::clamp(real, low, high));
  }

  T mMinValue;
  T mMaxValue;
};
