#include "plugin/filters/TiltFirFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/Fft.h"

namespace {

// The convolver's plan for an N-sample impulse fed N samples per call: one stage of FFT
// size 2N with a single partition and latency N.
constexpr int kMaxFftSize = 0;
constexpr int kNoLengthLimit = 0;
constexpr int kImpulseOffset = 0;
constexpr int kLatencyAllowance = 1;
constexpr bool kKeepChannelsSeparate = true;
constexpr bool kNoSharedInputDetection = true;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

template <class T>
T* ResizeZeroed(plugfw::TypedBuffer<T>& buffer, int count) {
  T* data = buffer.Resize(count);
  if (data) std::memset(static_cast<void*>(data), 0, sizeof(T) * static_cast<size_t>(count));
  return data;
}

// Centre bin of the tilt: the centre frequency over the bin width of the h + 1 designed
// bins, truncated, at least 1.
int CentreBin(double centre, double sampleRate, int half) {
  const double position = centre / (sampleRate / 2.0 / half);
  if (!(position >= 1.0)) return 1;
  return static_cast<int>(std::min(position, 1073741824.0));
}

constexpr double kLn2 = 0.69314718055994530942;

// sin and cos of one angle in one call where the C library has it (same results).
void SineAndCosine(double angle, double& sine, double& cosine) {
#if defined(__GLIBC__) || defined(__MINGW32__)
  sincos(angle, &sine, &cosine);
#else
  sine = std::sin(angle);
  cosine = std::cos(angle);
#endif
}

}  // namespace

void RotateSamples(double* samples, int count, int shift) {
  if (!samples || count <= 0) return;
  const int move = static_cast<int>(((static_cast<long long>(shift) % count) + count) % count);
  if (move == 0) return;
  std::rotate(samples, samples + (count - move), samples + count);
}

int TiltFirFilter::LengthForQuality(int qualityIndex) {
  switch (qualityIndex) {
    case 0:
      return 256;
    case 1:
      return 512;
    case 2:
      return 1024;
    case 3:
      return 2048;
    case 4:
      return 4096;
    default:
      return 512;
  }
}

int TiltFirFilter::ChannelMapForMode(int channelMode) {
  switch (channelMode) {
    case 1:
    case 3:
      return kMapChannel0;
    case 2:
    case 4:
      return kMapChannel1;
    default:
      return kMapBoth;
  }
}

int TiltFirFilter::SetQuality(double sampleRate, int qualityIndex, int filterMode) {
  const int latency = Design(sampleRate, LengthForQuality(qualityIndex), filterMode != 0);
  if (latency >= 0) mQualityIndex = qualityIndex;
  return latency;
}

int TiltFirFilter::Design(double sampleRate, int n, bool minimumPhase) {
  if (!IsPowerOfTwo(n) || n < kMinLength || n > kMaxLength || !std::isfinite(sampleRate) || sampleRate <= 0.0) {
    return -1;
  }
  mSampleRate = sampleRate;
  mBlockPosition = 0;
  mLength = n;
  mDoubleLength = 2 * n;
  mHalfLength = n / 2;
  FreeBuffers();
  FftInit();
  if (!Allocate()) {
    FreeBuffers();
    return -1;
  }
  FillTables();
  mSlope = 0.0;
  mLinearPhase = !minimumPhase;

  for (int c = 0; c < kChannels; ++c) {
    mDesignImpulses[c].Get()[0] = 1.0;
    mCurrentImpulses[c].Get()[0] = 1.0;
    if (mLinearPhase) RotateSamples(mDesignImpulses[c].Get(), n, mHalfLength);
  }
  mImpulse.SetChannelCount(kChannels);
  if (mImpulse.SetLength(n) != n) {
    FreeBuffers();
    return -1;
  }
  for (int c = 0; c < kChannels; ++c) {
    std::memcpy(mImpulse.GetChannel(c), mDesignImpulses[c].Get(), sizeof(double) * static_cast<size_t>(n));
  }
  const int latency = mConvolver.SetImpulse(mImpulse, kMaxFftSize, 2 * mDoubleLength, kNoLengthLimit, kImpulseOffset,
                                            kLatencyAllowance, kKeepChannelsSeparate);
  mReady = true;
  return latency;
}

