/*
 * Filters one channel sample by sample with a selectable type, built either from a chain of
 * BiquadStage sections or from one or two Butterworth objects of the Dsp library. Configure checks
 * and stores the targets, and DesignKind turns them into coefficients and picks the path through
 * mProcessingMode. ProcessSample follows that path and, while smoothed settings are still moving,
 * calls DesignKind again first. Reset clears the signal history but not the coefficients and
 * starts a fade-in, so it also serves changes of type or order and recovery from non-finite
 * samples.
 */
#include "plugin/filters/MultiModeFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "dsp/FilterDesign.h"
#include "plugin/filters/SignalToolkit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinFrequency = 10.0;
// Keeps the top frequency 1% below Nyquist, which is 23760 Hz at 48 kHz.
constexpr double kUpperFrequencyFactor = 0.5 * 0.99;
// The fade length, one second of samples, must fit an int.
constexpr double kMaxSampleRate = 2147483647.0;

namespace Bw = Dsp::Butterworth::Design;

template <class Design>
std::unique_ptr<Dsp::Filter> MakeDesignObject() {
  // A failed allocation gives a null pointer instead of an exception, which is why each use of a
  // design object tests it first.
  return std::unique_ptr<Dsp::Filter>(new (std::nothrow) Dsp::FilterDesign<Design, 1, Dsp::DirectFormII>());
}

// Called once per half of mDesignObjects, so that two designs in series each keep their own filter
// state. Indices into the second half are offset by kSecondSet.
void MakeDesignSet(std::unique_ptr<Dsp::Filter>* set) {
  set[MultiModeFilter::kBandShelf] = MakeDesignObject<Bw::BandShelf1<16>>();
  set[MultiModeFilter::kHighPass] = MakeDesignObject<Bw::HighPass<16>>();
  set[MultiModeFilter::kLowPass] = MakeDesignObject<Bw::LowPass<16>>();
  set[MultiModeFilter::kHighShelf] = MakeDesignObject<Bw::HighShelf<16>>();
  set[MultiModeFilter::kLowShelf] = MakeDesignObject<Bw::LowShelf<16>>();
  set[MultiModeFilter::kBandPass] = MakeDesignObject<Bw::BandPass1<16>>();
  set[MultiModeFilter::kBandStop] = MakeDesignObject<Bw::BandStop1<16>>();
}

// An unknown type falls back to 0, the matched peak.
int ValidType(int type) { return type < 0 || type >= MultiModeFilter::kTypeCount ? 0 : type; }

// Fixed shelf frequencies stay below the Nyquist frequency at any rate, where the
// shelves keep their poles inside the unit circle.
double BelowNyquist(double frequency, double sampleRate) {
  return std::min(frequency, sampleRate * kUpperFrequencyFactor);
}

// The slots after the frequency depend on the design: the shelves take their gain in the fourth,
// while the band shelf takes a width derived from q there and its gain in the fifth.
Dsp::Params MakeParams(double sampleRate, int order, double frequency, double fourth = 0.0, double fifth = 0.0) {
  Dsp::Params p;
  p[0] = sampleRate;
  p[1] = order;
  p[2] = frequency;
  p[3] = fourth;
  p[4] = fifth;
  return p;
}

}  // namespace

MultiModeFilter::MultiModeFilter() {
  mSampleBuffer = AllocChannelBuffers(1, 1);
  MakeDesignSet(mDesignObjects);
  MakeDesignSet(mDesignObjects + kSecondSet);
  Reset();
}

MultiModeFilter::~MultiModeFilter() { FreeChannelBuffers(mSampleBuffer, 1); }

