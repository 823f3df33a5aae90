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

// |value|; the designed spectra are real, whose magnitude needs no square root.
double Magnitude(const FftComplex& value) {
  return value.im == 0.0 ? std::fabs(value.re) : std::hypot(value.re, value.im);
}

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
  for (int c = 0; c < kChannels; ++c) {
    mBlockPointers[c] = ResizeZeroed(mBlockBuffers[c], n);
    if (!mBlockPointers[c] || !ResizeZeroed(mInverseWork[c], n) || !ResizeZeroed(mSpectra[c], n) ||
        !ResizeZeroed(mLogMagnitudes[c], n) || !ResizeZeroed(mDesignImpulses[c], n) ||
        !ResizeZeroed(mCurrentImpulses[c], n)) {
      return false;
    }
  }
  return ResizeZeroed(mMinimumPhaseWork, n) && ResizeZeroed(mFoldWeights, n);
}

void TiltFirFilter::FreeBuffers() {
  for (int c = 0; c < kChannels; ++c) {
    mBlockBuffers[c].Resize(0);
    mBlockPointers[c] = nullptr;
    mInverseWork[c].Resize(0);
    mSpectra[c].Resize(0);
    mLogMagnitudes[c].Resize(0);
    mDesignImpulses[c].Resize(0);
    mCurrentImpulses[c].Resize(0);
  }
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

void TiltFirFilter::DesignImpulses() {
  if (!mReady) return;
  DesignSpectra();
  if (!mLinearPhase) {
    for (int c = 0; c < kChannels; ++c) MakeMinimumPhase(c);
  }
  SpectraToImpulses();
}

// Gain per bin along the slope (a factor 2^(slope / 6) per octave from the centre bin),
// as a real, symmetric spectrum per channel.
void TiltFirFilter::DesignSpectra() {
  const int h = mHalfLength;
  const double logCentre = std::log2(static_cast<double>(CentreBin(mCenterFrequency, mSampleRate, h)));
  const double exponent = mSlope / 6.0;
  FftComplex* spectra[kChannels] = {mSpectra[0].Get(), mSpectra[1].Get()};
  double gainSum = 0.0;
  for (int i = 0; i <= h; ++i) {
    const double logBin = i == 0 ? 0.0 : std::log2(static_cast<double>(i));
    double gain = std::pow(2.0, (logBin - logCentre) * exponent);
    if (mLimit) gain = std::min(gain, 1.0);
    const double gain0 = (mChannelMap == kMapBoth || mChannelMap == kMapChannel0) ? gain : 1.0;
    const double gain1 = (mChannelMap == kMapBoth || mChannelMap == kMapChannel1) ? gain : 1.0;
    gainSum += (gain0 + gain1) / 2.0;
    const double gains[kChannels] = {gain0, gain1};
    for (int c = 0; c < kChannels; ++c) {
      spectra[c][i] = {gains[c], 0.0};
      if (i > 0 && i < h) spectra[c][mLength - i] = {gains[c], 0.0};
    }
  }
  mAverageGain = gainSum / (h + 1);
}

// Keeps each bin's magnitude and gives it the minimum phase of that magnitude response.
void TiltFirFilter::MakeMinimumPhase(int channel) {
  FftComplex* spectrum = mSpectra[channel].Get();
  FftComplex* logMagnitude = mLogMagnitudes[channel].Get();
  const int n = mLength;
  for (int i = 0; i < n; ++i) {
    const double magnitude = Magnitude(spectrum[i]);
    // The designed spectrum is symmetric: a bin above the middle usually repeats the
    // magnitude of its mirror, whose logarithm is known already.
    const bool mirrored = i > n / 2 && magnitude == Magnitude(spectrum[n - i]);
    logMagnitude[i] = {mirrored ? logMagnitude[n - i].re : std::log(magnitude), 0.0};
  }
  MinimumPhase(logMagnitude, n, mFoldWeights.Get());
  for (int i = 0; i < n; ++i) {
    const double magnitude = Magnitude(spectrum[i]);
    double sine, cosine;
    SineAndCosine(-logMagnitude[i].im, sine, cosine);
    spectrum[i] = {magnitude * cosine, magnitude * sine};
  }
}

void TiltFirFilter::MinimumPhase(FftComplex* values, int n, double* weights) {
  if (!values || !weights || n != mLength || !mReady) return;
  FftComplex* work = mMinimumPhaseWork.Get();
  const int32_t* order = FftPermuteTable(n);
  std::memcpy(work, values, sizeof(FftComplex) * static_cast<size_t>(n));
  FftTransform(work, n, 0);
  // Fold the cepstrum onto its causal half: cepstrum value j (at position order[j] of the
  // transform) times its weight, scaled by 1/n and put back at the same position for the
  // inverse transform, in one pass.
  const int half = n / 2;
  for (int i = 0; i < n; ++i) weights[i] = (i == 0 || i == half) ? 1.0 : (i < half ? 2.0 : 0.0);
  const double scale = 1.0 / n;
  for (int j = 0; j < n; ++j) {
    const FftComplex c = work[order[j]];
    values[order[j]] = {(c.re * weights[j]) * scale, (c.im * weights[j]) * scale};
  }
  FftTransform(values, n, 1);
}

void TiltFirFilter::SpectraToImpulses() {
  const int32_t* order = FftPermuteTable(mLength);
  const double scale = 1.0 / mLength;
  for (int c = 0; c < kChannels; ++c) {
    const FftComplex* spectrum = mSpectra[c].Get();
    FftComplex* work = mInverseWork[c].Get();
    for (int i = 0; i < mLength; ++i) work[order[i]] = {spectrum[i].re * scale, spectrum[i].im * scale};
    FftTransform(work, mLength, 1);
    double* impulse = mCurrentImpulses[c].Get();
    for (int t = 0; t < mLength; ++t) impulse[t] = work[t].re;
    // The zero-phase impulse sits around sample 0; centre it in the block.
    if (mLinearPhase) RotateSamples(impulse, mLength, mHalfLength);
    std::memcpy(mImpulse.GetChannel(c), impulse, sizeof(double) * static_cast<size_t>(mLength));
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
