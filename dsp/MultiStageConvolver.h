// Streaming convolver for one or two channels against an impulse of one or two channels,
// built from stages of growing FFT size along the impulse (a direct head when no
// latency is allowed). Runs on the caller's thread, takes no locks, and allocates
// nothing in steady state.
//
// Per block: (UpdateImpulse when the impulse changed) -> AddInput -> Available ->
// OutputChannels -> copy out -> Consume.
#pragma once

#include "dsp/FftConvolver.h"
#include "dsp/SampleQueue.h"
#include "framework/PointerList.h"

class MultiStageConvolver {
 public:
  static constexpr int kMaxChannels = 2;
  static constexpr int kMaxStages = 32;

  MultiStageConvolver() = default;
  MultiStageConvolver(const MultiStageConvolver&) = delete;
  MultiStageConvolver& operator=(const MultiStageConvolver&) = delete;
  ~MultiStageConvolver();

  // Replaces every stage by the plan for this impulse and returns the latency in samples.
  // maxFftSize 0 means no limit, knownBlockSize 0 unknown, maxImpulseLength 0 the whole
  // impulse from impulseOffset. A negative impulseOffset is refused with -1 and no change.
  int SetImpulse(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize, int maxImpulseLength,
                 int impulseOffset, int latencyAllowance, bool keepChannelsSeparate);

  // Reloads the stages in place, keeping history and queues, so earlier input convolved
  // with the old impulse still reaches the output. When the plan for this impulse differs
  // from the current stages it falls back to SetImpulse.
  int UpdateImpulse(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize, int maxImpulseLength,
                    int impulseOffset, int latencyAllowance, bool keepChannelsSeparate);

  // Feeds n samples per channel (a null array or channel feeds zeros). Counts above 2 are
  // clamped; a negative n or a count below 1 is ignored.
  void AddInput(const double* const* channels, int n, int channelCount);

  // Mixes the stages' output and returns how many samples are ready, at most `wanted`.
  int Available(int wanted, bool noSharedInputDetection);

  // One pointer per channel to the unread output (null for an empty channel).
  const double* const* OutputChannels();
  void Consume(int n);

  int Latency() const;
  void Reset();
  void InvalidateChannels() { mChannelCount = -1; }

  int GetStageCount() const { return mStages.GetSize(); }
  const FftConvolver* GetStage(int index) const { return mStages.Get(index); }
  int GetChannelCount() const { return mChannelCount; }

 private:
  struct StagePlan {
    int fftSize;
    int sourceOffset;  // where the slice starts in the impulse
    int stageOffset;   // where it starts in the convolved part (the stage's output delay)
    int length;
    bool direct;
  };
  struct Plan {
    StagePlan stages[kMaxStages];
    int count = 0;
  };

  static bool MakePlan(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize, int maxImpulseLength,
                       int impulseOffset, int latencyAllowance, Plan& plan);
  static bool SamePlan(const Plan& a, const Plan& b);
  int Build(const ImpulseResponse& impulse, const Plan& plan, bool keepChannelsSeparate);
  void DeleteStages();

  plugfw::PointerList<FftConvolver> mStages;
  SampleQueue mOutput[kMaxChannels];
  const double* mOutputPointers[kMaxChannels] = {nullptr, nullptr};
  int mChannelCount = 2;
  bool mFeedSilence = true;
  Plan mPlan;
};
