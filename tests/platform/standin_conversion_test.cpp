// MultiByteToWideChar and WideCharToMultiByte: UTF-8 <-> UTF-32 wchar_t.
#include <string>

#include "standin_test_support.h"

namespace {

// One row of the decoding table. The bytes sit in a std::string, so a row can hold a NUL, and its
// size is the length handed to the call. An empty `expected` marks failure, so a successful
// conversion to no text cannot be written as a row.
struct ToWideCase {
  const char* label;
  std::string bytes;
  DWORD flags;
  std::wstring expected;  // empty: the conversion fails with `error`
  DWORD error;
};

// Each value becomes one wchar_t, which is 32 bits wide here, so 0x1F3B5 stays a single unit. A
// list with a 0 inside keeps its full length: {'a', 0, 'b'} gives three units.
std::wstring Wide(std::initializer_list<uint32_t> units) {
  std::wstring text;
  for (uint32_t unit : units) text.push_back(static_cast<wchar_t>(unit));
  return text;
}

// U+FFFD, the replacement character; the rows below count how many of them a broken sequence
// yields.
const uint32_t R = 0xFFFD;

// A cut-off sequence that was valid so far collapses into one replacement: E2 82 before 'z' gives
// R, 'z'. Bytes that can neither start nor continue a valid sequence are replaced singly: after ED
// the byte A0 is not allowed, so ED A0 80 gives three.
TEST(standin_Conversion, Utf8ToWideDecodesAndReplacesBrokenSequences) {
  const ToWideCase cases[] = {
      {"ascii", "abc", 0, L"abc", 0},
      {"two bytes", "\xC3\xA9", 0, Wide({0xE9}), 0},
      {"three bytes", "\xE2\x82\xAC", 0, Wide({0x20AC}), 0},
      {"four bytes, one unit", "\xF0\x9F\x8E\xB5", 0, Wide({0x1F3B5}), 0},
      {"explicit length keeps NUL", std::string("a\0b", 3), 0, Wide({'a', 0, 'b'}), 0},
      {"lone continuation", "a\x80z", 0, Wide({'a', R, 'z'}), 0},
      {"overlong", "\xC0\xAF", 0, Wide({R, R}), 0},
      {"truncated sequence is one replacement", "\xE2\x82z", 0, Wide({R, 'z'}), 0},
      {"truncated at the end", "\xE2\x82", 0, Wide({R}), 0},
      {"encoded surrogate", "\xED\xA0\x80", 0, Wide({R, R, R}), 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, Wide({R, R, R, R}), 0},
      {"invalid lead", "\xF5\x80", 0, Wide({R, R}), 0},
      {"strict accepts valid text", "\xC3\xA9", MB_ERR_INVALID_CHARS, Wide({0xE9}), 0},
      {"strict refuses broken text", "a\x80", MB_ERR_INVALID_CHARS, L"",
       ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const ToWideCase& c : cases) {
    SCOPED_TRACE(c.label);
    int length = static_cast<int>(c.bytes.size());
    wchar_t out[16] = {};
    // Cleared for each row, so that an error left by an earlier row cannot pass for this one's.
    SetLastError(0);
    // The size query and the real conversion must agree on the count, replacements included.
    int needed = MultiByteToWideChar(CP_UTF8, c.flags, c.bytes.data(), length, nullptr, 0);
    int written = MultiByteToWideChar(CP_UTF8, c.flags, c.bytes.data(), length, out, 16);
    if (c.expected.empty()) {
      EXPECT_EQ(0, needed);
      EXPECT_EQ(0, written);
      EXPECT_EQ(c.error, GetLastError());
      continue;
    }
    EXPECT_EQ(static_cast<int>(c.expected.size()), needed);
    // Fatal on a mismatch, because `written` is the length used to read the buffer on the next
    // line.
    ASSERT_EQ(static_cast<int>(c.expected.size()), written);
    EXPECT_EQ(c.expected, std::wstring(out, written));
  }
}

struct ToUtf8Case {
  const char* label;
  std::wstring text;
  DWORD flags;
  std::string expected;  // empty: the conversion fails with `error`
  DWORD error;
};

// Units are whole code points, not UTF-16: 0xD83C 0xDFB5 would be U+1F3B5 as a pair, but here each
// is invalid alone and becomes EF BF BD, six bytes in all. Valid units take two to four bytes
// outside ASCII, so the "all lengths" row needs 2 + 3 + 4 = 9.
TEST(standin_Conversion, WideToUtf8EncodesAndReplacesInvalidUnits) {
  const ToUtf8Case cases[] = {
      {"ascii", L"abc", 0, "abc", 0},
      {"all lengths", Wide({0xE9, 0x20AC, 0x1F3B5}), 0, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", 0},
      {"low surrogate", Wide({0xDC00}), 0, "\xEF\xBF\xBD", 0},
      {"surrogate pair is two invalid units", Wide({0xD83C, 0xDFB5}), 0, "\xEF\xBF\xBD\xEF\xBF\xBD",
       0},
      {"above U+10FFFF", Wide({0x110000}), 0, "\xEF\xBF\xBD", 0},
      {"negative unit", Wide({0xFFFFFFFF}), 0, "\xEF\xBF\xBD", 0},
      {"strict refuses a surrogate", Wide({'a', 0xD800}), WC_ERR_INVALID_CHARS, "",
       ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const ToUtf8Case& c : cases) {
    SCOPED_TRACE(c.label);
    int length = static_cast<int>(c.text.size());
    char out[32] = {};
    SetLastError(0);
    int needed =
        WideCharToMultiByte(CP_UTF8, c.flags, c.text.data(), length, nullptr, 0, nullptr, nullptr);
    int written =
        WideCharToMultiByte(CP_UTF8, c.flags, c.text.data(), length, out, 32, nullptr, nullptr);
    if (c.expected.empty()) {
      EXPECT_EQ(0, needed);
      EXPECT_EQ(0, written);
      EXPECT_EQ(c.error, GetLastError());
      continue;
    }
    EXPECT_EQ(static_cast<int>(c.expected.size()), needed);
    ASSERT_EQ(static_cast<int>(c.expected.size()), written);
    EXPECT_EQ(c.expected, std::string(out, written));
  }
}

// `textLength` counts source units and `outLength` target units, so their meaning swaps with the
// direction: bytes to characters, then characters to bytes. An `outLength` of 0 asks for the size
// needed and writes nothing.
struct SizeCase {
  const char* label;
  int textLength;  // -1: through the terminator
  int outLength;
  int result;
  DWORD error;
};

// "h\xC3\xA9" is 3 bytes and 2 characters; with its terminator 4 bytes and 3 characters.
TEST(standin_Conversion, SizeProtocolBothWays) {
  const SizeCase toWide[] = {
      {"query with terminator", -1, 0, 3, 0},
      {"exact fit with terminator", -1, 3, 3, 0},
      {"one short", -1, 2, 0, ERROR_INSUFFICIENT_BUFFER},
      {"query without terminator", 3, 0, 2, 0},
      {"exact fit without terminator", 3, 2, 2, 0},
  };
  for (const SizeCase& c : toWide) {
    SCOPED_TRACE(c.label);
    wchar_t out[8];
    // The filler shows afterwards which units the call wrote.
    std::fill(std::begin(out), std::end(out), L'#');
    SetLastError(0);
    EXPECT_EQ(c.result,
              MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", c.textLength, out, c.outLength));
    EXPECT_EQ(c.error, GetLastError());
    if (c.result > 0 && c.outLength > 0) {
      EXPECT_EQ(Wide({'h', 0xE9}), std::wstring(out, 2));
      // The terminator is converted just when the length is -1. With an explicit length of 3
      // bytes, two units are written and the third keeps its '#', so a caller passing a length
      // must terminate the text itself.
      EXPECT_EQ(c.textLength == -1 ? L'\0' : L'#', out[2]);
    }
  }
  const SizeCase toUtf8[] = {
      {"query with terminator", -1, 0, 4, 0},
      {"exact fit with terminator", -1, 4, 4, 0},
      {"one short", -1, 3, 0, ERROR_INSUFFICIENT_BUFFER},
      {"query without terminator", 2, 0, 3, 0},
      {"exact fit without terminator", 2, 3, 3, 0},
  };
  // A std::wstring, whose c_str() supplies the terminator that the rows with length -1 read up to.
  const std::wstring text = Wide({'h', 0xE9});
  for (const SizeCase& c : toUtf8) {
    SCOPED_TRACE(c.label);
    char out[8];
    std::fill(std::begin(out), std::end(out), '#');
    SetLastError(0);
    EXPECT_EQ(c.result, WideCharToMultiByte(CP_UTF8, 0, text.c_str(), c.textLength, out,
                                            c.outLength, nullptr, nullptr));
    EXPECT_EQ(c.error, GetLastError());
    if (c.result > 0 && c.outLength > 0) {
      EXPECT_EQ("h\xC3\xA9", std::string(out, 3));
      // The same rule in bytes: the text fills out[0] to out[2], and out[3] is either the
      // converted terminator or untouched filler.
      EXPECT_EQ(c.textLength == -1 ? '\0' : '#', out[3]);
    }
  }
}

TEST(standin_Conversion, SystemCodePageIsUtf8) {
  EXPECT_EQ(65001u, GetACP());
  wchar_t wide[4] = {};
  // Both counts include the terminator: two bytes become one character plus NUL, 2, and going back
  // gives two bytes plus NUL, 3. The way back reads `wide`, so a failure here ends the test.
  ASSERT_EQ(2, MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9", -1, wide, 4));
  EXPECT_EQ(0xE9, wide[0]);
  char bytes[4] = {};
  ASSERT_EQ(3, WideCharToMultiByte(CP_ACP, 0, wide, -1, bytes, 4, nullptr, nullptr));
  EXPECT_STREQ("\xC3\xA9", bytes);
}

// Result and last error are kept together because the next call resets the error.
struct Outcome {
  int result;
  DWORD error;
};

Outcome ToWide(UINT page, DWORD flags, const char* text, int length, wchar_t* out, int size) {
  SetLastError(0);
  int result = MultiByteToWideChar(page, flags, text, length, out, size);
  return {result, GetLastError()};
}

// Flags stay 0 and the length -1, so a refusal can come just from the page, the default character
// or the used-default pointer. The converted bytes are dropped.
Outcome ToUtf8(UINT page, const wchar_t* text, const char* defaultChar, BOOL* usedDefault) {
  char out[8];
  SetLastError(0);
  int result = WideCharToMultiByte(page, 0, text, -1, out, 8, defaultChar, usedDefault);
  return {result, GetLastError()};
}

TEST(standin_Conversion, BadArgumentsFail) {
  wchar_t wide[8];
  BOOL usedDefault = FALSE;
  // The calls run while this table is being filled, before the loop starts; each row therefore
  // stores its own error instead of leaving it to GetLastError.
  const struct {
    const char* label;
    Outcome outcome;
    DWORD error;
  } cases[] = {
      {"other code page to wide", ToWide(1252, 0, "a", -1, wide, 8), ERROR_INVALID_PARAMETER},
      {"other code page to bytes", ToUtf8(1252, L"a", nullptr, nullptr), ERROR_INVALID_PARAMETER},
      {"flags UTF-8 does not take", ToWide(CP_UTF8, 0x1, "a", -1, wide, 8), ERROR_INVALID_FLAGS},
      {"empty length", ToWide(CP_UTF8, 0, "a", 0, wide, 8), ERROR_INVALID_PARAMETER},
      {"length below -1", ToWide(CP_UTF8, 0, "a", -2, wide, 8), ERROR_INVALID_PARAMETER},
      {"no text", ToWide(CP_UTF8, 0, nullptr, -1, wide, 8), ERROR_INVALID_PARAMETER},
      {"no buffer for a size", ToWide(CP_UTF8, 0, "a", -1, nullptr, 8), ERROR_INVALID_PARAMETER},
      {"default character with UTF-8", ToUtf8(CP_UTF8, L"a", "?", nullptr),
       ERROR_INVALID_PARAMETER},
      {"used-default flag with UTF-8", ToUtf8(CP_UTF8, L"a", nullptr, &usedDefault),
       ERROR_INVALID_PARAMETER},
      {"default character with the system code page", ToUtf8(CP_ACP, L"a", "?", nullptr),
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(0, c.outcome.result);
    EXPECT_EQ(c.error, c.outcome.error);
  }
}

}  // namespace
