// Second-order sections designed directly: the audio-equalizer cookbook formulas and sections
// placed from one pole and zero (or one conjugate pair of each).
#pragma once

#include "dsp/Sections.h"

namespace Dsp {
namespace Cookbook {

// Frequencies in hertz; Q as in the cookbook (0.7071 for a maximally flat pass design).
class LowPass : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

class HighPass : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

// Peak gain Q at the centre.
class BandPass1 : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

// Peak gain 1 at the centre.
class BandPass2 : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

class BandStop : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

class AllPass : public Section {
 public:
  void Setup(double sampleRate, double frequency, double q);
};

// A peaking section: the gain at the centre, 1 far from it; bandwidth in octaves.
class BandShelf : public Section {
 public:
  void Setup(double sampleRate, double centre, double gainDb, double bandwidthOctaves);
};

// The gain at 0 Hz, 1 at half the sample rate, half the gain in dB at the cutoff.
class LowShelf : public Section {
 public:
  void Setup(double sampleRate, double cutoff, double gainDb, double shelfSlope);
};

// 1 at 0 Hz, the gain at half the sample rate, half the gain in dB at the cutoff.
class HighShelf : public Section {
 public:
  void Setup(double sampleRate, double cutoff, double gainDb, double shelfSlope);
};

}  // namespace Cookbook

namespace PoleZero {

// One real pole and one real zero, numerator scaled.
class OnePole : public Section {
 public:
  void Setup(double scale, double pole, double zero);
};

// A conjugate pole pair and a conjugate zero pair in polar form (angles in radians).
class TwoPole : public Section {
 public:
  void Setup(double scale, double poleRadius, double poleAngle, double zeroRadius,
             double zeroAngle);
};

}  // namespace PoleZero
}  // namespace Dsp