bool MultiModeFilter::Configure(int type, double frequency, double gainDb, double q, int orderIndex, double sampleRate,
                                bool noCompensation, bool smoothing) {
  // Rejected settings return before any member changes, so the previous design keeps running. The
  // negated comparison also catches a NaN rate, and a rate of at least 1 keeps mFadeLength, a
  // divisor in ApplyFade, above zero.
  if (!std::isfinite(frequency) || !std::isfinite(gainDb) || !std::isfinite(q) || !(sampleRate >= 1.0) ||
      sampleRate > kMaxSampleRate || orderIndex < 0) {
    return false;
  }
  type = ValidType(type);
  mFadeLength = static_cast<int>(sampleRate);
  const double upper = sampleRate * kUpperFrequencyFactor;
  // Compares with the previous type and order, so it has to run before they are overwritten below.
  // A new type or order puts the stages to a different use, so old history is dropped and the
  // output fades in; changes of frequency, gain or Q keep the history and do not fade.
  if (type != mType) Reset();
  if (orderIndex != mOrderIndex) Reset();

  mTargetGain = gainDb;
  mTargetQ = q;
  mSampleRate = sampleRate;
  mType = type;
  mOrderIndex = orderIndex;
  mCompensationEnabled = false;
  mSmoothing = smoothing;
  // The lower limit is applied last and wins at very low rates, where upper drops below 10 Hz.
  mTargetFrequency = std::max(std::min(frequency, upper), kMinFrequency);

  // Lowers mTargetGain, so it has to run before the gain is read for the design or the smoother.
  if (type == 0 && !noCompensation) DesignCompensation();

  double f = mTargetFrequency, g = mTargetGain, qs = mTargetQ;
  // These types go to the library objects and jump straight to their targets. With mSmoothing off,
  // ProcessSample does not redesign them either.
  if (type >= 9 && type <= 15) {
    mSmoothing = false;
  } else if (mSmoothing) {
    // Raised to the number of samples in the smoothing time, this pole gives exp(-2 * pi), about
    // 0.002. For 100 ms at 48 kHz that is 4800 samples and a pole of about 0.9987.
    const double pole = std::exp(-2.0 * kPi / (mSmoothingTimeMs * 0.001 * sampleRate));
    mFrequencySmoother.SetPole(pole);
    mGainSmoother.SetPole(pole);
    mQSmoother.SetPole(pole);
    f = mFrequencySmoother.Next(mTargetFrequency);
    g = mGainSmoother.Next(mTargetGain);
    qs = mQSmoother.Next(mTargetQ);
  }
  DesignKind(mType, f, g, qs, mOrderIndex, mSampleRate);
  return true;
}

// Evens out the matched peak's cramping near the Nyquist frequency: half the difference
// between the design at four times the rate and at the rate moves into a high shelf.
void MultiModeFilter::DesignCompensation() {
  const double upper = mSampleRate * kUpperFrequencyFactor;
  BiquadStage atRate;
  BiquadStage atFourTimes;
  atRate.Design(kBiquadMatchedPeaking, mTargetFrequency, mTargetGain, mTargetQ, mSampleRate);
  atFourTimes.Design(kBiquadMatchedPeaking, mTargetFrequency, mTargetGain, mTargetQ, 4.0 * mSampleRate);
  // The negative frequency makes each stage save its fresh coefficients before evaluating them; a
  // positive one would read an empty copy.
  const double difference =
      (atFourTimes.MagnitudeDb(-upper, 4.0 * mSampleRate) - atRate.MagnitudeDb(-upper, mSampleRate)) / 2.0;
  // A shelf passes its own frequency at half its gain in dB. If the two designs differ by 2 dB,
  // difference is 1: the peak drops by 1 dB, the shelf gives 1 dB back at the target frequency and
  // rises to 2 dB above it, so the requested peak gain is kept.
  mTargetGain -= difference;
  mCompensation.Design(kBiquadHighShelf, mTargetFrequency, 2.0 * difference, 0.3, mSampleRate);
  mCompensationEnabled = true;
}

void MultiModeFilter::DesignKind(int type, double frequency, double gainDb, double q, int orderIndex,
                                 double sampleRate) {
  type = ValidType(type);
  mFirstKind = mSecondKind = mThirdKind = mFourthKind = 0;
  mStageCount = orderIndex;
  mOutputGainDb = 0.0;
  // orderIndex counts from 0, so an odd index means an even order, which needs no first-order
  // section. For types 1 and 2, index 2 is order 3, one second-order stage plus the first-order
  // one; index 3 is order 4, two stages and no first-order one.
  mSkipFirstOrder = (orderIndex % 2) != 0;
  mOutputGain = 1.0;
  mProcessingMode = 0;
  const int order = orderIndex + 1;

  switch (type) {
    case 0:
      mFirstKind = kBiquadMatchedPeaking;
      mStageCount = 0;
      break;
    case 1:
      mFirstKind = kBiquadMatchedHighPass;
      mSecondKind = kBiquadFirstOrderHighPass;
      mStageCount = order / 2;
      break;
    case 2:
      mFirstKind = kBiquadMatchedLowPass;
      mSecondKind = kBiquadFirstOrderLowPassDoubleRate;
      mStageCount = order / 2;
      break;
    case 3:
      mFirstKind = kBiquadLowShelf;
      break;
    case 4:
      mFirstKind = kBiquadHighShelf;
      break;
    case 5:
      mFirstKind = kBiquadHighShelf;
      mSecondKind = kBiquadLowShelf;
      break;
    case kTiltType:
      DesignTilt(frequency, gainDb, sampleRate);
      return;
    case 7:
      mFirstKind = kBiquadMatchedBandPass;
      mStageCount = order;
      break;
    case 8:
      mFirstKind = kBiquadNyquistNotch;
      mStageCount = order;
      break;
    case 16:
      mFirstKind = kBiquadGain;
      break;
    default:
      DesignObjects(type, frequency, gainDb, q, orderIndex, sampleRate);
      return;
  }

  mStages[0].Design(mFirstKind, frequency, gainDb, q, sampleRate);
  // The coefficients are computed once and copied. Each stage keeps its own history, so a redesign
  // between samples does not interrupt the signal.
  for (int i = 1; i < 8; ++i) BiquadStage::CopyDesign(mStages[i], mStages[0]);
  // Has to follow the copy loop, which would overwrite it. The opposite gains tilt the spectrum,
  // up above the frequency and down below it.
  if (type == 5) mStages[1].Design(kBiquadLowShelf, frequency, -gainDb, q, sampleRate);
  if (type == 7 || type == 8) {
    for (int i = 8; i < kStageCount; ++i) BiquadStage::CopyDesign(mStages[i], mStages[0]);
  }
  if (type == 1 || type == 2) mFirstOrder.Design(mSecondKind, frequency, gainDb, q, sampleRate);
}

