// One-channel IIR filter of seventeen types built from up to sixteen biquad stages or from
// Butterworth design objects. The plug-in uses type 6, the tilt: four shelves at fixed
// frequencies whose gains follow the tilt, and an output gain set by the centre frequency.
#pragma once

#include <memory>

#include "dsp/FilterBase.h"
#include "plugin/filters/BiquadStage.h"
#include "plugin/filters/SmoothedValue.h"

class MultiModeFilter {
 public:
  static constexpr int kStageCount = 16;
  static constexpr int kDesignObjectCount = 14;
  static constexpr int kTypeCount = 17;
  static constexpr int kTiltType = 6;

  // Indexes of the design objects of one set (the second set starts at kSecondSet).
  enum DesignObject {
    kBandShelf = 0,
    kHighPass = 1,
    kLowPass = 2,
    kHighShelf = 3,
    kLowShelf = 4,
    kBandPass = 5,
    kBandStop = 6,
    kSecondSet = 7,
  };

  MultiModeFilter();
  MultiModeFilter(const MultiModeFilter&) = delete;
  MultiModeFilter& operator=(const MultiModeFilter&) = delete;
  ~MultiModeFilter();

  // Sets the targets and designs. A new type or order index resets the history and
  // restarts the fade-in; the same ones keep the history. False, with nothing changed,
  // for a non-finite value, a sample rate below 1 Hz (or beyond an int of samples per
  // second) or a negative order index.
  bool Configure(int type, double frequency, double gainDb, double q, int orderIndex, double sampleRate,
                 bool noCompensation, bool smoothing);
  // Designs the stages or the design objects of a type from the given values.
  void DesignKind(int type, double frequency, double gainDb, double q, int orderIndex, double sampleRate);
  double ProcessSample(double x);
  // Clears every stage's history and the design objects' state and starts the fade-in.
  void Reset();
  // Resets the filter when a non-finite input has left non-finite state behind, so that it
  // recovers as soon as its input is finite again, as a fresh filter would. True when it did.
  bool ResetIfNotFinite();

  // The state the plug-in sets before its first Configure (type 0, order 0, no compensation).
  void ClearSelection() {
    mType = 0;
    mOrderIndex = 0;
    mCompensationEnabled = false;
  }

  int GetType() const { return mType; }
  int GetOrderIndex() const { return mOrderIndex; }
  int GetStageCount() const { return mStageCount; }
  int GetProcessingMode() const { return mProcessingMode; }
  double GetTargetFrequency() const { return mTargetFrequency; }
  double GetTargetGain() const { return mTargetGain; }
  double GetTargetQ() const { return mTargetQ; }
  double GetSampleRate() const { return mSampleRate; }
  double GetOutputGain() const { return mOutputGain; }
  double GetOutputGainDb() const { return mOutputGainDb; }
  const BiquadStage& GetStage(int index) const { return mStages[index]; }
  const BiquadStage& GetCompensationStage() const { return mCompensation; }
  bool IsCompensationEnabled() const { return mCompensationEnabled; }
  const BiquadStage& GetFirstOrderStage() const { return mFirstOrder; }
  bool IsFading() const { return mFading; }
  int GetFadePosition() const { return mFadePosition; }
  int GetFadeLength() const { return mFadeLength; }
  const Dsp::Filter* GetDesignObject(int index) const { return mDesignObjects[index].get(); }

 private:
  void DesignCompensation();
  void DesignTilt(double frequency, double gainDb, double sampleRate);
  void DesignObjects(int type, double frequency, double gainDb, double q, int orderIndex, double sampleRate);
  double ProcessStages(double x);
  double ProcessDesignObjects(double x);
  double ApplyFade(double y);

  int mType = 0;
  double mTargetFrequency = 0.0;
  double mTargetGain = 0.0;
  double mTargetQ = 0.0;
  int mOrderIndex = 0;
  SmoothedValue mFrequencySmoother{0.001, SmoothedValue::kLogarithmic};
  SmoothedValue mGainSmoother{0.1, SmoothedValue::kLinear};
  SmoothedValue mQSmoother{0.01, SmoothedValue::kLinear};
  bool mSmoothing = false;
  double mSampleRate = 44100.0;
  int mProcessingMode = 0;
  int mFirstKind = 0;
  int mFirstDesignIndex = 0;
  int mSecondKind = 0;
  int mSecondDesignIndex = 0;
  int mThirdKind = 0;
  int mFourthKind = 0;
  int mStageCount = 0;
  bool mSkipFirstOrder = false;
  double mOutputGain = 1.0;
  double mOutputGainDb = 0.0;
  BiquadStage mStages[kStageCount];
  double** mSampleBuffer = nullptr;
  std::unique_ptr<Dsp::Filter> mDesignObjects[kDesignObjectCount];
  BiquadStage mCompensation;
  bool mCompensationEnabled = false;
  double mSmoothingTimeMs = 1000.0;
  BiquadStage mFirstOrder;
  bool mFading = false;
  int mFadePosition = 0;
  int mFadeLength = 1024;
};
