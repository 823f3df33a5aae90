// The processor's bypass delay: one ring of `length` samples per input channel.
#pragma once

#include "framework/HeapBuffer.h"

namespace plugfw {

class LatencyDelayLine {
 public:
  static constexpr int kRingGranularity = 4096;

  // Channel counts below 0 count as 0. The line starts with length 0.
  LatencyDelayLine(int nInputs, int nOutputs);
  LatencyDelayLine(const LatencyDelayLine&) = delete;
  LatencyDelayLine& operator=(const LatencyDelayLine&) = delete;

  // Sizes the ring for `length` samples per input channel, clears it and restarts at
  // position 0. When the ring cannot be sized (or the length is negative) the old length
  // and ring stay, cleared and restarted too, and the result is false: the length always
  // matches the ring.
  bool SetLength(int length);

  // Delays input j into output j for every channel below both counts, frame by frame;
  // each input sample is read before the output sample is written, so buffers may be
  // shared. Returns the number of output channels written (0 with an empty ring or a
  // missing pointer array); outputs from that count on are not touched.
  int Process(double** inputs, double** outputs, int nFrames);

  int GetLength() const { return mLength; }
  int GetWritePosition() const { return mWritePosition; }
  int NInputs() const { return mNInputs; }
  int NOutputs() const { return mNOutputs; }
  int RingSize() const { return mRing.GetSize(); }

 private:
  TypedBuffer<double> mRing{kRingGranularity};
  int mNInputs;
  int mNOutputs;
  int mWritePosition = 0;
  int mLength = 0;
};

}  // namespace plugfw
