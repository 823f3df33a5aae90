// TrueType metadata of one face of a font file in memory, and font bytes with a chosen face.
#pragma once

#include <cstdint>

#include "framework/HeapBuffer.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {

// Reads big-endian tables of the bytes it is given (which must outlive it). Everything it
// follows (directory entries, table offsets and lengths, name records) is checked against the
// size: what would read past the bytes counts as a missing table or an empty text.
class IFontInfo {
 public:
  IFontInfo(const unsigned char* bytes, int size, int faceIndex);

  // The face's table directory inside the bytes; null when the bytes are no usable font.
  const unsigned char* GetDirectory() const { return mData; }
  // Offset of the table from the start of the bytes; 0 when absent or not wholly inside them.
  uint32_t LocateTable(const char* tag) const;
  // Name id as UTF-8: the Microsoft record (platform 3, encoding 1, language 1033), else the
  // Macintosh one (platform 1, encoding 0, language 0).
  TextBuffer ReadNameString(uint16_t nameId) const;
  TextBuffer ReadNameRecord(uint16_t nameId, bool microsoft) const;

  // True with the "head", "name" and "hhea" tables present.
  bool IsUsable() const { return mData != nullptr && mHead != 0 && mName != 0 && mHhea != 0; }

  uint32_t GetHeadOffset() const { return mHead; }
  uint32_t GetNameOffset() const { return mName; }
  uint32_t GetHheaOffset() const { return mHhea; }
  uint32_t GetFdscOffset() const { return mFdsc; }
  const char* GetFamily() const { return mFamily.Get(); }
  const char* GetStyle() const { return mStyle.Get(); }
  uint16_t GetMacStyle() const { return mMacStyle; }
  uint16_t GetUnitsPerEM() const { return mUnitsPerEM; }
  int16_t GetAscender() const { return mAscender; }
  int16_t GetDescender() const { return mDescender; }
  int16_t GetLineGap() const { return mLineGap; }

 private:
  bool Has(uint32_t offset, uint32_t length) const;
  uint16_t U16(uint32_t offset) const;
  uint32_t U32(uint32_t offset) const;
  // The table's offset when it has at least `needed` bytes inside the data, else 0.
  uint32_t LocateTableWith(const char* tag, uint32_t needed) const;
  uint32_t TableLength(uint32_t offset) const;

  const unsigned char* mBytes;
  uint32_t mSize;
  const unsigned char* mData = nullptr;
  uint32_t mHead = 0, mName = 0, mHhea = 0, mFdsc = 0;
  TextBuffer mFamily;
  TextBuffer mStyle;
  uint16_t mMacStyle = 0;
  uint16_t mUnitsPerEM = 0;
  int16_t mAscender = 0, mDescender = 0, mLineGap = 0;
};

// Font bytes of its own with the face chosen in them (-1: none or invalid).
class IFontData {
 public:
  IFontData() : mInfo(nullptr, 0, -1) {}
  // Copies the bytes; the face index is set by SelectFace. A copy that fails leaves no bytes.
  IFontData(const void* bytes, int size);

  void SelectFace(int faceIndex);
  // Valid for the back end: bytes, a face index of 0 or more, and "head", "name" and "hhea".
  bool IsValid() const;

  const IFontInfo& GetInfo() const { return mInfo; }
  const unsigned char* GetBytes() const { return static_cast<const unsigned char*>(mBytes.Get()); }
  int GetSize() const { return mBytes.GetSize(); }
  int GetFaceIndex() const { return mFaceIndex; }
  HeapBuffer& GetBuffer() { return mBytes; }

 private:
  HeapBuffer mBytes;
  IFontInfo mInfo;
  int mFaceIndex = -1;
};

}  // namespace gfx
}  // namespace plugfw
