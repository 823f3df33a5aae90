// The cross-built cairo (with pixman, libpng, zlib and FreeType) under Windows: drawing into an
// image surface, a PNG written and read back, and FreeType reachable through cairo.
#include <cairo.h>
#include <cairo-ft.h>
#include <cairo-win32.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Reads one 32-bit pixel of an image surface; x and y must lie inside it. The flush completes
// pending drawing before memory is read, and rows are stepped by the stride in bytes because it
// may exceed width times 4. In ARGB32 the value holds alpha in the top byte, then red, green and
// blue, with colours premultiplied by alpha.
uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

TEST(CairoWindowsTest, DrawsIntoAnImageSurface) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 8, 8, 16, 16);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
  // The circle spans x 34 to 54, clear of the square at 8 to 24, so each sampled pixel shows a
  // single shape over the background.
  cairo_arc(cr, 44, 24, 10, 0, 6.283185307179586);
  cairo_fill(cr);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);

  EXPECT_EQ(Pixel(surface, 16, 16), 0xFFFF0000u);  // red square
  EXPECT_EQ(Pixel(surface, 2, 2), 0xFF0000FFu);    // blue background
  const uint32_t blend = Pixel(surface, 44, 24);   // half green over blue
  EXPECT_EQ(blend >> 24, 0xFFu);
  // Half of 255 is 127.5 for both green and the remaining blue, so one step of rounding either way
  // is accepted.
  EXPECT_NEAR(static_cast<int>((blend >> 8) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(blend & 0xFF), 127, 1);

  const std::string png = std::string(OMBREL_TEST_OUTPUT_DIR) + "/cairo_smoke.png";
  ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 64);
  // PNG stores colours unpremultiplied; this pixel is opaque, so the conversion there and back
  // leaves it exact.
  EXPECT_EQ(Pixel(back, 16, 16), 0xFFFF0000u);
  cairo_surface_destroy(back);
  cairo_surface_destroy(surface);
}

TEST(CairoWindowsTest, DrawsThroughAWin32DeviceContext) {
  cairo_surface_t* surface = cairo_win32_surface_create_with_dib(CAIRO_FORMAT_ARGB32, 32, 32);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  EXPECT_NE(cairo_win32_surface_get_dc(surface), nullptr);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The image belongs to the Win32 surface, so it is not destroyed separately and must be read
  // before that surface goes.
  cairo_surface_t* image = cairo_win32_surface_get_image(surface);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Pixel(image, 5, 5), 0xFFFFFF00u);
  cairo_surface_destroy(surface);
}

TEST(CairoWindowsTest, FreeTypeIsThere) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  EXPECT_EQ(major, 2);
  FT_Done_FreeType(library);
  EXPECT_NE(cairo_version(), 0);
}

}  // namespace
