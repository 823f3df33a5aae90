/*
 * Stores named values and turns them into one flat block of bytes and back. The Add methods append
 * to mEntries, GetChunkDataSize measures that list and GetChunkData writes it out, while LoadChunk
 * replaces the list with what it reads from a block. The Find methods then look values up by name
 * and type. The size calculation, the writer and ReadEntry each work out the layout for
 * themselves, so a change to padding, prefixes or widths has to be made in all three. Call Clear
 * before building a new set, because adding never replaces an entry.
 */
#include "AAX_SDK/Interfaces/AAX_CChunkDataParser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "AAX_SDK/Interfaces/AAXHostServices.h"

namespace {

constexpr uint8_t kHeader[4] = {1, 1, 1, 1};
constexpr int32_t kHeaderSize = 4;
// Counts the type letter, the underscore and the name, but not the NUL. A name can therefore have
// up to 253 bytes: GetChunkData refuses longer ones and ReadEntry would not find their end.
constexpr int32_t kMaxEntryTextLength = 255;

// Adding 3 and clearing the two low bits gives the next multiple of 4 and leaves exact multiples
// alone: 7 becomes 8 and 8 stays 8.
int64_t RoundUpTo4(int64_t n) { return (n + 3) & ~int64_t{3}; }

// Texts are written and read up to their first NUL.
int64_t TextLength(const AAX_CString& text) { return static_cast<int64_t>(std::strlen(text.Get())); }

// These letters are part of the stored format and must mirror TypeOfPrefix, or written entries
// come back under another type.
char TypePrefix(int32_t type) {
  switch (type) {
    case AAX_ChunkEntry::eType_Float: return 'f';
    case AAX_ChunkEntry::eType_Int32: return 'l';
    case AAX_ChunkEntry::eType_Double: return 'd';
    case AAX_ChunkEntry::eType_Int16: return 's';
    case AAX_ChunkEntry::eType_String: return 'r';
    default: return 0;
  }
}

int32_t TypeOfPrefix(char prefix) {
  switch (prefix) {
    case 'f': return AAX_ChunkEntry::eType_Float;
    case 'l': return AAX_ChunkEntry::eType_Int32;
    case 'd': return AAX_ChunkEntry::eType_Double;
    case 's': return AAX_ChunkEntry::eType_Int16;
    case 'r': return AAX_ChunkEntry::eType_String;
    default: return AAX_ChunkEntry::eType_Unknown;
  }
}

// Bytes the value takes in the data, padding included.
int64_t ValueSlotSize(const AAX_ChunkEntry& entry) {
  switch (entry.mType) {
    case AAX_ChunkEntry::eType_Double: return 8;
    // The NUL counts towards the slot, so "abc" takes 4 bytes and "abcd" takes 8.
    case AAX_ChunkEntry::eType_String: return RoundUpTo4(TextLength(entry.mText) + 1);
    case AAX_ChunkEntry::eType_Unknown: return 0;
    default: return 4;
  }
}

// The 2 covers the type letter and underscore, the 1 the NUL. "Gain" needs 2 + 4 + 1 = 7 bytes and
// so takes 8.
int64_t NameSlotSize(const AAX_ChunkEntry& entry) { return RoundUpTo4(2 + TextLength(entry.mName) + 1); }

// The value as written: numbers big-endian, a string as its text and NUL.
std::string ValueBytes(const AAX_ChunkEntry& entry) {
  if (entry.mType == AAX_ChunkEntry::eType_String) {
    return std::string(entry.mText.Get(), static_cast<size_t>(TextLength(entry.mText)) + 1);
  }
  const int width = entry.mType == AAX_ChunkEntry::eType_Double ? 8
                    : entry.mType == AAX_ChunkEntry::eType_Int16 ? 2
                                                                   : 4;
  std::string bytes(static_cast<size_t>(width), '\0');
  // Reverses the in-memory bytes, which are held lowest first: the 16-bit value 0x1234 lies in
  // mBytes as 34 12 and is written as 12 34. ReadBigEndian undoes this with the same width.
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<char>(entry.mValue.mBytes[width - 1 - i]);
  return bytes;
}

void ReadBigEndian(const uint8_t* source, int width, AAX_ChunkEntry& entry) {
  for (int i = 0; i < width; ++i) entry.mValue.mBytes[width - 1 - i] = source[i];
}

// Length of the NUL-terminated text at text, looking at no more than limit bytes; -1 when
// no NUL lies within them.
int64_t BoundedTextLength(const uint8_t* text, int64_t limit) {
  if (limit <= 0) return -1;
  const void* nul = std::memchr(text, 0, static_cast<size_t>(limit));
  return nul ? static_cast<const uint8_t*>(nul) - text : -1;
}

// Reads the entry at position; false when it cannot be read (its text has no NUL within
// 255 bytes or before the end of the data, or its value passes the end). position moves
// past it. An entry text whose first character names no type, the empty text included, is
// an entry of type 0 without a value: reading goes on at the next multiple of 4, so an
// entry of a kind a later version writes does not cost the entries around it.
bool ReadEntry(const uint8_t* data, int64_t size, int64_t& position, AAX_ChunkEntry& entry) {
  // One byte more than the longest text is searched, to leave room for its NUL, but never beyond
  // the end of the data.
  const int64_t textLength =
      BoundedTextLength(data + position, std::min<int64_t>(size - position, kMaxEntryTextLength + 1));
  if (textLength < 0) return false;
  const char* text = reinterpret_cast<const char*>(data + position);
  entry.mType = TypeOfPrefix(text[0]);
  entry.mName = AAX_CString(textLength >= 2 ? text + 2 : "");
  // The value starts at the first multiple of 4 after the NUL. With "d_Gain" at position 4 the NUL
  // is at 10, so next is 12 and the double ends at 20.
  const int64_t next = RoundUpTo4(position + textLength + 1);
  switch (entry.mType) {
    case AAX_ChunkEntry::eType_Unknown:
      position = next;
      return true;
    case AAX_ChunkEntry::eType_Double:
      if (next + 8 > size) return false;
      ReadBigEndian(data + next, 8, entry);
      position = next + 8;
      return true;
    case AAX_ChunkEntry::eType_Int16:
      if (next + 4 > size) return false;
      ReadBigEndian(data + next, 2, entry);
      // Two bytes hold the number and two are padding, matching the 4 that ValueSlotSize counts.
      position = next + 4;
      return true;
    case AAX_ChunkEntry::eType_String: {
      // Rounding can put next at or beyond the end, so that is checked before the search for the
      // NUL touches the data.
      const int64_t valueLength = next < size ? BoundedTextLength(data + next, size - next) : -1;
      if (valueLength < 0) return false;
      entry.mText = AAX_CString(reinterpret_cast<const char*>(data + next));
      position = RoundUpTo4(next + valueLength + 1);
      return true;
    }
    default:
      if (next + 4 > size) return false;
      ReadBigEndian(data + next, 4, entry);
      position = next + 4;
      return true;
  }
}

}  // namespace

