// The block signal chain, and its reset when the sample rate or block size changes.
#include <algorithm>
#include <cmath>

#include "plugin/OmbrelV2nogpu.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr double kClipThreshold = 0.99;
constexpr double kSilentGainDb = -144.0;

// One sample through a dry delay line; a line of length 0 passes it undelayed.
template <typename Line>
inline double DelaySample(Line& line, double x) {
  if (line.length <= 0) return x;
  double* cell = line.buffer.get() + line.position;
  const double delayed = *cell;
  *cell = x;
  if (++line.position >= line.length) line.position = 0;
  return delayed;
}

// What the monitor hears of a pair.
inline void ApplyMonitorMode(int mode, double& left, double& right) {
  switch (mode) {
    case OmbrelV2nogpu::kLeft: right = 0.0; break;
    case OmbrelV2nogpu::kRight: left = 0.0; break;
    case OmbrelV2nogpu::kMid: left = right = (left + right) * 0.5; break;
    case OmbrelV2nogpu::kSide:
      left = (left - right) * 0.5;
      right = -left;
      break;
    default: break;
  }
}

// Which part of the pair the filter acts on.
inline void ApplyChannelMode(int mode, double dryLeft, double dryRight, double& left, double& right) {
  switch (mode) {
    case OmbrelV2nogpu::kLeft: right = dryRight; break;
    case OmbrelV2nogpu::kRight: left = dryLeft; break;
    case OmbrelV2nogpu::kMid:
    case OmbrelV2nogpu::kSide: {
      const double mid = left;
      const double side = right;
      left = mid + side;
      right = mid - side;
      break;
    }
    default: break;
  }
}

inline double Clamp(double x, double limit) { return std::min(std::max(x, -limit), limit); }

}  // namespace

// ---- Reset ----

void OmbrelV2nogpu::OnReset() {
  plugfw::MutexLock lock(&mBlockLock);
  mNoBlockSinceReset = true;
  // Nothing to rebuild; a changed latency the host is still to hear of is held all the same.
  if (GetSampleRate() == mSampleRate && GetBlockSize() == mBlockSize) return HoldWantedLatency();
  mSampleRate = GetSampleRate();
  mBlockSize = GetBlockSize();
  ReinitDsp();
}

// ---- Blocks ----

double OmbrelV2nogpu::MixTarget() const {
  return mBypass.load(kRelaxed) == 1 ? 0.0 : mMix.load(kRelaxed) / 100.0;
}

void OmbrelV2nogpu::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  plugfw::MutexLock lock(&mBlockLock);
  if (GetHostId() == kProtoolsHostId) {
    const int wanted = mPluginDelay.load(std::memory_order_acquire);
    if (wanted != GetLatency()) SetLatency(wanted);
  }
  const int nIn = CountConnectedChannels(plugfw::kInputDirection);
  const int nOut = CountConnectedChannels(plugfw::kOutputDirection);
  ProcessAudio(inputs, outputs, nFrames, nIn, nOut);
  if (nFrames > 0) {
    mNoBlockSinceReset = false;
    mMixSettledSinceRestore.store(false, kRelaxed);
  }

  if (nFrames <= 0 || mRefreshIntervalSamples <= 0) return;
  mRefreshCounter += nFrames;
  if (mRefreshCounter >= mRefreshIntervalSamples) {
    mRefreshCounter %= mRefreshIntervalSamples;
    mRefreshFlag.store(true, kRelaxed);
  }
}