bool TiltFirFilter::Allocate() {
  const int n = mLength;
  const int half = n / 2;
  for (int c = 0; c < kChannels; ++c) {
    mBlockPointers[c] = ResizeZeroed(mBlockBuffers[c], n);
    if (!mBlockPointers[c] || !ResizeZeroed(mDesignImpulses[c], n) || !ResizeZeroed(mCurrentImpulses[c], n)) {
      return false;
    }
  }
  return ResizeZeroed(mInverseWork, half) && ResizeZeroed(mTiltGains, half + 1) && ResizeZeroed(mTiltLogs, half + 1) &&
         ResizeZeroed(mBinLog2, half + 1) && ResizeZeroed(mSlotBins, half) && ResizeZeroed(mLogMagnitudes, n) &&
         ResizeZeroed(mMinimumPhaseWork, half) && ResizeZeroed(mFoldWeights, n);
}

// The tables every block reads: log2 of each bin, the bin of each half-spectrum value, and
// the fold weights of the cepstrum (1 at 0 and N/2, 2 between, 0 above).
void TiltFirFilter::FillTables() {
  const int n = mLength;
  const int half = mHalfLength;
  double* binLog2 = mBinLog2.Get();
  for (int i = 0; i <= half; ++i) binLog2[i] = i == 0 ? 0.0 : std::log2(static_cast<double>(i));
  int32_t* bins = mSlotBins.Get();
  for (int s = 0; s < half; ++s) bins[s] = FftRealSlotBin(n, s);
  double* weights = mFoldWeights.Get();
  for (int i = 0; i < n; ++i) weights[i] = (i == 0 || i == half) ? 1.0 : (i < half ? 2.0 : 0.0);
}

void TiltFirFilter::FreeBuffers() {
  for (int c = 0; c < kChannels; ++c) {
    mBlockBuffers[c].Resize(0);
    mBlockPointers[c] = nullptr;
    mDesignImpulses[c].Resize(0);
    mCurrentImpulses[c].Resize(0);
  }
  mInverseWork.Resize(0);
  mTiltGains.Resize(0);
  mTiltLogs.Resize(0);
  mBinLog2.Resize(0);
  mSlotBins.Resize(0);
  mLogMagnitudes.Resize(0);
  mMinimumPhaseWork.Resize(0);
  mFoldWeights.Resize(0);
  mReady = false;
}

bool TiltFirFilter::SetSlope(double dbPerOctave) {
  if (!(std::fabs(dbPerOctave) <= kMaxSlope)) return false;
  mSlope = dbPerOctave;
  return true;
}

bool TiltFirFilter::SetCenterFrequency(double hz) {
  if (!std::isfinite(hz) || hz <= 0.0) return false;
  mCenterFrequency = hz;
  return true;
}

int TiltFirFilter::Latency() const { return LatencyInPhase(mLinearPhase); }

int TiltFirFilter::LatencyInPhase(bool linearPhase) const {
  if (!mReady) return 0;
  return mConvolver.Latency() + (linearPhase ? mHalfLength : 0);
}

void TiltFirFilter::ProcessBlock(const double* const* inputs, double* const* outputs, int n) {
  if (!mReady || n < 0 || !outputs || !outputs[0] || !outputs[1]) return;
  DesignImpulses();
  ConvolveBlock(inputs, outputs, n);
}

