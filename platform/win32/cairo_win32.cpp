// cairo's Windows surfaces and fonts over image surfaces and cairo's FreeType faces.
#include "cairo_win32.h"

#include <cairo-ft.h>

#include "font_engine.h"
#include "gdi_objects.h"
#include "standin_test.h"

using namespace standin::detail;

namespace {

// Pairs a cairo image surface with a memory device context over the same pixels, and turns a
// logical font into a cairo face through FreeType. What each cairo object depends on hangs on it
// as user data, and the destroy callback frees it when cairo lets the object go. The GDI table is
// used under the lock of Gdi() and the FreeType library under that of Fonts(), each held for its
// own short scope. The two keys are told apart by address, not by content.
const cairo_user_data_key_t kSurfaceContextKey = {};
const cairo_user_data_key_t kFaceHolderKey = {};

struct SurfaceContext {
  HDC dc;
  HGDIOBJ bitmap;
};

void DestroySurfaceContext(void* data) {
  auto* context = static_cast<SurfaceContext*>(data);
  // GDI does not let a bitmap be deleted while a context has it selected, so the context goes
  // first.
  DeleteDC(context->dc);
  DeleteObject(context->bitmap);
  delete context;
}

// Keeps the FreeType face, and the font bytes it reads, as long as cairo keeps the face.
struct FaceHolder {
  FT_Face face;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

void DestroyFaceHolder(void* data) {
  auto* holder = static_cast<FaceHolder*>(data);
  {
    FontEngine& engine = Fonts();
    // FreeType wants faces of one library opened and closed by one thread at a time. The font
    // bytes are released only afterwards, with the holder.
    std::lock_guard<std::mutex> hold(engine.lock);
    FT_Done_Face(holder->face);
  }
  delete holder;
}

// cairo's own face in an error status (an invalid family string).
cairo_font_face_t* ErrorFace() { return cairo_toy_font_face_create("\xff", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL); }

}  // namespace

cairo_surface_t* cairo_win32_surface_create_with_ddb(HDC, cairo_format_t format, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  // A failed surface goes back as it is, with no context attached.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  // cairo asks for a flush before its pixels are touched directly.
  cairo_surface_flush(surface);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  const int stride = cairo_image_surface_get_stride(surface);
  auto* context = new SurfaceContext{CreateCompatibleDC(nullptr), nullptr};
  {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> hold(gdi.lock);
    context->bitmap = gdi.table.Add(std::make_shared<BitmapObject>(pixels, width, height, stride));
  }
  SelectObject(context->dc, context->bitmap);
  if (cairo_surface_set_user_data(surface, &kSurfaceContextKey, context, DestroySurfaceContext) !=
      CAIRO_STATUS_SUCCESS) {
    // cairo does not run the callback for data it failed to attach, so the context is freed by
    // hand.
    DestroySurfaceContext(context);
    cairo_surface_destroy(surface);
    return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
  }
  return surface;
}

HDC cairo_win32_surface_get_dc(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  auto* context = static_cast<SurfaceContext*>(cairo_surface_get_user_data(surface, &kSurfaceContextKey));
  return context ? context->dc : nullptr;
}

cairo_font_face_t* cairo_win32_font_face_create_for_hfont(HFONT font) {
  std::shared_ptr<InstalledFace> installed;
  {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> hold(gdi.lock);
    auto record = gdi.table.Find<FontObject>(font);
    // The shared pointer keeps the match alive once the lock is released.
    if (record) installed = gdi.table.Match(record->record());
  }
  if (!installed) return ErrorFace();
  FT_Face face = nullptr;
  {
    FontEngine& engine = Fonts();
    std::lock_guard<std::mutex> hold(engine.lock);
    if (engine.library == nullptr ||
        FT_New_Memory_Face(engine.library, installed->bytes->data(), FT_Long(installed->bytes->size()),
                           installed->faceIndex, &face) != 0) {
      return ErrorFace();
    }
  }
  // FreeType reads a memory face from the caller's buffer without copying it, so the holder shares
  // ownership of the bytes.
  auto* holder = new FaceHolder{face, installed->bytes};
  cairo_font_face_t* result = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_set_user_data(result, &kFaceHolderKey, holder, DestroyFaceHolder) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(result);
    DestroyFaceHolder(holder);
    return ErrorFace();
  }
  return result;
}

bool standin::ContextBitmap(HDC dc, BitmapPixels* out) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto context = gdi.table.Find<DcObject>(dc);
  if (!context) return false;
  // A context with no bitmap of its own reports the stock bitmap.
  auto bitmap = gdi.table.Find<BitmapObject>(context->bitmap ? context->bitmap : gdi.table.StockBitmap());
  if (!bitmap || out == nullptr) return false;
  *out = BitmapPixels{bitmap->pixels(), bitmap->width(), bitmap->height(), bitmap->stride()};
  return true;
}
