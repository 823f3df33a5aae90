// The convolution engine and a uniformly partitioned overlap-save convolver built on
// FFTW's real transforms, each behind the same block interface, for the benchmarks that
// set them side by side.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/MultiStageConvolver.h"

#if BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace convbench {

constexpr int kChannels = 2;

// A sine under a decaying envelope, with the seed shifting its phase. The decay is relative to the
// length, so the envelope falls to about exp(-4), or 0.018, at the last tap however long the
// impulse is.
inline std::vector<double> Taps(int length, unsigned seed) {
  std::vector<double> taps(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    taps[static_cast<size_t>(i)] = std::sin(0.7 * i + seed) * std::exp(-4.0 * i / length);
  }
  return taps;
}

struct Setup {
  int taps;
  int block;
  bool update;  // a fresh impulse before every block, as the plug-in does
  bool plugin;  // plug-in plan (known block 4N, allowance 1), else allowance 0
};

// Two impulse pairs to alternate between when updating.
struct Impulses {
  explicit Impulses(int taps) {
    // Pair 0 uses seeds 1 and 2 and pair 1 uses seeds 3 and 4, so no two channels share an
    // impulse.
    for (unsigned k = 0; k < 2; ++k) pairs[k] = {Taps(taps, 1 + 2 * k), Taps(taps, 2 + 2 * k)};
  }
  std::vector<std::vector<double>> pairs[2];
};

// The slow sine doubles its rate on the second channel, so the channels carry different signals;
// the faster cosine is common to both.
inline std::vector<std::vector<double>> Input(int length) {
  std::vector<std::vector<double>> input(kChannels, std::vector<double>(static_cast<size_t>(length)));
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < length; ++i) input[static_cast<size_t>(c)][static_cast<size_t>(i)] = std::sin(0.01 * i * (c + 1)) + 0.1 * std::cos(1.7 * i);
  }
  return input;
}

// Drives the engine under test. It keeps a reference to the impulses, so they must outlive the
// runner.
class EngineRunner {
 public:
  EngineRunner(const Setup& setup, const Impulses& impulses) : mSetup(setup), mImpulses(impulses) {
    mImpulse.SetChannelCount(kChannels);
    mImpulse.SetLength(setup.taps);
    // The channel count and length are set first because Load copies straight into the channel
    // storage.
    Load(0);
    if (setup.plugin) {
      mEngine.SetImpulse(mImpulse, 0, 4 * setup.taps, 0, 0, 1, true);
    } else {
      mEngine.SetImpulse(mImpulse, 0, 0, 0, 0, 0, true);
    }
  }

  // Convolves one block; returns the samples written to each output.
  int Process(const double* const* input, double* const* output, int block) {
    if (mSetup.update) {
      // The counter is raised before use, so the first block switches to pair 1, away from the
      // pair 0 loaded at construction, and later blocks alternate.
      Load(++mCount % 2);
      if (mSetup.plugin) {
        mEngine.UpdateImpulse(mImpulse, 0, 4 * mSetup.taps, 0, 0, 1, true);
      } else {
        mEngine.UpdateImpulse(mImpulse, 0, 0, 0, 0, 0, true);
      }
    }
    mEngine.AddInput(input, block, kChannels);
    // The engine decides how many samples are ready, and that count, not the block size, governs
    // the copy, the consume and the return value.
    const int ready = mEngine.Available(block, true);
    const double* const* out = mEngine.OutputChannels();
    // The samples are copied out before Consume releases them from the engine.
    for (int c = 0; c < kChannels; ++c) std::memcpy(output[c], out[c], static_cast<size_t>(ready) * sizeof(double));
    mEngine.Consume(ready);
    return ready;
  }

 private:
  // Fills only the local impulse; the engine is given it by the SetImpulse or UpdateImpulse call
  // that follows.
  void Load(int which) {
    for (int c = 0; c < kChannels; ++c) {
      const std::vector<double>& taps = mImpulses.pairs[which][static_cast<size_t>(c)];
      std::copy(taps.begin(), taps.end(), mImpulse.GetChannel(c));
    }
  }

  Setup mSetup;
  const Impulses& mImpulses;
  ImpulseResponse mImpulse;
  MultiStageConvolver mEngine;
  int mCount = 0;
};

#if BENCH_HAVE_FFTW
// Uniformly partitioned overlap-save: partitions of one block, FFT size two blocks,
// a frequency-domain delay line per channel.
class FftwRunner {
 public:
  // Sizes round up: with 1000 taps and blocks of 512 there are (1000 + 511) / 512 = 2 partitions,
  // and 513 bins take a stride of 520.
  FftwRunner(const Setup& setup, const Impulses& impulses)
      : mSetup(setup),
        mImpulses(impulses),
        mBlock(setup.block),
        mSize(2 * setup.block),
        mBins(setup.block + 1),
        // Each spectrum starts as aligned as the planned arrays, for new-array execution.
        mStride((setup.block + 1 + 7) / 8 * 8),
        mPartitions((setup.taps + setup.block - 1) / setup.block) {
    mTime = fftw_alloc_real(static_cast<size_t>(mSize));
    mSpectrum = fftw_alloc_complex(static_cast<size_t>(mBins));
    // Planning with FFTW_MEASURE overwrites both arrays, so the plans are made before any data is
    // put in them.
    mForward = fftw_plan_dft_r2c_1d(mSize, mTime, mSpectrum, FFTW_MEASURE);
    mBackward = fftw_plan_dft_c2r_1d(mSize, mSpectrum, mTime, FFTW_MEASURE);
    for (int c = 0; c < kChannels; ++c) {
      mFilter[c] = fftw_alloc_complex(static_cast<size_t>(mPartitions * mStride));
      mDelayLine[c] = fftw_alloc_complex(static_cast<size_t>(mPartitions * mStride));
      mWindow[c] = fftw_alloc_real(static_cast<size_t>(mSize));
      // A zeroed delay line and window stand for silence before the first block.
      std::memset(mDelayLine[c], 0, sizeof(fftw_complex) * static_cast<size_t>(mPartitions * mStride));
      std::memset(mWindow[c], 0, sizeof(double) * static_cast<size_t>(mSize));
    }
    Load(0);
  }

