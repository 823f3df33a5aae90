/*
 * Turns poles and zeros into second-order filter sections and runs samples through them. A
 * RootLayout collects the roots, SectionChain::SetLayout converts each entry to a Section and
 * scales the chain to the wanted gain at one frequency, and DirectFormII::Process filters samples
 * in place with delays held by the caller. Response and the root lists are computed back from the
 * stored coefficients. Layout and chain work on storage supplied through SetStorage, which must be
 * set before use and outlive them.
 */
#include "dsp/Sections.h"

#include <cmath>
#include <limits>

namespace Dsp {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

bool IsZero(const Complex& value) { return value.real() == 0.0 && value.imag() == 0.0; }

bool IsFinite(const Complex& value) {
  return std::isfinite(value.real()) && std::isfinite(value.imag());
}

// num / den, NaN in both parts when den is zero or not finite.
Complex Quotient(const Complex& num, const Complex& den) {
  if (IsZero(den) || !IsFinite(den)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Complex(nan, nan);
  }
  return num / den;
}

// Second-order polynomial coefficients (c1, c2) of (1 - r1 z^-1)(1 - r2 z^-1);
// a complex r1 is taken with its conjugate.
void QuadraticFromRoots(const Complex& r1, const Complex& r2, double& c1, double& c2) {
  // With a conjugate pair r2 is ignored: 0.5 + 0.5i gives c1 = -1 and c2 = 0.5.
  if (r1.imag() != 0.0) {
    c1 = -2.0 * r1.real();
    c2 = r1.real() * r1.real() + r1.imag() * r1.imag();
    return;
  }
  // Both roots are taken as real: 0.5 and 0.25 give c1 = -0.75 and c2 = 0.125.
  c1 = -(r1.real() + r2.real());
  c2 = r1.real() * r2.real();
}

// The complex argument lets a negative value give an imaginary root, -4 becoming 2i, where the
// real square root would give NaN.
Complex PrincipalSqrt(double value) { return std::sqrt(Complex(value, 0.0)); }

struct UnitDelays {
  Complex z1;
  Complex z2;
};

// z^-1 and z^-2 on the unit circle. The frequency is in cycles per sample, so 0.5 is half the
// sample rate, where z1 is -1 and z2 is 1 up to rounding.
UnitDelays DelaysAt(double normalizedFrequency) {
  const double w = kTwoPi * normalizedFrequency;
  return {Complex(std::cos(-w), std::sin(-w)), Complex(std::cos(-2.0 * w), std::sin(-2.0 * w))};
}

}  // namespace

Complex InfiniteRoot() { return Complex(std::numeric_limits<double>::infinity(), 0.0); }

// Matches exactly the value InfiniteRoot makes; negative infinity or a nonzero imaginary part does
// not count.
bool IsInfinite(const Complex& root) {
  return root.real() == std::numeric_limits<double>::infinity() && root.imag() == 0.0;
}

// There is no separate flag: an entry counts as single when both second roots are zero, which is
// how AddSingle fills them.
bool SectionRoots::IsSingle() const { return IsZero(poles.second) && IsZero(zeros.second); }

void RootLayout::SetStorage(int capacityInPoles, SectionRoots* storage) {
  poleCount = 0;
  // Capacity counts poles, not entries, so the storage needs one entry for every two poles,
  // rounded up.
  capacity = storage != nullptr && capacityInPoles > 0 ? capacityInPoles : 0;
  entries = storage;
}

void RootLayout::Reset() { poleCount = 0; }

bool RootLayout::HasRoomFor(int poles) const {
  return entries != nullptr && poleCount >= 0 && poleCount + poles <= capacity;
}

// Adds one pair: the given pole and zero, each with its conjugate.
bool RootLayout::AddConjugatePairs(const Complex& pole, const Complex& zero) {
  return AddPair({pole, std::conj(pole)}, {zero, std::conj(zero)});
}

bool RootLayout::AddSingle(const Complex& pole, const Complex& zero) {
  if (!HasRoomFor(1)) return false;
  // The index is poleCount / 2, so a single has to be added last. With 4 poles present it fills
  // entry 2 and makes the count 5, and a further add would write entry 2 again.
  SectionRoots& entry = entries[poleCount / 2];
  entry.poles = {pole, Complex(0.0, 0.0)};
  entry.zeros = {zero, Complex(0.0, 0.0)};
  poleCount += 1;
  return true;
}

bool RootLayout::AddPair(const RootPair& poles, const RootPair& zeros) {
  if (!HasRoomFor(2)) return false;
  SectionRoots& entry = entries[poleCount / 2];
  entry.poles = poles;
  entry.zeros = zeros;
  poleCount += 2;
  return true;
}

// The frequency is in radians per sample, as SetLayout divides it by two pi, and the gain is the
// magnitude wanted there.
void RootLayout::SetNormal(double frequency, double gain) {
  normalFrequency = frequency;
  normalGain = gain;
}

