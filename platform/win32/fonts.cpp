// Fonts installed from memory, logical fonts and what a context tells about its font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "font_engine.h"
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "gdi_objects.h"

using namespace standin::detail;

namespace standin::detail {

// The first call starts FreeType, and the function-local static makes that happen once even with
// several threads. A failed start is not retried, so users must test library for null.
FontEngine& Fonts() {
  static FontEngine* const engine = [] {
    auto* made = new FontEngine;
    if (FT_Init_FreeType(&made->library) != 0) made->library = nullptr;
    return made;
  }();
  return *engine;
}

}  // namespace standin::detail

namespace {

// Bounds the loop in ReadFaces whatever face count the font data claims.
constexpr int kMaxFacesPerFile = 64;
constexpr DWORD kCollectionTag = 0x66637474;  // "ttcf" as Windows passes table tags

// Writes one to three bytes, enough for codes up to 0xFFFF, the largest value a 16-bit unit can
// hold. For example 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Name id 1 of the Windows records (US English first), as GDI names the family.
std::string WindowsFamilyName(FT_Face face) {
  std::string fallback;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY) continue;
    if (name.platform_id != TT_PLATFORM_MICROSOFT || name.encoding_id != TT_MS_ID_UNICODE_CS) continue;
    std::string text;
    // The record holds big-endian 16-bit units, high byte first. The k + 1 test ignores an odd
    // last byte instead of reading past the end.
    for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) AppendUtf8(text, (name.string[k] << 8) | name.string[k + 1]);
    // US English ends the search at once; otherwise the first Windows record with a non-empty name
    // is kept, and FreeType's own family name is used when no record gave one.
    if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return text;
    if (fallback.empty()) fallback = text;
  }
  if (fallback.empty() && face->family_name != nullptr) fallback = face->family_name;
  return fallback;
}

// FreeType reads from the caller's bytes without copying them, so they must stay alive until
// FT_Done_Face. faceCount may be null, and it is written only when the face is an SFNT font.
bool ReadFace(FT_Library library, const std::vector<uint8_t>& bytes, int index, InstalledFace& out, int* faceCount) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), index, &face) != 0) return false;
  const bool usable = FT_IS_SFNT(face);
  if (usable) {
    out.family = WindowsFamilyName(face);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without a usable weight there, the
    // bold flag decides between FW_BOLD and FW_NORMAL.
    out.weight = os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass != 0 ? int(os2->usWeightClass)
                                                                                      : (bold ? FW_BOLD : FW_NORMAL);
    out.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    out.faceIndex = index;
    if (faceCount != nullptr) *faceCount = int(face->num_faces);
  }
  // Everything needed has been copied into out, so the face is closed on both the usable and the
  // unusable path.
  FT_Done_Face(face);
  return usable && !out.family.empty();
}

std::vector<std::shared_ptr<InstalledFace>> ReadFaces(const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
  std::vector<std::shared_ptr<InstalledFace>> faces;
  FontEngine& engine = Fonts();
  std::lock_guard<std::mutex> hold(engine.lock);
  if (engine.library == nullptr) return faces;
  // Starting at 1 makes the loop try face 0, which then supplies the real count. If face 0 cannot
  // be read, the count stays 1 and the loop ends; a later unreadable face is just skipped, and the
  // others keep their own index in the file.
  int count = 1;
  for (int index = 0; index < count && index < kMaxFacesPerFile; ++index) {
    auto face = std::make_shared<InstalledFace>();
    face->bytes = bytes;
    if (ReadFace(engine.library, *bytes, index, *face, index == 0 ? &count : nullptr)) faces.push_back(face);
  }
  return faces;
}

// The caller must have checked that at + 4 lies within the bytes.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

bool IsCollection(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "ttcf", 4) == 0;
}

// The byte range of a table of the face; false when it is absent or lies outside the bytes.
bool LocateTable(const InstalledFace& face, DWORD table, size_t& start, size_t& length) {
  const std::vector<uint8_t>& bytes = *face.bytes;
  // A single font has its table directory at offset 0. A collection lists one 4-byte directory
  // offset per face from byte 12, so face 2 is looked up at byte 20.
  size_t directory = 0;
  if (IsCollection(bytes)) {
    const size_t entry = 12 + 4 * size_t(face.faceIndex);
    if (entry + 4 > bytes.size()) return false;
    directory = BigEndian32(bytes, entry);
  }
  if (directory + 12 > bytes.size()) return false;
  // The table count is a big-endian 16-bit number at offset 4 of the directory. The 16-byte
  // records start at offset 12, so record 1 begins at offset 28.
  const size_t count = (size_t(bytes[directory + 4]) << 8) | bytes[directory + 5];
  for (size_t i = 0; i < count; ++i) {
    const size_t record = directory + 12 + 16 * i;
    if (record + 16 > bytes.size()) return false;
    // The low byte of table is the first character of the tag, so the bytes are compared from low
    // to high.
    const bool same = bytes[record] == (table & 0xFF) && bytes[record + 1] == ((table >> 8) & 0xFF) &&
                      bytes[record + 2] == ((table >> 16) & 0xFF) && bytes[record + 3] == ((table >> 24) & 0xFF);
    if (!same) continue;
    start = BigEndian32(bytes, record + 8);
    length = BigEndian32(bytes, record + 12);
    // Comparing against the space left avoids adding two values taken from the file. With 1000
    // bytes, start 900 and length 200 fail, since only 100 bytes remain.
    return start <= bytes.size() && length <= bytes.size() - start;
  }
  return false;
}

