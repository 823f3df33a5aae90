// The signal chain's set-up: coefficients for the sample rate, the IIR and FIR filters'
// configuration, the dry delay, and the latency they give and its reports to the host.
// The block chain (OmbrelV2nogpuProcess.cpp) and the reactions (OmbrelV2nogpuReactions.cpp)
// both call into this file; it calls neither of them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "plugin/OmbrelV2nogpu.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr double kIirGainPerTilt = 2.5;
constexpr double kIirQ = 0.7;

}  // namespace

// ---- Set-up ----

void OmbrelV2nogpu::ComputeCoefficients(double sampleRate) {
  mDbPerNeper = 20.0 / std::log(10.0);
  mClipAttack = std::pow(10.0, -1.0 / (0.001 * sampleRate));
  mClipRelease = std::pow(10.0, -1.0 / (0.5 * sampleRate));
  mRefreshIntervalSamples = static_cast<int>(std::trunc(mRefreshIntervalMs * 0.001 * sampleRate));
  mRefreshCounter = 0;
  mSamplesPerMs = sampleRate / 1000.0;
  mMixCoefficient = std::pow(10.0, -1.0 / (0.05 * sampleRate));
}

void OmbrelV2nogpu::InitDsp() {
  ComputeCoefficients(mSampleRate);
  mTiltLow = -6.0;
  mTiltHigh = 6.0;
  mTilt.store(0.0, kRelaxed);
  ConfigureIirFilters(true);

  mFir = std::make_unique<TiltFirFilter>();
  mFir->SetQuality(mSampleRate, mQuality.load(kRelaxed), mFilterMode.load(kRelaxed));
  ConfigureFirFilter();

  for (DryDelayLine& line : mDryDelay) {
    line.buffer = std::make_unique<double[]>(kDryDelayCapacity);
    line.capacity = kDryDelayCapacity;
    line.length = 0;
    line.position = 0;
  }
  const int latency = CurrentLatency();
  SetDryDelayLengths(latency);
  mPluginDelay.store(latency, std::memory_order_release);
  // The host's bypass delay never moves while blocks run: room for the longest latency.
  const int longest = TiltFirFilter::LengthForQuality(kHighestQuality);
  ReserveLatency(longest + longest / 2);
}

void OmbrelV2nogpu::ReinitDsp() {
  ComputeCoefficients(mSampleRate);
  ConfigureIirFilters(true);
  mFir->SetQuality(mSampleRate, mQuality.load(kRelaxed), mFilterMode.load(kRelaxed));
  ConfigureFirFilter();
  const int latency = CurrentLatency();
  SetDryDelayLengths(latency);
  mPluginDelay.store(latency, std::memory_order_release);
  HoldWantedLatency();
}

// A reset comes inside a host's call (a processing set-up, processing stopped): the latency
// is held at once, so a host reading it afterwards reads the one in effect. The hosts not told
// at once (HostHearsLatencyAtOnce) hear of it at their next idle call, when they have not
// read it by then.
void OmbrelV2nogpu::HoldWantedLatency() {
  const int latency = mPluginDelay.load(std::memory_order_acquire);
  if (latency != GetLatency()) ReportLatency(latency);
}

// ---- Filters and latency ----

void OmbrelV2nogpu::ConfigureIirFilters(bool reset) {
  const double gainDb = mTilt.load(kRelaxed) * kIirGainPerTilt;
  for (MultiModeFilter& filter : mIir) {
    if (reset) {
      filter.ClearSelection();
      filter.Reset();
    }
    filter.Configure(MultiModeFilter::kTiltType, mCenterFrequency.load(kRelaxed), gainDb, kIirQ, 0,
                     mSampleRate, false, false);
  }
}

void OmbrelV2nogpu::ConfigureFirFilter() {
  mFir->SetSlope(mTilt.load(kRelaxed));
  mFir->SetCenterFrequency(mCenterFrequency.load(kRelaxed));
  mFir->SetLimitSpectrum(mLimitSpectrum.load(kRelaxed) != 0);
  mFir->SetChannelMap(TiltFirFilter::ChannelMapForMode(mChannelMode.load(kRelaxed)));
}

// A line whose length changes restarts from silence at position 0, so the position never
// lies beyond the new length and no sample of an older length comes back.
void OmbrelV2nogpu::SetDryDelayLengths(int latency) {
  for (DryDelayLine& line : mDryDelay) {
    const int length = std::min(line.capacity, std::max(latency, 0));
    if (length == line.length) continue;
    line.length = length;
    line.position = 0;
    if (line.buffer) std::fill(line.buffer.get(), line.buffer.get() + line.capacity, 0.0);
  }
}

void OmbrelV2nogpu::Redesign() {
  ConfigureIirFilters(false);
  ConfigureFirFilter();
  SetDryDelayLengths(CurrentLatency());
}

int OmbrelV2nogpu::CurrentLatency() const {
  if (mFilterMode.load(kRelaxed) == kModeZeroDelay || !mFir) return 0;
  return mFir->Latency();
}

bool OmbrelV2nogpu::ReportsLatencyAtOnce() const {
  switch (GetHostId()) {
    case 7:
    case 21:
    case 22:
    case 26:
    case 38:
    case 45:
      return true;
    case 9:
      return mHostVersion == 0;
    default:
      return false;
  }
}

// The hosts of the parameter reactions, and the one whose blocks carry the latency: every
// other host is told from its next idle call, outside its own calls, where it may hold
// locks that its restart takes again.
bool OmbrelV2nogpu::HostHearsLatencyAtOnce() const {
  return ReportsLatencyAtOnce() || GetHostId() == kProtoolsHostId;
}

// The processor's latency, and with it the bypass delay, changes only while no block runs.
// It is the latency in effect for every host that reads it (a host may read it at any time
// from its set-up on). Setting it calls no host: the wrapper tells a host told at once when
// the call that changed it has left this lock, and the others at their next idle call.
void OmbrelV2nogpu::LatencyStep() {
  plugfw::MutexLock lock(&mBlockLock);
  const int latency = CurrentLatency();
  mPluginDelay.store(latency, std::memory_order_release);
  if (HoldsLatencyAtOnce() && latency != GetLatency()) SetLatency(latency);
}

// The wrapper has looked for its host, before the host can read the latency: from here on
// the latency it reads is the one in effect. The host whose blocks carry the latency learns
// it at its next block, as before.
void OmbrelV2nogpu::OnHostIdentified() {
  mHoldsLatencyAtOnce.store(GetHostId() != kProtoolsHostId, std::memory_order_release);
  ReportPendingLatency();
}

void OmbrelV2nogpu::ReportLatency(int samples) {
  if (GetHostId() == plugfw::kHostNotIdentified) return;
  plugfw::MutexLock lock(&mBlockLock);
  SetLatency(samples);
}
