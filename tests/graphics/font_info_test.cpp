// TrueType metadata: directories of single fonts and collections, name records, and bytes whose
// counts, offsets or lengths point past the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/IFontInfo.h"

namespace {

using plugfw::gfx::IFontData;
using plugfw::gfx::IFontInfo;
using Bytes = std::vector<unsigned char>;

// Writes the high byte first, as TrueType data is big-endian: 2048 becomes 08 00. Only the low 16
// bits of v are kept, and both bytes must already exist because the index is not checked.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}

// The four numbers choose which record a reader prefers. Platform 3 is Microsoft and 1 Macintosh,
// language 1033 is US English, and ids 1 and 2 are the family and the style.
struct NameRecord {
  uint16_t platform, encoding, language, id;
  std::string text;  // UTF-16 code units written big-endian for platform 3
};

// Builds a header of 6 bytes, 12 bytes for each record, and then the strings. With three records
// the strings start at 6 + 36 = 42, which is the storage offset in the header.
Bytes NameTable(const std::vector<NameRecord>& records) {
  Bytes storage;
  Bytes table(6 + 12 * records.size());
  Put16(table, 2, uint32_t(records.size()));
  Put16(table, 4, uint32_t(table.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const NameRecord& r = records[i];
    Bytes text;
    for (char c : r.text) {
      // The zero is the high byte of a UTF-16 unit, which is right only for characters that fit in
      // one byte.
      if (r.platform == 3) text.push_back(0);
      text.push_back(uint8_t(c));
    }
    const size_t at = 6 + 12 * i;
    Put16(table, at, r.platform);
    Put16(table, at + 2, r.encoding);
    Put16(table, at + 4, r.language);
    Put16(table, at + 6, r.id);
    // The length counts bytes, so "Family" is 12 for platform 3 and would be 6 for platform 1.
    Put16(table, at + 8, uint32_t(text.size()));
    // Taken before the text is added, so it is where this string starts, counted from the start of
    // the storage and not of the table.
    Put16(table, at + 10, uint32_t(storage.size()));
    storage.insert(storage.end(), text.begin(), text.end());
  }
  table.insert(table.end(), storage.begin(), storage.end());
  return table;
}

// The size is that of a full head table, and fields other than the two written stay zero.
Bytes HeadTable(uint16_t unitsPerEm, uint16_t macStyle) {
  Bytes head(54);
  Put16(head, 18, unitsPerEm);
  Put16(head, 44, macStyle);
  return head;
}

// Negative values are stored as two's complement: -500 becomes 0xFE0C.
Bytes HheaTable(int16_t ascender, int16_t descender, int16_t lineGap) {
  Bytes hhea(36);
  Put16(hhea, 4, uint16_t(ascender));
  Put16(hhea, 6, uint16_t(descender));
  Put16(hhea, 8, uint16_t(lineGap));
  return hhea;
}

// The tag needs at least four characters, as AppendFont copies exactly four.
struct Table {
  const char* tag;
  Bytes data;
};

// Appends a table directory at `at` of `out` and the tables after everything in `out`.
void AppendFont(Bytes& out, size_t directory, const std::vector<Table>& tables) {
  // Makes room for the directory without cutting off bytes that are already there. A directory of
  // three tables takes 12 + 48 = 60 bytes.
  out.resize(std::max(out.size(), directory + 12 + 16 * tables.size()));
  Put32(out, directory, 0x00010000);
  Put16(out, directory + 4, uint32_t(tables.size()));
  for (size_t i = 0; i < tables.size(); ++i) {
    const size_t record = directory + 12 + 16 * i;
    std::copy(tables[i].tag, tables[i].tag + 4, out.begin() + long(record));
    // The offset counts from the start of the whole file, not of this directory, which is what
    // lets several fonts share one collection. It must be read before the table is appended.
    Put32(out, record + 8, uint32_t(out.size()));
    Put32(out, record + 12, uint32_t(tables[i].data.size()));
    out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
  }
}

// The Macintosh family differs from the Microsoft one, so a test can tell which record was read.
std::vector<Table> FaceTables(const char* family, const char* style, uint16_t macStyle) {
  return {{"head", HeadTable(2048, macStyle)},
          {"hhea", HheaTable(1900, -500, 0)},
          {"name", NameTable({{3, 1, 1033, 1, family}, {3, 1, 1033, 2, style}, {1, 0, 0, 1, "MacName"}})}};
}

Bytes SingleFont(const std::vector<Table>& tables) {
  Bytes font;
  AppendFont(font, 0, tables);
  return font;
}

// A collection is a header of 12 bytes and a 4-byte offset for each font, followed by the fonts.
// With two fonts the first directory starts at 20.
Bytes Collection(int fonts) {
  Bytes bytes(12 + 4 * fonts);
  std::copy_n("ttcf", 4, bytes.begin());
  Put32(bytes, 4, 0x00010000);
  Put32(bytes, 8, uint32_t(fonts));
  for (int i = 0; i < fonts; ++i) {
    // The directory goes at the current end, so its position must be taken before AppendFont makes
    // the bytes grow.
    const size_t directory = bytes.size();
    Put32(bytes, 12 + 4 * i, uint32_t(directory));
    // The face number doubles as macStyle, so face 0 is regular and face 1 has the bold bit.
    AppendFont(bytes, directory, FaceTables(("Face" + std::to_string(i)).c_str(), i ? "Bold" : "Regular", i));
  }
  return bytes;
}

// The info points into the bytes, so they must outlive it.
IFontInfo Info(const Bytes& bytes, int face = 0) { return IFontInfo(bytes.data(), int(bytes.size()), face); }

TEST(FontInfo, ReadsTheMetadataOfASingleFont) {
  const Bytes font = SingleFont(FaceTables("Family", "Bold", 1));
  const IFontInfo info = Info(font);
  ASSERT_TRUE(info.IsUsable());
  // The directory is a pointer into the given bytes, and for a single font it is their start.
  EXPECT_EQ(info.GetDirectory(), font.data());
  EXPECT_STREQ(info.GetFamily(), "Family");
  EXPECT_STREQ(info.GetStyle(), "Bold");
  EXPECT_EQ(info.GetMacStyle(), 1);
  EXPECT_EQ(info.GetUnitsPerEM(), 2048);
  EXPECT_EQ(info.GetAscender(), 1900);
  EXPECT_EQ(info.GetDescender(), -500);
  EXPECT_EQ(info.GetLineGap(), 0);
  // The font has no such table, and an offset of 0 means missing.
  EXPECT_EQ(info.GetFdscOffset(), 0u);
  EXPECT_STREQ(info.ReadNameRecord(1, false).Get(), "MacName");
  EXPECT_FALSE(Info(font, 1).IsUsable());  // a single font has face 0 only
}

// The Microsoft record here is German (1031), so it does not count and the Macintosh family is
// used. No record holds a style, and that reads as empty text, not null.
TEST(FontInfo, MacintoshRecordsServeWhenNoMicrosoftOneExists) {
  const Bytes font = SingleFont({{"head", HeadTable(1000, 0)},
                                 {"hhea", HheaTable(800, -200, 90)},
                                 {"name", NameTable({{1, 0, 0, 1, "Mac Family"}, {3, 1, 1031, 1, "German"}})}});
  EXPECT_STREQ(Info(font).GetFamily(), "Mac Family");
  EXPECT_STREQ(Info(font).GetStyle(), "");
}

TEST(FontInfo, CollectionsReadTheDirectoryOfTheFace) {
  const Bytes bytes = Collection(2);
  const IFontInfo second = Info(bytes, 1);
  ASSERT_TRUE(second.IsUsable());
  EXPECT_STREQ(second.GetFamily(), "Face1");
  EXPECT_EQ(second.GetMacStyle(), 1);
  EXPECT_STREQ(Info(bytes, 0).GetFamily(), "Face0");
  // The collection has faces 0 and 1 only.
  EXPECT_EQ(Info(bytes, 5).GetDirectory(), nullptr);
  Bytes badVersion = bytes;
  // A major version of 3 is not known, so no face may be read even though the rest is intact.
  Put32(badVersion, 4, 0x00030000);
  EXPECT_EQ(Info(badVersion, 0).GetDirectory(), nullptr);
}

// Each case damages one field of a valid font; the result must stay inside the bytes (a broken
// Microsoft record reads as empty, so the Macintosh one serves).
TEST(FontInfo, FieldsPointingPastTheBytesCountAsMissing) {
  const Bytes good = SingleFont(FaceTables("Family", "Regular", 0));
  // Positions of the directory records: 12 bytes of header, then 16 for each table in the order
  // FaceTables lists them.
  const size_t headRecord = 12, hheaRecord = 28, nameRecord = 44;
  // Reads the name table's offset back from its record. It comes to 150: 60 bytes of directory, 54
  // of head and 36 of hhea.
  const size_t nameTable = (size_t(good[nameRecord + 8]) << 24 | size_t(good[nameRecord + 9]) << 16 |
                            size_t(good[nameRecord + 10]) << 8 | good[nameRecord + 11]);
  // Broken head, hhea or directory data makes the font unusable, and so does a name table that is
  // cut off. Bad fields inside a complete name table only cost names: a wrong storage offset loses
  // them all, a wrong string length or offset just that record.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool usable;
    const char* family;
  };
  const Case cases[] = {
      {"table count beyond the bytes", [](Bytes& b) { Put16(b, 4, 0xFFFF); }, true, "Family"},
      {"head offset past the end", [&](Bytes& b) { Put32(b, headRecord + 8, 0xFFFFFF00); }, false, ""},
      {"head length past the end", [&](Bytes& b) { Put32(b, headRecord + 12, 0x7FFFFFFF); }, false, ""},
      {"head shorter than its fields", [&](Bytes& b) { Put32(b, headRecord + 12, 20); }, false, ""},
      {"hhea offset wraps around", [&](Bytes& b) { Put32(b, hheaRecord + 8, 0xFFFFFFFF); }, false, ""},
      {"name record count past the table", [&](Bytes& b) { Put16(b, nameTable + 2, 5000); }, true, "Family"},
      {"name storage past the table", [&](Bytes& b) { Put16(b, nameTable + 4, 0xFFF0); }, true, ""},
      {"name string length past the table", [&](Bytes& b) { Put16(b, nameTable + 6 + 8, 0xFFFF); }, true, "MacName"},
      {"name string offset past the table", [&](Bytes& b) { Put16(b, nameTable + 6 + 10, 0xFFFE); }, true, "MacName"},
      {"cut inside the directory", [](Bytes& b) { b.resize(30); }, false, ""},
      {"cut inside the name table", [&](Bytes& b) { b.resize(nameTable + 8); }, false, ""},
      {"unknown file tag", [](Bytes& b) { b[0] = 'x'; }, false, ""},
      {"three bytes", [](Bytes& b) { b.resize(3); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the valid font again, so damage does not add up.
    Bytes damaged = good;
    c.damage(damaged);
    // A copy of exactly the damaged size, so reading past it is caught by the sanitizers.
    std::vector<unsigned char> exact(damaged.begin(), damaged.end());
    const IFontInfo info(exact.data(), int(exact.size()), 0);
    EXPECT_EQ(info.IsUsable(), c.usable);
    EXPECT_STREQ(info.GetFamily(), c.family);
    // Looking for a tag that is absent walks the directory to its end, which with a table count of
    // 0xFFFF must stop at the last byte.
    EXPECT_EQ(info.LocateTable("zzzz"), 0u);
  }
  EXPECT_FALSE(IFontInfo(nullptr, 100, 0).IsUsable());
  // A negative size must be refused and not taken as a huge one.
  EXPECT_FALSE(IFontInfo(good.data(), -5, 0).IsUsable());
}

// Data without a chosen face is not valid even when its bytes are good; the face index starts at
// -1. Choosing face 2 of a two-face collection makes it invalid again.
TEST(FontInfo, FontDataChoosesAFaceAndTellsValidity) {
  const Bytes bytes = Collection(2);
  IFontData data(bytes.data(), int(bytes.size()));
  EXPECT_EQ(data.GetFaceIndex(), -1);
  EXPECT_FALSE(data.IsValid());
  data.SelectFace(1);
  EXPECT_TRUE(data.IsValid());
  EXPECT_STREQ(data.GetInfo().GetFamily(), "Face1");
  data.SelectFace(2);
  EXPECT_FALSE(data.IsValid());
  EXPECT_FALSE(IFontData().IsValid());
}

TEST(FontInfo, ReadsTheEditorFonts) {
  struct Case {
    const char* path;
    const char* family;
    const char* style;
    uint16_t macStyleBold;
  };
  for (const Case& c : {Case{ROBOTO_PATH, "Roboto", "Regular", 0}, Case{DEJAVU_PATH, "DejaVu Sans", "Book", 0},
                        Case{DEJAVU_BOLD_PATH, "DejaVu Sans", "Bold", 1}}) {
    SCOPED_TRACE(c.path);
    std::ifstream in(c.path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const IFontInfo info = Info(bytes);
    ASSERT_TRUE(info.IsUsable());
    EXPECT_STREQ(info.GetFamily(), c.family);
    EXPECT_STREQ(info.GetStyle(), c.style);
    // Only the lowest bit, bold, is compared, so the font may set other style bits.
    EXPECT_EQ(info.GetMacStyle() & 1, c.macStyleBold);
    EXPECT_GT(info.GetUnitsPerEM(), 0);
    EXPECT_GT(info.GetAscender(), 0);
    EXPECT_LT(info.GetDescender(), 0);
  }
}

}  // namespace
