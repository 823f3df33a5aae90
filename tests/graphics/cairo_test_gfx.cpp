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
  if (mLayoutBitmap) DeleteObject(mLayoutBitmap);
}

void CairoTestGfx::OpenSurface() {
  SetPlatformContext(nullptr);
  if (mMemoryDC == nullptr) mMemoryDC = MakeMemoryContext();
  SetPlatformContext(mMemoryDC);
}

// A memory device context whose bitmaps take the screen's colour layout. On Windows a fresh
// memory context holds a one-bit bitmap, and the bitmaps made compatible with it would be
// monochrome: a 32-bit bitmap is selected into it first.
HDC CairoTestGfx::MakeMemoryContext() {
  HDC dc = CreateCompatibleDC(nullptr);
#ifdef _WIN32
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  mLayoutBitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc && mLayoutBitmap) SelectObject(dc, mLayoutBitmap);
#endif
  return dc;
}

IRectList CairoTestGfx::Tick() {
  IRectList rects;
  IsDirty(rects);
  SetAllControlsClean();
  IRectList drawn = rects;
  Draw(drawn);
  return drawn;
}

namespace {

// A copy of part of the window surface as an image. On the stand-in the window surface is an
// image already; on Windows it is a bitmap of the display's layout whose pixels cairo hands
// out only through such a copy.
cairo_surface_t* ImageCopy(cairo_surface_t* surface, int x, int y, int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

}  // namespace

Pixel CairoTestGfx::At(int px, int py) const {
  cairo_surface_t* surface = GetWindowSurface();
  cairo_surface_flush(surface);
  const bool isImage = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  cairo_surface_t* image = isImage ? cairo_surface_reference(surface) : ImageCopy(surface, px, py, 1, 1);
  const int x = isImage ? px : 0;
  const int y = isImage ? py : 0;
  const unsigned char* data = cairo_image_surface_get_data(image);
  uint32_t v = 0;
  if (data) std::memcpy(&v, data + y * cairo_image_surface_get_stride(image) + x * 4, 4);
  cairo_surface_destroy(image);
  return Pixel{int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

void CairoTestGfx::WritePng(const std::string& name) const {
  cairo_surface_t* surface = GetWindowSurface();
  cairo_surface_flush(surface);
  cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
  cairo_surface_write_to_png(image, TestOutputPath(name).c_str());
  cairo_surface_unmap_image(surface, image);
}

}  // namespace gfxtest
