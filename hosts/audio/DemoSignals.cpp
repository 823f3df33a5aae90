/*
 * Synthesises a repeatable stereo test signal: pink noise followed by a logarithmic sine sweep.
 * Each generator allocates its buffer, fills it and fades both ends last, so the two parts meet at
 * zero when they are joined and the seam does not click. The noise comes from a fixed seed, with
 * generator and filter state local to each channel, so no state carries over between calls.
 */
#include "hosts/audio/DemoSignals.h"

#include <algorithm>
#include <cmath>

namespace vst3host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFadeSeconds = 0.01;

// xorshift64*: a small generator with the same sequence on every machine.
class Random {
 public:
  // A zero state would stay zero through every shift and xor, so a zero seed is replaced by a
  // nonzero constant.
  explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  // Uniform in [-1, 1).
  double Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    // Keeps the top 53 bits, which a double holds exactly; dividing by 2^52 gives [0, 2) before
    // the shift down by 1.
    uint64_t bits = (state_ * 0x2545F4914F6CDD1Dull) >> 11;
    return static_cast<double>(bits) / 4503599627370496.0 - 1.0;  // 2^52
  }

 private:
  uint64_t state_;
};

// White noise through a sum of first-order low passes whose corners are spread over the
// audio band: within about 0.5 dB of -3 dB per octave from 10 Hz up.
class PinkFilter {
 public:
  double Process(double white) {
    b_[0] = 0.99886 * b_[0] + white * 0.0555179;
    b_[1] = 0.99332 * b_[1] + white * 0.0750759;
    b_[2] = 0.96900 * b_[2] + white * 0.1538520;
    b_[3] = 0.86650 * b_[3] + white * 0.3104856;
    b_[4] = 0.55000 * b_[4] + white * 0.5329522;
    b_[5] = -0.7616 * b_[5] - white * 0.0168980;
    // b_[6] is read before it is updated, so it adds the previous input sample.
    double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + white * 0.5362;
    b_[6] = white * 0.115926;
    return pink;
  }

 private:
  double b_[7] = {};
};

void ApplyFades(AudioBuffer* audio) {
  const int64_t frames = audio->Frames();
  // At 48000 Hz the fade is 480 frames; a 100-frame buffer gets 50, so the two ramps never
  // overlap.
  const int64_t fade = std::min<int64_t>(static_cast<int64_t>(kFadeSeconds * audio->sampleRate), frames / 2);
  for (auto& channel : audio->channels) {
    for (int64_t i = 0; i < fade; ++i) {
      double gain = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fade));
      channel[i] *= gain;
      channel[frames - 1 - i] *= gain;
    }
  }
}

}  // namespace

AudioBuffer MakePinkNoise(int channels, double seconds, double sampleRate, double rmsLevel, uint64_t seed) {
  const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
  AudioBuffer audio(channels, frames, sampleRate);
  for (int c = 0; c < channels; ++c) {
    // Each channel gets its own seed, so the channels carry different noise.
    Random random(seed + 0x1000193ull * static_cast<uint64_t>(c + 1));
    PinkFilter filter;
    double energy = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
      double v = filter.Process(random.Next());
      audio.channels[c][i] = v;
      energy += v * v;
    }
    // Scales each channel to rmsLevel by its measured level; an empty or silent channel gets gain
    // 0 instead of a division by zero.
    const double rms = frames > 0 ? std::sqrt(energy / static_cast<double>(frames)) : 0.0;
    const double gain = rms > 0.0 ? rmsLevel / rms : 0.0;
    for (double& v : audio.channels[c]) v *= gain;
  }
  ApplyFades(&audio);
  return audio;
}

AudioBuffer MakeLogSweep(int channels, double seconds, double sampleRate, double startHz, double endHz,
                         double amplitude) {
  const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
  AudioBuffer audio(channels, frames, sampleRate);
  const double rate = std::log(endHz / startHz) / seconds;  // natural-log units per second
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // Integral of the rising frequency startHz * exp(rate * t), which keeps the phase continuous.
    // The two frequencies must differ, because rate is the divisor.
    const double phase = 2.0 * kPi * startHz * (std::exp(rate * t) - 1.0) / rate;
    const double v = amplitude * std::sin(phase);
    for (int c = 0; c < channels; ++c) audio.channels[c][i] = v;
  }
  ApplyFades(&audio);
  return audio;
}

AudioBuffer Concatenate(const AudioBuffer& a, const AudioBuffer& b) {
  AudioBuffer joined = a;
  for (int c = 0; c < joined.ChannelCount() && c < b.ChannelCount(); ++c) {
    joined.channels[c].insert(joined.channels[c].end(), b.channels[c].begin(), b.channels[c].end());
  }
  return joined;
}

AudioBuffer MakeDemoSignal(double sampleRate) {
  constexpr double kNoiseSeconds = 3.0;
  constexpr double kSweepSeconds = 3.0;
  constexpr double kNoiseRms = 0.05;  // -26 dBFS
  constexpr double kSweepPeak = 0.1;  // -20 dBFS
  constexpr uint64_t kSeed = 0x0B5E7E1Dull;
  // Keeps the sweep below half the sample rate: 44100 Hz gives 19845 Hz, 48000 Hz gives 20000 Hz.
  const double top = std::min(20000.0, 0.45 * sampleRate);
  return Concatenate(MakePinkNoise(2, kNoiseSeconds, sampleRate, kNoiseRms, kSeed),
                     MakeLogSweep(2, kSweepSeconds, sampleRate, 20.0, top, kSweepPeak));
}

}  // namespace vst3host
