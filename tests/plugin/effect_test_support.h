// The effect under the stand-in wrapper in a temporary data home, with helpers that feed
// it signals in host blocks and measure what comes out.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "filters/TiltTestSignals.h"
#include "plugin/OmbrelV2nogpu.h"
#include "state/state_test_support.h"

namespace effect_test {

using state_test::TempDataHome;

constexpr double kFs = 48000.0;
constexpr int kHostBlock = 512;
constexpr int kProtoolsHost = 2;

struct Stereo {
  std::vector<double> left;
  std::vector<double> right;
  size_t size() const { return left.size(); }
};

// Two independent noise channels, so a swap or a mix-up of left and right shows.
inline Stereo NoisePair(int n, double amplitude = 0.5, uint64_t seed = 1) {
  tilt_test::Noise left(0x9E3779B97F4A7C15ull * seed);
  tilt_test::Noise right(0xD1B54A32D192ED03ull * (seed + 7));
  return Stereo{left.Block(n, amplitude), right.Block(n, amplitude)};
}

inline std::vector<double> Sine(int n, double frequency, double amplitude, double fs = kFs) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = amplitude * std::sin(2.0 * tilt_test::kPi * frequency * i / fs);
  return v;
}

inline std::vector<double> Constant(int n, double value) { return std::vector<double>(n, value); }

// x delayed by d samples (zeros before).
inline std::vector<double> Delayed(const std::vector<double>& x, int d) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t i = static_cast<size_t>(d); i < x.size(); ++i) y[i] = x[i - d];
  return y;
}

inline double MaxAbsDiff(const std::vector<double>& a, const std::vector<double>& b, size_t from = 0,
                         size_t to = static_cast<size_t>(-1)) {
  double worst = 0.0;
  to = std::min({to, a.size(), b.size()});
  for (size_t i = from; i < to; ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  return worst;
}

inline double MaxAbs(const std::vector<double>& x, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
  double worst = 0.0;
  to = std::min(to, x.size());
  for (size_t i = from; i < to; ++i) worst = std::max(worst, std::fabs(x[i]));
  return worst;
}

inline double Rms(const std::vector<double>& x, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
  to = std::min(to, x.size());
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

struct BlockOptions {
  int nIn = 2;
  int nOut = 2;
  int blockSize = kHostBlock;
  bool inPlace = false;
  bool hostBypass = false;
};

// The latency of a filter mode and quality, as the host must learn it.
inline int ExpectedLatency(int filterMode, int quality) {
  if (filterMode == OmbrelV2nogpu::kModeZeroDelay) return 0;
  const int n = 256 << quality;
  return filterMode == OmbrelV2nogpu::kModeLinearPhase ? n + n / 2 : n;
}

// One effect instance in its own data home, set up for 48 kHz and 512-frame blocks.
class EffectRig {
 public:
  explicit EffectRig(bool setup = true) : effect(CreatePluginInstance({})) {
    if (setup && effect) effect->SetupProcessing(kFs, kHostBlock);
  }

  OmbrelV2nogpu& operator*() { return *effect; }
  OmbrelV2nogpu* operator->() { return effect.get(); }

  // A parameter change as the given source delivers it: the plain value, then the reaction.
  void Set(int paramIdx, double value,
           plugfw::ParamChangeSource source = plugfw::kParamChangeUI) {
    effect->GetParam(paramIdx)->Set(value);
    effect->OnParamChange(paramIdx, source, -1);
  }
  void Command(int pseudoId) { effect->OnParamChange(pseudoId, plugfw::kParamChangeUI, -1); }

  // Runs the signal through in host blocks. Outputs the block does not write keep the
  // value `untouched`.
  Stereo Process(const Stereo& in, const BlockOptions& options = BlockOptions(),
                 double untouched = 0.0) {
    const size_t n = in.size();
    Stereo out{std::vector<double>(n, untouched), std::vector<double>(n, untouched)};
    Stereo source = in;
    if (options.inPlace) {
      out.left = in.left;
      out.right = in.right;
    }
    for (size_t start = 0; start < n; start += options.blockSize) {
      const int frames = static_cast<int>(std::min<size_t>(options.blockSize, n - start));
      Stereo& inputSide = options.inPlace ? out : source;
      double* inputs[2] = {inputSide.left.data() + start, inputSide.right.data() + start};
      double* outputs[2] = {out.left.data() + start, out.right.data() + start};
      effect->RunBlock(inputs, options.nIn, outputs, options.nOut, frames, options.hostBypass);
    }
    return out;
  }

  TempDataHome home;
  std::unique_ptr<OmbrelV2nogpu> effect;
};

}  // namespace effect_test