  ~FftwRunner() {
    for (int c = 0; c < kChannels; ++c) {
      fftw_free(mFilter[c]);
      fftw_free(mDelayLine[c]);
      fftw_free(mWindow[c]);
    }
    fftw_destroy_plan(mForward);
    fftw_destroy_plan(mBackward);
    fftw_free(mTime);
    fftw_free(mSpectrum);
  }

  // The block must have the length given in the setup, since the channel code works with that
  // length and the argument is only returned.
  int Process(const double* const* input, double* const* output, int block) {
    if (mSetup.update) Load(++mCount % 2);
    for (int c = 0; c < kChannels; ++c) ProcessChannel(c, input[c], output[c]);
    // Both channels share the position, so it moves once per block, after both have used it.
    mPosition = (mPosition + 1) % mPartitions;
    return block;
  }

 private:
  void Load(int which) { LoadImpulse(mImpulses.pairs[which].data()); }

 public:
  // Transforms the partitions of a new impulse, one vector of taps per channel.
  void LoadImpulse(const std::vector<double>* channels) {
    // FFTW's transforms are unnormalised, so a forward and backward pass multiplies by the size.
    // Putting the inverse factor into the filter saves scaling each output block.
    const double scale = 1.0 / mSize;
    for (int c = 0; c < kChannels; ++c) {
      const std::vector<double>& taps = channels[c];
      for (int k = 0; k < mPartitions; ++k) {
        // Each partition fills at most the first half; the zeros in the second keep the circular
        // convolution's wrap-around out of the samples that are kept.
        std::fill(mTime, mTime + mSize, 0.0);
        // The last partition may be short: 1000 taps in blocks of 512 leave 488 for the second. A
        // count of zero or less copies nothing and leaves a silent partition.
        const int count = std::min(mBlock, static_cast<int>(taps.size()) - k * mBlock);
        for (int i = 0; i < count; ++i) mTime[i] = taps[static_cast<size_t>(k * mBlock + i)] * scale;
        fftw_execute_dft_r2c(mForward, mTime, mFilter[c] + k * mStride);
      }
    }
  }

 private:

  void ProcessChannel(int c, const double* input, double* output) {
    double* window = mWindow[c];
    // The window holds the previous block followed by the current one, which is the history
    // overlap-save needs.
    std::memmove(window, window + mBlock, sizeof(double) * static_cast<size_t>(mBlock));
    std::memcpy(window + mBlock, input, sizeof(double) * static_cast<size_t>(mBlock));
    // The transform works on a copy because the backward transform later writes its result into
    // mTime, while the window must survive until the next block.
    std::memcpy(mTime, window, sizeof(double) * static_cast<size_t>(mSize));
    // The new spectrum replaces the oldest one in the ring.
    fftw_execute_dft_r2c(mForward, mTime, mDelayLine[c] + mPosition * mStride);
    std::memset(mSpectrum, 0, sizeof(fftw_complex) * static_cast<size_t>(mBins));
    for (int k = 0; k < mPartitions; ++k) {
      // Partition k meets the input from k blocks ago. With 3 partitions and position 0, k = 1
      // reads slot (0 - 1 + 3) % 3 = 2; adding the partition count keeps the index from going
      // negative.
      const fftw_complex* x = mDelayLine[c] + ((mPosition - k + mPartitions) % mPartitions) * mStride;
      const fftw_complex* h = mFilter[c] + k * mStride;
      for (int i = 0; i < mBins; ++i) {
        // Complex products are summed over all partitions in the frequency domain, so one backward
        // transform per channel is enough.
        mSpectrum[i][0] += x[i][0] * h[i][0] - x[i][1] * h[i][1];
        mSpectrum[i][1] += x[i][0] * h[i][1] + x[i][1] * h[i][0];
      }
    }
    fftw_execute(mBackward);
    // Only the second half is kept, as the first contains wrapped samples.
    std::memcpy(output, mTime + mBlock, sizeof(double) * static_cast<size_t>(mBlock));
  }

  Setup mSetup;
  const Impulses& mImpulses;
  int mBlock, mSize, mBins, mStride, mPartitions;
  int mPosition = 0;
  int mCount = 0;
  double* mTime;
  fftw_complex* mSpectrum;
  fftw_plan mForward, mBackward;
  fftw_complex* mFilter[kChannels];
  fftw_complex* mDelayLine[kChannels];
  double* mWindow[kChannels];
};
#endif

}  // namespace convbench
