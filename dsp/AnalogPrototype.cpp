/*
 * Maps analog pole and zero layouts to digital ones for low pass, high pass, band pass and band
 * stop filters. Each mapping works out its constants from the cutoff or band edges in the
 * constructor; Map then sends every stored root through MapRoot and rebuilds the digital layout.
 * Low and high pass keep the number of poles, the band mappings double it. Map finishes by setting
 * the frequency and gain at which the digital filter is to be normalized.
 */
#include "dsp/AnalogPrototype.h"

#include <algorithm>
#include <cmath>

namespace Dsp {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLowestEdge = 1e-8;
constexpr double kHighestEdge = 3.1405926535897932;  // pi - 0.001

// The analog poles a layout really holds (never more than its capacity).
int StoredPoles(const RootLayout& layout) {
  if (layout.entries == nullptr || layout.poleCount <= 0) return 0;
  return std::min(layout.poleCount, layout.capacity);
}

// Only the outer limits are enforced; the order of the two edges is the caller's matter. The
// limits keep the half-angle tangents used later away from 0 and from their pole at pi.
BandEdges ClampEdges(double lower, double upper) {
  BandEdges edges{lower, upper};
  if (edges.lower < kLowestEdge) edges.lower = kLowestEdge;
  if (edges.upper > kHighestEdge) edges.upper = kHighestEdge;
  return edges;
}

// The bilinear image of an analog root with the cutoff at a quarter of the sample rate.
Complex UnitBilinear(const Complex& root) { return (1.0 + root) / (1.0 - root); }

// An entry whose zeros are two real values rather than a conjugate pair.
bool HasTwoRealZeros(const SectionRoots& entry) {
  // Two equal real values may take the conjugate path instead, since a real number is its own
  // conjugate and the pair comes out the same.
  const RootPair& z = entry.zeros;
  return z.first.imag() == 0.0 && z.second.imag() == 0.0 && z.first.real() != z.second.real();
}

// Mapping one root of a conjugate pair is enough, because both mappings have real coefficients and
// so send conjugates to conjugates. With an odd count the last entry holds the one unpaired root:
// 5 poles are two pairs and a single.
template <class RootMap>
void MapLowOrHigh(const RootMap& map, const RootLayout& analog, RootLayout& digital) {
  digital.Reset();
  const int poles = StoredPoles(analog);
  for (int k = 0; k < poles / 2; ++k) {
    const SectionRoots& entry = analog.entries[k];
    const Complex p = map(entry.poles.first);
    if (HasTwoRealZeros(entry)) {
      digital.AddPair({p, std::conj(p)}, {map(entry.zeros.first), map(entry.zeros.second)});
    } else {
      digital.AddConjugatePairs(p, map(entry.zeros.first));
    }
  }
  if (poles % 2 == 1) {
    const SectionRoots& entry = analog.entries[poles / 2];
    digital.AddSingle(map(entry.poles.first), map(entry.zeros.first));
  }
}

// Each analog root has two images, so one conjugate pair becomes two digital pairs, and the
// unpaired root of an odd order becomes one full pair instead of a single.
template <class RootMap>
void MapBand(const RootMap& map, bool conjugateEqualZeros, const RootLayout& analog,
             RootLayout& digital) {
  digital.Reset();
  const int poles = StoredPoles(analog);
  for (int k = 0; k < poles / 2; ++k) {
    const SectionRoots& entry = analog.entries[k];
    const RootPair p = map(entry.poles.first);
    RootPair z = map(entry.zeros.first);
    if (conjugateEqualZeros && z.second == z.first) z.second = std::conj(z.first);
    digital.AddConjugatePairs(p.first, z.first);
    digital.AddConjugatePairs(p.second, z.second);
  }
  if (poles % 2 == 1) {
    const SectionRoots& entry = analog.entries[poles / 2];
    digital.AddPair(map(entry.poles.first), map(entry.zeros.first));
  }
}

}  // namespace

AnalogPrototype::AnalogPrototype(double normalFrequency, double normalGain) {
  SetNormal(normalFrequency, normalGain);
}

// A low shelf leaves the top of the spectrum unchanged, so its gain is fixed at 1 at Nyquist
// rather than at zero frequency.
AnalogShelfPrototype::AnalogShelfPrototype() : AnalogPrototype(kPi, 1.0) {}

LowPassMapping::LowPassMapping(double fc) : f_(std::tan(kPi * fc)) {}

Complex LowPassMapping::MapRoot(const Complex& root) const {
  // The limit of the formula below, which would divide infinity by infinity. Low pass zeros at
  // infinity thus land on Nyquist.
  if (IsInfinite(root)) return Complex(-1.0, 0.0);
  // For fc = 0.1, f_ is about 0.325, and the root -1 goes to 0.675 / 1.325, about 0.51.
  return (1.0 + f_ * root) / (1.0 - f_ * root);
}

void LowPassMapping::Map(const RootLayout& analog, RootLayout& digital) const {
  MapLowOrHigh([this](const Complex& c) { return MapRoot(c); }, analog, digital);
  digital.SetNormal(analog.normalFrequency, analog.normalGain);
}

HighPassMapping::HighPassMapping(double fc) : f_(1.0 / std::tan(kPi * fc)) {}

Complex HighPassMapping::MapRoot(const Complex& root) const {
  if (IsInfinite(root)) return Complex(1.0, 0.0);
  // The leading minus together with the reciprocal f_ mirrors the low pass, so zeros at infinity
  // land on z = 1 and block zero frequency.
  return -(1.0 + f_ * root) / (1.0 - f_ * root);
}

