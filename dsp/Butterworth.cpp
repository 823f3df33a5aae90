/*
 * Turns an order, frequencies and sometimes a gain into digital filter layouts by way of an analog
 * prototype with its poles evenly spaced on a circle. Each Setup clamps the order, builds the
 * prototype and then maps it to the digital domain, in that order, because the mapping reads the
 * finished prototype. ApplyParams does the same from a parameter array whose positions follow the
 * slot tables at the top.
 */
#include "dsp/Butterworth.h"

#include <cmath>

namespace Dsp {
namespace Butterworth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Meaning of a parameter position. The order of each table below is also the index order that the
// matching ApplyParams reads, and its length must equal ParamCount, so the three change together.
enum class Slot { SampleRate, Order, Cutoff, Center, BandwidthHz, Gain };

constexpr Slot kPassSlots[] = {Slot::SampleRate, Slot::Order, Slot::Cutoff};
constexpr Slot kBandSlots[] = {Slot::SampleRate, Slot::Order, Slot::Center, Slot::BandwidthHz};
constexpr Slot kShelfSlots[] = {Slot::SampleRate, Slot::Order, Slot::Cutoff, Slot::Gain};
constexpr Slot kBandShelfSlots[] = {Slot::SampleRate, Slot::Order, Slot::Center,
                                    Slot::BandwidthHz, Slot::Gain};

ParamInfo InfoFor(Slot slot) {
  switch (slot) {
    case Slot::SampleRate: return StandardParamInfo(ParamId::SampleRate);
    case Slot::Order: return StandardParamInfo(ParamId::Order);
    case Slot::Cutoff: return StandardParamInfo(ParamId::Frequency);
    case Slot::Center: return CenterFrequencyParamInfo();
    case Slot::BandwidthHz: return StandardParamInfo(ParamId::BandwidthHz);
    case Slot::Gain: return StandardParamInfo(ParamId::Gain);
  }
  // Reached only by a value that is no enumerator, as every case returns.
  ThrowInvalidParamUsage();
}

// N is deduced from the table, so the range check follows the table's length and not the number
// returned by ParamCount.
template <size_t N>
ParamInfo Describe(const Slot (&slots)[N], int position) {
  if (position < 0 || position >= static_cast<int>(N)) ThrowInvalidParamUsage();
  return InfoFor(slots[position]);
}

// The normal of a band shelf: the far end from the centre, gain 1.
void SetBandShelfNormal(RootLayout& digital, double centre, double sampleRate) {
  // Below a quarter of the sample rate the far end is half the sample rate (pi), otherwise it is
  // 0. A centre of 1000 at 44100 gives about 0.023 and so pi; 15000 gives 0.34 and so 0.
  digital.SetNormal(centre / sampleRate < 0.25 ? kPi : 0.0, 1.0);
}

}  // namespace

// Does not check the order, so callers clamp it first. The layout is kept when the order is
// unchanged, which makes changes of frequency alone cheap.
void AnalogLowPassPrototype::Build(int order) {
  if (order == cachedCount_) return;
  cachedCount_ = order;
  Reset();
  for (int k = 0; k < order / 2; ++k) {
    // The angles lie between 90 and 180 degrees, so each pole is in the stable left half plane and
    // its conjugate supplies the lower half. Order 4 gives 112.5 and 157.5 degrees; order 3 gives
    // 120 degrees plus the real pole below.
    const double theta = ((2 * k + 1) * kPi) / (2 * order) + kPi / 2;
    AddConjugatePairs(Complex(std::cos(theta), std::sin(theta)), InfiniteRoot());
  }
  if (order % 2 == 1) AddSingle(Complex(-1.0, 0.0), InfiniteRoot());
}

// Poles and zeros share their directions and differ only in radius, 1/bigG against bigG. At 0 dB
// both radii are 1, so they coincide and cancel.
void AnalogLowShelfPrototype::Build(int order, double gainDb) {
  if (order == cachedCount_ && gainDb == cachedGainDb_) return;
  cachedGainDb_ = gainDb;
  cachedCount_ = order;
  Reset();
  const double g = std::pow(10.0, gainDb / 20.0);
  // At s = 0 each zero and pole pairing contributes a ratio of bigG squared, so the 2 * order root
  // makes the product over the whole order equal g. For order 2 and 12 dB, g is about 3.98 and
  // bigG about 1.41; each ratio is about 2, and two of them give 3.98 again.
  const double bigG = std::pow(g, 1.0 / (2 * order));
  const double poleRadius = -1.0 / bigG;
  const double zeroRadius = -bigG;
  for (int i = 1; i <= order / 2; ++i) {
    // These angles lie between 0 and 90 degrees, where the cosine is positive; the negative radii
    // turn the roots into the left half plane. Order 2 gives 45 degrees.
    const double theta = (0.5 - (2 * i - 1) / (2.0 * order)) * kPi;
    const Complex direction(std::cos(theta), std::sin(theta));
    AddConjugatePairs(poleRadius * direction, zeroRadius * direction);
  }
  if (order % 2 == 1) AddSingle(Complex(poleRadius, 0.0), Complex(zeroRadius, 0.0));
}

int LowPassBase::KindCode() { return 0; }
const char* LowPassBase::DisplayName() { return "Butterworth Low Pass"; }
int LowPassBase::ParamCount() { return 3; }
ParamInfo LowPassBase::DescribeParam(int position) { return Describe(kPassSlots, position); }

