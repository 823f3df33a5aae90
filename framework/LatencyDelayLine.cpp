/*
 * Delays each input channel by a whole number of samples by reading a ring cell just before
 * overwriting it. SetLength either leaves the new length in the atomic mPendingLength, which
 * Process collects before it touches a sample, or resizes the ring on the spot. Both routes end in
 * Restart, which silences the ring and rewinds the position, so a length change costs the delayed
 * audio.
 */
#include "framework/LatencyDelayLine.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace plugfw {

LatencyDelayLine::LatencyDelayLine(int nInputs, int nOutputs)
    : mNInputs(std::max(nInputs, 0)), mNOutputs(std::max(nOutputs, 0)) {}

bool LatencyDelayLine::ResizeRing(long long size) {
  if (size < 0 || size > INT_MAX) return false;
  mRing.Resize(static_cast<int>(size));
  // A shrink that could not move to a smaller block keeps the larger one.
  if (mRing.GetSize() > size) mRing.Resize(static_cast<int>(size), false);
  return mRing.GetSize() == size;
}

void LatencyDelayLine::Restart(int length) {
  mLength = length;
  mWritePosition = 0;
  const long long used = static_cast<long long>(length) * mNInputs;
  // Only the part used by this length is cleared; cells beyond it are cleared when a longer length
  // starts.
  if (used > 0) std::memset(mRing.Get(), 0, static_cast<size_t>(used) * sizeof(double));
}

bool LatencyDelayLine::Reserve(int maxLength) {
  if (maxLength < 0) return false;
  const long long size = static_cast<long long>(maxLength) * mNInputs;
  if (size <= mRing.GetSize()) return true;
  if (size > INT_MAX) return false;
  mRing.Resize(static_cast<int>(size), false);
  if (mRing.GetSize() != size) return false;
  // A length still waiting in mPendingLength is left alone and starts at the next Process.
  Restart(mLength);
  return true;
}

bool LatencyDelayLine::SetLength(int length) {
  if (length >= 0 && static_cast<long long>(length) * mNInputs <= mRing.GetSize()) {
    mPendingLength.store(length, std::memory_order_release);
    return true;
  }
  // Withdraws an earlier request first; otherwise the next Process would start that one over the
  // result of this call.
  mPendingLength.store(kNoPending, std::memory_order_relaxed);
  const bool sized = length >= 0 && ResizeRing(static_cast<long long>(length) * mNInputs);
  Restart(sized ? length : mLength);
  return sized;
}

int LatencyDelayLine::ApplyPendingLength() {
  const int pending = mPendingLength.exchange(kNoPending, std::memory_order_acquire);
  if (pending != kNoPending) Restart(pending);
  return mLength;
}

int LatencyDelayLine::GetLength() const {
  const int pending = mPendingLength.load(std::memory_order_acquire);
  return pending != kNoPending ? pending : mLength;
}

int LatencyDelayLine::Process(double** inputs, double** outputs, int nFrames) {
  ApplyPendingLength();
  // A length of 0 stops here even when Reserve has given the ring room, because the wrap test
  // below would never match it.
  if (mRing.GetSize() == 0 || mLength <= 0 || !inputs || !outputs) return 0;
  const int nChannels = std::min(mNInputs, mNOutputs);
  for (int j = 0; j < nChannels; ++j) {
    if (!inputs[j] || !outputs[j]) return 0;
  }
  double* ring = mRing.Get();
  for (int i = 0; i < nFrames; ++i) {
    for (int j = 0; j < nChannels; ++j) {
      // Channels are packed by the current length, not by the reserved room: with length 4,
      // channel 1 at position 2 uses cell 1 * 4 + 2 = 6, which was last written 4 frames ago.
      double* cell = ring + static_cast<long long>(j) * mLength + mWritePosition;
      const double sample = inputs[j][i];
      outputs[j][i] = *cell;
      *cell = sample;
    }
    if (++mWritePosition == mLength) mWritePosition = 0;
  }
  return nChannels;
}

}  // namespace plugfw
