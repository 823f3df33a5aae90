/*
 * Checks TextBuffer's writers on ordinary, limited, overlapping and failing input. Most tests run
 * a table of cases, each on a fresh buffer, and then compare both the text and GetSize, which
 * counts the terminating nul, while GetLength stops at the first nul. A buffer that was never
 * written has size 0, an empty but written one size 1. FailAllocations makes a given number of
 * allocations fail within its scope: one drives a writer from realloc to its fresh-block fallback,
 * two make the write fail.
 */
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "framework/TextBuffer.h"
#include "TestSupport.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;

TEST(TextBuffer, UnsetBufferReadsAsTheSharedEmptyString) {
  TextBuffer a;
  const TextBuffer b(nullptr);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetAllocatedSize(), 0);
  ASSERT_NE(a.Get(), nullptr);
  EXPECT_STREQ(a.Get(), "");
  EXPECT_EQ(a.Get(), b.Get());
  // A caller that wrote into the shared byte does not change what the next one reads.
  a.Get()[0] = 'x';
  // Both buffers hand out the same address, so Get has to put the nul back each time it returns
  // the shared byte.
  EXPECT_STREQ(b.Get(), "");
  EXPECT_EQ(a.GetLength(), 0);
}

TEST(TextBuffer, SetHonoursTheMaximumLength) {
  struct Case {
    const char* text;
    int maxLength;
    const char* expected;
  };
  // A limit of 0 or less means the whole text, not an empty one. A null text is accepted and
  // empties the buffer.
  const Case cases[] = {
      {"hello", 0, "hello"}, {"hello", -2, "hello"}, {"hello", 3, "hel"}, {"hello", 10, "hello"},
      {"", 0, ""},           {nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    TextBuffer text("previous text");
    EXPECT_TRUE(text.Set(c.text, c.maxLength));
    EXPECT_STREQ(text.Get(), c.expected);
    EXPECT_EQ(text.GetSize(), static_cast<int>(std::strlen(c.expected)) + 1);
  }
}

TEST(TextBuffer, SetKeepsTheBlockWhenTheTextShrinks) {
  TextBuffer text(std::string(300, 'a').c_str());
  const int allocated = text.GetAllocatedSize();
  // Shrinking changes the size only: 300 characters become 2, so the size is 3 while the block
  // stays as it was. Even the empty text below keeps the block.
  text.Set("ab");
  EXPECT_EQ(text.GetSize(), 3);
  EXPECT_EQ(text.GetAllocatedSize(), allocated);
  text.Set("");
  EXPECT_EQ(text.GetSize(), 1);
  EXPECT_EQ(text.GetAllocatedSize(), allocated);
}

TEST(TextBuffer, SetFromItsOwnSecondHalf) {
  TextBuffer text("0123456789");
  // Source and target share one block: five characters move from offset 5 to offset 0. The source
  // must still be intact when it is copied, so the old text may not be cleared or freed first.
  EXPECT_TRUE(text.Set(text.Get() + 5));
  EXPECT_STREQ(text.Get(), "56789");
  EXPECT_EQ(text.GetSize(), 6);
}

// Doubles the text from itself, with the block moving through realloc or through the
// fresh-block fallback.
TEST(TextBuffer, SelfSourcesFollowTheBlockAcrossReallocation) {
  const std::string start(200, 'q');
  // With 0 failures realloc grows the block; with 1 it fails and the text goes to a new block.
  // Either way the source pointer may refer to the old block, so the writer has to carry it over
  // as an offset.
  for (int failures : {0, 1}) {
    TextBuffer appended((start + "!").c_str());
    {
      // The scope ends right after the write, so the failure touches nothing but the call under
      // test.
      FailAllocations fail(failures);
      EXPECT_TRUE(appended.Append(appended.Get()));
    }
    EXPECT_EQ(std::string(appended.Get()), start + "!" + start + "!");

    TextBuffer inserted((start + "#").c_str());
    {
      FailAllocations fail(failures);
      const int length = inserted.GetLength();
      // The source starts at offset 50 of 201 characters, giving 150 times 'q' and the '#'. All
      // 201 characters are the tail, so the source itself moves before it is copied.
      EXPECT_TRUE(inserted.InsertAt(0, inserted.Get() + 50, length - 50, length));
    }
    EXPECT_EQ(std::string(inserted.Get()), std::string(150, 'q') + "#" + start + "#");
  }
}

TEST(TextBuffer, InsertAtTailBytesFromItsOwnTail) {
  TextBuffer text("abcdef");
  // Inserts "cd" (which lies in the moving tail) at position 1.
  EXPECT_TRUE(text.InsertAt(1, text.Get() + 2, 2, 5));
  EXPECT_STREQ(text.Get(), "acdbcdef");
}

TEST(TextBuffer, AppendStartsAtTheFirstNul) {
  TextBuffer text("abcdef");
  // The nul cuts the text to 3 characters without touching the stored size. Append must go by the
  // text, so "XY" lands at offset 3 and the size becomes 3 + 2 + 1 = 6.
  text.Get()[3] = 0;
  EXPECT_EQ(text.GetLength(), 3);
  EXPECT_TRUE(text.Append("XY"));
  EXPECT_STREQ(text.Get(), "abcXY");
  EXPECT_EQ(text.GetSize(), 6);
  EXPECT_TRUE(text.Append("0123456789", 4));
  EXPECT_STREQ(text.Get(), "abcXY0123");
}

TEST(TextBuffer, AppendingNothing) {
  TextBuffer unset;
  // Appending nothing still turns an unset buffer into a written empty one, with size 1 for the
  // nul.
  EXPECT_TRUE(unset.Append(""));
  EXPECT_EQ(unset.GetSize(), 1);

  TextBuffer text("abc");
  EXPECT_TRUE(text.Append(nullptr));
  EXPECT_STREQ(text.Get(), "abc");
  EXPECT_EQ(text.GetSize(), 4);
}

TEST(TextBuffer, InsertAtCases) {
  struct Case {
    int position;
    const char* text;
    int length;
    int tailLength;
    bool accepted;
    const char* expected;
  };
  // The tail is the number of characters kept after the insertion, and position + tail may not
  // pass the 11 present. At 3 with a tail of 2, "hel" + "XY" + "lo" remains and " world" is
  // dropped. A refused call leaves the text and the size alone.
  const Case cases[] = {
      {0, "X", 1, 11, true, "Xhello world"},
      {5, ",", 1, 6, true, "hello, world"},
      {11, "!", 1, 0, true, "hello world!"},
      {3, "XY", 2, 2, true, "helXYlo"},  // the text ends after the moved tail
      {0, "", 0, 0, true, ""},           // nothing at 0 with no tail empties
      {5, "", 0, 6, true, "hello world"},
      {12, "x", 1, 0, false, "hello world"},  // position past the text
      {5, "x", 1, 7, false, "hello world"},   // tail past the text
      {-1, "x", 1, 0, false, "hello world"},
      {0, "x", -1, 0, false, "hello world"},
      {0, "x", 1, -1, false, "hello world"},
      {0, nullptr, 3, 0, false, "hello world"},
      {0, "x", INT_MAX - 5, 11, false, "hello world"},  // size beyond int
  };
  for (const Case& c : cases) {
    TextBuffer text("hello world");
    EXPECT_EQ(text.InsertAt(c.position, c.text, c.length, c.tailLength), c.accepted)
        << c.position << " " << c.length << " " << c.tailLength;
    EXPECT_STREQ(text.Get(), c.expected);
    EXPECT_EQ(text.GetSize(), static_cast<int>(std::strlen(c.expected)) + 1);
  }
}

// The limit counts formatted characters without the nul, so 11 fits all and 10 loses the last
// digit. When appending it counts only the new ones: 2 gives "old" + "ab". Cutting is not a
// failure, so each case returns true.
TEST(TextBuffer, FormattingCases) {
  struct Case {
    const char* start;
    bool append;
    int maxLength;
    const char* expected;
  };
  // Each case formats "%s-%d" with "abcdefgh" and 42 (11 characters).
  const Case cases[] = {
      {"old", false, 64, "abcdefgh-42"},
      {"old", false, 5, "abcde"},
      {"old", false, 11, "abcdefgh-42"},
      {"old", false, 10, "abcdefgh-4"},
      {"old", false, 0, ""},
      {"old", false, -3, ""},  // a negative limit formats nothing
      {"old", true, 64, "oldabcdefgh-42"},
      {"old", true, 2, "oldab"},
      {"old", true, -1, "old"},
      {nullptr, true, 4, "abcd"},
  };
  for (const Case& c : cases) {
    TextBuffer text(c.start);
    const bool done = c.append ? text.AppendFormatted(c.maxLength, "%s-%d", "abcdefgh", 42)
                               : text.SetFormatted(c.maxLength, "%s-%d", "abcdefgh", 42);
    EXPECT_TRUE(done);
    EXPECT_STREQ(text.Get(), c.expected) << c.maxLength;
    EXPECT_EQ(text.GetSize(), static_cast<int>(std::strlen(c.expected)) + 1);
  }
}

TEST(TextBuffer, AppendFormattedStartsAtTheFirstNul) {
  TextBuffer text("abcdef");
  text.Get()[2] = 0;
  text.AppendFormatted(8, "%d", 7);
  EXPECT_STREQ(text.Get(), "ab7");
}

TEST(TextBuffer, FormattingRefusesLimitsBeyondInt) {
  TextBuffer text("abcde");
  // The limit itself is checked, not the one character that would result: 5 + INT_MAX - 3 is
  // beyond int, and so is INT_MAX plus the nul.
  EXPECT_FALSE(text.AppendFormatted(INT_MAX - 3, "%d", 1));
  EXPECT_FALSE(text.SetFormatted(INT_MAX, "%d", 1));
  EXPECT_STREQ(text.Get(), "abcde");
  EXPECT_EQ(text.GetSize(), 6);
}

TEST(TextBuffer, WritersReportAllocationFailureAndKeepTheText) {
  const std::string longText(500, 'z');
  struct Writer {
    const char* name;
    bool (*write)(TextBuffer&, const char*);
  };
  const Writer writers[] = {
      {"Set", [](TextBuffer& t, const char* s) { return t.Set(s); }},
      {"Append", [](TextBuffer& t, const char* s) { return t.Append(s); }},
      {"InsertAt",
       [](TextBuffer& t, const char* s) {
         // A tail of 5 keeps all of "short" behind the insertion, so the call is valid and can
         // fail only for lack of memory.
         return t.InsertAt(0, s, static_cast<int>(std::strlen(s)), 5);
       }},
      {"SetFormatted", [](TextBuffer& t, const char* s) { return t.SetFormatted(600, "%s", s); }},
      {"AppendFormatted",
       [](TextBuffer& t, const char* s) { return t.AppendFormatted(600, "%s", s); }},
  };
  for (const Writer& writer : writers) {
    TextBuffer text("short");
    const int allocated = text.GetAllocatedSize();
    {
      // Two failures take away both the realloc and the fallback block. The writer must not have
      // changed text, size or block by then.
      FailAllocations fail(2);
      EXPECT_FALSE(writer.write(text, longText.c_str())) << writer.name;
    }
    EXPECT_STREQ(text.Get(), "short") << writer.name;
    EXPECT_EQ(text.GetSize(), 6) << writer.name;
    EXPECT_EQ(text.GetAllocatedSize(), allocated) << writer.name;
  }

  TextBuffer unset;
  FailAllocations fail(2);
  // Even the empty text needs a block for its nul, so this fails too, and the buffer stays unset
  // with size 0 rather than 1.
  EXPECT_FALSE(unset.Set(""));
  EXPECT_EQ(unset.GetSize(), 0);
  EXPECT_STREQ(unset.Get(), "");
}

TEST(TextBuffer, FormatIntoReturnsTheText) {
  TextBuffer text;
  // FormatInto takes a started va_list, so a variadic lambda is needed to make one. The caller
  // starts and ends the list.
  auto format = [&text](const char* f, ...) {
    va_list args;
    va_start(args, f);
    const char* result = text.FormatInto(false, 16, f, args);
    va_end(args);
    return result;
  };
  const char* result = format("%03d", 7);
  EXPECT_EQ(result, text.Get());
  EXPECT_STREQ(text.Get(), "007");
}

TEST(TextBuffer, CopiesAreIndependent) {
  TextBuffer original("first");
  TextBuffer copy(original);
  TextBuffer assigned;
  assigned = original;
  original.Set("changed");
  EXPECT_STREQ(copy.Get(), "first");
  EXPECT_STREQ(assigned.Get(), "first");
  // Self-assignment must not release or clear the text before copying it.
  assigned = assigned;
  EXPECT_STREQ(assigned.Get(), "first");
}

}  // namespace
}  // namespace plugfw
