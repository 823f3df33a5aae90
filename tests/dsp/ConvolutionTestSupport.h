// Helpers for the convolution engine tests: impulses, streaming runs and direct-form
// references computed independently of the engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "dsp/MultiStageConvolver.h"
#include "tests/dsp/FftTestSignals.h"

namespace convtest {

using Channels = std::vector<std::vector<double>>;

inline void Load(ImpulseResponse& impulse, const Channels& channels) {
  impulse.SetChannelCount(static_cast<int>(channels.size()));
  impulse.SetLength(static_cast<int>(channels[0].size()));
  for (size_t c = 0; c < channels.size(); ++c) {
    std::copy(channels[c].begin(), channels[c].end(), impulse.GetChannel(static_cast<int>(c)));
  }
}

// Random taps that decay along the impulse, like a real response.
inline std::vector<double> RandomImpulse(int length, uint64_t seed) {
  ffttest::Random random(seed);
  std::vector<double> taps(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) taps[static_cast<size_t>(i)] = random.Signed() * std::exp(-3.0 * i / length);
  return taps;
}

// Random block lengths in 1..maxBlock that add up to total.
inline std::vector<int> RandomBlocks(int total, int maxBlock, uint64_t seed) {
  ffttest::Random random(seed);
  std::vector<int> blocks;
  for (int done = 0; done < total;) {
    const int n = std::min(random.Between(1, maxBlock), total - done);
    blocks.push_back(n);
    done += n;
  }
  return blocks;
}

inline std::vector<int> EvenBlocks(int total, int block) { return std::vector<int>(static_cast<size_t>(total / block), block); }

// y[t] = sum over m of h[m] x[t - m], for t < x.size().
inline std::vector<double> Convolve(const std::vector<double>& x, const std::vector<double>& h) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t t = 0; t < x.size(); ++t) {
    double sum = 0;
    const size_t taps = std::min(h.size(), t + 1);
    for (size_t m = 0; m < taps; ++m) sum += h[m] * x[t - m];
    y[t] = sum;
  }
  return y;
}

// Each block of x convolved with the impulse given for it, tails added up.
inline std::vector<double> ConvolvePerBlock(const std::vector<double>& x, const std::vector<int>& blocks,
                                            const std::vector<std::vector<double>>& impulses) {
  std::vector<double> y(x.size(), 0.0);
  size_t start = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::vector<double>& h = impulses[b];
    for (size_t tau = start; tau < start + static_cast<size_t>(blocks[b]); ++tau) {
      for (size_t m = 0; m < h.size() && tau + m < y.size(); ++m) y[tau + m] += x[tau] * h[m];
    }
    start += static_cast<size_t>(blocks[b]);
  }
  return y;
}

inline double SumOfMagnitudes(const std::vector<double>& h) {
  double sum = 0;
  for (double v : h) sum += std::fabs(v);
  return sum;
}

// Streams the input through the engine block by block, reading at most the block length
// each time, as the plug-in does. `beforeBlock` runs before each AddInput.
inline Channels Stream(MultiStageConvolver& engine, const Channels& input, const std::vector<int>& blocks,
                    bool noSharedInputDetection = true,
                    const std::function<void(size_t block, size_t start)>& beforeBlock = {}) {
  const int channels = static_cast<int>(input.size());
  Channels output(input.size());
  size_t start = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (beforeBlock) beforeBlock(b, start);
    const double* pointers[2] = {nullptr, nullptr};
    for (int c = 0; c < channels; ++c) pointers[c] = input[static_cast<size_t>(c)].data() + start;
    engine.AddInput(pointers, blocks[b], channels);
    const int ready = engine.Available(blocks[b], noSharedInputDetection);
    const double* const* out = engine.OutputChannels();
    for (int c = 0; c < channels; ++c) {
      if (ready > 0) output[static_cast<size_t>(c)].insert(output[static_cast<size_t>(c)].end(), out[c], out[c] + ready);
    }
    engine.Consume(ready);
    start += static_cast<size_t>(blocks[b]);
  }
  return output;
}

// Largest difference over the samples both streams have.
inline double WorstDifference(const std::vector<double>& got, const std::vector<double>& expected, size_t from = 0) {
  double worst = 0;
  const size_t n = std::min(got.size(), expected.size());
  for (size_t i = from; i < n; ++i) {
    const double d = std::fabs(got[i] - expected[i]);
    if (!(d <= worst)) worst = d;  // NaN is the worst
  }
  return worst;
}

}  // namespace convtest
