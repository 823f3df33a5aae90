// The Windows graphics object's fonts: installing font bytes privately, making logical fonts
// and reading a font's bytes back for the back end.
#include <cstring>

#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {
namespace {

// Turns font bytes, resource names and face names into Windows font handles wrapped as platform
// fonts, and reads a handle's bytes back through GDI. Named resources end in the same path as raw
// bytes: install them privately, read the family from the bytes, then ask CreateWinFont for that
// family. Two process-wide caches keyed by font id are shared between graphics objects: one holds
// the private installations, the other holds copies of font handles for the native text entry. A
// graphics object retains both on construction and releases both on destruction.
ResourceCache<IGfxWin::InstalledFont> gInstalledFontCache;
ResourceCache<IGfxWin::FontHandle> gFontHandleCache;

constexpr DWORD kCollectionTag = 0x66637474;  // "ttcf"

// Stops the enumeration at the first match. EnumFontFamiliesExA returns the callback's last value,
// so -1 there means that the face is installed.
int CALLBACK StopAtFirstFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return -1; }

const char* StyleName(int style) { return style == 1 ? "Bold" : style == 2 ? "Italic" : "Regular"; }

}  // namespace

ResourceCache<IGfxWin::InstalledFont>& IGfxWin::InstalledFontCache() { return gInstalledFontCache; }
ResourceCache<IGfxWin::FontHandle>& IGfxWin::FontHandleCache() { return gFontHandleCache; }

// The two Retain calls are matched by the Release calls in the destructor, so they must change
// together.
IGfxWin::IGfxWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGfxCairo(delegate, width, height, fps, scale) {
  ResourceCache<InstalledFont>::Accessor installed(gInstalledFontCache);
  ResourceCache<FontHandle>::Accessor handles(gFontHandleCache);
  gInstalledFontCache.Retain();
  gFontHandleCache.Retain();
  InitWindowState();
}

IGfxWin::~IGfxWin() {
  ResourceCache<InstalledFont>::Accessor installed(gInstalledFontCache);
  ResourceCache<FontHandle>::Accessor handles(gFontHandleCache);
  gInstalledFontCache.Release();
  gFontHandleCache.Release();
  CloseForDestruction();
}

// Windows substitutes another face when the requested one is missing, so the font is selected and
// its face name compared, case included. A null name or a substitute gives null; otherwise the
// caller owns the handle.
HFONT IGfxWin::CreateWinFont(const char* faceName, int weight, bool italic, bool underline, int quality,
                             bool checkInstalled) {
  if (faceName == nullptr) return nullptr;
  HDC screen = GetDC(nullptr);
  LOGFONTA record{};
  record.lfWeight = weight;
  record.lfItalic = italic ? 1 : 0;
  record.lfUnderline = underline ? 1 : 0;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfOutPrecision = OUT_TT_PRECIS;
  record.lfQuality = BYTE(quality);
  // The record starts zeroed and at most 31 characters are copied, so the name stays terminated.
  std::strncpy(record.lfFaceName, faceName, LF_FACESIZE - 1);
  if (checkInstalled && EnumFontFamiliesExA(screen, &record, StopAtFirstFamily, 0, 0) != -1) {
    ReleaseDC(nullptr, screen);
    return nullptr;
  }
  HFONT font = CreateFontIndirectA(&record);
  if (font) {
    HGDIOBJ previous = SelectObject(screen, font);
    char chosen[64] = {};
    GetTextFaceA(screen, sizeof(chosen), chosen);
    // The old font goes back first, because DeleteObject fails on a font still selected into a
    // device context.
    if (previous) SelectObject(screen, previous);
    // A name longer than the record holds is not the name of the face Windows chose.
    if (std::strcmp(chosen, faceName) != 0) {
      DeleteObject(font);
      font = nullptr;
    }
  }
  ReleaseDC(nullptr, screen);
  return font;
}

PlatformFont* IGfxWin::LoadPlatformFont(const char* fontID, const char* fileNameOrResID) {
  if (fontID == nullptr || fileNameOrResID == nullptr) return nullptr;
  // Stays held while LoadPlatformFontFromData takes its own accessor on the same cache, so
  // accessors must be able to nest.
  ResourceCache<InstalledFont>::Accessor lock(gInstalledFontCache);
  TextBuffer location;
  HMODULE module = static_cast<HMODULE>(GetPlatformModule());
  const ResourceLocation kind = LocateResource(fileNameOrResID, "ttf", location, "", module, nullptr);
  if (kind == kResourceInModule) {
    int size = 0;
    const void* bytes = LoadModuleResource(location.Get(), "ttf", &size, module);
    return bytes ? LoadPlatformFontFromData(fontID, bytes, size) : nullptr;
  }
  if (kind == kResourceFile) {
    HeapBuffer bytes;
    if (!LoadResource(fileNameOrResID, "ttf", bytes)) return nullptr;
    // The buffer may go when this returns, since AddFontMemResourceEx keeps its own copy of the
    // bytes.
    return LoadPlatformFontFromData(fontID, bytes.Get(), bytes.GetSize());
  }
  return nullptr;
}

