#pragma once
// A Windows graphics object with the cairo back end and no window: it draws into a window
// surface made on a memory device context, whose pixels the tests read back.
#include <cairo.h>

#include <string>

#include "graphics/IGfxWin.h"
#include "recording_gfx.h"

// Skips a check that does not hold through a real GDI (under Wine): it still runs on the
// stand-in. The reason names what differs.
#ifdef _WIN32
#define CAIRO_TEST_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not so through a real GDI: " why
#else
#define CAIRO_TEST_SKIP_ON_WINDOWS(why) \
  do {                                  \
  } while (0)
#endif

namespace gfxtest {

struct Pixel {
  int a, r, g, b;  // premultiplied, as stored
};

// The window surface's pixels as they were when taken, copied once so that many can be read
// cheaply: on Windows the window surface is a bitmap of the display's layout, and reading even
// one of its pixels copies it through GDI.
class PixelSnapshot {
 public:
  explicit PixelSnapshot(cairo_surface_t* image) : mImage(image) {}
  ~PixelSnapshot();
  PixelSnapshot(PixelSnapshot&& other) noexcept : mImage(other.mImage) { other.mImage = nullptr; }
  PixelSnapshot(const PixelSnapshot&) = delete;
  PixelSnapshot& operator=(const PixelSnapshot&) = delete;
  PixelSnapshot& operator=(PixelSnapshot&&) = delete;

  Pixel At(int px, int py) const;  // a device pixel; outside the surface, all zero

 private:
  cairo_surface_t* mImage;
};

class CairoTestGfx : public IGfxWin {
 public:
  CairoTestGfx(IGEditorDelegate& delegate, int width, int height, float drawScale = 1.f, float screenScale = 1.f);
  ~CairoTestGfx() override;

  // Makes the window surface (at the current size and scales) and fills it opaque white.
  void OpenSurface();
  // Redraws everything dirty as the display tick would; returns the rectangles drawn.
  IRectList Tick();
  Pixel At(int px, int py) const;  // a device pixel of the window surface
  PixelSnapshot Snapshot() const;  // the whole window surface, for reading many pixels
  // Writes the window surface as a PNG under the build folder's test output.
  void WritePng(const std::string& name) const;
  int frames = 0;

  // The window slots: no window exists.
  void GetMouseLocation(float& x, float& y) const override { x = y = 0.f; }
  void HideMouseCursor(bool, bool) override {}
  void MoveMouseCursor(float, float) override {}
  void ForceEndUserEdit() override {}
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  bool GetTextFromClipboard(plugfw::TextBuffer&) override { return false; }
  bool SetTextInClipboard(const char*) override { return false; }
  void UpdateTooltips() override {}
  int ShowMessageBox(const char*, const char*, int, IMsgBoxCompletionHandlerFunc) override { return 0; }
  void PromptForFile(plugfw::TextBuffer&, plugfw::TextBuffer&, int, const char*) override {}
  void PromptForDirectory(plugfw::TextBuffer&) override {}
  bool PromptForColor(IColor&, const char*, IColorPickerHandlerFunc) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  void CreatePlatformTextEntry(int, const ITextStyle&, const IRect&, int, const char*) override {}
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu&, const IRect&, bool&) override { return nullptr; }

 protected:
  void PresentFrame(void* context, int width, int height) override {
    ++frames;
    presentedContext = context;
    presentedWidth = width;
    presentedHeight = height;
  }

 public:
  void* presentedContext = nullptr;
  int presentedWidth = 0;
  int presentedHeight = 0;

 private:
  HDC MakeMemoryContext();

  HDC mMemoryDC = nullptr;
  HBITMAP mLayoutBitmap = nullptr;  // Windows: gives the memory context its colour layout
};

// A control drawing through a function, counting its draws.
class DrawingControl : public IControl {
 public:
  using DrawFunc = std::function<void(IGfx&, const IRect&)>;
  DrawingControl(const IRect& bounds, DrawFunc draw) : IControl(bounds), mDraw(std::move(draw)) {}
  void Draw(IGfx& graphics) override {
    ++draws;
    if (mDraw) mDraw(graphics, GetRECT());
  }
  int draws = 0;

 private:
  DrawFunc mDraw;
};

std::string TestOutputPath(const std::string& name);

}  // namespace gfxtest
