// Writer and reader of the controls-state chunk: one named, typed value per entry.
//
// Data layout (big-endian values): the header 01 01 01 01, then entries, each starting at a
// multiple of 4: a 2-byte type prefix ("f_" float, "l_" int32, "d_" double, "s_" int16,
// "r_" string), the name and a NUL, zero fill to a multiple of 4, then the value: 8 bytes
// for a double, 4 for a float or an int32, 2 and two zero bytes for an int16, or the text,
// a NUL and zero fill to a multiple of 4 for a string.
#pragma once

#include <cstdint>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CString.h"
#include "AAX_SDK/Interfaces/AAX_ChunkBlock.h"

struct AAX_ChunkEntry {
  enum EType : int32_t {
    eType_Unknown = 0,
    eType_Float = 1,
    eType_Int32 = 2,
    eType_Double = 3,
    eType_Int16 = 4,
    eType_String = 5,
  };

  int32_t mType = eType_Unknown;
  AAX_CString mName;  // without the type prefix
  union {
    double mDouble;
    float mFloat;
    int32_t mInt32;
    int16_t mInt16;
    uint8_t mBytes[8];
  } mValue{};
  AAX_CString mText;  // the string value; empty for the other types
};

class AAX_CChunkDataParser {
 public:
  // GetChunkData's failure result.
  static constexpr int32_t kWriteFailed = -333;
  // Trace priority of write failures.
  static constexpr int32_t kTracePriority = 0x08000000;

  AAX_CChunkDataParser() = default;
  virtual ~AAX_CChunkDataParser() = default;

  void Clear();

  void AddFloat(const char* name, float value);
  void AddInt32(const char* name, int32_t value);
  void AddDouble(const char* name, double value);
  void AddInt16(const char* name, int16_t value);
  void AddString(const char* name, const AAX_CString& value);

  // Data bytes the current entries take.
  int32_t GetChunkDataSize() const;
  // Writes the data and the size field: 0, or kWriteFailed (traced) when the entries do
  // not fit. The record must hold GetChunkDataSize() data bytes.
  int32_t GetChunkData(AAX_ChunkBlock* chunk) const;
  // Replaces the entries with those of the record and keeps its version. An entry whose
  // text starts with no known type character (the empty text included) is kept as an entry
  // of type 0 without a value, and reading goes on after it. A record that does not start
  // with the header, whose size is negative, or that cannot be read to its end (a name or
  // string without its NUL inside the data or within 255 bytes, a value that would pass
  // the data size) is refused: false, and no entry is kept, so nothing of it can be applied.
  bool LoadChunk(const AAX_ChunkBlock* chunk);

  // Index of the entry named exactly so, or -1. Searches on from the last entry found and
  // wraps around once, so names looked up in writing order cost one comparison each.
  int32_t FindEntryIndex(const char* name);

  // The value of the entry the name search reaches, when it has the asked type; otherwise
  // false and the out value untouched. A null name is the empty name.
  bool FindFloat(const char* name, float* value);
  bool FindInt32(const char* name, int32_t* value);
  bool FindDouble(const char* name, double* value);
  bool FindInt16(const char* name, int16_t* value);
  bool FindString(const char* name, AAX_IString* value);

  // Overwrites the value of an existing double entry.
  bool ReplaceDouble(const char* name, double value);
  bool IsEmpty() const { return mEntries.empty(); }

  int32_t ChunkVersion() const { return mChunkVersion; }
  const std::vector<AAX_ChunkEntry>& Entries() const { return mEntries; }

 private:
  const AAX_ChunkEntry* FindTyped(const char* name, int32_t type);
  template <typename Value>
  bool FindValue(const char* name, int32_t type, Value* value);
  void Add(const char* name, const AAX_ChunkEntry& entry);
  template <typename Value>
  void AddValue(const char* name, int32_t type, Value value);

  int32_t mLastFoundIndex = -1;
  int32_t mChunkVersion = -1;
  std::vector<AAX_ChunkEntry> mEntries;
};
