// The FIR path side by side with FFTW, closing with one table of ratios (ours over FFTW's,
// measured in the same run, so that a loaded machine moves both alike):
// - the FFT per size and direction against FFTW_MEASURE plans;
// - the real FFT per size and direction against FFTW's r2c and c2r (FFTW_MEASURE);
// - the convolution engine on the plug-in's plans (fixed impulse and an impulse updated
//   before every block) and on 10000 taps at block 1024, against a uniformly partitioned
//   overlap-save convolver on FFTW's real transforms;
// - the effect in "LP" and "NP" at "Max" quality, per stereo sample, against the same
//   per-block FIR work done with FFTW (spectrum design, the design's transforms, the
//   minimum-phase cepstrum in "NP", and the overlap-save convolution of the new impulse).
// Every case runs a few repetitions in random order; the table takes each side's fastest
// (in processor time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ConvolutionRunners.h"
#include "bench/EffectBenchSupport.h"
#include "bench/FftBenchSupport.h"
#include "dsp/Fft.h"

namespace {

constexpr int kRepetitions = 6;
constexpr int kMaxQuality = 4;
constexpr int kMaxLength = 4096;

// ---------------------------------------------------------------------------------
// The engine and the FFTW convolver, per block.

template <typename Runner>
void BenchConvolution(benchmark::State& state, convbench::Setup setup) {
  const convbench::Impulses impulses(setup.taps);
  Runner runner(setup, impulses);
  const int blocksInLoop = 16;
  const std::vector<std::vector<double>> input = convbench::Input(blocksInLoop * setup.block);
  std::vector<std::vector<double>> output(convbench::kChannels, std::vector<double>(static_cast<size_t>(setup.block)));
  double* out[convbench::kChannels] = {output[0].data(), output[1].data()};
  int next = 0;
  for (auto _ : state) {
    const double* in[convbench::kChannels] = {input[0].data() + next * setup.block, input[1].data() + next * setup.block};
    next = (next + 1) % blocksInLoop;
    benchmark::DoNotOptimize(runner.Process(in, out, setup.block));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * setup.block);
}

// ---------------------------------------------------------------------------------
// The effect, per 512-frame host block.

void BenchEffect(benchmark::State& state, int mode) {
  effectbench::TemporaryDataHome home;
  effectbench::Block block;
  const std::unique_ptr<OmbrelV2nogpu> effect = effectbench::MakeEffect(mode, kMaxQuality, block);
  for (auto _ : state) {
    effect->ProcessBlock(block.inputs, block.outputs, effectbench::kBlock);
    benchmark::DoNotOptimize(block.outLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * effectbench::kBlock);
}

#if BENCH_HAVE_FFTW
// The FIR tilt's work per block of N stereo samples done with FFTW: the gains of h + 1
// bins along the slope, in "NP" the log magnitude, its cepstrum folded onto the causal
// half and the phase back (a complex forward and inverse transform of N per channel), the
// inverse transform of each spectrum to its impulse, then the overlap-save convolution
// with the new impulse (its transform, and each channel's forward and inverse transform).
class FftwFirPath {
 public:
  FftwFirPath(int n, bool minimumPhase)
      : mN(n),
        mMinimumPhase(minimumPhase),
        mSpectrum(fftw_alloc_complex(static_cast<size_t>(n))),
        mWork(fftw_alloc_complex(static_cast<size_t>(n))),
        mDesignInverse(fftw_plan_dft_1d(n, mSpectrum, mWork, FFTW_BACKWARD, FFTW_MEASURE)),
        mCepstrumForward(fftw_plan_dft_1d(n, mWork, mSpectrum, FFTW_FORWARD, FFTW_MEASURE)),
        mCepstrumInverse(fftw_plan_dft_1d(n, mSpectrum, mWork, FFTW_BACKWARD, FFTW_MEASURE)),
        mConvolver(convbench::Setup{n, n, false, true}, mImpulses) {}

  ~FftwFirPath() {
    fftw_destroy_plan(mDesignInverse);
    fftw_destroy_plan(mCepstrumForward);
    fftw_destroy_plan(mCepstrumInverse);
    fftw_free(mSpectrum);
    fftw_free(mWork);
  }
  FftwFirPath(const FftwFirPath&) = delete;
  FftwFirPath& operator=(const FftwFirPath&) = delete;

  void Process(const double* const* input, double* const* output) {
    for (int c = 0; c < convbench::kChannels; ++c) DesignChannel(c);
    mConvolver.LoadImpulse(mDesigned);
    mConvolver.Process(input, output, mN);
  }

 private:
  void DesignChannel(int channel) {
    const int h = mN / 2;
    const double exponent = (channel == 0 ? 4.5 : -3.0) / 6.0;
    for (int i = 0; i <= h; ++i) {
      const double gain = std::pow(2.0, ((i == 0 ? 0.0 : std::log2(static_cast<double>(i))) - 4.0) * exponent);
      mSpectrum[i][0] = gain;
      mSpectrum[i][1] = 0.0;
      if (i > 0 && i < h) {
        mSpectrum[mN - i][0] = gain;
        mSpectrum[mN - i][1] = 0.0;
      }
    }
    if (mMinimumPhase) MinimumPhase();
    fftw_execute(mDesignInverse);
    std::vector<double>& impulse = mDesigned[channel];
    impulse.resize(static_cast<size_t>(mN));
    for (int t = 0; t < mN; ++t) impulse[static_cast<size_t>(t)] = mWork[t][0] / mN;
  }

  void MinimumPhase() {
    for (int i = 0; i < mN; ++i) {
      mMagnitude[static_cast<size_t>(i)] = std::hypot(mSpectrum[i][0], mSpectrum[i][1]);
      mWork[i][0] = std::log(mMagnitude[static_cast<size_t>(i)]);
      mWork[i][1] = 0.0;
    }
    fftw_execute(mCepstrumForward);
    for (int i = 0; i < mN; ++i) {
      const double weight = (i == 0 || i == mN / 2) ? 1.0 : (i < mN / 2 ? 2.0 : 0.0);
      mSpectrum[i][0] *= weight / mN;
      mSpectrum[i][1] *= weight / mN;
    }
    fftw_execute(mCepstrumInverse);
    for (int i = 0; i < mN; ++i) {
      const double phase = mWork[i][1];
      const double magnitude = mMagnitude[static_cast<size_t>(i)];
      mSpectrum[i][0] = magnitude * std::cos(phase);
      mSpectrum[i][1] = magnitude * std::sin(phase);
    }
  }

  int mN;
  bool mMinimumPhase;
  fftw_complex* mSpectrum;
  fftw_complex* mWork;
  fftw_plan mDesignInverse, mCepstrumForward, mCepstrumInverse;
  std::vector<double> mMagnitude = std::vector<double>(static_cast<size_t>(mN));
  std::vector<double> mDesigned[convbench::kChannels];
  convbench::Impulses mImpulses{mN};
  convbench::FftwRunner mConvolver;
};

// The FFTW FIR work of one host block: the per-block design and convolution once every
// N / 512 host blocks, as the effect runs it.
void BenchFftwFirPath(benchmark::State& state, int mode) {
  const int n = kMaxLength;
  FftwFirPath path(n, mode == 1);
  const std::vector<std::vector<double>> input = convbench::Input(n);
  std::vector<std::vector<double>> output(convbench::kChannels, std::vector<double>(static_cast<size_t>(n)));
  const double* in[convbench::kChannels] = {input[0].data(), input[1].data()};
  double* out[convbench::kChannels] = {output[0].data(), output[1].data()};
  const int hostBlocksPerFirBlock = n / effectbench::kBlock;
  int hostBlock = 0;
  for (auto _ : state) {
    if (++hostBlock == hostBlocksPerFirBlock) {
      path.Process(in, out);
      hostBlock = 0;
    }
    benchmark::DoNotOptimize(output[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * effectbench::kBlock);
}
#endif

// ---------------------------------------------------------------------------------
// The table.

struct Row {
  std::string label;
  std::string ours;
  std::string fftw;
  double scale;  // per-iteration seconds to the unit shown (ns per item)
  int items;
};

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

template <typename... Args>
void AddPair(const std::string& label, const std::string& name, int items, void (*ours)(benchmark::State&, Args...),
             void (*theirs)(benchmark::State&, Args...), Args... args) {
  const std::string oursName = "summary/" + name + "/ours";
  const std::string fftwName = "summary/" + name + "/fftw";
  benchmark::RegisterBenchmark(oursName.c_str(), ours, args...)->Repetitions(kRepetitions);
  benchmark::RegisterBenchmark(fftwName.c_str(), theirs, args...)->Repetitions(kRepetitions);
  Rows().push_back(Row{label, oursName, fftwName, 1e9 / items, items});
}

// Keeps each benchmark's fastest repetition (seconds per iteration) besides printing.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      // Processor time, not wall time: on a shared machine the wall clock also counts the
      // time other processes hold the core.
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.run_name.function_name;
      auto found = mFastest.find(name);
      if (found == mFastest.end() || seconds < found->second) mFastest[name] = seconds;
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void PrintTable() const {
    std::printf("\nFIR path summary: ours / FFTW in the same run (fastest of %d repetitions, processor time)\n",
                kRepetitions);
    std::printf("%-42s %14s %14s %8s\n", "case", "ours (ns)", "FFTW (ns)", "ratio");
    for (const Row& row : Rows()) {
      const auto ours = mFastest.find(row.ours);
      const auto fftw = mFastest.find(row.fftw);
      if (ours == mFastest.end() || fftw == mFastest.end()) {
        std::printf("%-42s %14s %14s %8s\n", row.label.c_str(), "-", "-", "-");
        continue;
      }
      std::printf("%-42s %14.1f %14.1f %8.2f\n", row.label.c_str(), ours->second * row.scale,
                  fftw->second * row.scale, ours->second / fftw->second);
    }
    std::printf("(FFT rows: ns per transform; convolution rows: ns per stereo sample;\n"
                " effect rows: ns per stereo sample of the whole effect against the FFTW FIR work)\n");
  }

 private:
  std::map<std::string, double> mFastest;
};

void RegisterAll() {
#if BENCH_HAVE_FFTW
  for (const bool inverse : {false, true}) {
    for (int n = 256; n <= 8192; n *= 2) {
      const std::string direction = inverse ? "inverse" : "forward";
      AddPair("FFT " + direction + " " + std::to_string(n), "fft/" + direction + "/" + std::to_string(n), 1,
              &fftbench::BenchLibrary, &fftbench::BenchFftw, n, inverse);
    }
  }
  // The real transforms at every size the engine (2N, and the stages of 10000 taps) and
  // the FIR design (N) use, against FFTW's r2c and c2r.
  for (const bool inverse : {false, true}) {
    for (int n = 128; n <= 2 * kMaxLength; n *= 2) {
      const std::string direction = inverse ? "inverse" : "forward";
      AddPair("real FFT " + direction + " " + std::to_string(n), "real/" + direction + "/" + std::to_string(n), 1,
              &fftbench::BenchLibraryReal, &fftbench::BenchFftwReal, n, inverse);
    }
  }
  for (const bool update : {false, true}) {
    for (int n = 256; n <= kMaxLength; n *= 2) {
      const std::string kind = update ? "updated" : "fixed";
      AddPair("engine N=" + std::to_string(n) + " " + kind, "engine/" + kind + "/" + std::to_string(n), n,
              &BenchConvolution<convbench::EngineRunner>, &BenchConvolution<convbench::FftwRunner>,
              convbench::Setup{n, n, update, true});
    }
  }
  AddPair("engine 10000 taps, block 1024", "engine/taps10000/1024", 1024, &BenchConvolution<convbench::EngineRunner>,
          &BenchConvolution<convbench::FftwRunner>, convbench::Setup{10000, 1024, false, false});
  AddPair("effect LP Max (per stereo sample)", "effect/LP", effectbench::kBlock, &BenchEffect, &BenchFftwFirPath, 0);
  AddPair("effect NP Max (per stereo sample)", "effect/NP", effectbench::kBlock, &BenchEffect, &BenchFftwFirPath, 1);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of all cases run in random order, so that a change in the machine's load
  // falls on both sides of a ratio alike; flags given on the command line come later and
  // take precedence.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char minTime[] = "--benchmark_min_time=0.05";
  args.insert(args.begin() + 1, {interleave, minTime});
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
