/*
 * Appends values to a growing byte block and reads strings back from given positions. The
 * appenders obtain their space from Extend, which returns the old length as the place to write.
 * Readers return the position after what they read, so calls can be chained in the order the
 * values were written.
 */
#include "framework/StateChunk.h"

#include <climits>
#include <cstdint>

namespace plugfw {

int StateChunk::Extend(long long size, const void*& source) {
  const int length = Size();
  const long long newLength = length + size;
  if (size < 0 || newLength > INT_MAX) return -1;
  // The offset is taken before the resize, since a moved block leaves the old pointer dangling.
  const int offset = mBuffer.OffsetOf(source);
  mBuffer.Resize(static_cast<int>(newLength), true);
  if (Size() != newLength) return -1;
  if (offset >= 0) source = GetData() + offset;
  return length;
}

int StateChunk::PutBytes(const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return -1;
  if (size == 0) return Size();
  const int at = Extend(size, data);
  if (at < 0) return -1;
  std::memmove(GetData() + at, data, static_cast<size_t>(size));
  return Size();
}

int StateChunk::PutString(const char* text) {
  const size_t textLength = text ? std::strlen(text) : 0;
  if (textLength > static_cast<size_t>(INT32_MAX)) return -1;
  const int32_t length = static_cast<int32_t>(textLength);
  const void* source = text;
  // Length and bytes are requested together so that a failure cannot leave a length without its
  // text. Appending "abc" at length 10 takes 4 + 3 bytes and returns 17.
  const int at = Extend(static_cast<long long>(sizeof(length)) + length, source);
  if (at < 0) return -1;
  std::memcpy(GetData() + at, &length, sizeof(length));
  if (length > 0)
    std::memmove(GetData() + at + sizeof(length), source, static_cast<size_t>(length));
  return Size();
}

int StateChunk::PutChunk(const StateChunk& other) {
  // Appending a chunk to itself copies the bytes it had before the call.
  const int size = other.Size();
  if (size == 0) return Size();
  // Size and source are fixed before Extend because both change when other is this chunk.
  const void* source = other.GetData();
  const int at = Extend(size, source);
  if (at < 0) return -1;
  std::memmove(GetData() + at, source, static_cast<size_t>(size));
  return Size();
}

int StateChunk::GetString(TextBuffer& text, int startPos) const {
  int32_t length = 0;
  const int bytesPos = Get(&length, startPos);
  if (bytesPos < 0 || length < 0 || !Holds(bytesPos, length)) return -1;
  // A length of 0 must not reach Set, which would take it as "no limit" and read up to some later
  // zero byte.
  const bool stored = length > 0
                          ? text.Set(reinterpret_cast<const char*>(GetData() + bytesPos), length)
                          : text.Set("");
  return stored ? bytesPos + length : -1;
}

}  // namespace plugfw
