// One stage of the partitioned convolution engine, and the impulse response it loads.
// A stage convolves one slice of the impulse, either by uniformly partitioned FFT
// convolution with overlap-add or, for a zero-latency head, by direct summation. Every
// block and every impulse partition is real: each goes through the real transform
// (FftRealForward) on its own, so one channel's output never depends on another's
// input, and spectra are half spectra (FFT size / 2 values).
#pragma once

#include <cstdint>

#include "dsp/BlockQueue.h"
#include "dsp/Fft.h"
#include "dsp/SampleQueue.h"
#include "framework/HeapBuffer.h"

// The impulse handed to the engine: one or two channels of equal length.
class ImpulseResponse {
 public:
  static constexpr int kMaxChannels = 2;

  // Makes every channel in use n samples long, zeroing added samples. Returns the length
  // of channel 0, or 0 after a failed resize (both channels are then freed).
  int SetLength(int n);

  // Clamps n to 1..2. A new channel gets channel 0's length and a copy of its samples.
  void SetChannelCount(int n);

  int GetLength() const { return mChannels[0].GetSize(); }
  int GetChannelLength(int channel) const;
  int GetChannelCount() const { return mChannelCount; }
  // Samples of a channel in use, or null when it is empty or out of range.
  double* GetChannel(int channel);
  const double* GetChannel(int channel) const;

  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }

 private:
  void FreeChannels();

  double mSampleRate = 44100.0;
  plugfw::TypedBuffer<double> mChannels[kMaxChannels];
  int mChannelCount = 1;
};

class FftConvolver {
 public:
  static constexpr int kMaxChannels = 2;

  // History slot flags.
  static constexpr uint8_t kSlotSilent = 0;  // no transform ran; the content is not valid
  static constexpr uint8_t kSlotShared = 1;  // this channel's block, also copied to the next
  static constexpr uint8_t kSlotOwn = 2;     // this channel's block alone

  // Impulse partition flags.
  static constexpr uint8_t kPartitionSilent = 0;
  static constexpr uint8_t kPartitionNextOnly = 1;  // only the next impulse channel is audible
  static constexpr uint8_t kPartitionAudible = 2;

  FftConvolver();
  FftConvolver(const FftConvolver&) = delete;
  FftConvolver& operator=(const FftConvolver&) = delete;

  // Loads the impulse slice starting at `impulseOffset`, at most `maxLength` samples
  // (0 = to the end). With resetQueues clear the history is kept, so earlier input
  // convolved with the old slice still reaches the output. Returns fftSize / 2, or 0
  // for a direct stage.
  int SetImpulse(const ImpulseResponse& impulse, int fftSize, int impulseOffset, int maxLength, bool direct,
                 bool keepChannelsSeparate, bool resetQueues);

  // Queues n samples per channel (null pointers feed zeros); a new channel count
  // reconfigures the stage.
  void AddInput(const double* const* channels, int n, int channelCount);

  // Processes pending blocks until each channel has `wanted` samples unread (or input
  // runs out); returns the smallest unread count over the processing channels.
  int Available(int wanted, bool noSharedInputDetection);

  void Consume(int n);
  void AppendSilence(int n);
  // One pointer per processing channel to its unread output (null when empty).
  const double* const* OutputChannels();
  int GetUnread(int channel) const;

  // Clears history, queues and overlap; keeps the impulse and configuration.
  void Reset();
  void InvalidateChannels() { mProcessingChannels = -1; }

  bool IsDirect() const { return mFftSize == 0; }
  int GetFftSize() const { return mFftSize; }
  int GetImpulseLength() const { return mImpulseLength; }
  int GetPartitionCount() const;
  int GetImpulseChannelCount() const { return mImpulseChannels; }
  int GetProcessingChannels() const { return mProcessingChannels; }
  uint8_t GetPartitionFlag(int impulseChannel, int partition) const;
  uint8_t GetSlotFlag(int channel, int slot) const;
  int GetHistoryPosition(int channel) const { return mHistoryPosition[channel]; }

  int GetImpulseOffset() const { return mImpulseOffset; }
  void SetImpulseOffset(int offset) { mImpulseOffset = offset; }
  int GetDropCount() const { return mDropCount; }
  void SetDropCount(int count) { mDropCount = count; }

 private:
  int PartitionSize() const { return mFftSize / 2; }
  // Values per half spectrum: one per partition sample.
  int SpectrumSize() const { return mFftSize / 2; }
  void LoadDirect(const ImpulseResponse& impulse, int offset, int impulseChannels);
  void LoadPartitions(const ImpulseResponse& impulse, int offset, int impulseChannels);
  void ClearQueues();
  void MovePendingToOutput(int channel);

  void AddDirect(int channel, const double* input, int n);
  void Reconfigure(int channelCount);
  bool ConfigureChannel(int channel, bool inUse);

  void ProcessBlock(int channel, bool& detectShared);
  bool NextBlockMatches(int channel, const double* block, double* scratch);
  bool HistoryAllowsSharing(int channel) const;
  void ConvolveSlots(int channel, int impulseChannel);
  bool Accumulate(int channel, int impulseChannel, FftComplex* sum);

  FftComplex* Slot(int channel, int slot) const;
  const FftComplex* Partition(int impulseChannel, int partition) const;
  int LoadedPartitions(int impulseChannel) const;

  // FFT stage: per impulse channel, one half spectrum per partition.
  plugfw::TypedBuffer<FftComplex> mImpulse[kMaxChannels];
  plugfw::TypedBuffer<uint8_t> mPartitionFlags[kMaxChannels];
  // Direct stage: the slice of each impulse channel, reversed.
  plugfw::TypedBuffer<double> mDirectTaps[kMaxChannels];
  int mImpulseChannels = 1;
  int mFftSize = 0;
  int mImpulseLength = 0;
  int mProcessingChannels = -1;
  SampleQueue mOutput[kMaxChannels];
  SampleQueue mDirectHistory[kMaxChannels];
  BlockQueue mPending[kMaxChannels];
  int mHistoryPosition[kMaxChannels] = {0, 0};
  plugfw::TypedBuffer<FftComplex> mInputSpectra[kMaxChannels];
  plugfw::TypedBuffer<uint8_t> mSlotFlags[kMaxChannels];
  plugfw::TypedBuffer<double> mOverlap[kMaxChannels];
  // Products accumulate in the work spectrum (a half spectrum); the result holds the
  // inverse transform's work (fftSize / 2 samples); the scratch holds two blocks of samples.
  plugfw::TypedBuffer<FftComplex> mWork;
  plugfw::TypedBuffer<double> mResult;
  plugfw::TypedBuffer<double> mScratch;
  const double* mOutputPointers[kMaxChannels] = {nullptr, nullptr};
  int mImpulseOffset = 0;
  int mDropCount = 0;

  bool mChannelReady[kMaxChannels] = {false, false};
  // False after an impulse could not be stored: the stage then contributes silence.
  bool mImpulseLoaded = true;
};
