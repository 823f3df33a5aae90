// Chebyshev type I (equal-ripple passband) and type II (equal-ripple stopband) prototypes and
// designs: low/high pass, band pass/stop and shelves.
#pragma once

#include "dsp/AnalogPrototype.h"
#include "dsp/DesignCore.h"

namespace Dsp {

// The shelf prototype both types share: gainDb at 0, 1 at infinity, with the ripple (type I)
// or the stop-band value (type II) as r.
class ChebyshevShelfPrototype : public AnalogShelfPrototype {
 public:
  // The order is limited to 1 .. the layout's capacity.
  void Build(int order, double gainDb, double r);
  double CachedR() const { return cachedR_; }

 private:
  double cachedR_ = 0.0;
};

namespace ChebyshevI {

// Poles on an ellipse, zeros at infinity; the cutoff is the passband edge.
class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}
  // The order is limited to 1 .. the layout's capacity.
  void Build(int order, double rippleDb);
  double CachedRippleDb() const { return cachedRippleDb_; }

 private:
  double cachedRippleDb_ = 0.0;
};

using AnalogLowShelfPrototype = ChebyshevShelfPrototype;

// The designs take their storage from DesignWithStorage; Setup clamps the order into
// 1 .. the maximum order of that storage. Band widths are in hertz, centred on the centre.

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double rippleDb);
};

class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double rippleDb);
};

class BandPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double rippleDb);
};

class BandStopBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double rippleDb);
};

class LowShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double gainDb, double rippleDb);
};

class HighShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double gainDb, double rippleDb);
};

class BandShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double gainDb,
             double rippleDb);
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
template <int MaxOrder>
class LowShelf : public DesignWithStorage<LowShelfBase, MaxOrder> {};
template <int MaxOrder>
class HighShelf : public DesignWithStorage<HighShelfBase, MaxOrder> {};
template <int MaxOrder>
class BandShelf : public DesignWithStorage<BandShelfBase, MaxOrder> {};

}  // namespace Design
}  // namespace ChebyshevI

namespace ChebyshevII {

// Poles inside, zeros on the imaginary axis; the cutoff is the stop-band edge.
class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}
  // The order is limited to 1 .. the layout's capacity.
  void Build(int order, double stopBandDb);
  double CachedStopBandDb() const { return cachedStopBandDb_; }

 private:
  double cachedStopBandDb_ = 0.0;
};

using AnalogLowShelfPrototype = ChebyshevShelfPrototype;

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double stopBandDb);
};

class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double stopBandDb);
};

class BandPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double stopBandDb);
};

class BandStopBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double stopBandDb);
};

class LowShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double gainDb, double stopBandDb);
};

class HighShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, double gainDb, double stopBandDb);
};

class BandShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double gainDb,
             double stopBandDb);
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
template <int MaxOrder>
class LowShelf : public DesignWithStorage<LowShelfBase, MaxOrder> {};
template <int MaxOrder>
class HighShelf : public DesignWithStorage<HighShelfBase, MaxOrder> {};
template <int MaxOrder>
class BandShelf : public DesignWithStorage<BandShelfBase, MaxOrder> {};

}  // namespace Design
}  // namespace ChebyshevII
}  // namespace Dsp
