// Taper delegates map a parameter's typed value to the host's normalized range 0..1 and
// back, and keep values inside the parameter's range.
#pragma once

class AAX_ITaperDelegateBase {
 public:
  virtual ~AAX_ITaperDelegateBase() = default;
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase {
 public:
  // A new heap copy, owned by the caller.
  virtual AAX_ITaperDelegate* Clone() const = 0;
  virtual T GetMaxValue() const = 0;
  virtual T GetMinValue() const = 0;
  virtual T Constrain(T value) const = 0;
  virtual T NormalizedToReal(double normalizedValue) const = 0;
  virtual double RealToNormalized(T realValue) const = 0;
};
