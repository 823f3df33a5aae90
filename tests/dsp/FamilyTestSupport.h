// Shared helpers of the design-family tests: the reference tables written by
// tools/filter_reference_families.py, root matching, and Direct Form II runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/AnalogPrototype.h"
#include "dsp/Sections.h"

namespace FamilyTest {

using Dsp::Complex;

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Reference tables ---------------------------------------------------------------------

// Analog prototype roots: only finite zeros are listed.
struct ReferencePrototype {
  std::string family;
  std::string kind;
  int order = 0;
  double gainDb = 0.0;
  double r = 0.0;
  double rolloff = 0.0;
  double dbAtZero = 0.0;
  std::vector<Complex> poles;
  std::vector<Complex> zeros;
};

// Digital magnitudes at firstHz (cutoff, centre or a band stop's lower edge), then the grid.
struct ReferenceDesign {
  std::string family;
  std::string kind;
  int order = 0;
  double fs = 0.0;
  double fc = 0.0;
  double width = 0.0;
  double gainDb = 0.0;
  double r = 0.0;
  double rolloff = 0.0;
  double firstHz = 0.0;
  std::vector<double> magnitudesDb;
};

struct ReferenceTable {
  std::map<double, std::vector<double>> grids;
  std::vector<ReferencePrototype> prototypes;
  std::vector<ReferenceDesign> designs;

  double FrequencyAt(const ReferenceDesign& d, size_t index) const {
    return index == 0 ? d.firstHz : grids.at(d.fs)[index - 1];
  }
};

inline std::vector<double> ReadNumbers(std::istringstream& in) {
  std::vector<double> numbers;
  double value = 0.0;
  while (in >> value) numbers.push_back(value);
  return numbers;
}

inline std::vector<Complex> ReadRoots(std::istringstream& in) {
  int count = 0;
  in >> count;
  std::vector<Complex> roots;
  for (int i = 0; i < count; ++i) {
    double re = 0.0;
    double im = 0.0;
    in >> re >> im;
    roots.emplace_back(re, im);
  }
  return roots;
}

inline ReferenceTable LoadReferenceTable(const char* path) {
  ReferenceTable table;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string tag;
    in >> tag;
    if (tag == "G") {
      double fs = 0.0;
      in >> fs;
      table.grids[fs] = ReadNumbers(in);
    } else if (tag == "P") {
      ReferencePrototype p;
      in >> p.family >> p.kind >> p.order >> p.gainDb >> p.r >> p.rolloff >> p.dbAtZero;
      p.poles = ReadRoots(in);
      p.zeros = ReadRoots(in);
      table.prototypes.push_back(p);
    } else if (tag == "D") {
      ReferenceDesign d;
      in >> d.family >> d.kind >> d.order >> d.fs >> d.fc >> d.width >> d.gainDb >> d.r >>
          d.rolloff >> d.firstHz;
      d.magnitudesDb = ReadNumbers(in);
      table.designs.push_back(d);
    }
  }
  return table;
}

// --- Roots ----------------------------------------------------------------------------------

struct LayoutRoots {
  std::vector<Complex> poles;
  std::vector<Complex> finiteZeros;
  int infiniteZeros = 0;
};

// Every pole and zero an analog layout stands for (conjugates written out).
inline LayoutRoots RootsOf(const Dsp::RootLayout& layout) {
  LayoutRoots roots;
  auto addZero = [&roots](const Complex& z) {
    if (Dsp::IsInfinite(z)) {
      ++roots.infiniteZeros;
    } else {
      roots.finiteZeros.push_back(z);
    }
  };
  for (int i = 0; i < (layout.poleCount + 1) / 2; ++i) {
    const Dsp::SectionRoots& e = layout.entries[i];
    roots.poles.push_back(e.poles.first);
    addZero(e.zeros.first);
    if (e.IsSingle()) continue;
    roots.poles.push_back(e.poles.second);
    addZero(e.zeros.second);
  }
  return roots;
}