// Table 0 selects all the bytes, for a collection too; the collection tag selects the same range
// but fails for a single font.
bool FontRange(const InstalledFace& face, DWORD table, size_t& start, size_t& length) {
  start = 0;
  length = face.bytes->size();
  if (table == 0) return true;
  if (table == kCollectionTag) return IsCollection(*face.bytes);
  return LocateTable(face, table, start, length);
}

}  // namespace

HANDLE AddFontMemResourceEx(PVOID font, DWORD size, PVOID reserved, DWORD* count) {
  if (font == nullptr || size == 0 || reserved != nullptr || count == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto* start = static_cast<const uint8_t*>(font);
  // The data is copied, so the caller may free its buffer after the call; all faces of the file
  // share this one copy.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(start, start + size);
  // Faces are read before the GDI lock is taken, so the font engine lock and the GDI lock are not
  // nested here.
  std::vector<std::shared_ptr<InstalledFace>> faces = ReadFaces(bytes);
  if (faces.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  // Every face of the file gets the same value, which lets RemoveFontMemResourceEx drop them
  // together.
  const uintptr_t installation = gdi.table.NewInstallation();
  for (auto& face : faces) {
    face->installation = installation;
    gdi.table.faces.push_back(face);
  }
  *count = DWORD(faces.size());
  return reinterpret_cast<HANDLE>(installation);
}

BOOL RemoveFontMemResourceEx(HANDLE handle) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto& faces = gdi.table.faces;
  // remove_if keeps the order of the remaining faces, which matters because Match prefers the
  // earlier face on a tie.
  const auto removed = std::remove_if(faces.begin(), faces.end(), [handle](const auto& face) {
    return face->installation == reinterpret_cast<uintptr_t>(handle);
  });
  if (removed == faces.end()) return FailWith(ERROR_INVALID_HANDLE);
  faces.erase(removed, faces.end());
  return TRUE;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTA record = *font;
  // Guarantees a terminated name of at most 31 bytes, whatever the caller passed.
  record.lfFaceName[LF_FACESIZE - 1] = 0;
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  return static_cast<HFONT>(gdi.table.Add(std::make_shared<FontObject>(record)));
}

int GetTextFaceA(HDC dc, int size, LPSTR name) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  if (!gdi.table.Find<DcObject>(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const auto face = gdi.table.FaceOf(dc);
  const std::string text = face ? face->family : "System";
  if (name == nullptr) return int(text.size() + 1);
  if (size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One byte is kept for the terminator, which the result also counts: "System" with size 4 stores
  // "Sys" and returns 4.
  const size_t copied = std::min(text.size(), size_t(size - 1));
  std::memcpy(name, text.data(), copied);
  name[copied] = 0;
  return int(copied + 1);
}

DWORD GetFontData(HDC dc, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  const auto face = gdi.table.FaceOf(dc);
  size_t start = 0, length = 0;
  // An offset equal to the length is allowed and yields 0 bytes; anything beyond it is an error,
  // which also keeps the subtraction below from wrapping.
  if (!face || !FontRange(*face, table, start, length) || offset > length) return GDI_ERROR;
  const size_t available = length - offset;
  if (buffer == nullptr || size == 0) return DWORD(available);
  // With a 100-byte table, offset 60 and a 50-byte buffer, 40 bytes are copied.
  const size_t copied = std::min(available, size_t(size));
  std::memcpy(buffer, face->bytes->data() + start + offset, copied);
  return DWORD(copied);
}

// Gathers the records under the lock and calls proc only after releasing it. The mutex is not
// recursive, so a callback that used another GDI function would otherwise deadlock.
int EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD) {
  std::vector<LOGFONTA> found;
  {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> hold(gdi.lock);
    if (!gdi.table.Find<DcObject>(dc) || font == nullptr || proc == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    char requested[LF_FACESIZE] = {};
    std::memcpy(requested, font->lfFaceName, LF_FACESIZE - 1);
    for (const auto& face : gdi.table.faces) {
      // An empty requested name lists every installed face. There is one record per face, so a
      // family with two weights is reported twice.
      if (requested[0] != 0 && !GdiTable::SameFamily(face->family, requested)) continue;
      LOGFONTA record{};
      record.lfWeight = face->weight;
      record.lfItalic = face->italic ? 1 : 0;
      record.lfOutPrecision = OUT_TT_PRECIS;
      // string::copy adds no terminator; the zeroed record supplies it because at most 31 bytes
      // are written.
      face->family.copy(record.lfFaceName, LF_FACESIZE - 1);
      found.push_back(record);
    }
  }
  // Stays 1 when nothing was found; otherwise the result is that of the last callback, and 0 stops
  // the enumeration.
  int result = 1;
  for (const LOGFONTA& record : found) {
    TEXTMETRICA metric{};
    metric.tmWeight = record.lfWeight;
    metric.tmItalic = record.lfItalic;
    result = proc(&record, &metric, TRUETYPE_FONTTYPE, param);
    if (result == 0) break;
  }
  return result;
}
