#include "cairo_test_gfx.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace gfxtest {

std::string TestOutputPath(const std::string& name) {
  const std::string folder = std::string(TEST_OUTPUT_DIR);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + name;
}

CairoTestGfx::CairoTestGfx(IGEditorDelegate& delegate, int width, int height, float drawScale, float screenScale)
    : IGfxWin(delegate, width, height, 60, drawScale) {
  if (screenScale != 1.f) SetScreenScale(screenScale);
  OpenSurface();
}

CairoTestGfx::~CairoTestGfx() {
  SetPlatformContext(nullptr);
  if (mMemoryDC) DeleteDC(mMemoryDC);
}

void CairoTestGfx::OpenSurface() {
  SetPlatformContext(nullptr);
  if (mMemoryDC == nullptr) mMemoryDC = CreateCompatibleDC(nullptr);
  SetPlatformContext(mMemoryDC);
}

IRectList CairoTestGfx::Tick() {
  IRectList rects;
  IsDirty(rects);
  SetAllControlsClean();
  IRectList drawn = rects;
  Draw(drawn);
  return drawn;
}

Pixel CairoTestGfx::At(int px, int py) const {
  cairo_surface_t* surface = GetWindowSurface();
  cairo_surface_flush(surface);
  // Mapped, so that a window surface that is not an image surface (real Windows) reads too.
  cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
  const unsigned char* data = cairo_image_surface_get_data(image);
  uint32_t v = 0;
  if (data && px >= 0 && py >= 0 && px < cairo_image_surface_get_width(image) &&
      py < cairo_image_surface_get_height(image)) {
    std::memcpy(&v, data + py * cairo_image_surface_get_stride(image) + px * 4, 4);
  }
  cairo_surface_unmap_image(surface, image);
  return Pixel{int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

void CairoTestGfx::WritePng(const std::string& name) const {
  cairo_surface_flush(GetWindowSurface());
  cairo_surface_write_to_png(GetWindowSurface(), TestOutputPath(name).c_str());
}

}  // namespace gfxtest
