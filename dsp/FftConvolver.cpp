/*
 * Convolves one or two channels of audio with a slice of an impulse response. The impulse is
 * stored either as reversed taps for direct sums or as scaled half spectra, one per partition of
 * half the FFT size. In FFT mode AddInput only queues samples. Available then takes whole blocks
 * off the pending queues, transforms them into a ring of history slots, multiplies the slots with
 * the partitions and overlap-adds the result into the output queues, which OutputChannels exposes
 * and Consume drains. SetImpulse comes first, because partition size and count, and so the size of
 * each history buffer, derive from it.
 */
#include "dsp/FftConvolver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "dsp/FftTables.h"

namespace {

// The queues count in bytes and the engine in samples; this factor converts between the two.
constexpr int kSampleBytes = static_cast<int>(sizeof(double));
// Input blocks whose values all lie within this are silent: no transform, no product.
constexpr double kSilentInput = 1e-12;
// Impulse partitions whose samples all lie within this are skipped.
constexpr double kSilentImpulse = 1e-15;
// Two channels whose next blocks differ by no more than this share one transform.
constexpr double kSharedInputTolerance = 1e-12;
// Values below 2^-54 in magnitude, infinities and NaNs enter the engine as 0.
using fftdetail::CleanSample;

// The largest magnitude of n samples; NaN counts as silent. Four running maxima side by
// side, so that the comparisons overlap (the largest value is the same in any order).
double PeakMagnitude(const double* x, int n) {
  // With n = 0 no lane is touched and the result is 0.
  double peak[4] = {0.0, 0.0, 0.0, 0.0};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      const double m = std::fabs(x[i + lane]);
      // A NaN fails the comparison, so the lane keeps its earlier maximum.
      peak[lane] = peak[lane] < m ? m : peak[lane];
    }
  }
  // The last one to three samples, when n is not a multiple of 4, go into lane 0.
  for (; i < n; ++i) {
    const double m = std::fabs(x[i]);
    peak[0] = peak[0] < m ? m : peak[0];
  }
  return std::max(std::max(peak[0], peak[1]), std::max(peak[2], peak[3]));
}

