// The effect on the tests' stand-in wrapper for the benchmarks: a temporary data home,
// noise blocks, and an instance set to a filter mode and quality at steady state.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchNoise.h"
#include "bench/TemporaryDataHome.h"
#include "plugin/OmbrelV2nogpu.h"

namespace effectbench {

constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

using benchnoise::Noise;

using benchhome::TemporaryDataHome;


struct Block {
  std::vector<double> left = Noise(kBlock, 1);
  std::vector<double> right = Noise(kBlock, 2);
  std::vector<double> outLeft = std::vector<double>(kBlock);
  std::vector<double> outRight = std::vector<double>(kBlock);
  double* inputs[2] = {left.data(), right.data()};
  double* outputs[2] = {outLeft.data(), outRight.data()};
};

// An effect at 48 kHz with 512-frame blocks in `mode` ("LP" 0, "NP" 1, "ZD" 2) and
// `quality` (FIR length 256 << quality), tilted and mixed, run to steady state on `block`.
inline std::unique_ptr<OmbrelV2nogpu> MakeEffect(int mode, int quality, Block& block) {
  std::unique_ptr<OmbrelV2nogpu> effect(CreatePluginInstance({}));
  effect->SetupProcessing(kFs, kBlock);
  auto set = [&](int id, double value) {
    effect->GetParam(id)->Set(value);
    effect->OnParamChange(id, plugfw::kParamChangeUI, -1);
  };
  set(OmbrelV2nogpu::kFilterMode, static_cast<double>(mode));
  set(OmbrelV2nogpu::kQuality, static_cast<double>(quality));
  set(OmbrelV2nogpu::kSlope, 70.0);
  set(OmbrelV2nogpu::kMix, 80.0);
  // Connects both channels; then a few FIR blocks to reach steady state.
  effect->RunBlock(block.inputs, 2, block.outputs, 2, kBlock);
  for (int i = 0; i < 40; ++i) effect->ProcessBlock(block.inputs, block.outputs, kBlock);
  return effect;
}

}  // namespace effectbench
