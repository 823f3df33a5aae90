/*
 * Splits a long impulse into consecutive slices, gives each to its own FftConvolver and sums their
 * outputs. MakePlan chooses the slices, and Build creates the stages or UpdateImpulse reloads them
 * when the plan is unchanged. AddInput feeds the same samples to each stage, Available mixes what
 * they all have ready into mOutput, and Consume releases it. mFeedSilence marks the first input
 * after a build or reset, when the stages are given their relative delays.
 */
#include "dsp/MultiStageConvolver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// The output queues count bytes while this class counts samples, so sizes are converted with this
// factor.
constexpr int kSampleBytes = static_cast<int>(sizeof(double));
constexpr long long kDefaultFirstSize = 64;
constexpr long long kSmallestFirstSize = 16;

// n & (n - 1) clears the lowest set bit, which leaves zero only if there was just one.
bool IsPowerOfTwo(long long n) { return n > 0 && (n & (n - 1)) == 0; }

// Doubles upward from kFftMinSize, so the result is never below that size even when n is.
long long FloorPowerOfTwo(long long n) {
  long long p = kFftMinSize;
  while (p * 2 <= n) p *= 2;
  return p;
}

void DeleteStage(FftConvolver* stage) { delete stage; }

}  // namespace

MultiStageConvolver::~MultiStageConvolver() { DeleteStages(); }

void MultiStageConvolver::DeleteStages() { mStages.Empty(true, &DeleteStage); }

// Each later stage takes an FFT twice the length covered so far and three partitions of
// half its size; the last stage, or the one that reaches the largest FFT, takes the rest.
bool MultiStageConvolver::MakePlan(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize,
                                   int maxImpulseLength, int impulseOffset, int latencyAllowance, Plan& plan) {
  if (impulseOffset < 0) return false;
  // The limit is doubled and its sign dropped; zero, or a result above kFftMaxSize, means
  // kFftMaxSize.
  long long largest = 2 * std::llabs(static_cast<long long>(maxFftSize));
  if (largest == 0 || largest > kFftMaxSize) largest = kFftMaxSize;
  // Only powers of two can be transformed.
  largest = FloorPowerOfTwo(largest);

  long long blockSize = kDefaultFirstSize;
  // A known block of 512, for example, makes the first size 256.
  if (knownBlockSize > 128 && IsPowerOfTwo(knownBlockSize)) blockSize = knownBlockSize / 2;
  // The latency is half the first FFT size, so the search stops at the first power of two above
  // the allowance: 100 gives 128, a latency of 64, before the limit by largest.
  if (2LL * latencyAllowance > blockSize) {
    blockSize = kSmallestFirstSize;
    while (blockSize <= latencyAllowance && blockSize < kFftMaxSize) blockSize *= 2;
  }

  long long remaining = static_cast<long long>(impulse.GetLength()) - impulseOffset;
  if (maxImpulseLength > 0) remaining = std::min<long long>(remaining, maxImpulseLength);
  long long covered = 0;
  long long target = blockSize;
  plan.count = 0;
  do {
    const bool direct = latencyAllowance == 0 && covered == 0;
    const bool lastSlot = plan.count == kMaxStages - 1;
    // A slice of the target size is cut only if enough would follow it; otherwise this stage takes
    // the rest. With 10000 samples, no latency allowed and a large limit, the slices are 64
    // (direct), 192, 768 and 8976, the last because 3 * 3072 is not below the 8976 left.
    const long long slice =
        (!lastSlot && blockSize < largest && (direct ? 2 : 3) * target < remaining) ? target : remaining;
    StagePlan& stage = plan.stages[plan.count++];
    stage.fftSize = static_cast<int>(std::min(blockSize, largest));
    stage.sourceOffset = static_cast<int>(impulseOffset + covered);
    stage.stageOffset = static_cast<int>(covered);
    // An offset at or past the impulse's end leaves nothing or a negative rest. The loop body
    // still runs once, so the plan has one stage of length 0.
    stage.length = static_cast<int>(std::max(slice, 0LL));
    stage.direct = direct;
    remaining -= slice;
    covered += slice;
    // Half of this size equals the samples already covered, so the next stage's block delay fits
    // within the offset at which its slice starts.
    blockSize = 2 * covered;
    target = 3 * covered;
  } while (remaining > 0);
  return true;
}

