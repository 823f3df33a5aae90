// The wrappers' list of outgoing MIDI messages, kept in sample-offset order.
#pragma once

#include "framework/MidiMessages.h"

namespace plugfw {

class MidiOutputList {
 public:
  // Room for `capacity` entries (none when that cannot be allocated); the list grows by
  // `growthStep` entries when full.
  MidiOutputList(int capacity, int growthStep);
  ~MidiOutputList();
  MidiOutputList(const MidiOutputList&) = delete;
  MidiOutputList& operator=(const MidiOutputList&) = delete;

  // Capacity truncated to a multiple of the step, plus one step. False (list unchanged)
  // with no step or no memory.
  bool Grow();
  // Puts the message after every entry with an offset not above its own, never in front
  // of the read position. Consumed entries are dropped before the list grows; false when
  // the message had to be dropped.
  bool InsertSorted(const MidiMessage& message);
  // Room for at least `capacity` entries, made in one step, and the step by which the list
  // grows from then on. False (list unchanged) when the room cannot be had or the step is
  // not positive.
  bool Reserve(int capacity, int growthStep);
  // Drops the consumed entries: the unconsumed ones move to the front, read position 0.
  void DropConsumed();

  // The owner reads the entries from the read position up to the count.
  const MidiMessage* GetItems() const { return mItems; }
  MidiMessage* GetItems() { return mItems; }
  int GetCount() const { return mCount; }
  int GetCapacity() const { return mCapacity; }
  int GetGrowthStep() const { return mGrowthStep; }
  int GetReadPosition() const { return mReadPosition; }
  // Marks the entries before the position as consumed (clamped to 0..count).
  void SetReadPosition(int position);

 private:
  bool Reallocate(int capacity);

  MidiMessage* mItems = nullptr;
  int mCapacity = 0;
  int mGrowthStep;
  int mReadPosition = 0;
  int mCount = 0;
};

}  // namespace plugfw
