/*
 * Converts text between UTF-8, the system code page and UTF-16, with wide text as the step between
 * the two byte encodings. Two helpers that take the code page as a parameter do the work: each
 * asks Windows for the size first and converts in a second call. The TextBuffer members chain them
 * through a temporary wide buffer, and a failed conversion gives empty text.
 */
#include "framework/TextConversion.h"

#include <climits>

#include "platform/win32.h"

namespace plugfw {

namespace {

void WideToCodePage(UINT codePage, TextBuffer& out, const wchar_t* text) {
  const int size =
      text ? WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
  // The size includes the terminator, as the input length is -1; excluding INT_MAX keeps size + 1
  // from overflowing.
  if (size <= 0 || size >= INT_MAX) {
    out.Set("");
    return;
  }
  char* bytes = out.Resize(size + 1, false);
  if (out.GetSize() != size + 1) {
    out.Set("");
    return;
  }
  bytes[size] = 0;
  if (WideCharToMultiByte(codePage, 0, text, -1, bytes, size, nullptr, nullptr) <= 0) out.Set("");
}

// A null out only asks for the size. "abc" needs 4: with capacity 3, out becomes empty and 4 is
// returned, so a result above capacity means it did not fit.
int CodePageToWide(UINT codePage, wchar_t* out, const char* text, int capacity) {
  const int needed = text ? MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0) : 0;
  if (needed > 0 && needed <= capacity && out) {
    return MultiByteToWideChar(codePage, 0, text, -1, out, capacity);
  }
  if (out && capacity > 0) out[0] = 0;
  return needed;
}

// A wide copy of the text in a temporary of 2 x length + 1 characters; empty when the
// text needs more or cannot be converted.
bool ToWideTemporary(UINT codePage, const TextBuffer& text, TypedBuffer<wchar_t>& wide) {
  const long long capacity = 2LL * text.GetLength() + 1;
  if (capacity > INT_MAX / static_cast<long long>(sizeof(wchar_t))) return false;
  wchar_t* out = wide.Resize(static_cast<int>(capacity), false);
  if (wide.GetSize() != capacity) return false;
  // Text that cannot be converted still returns true, with an empty wide string; false means the
  // temporary could not be sized.
  if (CodePageToWide(codePage, out, text.Get(), static_cast<int>(capacity)) > capacity) out[0] = 0;
  return true;
}

}  // namespace

void WideToUtf8(TextBuffer& out, const wchar_t* text) { WideToCodePage(CP_UTF8, out, text); }

void WideToAnsi(TextBuffer& out, const wchar_t* text) { WideToCodePage(CP_ACP, out, text); }

int Utf8ToWide(wchar_t* out, const char* text, int capacity) {
  return CodePageToWide(CP_UTF8, out, text, capacity);
}

int AnsiToWide(wchar_t* out, const char* text, int capacity) {
  return CodePageToWide(CP_ACP, out, text, capacity);
}

void TextBuffer::AssignUtf8FromAnsi(const TextBuffer& ansiText) {
  TypedBuffer<wchar_t> wide;
  if (!ToWideTemporary(CP_ACP, ansiText, wide)) {
    Set("");
    return;
  }
  WideToUtf8(*this, wide.Get());
}

void TextBuffer::AssignAnsiFromUtf8(const TextBuffer& utf8Text) {
  TypedBuffer<wchar_t> wide;
  if (!ToWideTemporary(CP_UTF8, utf8Text, wide)) {
    Set("");
    return;
  }
  WideToAnsi(*this, wide.Get());
}

void TextBuffer::ConvertAnsiToUtf8InPlace() {
  TextBuffer converted;
  converted.AssignUtf8FromAnsi(*this);
  // After a failed conversion this copies an empty text, so the old one is not kept.
  CopyFrom(converted);
}

void TextBuffer::ConvertUtf8ToAnsiInPlace() {
  TextBuffer converted;
  converted.AssignAnsiFromUtf8(*this);
  CopyFrom(converted);
}

}  // namespace plugfw