bool MultiStageConvolver::SamePlan(const Plan& a, const Plan& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    const StagePlan& x = a.stages[i];
    const StagePlan& y = b.stages[i];
    // A direct stage's FFT size is left out. When a short impulse fits wholly into the direct
    // head, another block size hint changes only that number and needs no rebuild.
    if (x.direct != y.direct || x.sourceOffset != y.sourceOffset || x.stageOffset != y.stageOffset ||
        x.length != y.length || (!x.direct && x.fftSize != y.fftSize)) {
      return false;
    }
  }
  return true;
}

// Drops the old stages with their history, but leaves output already mixed into mOutput for the
// caller to read.
int MultiStageConvolver::Build(const ImpulseResponse& impulse, const Plan& plan, bool keepChannelsSeparate) {
  DeleteStages();
  mFeedSilence = true;
  mPlan = plan;
  mPlan.count = 0;
  for (int i = 0; i < plan.count; ++i) {
    const StagePlan& p = plan.stages[i];
    FftConvolver* stage = new (std::nothrow) FftConvolver();
    if (!stage) break;
    stage->SetImpulse(impulse, p.fftSize, p.sourceOffset, p.length, p.direct, keepChannelsSeparate, true);
    stage->SetImpulseOffset(p.stageOffset);
    stage->SetDropCount(0);
    if (!mStages.Add(stage)) {
      // The list did not take the stage, so it is still owned here.
      delete stage;
      break;
    }
    // Only the stages that exist count, so a later update retries a failed build.
    mPlan.count = i + 1;
  }
  return Latency();
}

int MultiStageConvolver::SetImpulse(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize,
                                    int maxImpulseLength, int impulseOffset, int latencyAllowance,
                                    bool keepChannelsSeparate) {
  Plan plan;
  if (!MakePlan(impulse, maxFftSize, knownBlockSize, maxImpulseLength, impulseOffset, latencyAllowance, plan)) {
    // A refused offset returns before Build, so the current stages keep running.
    return -1;
  }
  return Build(impulse, plan, keepChannelsSeparate);
}

int MultiStageConvolver::UpdateImpulse(const ImpulseResponse& impulse, int maxFftSize, int knownBlockSize,
                                       int maxImpulseLength, int impulseOffset, int latencyAllowance,
                                       bool keepChannelsSeparate) {
  Plan plan;
  if (!MakePlan(impulse, maxFftSize, knownBlockSize, maxImpulseLength, impulseOffset, latencyAllowance, plan)) {
    return -1;
  }
  // A rebuild loses history, so it happens only when the slices differ or stages are absent. The
  // first call lands here too, because mPlan starts with count 0.
  if (!SamePlan(plan, mPlan) || mStages.GetSize() != plan.count) return Build(impulse, plan, keepChannelsSeparate);
  // mFeedSilence is left alone on this path: the stages already have their delays, and feeding
  // them again would shift their output.
  for (int i = 0; i < plan.count; ++i) {
    const StagePlan& p = plan.stages[i];
    FftConvolver* stage = mStages.Get(i);
    stage->SetImpulse(impulse, p.fftSize, p.sourceOffset, p.length, p.direct, keepChannelsSeparate, false);
    // The drop count stays: it may not have been taken from the output yet.
    stage->SetImpulseOffset(p.stageOffset);
  }
  return Latency();
}

void MultiStageConvolver::AddInput(const double* const* channels, int n, int channelCount) {
  if (n < 0 || channelCount < 1) return;
  channelCount = std::min(channelCount, kMaxChannels);
  // Available writes this many output channels.
  mChannelCount = channelCount;
  const int count = mStages.GetSize();
  if (mFeedSilence) {
    // Middle stages run with their block boundaries moved by an eighth of their FFT size.
    for (int i = 0; i < count; ++i) {
      FftConvolver* stage = mStages.Get(i);
      const bool middle = i > 0 && i < count - 1;
      // A middle stage with FFT size 512 gets 64 zeros ahead of the input. The same 64 samples are
      // recorded as its drop count, and Available removes them from its output, so the shift is
      // not heard.
      const int drop = middle ? stage->GetFftSize() / 8 : 0;
      stage->SetDropCount(drop);
      if (drop > 0) stage->AddInput(nullptr, drop, channelCount);
    }
  }
  for (int i = 0; i < count; ++i) mStages.Get(i)->AddInput(channels, n, channelCount);
  if (mFeedSilence) {
    for (int i = 0; i < count; ++i) {
      FftConvolver* stage = mStages.Get(i);
      // The silence is as long as the distance from the start of the convolved part to the stage's
      // slice, so a slice that starts at 256 sounds 256 samples later. It must be added just once
      // per build or reset.
      stage->AppendSilence(stage->GetImpulseOffset());
    }
  }
  mFeedSilence = false;
}

