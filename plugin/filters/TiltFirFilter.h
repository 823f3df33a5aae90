// FIR tilt filter of the "LP" (linear-phase) and "NP" (minimum-phase) filter modes. Every
// block of N samples designs a fresh N-tap impulse per channel by frequency sampling (a
// gain per FFT bin along the tilt slope around the centre frequency) and convolves the
// block with it through a MultiStageConvolver.
#pragma once

#include <cstdint>

#include "dsp/FftConvolver.h"
#include "dsp/MultiStageConvolver.h"
#include "framework/HeapBuffer.h"

// Moves sample k to position (k + shift) mod count, in place.
void RotateSamples(double* samples, int count, int shift);

class TiltFirFilter {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kMinLength = 64;
  static constexpr int kMaxLength = 262144;
  // Steepest slope accepted, in dB per octave: far beyond the plug-in's range of 6, and
  // small enough that every bin gain stays finite.
  static constexpr double kMaxSlope = 120.0;

  // Channel maps: which channels the tilt applies to.
  enum ChannelMap { kMapBoth = 0, kMapChannel0 = 1, kMapChannel1 = 2 };

  TiltFirFilter() = default;
  TiltFirFilter(const TiltFirFilter&) = delete;
  TiltFirFilter& operator=(const TiltFirFilter&) = delete;

  // FIR length of a "Quality" index: 256 .. 4096 for 0 .. 4, else 512.
  static int LengthForQuality(int qualityIndex);
  // Channel map of a "Channel Mode": Left and Mid tilt channel 0, Right and Side channel 1.
  static int ChannelMapForMode(int channelMode);

  // Designs for the length of a quality index (filter mode 0 is linear phase) and stores
  // the index. Returns the convolver latency (N), or -1 as Design does (index not stored).
  int SetQuality(double sampleRate, int qualityIndex, int filterMode);
  // Rebuilds the filter for length n: buffers zeroed, convolver restarted, slope 0.
  // Returns the convolver latency (n). A length that is not a power of two in
  // kMinLength..kMaxLength or a sample rate that is not positive and finite gives -1 and
  // changes nothing; a failed allocation gives -1 and leaves the filter not ready.
  int Design(double sampleRate, int n, bool minimumPhase);
  // Designs this block's impulses and convolves n samples of both channels; inputs and
  // outputs may be the same arrays.
  void ProcessBlock(const double* const* inputs, double* const* outputs, int n);
  // The two halves of ProcessBlock: the impulses from the current settings (also the
  // average gain), then the convolution of a block with them. Nothing before a design.
  void DesignImpulses();
  void ConvolveBlock(const double* const* inputs, double* const* outputs, int n);
  // The owner's per-sample block buffering: runs ProcessBlock on the block buffers when a
  // block is full, hands out the delayed output and stores the input in its place.
  // Before the first design the outputs are silent.
  void ExchangeSample(double in0, double in1, double& out0, double& out1) {
    if (!mReady) {
      out0 = out1 = 0.0;
      return;
    }
    if (mBlockPosition >= mLength) {
      ProcessBlock(mBlockPointers, mBlockPointers, mLength);
      mBlockPosition = 0;
    }
    out0 = mBlockPointers[0][mBlockPosition];
    out1 = mBlockPointers[1][mBlockPosition];
    mBlockPointers[0][mBlockPosition] = in0;
    mBlockPointers[1][mBlockPosition] = in1;
    ++mBlockPosition;
  }

  // Replaces an array of n log magnitudes by the conjugate complex logarithm of the
  // minimum-phase response with that magnitude (cepstral method). The magnitude is that of
  // a real filter (bins k and n - k alike); only the real parts are read. `weights`
  // receives the fold weights (1 at 0 and n/2, 2 between, 0 above). n must be the length.
  void MinimumPhase(FftComplex* values, int n, double* weights);
  void FreeBuffers();

  // Settings read at every block. False (unchanged) for a slope beyond kMaxSlope (or NaN)
  // or a centre frequency that is not positive and finite.
  bool SetSlope(double dbPerOctave);
  bool SetCenterFrequency(double hz);
  void SetLimitSpectrum(bool limit) { mLimit = limit; }
  void SetChannelMap(int map) { mChannelMap = map; }

  double GetSlope() const { return mSlope; }
  double GetCenterFrequency() const { return mCenterFrequency; }
  bool GetLimitSpectrum() const { return mLimit; }
  int GetChannelMap() const { return mChannelMap; }
  int GetLength() const { return mLength; }
  int GetQualityIndex() const { return mQualityIndex; }
  bool IsLinearPhase() const { return mLinearPhase; }
  bool IsReady() const { return mReady; }
  double GetAverageGain() const { return mAverageGain; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockPosition() const { return mBlockPosition; }
  void SetBlockPosition(int position) { mBlockPosition = position; }
  double* const* GetBlockBuffers() { return mBlockPointers; }
  // Impulse of the last block (n samples), null before the first design.
  const double* GetCurrentImpulse(int channel) const { return mCurrentImpulses[channel].Get(); }
  // Delay of the filtered signal: the convolver latency, plus N/2 in linear phase.
  int Latency() const;
  // The delay the current length gives in linear or in minimum phase (0 before a design).
  int LatencyInPhase(bool linearPhase) const;

 private:
  bool Allocate();
  void FillTables();
  void DesignTilt(bool tilted0, bool tilted1);
  void TiltedImpulse(double* impulse);
  void LinearPhaseSpectrum(FftComplex* spectrum) const;
  void MinimumPhaseSpectrum(FftComplex* spectrum);
  double FoldedCepstrumSpectrum(const double* weights);
  void UnitPulse(double* impulse) const;

  int mBlockPosition = 0;
  int mLength = 0;
  int mDoubleLength = 0;
  plugfw::TypedBuffer<double> mBlockBuffers[kChannels];
  double* mBlockPointers[kChannels] = {nullptr, nullptr};
  // Every spectrum is the half spectrum of a real signal (FftRealForward), in the
  // transform's order; value s holds bin mSlotBins[s].
  plugfw::TypedBuffer<FftComplex> mInverseWork;
  // The tilt's gain per bin 0 .. N/2 and, in minimum phase, its natural logarithm.
  plugfw::TypedBuffer<double> mTiltGains;
  plugfw::TypedBuffer<double> mTiltLogs;
  // log2 of each bin 0 .. N/2 (0 for bin 0); the bin each half-spectrum value holds.
  plugfw::TypedBuffer<double> mBinLog2;
  plugfw::TypedBuffer<int32_t> mSlotBins;
  // Minimum phase: N samples (log magnitudes, then the folded cepstrum) and a half spectrum.
  plugfw::TypedBuffer<double> mLogMagnitudes;
  plugfw::TypedBuffer<FftComplex> mMinimumPhaseWork;
  plugfw::TypedBuffer<double> mFoldWeights;
  double mSlope = 0.0;
  double mCenterFrequency = 1000.0;
  bool mLimit = false;
  int mChannelMap = kMapBoth;
  plugfw::TypedBuffer<double> mDesignImpulses[kChannels];
  plugfw::TypedBuffer<double> mCurrentImpulses[kChannels];
  double mSampleRate = 44100.0;
  ImpulseResponse mImpulse;
  MultiStageConvolver mConvolver;
  bool mLinearPhase = true;
  int mHalfLength = 0;
  int mQualityIndex = 0;
  double mAverageGain = 1.0;
  bool mReady = false;
};
