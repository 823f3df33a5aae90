// NUL-terminated growable string (UTF-8 by convention) over a HeapBuffer.
#pragma once

#include <cstdarg>

#include "framework/HeapBuffer.h"

#if defined(__GNUC__)
#define PLUGFW_PRINTF_MEMBER(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define PLUGFW_PRINTF_MEMBER(formatIndex, firstArg)
#endif

namespace plugfw {

class TextBuffer {
 public:
  static constexpr int kGranularity = 128;

  // With a text it behaves as Set; without one the buffer stays unallocated.
  explicit TextBuffer(const char* text = nullptr, int maxLength = 0);
  TextBuffer(const TextBuffer& other) = default;
  TextBuffer& operator=(const TextBuffer& other) {
    mBuffer.CopyFrom(other.mBuffer);
    return *this;
  }

  // The text; a buffer with used size 0 reads as a shared empty string, never null.
  char* Get();
  const char* Get() const;
  // Bytes before the first NUL (0 while the used size is 0).
  int GetLength() const;
  // Used size in bytes (string length + 1 after the writers below).
  int GetSize() const { return mBuffer.GetSize(); }
  int GetAllocatedSize() const { return mBuffer.GetAllocatedSize(); }
  // Raw resize of the byte block (used by the conversions); see HeapBuffer::Resize.
  char* Resize(int size, bool allowShrink = true) {
    return static_cast<char*>(mBuffer.Resize(size, allowShrink));
  }
  // Exact byte copy of the other buffer; empty when it cannot be made.
  TextBuffer& CopyFrom(const TextBuffer& other) { return *this = other; }

  // Writers return false when they refused the input or could not allocate; the
  // old text then stays as it was. maxLength <= 0 means the whole text.
  bool Set(const char* text, int maxLength = 0);
  bool Append(const char* text, int maxLength = 0);
  // Puts `length` bytes of text at position, moving the `tailLength` bytes found
  // there up behind them; the text ends after the moved tail.
  bool InsertAt(int position, const char* text, int length, int tailLength);

  bool SetFormatted(int maxLength, const char* format, ...) PLUGFW_PRINTF_MEMBER(3, 4);
  bool AppendFormatted(int maxLength, const char* format, ...) PLUGFW_PRINTF_MEMBER(3, 4);
  // printf-style worker of the two above, at most maxLength characters; returns the text.
  const char* FormatInto(bool append, int maxLength, const char* format, va_list args);

  // Code-page conversions (the system code page and UTF-8).
  void AssignUtf8FromAnsi(const TextBuffer& ansiText);
  void AssignAnsiFromUtf8(const TextBuffer& utf8Text);
  void ConvertAnsiToUtf8InPlace();
  void ConvertUtf8ToAnsiInPlace();

 private:
  bool MakeEmpty();
  bool Reserve(int size, const char*& source);
  bool FormatSucceeded(bool append, int maxLength, const char* format, va_list args);

  HeapBuffer mBuffer{kGranularity};
};

}  // namespace plugfw