void HighPassMapping::Map(const RootLayout& analog, RootLayout& digital) const {
  MapLowOrHigh([this](const Complex& c) { return MapRoot(c); }, analog, digital);
  // The mirror applies to the reference too: a prototype normalized at 0 gives a high pass
  // normalized at pi.
  digital.SetNormal(kPi - analog.normalFrequency, analog.normalGain);
}

BandEdges SymmetricBandEdges(double fc, double width) {
  const double w = kTwoPi * width;
  // The upper edge follows from the lower one before clamping, so a band that sticks out below
  // zero keeps its upper edge: fc = 0.01 and width 0.1 give about 1e-8 and 0.377.
  const double lower = kTwoPi * fc - w / 2.0;
  return ClampEdges(lower, lower + w);
}

BandEdges BandEdgesHz(double fs, double fc, double bw) {
  // Works in logarithms so that the edges lie at equal ratios around the centre: fc = 1000 and bw
  // = 1 give e = log10(2), hence 500 and 2000.
  const double l = std::log10(fc);
  const double e = std::log10(fc / bw + fc) - l;
  const double lower = std::max(1.0, std::pow(10.0, l - e));
  const double upper = std::min(std::pow(10.0, e + l), fs - 1.0);
  return ClampEdges(lower * kTwoPi / fs, upper * kTwoPi / fs);
}

BandPassMapping::BandPassMapping(double fc, double width)
    : BandPassMapping(SymmetricBandEdges(fc, width)) {}

BandPassMapping::BandPassMapping(const BandEdges& edges) : edges_(edges) {
  const double ww1 = edges_.lower;
  const double ww2 = edges_.upper;
  a_ = std::cos((ww2 + ww1) / 2.0) / std::cos((ww2 - ww1) / 2.0);
  // The upper edge must lie above the lower one; with equal edges the tangent is zero and b_ has
  // no finite value.
  b_ = 1.0 / std::tan((ww2 - ww1) / 2.0);
  a2_ = a_ * a_;
  b2_ = b_ * b_;
  ab2_ = 2.0 * a_ * b_;
}

RootPair BandPassMapping::MapRoot(const Complex& root) const {
  if (IsInfinite(root)) return {Complex(-1.0, 0.0), Complex(1.0, 0.0)};
  const Complex c = UnitBilinear(root);
  const double q = (a2_ - 1.0) * b2_;
  // The two images solve one quadratic in z. v is its discriminant and d twice its leading
  // coefficient, so the results differ only in the sign of s.
  const Complex v = (4.0 * (q + 1.0) * c + 8.0 * (q - 1.0)) * c + 4.0 * (q + 1.0);
  const Complex s = std::sqrt(v);
  const Complex d = 2.0 * (b_ - 1.0) * c + 2.0 * (b_ + 1.0);
  return {(ab2_ * c + ab2_ - s) / d, (ab2_ * c + ab2_ + s) / d};
}

void BandPassMapping::Map(const RootLayout& analog, RootLayout& digital) const {
  MapBand([this](const Complex& c) { return MapRoot(c); }, false, analog, digital);
  const double w0 = analog.normalFrequency;
  // From a prototype normalized at 0 this gives the geometric centre of the prewarped edges: pi/4
  // and 3pi/4 have tangents 0.414 and 2.414, product 1, so the reference is pi/2.
  const double product =
      std::tan((w0 + edges_.lower) / 2.0) * std::tan((w0 + edges_.upper) / 2.0);
  digital.SetNormal(2.0 * std::atan(std::sqrt(product)), analog.normalGain);
}

BandStopMapping::BandStopMapping(double fc, double width)
    : BandStopMapping(SymmetricBandEdges(fc, width), fc < 0.25) {}

BandStopMapping::BandStopMapping(const BandEdges& edges, bool normalAtNyquist)
    : edges_(edges), normalAtNyquist_(normalAtNyquist) {
  const double ww1 = edges_.lower;
  const double ww2 = edges_.upper;
  a_ = std::cos((ww2 + ww1) / 2.0) / std::cos((ww2 - ww1) / 2.0);
  b_ = std::tan((ww2 - ww1) / 2.0);
  a2_ = a_ * a_;
  b2_ = b_ * b_;
}

RootPair BandStopMapping::MapRoot(const Complex& root) const {
  // An infinite zero has c = -1, which makes d = 2 and yields a_ ± i·sqrt(1 - a2_): a pair on the
  // unit circle, the notch itself.
  const Complex c = IsInfinite(root) ? Complex(-1.0, 0.0) : UnitBilinear(root);
  const Complex v =
      (4.0 * (a2_ + b2_ - 1.0) * c + 8.0 * (b2_ - a2_ + 1.0)) * c + 4.0 * (a2_ + b2_ - 1.0);
  const Complex s = std::sqrt(v);
  const Complex d = (b_ - 1.0) * c + (b_ + 1.0);
  return {(a_ - a_ * c + s / 2.0) / d, (a_ - a_ * c - s / 2.0) / d};
}

void BandStopMapping::Map(const RootLayout& analog, RootLayout& digital) const {
  MapBand([this](const Complex& c) { return MapRoot(c); }, true, analog, digital);
  // The reference lies at one end of the spectrum, where a band stop passes the signal; the
  // prototype's own reference frequency is not used.
  digital.SetNormal(normalAtNyquist_ ? kPi : 0.0, analog.normalGain);
}

BandPassMappingHz::BandPassMappingHz(double fs, double fc, double bw)
    : BandPassMapping(BandEdgesHz(fs, fc, bw)) {}

BandStopMappingHz::BandStopMappingHz(double fs, double fc, double bw)
    : BandStopMapping(BandEdgesHz(fs, fc, bw), fc < 0.25) {}

}  // namespace Dsp
