// Fixed ring of N pointers handed between threads. Any number of pushers, serialised by a
// mutex; one popper, which never waits (Pop and Peek take no lock and allocate nothing).
// An empty slot holds null, so null is never an item.
#pragma once

#include <atomic>
#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_CWin32Mutex.h"
#include "AAX_SDK/Interfaces/AAX_IContainer.h"

// Sequentially consistent 64-bit primitives the queue is built on.
template <typename T>
inline bool AAX_Atomic_CompareExchange(std::atomic<T*>& target, T* expected, T* desired) {
  return target.compare_exchange_strong(expected, desired);
}

template <typename T>
inline T* AAX_Atomic_Exchange(std::atomic<T*>& target, T* value) {
  return target.exchange(value);
}

template <typename T, uint32_t N>
class AAX_CAtomicQueue final : public AAX_IPointerQueue<T> {
  static_assert(N > 0 && (N & (N - 1)) == 0, "the ring size is a power of two");

 public:
  using EStatus = typename AAX_IContainer::EStatus;

  AAX_CAtomicQueue() {
    AAX_CWin32Mutex::Create(&mPushLock);
    for (auto& slot : mSlots) slot.store(nullptr);
  }
  // Items still queued belong to the owner, which frees them.
  ~AAX_CAtomicQueue() override { AAX_CWin32Mutex::Destroy(&mPushLock); }
  AAX_CAtomicQueue(const AAX_CAtomicQueue&) = delete;
  AAX_CAtomicQueue& operator=(const AAX_CAtomicQueue&) = delete;

  void Clear() override {
    for (auto& slot : mSlots) slot.store(nullptr);
  }

  // eStatus_Success, eStatus_Overflow when the ring is full (nothing changes), or
  // eStatus_Unsupported for a null item.
  EStatus Push(T* item) override {
    if (!item) return AAX_IContainer::eStatus_Unsupported;
    AAX_CWin32MutexGuard guard(&mPushLock);
    uint32_t written = mWriteIndex.fetch_add(1) + 1;
    const uint32_t slot = written & kMask;
    if (AAX_Atomic_CompareExchange<T>(mSlots[slot], nullptr, item)) {
      if (written >= N) mWriteIndex.compare_exchange_strong(written, slot);
      return AAX_IContainer::eStatus_Success;
    }
    mWriteIndex.compare_exchange_strong(written, written == 0 ? N : written - 1);
    return AAX_IContainer::eStatus_Overflow;
  }

  // The oldest item, or null when the queue is empty.
  T* Pop() override {
    const uint32_t read = (mReadIndex.load() + 1) & kMask;
    mReadIndex.store(read);
    T* item = AAX_Atomic_Exchange<T>(mSlots[read], nullptr);
    if (!item) mReadIndex.store(read - 1);
    return item;
  }

  // The item the next Pop would return, without taking it.
  T* Peek() const override { return mSlots[(mReadIndex.load() + 1) & kMask].load(); }

 private:
  static constexpr uint32_t kMask = N - 1;

  AAX_CWin32Mutex* mPushLock = nullptr;
  std::atomic<uint32_t> mReadIndex{0};
  std::atomic<uint32_t> mWriteIndex{0};
  std::atomic<T*> mSlots[N];
};
