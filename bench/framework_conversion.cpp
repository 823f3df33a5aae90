// Sample conversions of a stereo 512-frame block against a plain loop in this file and
// memcpy of the same bytes.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/SampleConversion.h"

namespace {

// Times the framework's conversions between float and double on one stereo block, beside plain
// loops and memcpy. Each benchmark builds its own StereoBlock, handles both channels per iteration
// and ends with ClobberMemory, so that the writes count as observed. SetCounters derives the rates
// from the same channel and frame counts for all of them.
constexpr int kChannels = 2;
constexpr int kFrames = 512;

struct StereoBlock {
  StereoBlock() {
    for (int c = 0; c < kChannels; ++c) {
      floats[c].resize(kFrames);
      doubles[c].resize(kFrames);
      for (int i = 0; i < kFrames; ++i) {
        // The channels are offset against each other: floats run from 0 to 0.511 and from -0.001
        // to 0.510, doubles up to 0.511 and 0.512.
        floats[c][i] = 0.001f * static_cast<float>(i - c);
        doubles[c][i] = 0.001 * (i + c);
      }
    }
  }
  std::vector<float> floats[kChannels];
  std::vector<double> doubles[kChannels];
};

// An iteration counts 2 * 512 = 1024 items. With doubles a channel has 4096 bytes, so 8192 bytes
// are counted; a conversion's float side is left out.
void SetCounters(benchmark::State& state, size_t bytesPerChannel) {
  state.SetItemsProcessed(state.iterations() * kChannels * kFrames);
  state.SetBytesProcessed(state.iterations() * kChannels * static_cast<int64_t>(bytesPerChannel));
}

void BM_ConvertFloatToDouble(benchmark::State& state) {
  StereoBlock block;
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      plugfw::ConvertFloatToDouble(block.doubles[c].data(), block.floats[c].data(), kFrames);
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, kFrames * sizeof(double));
}
BENCHMARK(BM_ConvertFloatToDouble);

void BM_PlainLoopFloatToDouble(benchmark::State& state) {
  StereoBlock block;
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      double* out = block.doubles[c].data();
      const float* in = block.floats[c].data();
      // Lets the pointer escape, so that the ClobberMemory below forces the stores to be made.
      benchmark::DoNotOptimize(out);
      // Widening is exact: every float value has an equal double.
      for (int i = 0; i < kFrames; ++i) out[i] = in[i];
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, kFrames * sizeof(double));
}
BENCHMARK(BM_PlainLoopFloatToDouble);

void BM_ConvertDoubleToFloat(benchmark::State& state) {
  StereoBlock block;
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      plugfw::ConvertDoubleToFloat(block.floats[c].data(), block.doubles[c].data(), kFrames);
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, kFrames * sizeof(double));
}
BENCHMARK(BM_ConvertDoubleToFloat);

void BM_PlainLoopDoubleToFloat(benchmark::State& state) {
  StereoBlock block;
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      float* out = block.floats[c].data();
      const double* in = block.doubles[c].data();
      benchmark::DoNotOptimize(out);
      // Narrowing rounds, as most multiples of 0.001 have no exact float.
      for (int i = 0; i < kFrames; ++i) out[i] = static_cast<float>(in[i]);
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, kFrames * sizeof(double));
}
BENCHMARK(BM_PlainLoopDoubleToFloat);

// The same bytes as one conversion's double side, copied without conversion.
void BM_MemcpyDoubleBytes(benchmark::State& state) {
  StereoBlock block;
  // A separate destination, because memcpy must not overlap its source; sized before the loop so
  // that no allocation is timed.
  std::vector<double> target[kChannels];
  for (auto& channel : target) channel.resize(kFrames);
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      std::memcpy(target[c].data(), block.doubles[c].data(), kFrames * sizeof(double));
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, kFrames * sizeof(double));
}
BENCHMARK(BM_MemcpyDoubleBytes);

// The same bytes as one conversion's float side.
void BM_MemcpyFloatBytes(benchmark::State& state) {
  StereoBlock block;
  std::vector<float> target[kChannels];
  for (auto& channel : target) channel.resize(kFrames);
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      std::memcpy(target[c].data(), block.floats[c].data(), kFrames * sizeof(float));
    }
    benchmark::ClobberMemory();
  }
  // Half the bytes of the other benchmarks, 4096 per iteration, so compare items rather than bytes
  // with them.
  SetCounters(state, kFrames * sizeof(float));
}
BENCHMARK(BM_MemcpyFloatBytes);

}  // namespace
