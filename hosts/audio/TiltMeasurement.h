// The tilt an effect applied, measured from its output against its input: the gain in
// third-octave bands from 100 Hz to 10 kHz (output over input energy of the windowed
// signals) and the straight line through those gains over log2 frequency.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/audio/AudioBuffer.h"

namespace vst3host {

struct BandGain {
  double centreHz;
  double gainDb;
};

struct TiltMeasurement {
  bool valid = false;
  double slopeDbPerOctave = 0.0;  // least-squares slope
  double gainAt1kHzDb = 0.0;      // the line's value at 1 kHz
  double worstDeviationDb = 0.0;  // largest distance of a band from the line
  std::vector<BandGain> bands;
};

// Compares output frames from `latency + skip` on with input frames from `skip` on, over
// every channel both have. Invalid when too little audio is left or a band has no energy.
TiltMeasurement MeasureTilt(const AudioBuffer& input, const AudioBuffer& output, int64_t latency, int64_t skip);

// Least-squares slope and value at x = 0 of y over x.
void FitLine(const std::vector<double>& x, const std::vector<double>& y, double* slope, double* intercept);

}  // namespace vst3host