// The largest distance, relative to the root's size (at least 1), between each wanted root and
// the nearest actual root not yet taken; infinity when the counts differ.
inline double RootMismatch(const std::vector<Complex>& actual, const std::vector<Complex>& want) {
  if (actual.size() != want.size()) return kInf;
  std::vector<bool> taken(actual.size(), false);
  double worst = 0.0;
  for (const Complex& w : want) {
    size_t best = actual.size();
    double bestDistance = kInf;
    for (size_t i = 0; i < actual.size(); ++i) {
      const double distance = std::abs(actual[i] - w);
      if (!taken[i] && distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    if (best == actual.size()) return kInf;
    taken[best] = true;
    worst = std::max(worst, bestDistance / std::max(1.0, std::abs(w)));
  }
  return worst;
}

// |H(0)| of an analog layout scaled to 1 at infinity (shelves).
inline double ShelfDbAtZero(const LayoutRoots& roots) {
  double gain = 1.0;
  for (const Complex& z : roots.finiteZeros) gain *= std::abs(z);
  for (const Complex& p : roots.poles) gain /= std::abs(p);
  return 20.0 * std::log10(gain);
}

// --- Responses and processing --------------------------------------------------------------

inline double MagnitudeDb(const Complex& h) { return 20.0 * std::log10(std::abs(h)); }

inline double ChainDb(const Dsp::SectionChain& chain, double hz, double fs) {
  return MagnitudeDb(chain.Response(hz / fs));
}

template <class Sample>
std::vector<Sample> Impulse(size_t length) {
  std::vector<Sample> samples(length, Sample(0));
  samples[0] = Sample(1);
  return samples;
}

// The sections of a chain in Direct Form II, written out here.
template <class Sample>
std::vector<Sample> RunSectionsByHand(const Dsp::SectionChain& chain, std::vector<Sample> samples) {
  std::vector<double> d1(static_cast<size_t>(chain.Count()), 0.0);
  std::vector<double> d2(d1.size(), 0.0);
  for (Sample& sample : samples) {
    double x = sample;
    for (int i = 0; i < chain.Count(); ++i) {
      const Dsp::Section& s = chain.SectionAt(i);
      const double w = x - s.A1() * d1[i] - s.A2() * d2[i];
      const double y = s.B1() * d1[i] + s.B0() * w + s.B2() * d2[i];
      d2[i] = d1[i];
      d1[i] = w;
      x = y;
    }
    sample = static_cast<Sample>(x);
  }
  return samples;
}

// The impulse response of a design through the library's own channel state.
template <class Design, class Sample>
std::vector<Sample> DesignImpulse(const Design& design, size_t length) {
  Dsp::ChannelState<Design::kSectionCapacity> state;
  std::vector<Sample> samples = Impulse<Sample>(length);
  state.Process(static_cast<int>(samples.size()), samples.data(), design.Chain());
  return samples;
}

// The design's own processing gives exactly what its sections give by hand, in both sample
// types.
template <class Design>
void ExpectImpulseMatchesSections(const Design& design, const std::string& what) {
  ASSERT_GT(design.Chain().Count(), 0) << what;
  EXPECT_EQ((DesignImpulse<Design, double>(design, 512)),
            RunSectionsByHand(design.Chain(), Impulse<double>(512)))
      << what;
  EXPECT_EQ((DesignImpulse<Design, float>(design, 512)),
            RunSectionsByHand(design.Chain(), Impulse<float>(512)))
      << what;
}

// Pushes a burst through the design's own state (hostile designs must not crash it).
template <class Design>
void RunBurst(const Design& design) {
  Dsp::ChannelState<Design::kSectionCapacity> state;
  std::vector<double> block(64, 0.5);
  state.Process(static_cast<int>(block.size()), block.data(), design.Chain());
}

// A layout's entries never exceed what its storage holds.
inline void ExpectWithinCapacity(const Dsp::RootLayout& layout, const Dsp::SectionChain& chain) {
  EXPECT_GE(layout.poleCount, 0);
  EXPECT_LE(layout.poleCount, layout.capacity);
  EXPECT_LE(chain.Count(), chain.Capacity());
}

}  // namespace FamilyTest