// The other coefficients are stored divided by a0, which must not be zero. a0 itself is kept so
// that RootForm can recover the unnormalized values.
void Section::SetCoefficients(double a0, double a1, double a2, double b0, double b1, double b2) {
  a0_ = a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  b0_ = b0 / a0;
}

void Section::SetIdentity() {
  a0_ = 1.0;
  a1_ = 0.0;
  a2_ = 0.0;
  b1_ = 0.0;
  b2_ = 0.0;
  b0_ = 1.0;
}

// Uses the real parts only. The numerator is z^-1 - zero, so a zero at -1 gives 1 + z^-1.
void Section::SetOnePole(const Complex& pole, const Complex& zero) {
  a0_ = 1.0;
  a1_ = -pole.real();
  a2_ = 0.0;
  b0_ = -zero.real();
  b1_ = 1.0;
  b2_ = 0.0;
}

void Section::SetTwoPole(const Complex& pole1, const Complex& zero1, const Complex& pole2,
                         const Complex& zero2) {
  // Both polynomials start with 1; the gain is applied afterwards by ApplyScale.
  a0_ = 1.0;
  b0_ = 1.0;
  QuadraticFromRoots(pole1, pole2, a1_, a2_);
  QuadraticFromRoots(zero1, zero2, b1_, b2_);
}

// Only the numerator is scaled, so the poles do not move.
void Section::ApplyScale(double scale) {
  b0_ *= scale;
  b1_ *= scale;
  b2_ *= scale;
}

Complex Section::Numerator(const Complex& z1, const Complex& z2) const {
  // Multiplying and dividing by a0_ gives back the stored coefficient apart from rounding.
  const double b0 = (a0_ * b0_) / a0_;
  const double b1 = (a0_ * b1_) / a0_;
  const double b2 = (a0_ * b2_) / a0_;
  return b0 + b1 * z1 + b2 * z2;
}

Complex Section::Denominator(const Complex& z1, const Complex& z2) const {
  const double a1 = (a0_ * a1_) / a0_;
  const double a2 = (a0_ * a2_) / a0_;
  return 1.0 + a1 * z1 + a2 * z2;
}

Complex Section::Response(double normalizedFrequency) const {
  const UnitDelays z = DelaysAt(normalizedFrequency);
  return Quotient(Numerator(z.z1, z.z2), Denominator(z.z1, z.z2));
}

SectionRootForm Section::RootForm() const {
  const double A0 = a0_;
  const double A1 = a0_ * a1_;
  const double A2 = a0_ * a2_;
  const double B0 = a0_ * b0_;
  const double B1 = a0_ * b1_;
  const double B2 = a0_ * b2_;
  SectionRootForm form;
  form.gain = B0 / A0;
  if (A2 == 0.0 && B2 == 0.0) {
    form.roots.poles = {Complex(-A1, 0.0), Complex(0.0, 0.0)};
    form.roots.zeros = {Complex(-B0 / B1, 0.0), Complex(0.0, 0.0)};
    return form;
  }
  // The quadratic formula for both polynomials. With a0 = 1, a1 = -0.75 and a2 = 0.125 the root s
  // is 0.25 and the poles are 0.25 and 0.5. A negative discriminant makes s imaginary and gives a
  // conjugate pair.
  const Complex s = PrincipalSqrt(A1 * A1 - (4.0 * A0) * A2);
  const Complex t = PrincipalSqrt(B1 * B1 - (4.0 * B0) * B2);
  form.roots.poles = {-(s + A1) / (2.0 * A0), (s - A1) / (2.0 * A0)};
  form.roots.zeros = {-(t + B1) / (2.0 * B0), (t - B1) / (2.0 * B0)};
  return form;
}

void Section::SetRootForm(const SectionRootForm& form) {
  const SectionRoots& roots = form.roots;
  const double gain = form.gain;
  a0_ = 1.0;
  if (roots.IsSingle()) {
    a1_ = -roots.poles.first.real();
    a2_ = 0.0;
    b0_ = -roots.zeros.first.real() * gain;
    b1_ = gain;
    b2_ = 0.0;
    return;
  }
  QuadraticFromRoots(roots.poles.first, roots.poles.second, a1_, a2_);
  // The zeros' polynomial goes through temporaries because the gain must multiply its leading 1 as
  // well as b1 and b2.
  double b1 = 0.0;
  double b2 = 0.0;
  QuadraticFromRoots(roots.zeros.first, roots.zeros.second, b1, b2);
  b0_ = gain;
  b1_ = b1 * gain;
  b2_ = b2 * gain;
}

std::vector<SectionRoots> Section::PoleZeroList() const { return {RootForm().roots}; }

void SectionChain::SetStorage(int capacity, Section* sections) {
  count_ = 0;
  capacity_ = sections != nullptr && capacity > 0 ? capacity : 0;
  sections_ = sections;
}

