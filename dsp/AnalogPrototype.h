// Analog prototypes (s-plane layouts) and their mappings into digital layouts.
#pragma once

#include "dsp/Sections.h"

namespace Dsp {

// An s-plane layout with the pole count of its last design (-1: nothing designed yet).
class AnalogPrototype : public RootLayout {
 public:
  explicit AnalogPrototype(double normalFrequency = 0.0, double normalGain = 1.0);

  int CachedCount() const { return cachedCount_; }

 protected:
  int cachedCount_ = -1;
};

// A shelf prototype also remembers the gain in dB of its last design.
class AnalogShelfPrototype : public AnalogPrototype {
 public:
  AnalogShelfPrototype();

  double CachedGainDb() const { return cachedGainDb_; }

 protected:
  double cachedGainDb_ = 0.0;
};

// Low pass: s -> z with the cutoff prewarped; fc is cutoff / sample rate.
class LowPassMapping {
 public:
  explicit LowPassMapping(double fc);
  Complex MapRoot(const Complex& root) const;
  void Map(const RootLayout& analog, RootLayout& digital) const;

 private:
  double f_;
};

class HighPassMapping {
 public:
  explicit HighPassMapping(double fc);
  Complex MapRoot(const Complex& root) const;
  void Map(const RootLayout& analog, RootLayout& digital) const;

 private:
  double f_;
};

// Band edges in radians per sample, clamped into (1e-8, pi - 0.001).
struct BandEdges {
  double lower = 0.0;
  double upper = 0.0;
};

// Edges from a normalized centre and width (both divided by the sample rate).
BandEdges SymmetricBandEdges(double fc, double width);
// Edges from a centre and a bandwidth in hertz: fc / r .. fc * r with r = (fc / bw + fc) / fc,
// kept within 1 Hz .. fs - 1.
BandEdges BandEdgesHz(double fs, double fc, double bw);

class BandPassMapping {
 public:
  BandPassMapping(double fc, double width);
  RootPair MapRoot(const Complex& root) const;
  void Map(const RootLayout& analog, RootLayout& digital) const;
  const BandEdges& Edges() const { return edges_; }

 protected:
  explicit BandPassMapping(const BandEdges& edges);

 private:
  BandEdges edges_;
  double a_;
  double b_;
  double a2_;
  double b2_;
  double ab2_;
};

class BandStopMapping {
 public:
  BandStopMapping(double fc, double width);
  RootPair MapRoot(const Complex& root) const;
  void Map(const RootLayout& analog, RootLayout& digital) const;
  const BandEdges& Edges() const { return edges_; }

 protected:
  BandStopMapping(const BandEdges& edges, bool normalAtNyquist);

 private:
  BandEdges edges_;
  bool normalAtNyquist_;
  double a_;
  double b_;
  double a2_;
  double b2_;
};

class BandPassMappingHz : public BandPassMapping {
 public:
  BandPassMappingHz(double fs, double fc, double bw);
};

class BandStopMappingHz : public BandStopMapping {
 public:
  BandStopMappingHz(double fs, double fc, double bw);
};

}  // namespace Dsp
