// Butterworth prototypes and designs: low/high pass, band pass/stop and shelves.
#pragma once

#include "dsp/AnalogPrototype.h"
#include "dsp/DesignCore.h"
#include "dsp/FilterBase.h"

namespace Dsp {
namespace Butterworth {

// All poles on the unit circle, zeros at infinity; gain 1 at 0.
class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  // The reference point, gain 1 at frequency 0, is the same for odd and even orders because a
  // Butterworth response has no ripple, so it can be fixed once here.
  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}
  void Build(int order);
};

// Poles and zeros on two circles set by the shelf gain; gain 1 at the far end.
class AnalogLowShelfPrototype : public AnalogShelfPrototype {
 public:
  // The gain is needed along with the order because it sets the radii of the two circles: a new
  // gain means new poles and zeros, not just a rescaled output.
  void Build(int order, double gainDb);
};

// The designs below take their storage from DesignWithStorage; Setup clamps the order into
// 1 .. the maximum order of that storage.

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  // DesignWithStorage multiplies this by the maximum order to size its arrays: a maximum order of
  // 5 gives 5 digital poles and (5 + 1) / 2 = 3 sections. It must match what the mapping produces,
  // or the fixed arrays have the wrong size.
  static constexpr int kDigitalPolesPerOrder = 1;
  static int KindCode();
  static const char* DisplayName();
  // Static, like the other descriptors, so the parameters can be listed before a design and its
  // storage exist.
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  // Needs connected storage, which the DesignWithStorage constructor provides; in a bare base the
  // maximum order is still 0.
  void Setup(int order, double sampleRate, double cutoff);
  void ApplyParams(const Params& params);
};

// Starts from the low-pass prototype as well, so the high-pass shape has to come from the mapping
// to digital roots.
class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  void Setup(int order, double sampleRate, double cutoff);
  void ApplyParams(const Params& params);
};

// Band edges from the centre and the bandwidth in hertz (see BandEdgesHz).
class BandPass1Base : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  // A band mapping turns one analog pole into two digital ones: a maximum order of 3 needs room
  // for 6 poles, held in 3 sections.
  static constexpr int kDigitalPolesPerOrder = 2;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  // The order counts analog poles, so the digital filter has twice as many.
  void Setup(int order, double sampleRate, double centre, double bandwidth);
  void ApplyParams(const Params& params);
};

class BandStop1Base : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  void Setup(int order, double sampleRate, double centre, double bandwidth);
  void ApplyParams(const Params& params);
};

// Built on the shelf prototype, whose finite zeros keep the far end at gain 1 instead of letting
// it fall to nothing.
class LowShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  void Setup(int order, double sampleRate, double cutoff, double gainDb);
  void ApplyParams(const Params& params);
};

// Shares the low-shelf prototype; there is no separate high-shelf one.
class HighShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  void Setup(int order, double sampleRate, double cutoff, double gainDb);
  void ApplyParams(const Params& params);
};

// Combines the shelf prototype with the pole doubling of a band design.
class BandShelf1Base : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  static int KindCode();
  static const char* DisplayName();
  static int ParamCount();
  static ParamInfo DescribeParam(int position);

  void Setup(int order, double sampleRate, double centre, double bandwidth, double gainDb);
  void ApplyParams(const Params& params);
};

// Band designs with edges symmetric around the centre (width in hertz).
class BandPassSymmetricBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  // Must be declared here even without the descriptors, since DesignWithStorage reads it from its
  // Core.
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width);
};

class BandStopSymmetricBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width);
};

class BandShelfSymmetricBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, double gainDb);
};

namespace Design {

// MaxOrder fixes the arrays inside the object at compile time. The base keeps pointers into those
// arrays, which is why DesignCore forbids copying.
template <int MaxOrder>
class LowPass : public DesignWithStorage<LowPassBase, MaxOrder> {};
template <int MaxOrder>
class HighPass : public DesignWithStorage<HighPassBase, MaxOrder> {};
template <int MaxOrder>
class BandPass1 : public DesignWithStorage<BandPass1Base, MaxOrder> {};
template <int MaxOrder>
class BandStop1 : public DesignWithStorage<BandStop1Base, MaxOrder> {};
template <int MaxOrder>
class LowShelf : public DesignWithStorage<LowShelfBase, MaxOrder> {};
template <int MaxOrder>
class HighShelf : public DesignWithStorage<HighShelfBase, MaxOrder> {};
template <int MaxOrder>
class BandShelf1 : public DesignWithStorage<BandShelf1Base, MaxOrder> {};

}  // namespace Design

// These stay outside Design; their bases have no KindCode, DescribeParam or ApplyParams, so code
// that relies on those members cannot take them.
template <int MaxOrder>
class BandPassSymmetric : public DesignWithStorage<BandPassSymmetricBase, MaxOrder> {};
template <int MaxOrder>
class BandStopSymmetric : public DesignWithStorage<BandStopSymmetricBase, MaxOrder> {};
template <int MaxOrder>
class BandShelfSymmetric : public DesignWithStorage<BandShelfSymmetricBase, MaxOrder> {};

}  // namespace Butterworth
}  // namespace Dsp
