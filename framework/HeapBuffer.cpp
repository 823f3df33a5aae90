/*
 * Keeps growable blocks of heap bytes and can make allocations fail on request. Resize keeps the
 * present block while the new size suits it, and otherwise asks AllocationSizeFor how large the
 * next one should be. Blocks are taken through the heap functions, which check the calling
 * thread's failure counter before they turn to the C library.
 */
#include "framework/HeapBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/HeapAllocation.h"

namespace plugfw {

namespace heap {
namespace {
thread_local int tFailuresPending = 0;

bool ConsumeFailure() {
  if (tFailuresPending <= 0) return false;
  --tFailuresPending;
  return true;
}
}  // namespace

void* Allocate(size_t size) { return ConsumeFailure() ? nullptr : std::malloc(size); }

// A simulated failure leaves the block untouched, as a failed realloc does, so the caller still
// owns it.
void* Reallocate(void* block, size_t size) {
  return ConsumeFailure() ? nullptr : std::realloc(block, size);
}

void Free(void* block) { std::free(block); }

void FailNextAllocations(int count) { tFailuresPending = std::max(count, 0); }

int PendingAllocationFailures() { return tFailuresPending; }
}  // namespace heap

namespace {
constexpr long long kPage = 4096;
constexpr long long kPageReserve = 96;
constexpr long long kMaxLargeStep = 4194304;
}  // namespace

HeapBuffer::HeapBuffer(int granularity) : mGranularity(granularity) {}

HeapBuffer::HeapBuffer(const HeapBuffer& other) : mGranularity(other.mGranularity) {
  // The copy takes over the allocated size too, so it has the same room to grow; if the allocation
  // fails it stays empty.
  if (!other.mData || other.mAllocatedSize <= 0) return;
  void* block = heap::Allocate(static_cast<size_t>(other.mAllocatedSize));
  if (!block) return;
  if (other.mUsedSize > 0) std::memcpy(block, other.mData, static_cast<size_t>(other.mUsedSize));
  mData = block;
  mAllocatedSize = other.mAllocatedSize;
  mUsedSize = other.mUsedSize;
}

HeapBuffer::~HeapBuffer() { heap::Free(mData); }

long long HeapBuffer::AllocationSizeFor(int newSize) const {
  if (newSize == 0) return 0;
  const long long size = newSize;
  // With granularity 4096, size 5000 gives a step of 4096 and a sum of 9192, cut to 8192 and then
  // to 8096. The cut loses less than the step added, so the size still fits. With granularity 256,
  // size 100 simply gives 356.
  long long step = std::max<long long>(mGranularity, size / 2);
  if (mGranularity < kPage) return size + step;
  step = std::min(step - step % kPage, kMaxLargeStep);
  const long long pages = size + kPageReserve + step;
  return pages - pages % kPage - kPageReserve;
}

void* HeapBuffer::Resize(int newSize, bool allowShrink) {
  if (newSize < 0) newSize = 0;
  if (newSize == mUsedSize) return Get();

  long long threshold = 0;
  if (allowShrink && newSize < mUsedSize) {
    const long long allocated = mAllocatedSize;
    // A shrink moves the block once the new size is below half the allocation and more than four
    // granularities under it. The floor of 1 sends a shrink to 0 on to the release below.
    threshold = std::max<long long>(
        std::min(allocated / 2, allocated - 4 * static_cast<long long>(mGranularity)), 1);
  }
  if (newSize <= mAllocatedSize && newSize >= threshold) {
    mUsedSize = newSize;
    return Get();
  }

  const long long newAllocation = AllocationSizeFor(newSize);
  if (newAllocation > INT_MAX) return Get();
  if (newAllocation == mAllocatedSize) {
    mUsedSize = newSize;
    return Get();
  }
  if (newAllocation == 0) {
    heap::Free(mData);
    mData = nullptr;
    mAllocatedSize = 0;
    mUsedSize = 0;
    return nullptr;
  }

  // The old block survives a failed realloc, so a fresh block and a copy are tried next. One
  // simulated failure is absorbed here; it takes two to make Resize fail.
  void* block = heap::Reallocate(mData, static_cast<size_t>(newAllocation));
  if (!block) {
    block = heap::Allocate(static_cast<size_t>(newAllocation));
    if (!block) return Get();
    const int kept = std::min(mUsedSize, newSize);
    if (kept > 0) std::memcpy(block, mData, static_cast<size_t>(kept));
    heap::Free(mData);
  }
  mData = block;
  mAllocatedSize = static_cast<int>(newAllocation);
  mUsedSize = newSize;
  return mData;
}

int HeapBuffer::OffsetOf(const void* pointer) const {
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  const uintptr_t start = reinterpret_cast<uintptr_t>(mData);
  if (!mData || address < start || address - start >= static_cast<uintptr_t>(mAllocatedSize))
    return -1;
  return static_cast<int>(address - start);
}

HeapBuffer& HeapBuffer::CopyFrom(const HeapBuffer& other) {
  if (&other == this) return *this;
  Resize(other.mUsedSize, true);
  // Resize reports failure through the size, so a mismatch means there is no room for the bytes.
  if (mUsedSize == other.mUsedSize) {
    if (mUsedSize > 0) std::memcpy(mData, other.mData, static_cast<size_t>(mUsedSize));
  } else {
    Resize(0, true);
  }
  return *this;
}

}  // namespace plugfw