int MultiStageConvolver::Available(int wanted, bool noSharedInputDetection) {
  wanted = std::max(wanted, 0);
  const int count = mStages.GetSize();
  // Nothing is ready before the first input after a load or a reset.
  long long ready = count > 0 && mChannelCount > 0 && !mFeedSilence ? wanted : 0;
  // Every stage runs its pending blocks now, even when another has nothing ready.
  for (int i = 0; i < count; ++i) {
    FftConvolver* stage = mStages.Get(i);
    const int drop = stage->GetDropCount();
    // The samples still to be dropped are asked for on top of wanted, with the sum capped to avoid
    // overflow.
    const int asked = wanted > INT_MAX - drop ? INT_MAX : wanted + drop;
    // The slowest stage sets the count. It goes negative while a stage holds less than its drop
    // count, and then nothing is mixed.
    ready = std::min<long long>(ready, static_cast<long long>(stage->Available(asked, noSharedInputDetection)) - drop);
  }
  if (ready > 0) {
    const int samples = static_cast<int>(ready);
    double* mix[kMaxChannels] = {nullptr, nullptr};
    for (int c = 0; c < mChannelCount; ++c) {
      // A queue that cannot grow gives null; that channel is skipped below while the stages are
      // still consumed.
      mix[c] = static_cast<double*>(mOutput[c].AddForWriting(samples * kSampleBytes));
    }
    // The first stage that reaches a channel writes its samples (zeros where it has fewer),
    // every later one adds to them; a channel no stage reaches stays silent.
    bool written[kMaxChannels] = {false, false};
    for (int i = 0; i < count; ++i) {
      FftConvolver* stage = mStages.Get(i);
      // The drop happens once, just before the first mix, and before the output pointers are
      // fetched because Consume moves the read position.
      if (stage->GetDropCount() > 0) {
        stage->Consume(stage->GetDropCount());
        stage->SetDropCount(0);
      }
      const double* const* outputs = stage->OutputChannels();
      const int channels = std::min(mChannelCount, stage->GetProcessingChannels());
      for (int c = 0; c < channels; ++c) {
        if (!mix[c] || !outputs[c]) continue;
        const int n = std::min(samples, stage->GetUnread(c));
        if (written[c]) {
          for (int k = 0; k < n; ++k) mix[c][k] += outputs[c][k];
          continue;
        }
        std::copy(outputs[c], outputs[c] + n, mix[c]);
        std::fill(mix[c] + n, mix[c] + samples, 0.0);
        written[c] = true;
      }
      // Each stage gives up the same number of samples, even where it had fewer to add, which
      // keeps the stages aligned.
      stage->Consume(samples);
    }
    for (int c = 0; c < mChannelCount; ++c) {
      if (mix[c] && !written[c]) std::fill(mix[c], mix[c] + samples, 0.0);
    }
  }
  // The count comes from the first channel's queue and includes output left unread by earlier
  // calls.
  return std::min(wanted, mOutput[0].GetAvailable() / kSampleBytes);
}

// Fetch the pointers again after Available, Consume or Reset, since these move or replace the
// queued data.
const double* const* MultiStageConvolver::OutputChannels() {
  for (int c = 0; c < kMaxChannels; ++c) mOutputPointers[c] = static_cast<const double*>(mOutput[c].GetData());
  return mOutputPointers;
}

void MultiStageConvolver::Consume(int n) {
  if (n <= 0) return;
  // Capping the byte count is enough, because the queue limits the advance to what is unread.
  const int bytes = n > INT_MAX / kSampleBytes ? INT_MAX : n * kSampleBytes;
  for (SampleQueue& queue : mOutput) queue.Advance(bytes);
}

// Only the first stage counts, as later ones are covered by their offsets: a first FFT size of 64
// gives 32 samples. With no stage the result is 0.
int MultiStageConvolver::Latency() const {
  const FftConvolver* first = mStages.Get(0);
  if (!first || first->IsDirect()) return 0;
  return first->GetFftSize() / 2;
}

void MultiStageConvolver::Reset() {
  for (int i = 0; i < mStages.GetSize(); ++i) mStages.Get(i)->Reset();
  for (SampleQueue& queue : mOutput) queue.Clear();
  // The stages keep their impulses but lose their delays, so the next AddInput must set these up
  // again.
  mFeedSilence = true;
}
