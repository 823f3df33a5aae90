// The controls-state chunk codec: exact bytes of written chunks, round trips bit for bit,
// name searches, a stored fixture, and malformed chunks that are refused whole.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CChunkDataParser.h"
#include "aax_in_process_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record allocated to exactly its header and data, so a read past the data is a heap
// overflow that the sanitizers report.
struct Record {
  explicit Record(const Bytes& data, int32_t sizeField, int32_t version = 7)
      : storage(new char[AAX_ChunkBlockBytes(data.size())]) {
    std::memset(storage.get(), 0, AAX_ChunkBlockBytes(data.size()));
    block()->fSize = sizeField;
    block()->fVersion = version;
    if (!data.empty()) std::memcpy(block()->fData, data.data(), data.size());
  }
  explicit Record(const Bytes& data) : Record(data, static_cast<int32_t>(data.size())) {}
  AAX_ChunkBlock* block() { return reinterpret_cast<AAX_ChunkBlock*>(storage.get()); }
  std::unique_ptr<char[]> storage;
};

// Writes the parser's entries into a record of exactly the announced size.
Bytes Write(const AAX_CChunkDataParser& parser) {
  const int32_t size = parser.GetChunkDataSize();
  Record record(Bytes(static_cast<size_t>(size), 0xAB), -1);
  EXPECT_EQ(parser.GetChunkData(record.block()), 0);
  EXPECT_EQ(record.block()->fSize, size);
  const auto* data = reinterpret_cast<const uint8_t*>(record.block()->fData);
  return Bytes(data, data + size);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

const Bytes kHeader = {1, 1, 1, 1};

TEST(ChunkCodec, WritesTheDocumentedBytes) {
  const struct {
    const char* what;
    void (*fill)(AAX_CChunkDataParser&);
    Bytes data;
  } cases[] = {
      {"no entries", [](AAX_CChunkDataParser&) {}, kHeader},
      {"double q = 1", [](AAX_CChunkDataParser& p) { p.AddDouble("q", 1.0); },
       Concat({kHeader, Ascii("d_q"), {0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}})},
      {"int32 Gain = 2", [](AAX_CChunkDataParser& p) { p.AddInt32("Gain", 2); },
       Concat({kHeader, Ascii("l_Gain"), {0, 0}, {0, 0, 0, 2}})},
      {"string x = abc", [](AAX_CChunkDataParser& p) { p.AddString("x", AAX_CString("abc")); },
       Concat({kHeader, Ascii("r_x"), {0}, Ascii("abc"), {0}})},
      {"string x = ab", [](AAX_CChunkDataParser& p) { p.AddString("x", AAX_CString("ab")); },
       Concat({kHeader, Ascii("r_x"), {0}, Ascii("ab"), {0, 0}})},
      {"int16 s = -2", [](AAX_CChunkDataParser& p) { p.AddInt16("s", -2); },
       Concat({kHeader, Ascii("s_s"), {0}, {0xFF, 0xFE, 0, 0}})},
      {"float f = -1.5", [](AAX_CChunkDataParser& p) { p.AddFloat("f", -1.5f); },
       Concat({kHeader, Ascii("f_f"), {0}, {0xBF, 0xC0, 0, 0}})},
      {"int32 negative, empty name", [](AAX_CChunkDataParser& p) { p.AddInt32("", -1); },
       Concat({kHeader, Ascii("l_"), {0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}})},
      {"empty string", [](AAX_CChunkDataParser& p) { p.AddString("ab", AAX_CString("")); },
       Concat({kHeader, Ascii("r_ab"), {0, 0, 0, 0}, {0, 0, 0, 0}})},
  };
  for (const auto& c : cases) {
    AAX_CChunkDataParser parser;
    c.fill(parser);
    EXPECT_EQ(parser.GetChunkDataSize(), static_cast<int32_t>(c.data.size())) << c.what;
    EXPECT_EQ(Write(parser), c.data) << c.what;
  }
}

// Builds a parser holding every kind of entry, with names of every length modulo 4.
void FillMixed(AAX_CChunkDataParser& parser) {
  parser.AddDouble("MasterGain", -6.02);
  parser.AddInt32("1", 3);
  parser.AddDouble("22", std::numeric_limits<double>::denorm_min());
  parser.AddFloat("333", 0.1f);
  parser.AddInt16("4444", -32768);
  parser.AddString("55555", AAX_CString("some text"));
  parser.AddInt32("666666", std::numeric_limits<int32_t>::min());
  parser.AddString("7777777", AAX_CString("abcd"));
  parser.AddDouble("", -0.0);
  parser.AddDouble(std::string(253, 'n').c_str(), 1e300);  // the longest entry text: 255 bytes
}

TEST(ChunkCodec, ReadsBackWhatItWroteBitForBit) {
  AAX_CChunkDataParser writer;
  FillMixed(writer);
  const Bytes data = Write(writer);
  Record record(data, static_cast<int32_t>(data.size()), 42);

  AAX_CChunkDataParser reader;
  ASSERT_TRUE(reader.LoadChunk(record.block()));
  EXPECT_EQ(reader.ChunkVersion(), 42);
  ASSERT_EQ(reader.Entries().size(), writer.Entries().size());
  for (size_t i = 0; i < writer.Entries().size(); ++i) {
    const AAX_ChunkEntry& written = writer.Entries()[i];
    const AAX_ChunkEntry& read = reader.Entries()[i];
    EXPECT_EQ(read.mType, written.mType) << i;
    EXPECT_EQ(std::string(read.mName.Get()), written.mName.Get()) << i;
    EXPECT_EQ(std::string(read.mText.Get()), written.mText.Get()) << i;
    const size_t width = written.mType == AAX_ChunkEntry::eType_Double ? 8
                         : written.mType == AAX_ChunkEntry::eType_Int16 ? 2
                         : written.mType == AAX_ChunkEntry::eType_String ? 0
                                                                        : 4;
    EXPECT_EQ(std::memcmp(read.mValue.mBytes, written.mValue.mBytes, width), 0) << i;
  }
  EXPECT_EQ(Write(reader), data);
}

TEST(ChunkCodec, RoundTripsSpecialValuesExactly) {
  const double doubles[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::max(), -0.0, 5e-324};
  for (double value : doubles) {
    AAX_CChunkDataParser writer;
    writer.AddDouble("v", value);
    const Bytes data = Write(writer);
    Record record(data);
    AAX_CChunkDataParser reader;
    ASSERT_TRUE(reader.LoadChunk(record.block()));
    double read = 0.0;
    ASSERT_TRUE(reader.FindDouble("v", &read));
    EXPECT_EQ(std::memcmp(&read, &value, sizeof(double)), 0) << value;
  }
}

TEST(ChunkCodec, LoadingAHeaderOnlyChunkGivesNoEntries) {
  AAX_CChunkDataParser parser;
  parser.AddInt32("old", 1);
  Record record(kHeader);
  EXPECT_TRUE(parser.LoadChunk(record.block()));
  EXPECT_TRUE(parser.IsEmpty());
  int32_t value = 0;
  EXPECT_FALSE(parser.FindInt32("old", &value));
}

TEST(ChunkCodec, SearchesNamesOnFromTheLastFindAndWrapsOnce) {
  AAX_CChunkDataParser parser;
  for (const char* name : {"a", "b", "c", "d"}) parser.AddInt32(name, name[0]);
  EXPECT_EQ(parser.FindEntryIndex("a"), 0);
  EXPECT_EQ(parser.FindEntryIndex("b"), 1);
  EXPECT_EQ(parser.FindEntryIndex("c"), 2);
  EXPECT_EQ(parser.FindEntryIndex("d"), 3);
  EXPECT_EQ(parser.FindEntryIndex("b"), 1);  // after the last one: starts again
  EXPECT_EQ(parser.FindEntryIndex("a"), 0);  // earlier than the cursor: wraps
  EXPECT_EQ(parser.FindEntryIndex("zz"), -1);
  EXPECT_EQ(parser.FindEntryIndex(""), -1);
  EXPECT_EQ(parser.FindEntryIndex("c"), 2);

  int32_t value = 0;
  EXPECT_TRUE(parser.FindInt32("d", &value));
  EXPECT_EQ(value, 'd');
  parser.Clear();
  EXPECT_EQ(parser.FindEntryIndex("a"), -1);
  EXPECT_EQ(parser.ChunkVersion(), -1);
}

TEST(ChunkCodec, TypedLookupsMatchTheTypeOfTheEntryReachedFirst) {
  AAX_CChunkDataParser parser;
  parser.AddDouble("x", 2.5);
  parser.AddInt32("x", 7);
  parser.AddInt16("s", 12);
  parser.AddFloat("f", 0.25f);
  parser.AddString("", AAX_CString("unnamed"));

  // Each search goes on after the entry found last, so two entries named x are reached
  // in turn; a lookup whose type differs from the entry it reaches fails.
  int32_t i32 = -1;
  EXPECT_FALSE(parser.FindInt32("x", &i32));  // reaches the double
  EXPECT_EQ(i32, -1);
  EXPECT_TRUE(parser.FindInt32("x", &i32));  // reaches the int32
  EXPECT_EQ(i32, 7);
  double d = 0.0;
  EXPECT_TRUE(parser.FindDouble("x", &d));  // wraps around to the double
  EXPECT_EQ(d, 2.5);
  int16_t i16 = 0;
  EXPECT_TRUE(parser.FindInt16("s", &i16));
  EXPECT_EQ(i16, 12);
  float f = 0.0f;
  EXPECT_TRUE(parser.FindFloat("f", &f));
  EXPECT_EQ(f, 0.25f);
  EXPECT_FALSE(parser.FindDouble("f", &d));
  AAX_CString text("unchanged");
  EXPECT_TRUE(parser.FindString(nullptr, &text));  // a null name is the empty name
  EXPECT_EQ(std::string(text.Get()), "unnamed");
  EXPECT_FALSE(parser.FindString("f", &text));
  EXPECT_FALSE(parser.FindString("", nullptr));

  EXPECT_TRUE(parser.ReplaceDouble("x", -1.0));  // the search starts over after the last entry
  EXPECT_TRUE(parser.FindInt32("x", &i32));
  EXPECT_EQ(i32, 7);
  EXPECT_TRUE(parser.FindDouble("x", &d));
  EXPECT_EQ(d, -1.0);
  EXPECT_FALSE(parser.ReplaceDouble("x", 3.0));  // reaches the int32 named x
  EXPECT_FALSE(parser.ReplaceDouble("s", 1.0));
  EXPECT_FALSE(parser.IsEmpty());
}

TEST(ChunkCodec, WritingIntoNoRecordFails) {
  AAX_CChunkDataParser parser;
  parser.AddInt32("a", 1);
  EXPECT_EQ(parser.GetChunkData(nullptr), AAX_CChunkDataParser::kWriteFailed);
  EXPECT_FALSE(parser.LoadChunk(nullptr));
}

// Whatever the codec writes, it reads back: an entry text longer than the reader takes
// (255 bytes: a prefix, a name of 253 bytes) is refused by the writer, since its chunk
// could not be restored and would lose every entry with it.
TEST(ChunkCodec, EveryChunkItWritesReadsBack) {
  for (const size_t length : {0u, 1u, 252u, 253u, 254u, 255u, 300u}) {
    AAX_CChunkDataParser writer;
    writer.AddInt32("before", 1);
    writer.AddDouble(std::string(length, 'n').c_str(), 0.5);
    writer.AddInt32("after", 2);
    const int32_t size = writer.GetChunkDataSize();
    Record record(Bytes(static_cast<size_t>(size), 0), 0);
    if (writer.GetChunkData(record.block()) != 0) {
      EXPECT_GT(length, 253u);
      continue;
    }
    AAX_CChunkDataParser reader;
    ASSERT_TRUE(reader.LoadChunk(record.block())) << "name of " << length << " bytes written but not readable";
    ASSERT_EQ(reader.Entries().size(), 3u) << length;
    double value = 0.0;
    EXPECT_TRUE(reader.FindDouble(std::string(length, 'n').c_str(), &value)) << length;
    EXPECT_EQ(value, 0.5) << length;
  }
}

// An entry text the reader could not read back is not written: the write fails (traced)
// and the size field stays as it was.
TEST(ChunkCodec, RefusesToWriteANameTheReaderCouldNotRead) {
  aax_test::InProcessHost host;
  AAXHostServices::Attach(host.Root());
  AAX_CChunkDataParser parser;
  parser.AddInt32("a", 1);
  parser.AddInt32(std::string(254, 'n').c_str(), 2);
  const int32_t size = parser.GetChunkDataSize();
  Record record(Bytes(static_cast<size_t>(size), 0), -5);
  EXPECT_EQ(parser.GetChunkData(record.block()), AAX_CChunkDataParser::kWriteFailed);
  EXPECT_EQ(record.block()->fSize, -5);
  AAXHostServices::Detach();
  ASSERT_EQ(host.World().traces.size(), 1u);
  EXPECT_EQ(host.World().traces[0].priority, 0x08000000);
  EXPECT_EQ(host.World().traces[0].text,
            "AAX_CChunkDataParser::GetChunkData ERROR: aborting: chunk entry name too long to be read back");
  EXPECT_EQ(host.References(), 0);
}

// A valid chunk of two entries, cut or altered in every way a corrupt host record can be.
Bytes ValidTwoEntries() {
  return Concat({kHeader, Ascii("d_q"), {0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},  // 16 bytes
                 Ascii("r_x"), {0}, Ascii("abc"), {0}});                       // 24 bytes
}

TEST(ChunkCodec, RefusesMalformedChunksWhole) {
  const Bytes valid = ValidTwoEntries();
  auto with = [&](size_t at, uint8_t byte) {
    Bytes bytes = valid;
    bytes[at] = byte;
    return bytes;
  };
  auto cut = [&](size_t size) { return Bytes(valid.begin(), valid.begin() + static_cast<long>(size)); };
  const struct {
    const char* what;
    Bytes data;
    int32_t sizeField;
  } cases[] = {
      {"wrong identifier bytes", with(0, 2), 24},
      {"wrong last identifier byte", with(3, 0), 24},
      {"size below the header", cut(3), 3},
      {"negative size", valid, -24},
      {"size cuts the double", cut(14), 14},
      {"size ends at the double", cut(8), 8},
      {"size cuts the string's name", cut(18), 18},
      {"size cuts the string value", cut(22), 22},
      {"string value without terminator", with(23, 'd'), 24},
      {"name without terminator", Concat({kHeader, Ascii("d_abcdef")}), 12},
      {"name longer than 255 bytes", Concat({kHeader, Ascii("d_" + std::string(300, 'a')), {0}, Bytes(8, 0)}), 316},
      {"unknown entry whose text runs past the data", Concat({kHeader, Ascii("x_abc")}), 9},
      {"string after an unknown entry cut", Concat({kHeader, Ascii("x_q"), {0}, Ascii("r_x"), {0}, Ascii("ab")}), 14},
      {"int16 without its fill", Concat({kHeader, Ascii("s_s"), {0}, {0, 1}}), 10},
      {"int32 cut", Concat({kHeader, Ascii("l_a"), {0}, {0, 0, 0}}), 11},
      {"float cut", Concat({kHeader, Ascii("f_"), {0, 0}, {0x3F}}), 9},
  };
  for (const auto& c : cases) {
    AAX_CChunkDataParser parser;
    parser.AddDouble("q", 5.0);
    Record record(c.data, c.sizeField);
    EXPECT_FALSE(parser.LoadChunk(record.block())) << c.what;
    // Neither the refused chunk nor what the codec held before can be applied.
    EXPECT_TRUE(parser.IsEmpty()) << c.what;
    double value = 0.0;
    EXPECT_FALSE(parser.FindDouble("q", &value)) << c.what;
  }
  // The uncut chunk is read, so each refusal above comes from its one defect.
  AAX_CChunkDataParser parser;
  Record record(valid);
  ASSERT_TRUE(parser.LoadChunk(record.block()));
  AAX_CString text;
  EXPECT_TRUE(parser.FindString("x", &text));
  EXPECT_EQ(std::string(text.Get()), "abc");
}

// An entry whose text starts with no known type character is an entry of type 0 with no
// value; reading goes on at the next multiple of 4, and the entries around it stay.
TEST(ChunkCodec, EntriesOfUnknownKindsAreReadAsTypeZeroAndTheRestStays) {
  struct Expected {
    int32_t type;
    const char* name;
  };
  const struct {
    const char* what;
    Bytes data;
    std::vector<Expected> entries;
  } cases[] = {
      {"unknown prefix between known entries",
       Concat({kHeader, Ascii("d_q"), {0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, Ascii("x_new"), {0, 0, 0},
               Ascii("r_x"), {0}, Ascii("abc"), {0}}),
       {{3, "q"}, {0, "new"}, {5, "x"}}},
      {"empty entry text", Concat({kHeader, {0, 0, 0, 0}, Ascii("l_a"), {0}, {0, 0, 0, 2}}), {{0, ""}, {2, "a"}}},
      {"text of one unknown character", Concat({kHeader, Ascii("z"), {0, 0, 0}, Ascii("l_a"), {0}, {0, 0, 0, 2}}),
       {{0, ""}, {2, "a"}}},
      {"the first character alone names the type", Concat({kHeader, Ascii("d"), {0, 0, 0}, Bytes(8, 0)}), {{3, ""}}},
      {"a later kind's value bytes read as further entries",
       Concat({kHeader, Ascii("q_v"), {0}, Bytes(8, 0), Ascii("l_b"), {0}, {0, 0, 0, 2}}),
       {{0, "v"}, {0, ""}, {0, ""}, {2, "b"}}},
      {"unknown entry last, without its fill", Concat({kHeader, Ascii("x_ab"), {0}}), {{0, "ab"}}},
  };
  for (const auto& c : cases) {
    Record record(c.data);
    AAX_CChunkDataParser parser;
    ASSERT_TRUE(parser.LoadChunk(record.block())) << c.what;
    ASSERT_EQ(parser.Entries().size(), c.entries.size()) << c.what;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(parser.Entries()[i].mType, c.entries[i].type) << c.what << " entry " << i;
      EXPECT_EQ(std::string(parser.Entries()[i].mName.Get()), c.entries[i].name) << c.what << " entry " << i;
    }
  }
  // Typed lookups miss the names of entries of type 0; the known ones are found.
  const Bytes mixed = Concat({kHeader, Ascii("x_new"), {0, 0, 0}, Ascii("l_a"), {0}, {0, 0, 0, 7}});
  Record record(mixed);
  AAX_CChunkDataParser parser;
  ASSERT_TRUE(parser.LoadChunk(record.block()));
  int32_t i32 = -1;
  double d = -1.0;
  EXPECT_FALSE(parser.FindInt32("new", &i32));
  EXPECT_FALSE(parser.FindDouble("new", &d));
  EXPECT_TRUE(parser.FindInt32("a", &i32));
  EXPECT_EQ(i32, 7);
  // Written again, an entry of type 0 keeps only its name's room, without a prefix.
  EXPECT_EQ(parser.GetChunkDataSize(), 4 + 8 + 4 + 4);
}

// The stored format: a chunk written by an earlier build must read the same and this build
// must write the same bytes.
TEST(ChunkCodec, MatchesTheStoredFixture) {
  std::ifstream file(OMBREL_AAX_FIXTURES "/controls_state.chunk", std::ios::binary);
  ASSERT_TRUE(file.good());
  const Bytes stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  AAX_CChunkDataParser writer;
  writer.AddDouble("1", 0.25);
  writer.AddInt32("2", -3);
  writer.AddFloat("3", 1.5f);
  writer.AddInt16("4", 300);
  writer.AddString("Mode", AAX_CString("Linear phase"));
  writer.AddDouble("MasterGainTrim", -0.125);
  EXPECT_EQ(Write(writer), stored);

  Record record(stored);
  AAX_CChunkDataParser reader;
  ASSERT_TRUE(reader.LoadChunk(record.block()));
  double d = 0.0;
  int32_t i32 = 0;
  float f = 0.0f;
  int16_t i16 = 0;
  AAX_CString text;
  EXPECT_TRUE(reader.FindDouble("1", &d));
  EXPECT_EQ(d, 0.25);
  EXPECT_TRUE(reader.FindInt32("2", &i32));
  EXPECT_EQ(i32, -3);
  EXPECT_TRUE(reader.FindFloat("3", &f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(reader.FindInt16("4", &i16));
  EXPECT_EQ(i16, 300);
  EXPECT_TRUE(reader.FindString("Mode", &text));
  EXPECT_EQ(std::string(text.Get()), "Linear phase");
  EXPECT_TRUE(reader.FindDouble("MasterGainTrim", &d));
  EXPECT_EQ(d, -0.125);
}

}  // namespace