void SectionChain::SetLayout(const RootLayout& digital) {
  // An odd count rounds up, so 3 poles need 2 sections. Sections beyond the capacity are left out.
  int count = digital.poleCount > 0 ? (digital.poleCount + 1) / 2 : 0;
  if (count > capacity_) count = capacity_;
  if (count > 0 && digital.entries == nullptr) count = 0;
  count_ = count;
  for (int i = 0; i < count_; ++i) {
    const SectionRoots& entry = digital.entries[i];
    if (entry.IsSingle()) {
      sections_[i].SetOnePole(entry.poles.first, entry.zeros.first);
    } else {
      sections_[i].SetTwoPole(entry.poles.first, entry.zeros.first, entry.poles.second,
                              entry.zeros.second);
    }
  }
  if (count_ == 0) return;
  // Measured on the sections just set, before any scaling. The frequency must not fall on a zero
  // of the chain, because its magnitude is the divisor.
  const Complex h = Response(digital.normalFrequency / kTwoPi);
  const double magnitude = std::hypot(h.real(), h.imag());
  // If the magnitude is 4 and the wanted gain 1, the chain is scaled by 0.25.
  ApplyScale(digital.normalGain / magnitude);
}

Complex SectionChain::Response(double normalizedFrequency) const {
  // An empty chain passes samples unchanged, so its response is 1.
  if (count_ == 0) return Complex(1.0, 0.0);
  const UnitDelays z = DelaysAt(normalizedFrequency);
  Complex num(1.0, 0.0);
  Complex den(1.0, 0.0);
  for (int i = 0; i < count_; ++i) {
    den = den * sections_[i].Denominator(z.z1, z.z2);
    num = num * sections_[i].Numerator(z.z1, z.z2);
  }
  // Dividing once at the end means a zero denominator in one section makes the whole result NaN.
  return Quotient(num, den);
}

void SectionChain::ApplyScale(double scale) {
  // The sections multiply, so scaling one scales the chain; scaling each would apply the factor
  // once per section.
  if (count_ > 0) sections_[0].ApplyScale(scale);
}

std::vector<SectionRoots> SectionChain::PoleZeroList() const {
  std::vector<SectionRoots> list;
  list.reserve(static_cast<size_t>(count_));
  for (int i = 0; i < count_; ++i) list.push_back(sections_[i].RootForm().roots);
  return list;
}

void DirectFormII::Reset(Delay* delays, int capacity) {
  for (int i = 0; i < capacity; ++i) delays[i] = Delay{};
}

namespace {

// One step of direct form II, where both delays hold past values of w. With A1 = -0.5, B0 = B1 = 1
// and the rest 0, the input 1, 0 gives w = 1, 0.5 and y = 1, 1.5.
inline double RunSection(double x, const Section& s, DirectFormII::Delay& d) {
  const double w = x - s.A1() * d.d1 - s.A2() * d.d2;
  const double y = s.B1() * d.d1 + s.B0() * w + s.B2() * d.d2;
  // d1 must move to d2 before w replaces it, or the older value is lost.
  d.d2 = d.d1;
  d.d1 = w;
  return y;
}

inline double RunSections(double x, const SectionChain& chain, DirectFormII::Delay* delays,
                          int sections) {
  // Sections run in series, each output feeding the next, and section i always uses delays[i].
  for (int i = 0; i < sections; ++i) x = RunSection(x, chain.SectionAt(i), delays[i]);
  return x;
}

// Limits the run to sections that have a delay entry, so delays is not read past its end.
int UsableSections(const SectionChain& chain, int capacity) {
  return chain.Count() < capacity ? chain.Count() : capacity;
}

}  // namespace

// The delays carry over between calls, so a signal can be processed in blocks of varying length.
// With no sections the samples stay as they are.
void DirectFormII::Process(int count, double* samples, const SectionChain& chain, Delay* delays,
                           int capacity) {
  if (samples == nullptr) return;
  const int sections = UsableSections(chain, capacity);
  for (int n = 0; n < count; ++n) samples[n] = RunSections(samples[n], chain, delays, sections);
}

void DirectFormII::Process(int count, float* samples, const SectionChain& chain, Delay* delays,
                           int capacity) {
  if (samples == nullptr) return;
  const int sections = UsableSections(chain, capacity);
  for (int n = 0; n < count; ++n) {
    // The chain runs in double and only the final output is narrowed to float.
    samples[n] = static_cast<float>(RunSections(static_cast<double>(samples[n]), chain, delays,
                                                sections));
  }
}

// Runs one section without a chain, with its delay kept by the caller between calls.
void DirectFormII::Process(int count, double* samples, const Section& section, Delay& delay) {
  if (samples == nullptr) return;
  for (int n = 0; n < count; ++n) samples[n] = RunSection(samples[n], section, delay);
}

void DirectFormII::Process(int count, float* samples, const Section& section, Delay& delay) {
  if (samples == nullptr) return;
  for (int n = 0; n < count; ++n) {
    samples[n] = static_cast<float>(RunSection(static_cast<double>(samples[n]), section, delay));
  }
}

}  // namespace Dsp
