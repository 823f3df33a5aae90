// Elliptic prototype and designs: equal ripple in passband and stopband, the transition set by
// a rolloff value; low/high pass and band pass/stop.
#pragma once

#include "dsp/AnalogPrototype.h"
#include "dsp/DesignCore.h"

namespace Dsp {
namespace Elliptic {

// Entries of each work array of the prototype.
constexpr int kWorkSize = 100;

// K(k), the complete elliptic integral of the first kind, by the arithmetic-geometric mean.
double CompleteEllipticIntegral(double k);

// Bairstow factoring of a[0] x^d + a[1] x^(d-1) + ... + a[d] (a is overwritten) into the
// quadratics x^2 + r[i] x + s[i], i < d / 2, and for an odd d the real root (0 otherwise).
// False when d lies outside 0 .. kWorkSize - 1 or a factor does not settle within the
// iteration bound; the factors found before stay in r and s.
bool FactorQuadratics(double* a, int degree, double* r, double* s, double& realRoot);

class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  // The squared numerator needs 2 * order + 1 work entries.
  static constexpr int kMaxOrder = (kWorkSize - 2) / 2;

  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}

  // The order is limited to 1 .. the smaller of the layout's capacity and kMaxOrder. False,
  // with the layout and its cache as they were, when the elliptic-sine series or the factoring
  // does not converge.
  bool Build(int order, double rippleDb, double rolloff);

  double CachedRippleDb() const { return cachedRippleDb_; }
  double CachedRolloff() const { return cachedRolloff_; }
  // K and K' of the last design.
  double CompleteIntegral() const { return k_; }
  double ComplementaryIntegral() const { return kPrime_; }

  // The steps of Build on the working state of the last design:
  // the elliptic-sine series at theta (false when it does not settle within its bound);
  bool EllipticSineSeries(double theta, double& sum) const;
  // the coefficient F_j of the squared numerator (j even);
  double SquaredCoefficient(int j) const;
  // the denominator polynomial Q and its signed copy.
  void BuildDenominator();

 private:
  bool ComputeZeroFrequencies(int order);
  void BuildNumerator();
  bool FactorCharacteristic();
  void PlaceRoots(double rippleDb);

  double k_ = 0.0;
  double kPrime_ = 0.0;
  double nome_ = 0.0;
  double eps_ = 0.0;
  int odd_ = 0;
  int m_ = 0;
  int half_ = 0;
  int em_ = 0;
  double realRoot_ = 0.0;
  double zeroFrequencies_[kWorkSize] = {};
  double zValues_[kWorkSize] = {};
  double rootList_[kWorkSize] = {};
  double numerator_[kWorkSize] = {};
  double scaledNumerator_[kWorkSize] = {};
  double denominator_[kWorkSize] = {};
  double signedDenominator_[kWorkSize] = {};
  double characteristic_[kWorkSize] = {};
  double factorR_[kWorkSize] = {};
  double factorS_[kWorkSize] = {};
  double cachedRippleDb_ = 0.0;
  double cachedRolloff_ = 0.0;
};

// The designs take their storage from DesignWithStorage; Setup clamps the order into
// 1 .. the maximum order of that storage. Band widths are in hertz, centred on the centre.
// Setup gives false, with the design unchanged, when the prototype does not converge.

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  bool Setup(int order, double sampleRate, double cutoff, double rippleDb, double rolloff);
};

class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  bool Setup(int order, double sampleRate, double cutoff, double rippleDb, double rolloff);
};

class BandPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  bool Setup(int order, double sampleRate, double centre, double width, double rippleDb,
             double rolloff);
};

class BandStopBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  bool Setup(int order, double sampleRate, double centre, double width, double rippleDb,
             double rolloff);
};

namespace Design {

template <int MaxOrder>
class LowPass : public DesignWithStorage<LowPassBase, MaxOrder> {};
template <int MaxOrder>
class HighPass : public DesignWithStorage<HighPassBase, MaxOrder> {};
template <int MaxOrder>
class BandPass : public DesignWithStorage<BandPassBase, MaxOrder> {};
template <int MaxOrder>
class BandStop : public DesignWithStorage<BandStopBase, MaxOrder> {};

}  // namespace Design
}  // namespace Elliptic
}  // namespace Dsp
