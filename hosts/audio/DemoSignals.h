// Test signals generated here, the same on every run: stereo pink noise and a logarithmic
// sine sweep.
#pragma once

#include <cstdint>

#include "hosts/audio/AudioBuffer.h"

namespace vst3host {

// Pink noise (-3 dB per octave), independent in each channel, at about `rmsLevel` RMS.
AudioBuffer MakePinkNoise(int channels, double seconds, double sampleRate, double rmsLevel, uint64_t seed);
// A sine sweep from `startHz` to `endHz` at a constant rate in octaves, the same in every
// channel, with 10 ms fades at both ends.
AudioBuffer MakeLogSweep(int channels, double seconds, double sampleRate, double startHz, double endHz,
                         double amplitude);
// The demo input: pink noise followed by a sweep from 20 Hz to 20 kHz (or 0.45 x the rate).
AudioBuffer MakeDemoSignal(double sampleRate);
// `b` appended to `a`; both must have the same channels and rate.
AudioBuffer Concatenate(const AudioBuffer& a, const AudioBuffer& b);

}  // namespace vst3host
