/*
 * Pins down the position rules of StateChunk. Appends return the new size and reads return the
 * position after the item, so each read feeds the next; -1 means failure on both sides. A failed
 * call must leave the chunk and the caller's variable as they were, which the tests check with
 * marker values such as 99 and "old". Allocation failures are forced with FailAllocations, which
 * acts while its object is in scope.
 */
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/StateChunk.h"
#include "TestSupport.h"

namespace plugfw {
namespace {

using plugfw_test::FailAllocations;

// Put and Get treat this as raw bytes, including any padding between the members, so the test
// counts with sizeof(Pair) rather than 6.
struct Pair {
  int16_t a;
  float b;
};

TEST(StateChunk, ValuesRoundTrip) {
  StateChunk chunk;
  EXPECT_EQ(chunk.Put(int32_t{-7}), 4);
  EXPECT_EQ(chunk.Put(2.5), 12);
  EXPECT_EQ(chunk.Put(uint8_t{200}), 13);
  // A string takes a 4-byte length and its characters without a terminator: 13 + 4 + 4 = 21.
  EXPECT_EQ(chunk.PutString("name"), 21);
  EXPECT_EQ(chunk.Put(Pair{3, 0.75f}), 21 + static_cast<int>(sizeof(Pair)));
  EXPECT_EQ(chunk.PutBytes("xyz", 3), 24 + static_cast<int>(sizeof(Pair)));

  int32_t i = 0;
  double d = 0;
  uint8_t u = 0;
  TextBuffer name;
  Pair pair{};
  char bytes[3] = {};
  int pos = chunk.Get(&i, 0);
  pos = chunk.Get(&d, pos);
  pos = chunk.Get(&u, pos);
  pos = chunk.GetString(name, pos);
  pos = chunk.Get(&pair, pos);
  // PutBytes stores no length, so the reader must know there are three bytes.
  for (char& c : bytes) pos = chunk.Get(&c, pos);
  EXPECT_EQ(pos, chunk.Size());
  EXPECT_EQ(i, -7);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(u, 200);
  EXPECT_STREQ(name.Get(), "name");
  EXPECT_EQ(pair.a, 3);
  EXPECT_EQ(pair.b, 0.75f);
  EXPECT_EQ(std::string(bytes, 3), "xyz");
}

TEST(StateChunk, ReadsOutsideTheChunkGiveMinusOne) {
  struct Case {
    int chunkSize;
    int startPos;
    int result;
  };
  // A 4-byte read fits when the start is not negative and start + 4 is at most the size: 4 in a
  // chunk of 8 ends at 8, while 5 would need 9. The starts near INT_MAX would overflow if 4 were
  // simply added to them.
  const Case cases[] = {{3, 0, -1},           {8, 4, 8}, {8, -1, -1}, {8, 5, -1}, {8, INT_MAX, -1},
                        {8, INT_MAX - 2, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    StateChunk chunk;
    chunk.Resize(c.chunkSize);
    if (c.chunkSize > 0) std::memset(chunk.GetData(), 1, static_cast<size_t>(c.chunkSize));
    int32_t value = 99;
    EXPECT_EQ(chunk.Get(&value, c.startPos), c.result) << c.chunkSize << "@" << c.startPos;
    // Four bytes of 1 give the same number in either byte order.
    EXPECT_EQ(value, c.result < 0 ? 99 : 0x01010101);
  }
}

TEST(StateChunk, EmptyStringIsALengthOnly) {
  StateChunk chunk;
  chunk.Put(int32_t{1});
  EXPECT_EQ(chunk.PutString(""), 8);
  // A null string is stored like an empty one, as a zero length.
  EXPECT_EQ(chunk.PutString(nullptr), 12);
  TextBuffer text("old");
  EXPECT_EQ(chunk.GetString(text, 4), 8);
  EXPECT_STREQ(text.Get(), "");
  // The one byte is the terminator, so the old text was replaced by an empty string rather than
  // left in place.
  EXPECT_EQ(text.GetSize(), 1);
}

// A chunk holding an int32 length field followed by `bytesAfter` bytes of 'a'.
StateChunk StringChunk(int32_t length, int bytesAfter) {
  StateChunk chunk;
  chunk.Put(int32_t{0x55});  // something in front, so reads start at 4
  chunk.Put(length);
  const std::vector<char> bytes(static_cast<size_t>(bytesAfter), 'a');
  if (bytesAfter > 0) chunk.PutBytes(bytes.data(), bytesAfter);
  return chunk;
}

TEST(StateChunk, MalformedStringsNeverReadOutsideOrMoveBackwards) {
  struct Case {
    int32_t length;
    int bytesAfter;
    int result;
    const char* text;
  };
  // A good read ends at 4 + 4 + length, so 10 gives 18 and 3 gives 11. Lengths near INT32_MAX
  // would wrap to a negative end if added to the position without a check.
  const Case cases[] = {
      {100, 10, -1, "old"},  // claims more than the chunk holds
      {11, 10, -1, "old"},
      {10, 10, 18, "aaaaaaaaaa"},
      {3, 10, 11, "aaa"},
      {0, 10, 8, ""},
      {-1, 10, -1, "old"},
      {-8, 10, -1, "old"},  // would point back at the length field
      {INT32_MIN, 10, -1, "old"},
      {INT32_MAX, 10, -1, "old"},
      {INT32_MAX - 4, 10, -1, "old"},
  };
  for (const Case& c : cases) {
    const StateChunk chunk = StringChunk(c.length, c.bytesAfter);
    TextBuffer text("old");
    const int result = chunk.GetString(text, 4);
    EXPECT_EQ(result, c.result) << c.length;
    EXPECT_TRUE(result == -1 || result > 4) << c.length;
    EXPECT_STREQ(text.Get(), c.text) << c.length;
  }
  TextBuffer text("old");
  // From position 6 the four bytes read as a length are two of the real length field and two
  // letters, a number far above the two bytes that remain.
  EXPECT_EQ(StringChunk(4, 4).GetString(text, 6), -1);  // length field cut short
  EXPECT_EQ(StringChunk(4, 4).GetString(text, -4), -1);
  EXPECT_STREQ(text.Get(), "old");
}

TEST(StateChunk, StringThatCannotBeStoredIsAFailedRead) {
  const StateChunk chunk = StringChunk(10, 10);
  TextBuffer text;
  // Declared after the chunk is built, so the failure hits the read and not the setup.
  FailAllocations fail(2);
  EXPECT_EQ(chunk.GetString(text, 4), -1);
  EXPECT_EQ(text.GetSize(), 0);
}

TEST(StateChunk, StringStopsAtAnEmbeddedNul) {
  StateChunk chunk;
  chunk.Put(int32_t{5});
  chunk.PutBytes("ab\0cd", 5);
  TextBuffer text;
  // The position moves past all five stored bytes, 4 + 5 = 9, though the text ends at the NUL.
  // Stopping at the NUL would make the next read start inside this string.
  EXPECT_EQ(chunk.GetString(text, 0), 9);
  EXPECT_STREQ(text.Get(), "ab");
}

TEST(StateChunk, BadAppendsAreRefused) {
  StateChunk chunk;
  chunk.Put(int32_t{1});
  EXPECT_EQ(chunk.PutBytes("x", -1), -1);
  EXPECT_EQ(chunk.PutBytes(nullptr, 3), -1);
  // Null is accepted when there is nothing to copy, and the unchanged size comes back.
  EXPECT_EQ(chunk.PutBytes(nullptr, 0), 4);
  EXPECT_EQ(chunk.Size(), 4);
}

TEST(StateChunk, FailedAppendsReportMinusOneAndChangeNothing) {
  // 3990 bytes in a block of 4000: a length field still fits, its text does not.
  const std::vector<char> filler(3990, 'f');
  const std::string text(20, 't');
  StateChunk other;
  other.PutBytes(filler.data(), 100);

  struct Append {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers; what they need
    // arrives as arguments.
    int (*append)(StateChunk&, const std::string&, const StateChunk&);
  };
  const Append appends[] = {
      {"Put", [](StateChunk& c, const std::string&,
                 const StateChunk&) { return c.Put(1.0) > 0 ? c.Put(2.0) : -2; }},
      {"PutBytes", [](StateChunk& c, const std::string& t,
                      const StateChunk&) { return c.PutBytes(t.data(), 20); }},
      {"PutString", [](StateChunk& c, const std::string& t,
                       const StateChunk&) { return c.PutString(t.c_str()); }},
      {"PutChunk",
       [](StateChunk& c, const std::string&, const StateChunk& o) { return c.PutChunk(o); }},
  };
  for (const Append& append : appends) {
    StateChunk chunk;
    chunk.PutBytes(filler.data(), 3990);
    ASSERT_EQ(chunk.Size(), 3990);
    int result = 0;
    {
      // The inner scope ends the forced failures before the checks, which may allocate themselves.
      FailAllocations fail(2);
      result = append.append(chunk, text, other);
    }
    // Put appends one double that fits, then one that does not.
    const int expectedSize = std::string(append.name) == "Put" ? 3998 : 3990;
    EXPECT_EQ(result, -1) << append.name;
    // For PutString this proves the rollback: its length would fit up to 3994, but the text would
    // end at 4014, so the length must not stay behind.
    EXPECT_EQ(chunk.Size(), expectedSize) << append.name;
    EXPECT_EQ(std::memcmp(chunk.GetData(), filler.data(), 3990), 0) << append.name;
  }
}

TEST(StateChunk, AppendingAChunkToItself) {
  StateChunk chunk;
  const std::vector<char> bytes(3000, 'b');
  chunk.PutBytes(bytes.data(), 3000);
  // Growing can move the storage, so the source address must not be used after it has gone stale.
  EXPECT_EQ(chunk.PutChunk(chunk), 6000);
  EXPECT_EQ(chunk.GetData()[5999], 'b');
  // Bytes taken from the chunk itself while it moves.
  EXPECT_EQ(chunk.PutBytes(chunk.GetData() + 10, 4000), 10000);
  EXPECT_EQ(chunk.GetData()[9999], 'b');
}

TEST(StateChunk, ClearFreesTheStorage) {
  StateChunk chunk;
  chunk.PutString("text");
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
  // A null pointer shows that the block was given back, not just that the size was reset.
  EXPECT_EQ(chunk.GetData(), nullptr);
}

}  // namespace
}  // namespace plugfw
