// AAX_CString: construction, the AAX_IString face, editing, number texts, parsing and
// comparisons, as tables of cases.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AAX_SDK/Interfaces/AAX_CString.h"

namespace {

using namespace std::string_literals;

TEST(AaxCString, ConstructionKeepsTheBytesItIsGiven) {
  EXPECT_STREQ(AAX_CString().Get(), "");
  // The cast gives the null an exact pointer type. A null text counts as an empty string.
  EXPECT_STREQ(AAX_CString(static_cast<const char*>(nullptr)).Get(), "");
  EXPECT_TRUE(AAX_CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(AAX_CString("abc").Length(), 3u);
  // A standard string keeps embedded NUL bytes; a C text stops at the first.
  const AAX_CString embedded("ab\0cd"s);
  // The s suffix keeps the NUL as one of the 5 bytes.
  EXPECT_EQ(embedded.Length(), 5u);
  EXPECT_EQ(embedded.Storage(), "ab\0cd"s);
  EXPECT_STREQ(embedded.Get(), "ab");
  // Copying through the interface reads a C text, so the bytes after the NUL are lost and 2
  // remain.
  EXPECT_EQ(AAX_CString(static_cast<const AAX_IString&>(embedded)).Length(), 2u);
  EXPECT_EQ(AAX_CString("ab\0cd").Length(), 2u);
  EXPECT_EQ(AAX_CString().MaxLength(), 0xFFFFFFFEu);

  AAX_CString source("moved");
  // Move construction empties the source, whereas the move assignment below exchanges the two
  // texts. Code that reuses a moved-from string therefore sees different contents in the two
  // cases.
  AAX_CString target(std::move(source));
  EXPECT_STREQ(target.Get(), "moved");
  EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move)
  AAX_CString other("other");
  target = std::move(other);
  EXPECT_STREQ(target.Get(), "other");
  EXPECT_STREQ(other.Get(), "moved");  // NOLINT(bugprone-use-after-move): exchanged
  target = target;                     // NOLINT: assignment to itself
  EXPECT_STREQ(target.Get(), "other");
  // The source is the target's own buffer, so the assignment must not clear the text before it has
  // been copied.
  target = target.Storage();
  EXPECT_STREQ(target.Get(), "other");
}

// Calls go through a base reference, and the setters return an object that can be read in the same
// expression.
TEST(AaxCString, InterfaceFaceSetsAndAssignsThroughVirtualCalls) {
  AAX_CString text("old");
  AAX_IString& face = text;
  face.Set("new");
  EXPECT_STREQ(face.Get(), "new");
  EXPECT_STREQ(face.AssignText("").Get(), "");
  const AAX_CString other("ab\0cd"s);
  // The other string is read through its C text, so "ab\0cd" arrives as 2 bytes.
  EXPECT_STREQ(face.AssignString(other).Get(), "ab");
  EXPECT_EQ(face.Length(), 2u);
}

TEST(AaxCString, LongTextsKeepEveryByte) {
  // 1u << 20 is 1048576 bytes, far more than a small fixed buffer would hold.
  const std::string longText(1u << 20, 'x');
  AAX_CString text(longText.c_str());
  EXPECT_EQ(text.Length(), 1u << 20);
  text.AppendText(longText.c_str());
  EXPECT_EQ(text.Length(), 2u << 20);
  // The count must be limited to what is left: in 32 bits, 10 + 0xFFFFFFFF wraps to 9, so a plain
  // end computation would go wrong.
  text.RemoveRange(10, 0xFFFFFFFFu);
  EXPECT_EQ(text.Length(), 10u);
}

struct NumberCase {
  const char* what;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  std::string (*make)();
  const char* expected;
};

TEST(AaxCString, NumberTextsTable) {
  // Fixed texts round exact ties to the even digit: -0.125 with 2 digits gives -0.12 and 1.25 with
  // 1 gives 1.2. A negative digit count acts as 0. For hexadecimal the count is a minimum width:
  // 255 with 4 is padded to 0x00ff, while -1 with 2 still prints its 8 digits.
  const NumberCase cases[] = {
      {"fixed 2.0/0", [] { return AAX_CString().AppendFixed(2.0, 0).Storage(); }, "2"},
      {"fixed 0.5/3", [] { return AAX_CString().AppendFixed(0.5, 3).Storage(); }, "0.500"},
      {"fixed 1.5/2", [] { return AAX_CString().AppendFixed(1.5, 2).Storage(); }, "1.50"},
      {"fixed -0.125/2", [] { return AAX_CString().AppendFixed(-0.125, 2).Storage(); }, "-0.12"},
      {"fixed 2.5/-1", [] { return AAX_CString().AppendFixed(2.5, -1).Storage(); }, "2"},
      {"decimal -7", [] { return AAX_CString().AppendDecimal(-7).Storage(); }, "-7"},
      {"decimal min", [] { return AAX_CString().AppendDecimal(INT32_MIN).Storage(); },
       "-2147483648"},
      {"hex 255/4", [] { return AAX_CString().AppendHexadecimal(255, 4).Storage(); }, "0x00ff"},
      {"hex -1/2", [] { return AAX_CString().AppendHexadecimal(-1, 2).Storage(); }, "0xffffffff"},
      {"hex 0/0", [] { return AAX_CString().AppendHexadecimal(0, 0).Storage(); }, "0x0"},
      {"insert fixed", [] { return AAX_CString("ab").InsertFixed(1, 1.25, 1).Storage(); }, "a1.2b"},
      {"insert decimal", [] { return AAX_CString("ab").InsertDecimal(2, 42).Storage(); }, "ab42"},
      {"insert hex", [] { return AAX_CString("ab").InsertHexadecimal(0, 16, 2).Storage(); },
       "0x10ab"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(c.make(), c.expected) << c.what;
  // The largest double in fixed notation, and many digits after the point.
  EXPECT_EQ(AAX_CString().AppendFixed(1.7976931348623157e308, 0).Length(), 309u);
  // 302 is the digit before the point, the point itself and 300 decimals, so the buffer must grow
  // with the digit count.
  EXPECT_EQ(AAX_CString().AppendFixed(1.0, 300).Length(), 302u);
}

TEST(AaxCString, NumberTextsIgnoreTheProcessLocale) {
  // A null argument only queries the locale. The returned text may be overwritten by the next
  // setlocale call, so it is copied before the switch.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // German writes the decimal point as a comma, so a conversion that follows the locale would stop
  // at the "3" of "3.25". A failed switch leaves the locale unchanged, so skipping needs no
  // restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  double value = 0.0;
  const bool parsed = AAX_CString("3.25").ParseDouble(&value);
  const std::string text = AAX_CString().AppendFixed(0.5, 1).Storage();
  // The locale belongs to the whole process, so it is restored before the checks and before other
  // tests run.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(parsed);
  EXPECT_EQ(value, 3.25);
  EXPECT_EQ(text, "0.5");
}

struct ParseCase {
  const char* text;
  bool parsed;
  // Also expected when parsing fails, where it is 0.
  double value;
};

TEST(AaxCString, ParseDoubleTable) {
  // The longest valid number at the start counts and the rest is ignored: "1e" gives 1, as the
  // exponent has no digits, and "  -1.5e2x" gives -150. Leading blanks, tabs and newlines are
  // skipped.
  const ParseCase cases[] = {
      {"3.25dB", true, 3.25}, {"  -1.5e2x", true, -150.0}, {"+4", true, 4.0},
      {".5", true, 0.5},      {"7.", true, 7.0},           {"1e", true, 1.0},
      {"", false, 0.0},       {"abc", false, 0.0},         {"-", false, 0.0},
      {".", false, 0.0},      {"e5", false, 0.0},          {"\t\n 12", true, 12.0},
  };
  for (const ParseCase& c : cases) {
    // Starts at a value no case expects, so a failed parse must really write 0 instead of leaving
    // the variable alone.
    double value = 99.0;
    EXPECT_EQ(AAX_CString(c.text).ParseDouble(&value), c.parsed) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

struct ParseIntCase {
  const char* text;
  bool parsed;
  int32_t value;
};

TEST(AaxCString, ParseInt32Table) {
  // Both limits of the range parse, and one step beyond either fails with 0 instead of being
  // clamped. "3.9" gives 3 because parsing stops at the point.
  const ParseIntCase cases[] = {
      {"42", true, 42},
      {" -17 dB", true, -17},
      {"+8", true, 8},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"3.9", true, 3},
      {"", false, 0},
      {"x1", false, 0},
  };
  for (const ParseIntCase& c : cases) {
    int32_t value = 99;
    EXPECT_EQ(AAX_CString(c.text).ParseInt32(&value), c.parsed) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

struct EditCase {
  const char* what;
  std::string (*edit)();
  // A std::string rather than a C text, since one case expects a NUL inside the result.
  std::string expected;
};

TEST(AaxCString, EditingTable) {
  // A count that runs past the end is cut to what is left, and a position equal to the length is
  // valid. Appending stops at the first NUL of the added text, even from a std::string, while
  // removal works on the full stored bytes.
  const EditCase cases[] = {
      {"remove middle", [] { return AAX_CString("abcdef").RemoveRange(1, 2).Storage(); }, "adef"},
      {"remove past end", [] { return AAX_CString("abcdef").RemoveRange(4, 10).Storage(); },
       "abcd"},
      {"remove at end", [] { return AAX_CString("abc").RemoveRange(3, 1).Storage(); }, "abc"},
      {"append to NUL", [] { return AAX_CString("a").AppendText(AAX_CString("b\0c"s)).Storage(); },
       "ab"},
      {"+= string to NUL", [] { return (AAX_CString("a") += "b\0c"s).Storage(); }, "ab"},
      {"+= text", [] { return (AAX_CString("a") += "bc").Storage(); }, "abc"},
      {"+= empty", [] { return (AAX_CString("a") += AAX_CString()).Storage(); }, "a"},
      {"insert start", [] { return AAX_CString("bc").InsertText(0, "a").Storage(); }, "abc"},
      {"insert end", [] { return AAX_CString("ab").InsertText(2, AAX_CString("c")).Storage(); },
       "abc"},
      {"replace", [] { return AAX_CString("abcdef").ReplaceRange(1, 3, "X").Storage(); }, "aXef"},
      {"replace past end", [] { return AAX_CString("abc").ReplaceRange(1, 9, "YZ").Storage(); },
       "aYZ"},
      {"empty stays empty", [] { return AAX_CString("").RemoveRange(0, 5).Storage(); }, ""},
      {"embedded NUL kept by removal",
       [] { return AAX_CString("a\0bc"s).RemoveRange(3, 1).Storage(); }, "a\0b"s},
  };
  for (const EditCase& c : cases) EXPECT_EQ(c.edit(), c.expected) << c.what;
}

// The length is 3, so position 4 is the first invalid one. Both the text and the output must be
// unchanged after the throws.
TEST(AaxCString, PositionsBeyondTheLengthThrowOutOfRange) {
  AAX_CString text("abc");
  AAX_CString out("untouched");
  EXPECT_THROW(text.RemoveRange(4, 1), std::out_of_range);
  EXPECT_THROW(text.InsertText(4, "x"), std::out_of_range);
  EXPECT_THROW(text.InsertDecimal(4, 1), std::out_of_range);
  EXPECT_THROW(text.ReplaceRange(4, 1, "x"), std::out_of_range);
  EXPECT_THROW(text.CopyRange(4, 1, &out), std::out_of_range);
  EXPECT_STREQ(text.Get(), "abc");
  EXPECT_STREQ(out.Get(), "untouched");
  // From position 1 two bytes are left, so a count of 10 yields "bc". Position 3 is the end and
  // yields an empty text without throwing.
  text.CopyRange(1, 10, &out);
  EXPECT_STREQ(out.Get(), "bc");
  text.CopyRange(3, 10, &out);
  EXPECT_STREQ(out.Get(), "");
}

struct CompareCase {
  std::string left;
  std::string right;
  bool equal;
  // Greater needs no column: it is expected when a pair is neither equal nor less.
  bool less;
};

TEST(AaxCString, ComparisonsTable) {
  const CompareCase cases[] = {
      {"abc", "abd", false, true},
      {"ab", "abc", false, true},
      {"abc", "abc", true, false},
      {"\xE9", "z", false, false},  // unsigned bytes: 0xE9 after "z"
      {"", "", true, false},
      {"", "a", false, true},
      {"ab\0x"s, "ab\0y"s, true, false},  // stops at the first NUL
  };
  for (const CompareCase& c : cases) {
    const AAX_CString left(c.left);
    const AAX_CString right(c.right);
    EXPECT_EQ(left == right, c.equal) << c.left << " / " << c.right;
    EXPECT_EQ(left != right, !c.equal) << c.left;
    EXPECT_EQ(left < right, c.less) << c.left << " / " << c.right;
    EXPECT_EQ(left > right, !c.equal && !c.less) << c.left << " / " << c.right;
    // The comparison with a C text must agree with the one between two AAX_CString objects,
    // including the stop at a NUL.
    EXPECT_EQ(left == c.right.c_str(), c.equal) << c.left;
  }
  // A standard string compares over its whole length.
  const AAX_CString embedded("ab\0x"s);
  EXPECT_TRUE(embedded == "ab\0x"s);
  EXPECT_FALSE(embedded == "ab\0y"s);
  // The right-hand type decides the result: the stored 4 bytes differ from the 2-byte std::string
  // "ab", yet equal the C text "ab" below.
  EXPECT_FALSE(embedded == "ab"s);
  EXPECT_TRUE(embedded == "ab");
  EXPECT_TRUE(embedded != "ab\0y"s);
}

TEST(AaxCString, IndexingSearchesAndStreams) {
  AAX_CString text("abc");
  EXPECT_EQ(text[1], 'b');
  // Indexing yields a writable reference, so the change shows in the stored text.
  text[1] = 'X';
  EXPECT_STREQ(text.Text(), "aXc");
  EXPECT_EQ(text.FindFirst("a"), 0xFFFFFFFFu);
  EXPECT_EQ(text.FindLast('c'), 0xFFFFFFFFu);
  EXPECT_EQ(text.FindFirstOf("abc"), 0xFFFFFFFFu);
  std::ostringstream out;
  // Width and fill apply to the text as a whole: 3 characters in a width of 6 get three stars in
  // front.
  out.width(6);
  out.fill('*');
  out << text;
  EXPECT_EQ(out.str(), "***aXc");
  // Extraction skips the leading blanks and stops at the next one, as it does for a standard
  // string.
  std::istringstream in("  word rest");
  AAX_CString word;
  in >> word;
  EXPECT_STREQ(word.Get(), "word");
  text.MakeEmpty();
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