void MultiModeFilter::DesignTilt(double frequency, double gainDb, double sampleRate) {
  mFirstKind = kBiquadHighShelf;
  mSecondKind = kBiquadLowShelf;
  mThirdKind = kBiquadLowShelf;
  mFourthKind = kBiquadHighShelf;
  double topGain = 0.85 * gainDb;
  double topQ = 0.55;
  if (sampleRate <= 44100.0) {
    topGain = 0.75 * gainDb;
    topQ = 0.46;
  } else if (sampleRate <= 48000.0) {
    topGain = 0.8 * gainDb;
    topQ = 0.48;
  }
  // The shelves stay at fixed frequencies and only their gains follow gainDb. The limit matters at
  // low rates: at 16 kHz the 10500 Hz shelf moves to 7920 Hz.
  mStages[0].Design(mFirstKind, BelowNyquist(1000.0, sampleRate), gainDb, 0.36, sampleRate);
  mStages[1].Design(mSecondKind, BelowNyquist(1000.0, sampleRate), -gainDb, 0.36, sampleRate);
  mStages[2].Design(mThirdKind, BelowNyquist(33.0, sampleRate), -2.0 * gainDb, 0.38, sampleRate);
  mStages[3].Design(mFourthKind, BelowNyquist(10500.0, sampleRate), topGain, topQ, sampleRate);
  // The frequency setting acts only through this overall gain, which is 0 dB at 1000 Hz. At 100 Hz
  // and 6 dB it is 1 * 4 / 3 * 6 = 8 dB, a factor of about 2.51.
  mOutputGainDb = (std::log10(1000.0) - std::log10(frequency)) * 4.0 / 3.0 * gainDb;
  mOutputGain = GainFromDb(mOutputGainDb);
}

void MultiModeFilter::DesignObjects(int type, double frequency, double gainDb, double q, int orderIndex,
                                    double sampleRate) {
  const int order = orderIndex + 1;
  mProcessingMode = 1;
  // Types 10 and 11 use this band shelf as their second pass; type 14 replaces it with a high
  // shelf below.
  mSecondDesignIndex = kSecondSet + kBandShelf;
  Dsp::Params first;
  switch (type) {
    case 9:
      mFirstDesignIndex = kBandShelf;
      first = MakeParams(sampleRate, order, frequency, q / 0.7, gainDb);
      break;
    case 10:
    case 11:
      mFirstDesignIndex = type == 10 ? kHighPass : kLowPass;
      first = MakeParams(sampleRate, order, frequency);
      break;
    case 12:
      mFirstDesignIndex = kLowShelf;
      first = MakeParams(sampleRate, order, frequency, gainDb);
      break;
    case 13:
      mFirstDesignIndex = kHighShelf;
      first = MakeParams(sampleRate, order, frequency, gainDb);
      break;
    case 14:
      mFirstDesignIndex = kLowShelf;
      mSecondDesignIndex = kSecondSet + kHighShelf;
      first = MakeParams(sampleRate, order, frequency, -gainDb);
      break;
    default:  // 15
      mFirstDesignIndex = kBandPass;
      first = MakeParams(sampleRate, order, frequency, q);
      break;
  }
  if (mDesignObjects[mFirstDesignIndex]) mDesignObjects[mFirstDesignIndex]->SetParams(first);

  Dsp::Params second;
  if (type == 10 || type == 11) {
    const double bandQ = (orderIndex == 0 && q < 0.7) ? 0.7 : q;
    const double ratio = std::fabs(q / 0.7);
    // The band shelf at the cutoff supplies the resonance: q = 0.7 gives 0 dB and q = 1.4 about 6
    // dB. The limit is the ratio at which the formula reaches -144 dB, and it keeps log10 away
    // from zero.
    const double shelfGain = ratio <= 6.309e-8 ? -144.0 : 20.0 * std::log10(ratio);
    second = MakeParams(sampleRate, 1, frequency, std::sqrt(bandQ) * std::max(1, orderIndex), shelfGain);
  } else if (type == 14) {
    second = MakeParams(sampleRate, order, frequency, gainDb);
  } else {
    return;
  }
  if (mDesignObjects[mSecondDesignIndex]) mDesignObjects[mSecondDesignIndex]->SetParams(second);
}

