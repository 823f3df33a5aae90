// The processor's bypass delay: one ring of `length` samples per input channel.
#pragma once

#include <atomic>

#include "framework/HeapBuffer.h"

namespace plugfw {

class LatencyDelayLine {
 public:
  static constexpr int kRingGranularity = 4096;

  // Channel counts below 0 count as 0. The line starts with length 0.
  LatencyDelayLine(int nInputs, int nOutputs);
  LatencyDelayLine(const LatencyDelayLine&) = delete;
  LatencyDelayLine& operator=(const LatencyDelayLine&) = delete;

  // Makes room for `maxLength` samples per input channel (the room never shrinks), so
  // that later lengths up to it never move the storage the audio thread reads. Not while
  // a block runs. False when the room cannot be made.
  bool Reserve(int maxLength);

  // Asks for a new length. Within the reserved room the change is handed to the audio
  // thread: the next Process starts it (ring cleared, position 0), so it may be called
  // while blocks run. Beyond the room the ring is resized, cleared and restarted at once
  // (only while no block runs); when it cannot be sized (or the length is negative) the
  // old length stays, restarted from silence too, and the result is false.
  bool SetLength(int length);

  // Starts a length handed over by SetLength, if any; audio thread. Returns the length
  // in force.
  int ApplyPendingLength();

  // Delays input j into output j for every channel below both counts, frame by frame;
  // each input sample is read before the output sample is written, so buffers may be
  // shared. Returns the number of output channels written (0 with an empty ring or a
  // missing pointer array); outputs from that count on are not touched.
  int Process(double** inputs, double** outputs, int nFrames);

  // The length asked for last (in force from the next Process on).
  int GetLength() const;
  int GetWritePosition() const { return mWritePosition; }
  int NInputs() const { return mNInputs; }
  int NOutputs() const { return mNOutputs; }
  int RingSize() const { return mRing.GetSize(); }

 private:
  static constexpr int kNoPending = -1;

  bool ResizeRing(long long size);
  void Restart(int length);

  TypedBuffer<double> mRing{kRingGranularity};
  int mNInputs;
  int mNOutputs;
  int mWritePosition = 0;
  int mLength = 0;
  std::atomic<int> mPendingLength{kNoPending};
};

}  // namespace plugfw
