// FIFO of bytes over one growable buffer: added behind, read from the front. Used by the
// convolution engine for output queues and the direct-convolution history.
#pragma once

#include "framework/HeapBuffer.h"

class SampleQueue {
 public:
  SampleQueue() = default;
  SampleQueue(const SampleQueue&) = delete;
  SampleQueue& operator=(const SampleQueue&) = delete;

  // Appends `bytes` bytes copied from data, or zeros when data is null. Returns the added
  // bytes, or null when the queue could not grow (then nothing is added).
  void* Add(int bytes, const void* data);

  // Appends `bytes` bytes that the caller writes at once through the returned pointer
  // (left as they are, not zeroed). Null when the queue could not grow.
  void* AddForWriting(int bytes);

  // Drops `bytes` unread bytes from the front; compacts once more than half is read.
  void Advance(int bytes);

  // Empties the queue; its storage stays.
  void Clear();

  int GetAvailable() const { return mBuffer.GetSize() - mReadPosition; }

  // The unread bytes, or null while the queue is empty.
  void* GetData() const;

 private:
  plugfw::HeapBuffer mBuffer{4096};
  int mReadPosition = 0;
};
