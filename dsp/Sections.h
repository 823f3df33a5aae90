// Pole/zero layouts, second-order sections, section chains and their per-channel state.
#pragma once

#include <complex>
#include <vector>

namespace Dsp {

using Complex = std::complex<double>;

// A root at infinity is (+inf, 0).
Complex InfiniteRoot();
bool IsInfinite(const Complex& root);

struct RootPair {
  Complex first;
  Complex second;
};

// The roots of one section. A single entry (second pole and second zero exactly 0)
// stands for one real pole and one real zero.
struct SectionRoots {
  RootPair poles;
  RootPair zeros;

  bool IsSingle() const;
};

struct SectionRootForm {
  SectionRoots roots;
  double gain = 0.0;
};

// Poles and zeros of a design, two poles per entry. The entries belong to the design object.
struct RootLayout {
  int poleCount = 0;
  int capacity = 0;
  SectionRoots* entries = nullptr;
  double normalFrequency = 0.0;  // radians per sample (s-plane: the prototype's normal)
  double normalGain = 0.0;

  void SetStorage(int capacityInPoles, SectionRoots* storage);
  void Reset();
  // The add steps refuse (false, nothing written) when the layout has no room left.
  bool AddConjugatePairs(const Complex& pole, const Complex& zero);
  bool AddSingle(const Complex& pole, const Complex& zero);
  bool AddPair(const RootPair& poles, const RootPair& zeros);
  void SetNormal(double frequency, double gain);

 private:
  bool HasRoomFor(int poles) const;
};

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); a0 is kept unscaled.
class Section {
 public:
  void SetCoefficients(double a0, double a1, double a2, double b0, double b1, double b2);
  void SetIdentity();
  void SetOnePole(const Complex& pole, const Complex& zero);
  void SetTwoPole(const Complex& pole1, const Complex& zero1, const Complex& pole2,
                  const Complex& zero2);
  void ApplyScale(double scale);

  Complex Response(double normalizedFrequency) const;
  SectionRootForm RootForm() const;
  void SetRootForm(const SectionRootForm& form);
  std::vector<SectionRoots> PoleZeroList() const;

  double A0() const { return a0_; }
  double A1() const { return a1_; }
  double A2() const { return a2_; }
  double B0() const { return b0_; }
  double B1() const { return b1_; }
  double B2() const { return b2_; }

  // The factors of the response at z1 = e^-jw and z2 = e^-2jw.
  Complex Numerator(const Complex& z1, const Complex& z2) const;
  Complex Denominator(const Complex& z1, const Complex& z2) const;

 private:
  double a0_ = 0.0;
  double a1_ = 0.0;
  double a2_ = 0.0;
  double b1_ = 0.0;
  double b2_ = 0.0;
  double b0_ = 0.0;
};

// The sections of a design, in the design object's storage.
class SectionChain {
 public:
  void SetStorage(int capacity, Section* sections);
  // Builds one section per layout entry and scales the first so that the gain at the
  // layout's normal frequency is the normal gain.
  void SetLayout(const RootLayout& digital);
  Complex Response(double normalizedFrequency) const;
  void ApplyScale(double scale);
  std::vector<SectionRoots> PoleZeroList() const;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  const Section& SectionAt(int index) const { return sections_[index]; }

 private:
  int count_ = 0;
  int capacity_ = 0;
  Section* sections_ = nullptr;
};

// The Direct Form II state kind: two delay values per section.
struct DirectFormII {
  struct Delay {
    double d1 = 0.0;
    double d2 = 0.0;
  };

  static void Reset(Delay* delays, int capacity);
  // Filters in place through at most `capacity` sections of the chain.
  static void Process(int count, double* samples, const SectionChain& chain, Delay* delays,
                      int capacity);
  static void Process(int count, float* samples, const SectionChain& chain, Delay* delays,
                      int capacity);
  // Filters in place through one section on its own (a section designed directly).
  static void Process(int count, double* samples, const Section& section, Delay& delay);
  static void Process(int count, float* samples, const Section& section, Delay& delay);
};

// The processing state of one channel, one delay pair per section of the capacity.
template <int Capacity, class StateKind = DirectFormII>
class ChannelState {
 public:
  static_assert(Capacity > 0, "a channel state needs at least one section");

  void Reset() { StateKind::Reset(delays_, Capacity); }
  void Process(int count, double* samples, const SectionChain& chain) {
    StateKind::Process(count, samples, chain, delays_, Capacity);
  }
  void Process(int count, float* samples, const SectionChain& chain) {
    StateKind::Process(count, samples, chain, delays_, Capacity);
  }

 private:
  typename StateKind::Delay delays_[Capacity] = {};
};

}  // namespace Dsp
