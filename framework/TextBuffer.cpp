/*
 * Holds zero-terminated text in a heap buffer whose used size includes the terminator. Set and
 * Append reduce to InsertAt, and the formatting calls to FormatSucceeded. The length is found by
 * scanning on each request, so text may be edited in place through Get. A resize counts as
 * successful only when the buffer then reports the requested size.
 */
#include "framework/TextBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace plugfw {

namespace {
// What every unset buffer reads as.
char sSharedEmptyText = 0;

// A limit of 0 or less means the whole text. The wide result lets callers reject lengths that do
// not fit an int.
long long LengthOf(const char* text, int maxLength) {
  if (!text) return 0;
  if (maxLength <= 0) return static_cast<long long>(std::strlen(text));
  return static_cast<long long>(strnlen(text, static_cast<size_t>(maxLength)));
}
}  // namespace

TextBuffer::TextBuffer(const char* text, int maxLength) {
  // A null text leaves the buffer unset without allocating, while Set with null makes it a
  // one-byte empty text.
  if (text) Set(text, maxLength);
}

char* TextBuffer::Get() {
  if (mBuffer.GetSize() > 0) return static_cast<char*>(mBuffer.Get());
  // The shared character is handed out writable, so it is zeroed again each time in case a caller
  // wrote to it.
  sSharedEmptyText = 0;
  return &sSharedEmptyText;
}

const char* TextBuffer::Get() const { return const_cast<TextBuffer*>(this)->Get(); }

int TextBuffer::GetLength() const {
  const int used = mBuffer.GetSize();
  if (used <= 0) return 0;
  return static_cast<int>(
      strnlen(static_cast<const char*>(mBuffer.Get()), static_cast<size_t>(used)));
}

bool TextBuffer::MakeEmpty() {
  mBuffer.Resize(1, false);
  if (mBuffer.GetSize() != 1) return false;
  static_cast<char*>(mBuffer.Get())[0] = 0;
  return true;
}

// Grows the used size to at least `size`; a source inside this buffer's block follows
// the block when it moves.
bool TextBuffer::Reserve(int size, const char*& source) {
  if (mBuffer.GetSize() >= size) return true;
  const int offset = mBuffer.OffsetOf(source);
  mBuffer.Resize(size, false);
  if (mBuffer.GetSize() != size) return false;
  if (offset >= 0) source = static_cast<const char*>(mBuffer.Get()) + offset;
  return true;
}

bool TextBuffer::Set(const char* text, int maxLength) {
  const long long length = LengthOf(text, maxLength);
  if (length == 0) return MakeEmpty();
  if (length >= INT_MAX) return false;
  return InsertAt(0, text, static_cast<int>(length), 0);
}

bool TextBuffer::Append(const char* text, int maxLength) {
  const long long length = LengthOf(text, maxLength);
  const int current = GetLength();
  if (length == 0) return current == 0 ? MakeEmpty() : true;
  if (length >= INT_MAX) return false;
  return InsertAt(current, text, static_cast<int>(length), 0);
}

// Keeps the first position characters, puts the text after them, then keeps tailLength of the
// characters that followed; the rest is dropped. Set is the case 0, 0 and Append the case of the
// current length with no tail.
bool TextBuffer::InsertAt(int position, const char* text, int length, int tailLength) {
  if (position < 0 || length < 0 || tailLength < 0) return false;
  const int current = GetLength();
  if (position > current || tailLength > current - position) return false;
  if (length == 0) return (position == 0 && tailLength == 0) ? MakeEmpty() : true;
  if (!text) return false;

  const long long total = static_cast<long long>(position) + length + tailLength + 1;
  if (total > INT_MAX) return false;
  const int oldUsed = mBuffer.GetSize();
  if (!Reserve(static_cast<int>(total), text)) return false;

  // The new bytes go behind the tail first and are then rotated in front of it, which
  // stays correct when the text lies inside this buffer.
  char* data = static_cast<char*>(mBuffer.Get());
  char* start = data + position;
  char* tailEnd = start + tailLength;
  // Inserting "XY" into "abcdef" at 2 with a tail of 3 first gives "abcdeXY", and the rotation
  // turns that into "abXYcde".
  std::memmove(tailEnd, text, static_cast<size_t>(length));
  std::rotate(start, tailEnd, tailEnd + length);
  data[total - 1] = 0;
  // Trimming waits until the copy is done, because the text may lie in the old bytes beyond the
  // new end.
  if (total < oldUsed) mBuffer.Resize(static_cast<int>(total), false);
  return true;
}

bool TextBuffer::SetFormatted(int maxLength, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool done = FormatSucceeded(false, maxLength, format, args);
  va_end(args);
  return done;
}

bool TextBuffer::AppendFormatted(int maxLength, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool done = FormatSucceeded(true, maxLength, format, args);
  va_end(args);
  return done;
}

const char* TextBuffer::FormatInto(bool append, int maxLength, const char* format, va_list args) {
  FormatSucceeded(append, maxLength, format, args);
  return Get();
}

// Arguments must not point into this buffer, which is resized and overwritten before they are
// read. Output beyond maxLength is cut and still counts as success; only a negative vsnprintf
// result after the resize gives false.
bool TextBuffer::FormatSucceeded(bool append, int maxLength, const char* format, va_list args) {
  if (!format) return false;
  if (maxLength < 0) maxLength = 0;
  const int base = append ? GetLength() : 0;
  const long long room = static_cast<long long>(base) + maxLength + 1;
  if (room > INT_MAX) return false;
  mBuffer.Resize(static_cast<int>(room), false);
  if (mBuffer.GetSize() != room) return false;

  char* at = static_cast<char*>(mBuffer.Get()) + base;
  // Marks the output as empty, so that a failed call which wrote nothing keeps no characters.
  at[0] = 0;
  const int written = std::vsnprintf(at, static_cast<size_t>(maxLength) + 1, format, args);
  int kept = 0;
  // With maxLength 4, "12345" reports 5 written but only "1234" is stored, so 4 are kept.
  if (written >= 0 && written < maxLength) {
    kept = written;
  } else if (at[0] != 0) {
    kept = written >= 0 ? maxLength : static_cast<int>(strnlen(at, static_cast<size_t>(maxLength)));
  }
  at[kept] = 0;
  mBuffer.Resize(base + kept + 1, false);
  return written >= 0;
}

}  // namespace plugfw