void LowPassBase::Setup(int order, double sampleRate, double cutoff) {
  // The clamp must come before Build, which would otherwise add as many roots as the raw order
  // asks for.
  analog_.Build(ClampOrder(order));
  // The mapping takes the cutoff as a fraction of the sample rate: 1000 at 48000 becomes about
  // 0.0208.
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void LowPassBase::ApplyParams(const Params& p) { Setup(OrderFromParam(p[1]), p[0], p[2]); }

int HighPassBase::KindCode() { return 1; }
const char* HighPassBase::DisplayName() { return "Butterworth High Pass"; }
int HighPassBase::ParamCount() { return 3; }
ParamInfo HighPassBase::DescribeParam(int position) { return Describe(kPassSlots, position); }

void HighPassBase::Setup(int order, double sampleRate, double cutoff) {
  analog_.Build(ClampOrder(order));
  // The prototype is the low pass one; only the mapping makes the result a high pass.
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void HighPassBase::ApplyParams(const Params& p) { Setup(OrderFromParam(p[1]), p[0], p[2]); }

int BandPass1Base::KindCode() { return 1; }
const char* BandPass1Base::DisplayName() { return "Butterworth Band Pass"; }
int BandPass1Base::ParamCount() { return 4; }
ParamInfo BandPass1Base::DescribeParam(int position) { return Describe(kBandSlots, position); }

void BandPass1Base::Setup(int order, double sampleRate, double centre, double bandwidth) {
  analog_.Build(ClampOrder(order));
  // Takes hertz together with the sample rate, unlike the symmetric designs further down, which
  // divide by the rate first.
  MapPrototype(BandPassMappingHz(sampleRate, centre, bandwidth));
}

void BandPass1Base::ApplyParams(const Params& p) {
  Setup(OrderFromParam(p[1]), p[0], p[2], p[3]);
}

int BandStop1Base::KindCode() { return 1; }
const char* BandStop1Base::DisplayName() { return "Butterworth Band Stop"; }
int BandStop1Base::ParamCount() { return 4; }
ParamInfo BandStop1Base::DescribeParam(int position) { return Describe(kBandSlots, position); }

void BandStop1Base::Setup(int order, double sampleRate, double centre, double bandwidth) {
  analog_.Build(ClampOrder(order));
  MapPrototype(BandStopMappingHz(sampleRate, centre, bandwidth));
}

void BandStop1Base::ApplyParams(const Params& p) {
  Setup(OrderFromParam(p[1]), p[0], p[2], p[3]);
}

int LowShelfBase::KindCode() { return 4; }
const char* LowShelfBase::DisplayName() { return "Butterworth Low Shelf"; }
int LowShelfBase::ParamCount() { return 4; }
ParamInfo LowShelfBase::DescribeParam(int position) { return Describe(kShelfSlots, position); }

void LowShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb) {
  analog_.Build(ClampOrder(order), gainDb);
  MapPrototype(LowPassMapping(cutoff / sampleRate));
}

void LowShelfBase::ApplyParams(const Params& p) {
  Setup(OrderFromParam(p[1]), p[0], p[2], p[3]);
}

int HighShelfBase::KindCode() { return 5; }
const char* HighShelfBase::DisplayName() { return "Butterworth High Shelf"; }
int HighShelfBase::ParamCount() { return 4; }
ParamInfo HighShelfBase::DescribeParam(int position) { return Describe(kShelfSlots, position); }

void HighShelfBase::Setup(int order, double sampleRate, double cutoff, double gainDb) {
  analog_.Build(ClampOrder(order), gainDb);
  // The low shelf prototype serves here too: the high pass mapping moves its gain from frequency 0
  // to the upper end.
  MapPrototype(HighPassMapping(cutoff / sampleRate));
}

void HighShelfBase::ApplyParams(const Params& p) {
  Setup(OrderFromParam(p[1]), p[0], p[2], p[3]);
}

int BandShelf1Base::KindCode() { return 6; }
const char* BandShelf1Base::DisplayName() { return "Butterworth Band Shelf"; }
int BandShelf1Base::ParamCount() { return 5; }
ParamInfo BandShelf1Base::DescribeParam(int position) {
  return Describe(kBandShelfSlots, position);
}

void BandShelf1Base::Setup(int order, double sampleRate, double centre, double bandwidth,
                           double gainDb) {
  analog_.Build(ClampOrder(order), gainDb);
  // Mapped by hand instead of through MapPrototype, because the normal has to be replaced after
  // Map and before the chain receives the layout. The shelf gain sits at the centre, so the
  // reference of gain 1 must be taken away from it.
  BandPassMappingHz(sampleRate, centre, bandwidth).Map(analog_, digital_);
  SetBandShelfNormal(digital_, centre, sampleRate);
  chain_.SetLayout(digital_);
}

void BandShelf1Base::ApplyParams(const Params& p) {
  Setup(OrderFromParam(p[1]), p[0], p[2], p[3], p[4]);
}

// Centre and width are both divided by the sample rate, so they must be in the same unit as it.
void BandPassSymmetricBase::Setup(int order, double sampleRate, double centre, double width) {
  analog_.Build(ClampOrder(order));
  MapPrototype(BandPassMapping(centre / sampleRate, width / sampleRate));
}

void BandStopSymmetricBase::Setup(int order, double sampleRate, double centre, double width) {
  analog_.Build(ClampOrder(order));
  MapPrototype(BandStopMapping(centre / sampleRate, width / sampleRate));
}

void BandShelfSymmetricBase::Setup(int order, double sampleRate, double centre, double width,
                                   double gainDb) {
  analog_.Build(ClampOrder(order), gainDb);
  BandPassMapping(centre / sampleRate, width / sampleRate).Map(analog_, digital_);
  // Same order as in BandShelf1Base: map, set the normal, then pass the layout to the chain.
  SetBandShelfNormal(digital_, centre, sampleRate);
  chain_.SetLayout(digital_);
}

}  // namespace Butterworth
}  // namespace Dsp