// Channels the map tilts take the tilt's impulse; the others a pure delay. With both
// tilted, both take the same impulse, designed once.
void TiltFirFilter::DesignImpulses() {
  if (!mReady) return;
  const bool tilted[kChannels] = {mChannelMap == kMapBoth || mChannelMap == kMapChannel0,
                                  mChannelMap == kMapBoth || mChannelMap == kMapChannel1};
  DesignTilt(tilted[0], tilted[1]);
  double* impulses[kChannels] = {mCurrentImpulses[0].Get(), mCurrentImpulses[1].Get()};
  for (int c = 0; c < kChannels; ++c) {
    if (!tilted[c]) {
      UnitPulse(impulses[c]);
    } else if (c > 0 && tilted[0]) {
      std::memcpy(impulses[c], impulses[0], sizeof(double) * static_cast<size_t>(mLength));
    } else {
      TiltedImpulse(impulses[c]);
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    std::memcpy(mImpulse.GetChannel(c), impulses[c], sizeof(double) * static_cast<size_t>(mLength));
  }
}

// Gain per bin along the slope, a factor 2^(slope / 6) per octave from the centre bin
// (the exponent capped at 0 with the limit, so the gain at 1), its natural logarithm for
// the minimum phase, and the average gain over both channels (untilted bins count 1).
void TiltFirFilter::DesignTilt(bool tilted0, bool tilted1) {
  const int h = mHalfLength;
  if (!tilted0 && !tilted1) {
    mAverageGain = 1.0;
    return;
  }
  const double logCentre = std::log2(static_cast<double>(CentreBin(mCenterFrequency, mSampleRate, h)));
  const double exponent = mSlope / 6.0;
  const double* binLog2 = mBinLog2.Get();
  double* gains = mTiltGains.Get();
  double* logs = mTiltLogs.Get();
  double gainSum = 0.0;
  for (int i = 0; i <= h; ++i) {
    double power = (binLog2[i] - logCentre) * exponent;
    if (mLimit) power = std::min(power, 0.0);
    const double gain = std::exp2(power);
    gains[i] = gain;
    logs[i] = power * kLn2;
    const double gain0 = tilted0 ? gain : 1.0;
    const double gain1 = tilted1 ? gain : 1.0;
    gainSum += (gain0 + gain1) / 2.0;
  }
  mAverageGain = gainSum / (h + 1);
}

// The impulse of an untilted channel: a unit pulse at the impulse's centre (N/2 in linear
// phase, 0 in minimum phase).
void TiltFirFilter::UnitPulse(double* impulse) const {
  std::memset(impulse, 0, sizeof(double) * static_cast<size_t>(mLength));
  impulse[mLinearPhase ? mHalfLength : 0] = 1.0;
}

void TiltFirFilter::TiltedImpulse(double* impulse) {
  FftComplex* spectrum = mInverseWork.Get();
  if (mLinearPhase) {
    LinearPhaseSpectrum(spectrum);
  } else {
    MinimumPhaseSpectrum(spectrum);
  }
  FftRealInverse(spectrum, impulse, mLength);
}

// The real gains scaled by 1/N, bin k times (-1)^k: the zero-phase impulse moved by N/2,
// so that it comes out centred in the block.
void TiltFirFilter::LinearPhaseSpectrum(FftComplex* spectrum) const {
  const int n = mLength;
  const int h = mHalfLength;
  const double scale = 1.0 / n;
  const double* gains = mTiltGains.Get();
  const int32_t* bins = mSlotBins.Get();
  spectrum[0] = {gains[0] * scale, gains[h] * scale};
  for (int s = 1; s < h; ++s) {
    const int bin = bins[s];
    spectrum[s] = {gains[bin < h ? bin : n - bin] * ((bin & 1) ? -scale : scale), 0.0};
  }
}

// Keeps each bin's gain and gives it the minimum phase of the tilt's magnitude response:
// the imaginary part of the folded cepstrum's spectrum.
void TiltFirFilter::MinimumPhaseSpectrum(FftComplex* spectrum) {
  const int n = mLength;
  const int h = mHalfLength;
  const double scale = 1.0 / n;
  const double* gains = mTiltGains.Get();
  const double* logs = mTiltLogs.Get();
  double* logMagnitudes = mLogMagnitudes.Get();
  for (int i = 0; i <= h; ++i) logMagnitudes[i] = logs[i];
  for (int i = 1; i < h; ++i) logMagnitudes[n - i] = logs[i];
  FoldedCepstrumSpectrum(mFoldWeights.Get());
  const FftComplex* logSpectrum = mMinimumPhaseWork.Get();
  const int32_t* bins = mSlotBins.Get();
  spectrum[0] = {gains[0] * scale, gains[h] * scale};
  for (int s = 1; s < h; ++s) {
    const int bin = bins[s];
    const double gain = gains[bin < h ? bin : n - bin];
    double sine, cosine;
    SineAndCosine(logSpectrum[s].im, sine, cosine);
    spectrum[s] = {(gain * cosine) * scale, (gain * sine) * scale};
  }
}

// From the N log magnitudes in mLogMagnitudes (a real filter's: bins k and N - k alike) to
// the half spectrum of the folded cepstrum in mMinimumPhaseWork: its imaginary parts are
// the minimum phase, its real parts the log magnitudes except for the cepstrum's value at
// N/2, which the caller adds when it needs them (FftRealForwardPadded leaves it out).
// Returns that value. The cepstrum of an even signal is real: only real parts are folded.
double TiltFirFilter::FoldedCepstrumSpectrum(const double* weights) {
  const int n = mLength;
  const int h = mHalfLength;
  const double scale = 1.0 / n;
  double* samples = mLogMagnitudes.Get();
  FftComplex* spectrum = mMinimumPhaseWork.Get();
  const int32_t* bins = mSlotBins.Get();
  FftRealForward(samples, spectrum, n);
  samples[0] = (spectrum[0].re * weights[0]) * scale;
  const double middle = (spectrum[0].im * weights[h]) * scale;
  for (int s = 1; s < h; ++s) {
    const int bin = bins[s];
    const int j = bin < h ? bin : n - bin;
    samples[j] = (spectrum[s].re * weights[j]) * scale;
  }
  // Values above N/2 have weight 0: the second half is zero but for the middle value.
  FftRealForwardPadded(samples, spectrum, n);
  return middle;
}

void TiltFirFilter::MinimumPhase(FftComplex* values, int n, double* weights) {
  if (!values || !weights || n != mLength || !mReady) return;
  const int h = mHalfLength;
  for (int i = 0; i < n; ++i) weights[i] = (i == 0 || i == h) ? 1.0 : (i < h ? 2.0 : 0.0);
  double* logMagnitudes = mLogMagnitudes.Get();
  for (int i = 0; i < n; ++i) logMagnitudes[i] = values[i].re;
  const double middle = FoldedCepstrumSpectrum(weights);
  // The middle value of the cepstrum adds (-1)^k to bin k. The result is the conjugate
  // of the spectrum: bin k of the half spectrum gives bins k and n - k.
  const FftComplex* spectrum = mMinimumPhaseWork.Get();
  const int32_t* bins = mSlotBins.Get();
  values[0] = {spectrum[0].re + middle, 0.0};
  values[h] = {spectrum[0].im + middle, 0.0};
  for (int s = 1; s < h; ++s) {
    const int bin = bins[s];
    const double re = spectrum[s].re + ((bin & 1) ? -middle : middle);
    values[bin] = {re, -spectrum[s].im};
    values[n - bin] = {re, spectrum[s].im};
  }
}

void TiltFirFilter::ConvolveBlock(const double* const* inputs, double* const* outputs, int n) {
  if (!mReady || n < 0 || !outputs || !outputs[0] || !outputs[1]) return;
  mConvolver.UpdateImpulse(mImpulse, kMaxFftSize, 2 * mDoubleLength, kNoLengthLimit, kImpulseOffset, kLatencyAllowance,
                           kKeepChannelsSeparate);
  mConvolver.AddInput(inputs, n, kChannels);
  const int ready = std::min(mConvolver.Available(n, kNoSharedInputDetection), n);
  const int shortfall = n - std::max(ready, 0);
  const double* const* results = mConvolver.OutputChannels();
  for (int c = 0; c < kChannels; ++c) {
    std::fill(outputs[c], outputs[c] + shortfall, 0.0);
    if (ready <= 0) continue;
    if (results[c]) {
      std::memmove(outputs[c] + shortfall, results[c], sizeof(double) * static_cast<size_t>(ready));
    } else {
      std::fill(outputs[c] + shortfall, outputs[c] + n, 0.0);
    }
  }
  if (ready > 0) mConvolver.Consume(ready);
}