double MultiModeFilter::ProcessSample(double x) {
  if (mSmoothing) {
    const double f = mFrequencySmoother.Next(mTargetFrequency);
    const double g = mGainSmoother.Next(mTargetGain);
    const double q = mQSmoother.Next(mTargetQ);
    // The smoothers advance on each sample, but coefficients are recomputed only while one of them
    // is still moving. The compensation shelf is not redesigned here; it already stands at its
    // target from Configure.
    if (mFrequencySmoother.IsMoving() || mGainSmoother.IsMoving() || mQSmoother.IsMoving()) {
      DesignKind(mType, f, g, q, mOrderIndex, mSampleRate);
    }
  }
  const double y = mProcessingMode == 1 ? ProcessDesignObjects(x) : ProcessStages(x);
  return mFading ? ApplyFade(y) : y;
}

double MultiModeFilter::ProcessStages(double x) {
  switch (mType) {
    case 5:
      return mStages[1].Process(mStages[0].Process(x));
    case kTiltType: {
      double y = x;
      for (int i = 0; i < 4; ++i) y = mStages[i].Process(y);
      return y * mOutputGain;
    }
    case 0: {
      const double y = mStages[0].Process(x);
      return mCompensationEnabled ? mCompensation.Process(y) : y;
    }
    case 1:
    case 2: {
      double y = mSkipFirstOrder ? x : mFirstOrder.Process(x);
      // DesignKind fills only the first eight stages for these types, so higher orders stop there:
      // order 20 asks for ten stages and runs eight.
      const int count = std::min(mStageCount, 8);
      for (int i = 0; i < count; ++i) y = mStages[i].Process(y);
      return y;
    }
    case 7:
    case 8: {
      double y = x;
      const int count = std::min(mStageCount, kStageCount);
      for (int i = 0; i < count; ++i) y = mStages[i].Process(y);
      return y;
    }
    default:
      return mStages[0].Process(x);
  }
}

double MultiModeFilter::ProcessDesignObjects(double x) {
  // Without a buffer the sample passes through unfiltered.
  if (!mSampleBuffer) return x;
  mSampleBuffer[0][0] = x;
  if (mDesignObjects[mFirstDesignIndex]) mDesignObjects[mFirstDesignIndex]->ProcessDouble(1, mSampleBuffer);
  // Only these types have parameters set for a second object in DesignObjects. It works on the
  // same one-sample buffer, so it filters what the first object left there.
  if ((mType == 10 || mType == 11 || mType == 14) && mDesignObjects[mSecondDesignIndex]) {
    mDesignObjects[mSecondDesignIndex]->ProcessDouble(1, mSampleBuffer);
  }
  return mSampleBuffer[0][0];
}

double MultiModeFilter::ApplyFade(double y) {
  // The level runs from 0 on the first sample to exactly 1 on the last, since the position goes up
  // to and including mFadeLength. The limit to -1..1 applies only during the fade; afterwards
  // samples pass at full range.
  const double level = static_cast<double>(mFadePosition) / mFadeLength;
  const double faded = level * std::min(std::max(y, -1.0), 1.0);
  ++mFadePosition;
  if (mFadePosition > mFadeLength) mFading = false;
  return faded;
}

bool MultiModeFilter::ResetIfNotFinite() {
  bool finite = mCompensation.HasFiniteHistory() && mFirstOrder.HasFiniteHistory();
  for (const BiquadStage& stage : mStages) finite = finite && stage.HasFiniteHistory();
  // The design objects' last result stands for their state.
  if (mProcessingMode == 1 && mSampleBuffer) finite = finite && std::isfinite(mSampleBuffer[0][0]);
  if (finite) return false;
  Reset();
  // Without this the old non-finite result would still be there at the next check and trigger
  // another reset before a new sample was processed.
  if (mSampleBuffer) mSampleBuffer[0][0] = 0.0;
  return true;
}

// Coefficients, targets and smoothers stay as they are, so filtering can resume without a new
// Configure.
void MultiModeFilter::Reset() {
  for (BiquadStage& stage : mStages) stage.ClearHistory();
  mCompensation.ClearHistory();
  mFirstOrder.ClearHistory();
  for (auto& object : mDesignObjects) {
    if (object) object->ResetState();
  }
  mFading = true;
  mFadePosition = 0;
}
