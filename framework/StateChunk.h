// Byte chunk of saved state: values appended back to back in native byte order, read
// back at explicit positions. Strings are an int32 length followed by the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/HeapBuffer.h"
#include "framework/TextBuffer.h"

namespace plugfw {

class StateChunk {
 public:
  static constexpr int kGranularity = 4096;

  // Appenders return the new length, or -1 when the chunk could not grow (the chunk is
  // then unchanged).
  template <typename T>
  int Put(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "StateChunk stores plain values only");
    return PutBytes(&value, static_cast<int>(sizeof(T)));
  }
  int PutBytes(const void* data, int size);
  // The text's byte count as an int32, then the bytes without terminator; a null text
  // counts as empty. Nothing at all is written when both do not fit.
  int PutString(const char* text);
  int PutChunk(const StateChunk& other);

  // Reads sizeof(T) bytes at startPos; returns the position after them, or -1 (value
  // unchanged) when they are not all inside the chunk.
  template <typename T>
  int Get(T* value, int startPos) const {
    static_assert(std::is_trivially_copyable<T>::value, "StateChunk stores plain values only");
    if (!value || !Holds(startPos, static_cast<long long>(sizeof(T)))) return -1;
    std::memcpy(value, GetData() + startPos, sizeof(T));
    return startPos + static_cast<int>(sizeof(T));
  }
  // Reads a string written by PutString; returns the position after it, or -1 (text
  // unchanged) when its length is negative or its bytes run past the chunk.
  int GetString(TextBuffer& text, int startPos) const;

  int Size() const { return mBuffer.GetSize(); }
  uint8_t* GetData() { return static_cast<uint8_t*>(mBuffer.Get()); }
  const uint8_t* GetData() const { return static_cast<const uint8_t*>(mBuffer.Get()); }
  uint8_t* Resize(int size) { return static_cast<uint8_t*>(mBuffer.Resize(size, true)); }
  // Empties the chunk and frees its storage.
  void Clear() { mBuffer.Resize(0, true); }

 private:
  bool Holds(long long startPos, long long size) const {
    return startPos >= 0 && size >= 0 && startPos + size <= Size();
  }
  // Grows the chunk by `size` bytes; a source inside the chunk follows a moved block.
  // Returns the old length, or -1 when the chunk could not grow.
  int Extend(long long size, const void*& source);

  HeapBuffer mBuffer{kGranularity};
};

}  // namespace plugfw
