// Shared helpers of the filter tests: the seven filter objects and dB conversions.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "dsp/FilterDesign.h"

namespace FilterTest {

namespace Bw = Dsp::Butterworth::Design;

using LowPassFilter = Dsp::FilterDesign<Bw::LowPass<16>, 1, Dsp::DirectFormII>;
using HighPassFilter = Dsp::FilterDesign<Bw::HighPass<16>, 1, Dsp::DirectFormII>;
using BandPassFilter = Dsp::FilterDesign<Bw::BandPass1<16>, 1, Dsp::DirectFormII>;
using BandStopFilter = Dsp::FilterDesign<Bw::BandStop1<16>, 1, Dsp::DirectFormII>;
using LowShelfFilter = Dsp::FilterDesign<Bw::LowShelf<16>, 1, Dsp::DirectFormII>;
using HighShelfFilter = Dsp::FilterDesign<Bw::HighShelf<16>, 1, Dsp::DirectFormII>;
using BandShelfFilter = Dsp::FilterDesign<Bw::BandShelf1<16>, 1, Dsp::DirectFormII>;

// A new kind needs a case in each switch below and an entry in kAllKinds. MakeParams has a default
// branch, so a kind left out there gets only the three common parameters.
enum class Kind { LowPass, HighPass, BandPass, BandStop, LowShelf, HighShelf, BandShelf };

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::LowPass: return "lowpass";
    case Kind::HighPass: return "highpass";
    case Kind::BandPass: return "bandpass";
    case Kind::BandStop: return "bandstop";
    case Kind::LowShelf: return "lowshelf";
    case Kind::HighShelf: return "highshelf";
    case Kind::BandShelf: return "bandshelf";
  }
  return "";
}

// Kept by hand in the enum's order; a loop over this array skips any kind not listed here.
constexpr Kind kAllKinds[] = {Kind::LowPass,  Kind::HighPass,  Kind::BandPass, Kind::BandStop,
                              Kind::LowShelf, Kind::HighShelf, Kind::BandShelf};

// The caller owns the new filter, which has no parameters applied yet. A value outside the enum
// gives nullptr.
inline std::unique_ptr<Dsp::Filter> MakeFilter(Kind kind) {
  switch (kind) {
    case Kind::LowPass: return std::make_unique<LowPassFilter>();
    case Kind::HighPass: return std::make_unique<HighPassFilter>();
    case Kind::BandPass: return std::make_unique<BandPassFilter>();
    case Kind::BandStop: return std::make_unique<BandStopFilter>();
    case Kind::LowShelf: return std::make_unique<LowShelfFilter>();
    case Kind::HighShelf: return std::make_unique<HighShelfFilter>();
    case Kind::BandShelf: return std::make_unique<BandShelfFilter>();
  }
  return nullptr;
}

// The parameter set in the object's positions: sample rate, order, frequency, then the
// bandwidth and/or the gain the kind takes.
inline Dsp::Params MakeParams(Kind kind, double order, double fs, double fc, double bw,
                              double gainDb) {
  Dsp::Params p;
  // The slots start with the rate, while the arguments start with the order. Both are doubles, so
  // swapped arguments still compile.
  p[0] = fs;
  p[1] = order;
  p[2] = fc;
  switch (kind) {
    case Kind::BandPass:
    case Kind::BandStop: p[3] = bw; break;
    // Slot 3 changes meaning here: a low shelf called with bw 500 and gainDb 6 stores 6 and
    // ignores the 500.
    case Kind::LowShelf:
    case Kind::HighShelf: p[3] = gainDb; break;
    case Kind::BandShelf:
      p[3] = bw;
      p[4] = gainDb;
      break;
    default: break;
  }
  return p;
}

// An amplitude ratio of 0.5 gives about -6.02 dB; an exact zero gives minus infinity, which a
// comparison with a finite tolerance cannot match.
inline double MagnitudeDb(const Dsp::Complex& h) { return 20.0 * std::log10(std::abs(h)); }

// Frequency is passed on as a fraction of the sample rate: 12000 Hz at 48000 becomes 0.25. Use the
// same fs as in the filter's parameters, or another point of the curve is read.
inline double ResponseDb(const Dsp::Filter& filter, double hz, double fs) {
  return MagnitudeDb(filter.ResponseAt(hz / fs));
}

}  // namespace FilterTest
