// Growable heap byte buffer with one fixed growth policy, and a typed array over it.
#pragma once

#include <climits>
#include <cstddef>
#include <type_traits>

namespace plugfw {

class HeapBuffer {
 public:
  static constexpr int kDefaultGranularity = 4096;

  explicit HeapBuffer(int granularity = kDefaultGranularity);
  HeapBuffer(const HeapBuffer& other);
  HeapBuffer& operator=(const HeapBuffer& other) { return CopyFrom(other); }
  ~HeapBuffer();

  // Sets the used size (negative counts as 0), reallocating when needed. Returns the
  // data pointer, or null when the used size is 0 afterwards. On allocation failure
  // the old block, contents and sizes stay: callers compare GetSize with what they asked.
  void* Resize(int newSize, bool allowShrink = true);

  void* Get() const { return mUsedSize > 0 ? mData : nullptr; }
  int GetSize() const { return mUsedSize; }
  int GetAllocatedSize() const { return mAllocatedSize; }
  int GetGranularity() const { return mGranularity; }
  // Offset of the pointer inside the allocated block (used or not), -1 when outside.
  int OffsetOf(const void* pointer) const;

  // Makes this buffer an exact byte copy of the other; when that cannot be done the
  // buffer ends up empty and unallocated.
  HeapBuffer& CopyFrom(const HeapBuffer& other);

 private:
  long long AllocationSizeFor(int newSize) const;

  void* mData = nullptr;
  int mAllocatedSize = 0;
  int mUsedSize = 0;
  int mGranularity;
};

// Array of a plain type T over a HeapBuffer; the element count is used size / sizeof(T).
template <typename T>
class TypedBuffer {
  static_assert(std::is_trivially_copyable<T>::value, "TypedBuffer holds plain types only");

 public:
  explicit TypedBuffer(int granularity = HeapBuffer::kDefaultGranularity) : mBuffer(granularity) {}

  // Sets the element count; returns the element pointer, or null while empty. A count
  // whose byte size does not fit an int fails like an allocation failure.
  T* Resize(int count, bool allowShrink = true) {
    if (count < 0) count = 0;
    if (static_cast<long long>(count) * static_cast<long long>(sizeof(T)) > INT_MAX) return Get();
    return static_cast<T*>(mBuffer.Resize(count * static_cast<int>(sizeof(T)), allowShrink));
  }

  T* Get() const { return static_cast<T*>(mBuffer.Get()); }
  int GetSize() const { return mBuffer.GetSize() / static_cast<int>(sizeof(T)); }
  const HeapBuffer& GetBuffer() const { return mBuffer; }

 private:
  HeapBuffer mBuffer;
};

}  // namespace plugfw