PlatformFont* IGfxWin::LoadPlatformFontFromData(const char* fontID, const void* data, int size) {
  if (fontID == nullptr || data == nullptr || size <= 0) return nullptr;
  ResourceCache<InstalledFont>::Accessor lock(gInstalledFontCache);
  // A font id is installed once: later layouts (in this editor or another) reuse it.
  std::unique_ptr<InstalledFont> installed;
  if (gInstalledFontCache.Find(fontID, 1.0) == nullptr) {
    DWORD count = 0;
    HANDLE handle = AddFontMemResourceEx(const_cast<void*>(data), DWORD(size), nullptr, &count);
    if (handle == nullptr) return nullptr;
    installed.reset(new InstalledFont(handle));
  }
  // Parsed even when the id is already installed, because the family and style that select the
  // font come from these bytes.
  const IFontInfo info(static_cast<const unsigned char*>(data), size, 0);
  if (!info.IsUsable()) return nullptr;
  // Bits 0, 1 and 2 of macStyle are bold, italic and underline: a value of 3 asks for weight 700
  // and italic, without underline.
  const uint16_t macStyle = info.GetMacStyle();
  // Must follow the installation: a family Windows does not know yet would be substituted, and
  // CreateWinFont would return null.
  HFONT font = CreateWinFont(info.GetFamily(), (macStyle & 1) ? 700 : 400, (macStyle & 2) != 0, (macStyle & 4) != 0,
                             0, false);
  if (font == nullptr) return nullptr;  // an installation made here goes again
  if (installed && !gInstalledFontCache.Add(installed.release(), fontID, 1.0)) {
    DeleteObject(font);
    return nullptr;
  }
  return new Font(font, "", false);
}

PlatformFont* IGfxWin::LoadPlatformFontByName(const char*, const char* faceName, int style) {
  // The style name is kept so that GetFontData can pick the matching face out of a collection.
  HFONT font = CreateWinFont(faceName, style == 1 ? 700 : 400, style == 2, false, 0, true);
  return font ? new Font(font, StyleName(style), true) : nullptr;
}

void IGfxWin::CachePlatformFont(const char* fontID, PlatformFont& font) {
  if (fontID == nullptr) return;
  ResourceCache<FontHandle>::Accessor lock(gFontHandleCache);
  // The first font cached under an id stays.
  if (gFontHandleCache.Find(fontID, 1.0)) return;
  LOGFONTA record{};
  if (GetObjectA(font.GetDescriptor(), sizeof(record), &record) != int(sizeof(record))) return;
  // A second handle is needed because the platform font deletes its own when it is destroyed.
  HFONT copy = CreateFontIndirectA(&record);
  if (copy) gFontHandleCache.Add(new FontHandle(copy), fontID, 1.0);
}

std::unique_ptr<IFontData> IGfxWin::Font::GetFontData() {
  auto result = std::make_unique<IFontData>();
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return result;
  HGDIOBJ previous = SelectObject(dc, mFont);
  const DWORD size = ::GetFontData(dc, 0, 0, nullptr, 0);
  if (size != GDI_ERROR && size > 0 && size < 0x7FFFFFFF) {
    result = std::make_unique<IFontData>();
    HeapBuffer& bytes = result->GetBuffer();
    if (bytes.Resize(int(size)) != nullptr && bytes.GetSize() == int(size)) {
      // Asks for a whole collection first; a plain font file has no such table, so the call fails
      // and the font is read from its start.
      DWORD read = ::GetFontData(dc, kCollectionTag, 0, bytes.Get(), size);
      if (read == GDI_ERROR) read = ::GetFontData(dc, 0, 0, bytes.Get(), size);
      if (read == size) {
        // Walks the faces until an index is unusable. Without a style name the first face that
        // reports a style is taken; with one, the styles must be equal. If none matches, the bytes
        // are returned with no face selected here.
        for (int i = 0;; ++i) {
          const IFontInfo info(result->GetBytes(), result->GetSize(), i);
          if (!info.IsUsable()) break;
          const char* style = info.GetStyle();
          if (style[0] != 0 && (mStyleName.GetLength() == 0 || std::strcmp(mStyleName.Get(), style) == 0)) {
            result->SelectFace(i);
            break;
          }
        }
      }
    }
  }
  if (previous) SelectObject(dc, previous);
  DeleteDC(dc);
  return result;
}

}  // namespace gfx
}  // namespace plugfw