void AAX_CChunkDataParser::Clear() {
  mEntries.clear();
  mLastFoundIndex = -1;
  mChunkVersion = -1;
}

// Appends without looking for an entry of the same name, so duplicates are kept side by side, in
// the order they were added.
void AAX_CChunkDataParser::Add(const char* name, const AAX_ChunkEntry& entry) {
  mEntries.push_back(entry);
  mEntries.back().mName = AAX_CString(name);
}

// Each value sits in the low bytes of the entry's value field.
template <typename Value>
void AAX_CChunkDataParser::AddValue(const char* name, int32_t type, Value value) {
  AAX_ChunkEntry entry;
  entry.mType = type;
  std::memcpy(entry.mValue.mBytes, &value, sizeof(Value));
  Add(name, entry);
}

void AAX_CChunkDataParser::AddFloat(const char* name, float value) {
  AddValue(name, AAX_ChunkEntry::eType_Float, value);
}
void AAX_CChunkDataParser::AddInt32(const char* name, int32_t value) {
  AddValue(name, AAX_ChunkEntry::eType_Int32, value);
}
void AAX_CChunkDataParser::AddDouble(const char* name, double value) {
  AddValue(name, AAX_ChunkEntry::eType_Double, value);
}
void AAX_CChunkDataParser::AddInt16(const char* name, int16_t value) {
  AddValue(name, AAX_ChunkEntry::eType_Int16, value);
}

void AAX_CChunkDataParser::AddString(const char* name, const AAX_CString& value) {
  AAX_ChunkEntry entry;
  entry.mType = AAX_ChunkEntry::eType_String;
  entry.mText = value;
  Add(name, entry);
}

// A size beyond the 32-bit range is reported as -1, which callers take as a wrong size.
int32_t AAX_CChunkDataParser::GetChunkDataSize() const {
  // Summed in 64 bits so that a large set cannot wrap before the range check. One double named
  // "Gain" gives 4 + 8 + 8 = 20.
  int64_t size = kHeaderSize;
  for (const auto& entry : mEntries) size += NameSlotSize(entry) + ValueSlotSize(entry);
  return size > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(size);
}