// A positive request is rounded down to a power of two: 1000 gives 512, since 512 already exceeds
// 1000 / 2. A request of -16 or below caps the automatic choice at twice its magnitude, and zero
// to -15 leaves only the general maximum.
int SupportedFftSize(int requested, long long impulseLength) {
  if (requested > 0) {
    // The largest supported power of two not above the request.
    int size = kFftMinSize;
    while (size <= requested / 2 && size < kFftMaxSize) size *= 2;
    return size;
  }
  // Not requested: the smallest size from 32 holding twice the slice, up to the limit.
  const long long limit = requested <= -16 ? 2LL * -static_cast<long long>(requested) : kFftMaxSize;
  // A slice of 100 samples needs 200 and so gets 256; an empty slice stays at 32.
  long long size = 32;
  while (size < 2 * impulseLength && size < limit && size < kFftMaxSize) size *= 2;
  return static_cast<int>(size);
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, while NaNs with equal bits
// count as the same. A false "different" costs only a second set of partitions.
bool ChannelsIdentical(const ImpulseResponse& impulse) {
  const int length = impulse.GetChannelLength(0);
  for (int c = 1; c < impulse.GetChannelCount(); ++c) {
    if (impulse.GetChannelLength(c) != length) return false;
    if (length > 0 &&
        std::memcmp(impulse.GetChannel(0), impulse.GetChannel(c), static_cast<size_t>(length) * sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

// Samples left after the offset, never negative. A maxLength of 0 or less sets no cap. A channel
// of 1000 samples with offset 900 and maxLength 256 gives 100.
long long SliceLength(int channelLength, int offset, int maxLength) {
  long long length = std::max(0LL, static_cast<long long>(channelLength) - offset);
  if (maxLength > 0) length = std::min<long long>(length, maxLength);
  return length;
}

// Saturates at the largest whole number of samples an int can count in bytes, 268435455 samples or
// 2147483640 bytes, so the product does not overflow.
int Bytes(int samples) { return samples > INT_MAX / kSampleBytes ? INT_MAX / kSampleBytes * kSampleBytes : samples * kSampleBytes; }

}  // namespace

// ---------------------------------------------------------------------------------
// ImpulseResponse

int ImpulseResponse::SetLength(int n) {
  if (n < 0) n = 0;
  for (int c = 0; c < mChannelCount; ++c) {
    const int old = mChannels[c].GetSize();
    mChannels[c].Resize(n);
    if (mChannels[c].GetSize() != n) {
      // A failure on the second channel would leave the two with different lengths, so both are
      // dropped.
      FreeChannels();
      return 0;
    }
    if (n > old) std::memset(mChannels[c].Get() + old, 0, static_cast<size_t>(n - old) * sizeof(double));
  }
  return GetLength();
}

void ImpulseResponse::SetChannelCount(int n) {
  // The lower bound of 1 also keeps the modulo by mChannelCount further down from dividing by
  // zero.
  n = std::clamp(n, 1, kMaxChannels);
  if (n < mChannelCount) {
    for (int c = n; c < mChannelCount; ++c) mChannels[c].Resize(0, false);
    mChannelCount = n;
    return;
  }
  if (n == mChannelCount) return;
  const int length = GetLength();
  // Starts at channel 0 so that channels already in use are also brought to the common length, not
  // just the new ones.
  for (int c = 0; c < n; ++c) {
    const int old = mChannels[c].GetSize();
    mChannels[c].Resize(length);
    if (mChannels[c].GetSize() != length) {
      FreeChannels();
      return;
    }
    if (length > old) std::memset(mChannels[c].Get() + old, 0, static_cast<size_t>(length - old) * sizeof(double));
  }
  if (length > 0) {
    for (int c = mChannelCount; c < n; ++c) {
      const int source = (c - mChannelCount) % mChannelCount;
      std::memcpy(mChannels[c].Get(), mChannels[source].Get(), static_cast<size_t>(length) * sizeof(double));
    }
  }
  // Set last: after a failed resize the old count stands, with empty channels.
  mChannelCount = n;
}

int ImpulseResponse::GetChannelLength(int channel) const {
  if (channel < 0 || channel >= mChannelCount) return 0;
  return mChannels[channel].GetSize();
}

double* ImpulseResponse::GetChannel(int channel) {
  if (channel < 0 || channel >= mChannelCount) return nullptr;
  return mChannels[channel].Get();
}

const double* ImpulseResponse::GetChannel(int channel) const {
  if (channel < 0 || channel >= mChannelCount) return nullptr;
  return mChannels[channel].Get();
}

void ImpulseResponse::FreeChannels() {
  for (plugfw::TypedBuffer<double>& channel : mChannels) channel.Resize(0, true);
}

// ---------------------------------------------------------------------------------
// FftConvolver: loading

FftConvolver::FftConvolver() { FftInit(); }

// Rounds up, so a partly filled last partition counts: 1000 samples at FFT size 256 make (1000 +
// 127) / 128 = 8 partitions. A direct stage and an empty impulse both give 0, which callers must
// rule out before taking a slot index modulo this count. The sum is 64-bit because the length may
// be close to INT_MAX.
int FftConvolver::GetPartitionCount() const {
  if (mFftSize <= 0) return 0;
  const long long size = PartitionSize();
  return static_cast<int>((mImpulseLength + size - 1) / size);
}

int FftConvolver::SetImpulse(const ImpulseResponse& impulse, int fftSize, int impulseOffset, int maxLength,
                             bool direct, bool keepChannelsSeparate, bool resetQueues) {
  const int offset = std::max(impulseOffset, 0);
  int channels = std::clamp(impulse.GetChannelCount(), 1, ImpulseResponse::kMaxChannels);
  // Two identical channels are stored once; both input channels then use impulse channel 0.
  if (channels > 1 && !keepChannelsSeparate && ChannelsIdentical(impulse)) channels = 1;
  long long length = 0;
  for (int j = 0; j < channels; ++j) {
    // The longest channel sets the length for the stage. The loaders pad a shorter one with zeros.
    length = std::max(length, SliceLength(impulse.GetChannelLength(j), offset, maxLength));
  }

  if (resetQueues) ClearQueues();
  if (direct) {
    // A size of 0 is what marks the stage as direct; IsDirect tests nothing else. It also makes a
    // later switch back to FFT mode show up as a size change.
    mFftSize = 0;
    mImpulseLength = static_cast<int>(length);
    LoadDirect(impulse, offset, channels);
    mImpulseChannels = channels;
    return 0;
  }

  const int size = SupportedFftSize(fftSize, length);
  const int oldSize = mFftSize;
  // Must be taken before mFftSize and mImpulseLength change, because the count is computed from
  // both.
  const int oldPartitions = GetPartitionCount();
  mFftSize = size;
  mImpulseLength = static_cast<int>(length);
  if (mProcessingChannels >= 0 && (size != oldSize || GetPartitionCount() != oldPartitions)) {
    // The history no longer fits the partitions: configure afresh on the next input.
    InvalidateChannels();
  }
  LoadPartitions(impulse, offset, channels);
  mImpulseChannels = channels;
  return PartitionSize();
}

// Stores the slice back to front so that DirectSums can walk taps and history in the same
// direction. For a slice h0, h1, h2 the taps are h2, h1, h0, and h0 meets the newest sample.
void FftConvolver::LoadDirect(const ImpulseResponse& impulse, int offset, int impulseChannels) {
  const int length = mImpulseLength;
  mImpulseLoaded = true;
  for (int j = 0; j < impulseChannels; ++j) {
    mDirectTaps[j].Resize(length);
    double* taps = mDirectTaps[j].Get();
    if (mDirectTaps[j].GetSize() != length) {
      // The flag covers the whole stage: if one channel fails, AddDirect appends silence for both.
      mImpulseLoaded = false;
      continue;
    }
    const double* source = impulse.GetChannel(j);
    const long long available = SliceLength(impulse.GetChannelLength(j), offset, length);
    for (int k = 0; k < length; ++k) {
      const int index = length - 1 - k;
      // Indices past the end of a shorter channel become zeros, which sit at the front of the
      // reversed taps.
      taps[k] = index < available ? CleanSample(source[offset + index]) : 0.0;
    }
  }
}

// Cuts the slice into partitions of half the FFT size and stores each one's half spectrum, with a
// flag telling Accumulate whether it is worth multiplying. When a buffer cannot be had, the
// channel's flags are emptied, so LoadedPartitions reports 0 for it.
void FftConvolver::LoadPartitions(const ImpulseResponse& impulse, int offset, int impulseChannels) {
  const int fftSize = mFftSize;
  const int partitionSize = PartitionSize();
  const int spectrumSize = SpectrumSize();
  const int partitions = GetPartitionCount();
  // The transforms do not scale, so forward then inverse multiplies by fftSize. Dividing the
  // impulse once here spares a scaling step on each processed block.
  const double scale = 1.0 / fftSize;
  mImpulseLoaded = true;
  mScratch.Resize(fftSize, false);
  double* samples = mScratch.GetSize() == fftSize ? mScratch.Get() : nullptr;
  for (int j = 0; j < impulseChannels; ++j) {
    // Computed in 64 bits because a long impulse can need more values than the int-sized buffers
    // can count; such an impulse is refused below.
    const long long values = static_cast<long long>(partitions) * spectrumSize;
    if (values > INT_MAX || !samples) {
      mImpulseLoaded = false;
      mPartitionFlags[j].Resize(0, false);
      continue;
    }
    mImpulse[j].Resize(static_cast<int>(values));
    mPartitionFlags[j].Resize(partitions);
    if (mImpulse[j].GetSize() != values || mPartitionFlags[j].GetSize() != partitions) {
      mImpulseLoaded = false;
      mPartitionFlags[j].Resize(0, false);
      continue;
    }
    const double* own = impulse.GetChannel(j);
    const double* next = j + 1 < impulseChannels ? impulse.GetChannel(j + 1) : nullptr;
    const long long ownLength = SliceLength(impulse.GetChannelLength(j), offset, mImpulseLength);
    const long long nextLength = next ? SliceLength(impulse.GetChannelLength(j + 1), offset, mImpulseLength) : 0;
    for (int k = 0; k < partitions; ++k) {
      FftComplex* part = mImpulse[j].Get() + static_cast<size_t>(k) * spectrumSize;
      const long long start = static_cast<long long>(k) * partitionSize;
      // Samples of this channel that fall into partition k. With 300 samples and partitions of
      // 128, partition 2 starts at 256 and gets 44, while partition 3 would get -84 and is clamped
      // to 0.
      const int ownCount = static_cast<int>(std::clamp(ownLength - start, 0LL, static_cast<long long>(partitionSize)));
      const int nextCount = static_cast<int>(std::clamp(nextLength - start, 0LL, static_cast<long long>(partitionSize)));
      // One call both fills the work buffer and tests for silence. The final argument makes it
      // test the samples before scaling, so the same partition is not judged differently at
      // another FFT size.
      const bool ownAudible =
          ownCount > 0 && fftdetail::CleanCopy(own + offset + start, samples, ownCount, scale, kSilentImpulse, true);
      uint8_t flag = kPartitionSilent;
      if (ownAudible) {
        flag = kPartitionAudible;
      } else if (nextCount > 0 && PeakMagnitude(next + offset + start, nextCount) > kSilentImpulse) {
        flag = kPartitionNextOnly;
      }
      mPartitionFlags[j].Get()[k] = flag;
      // Only this channel's own audible partitions take part in its products.
      if (flag != kPartitionAudible) {
        std::memset(static_cast<void*>(part), 0, static_cast<size_t>(spectrumSize) * sizeof(FftComplex));
        continue;
      }
      // A short last partition leaves older values behind it in the shared buffer; they must not
      // enter the transform.
      std::fill(samples + ownCount, samples + partitionSize, 0.0);
      // The second half is zero: the transform neither needs it nor reads it.
      FftRealForwardPadded(samples, part, fftSize);
    }
  }
}

// Drops queued samples only. Input spectra, slot flags and overlap stay as they are; Reset and
// Reconfigure deal with those.
void FftConvolver::ClearQueues() {
  for (int c = 0; c < kMaxChannels; ++c) {
    mPending[c].Clear();
    mOutput[c].Clear();
    mDirectHistory[c].Clear();
  }
}

// ---------------------------------------------------------------------------------
// FftConvolver: input

void FftConvolver::AddInput(const double* const* channels, int n, int channelCount) {
  if (n < 0) return;
  channelCount = std::clamp(channelCount, 0, kMaxChannels);
  if (IsDirect()) {
    // A direct stage has no spectra to size, so a new channel count takes effect without
    // Reconfigure.
    mProcessingChannels = channelCount;
    for (int c = 0; c < channelCount; ++c) AddDirect(c, channels ? channels[c] : nullptr, n);
    return;
  }
  // InvalidateChannels sets the count to -1, which no clamped count can equal, so the next input
  // always lands here.
  if (channelCount != mProcessingChannels) Reconfigure(channelCount);
  const bool convolve = mImpulseLength > 0 && GetPartitionCount() > 0;
  const int bytes = Bytes(n);
  for (int c = 0; c < channelCount; ++c) {
    // Input for a channel whose buffers could not be allocated is dropped.
    if (!mChannelReady[c]) continue;
    const double* input = channels ? channels[c] : nullptr;
    if (convolve) {
      mPending[c].Add(input, bytes);
    } else {
      // An empty impulse passes input straight through. Note that this queue takes the byte count
      // first, whereas the pending queue takes the data first.
      mOutput[c].Add(bytes, input);
    }
  }
}

// Computes the output for n samples at once, so a direct stage adds no block delay. The history
// queue keeps the latest samples from earlier calls in front of the new ones, in one contiguous
// run for DirectSums.
void FftConvolver::AddDirect(int channel, const double* input, int n) {
  if (n == 0) return;
  const int length = mImpulseLength;
  const int bytes = Bytes(n);
  if (length == 0) {
    mOutput[channel].Add(bytes, input);
    return;
  }
  // With a one-channel impulse, input channel 1 maps to 1 - 1 = 0.
  const int impulseChannel = channel < mImpulseChannels ? channel : channel - mImpulseChannels;
  const double* taps = mDirectTaps[impulseChannel].Get();
  if (!mImpulseLoaded || mDirectTaps[impulseChannel].GetSize() != length) {
    // Silence of equal length keeps this output in step with other channels and stages.
    mOutput[channel].Add(bytes, nullptr);
    return;
  }
  SampleQueue& history = mDirectHistory[channel];
  const int held = history.GetAvailable() / kSampleBytes;
  // Tops the history up with zeros so that the first outputs have a full window to read. The queue
  // may hold more than length samples after a shorter slice was loaded with the history kept.
  if (held < length && !history.Add(Bytes(length - held), nullptr)) return;
  const int start = history.GetAvailable() / kSampleBytes;
  double* fresh = static_cast<double*>(history.AddForWriting(bytes));
  if (!fresh) return;
  if (input) {
    fftdetail::CleanCopy(input, fresh, n, 1.0, 0.0, false);
  } else {
    std::memset(fresh, 0, static_cast<size_t>(bytes));
  }
  double* out = static_cast<double*>(mOutput[channel].AddForWriting(bytes));
  // The first window ends at the first new sample, index start. With length 3 and start 3 it
  // covers indices 1 to 3. Counting back from start works however much older history is queued.
  if (out) fftdetail::DirectSums(taps, length, static_cast<const double*>(history.GetData()) + (start - length + 1), out, n);
  // Removes as many old samples as were added, and only after the sums have read them.
  history.Advance(bytes);
}

// Adapts the stage to a new channel count or partition layout. Spectral history and overlap start
// from zero, but output already queued for channels still in use survives, and so does their
// pending input.
void FftConvolver::Reconfigure(int channelCount) {
  mProcessingChannels = channelCount;
  mHistoryPosition[0] = mHistoryPosition[1] = 0;
  const bool passThrough = mImpulseLength == 0 || GetPartitionCount() == 0;
  long long largest = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    // Pending and finished samples are counted together, since both stand for time already fed in.
    // If channel 0 holds 500 and channel 1 none, channel 1 gets 500 zeros.
    const long long held = (static_cast<long long>(mOutput[c].GetAvailable()) + mPending[c].GetAvailable()) / kSampleBytes;
    largest = std::max(largest, held);
    if (c < channelCount) {
      if (passThrough) MovePendingToOutput(c);
      // A channel joining late starts level with the others.
      if (held < largest) mOutput[c].Add(Bytes(static_cast<int>(largest - held)), nullptr);
    } else {
      mPending[c].Clear();
      mOutput[c].Clear();
    }
    mChannelReady[c] = ConfigureChannel(c, c < channelCount);
  }
}

// Used when there is nothing to convolve with: blocks are no longer processed then, so samples
// left pending would never reach the output.
void FftConvolver::MovePendingToOutput(int channel) {
  const int bytes = mPending[channel].GetAvailable();
  if (bytes <= 0) return;
  // Appends zeros to reserve the room, then overwrites them. Without room the samples are still
  // removed from the pending queue.
  void* target = mOutput[channel].Add(bytes, nullptr);
  if (target) mPending[channel].CopyOut(0, target, bytes);
  mPending[channel].Advance(bytes);
}

// Sizes and zeroes one channel's history and returns whether it can be used. An empty impulse has
// zero partitions and still returns true, because AddInput needs a ready channel to pass samples
// through.
bool FftConvolver::ConfigureChannel(int channel, bool inUse) {
  const int partitions = GetPartitionCount();
  const long long values = static_cast<long long>(partitions) * SpectrumSize();
  mSlotFlags[channel].Resize(partitions);
  if (mSlotFlags[channel].GetSize() == partitions && partitions > 0) {
    // Zero is kSlotSilent, so Accumulate skips each slot until a block has been written to it.
    std::memset(mSlotFlags[channel].Get(), 0, static_cast<size_t>(partitions));
  }
  if (!inUse || values > INT_MAX) {
    mInputSpectra[channel].Resize(0);
    mOverlap[channel].Resize(0);
    return false;
  }
  const int partitionSize = PartitionSize();
  mInputSpectra[channel].Resize(static_cast<int>(values));
  mOverlap[channel].Resize(partitionSize);
  const bool sized = mSlotFlags[channel].GetSize() == partitions && mInputSpectra[channel].GetSize() == values &&
                     mOverlap[channel].GetSize() == partitionSize;
  if (!sized) return false;
  if (values > 0) std::memset(static_cast<void*>(mInputSpectra[channel].Get()), 0, static_cast<size_t>(values) * sizeof(FftComplex));
  if (partitionSize > 0) std::memset(mOverlap[channel].Get(), 0, static_cast<size_t>(partitionSize) * sizeof(double));
  return true;
}

// ---------------------------------------------------------------------------------
// FftConvolver: processing

int FftConvolver::Available(int wanted, bool noSharedInputDetection) {
  // Direct output is computed in AddInput, so there is nothing left to process.
  if (IsDirect()) return GetUnread(0);
  // No input has configured the stage yet; it reports the request as met.
  if (mProcessingChannels < 0) return wanted;
  const int fftSize = mFftSize;
  const int blockBytes = PartitionSize() * kSampleBytes;
  const bool convolve = mImpulseLength > 0 && GetPartitionCount() > 0;
  mWork.Resize(SpectrumSize(), false);
  mResult.Resize(PartitionSize(), false);
  mScratch.Resize(fftSize, false);
  const bool workReady =
      mWork.GetSize() == SpectrumSize() && mResult.GetSize() == PartitionSize() && mScratch.GetSize() == fftSize;
  const long long wantedBytes = static_cast<long long>(wanted) * kSampleBytes;
  for (int c = 0; convolve && workReady && c < mProcessingChannels; ++c) {
    if (!mChannelReady[c]) continue;
    // Lives for one channel and one call. ProcessBlock clears it at the first mismatch, so
    // differing channels are not compared again for each remaining block.
    bool detectShared = !noSharedInputDetection;
    // Runs whole blocks only, so output may overshoot: with blocks of 128 and 200 wanted, two
    // blocks give 256. Input short of a block stays pending. A block shared by channel 0 has
    // already filled channel 1's output when its turn comes.
    while (mOutput[c].GetAvailable() < wantedBytes && mPending[c].GetAvailable() >= blockBytes) {
      ProcessBlock(c, detectShared);
    }
  }
  if (mProcessingChannels == 0) return 0;
  int smallest = INT_MAX;
  for (int c = 0; c < mProcessingChannels; ++c) smallest = std::min(smallest, GetUnread(c));
  return smallest;
}

// Takes one block off the pending queue, stores its spectrum in the next history slot and produces
// one block of output. If the next channel is about to receive the same block, it is advanced here
// too and its transform is saved. The caller guarantees a full block, at least one partition and
// work buffers of the right size.
void FftConvolver::ProcessBlock(int channel, bool& detectShared) {
  const int fftSize = mFftSize;
  const int partitionSize = PartitionSize();
  const int partitions = GetPartitionCount();
  const int blockBytes = partitionSize * kSampleBytes;
  const int impulseChannel = std::min(channel, mImpulseChannels - 1);
  const int next = channel + 1;
  double* own = mScratch.Get();
  double* other = own + partitionSize;

  // The ring advances before the write, so this index names the newest block, overwriting the
  // oldest.
  const int position = mHistoryPosition[channel] = (mHistoryPosition[channel] + 1) % partitions;
  FftComplex* slot = Slot(channel, position);
  // Straight from the pending queue where the block lies in one piece.
  const double* source = static_cast<const double*>(mPending[channel].Peek(blockBytes));
  if (!source) {
    mPending[channel].CopyOut(0, own, blockBytes);
    source = own;
  }
  // Source and destination may be the same buffer. Silence is judged on the cleaned values here,
  // unlike for impulse partitions.
  const bool silent = !fftdetail::CleanCopy(source, own, partitionSize, 1.0, kSilentInput, false);
  // Must follow the copy, since source may point into the queue.
  mPending[channel].Advance(blockBytes);

  bool shared = false;
  // Sharing needs a separate impulse channel for the next input channel. The comparison has to run
  // before the transform, which overwrites the samples in own.
  if (detectShared && next < mProcessingChannels && impulseChannel < mImpulseChannels - 1 && mChannelReady[next]) {
    if (NextBlockMatches(channel, own, other)) {
      // Unlike a mismatch, a refusal here leaves detection on: the slots that prevent sharing are
      // overwritten as blocks go by.
      shared = HistoryAllowsSharing(channel);
    } else {
      detectShared = false;
    }
  }

  uint8_t flag = kSlotSilent;
  if (!silent) {
    // The block's second half is zero; the transform does not read it.
    FftRealForwardPadded(own, slot, fftSize);
    flag = shared ? kSlotShared : kSlotOwn;
  }
  // Written before ConvolveSlots, which reads the flag to decide whether this block takes part.
  mSlotFlags[channel].Get()[position] = flag;

  if (shared) {
    mPending[next].Advance(blockBytes);
    mHistoryPosition[next] = position;
    if (!silent) {
      std::memcpy(static_cast<void*>(Slot(next, position)), slot, static_cast<size_t>(SpectrumSize()) * sizeof(FftComplex));
    }
    // The copy is marked as the next channel's own; kSlotShared belongs only to the channel that
    // made the transform.
    mSlotFlags[next].Get()[position] = silent ? kSlotSilent : kSlotOwn;
  }

  ConvolveSlots(channel, impulseChannel);
  if (shared) ConvolveSlots(next, impulseChannel + 1);
}

// The products of the channel's history with the impulse's partitions, back to samples
// and overlap-added into the channel's output: output i = result i + overlap i, then
// overlap i = result P + i (a result of zeros without any product).
void FftConvolver::ConvolveSlots(int channel, int impulseChannel) {
  const int partitionSize = PartitionSize();
  double* overlap = mOverlap[channel].Get();
  // The block's spectrum is already stored, so the scratch buffer is free to serve as a fallback
  // target.
  double* out = static_cast<double*>(mOutput[channel].AddForWriting(partitionSize * kSampleBytes));
  // Without room in the queue the overlap still moves on; the samples go to the scratch.
  if (!out) out = mScratch.Get();
  FftComplex* sum = mWork.Get();
  if (Accumulate(channel, impulseChannel, sum)) {
    fftdetail::RealInverseOverlapAdd(sum, mResult.Get(), out, overlap, mFftSize);
    return;
  }
  std::memcpy(out, overlap, static_cast<size_t>(partitionSize) * sizeof(double));
  std::memset(overlap, 0, static_cast<size_t>(partitionSize) * sizeof(double));
}

bool FftConvolver::NextBlockMatches(int channel, const double* block, double* scratch) {
  const int partitionSize = PartitionSize();
  const int blockBytes = partitionSize * kSampleBytes;
  // Without a full block there is nothing to share, and the caller stops looking for the rest of
  // this call.
  if (mPending[channel + 1].GetAvailable() < blockBytes) return false;
  mPending[channel + 1].CopyOut(0, scratch, blockBytes);
  for (int i = 0; i < partitionSize; ++i) {
    // The block was cleaned on its way in, so the other side is cleaned too before comparing. The
    // negated form makes an unordered comparison count as a mismatch.
    if (!(std::fabs(CleanSample(scratch[i]) - block[i]) <= kSharedInputTolerance)) return false;
  }
  return true;
}

// A block is shared only when the next channel's history holds the same blocks: both
// channels at the same slot, and every other slot of this channel either shared (so
// copied to the next channel) or silent in both.
bool FftConvolver::HistoryAllowsSharing(int channel) const {
  const int partitions = GetPartitionCount();
  const int position = mHistoryPosition[channel];
  // This channel has already moved to its new slot and the next one has not, hence the + 1. With 4
  // partitions and position 0, the next channel must stand at 3.
  if ((mHistoryPosition[channel + 1] + 1) % partitions != position) return false;
  const uint8_t* own = mSlotFlags[channel].Get();
  const uint8_t* next = mSlotFlags[channel + 1].Get();
  for (int s = 0; s < partitions; ++s) {
    // The slot at position is about to be overwritten, so its old flag does not matter.
    if (s == position || own[s] == kSlotShared) continue;
    if (own[s] == kSlotSilent && next[s] == kSlotSilent) continue;
    return false;
  }
  return true;
}

// Sums the products of history blocks and impulse partitions into one spectrum. Returns false when
// no product was formed; sum then holds nothing usable and the caller must not transform it.
bool FftConvolver::Accumulate(int channel, int impulseChannel, FftComplex* sum) {
  if (!mImpulseLoaded) return false;
  const int spectrumSize = SpectrumSize();
  const int partitions = std::min(GetPartitionCount(), LoadedPartitions(impulseChannel));
  const int position = mHistoryPosition[channel];
  const uint8_t* partitionFlags = mPartitionFlags[impulseChannel].Get();
  const uint8_t* slotFlags = mSlotFlags[channel].Get();
  const int slots = GetPartitionCount();
  // The products go through in groups, each group in one pass over the sum.
  const FftComplex* inputs[fftdetail::kMaxProductTerms];
  const FftComplex* impulses[fftdetail::kMaxProductTerms];
  int terms = 0;
  bool any = false;
  for (int k = 0; k < partitions; ++k) {
    if (partitionFlags[k] != kPartitionAudible) continue;
    // Partition k pairs with the block that arrived k blocks ago. With 4 slots and position 1, k =
    // 3 gives (1 - 3 + 4) % 4 = 2. Adding slots keeps the dividend from going negative, as k stays
    // below slots.
    const int s = (position - k + slots) % slots;
    if (slotFlags[s] == kSlotSilent) continue;
    inputs[terms] = Slot(channel, s);
    impulses[terms] = Partition(impulseChannel, k);
    if (++terms == fftdetail::kMaxProductTerms) {
      // While any is false the first group overwrites the sum, so it needs no clearing beforehand.
      fftdetail::SumOfRealProducts(sum, inputs, impulses, terms, spectrumSize, any);
      any = true;
      terms = 0;
    }
  }
  if (terms > 0) {
    fftdetail::SumOfRealProducts(sum, inputs, impulses, terms, spectrumSize, any);
    any = true;
  }
  return any;
}

FftComplex* FftConvolver::Slot(int channel, int slot) const {
  return mInputSpectra[channel].Get() + static_cast<size_t>(slot) * SpectrumSize();
}

const FftComplex* FftConvolver::Partition(int impulseChannel, int partition) const {
  return mImpulse[impulseChannel].Get() + static_cast<size_t>(partition) * SpectrumSize();
}

// Uses the smaller of what the two buffers hold, so a failed or partial load cannot lead
// Accumulate past the end of either. The early return avoids dividing by a spectrum size of 0 on a
// direct stage.
int FftConvolver::LoadedPartitions(int impulseChannel) const {
  if (mFftSize <= 0) return 0;
  return std::min(mPartitionFlags[impulseChannel].GetSize(), mImpulse[impulseChannel].GetSize() / SpectrumSize());
}

// ---------------------------------------------------------------------------------
// FftConvolver: output and state

void FftConvolver::Consume(int n) {
  if (n <= 0) return;
  // The same count comes off each channel in use, which keeps them aligned. Before any input the
  // channel count is -1 and nothing happens.
  for (int c = 0; c < mProcessingChannels; ++c) mOutput[c].Advance(Bytes(n));
}

void FftConvolver::AppendSilence(int n) {
  if (n <= 0) return;
  for (int c = 0; c < mProcessingChannels; ++c) mOutput[c].Add(Bytes(n), nullptr);
}

// The array is a member rewritten by each call, and its pointers lead into the output queues, so
// fetch them again after the queues change.
const double* const* FftConvolver::OutputChannels() {
  for (int c = 0; c < kMaxChannels; ++c) {
    mOutputPointers[c] = c < mProcessingChannels ? static_cast<const double*>(mOutput[c].GetData()) : nullptr;
  }
  return mOutputPointers;
}

int FftConvolver::GetUnread(int channel) const {
  if (channel < 0 || channel >= kMaxChannels) return 0;
  return mOutput[channel].GetAvailable() / kSampleBytes;
}

// The channel count is left alone, so the next input of the same width continues without
// Reconfigure. Both ring positions return to 0 together, which lets the channels share transforms
// again.
void FftConvolver::Reset() {
  mHistoryPosition[0] = mHistoryPosition[1] = 0;
  ClearQueues();
  for (int c = 0; c < kMaxChannels; ++c) {
    if (mInputSpectra[c].GetSize() > 0) {
      std::memset(static_cast<void*>(mInputSpectra[c].Get()), 0, static_cast<size_t>(mInputSpectra[c].GetSize()) * sizeof(FftComplex));
    }
    if (mSlotFlags[c].GetSize() > 0) std::memset(mSlotFlags[c].Get(), 0, static_cast<size_t>(mSlotFlags[c].GetSize()));
    if (mOverlap[c].GetSize() > 0) std::memset(mOverlap[c].Get(), 0, static_cast<size_t>(mOverlap[c].GetSize()) * sizeof(double));
  }
}

// Out-of-range indices, and channels whose load failed and emptied the flags, read as silent.
uint8_t FftConvolver::GetPartitionFlag(int impulseChannel, int partition) const {
  if (impulseChannel < 0 || impulseChannel >= kMaxChannels) return kPartitionSilent;
  if (partition < 0 || partition >= mPartitionFlags[impulseChannel].GetSize()) return kPartitionSilent;
  return mPartitionFlags[impulseChannel].Get()[partition];
}

uint8_t FftConvolver::GetSlotFlag(int channel, int slot) const {
  if (channel < 0 || channel >= kMaxChannels) return kSlotSilent;
  if (slot < 0 || slot >= mSlotFlags[channel].GetSize()) return kSlotSilent;
  return mSlotFlags[channel].Get()[slot];
}
