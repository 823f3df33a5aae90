// Processing through Butterworth cascades (per sample and per block) against a plain biquad
// loop, and the time of a design.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/Butterworth.h"
#include "dsp/FilterDesign.h"

namespace {

using LowPassFilter =
    Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<16>, 1, Dsp::DirectFormII>;

// Times a low-pass Butterworth cascade through ProcessDouble, called per sample or per block,
// beside a hand-written loop over the same kind of design's coefficients. These processing
// benchmarks share the test signal, sample rate, cutoff and orders, so their rates can be
// compared. The remaining benchmarks time Setup alone and read one coefficient of the first
// section, so that the result counts as used.
constexpr int kBlock = 512;
constexpr double kFs = 48000.0;

std::vector<double> TestSignal() {
  std::vector<double> signal(kBlock);
  // At 48 kHz the sines lie near 76 Hz and 2827 Hz, one on each side of the 2000 Hz cutoff; the
  // sum stays within 1.5.
  for (int n = 0; n < kBlock; ++n) signal[n] = std::sin(0.01 * n) + 0.5 * std::sin(0.37 * n);
  return signal;
}

// The slots are positional: sample rate, order, cutoff.
Dsp::Params LowPassParams(int order) {
  Dsp::Params p;
  p[0] = kFs;
  p[1] = order;
  p[2] = 2000.0;
  return p;
}

void BM_CascadePerSample(benchmark::State& state) {
  LowPassFilter filter;
  filter.SetParams(LowPassParams(static_cast<int>(state.range(0))));
  const std::vector<double> input = TestSignal();
  std::vector<double> block(kBlock);
  for (auto _ : state) {
    // Filtering is in place, so the input is copied back each time; otherwise an iteration would
    // filter the previous output. All three processing loops pay for this copy.
    block = input;
    for (int n = 0; n < kBlock; ++n) {
      double* channels[] = {block.data() + n};
      filter.ProcessDouble(1, channels);
    }
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CascadePerSample)->Arg(4)->Arg(16);

void BM_CascadePerBlock(benchmark::State& state) {
  LowPassFilter filter;
  filter.SetParams(LowPassParams(static_cast<int>(state.range(0))));
  const std::vector<double> input = TestSignal();
  std::vector<double> block(kBlock);
  // Taken once outside the loop: block and input have equal sizes, so the assignment reuses the
  // storage and the pointer stays valid.
  double* channels[] = {block.data()};
  for (auto _ : state) {
    block = input;
    filter.ProcessDouble(kBlock, channels);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CascadePerBlock)->Arg(4)->Arg(16);

// The same sections run by a plain hand-written Direct Form II loop.
void BM_PlainBiquadLoop(benchmark::State& state) {
  Dsp::Butterworth::Design::LowPass<16> design;
  design.Setup(static_cast<int>(state.range(0)), kFs, 2000.0);
  const Dsp::SectionChain& chain = design.Chain();
  const int count = chain.Count();
  // Copied into plain arrays so that the timed loop makes no accessor calls.
  std::vector<double> a1(count), a2(count), b0(count), b1(count), b2(count);
  for (int i = 0; i < count; ++i) {
    const Dsp::Section& s = chain.SectionAt(i);
    a1[i] = s.A1();
    a2[i] = s.A2();
    b0[i] = s.B0();
    b1[i] = s.B1();
    b2[i] = s.B2();
  }
  // One pair of delays per section, carried on from sample to sample and from one iteration to the
  // next.
  std::vector<double> d1(count, 0.0), d2(count, 0.0);
  const std::vector<double> input = TestSignal();
  std::vector<double> block(kBlock);
  for (auto _ : state) {
    block = input;
    for (double& sample : block) {
      double x = sample;
      for (int i = 0; i < count; ++i) {
        // w and the output both need the old delays, so the shift comes last, d2 before d1. From
        // zero delays, an input of 1 gives b0; a following 0 gives w = -a1 and the output b1 - a1
        // * b0.
        const double w = x - a1[i] * d1[i] - a2[i] * d2[i];
        x = b1[i] * d1[i] + b0[i] * w + b2[i] * d2[i];
        d2[i] = d1[i];
        d1[i] = w;
      }
      sample = x;
    }
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainBiquadLoop)->Arg(4)->Arg(16);

// Setup with a new cutoff each time: the prototype is reused, mapping and chain are redone.
void BM_SetupLowPass(benchmark::State& state) {
  Dsp::Butterworth::Design::LowPass<16> design;
  const int order = static_cast<int>(state.range(0));
  double cutoff = 1000.0;
  for (auto _ : state) {
    // Climbs by 1% a step and restarts at 1000 once it reaches 10000, so it stays below 10100,
    // well under half the sample rate.
    cutoff = cutoff < 10000.0 ? cutoff * 1.01 : 1000.0;
    design.Setup(order, kFs, cutoff);
    benchmark::DoNotOptimize(design.Chain().SectionAt(0).B0());
  }
}
BENCHMARK(BM_SetupLowPass)->Arg(4)->Arg(16);

// Setup alternating between two orders: the prototype is rebuilt every time.
void BM_SetupLowPassNewOrder(benchmark::State& state) {
  Dsp::Butterworth::Design::LowPass<16> design;
  const int order = static_cast<int>(state.range(0));
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    // Uses order - 1, not order + 1, so that 16 alternates with 15 and stays within the template's
    // limit of 16.
    design.Setup(flip ? order : order - 1, kFs, 2000.0);
    benchmark::DoNotOptimize(design.Chain().SectionAt(0).B0());
  }
}
BENCHMARK(BM_SetupLowPassNewOrder)->Arg(4)->Arg(16);

void BM_SetupBandShelf(benchmark::State& state) {
  Dsp::Butterworth::Design::BandShelf1<16> design;
  const int order = static_cast<int>(state.range(0));
  double gain = -6.0;
  for (auto _ : state) {
    // Cycles through 25 gains from -6 to 6; steps of 0.5 are exact in binary, so 6.0 is hit
    // exactly.
    gain = gain < 6.0 ? gain + 0.5 : -6.0;
    design.Setup(order, kFs, 2000.0, 1.0, gain);
    benchmark::DoNotOptimize(design.Chain().SectionAt(0).B0());
  }
}
BENCHMARK(BM_SetupBandShelf)->Arg(4)->Arg(16);

}  // namespace