// The caller must supply fData with room for GetChunkDataSize bytes, since the block's capacity is
// not known here. fSize is set only on success; a failure part way leaves the data partly written.
int32_t AAX_CChunkDataParser::GetChunkData(AAX_ChunkBlock* chunk) const {
  const int32_t size = GetChunkDataSize();
  if (!chunk || size < kHeaderSize) return kWriteFailed;
  auto* data = reinterpret_cast<uint8_t*>(chunk->fData);
  try {
    // Zeroing everything first gives the padding fixed contents, so equal entries produce equal
    // bytes.
    std::memset(data, 0, static_cast<size_t>(size));
    std::memcpy(data, kHeader, sizeof(kHeader));
    int64_t position = kHeaderSize;
    for (const auto& entry : mEntries) {
      const std::string value = ValueBytes(entry);
      const int64_t nameLength = TextLength(entry.mName);
      if (2 + nameLength > kMaxEntryTextLength) {
        throw std::length_error("aborting: chunk entry name too long to be read back");
      }
      const int64_t valueAt = RoundUpTo4(position + 2 + nameLength + 1);
      if (valueAt + static_cast<int64_t>(value.size()) > size) {
        throw std::out_of_range("aborting: chunk data will overflow buffer");
      }
      if (const char prefix = TypePrefix(entry.mType)) {
        data[position] = static_cast<uint8_t>(prefix);
        data[position + 1] = '_';
      }
      std::memcpy(data + position + 2, entry.mName.Get(), static_cast<size_t>(nameLength) + 1);
      std::memcpy(data + valueAt, value.data(), value.size());
      position = valueAt + ValueSlotSize(entry);
    }
    chunk->fSize = size;
    return 0;
  } catch (const std::exception& error) {
    const char* what = error.what();
    AAXHostServices::Trace(kTracePriority, "AAX_CChunkDataParser::GetChunkData ERROR: %s",
                           what && *what ? what : "Unknown exception");
  } catch (...) {
  }
  return kWriteFailed;
}

bool AAX_CChunkDataParser::LoadChunk(const AAX_ChunkBlock* chunk) {
  Clear();
  if (!chunk) return false;
  mChunkVersion = chunk->fVersion;
  const int64_t size = chunk->fSize;
  const auto* data = reinterpret_cast<const uint8_t*>(chunk->fData);
  if (size < kHeaderSize || std::memcmp(data, kHeader, sizeof(kHeader)) != 0) return false;
  // Entries are gathered in a local list and swapped in at the end, so a block that fails half way
  // leaves the parser empty, not partly filled. The version was stored earlier and stays even
  // then.
  std::vector<AAX_ChunkEntry> entries;
  for (int64_t position = kHeaderSize; position < size;) {
    AAX_ChunkEntry entry;
    if (!ReadEntry(data, size, position, entry)) return false;
    entries.push_back(std::move(entry));
  }
  mEntries.swap(entries);
  return true;
}

// Starts just after the last hit and wraps round, so lookups in stored order succeed on the first
// comparison. With entries a, b, a, repeated lookups of "a" give 0, 2, then 0 again. A name that
// is not found gives -1.
int32_t AAX_CChunkDataParser::FindEntryIndex(const char* name) {
  const int32_t count = static_cast<int32_t>(mEntries.size());
  if (mLastFoundIndex >= count - 1) mLastFoundIndex = -1;
  const int32_t last = mLastFoundIndex;
  for (int32_t i = last + 1; i < count; ++i) {
    if (mEntries[i].mName == name) return mLastFoundIndex = i;
  }
  for (int32_t i = 0; i <= last; ++i) {
    if (mEntries[i].mName == name) return mLastFoundIndex = i;
  }
  return -1;
}

// The type is checked on the one entry the name search returns; no other entry of that name is
// tried. The pointer goes into mEntries and is valid until that list changes.
const AAX_ChunkEntry* AAX_CChunkDataParser::FindTyped(const char* name, int32_t type) {
  const int32_t index = FindEntryIndex(name ? name : "");
  if (index < 0 || mEntries[index].mType != type) return nullptr;
  return &mEntries[index];
}

template <typename Value>
bool AAX_CChunkDataParser::FindValue(const char* name, int32_t type, Value* value) {
  const AAX_ChunkEntry* entry = FindTyped(name, type);
  if (!entry || !value) return false;
  std::memcpy(value, entry->mValue.mBytes, sizeof(Value));
  return true;
}

bool AAX_CChunkDataParser::FindFloat(const char* name, float* value) {
  return FindValue(name, AAX_ChunkEntry::eType_Float, value);
}
bool AAX_CChunkDataParser::FindInt32(const char* name, int32_t* value) {
  return FindValue(name, AAX_ChunkEntry::eType_Int32, value);
}
bool AAX_CChunkDataParser::FindDouble(const char* name, double* value) {
  return FindValue(name, AAX_ChunkEntry::eType_Double, value);
}
bool AAX_CChunkDataParser::FindInt16(const char* name, int16_t* value) {
  return FindValue(name, AAX_ChunkEntry::eType_Int16, value);
}

bool AAX_CChunkDataParser::FindString(const char* name, AAX_IString* value) {
  const AAX_ChunkEntry* entry = FindTyped(name, AAX_ChunkEntry::eType_String);
  if (!entry || !value) return false;
  value->Set(entry->mText.Get());
  return true;
}

// Overwrites a stored double in place and never adds one, so the entry order and the data size
// stay as they were.
bool AAX_CChunkDataParser::ReplaceDouble(const char* name, double value) {
  const int32_t index = FindEntryIndex(name ? name : "");
  if (index < 0 || mEntries[index].mType != AAX_ChunkEntry::eType_Double) return false;
  mEntries[index].mValue.mDouble = value;
  return true;
}
