#include "cairo_test_gfx.h"

#include <cmath>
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

// A copy of part of the window surface as an image, in device pixels. On the stand-in the
// window surface is an image already; on Windows it is a bitmap of the display's layout whose
// pixels cairo hands out only through such a copy. The copy takes the surface's device scale,
// so that one source pixel lands on one copied pixel.
cairo_surface_t* ImageCopy(cairo_surface_t* surface, int x, int y, int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  double sx = 1.0, sy = 1.0;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  cairo_surface_set_device_scale(image, sx, sy);
  cairo_t* cr = cairo_create(image);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, -x / sx, -y / sy);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

// The pixel of an image surface; outside it, all zero.
Pixel ImagePixel(cairo_surface_t* image, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(image);
  if (data == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) ||
      y >= cairo_image_surface_get_height(image)) {
    return Pixel{0, 0, 0, 0};
  }
  uint32_t v = 0;
  std::memcpy(&v, data + y * cairo_image_surface_get_stride(image) + x * 4, 4);
  return Pixel{int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

}  // namespace

PixelSnapshot::~PixelSnapshot() {
  if (mImage) cairo_surface_destroy(mImage);
}

Pixel PixelSnapshot::At(int px, int py) const { return mImage ? ImagePixel(mImage, px, py) : Pixel{0, 0, 0, 0}; }

Pixel CairoTestGfx::At(int px, int py) const {
  cairo_surface_t* surface = GetWindowSurface();
  cairo_surface_flush(surface);
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) return ImagePixel(surface, px, py);
  cairo_surface_t* image = ImageCopy(surface, px, py, 1, 1);
  const Pixel pixel = ImagePixel(image, 0, 0);
  cairo_surface_destroy(image);
  return pixel;
}

PixelSnapshot CairoTestGfx::Snapshot() const {
  cairo_surface_t* surface = GetWindowSurface();
  if (surface == nullptr) return PixelSnapshot(nullptr);
  cairo_surface_flush(surface);
  // At least the surface's device pixels; any beyond it copy as all zero.
  const float scale = GetDrawScale() * GetScreenScale();
  const int width = int(std::ceil(float(Width()) * scale)) + 1;
  const int height = int(std::ceil(float(Height()) * scale)) + 1;
  return PixelSnapshot(ImageCopy(surface, 0, 0, width, height));
}

void CairoTestGfx::WritePng(const std::string& name) const {
  cairo_surface_t* surface = GetWindowSurface();
  cairo_surface_flush(surface);
  cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
  cairo_surface_write_to_png(image, TestOutputPath(name).c_str());
  cairo_surface_unmap_image(surface, image);
}

}  // namespace gfxtest
