/*
 * Keeps unread bytes between mReadPosition and the buffer's size. Adding grows the buffer at its
 * end, advancing moves the read position, and space is reclaimed when the queue runs empty or more
 * than half of it has been read.
 */
#include "dsp/SampleQueue.h"

#include <climits>
#include <cstring>

void* SampleQueue::AddForWriting(int bytes) {
  if (bytes <= 0) return nullptr;
  if (mReadPosition >= mBuffer.GetSize()) {
    mBuffer.Resize(0, false);
    mReadPosition = 0;
  }
  const int used = mBuffer.GetSize();
  if (bytes > INT_MAX - used) return nullptr;
  mBuffer.Resize(used + bytes, false);
  // A failed growth shows only as an unchanged or wrong size.
  if (mBuffer.GetSize() != used + bytes) return nullptr;
  return static_cast<char*>(mBuffer.Get()) + used;
}

void* SampleQueue::Add(int bytes, const void* data) {
  char* target = static_cast<char*>(AddForWriting(bytes));
  if (!target) return nullptr;
  if (data) {
    std::memcpy(target, data, static_cast<size_t>(bytes));
  } else {
    std::memset(target, 0, static_cast<size_t>(bytes));
  }
  return target;
}

void SampleQueue::Advance(int bytes) {
  const int used = mBuffer.GetSize();
  long long position = static_cast<long long>(mReadPosition) + bytes;
  if (position < 0) position = 0;
  if (position > used) position = used;
  mReadPosition = static_cast<int>(position);
  // Of 100 bytes, reading 50 moves nothing, while reading 51 moves the other 49 to the front. A
  // move thus copies fewer bytes than were read.
  if (2LL * mReadPosition <= used) return;
  const int unread = used - mReadPosition;
  char* base = static_cast<char*>(mBuffer.Get());
  if (unread > 0) std::memmove(base, base + mReadPosition, static_cast<size_t>(unread));
  mBuffer.Resize(unread, false);
  mReadPosition = 0;
}

void SampleQueue::Clear() {
  mBuffer.Resize(0, false);
  mReadPosition = 0;
}

void* SampleQueue::GetData() const {
  if (mReadPosition < 0 || mReadPosition >= mBuffer.GetSize()) return nullptr;
  return static_cast<char*>(mBuffer.Get()) + mReadPosition;
}
