/*
 * Keeps outgoing messages in one heap block, where InsertSorted places each new one by offset
 * among the entries not yet consumed. The owner reads from the read position and reports progress
 * with SetReadPosition; consumed entries stay in the block until DropConsumed runs. An insert can
 * drop entries or move the block, so item pointers and indices taken earlier do not survive it.
 */
#include "framework/MidiOutputList.h"

#include <climits>
#include <cstring>

#include "framework/HeapAllocation.h"

namespace plugfw {

MidiOutputList::MidiOutputList(int capacity, int growthStep) : mGrowthStep(growthStep) {
  if (capacity > 0) Reallocate(capacity);
}

MidiOutputList::~MidiOutputList() { heap::Free(mItems); }

bool MidiOutputList::Reallocate(int capacity) {
  const long long bytes =
      static_cast<long long>(capacity) * static_cast<long long>(sizeof(MidiMessage));
  if (capacity <= 0 || bytes > INT_MAX) return false;
  // The result goes into a local first, so a failure leaves mItems and mCapacity describing the
  // old block.
  void* items = heap::Reallocate(mItems, static_cast<size_t>(bytes));
  if (!items) return false;
  mItems = static_cast<MidiMessage*>(items);
  mCapacity = capacity;
  return true;
}

bool MidiOutputList::Grow() {
  if (mGrowthStep <= 0) return false;
  // With capacity 100 and step 32 this gives 100 - 4 + 32 = 128; from 96 it also gives 128.
  const long long capacity =
      static_cast<long long>(mCapacity) - mCapacity % mGrowthStep + mGrowthStep;
  if (capacity > INT_MAX) return false;
  return Reallocate(static_cast<int>(capacity));
}

bool MidiOutputList::Reserve(int capacity, int growthStep) {
  if (growthStep <= 0) return false;
  if (capacity > mCapacity && !Reallocate(capacity)) return false;
  mGrowthStep = growthStep;
  return true;
}

void MidiOutputList::DropConsumed() {
  if (mReadPosition <= 0) return;
  mCount -= mReadPosition;
  if (mCount > 0) {
    std::memmove(mItems, mItems + mReadPosition, static_cast<size_t>(mCount) * sizeof(MidiMessage));
  }
  mReadPosition = 0;
}

void MidiOutputList::SetReadPosition(int position) {
  mReadPosition = position < 0 ? 0 : (position > mCount ? mCount : position);
}

bool MidiOutputList::InsertSorted(const MidiMessage& message) {
  if (mCount >= mCapacity) {
    // A read position above 0 frees at least one slot, so no allocation is needed.
    if (mReadPosition > 0) {
      DropConsumed();
    } else if (!Grow()) {
      return false;
    }
  }

  int index = mCount;
  if (mCount > mReadPosition && message.offset < mItems[mCount - 1].offset) {
    index = mReadPosition;
    for (int i = mCount - 1; i >= mReadPosition; --i) {
      // Stopping at an equal offset keeps arrival order: 10 put into 0, 10, 10, 20 lands at index
      // 3 and only the 20 moves. If no entry stops the search, the message goes to the read
      // position.
      if (mItems[i].offset <= message.offset) {
        index = i + 1;
        break;
      }
    }
    std::memmove(mItems + index + 1, mItems + index,
                 static_cast<size_t>(mCount - index) * sizeof(MidiMessage));
  }
  mItems[index] = message;
  ++mCount;
  return true;
}

}  // namespace plugfw
