// The Windows graphics object: the cairo back end plus the platform's fonts. The window, its
// messages and the platform services are the window layer's part of this class.
#pragma once

#include "graphics/IGfxCairo.h"
#include "platform/win32.h"

namespace plugfw {
namespace gfx {

class IGfxWin : public IGfxCairo {
 public:
  // A Windows font handle (deleted with it) and, for fonts made by name, the style name.
  class Font : public PlatformFont {
   public:
    Font(HFONT font, const char* styleName, bool system)
        : PlatformFont(system), mFont(font), mStyleName(styleName) {}
    ~Font() override {
      if (mFont) DeleteObject(mFont);
    }
    void* GetDescriptor() override { return mFont; }
    std::unique_ptr<IFontData> GetFontData() override;

   private:
    HFONT mFont;
    TextBuffer mStyleName;
  };

  // A font installed privately from memory; removed with it.
  class InstalledFont {
   public:
    explicit InstalledFont(HANDLE handle) : mHandle(handle) {}
    InstalledFont(const InstalledFont&) = delete;
    InstalledFont& operator=(const InstalledFont&) = delete;
    ~InstalledFont() {
      if (mHandle) RemoveFontMemResourceEx(mHandle);
    }
    HANDLE GetHandle() const { return mHandle; }

   private:
    HANDLE mHandle;
  };

  // A copy of a platform font's handle, kept for the platform text entry.
  class FontHandle {
   public:
    explicit FontHandle(HFONT font) : mFont(font) {}
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
    ~FontHandle() {
      if (mFont) DeleteObject(mFont);
    }
    HFONT Get() const { return mFont; }

   private:
    HFONT mFont;
  };

  IGfxWin(IGEditorDelegate& delegate, int width, int height, int fps = kDefaultFPS, float scale = 1.f);
  ~IGfxWin() override;

  PlatformFont* LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  PlatformFont* LoadPlatformFontFromData(const char* fontID, const void* data, int size) override;
  PlatformFont* LoadPlatformFontByName(const char* fontID, const char* faceName, int style) override;
  void CachePlatformFont(const char* fontID, PlatformFont& font) override;
  // A logical font whose face Windows reports under exactly the requested name, or null.
  static HFONT CreateWinFont(const char* faceName, int weight, bool italic, bool underline, int quality,
                             bool checkInstalled);

  void SetPlatformModule(void* module) override { mModule = module; }
  void* GetPlatformModule() override { return mModule; }

  static ResourceCache<InstalledFont>& InstalledFontCache();
  static ResourceCache<FontHandle>& FontHandleCache();

 private:
  void* mModule = nullptr;
};

}  // namespace gfx
}  // namespace plugfw
