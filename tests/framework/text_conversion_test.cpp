/*
 * Checks the conversions between UTF-8, the system code page and wide text, as free functions and
 * as TextBuffer methods. The code page cases expect the same bytes as UTF-8, so they hold only
 * where the system code page is UTF-8.
 */
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "framework/TextConversion.h"

namespace plugfw {
namespace {

TEST(Utf8ToWide, ReportsTheNeededCountWhenTheOutputIsTooSmall) {
  // "héllo" needs five characters and the terminator.
  struct Case {
    const char* text;
    int capacity;
    int result;
    const wchar_t* out;
  };
  // Results count the terminator. At capacity 5 the call still reports the 6 needed, but leaves an
  // empty string rather than a cut one.
  const Case cases[] = {
      {"h\xC3\xA9llo", 6, 6, L"h\u00e9llo"},
      {"h\xC3\xA9llo", 32, 6, L"h\u00e9llo"},
      {"h\xC3\xA9llo", 5, 6, L""},
      {"", 1, 1, L""},
      {"", 4, 1, L""},
  };
  for (const Case& c : cases) {
    wchar_t out[32];
    // The filler makes a missing terminator show up in the comparison.
    std::wmemset(out, L'#', 32);
    EXPECT_EQ(Utf8ToWide(out, c.text, c.capacity), c.result) << c.capacity;
    EXPECT_EQ(std::wstring(out), std::wstring(c.out));
  }
  wchar_t untouched = L'#';
  // Capacity 0 only measures: 2 characters plus the terminator, with nothing written.
  EXPECT_EQ(Utf8ToWide(&untouched, "ab", 0), 3);
  EXPECT_EQ(untouched, L'#');
}

TEST(AnsiToWide, UsesTheSystemCodePage) {
  wchar_t out[8];
  // Two bytes form one character, plus the terminator.
  EXPECT_EQ(AnsiToWide(out, "\xC3\xBC", 8), 2);
  EXPECT_EQ(std::wstring(out), L"\u00fc");
}

TEST(WideToUtf8, ConvertsOrEmpties) {
  struct Case {
    const wchar_t* text;
    const char* expected;
  };
  const Case cases[] = {{L"", ""},
                        {L"abc", "abc"},
                        {L"Gr\u00fc\u00dfe \u20ac",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC"},
                        {nullptr, ""}};
  // The old text must go even when the source is null or empty.
  for (const Case& c : cases) {
    TextBuffer out("previous");
    WideToUtf8(out, c.text);
    EXPECT_STREQ(out.Get(), c.expected);
    TextBuffer ansi("previous");
    WideToAnsi(ansi, c.text);
    EXPECT_STREQ(ansi.Get(), c.expected);
  }
}

TEST(TextBufferConversions, CodePageRoundTrips) {
  const char* texts[] = {"", "plain",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC"};
  for (const char* text : texts) {
    const TextBuffer source(text);
    TextBuffer utf8("previous");
    utf8.AssignUtf8FromAnsi(source);
    EXPECT_STREQ(utf8.Get(), text);
    TextBuffer ansi("previous");
    ansi.AssignAnsiFromUtf8(source);
    EXPECT_STREQ(ansi.Get(), text);

    TextBuffer inPlace(text);
    inPlace.ConvertAnsiToUtf8InPlace();
    EXPECT_STREQ(inPlace.Get(), text);
    inPlace.ConvertUtf8ToAnsiInPlace();
    EXPECT_STREQ(inPlace.Get(), text);
  }
  // An unset source still replaces the target's text.
  TextBuffer unset;
  TextBuffer out("previous");
  out.AssignUtf8FromAnsi(unset);
  EXPECT_STREQ(out.Get(), "");
}

}  // namespace
}  // namespace plugfw
