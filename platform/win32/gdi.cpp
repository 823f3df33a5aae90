// Device contexts, bitmaps and the objects selected into them.
#include <cstring>

#include "errors.h"
#include "gdi_objects.h"

using namespace standin::detail;

namespace standin::detail {

// owned_ is declared before pixels_ and so is built first; swapping the members would take the
// pointer from an unbuilt vector. Rows have no padding: a width of 10 gives a stride of 40 bytes.
BitmapObject::BitmapObject(int width, int height)
    : owned_(size_t(width) * size_t(height)), pixels_(owned_.data()), width_(width), height_(height),
      stride_(width * 4) {}

// The pixels are borrowed, so their owner must keep them alive as long as this object uses them.
BitmapObject::BitmapObject(uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

// Handles only grow, in steps of 4 from 0x10004, so a removed handle is not given to a later
// object.
HGDIOBJ GdiTable::Add(std::shared_ptr<GdiObject> object) {
  next_ += 4;
  objects_.emplace(next_, std::move(object));
  return reinterpret_cast<HGDIOBJ>(next_);
}

namespace {

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool GdiTable::SameFamily(const std::string& family, const char* requested) {
  // The bound keeps the read inside the name field even without a terminator.
  const size_t length = strnlen(requested, LF_FACESIZE);
  if (family.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Lower(family[i]) != Lower(requested[i])) return false;
  }
  return true;
}

namespace {

int Distance(const InstalledFace& face, const LOGFONTA& record) {
  const int weight = record.lfWeight == FW_DONTCARE ? FW_NORMAL : int(record.lfWeight);
  const int weightDistance = face.weight > weight ? face.weight - weight : weight - face.weight;
  // Doubling the weight part leaves slant as a tie-breaker. For an upright request at 400, an
  // italic 400 face scores 1 and an upright 500 face scores 200, so the italic one wins.
  return weightDistance * 2 + ((record.lfItalic != 0) != face.italic ? 1 : 0);
}

}  // namespace

HGDIOBJ GdiTable::StockBitmap() {
  if (stockBitmap_ == nullptr) stockBitmap_ = Add(std::make_shared<BitmapObject>(1, 1));
  return stockBitmap_;
}

std::shared_ptr<InstalledFace> GdiTable::Match(const LOGFONTA& record) const {
  std::shared_ptr<InstalledFace> best;
  for (const auto& face : faces) {
    if (!SameFamily(face->family, record.lfFaceName)) continue;
    // The strict comparison keeps the face installed first when two score the same.
    if (!best || Distance(*face, record) < Distance(*best, record)) best = face;
  }
  return best;
}

std::shared_ptr<InstalledFace> GdiTable::FaceOf(HDC dc) const {
  auto context = Find<DcObject>(dc);
  if (!context) return nullptr;
  // The context stores only a handle, so a font deleted while selected is simply not found here
  // and the result is null.
  auto font = Find<FontObject>(context->font);
  return font ? Match(font->record()) : nullptr;
}

GdiState& Gdi() {
  static GdiState* const state = new GdiState;
  return *state;
}

}  // namespace standin::detail

namespace {

HDC AddContext(bool screen) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  return static_cast<HDC>(gdi.table.Add(std::make_shared<DcObject>(screen)));
}

// The handle a context reports for its stock objects.
HGDIOBJ StockFont() {
  // The first call takes the GDI lock through CreateFontIndirectA, so StockFont must be called
  // before locking, as SelectObject and DeleteObject do; calling it under the lock would deadlock.
  static const HGDIOBJ font = [] {
    LOGFONTA record{};
    record.lfWeight = FW_NORMAL;
    std::strcpy(record.lfFaceName, "System");
    return static_cast<HGDIOBJ>(CreateFontIndirectA(&record));
  }();
  return font;
}

}  // namespace

HDC GetDC(HWND window) {
  if (window != nullptr) return WindowContext(window);
  return AddContext(true);
}

int ReleaseDC(HWND, HDC dc) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto context = gdi.table.Find<DcObject>(dc);
  // Memory contexts return 0 here and are removed with DeleteDC instead.
  if (!context || !context->screen()) return 0;
  // A window's own context (CS_OWNDC) stays with the window.
  if (context->window && !context->paint) return 1;
  gdi.table.Remove(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  // The check has its own scope so that the lock is released before AddContext takes it again.
  if (dc != nullptr) {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> hold(gdi.lock);
    if (!gdi.table.Find<DcObject>(dc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  return AddContext(false);
}

BOOL DeleteDC(HDC dc) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  if (!gdi.table.Find<DcObject>(dc)) return FailWith(ERROR_INVALID_HANDLE);
  // Only the context goes; the font and bitmap selected into it keep their handles.
  gdi.table.Remove(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  const HGDIOBJ stockFont = StockFont();
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto context = gdi.table.Find<DcObject>(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (gdi.table.Find<FontObject>(object)) {
    // A null field means the stock object, but the caller gets a real handle back, so selecting it
    // later restores the earlier state.
    const HGDIOBJ previous = context->font ? context->font : stockFont;
    context->font = object;
    return previous;
  }
  // A bitmap fits only a memory context; for a screen or window context control falls through to
  // the invalid-handle error.
  if (gdi.table.Find<BitmapObject>(object) && !context->screen()) {
    const HGDIOBJ previous = context->bitmap ? context->bitmap : gdi.table.StockBitmap();
    // The stock bitmap is stored as null again, so the context returns to its initial state.
    context->bitmap = object == gdi.table.StockBitmap() ? nullptr : object;
    return previous;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == StockFont()) return TRUE;  // stock objects are never deleted
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  if (object == gdi.table.StockBitmap()) return TRUE;
  // The context test must come before Remove, or this call would delete a device context, which is
  // left to DeleteDC and ReleaseDC.
  if (gdi.table.Find<DcObject>(object) || !gdi.table.Remove(object)) return FailWith(ERROR_INVALID_HANDLE);
  return TRUE;
}

int GetObjectA(HANDLE object, int size, LPVOID out) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto font = gdi.table.Find<FontObject>(object);
  if (!font) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null buffer asks for the size needed; only fonts are described, so other objects fail above.
  if (out == nullptr) return int(sizeof(LOGFONTA));
  if (size < int(sizeof(LOGFONTA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, &font->record(), sizeof(LOGFONTA));
  return int(sizeof(LOGFONTA));
}
