// Fixed-capacity single-producer single-consumer queue of a plain type, without locks.
// One slot always stays free, so a queue of capacity N holds N + 1 slots.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/HeapBuffer.h"

namespace plugfw {

template <typename T>
class RingQueue {
  static_assert(std::is_trivially_copyable<T>::value, "RingQueue holds plain types only");

 public:
  // The storage is sized once here; a queue whose storage could not be allocated
  // accepts nothing.
  explicit RingQueue(int capacity) {
    if (capacity < 0) capacity = 0;
    mStorage.Resize(capacity + 1, false);
  }
  RingQueue(const RingQueue&) = delete;
  RingQueue& operator=(const RingQueue&) = delete;

  // Producer side: stores a copy of the item; false (item dropped) when the queue is full.
  bool Push(const T& item) {
    const uint64_t slots = SlotCount();
    if (slots < 2) return false;
    const uint64_t write = mWriteIndex.load(std::memory_order_relaxed);
    const uint64_t next = Advance(write, slots);
    if (next == mReadIndex.load(std::memory_order_acquire)) return false;
    std::memcpy(static_cast<void*>(mStorage.Get() + write), &item, sizeof(T));
    mWriteIndex.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side: copies the oldest item out; false (item unchanged) when empty.
  bool Pop(T& item) {
    const uint64_t slots = SlotCount();
    const uint64_t read = mReadIndex.load(std::memory_order_relaxed);
    if (slots < 2 || read == mWriteIndex.load(std::memory_order_acquire)) return false;
    std::memcpy(static_cast<void*>(&item), mStorage.Get() + read, sizeof(T));
    mReadIndex.store(Advance(read, slots), std::memory_order_release);
    return true;
  }

  // Number of items waiting.
  size_t ElementsAvailable() const {
    const uint64_t write = mWriteIndex.load(std::memory_order_acquire);
    const uint64_t read = mReadIndex.load(std::memory_order_acquire);
    return static_cast<size_t>(write >= read ? write - read : write + SlotCount() - read);
  }

 private:
  uint64_t SlotCount() const { return static_cast<uint64_t>(mStorage.GetSize()); }
  // (index + 1) modulo the slot count, without a division.
  static uint64_t Advance(uint64_t index, uint64_t slots) {
    return index + 1 == slots ? 0 : index + 1;
  }

  TypedBuffer<T> mStorage;
  // Producer and consumer indices on their own cache lines.
  alignas(64) std::atomic<uint64_t> mWriteIndex{0};
  alignas(64) std::atomic<uint64_t> mReadIndex{0};
};

}  // namespace plugfw