// Every sample is read before the output sample at its position is written, so the host
// may hand the same buffers for input and output.
void OmbrelV2nogpu::ProcessAudio(double** inputs, double** outputs, int nFrames, int nIn, int nOut) {
  // Without a connected channel there is nothing to hear.
  if (!inputs || !outputs || nFrames <= 0 || std::max(nIn, nOut) == 0) return;
  const double* inLeft = inputs[0];
  const double* inRight = nIn == 2 ? inputs[1] : inputs[0];
  double* outLeft = outputs[0];
  double* outRight = nOut == 2 ? outputs[1] : outputs[0];
  const bool stereo = nIn != 1 && nOut != 1;

  const int filterMode = mFilterMode.load(kRelaxed);
  const int channelMode = mChannelMode.load(kRelaxed);
  const int monitorMode = mMonitorMode.load(kRelaxed);
  const bool midSide = channelMode == kMid || channelMode == kSide;
  const bool firPath = filterMode != kModeZeroDelay;
  const int firChannels = std::max(nIn, nOut);
  const bool firRuns = firPath && mFir && mFir->IsReady() && firChannels <= 2;
  const bool firOneChannel = firChannels == 1;
  const bool unitGain = firPath && mUnitGain.load(kRelaxed) != 0;
  const bool protect = mClipProtection.load(kRelaxed) != 0;
  const double mixTarget = MixTarget();
  const double gainDb = mGain.load(kRelaxed);
  const double gain = gainDb > kSilentGainDb ? std::exp(gainDb * std::log(10.0) / 20.0) : 0.0;
  const double mixCoefficient = mMixCoefficient;
  const double attack = mClipAttack;
  const double release = mClipRelease;
  double mix = mMixState;
  double clipLevel = mClipLevel.load(kRelaxed);
  // A non-finite sample in an earlier block must not silence the IIR path for good.
  if (!firPath) {
    for (MultiModeFilter& filter : mIir) filter.ResetIfNotFinite();
  }

  for (int i = 0; i < nFrames; ++i) {
    const double dryLeftIn = inLeft[i];
    const double dryRightIn = inRight[i];
    // The side of a channel copied to both sides is silence.
    double filterLeft = dryLeftIn;
    double filterRight = dryRightIn;
    if (midSide) {
      filterLeft = (dryLeftIn + dryRightIn) * 0.5;
      filterRight = (dryLeftIn - dryRightIn) * 0.5;
    }

    double wetLeft = 0.0;
    double wetRight = 0.0;
    double dryLeft = dryLeftIn;
    double dryRight = dryRightIn;
    if (firPath) {
      if (firRuns) {
        double block0 = 0.0;
        double block1 = 0.0;
        mFir->ExchangeSample(filterLeft, firOneChannel ? 0.0 : filterRight, block0, block1);
        wetLeft = block0;
        // One channel: the right wet value is the left one, except for the side signal,
        // which the filter's second channel carries.
        wetRight = firOneChannel && !midSide ? block0 : block1;
      }
      dryLeft = DelaySample(mDryDelay[0], dryLeftIn);
      dryRight = DelaySample(mDryDelay[1], dryRightIn);
    } else {
      wetLeft = mIir[0].ProcessSample(filterLeft);
      wetRight = mIir[1].ProcessSample(filterRight);
    }

    ApplyChannelMode(channelMode, dryLeft, dryRight, wetLeft, wetRight);
    if (unitGain) {
      const double averageGain = mFir->GetAverageGain();
      if (averageGain > 0.0) {
        wetLeft /= averageGain;
        wetRight /= averageGain;
      }
    }
    ApplyMonitorMode(monitorMode, wetLeft, wetRight);
    ApplyMonitorMode(monitorMode, dryLeft, dryRight);

    mix = (mix - mixTarget) * mixCoefficient + mixTarget;
    double left = ((1.0 - mix) * dryLeft + mix * wetLeft) * gain;
    double right = ((1.0 - mix) * dryRight + mix * wetRight) * gain;

    const double clip = std::fabs(left) > kClipThreshold || std::fabs(right) > kClipThreshold ? 1.0 : 0.0;
    clipLevel = clip + (clipLevel - clip) * (clip > clipLevel ? attack : release);
    if (protect) {
      left = Clamp(left, kClipThreshold);
      right = Clamp(right, kClipThreshold);
    }
    outLeft[i] = left;
    if (stereo) outRight[i] = right;
  }
  mMixState = mix;
  mClipLevel.store(clipLevel, kRelaxed);
}
