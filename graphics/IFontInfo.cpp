/*
 * Parses the table directory of one font face held in memory and keeps the few metrics and names
 * read from it. The IFontInfo constructor does the whole parse: the leading tag picks the
 * directory, the tables are located, then fixed fields are read; an early return leaves the
 * remaining members zero or empty. U16 and U32 check no range, so their callers have to establish
 * it first. IFontData pairs its own copy of the bytes with such a parse, which stays unusable
 * until SelectFace is called.
 */
#include "graphics/IFontInfo.h"

#include <cstring>

#include <string>

namespace plugfw {
namespace gfx {
namespace {

constexpr uint32_t kHeadBytesRead = 46;  // units per em at 18, macStyle at 44
constexpr uint32_t kHheaBytesRead = 10;  // ascender, descender, line gap at 4, 6, 8
constexpr uint32_t kNameHeaderBytes = 6;
constexpr uint32_t kNameRecordBytes = 12;

// Expects a code point, not a surrogate half; ReadNameRecord filters those out first. Example:
// 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

}  // namespace

IFontInfo::IFontInfo(const unsigned char* bytes, int size, int faceIndex)
    : mBytes(bytes), mSize(bytes != nullptr && size > 0 ? uint32_t(size) : 0) {
  // A null pointer or a size of 0 or less made mSize 0, so Has fails here before mBytes is read.
  // Face index -1 is how IFontData builds an empty info.
  if (!Has(0, 4) || faceIndex < 0) return;
  uint32_t directory = 0;
  const unsigned char* tag = mBytes;
  const bool single = std::memcmp(tag, "\x00\x01\x00\x00", 4) == 0 || std::memcmp(tag, "1\0\0\0", 4) == 0 ||
                      std::memcmp(tag, "OTTO", 4) == 0 || std::memcmp(tag, "typ1", 4) == 0;
  if (single) {
    if (faceIndex != 0) return;
  } else if (std::memcmp(tag, "ttcf", 4) == 0) {
    if (!Has(0, 12)) return;
    const uint32_t version = U32(4);
    if (version != 0x00010000 && version != 0x00020000) return;
    if (uint32_t(faceIndex) >= U32(8)) return;
    // A collection header of 12 bytes is followed by one 4-byte directory offset per face, so face
    // 2 has its entry at 20.
    const uint32_t entry = 12 + 4 * uint32_t(faceIndex);
    if (!Has(entry, 4)) return;
    directory = U32(entry);
  } else {
    return;
  }
  if (!Has(directory, 12)) return;
  // Has to be set before the lookups below, since LocateTableWith finds the directory through
  // mData.
  mData = mBytes + directory;

  mHead = LocateTableWith("head", kHeadBytesRead);
  mName = LocateTableWith("name", kNameHeaderBytes);
  mHhea = LocateTableWith("hhea", kHheaBytesRead);
  mFdsc = LocateTable("fdsc");
  // "fdsc" is optional and not tested here; without one of the other three, the metrics and names
  // stay at their defaults.
  if (mHead == 0 || mName == 0 || mHhea == 0) return;
  mUnitsPerEM = U16(mHead + 18);
  mMacStyle = U16(mHead + 44);
  mFamily = ReadNameString(1);
  mStyle = ReadNameString(2);
  // The cast restores the sign: 0xFF38 is read as 65336 and becomes -200.
  mAscender = int16_t(U16(mHhea + 4));
  mDescender = int16_t(U16(mHhea + 6));
  mLineGap = int16_t(U16(mHhea + 8));
}

bool IFontInfo::Has(uint32_t offset, uint32_t length) const {
  // Written as a subtraction because offset + length could wrap: 0xFFFFFFF0 + 0x20 would give 0x10
  // and pass.
  return offset <= mSize && length <= mSize - offset;
}

uint16_t IFontInfo::U16(uint32_t offset) const { return uint16_t((mBytes[offset] << 8) | mBytes[offset + 1]); }

uint32_t IFontInfo::U32(uint32_t offset) const {
  return (uint32_t(mBytes[offset]) << 24) | (uint32_t(mBytes[offset + 1]) << 16) |
         (uint32_t(mBytes[offset + 2]) << 8) | uint32_t(mBytes[offset + 3]);
}

uint32_t IFontInfo::LocateTable(const char* tag) const { return LocateTableWith(tag, 0); }

// The first record with the tag decides; if it fails the checks, no later duplicate is tried.
// Table offsets count from the start of the bytes, not from the directory, also inside a
// collection.
uint32_t IFontInfo::LocateTableWith(const char* tag, uint32_t needed) const {
  if (mData == nullptr || tag == nullptr || std::strlen(tag) != 4) return 0;
  const uint32_t directory = uint32_t(mData - mBytes);
  const uint32_t count = U16(directory + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = directory + 12 + 16 * i;
    if (!Has(record, 16)) return 0;  // the directory runs past the bytes
    if (std::memcmp(mBytes + record, tag, 4) != 0) continue;
    const uint32_t offset = U32(record + 8);
    const uint32_t length = U32(record + 12);
    if (offset == 0 || !Has(offset, length) || length < needed) return 0;
    return offset;
  }
  return 0;
}

// Needs mData set. ReadNameRecord ensures this by leaving early while mName is 0.
uint32_t IFontInfo::TableLength(uint32_t offset) const {
  const uint32_t directory = uint32_t(mData - mBytes);
  const uint32_t count = U16(directory + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = directory + 12 + 16 * i;
    if (!Has(record, 16)) break;
    if (U32(record + 8) == offset) return U32(record + 12);
  }
  return 0;
}

TextBuffer IFontInfo::ReadNameString(uint16_t nameId) const {
  TextBuffer text = ReadNameRecord(nameId, true);
  // An empty result covers a missing record, a zero length and a string outside the table alike,
  // so each of them leads to the Macintosh record.
  if (text.GetLength() > 0) return text;
  return ReadNameRecord(nameId, false);
}

TextBuffer IFontInfo::ReadNameRecord(uint16_t nameId, bool microsoft) const {
  TextBuffer text;
  if (mName == 0) return text;
  const uint32_t table = mName;
  const uint32_t tableLength = TableLength(table);
  if (tableLength < kNameHeaderBytes) return text;
  const uint32_t count = U16(table + 2);
  const uint32_t storage = U16(table + 4);
  const uint16_t platform = microsoft ? 3 : 1, encoding = microsoft ? 1 : 0, language = microsoft ? 1033 : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = kNameHeaderBytes + kNameRecordBytes * i;
    if (record + kNameRecordBytes > tableLength) break;
    const uint32_t at = table + record;
    if (U16(at) != platform || U16(at + 2) != encoding || U16(at + 4) != language || U16(at + 6) != nameId) continue;
    const uint32_t length = U16(at + 8);
    // Both parts are 16-bit values relative to the table, so the sum cannot overflow 32 bits.
    const uint32_t start = storage + U16(at + 10);
    if (start > tableLength || length > tableLength - start) return text;  // outside the table: empty
    const unsigned char* string = mBytes + table + start;
    std::string utf8;
    if (microsoft) {
      // Microsoft strings are big-endian UTF-16; an odd last byte is dropped.
      for (uint32_t k = 0; k + 1 < length; k += 2) {
        uint32_t unit = uint32_t((string[k] << 8) | string[k + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && k + 3 < length) {
          const uint32_t low = uint32_t((string[k + 2] << 8) | string[k + 3]);
          if (low >= 0xDC00 && low < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step of k then skips the low half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            k += 2;
          }
        }
        // A surrogate half without its partner becomes the replacement character U+FFFD.
        AppendUtf8(utf8, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
      }
    } else {
      utf8.assign(reinterpret_cast<const char*>(string), length);
    }
    text.Set(utf8.c_str());
    return text;
  }
  return text;
}

IFontData::IFontData(const void* bytes, int size) : mInfo(nullptr, 0, -1) {
  if (bytes == nullptr || size <= 0) return;
  if (mBytes.Resize(size) == nullptr || mBytes.GetSize() != size) {
    // Dropping to size 0 makes IsValid answer false after a failed allocation.
    mBytes.Resize(0);
    return;
  }
  std::memcpy(mBytes.Get(), bytes, size_t(size));
}

// The info points into mBytes, so call this again after the buffer has been changed through
// GetBuffer.
void IFontData::SelectFace(int faceIndex) {
  mInfo = IFontInfo(GetBytes(), GetSize(), faceIndex);
  mFaceIndex = faceIndex;
}

// The face index is stored even when parsing failed, so the info has to be asked as well.
bool IFontData::IsValid() const { return GetSize() > 0 && mFaceIndex >= 0 && mInfo.IsUsable(); }

}  // namespace gfx
}  // namespace plugfw
