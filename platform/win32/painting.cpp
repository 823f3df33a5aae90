// Painting: update regions, WM_PAINT, window device contexts and the blit into a window's pixels.
#include <algorithm>
#include <cstring>
#include <utility>

#include "errors.h"
#include "gdi_objects.h"
#include "state.h"
#include "window_system.h"

using namespace standin::detail;

namespace standin::detail {

// Lock order: the process lock may be held while the GDI lock is taken, never the reverse.
HDC WindowContext(HWND window) {
  // The lookup and the creation of the context share one hold of the process lock, so two threads
  // asking at once cannot each make a context for the same window.
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  // The context is made on the first request and its handle kept in the window, so later calls
  // return the same handle. The false marks it as no paint context: EndPaint then leaves it in the
  // table, and BitBlt clips it to the client area.
  if (!w->ownDC) {
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> holdGdi(gdi.lock);
    w->ownDC = static_cast<HDC>(gdi.table.Add(std::make_shared<DcObject>(window, false)));
  }
  return w->ownDC;
}

}  // namespace standin::detail

namespace {

RECT ClientRect(const Window& w) { return RECT{0, 0, w.Width(), w.Height()}; }

// The kind follows the number of stored rectangles, so two pieces report COMPLEXREGION even where
// they touch and form one rectangle.
int RegionType(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  RECT r = rect ? *rect : ClientRect(*w);
  // Clipping happens in a temporary region, so areas already pending are untouched and nothing
  // outside the client area is added. In a 100 by 100 window, {90, 90, 150, 150} adds only {90,
  // 90, 100, 100}.
  Region added;
  added.Add(r);
  added.Clip(ClientRect(*w));
  for (const RECT& piece : added.Rects()) w->update.Add(piece);
  // A later call without erase does not cancel this request; it lasts until BeginPaint takes it or
  // ValidateRect empties the region.
  if (erase) w->erasePending = true;
  state.changed.notify_all();
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  if (rect) {
    w->update.Subtract(*rect);
  } else {
    w->update.Clear();
  }
  // An erase is owed only while some area is left to paint; validating a part keeps it pending.
  if (w->update.Empty()) w->erasePending = false;
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  bool pending = false;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Window* w = Windows().Find(window);
    if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    pending = !w->update.Empty();
  }
  // Sent after the lock is released, because a handler of WM_PAINT calls BeginPaint, which takes
  // the same non-recursive mutex.
  if (pending) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!paint) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  HDC dc = nullptr;
  bool erase = false;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Window* w = Windows().Find(window);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    // Each paint gets a new context, separate from the one WindowContext keeps. Its clip must be
    // copied before the update region is cleared below, since BitBlt draws only inside these
    // rectangles.
    auto context = std::make_shared<DcObject>(window, true);
    context->clip = w->update.Rects();
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->update.Box();
    erase = w->erasePending;
    // Cleared at the start of the paint, so an area invalidated while painting stays pending for
    // the next WM_PAINT.
    w->update.Clear();
    w->erasePending = false;
    GdiState& gdi = Gdi();
    std::lock_guard<std::mutex> holdGdi(gdi.lock);
    dc = static_cast<HDC>(gdi.table.Add(context));
  }
  paint->hdc = dc;
  // Both locks are free by now, so the handler can use the context. The result is inverted: a
  // nonzero answer means the background was erased and gives FALSE, zero leaves the erasing to the
  // caller.
  paint->fErase = erase ? !SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto context = gdi.table.Find<DcObject>(paint->hdc);
  // Only contexts from BeginPaint are removed. A window's own context stays, because the window
  // still holds its handle.
  if (context && context->paint) gdi.table.Remove(paint->hdc);
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<RegionObject>();
  Region r;
  // Corners may come in either order: (10, 20, 0, 5) becomes {0, 5, 10, 20}.
  r.Add(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  region->rects = r.Rects();
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  return static_cast<HRGN>(gdi.table.Add(region));
}

int GetUpdateRgn(HWND window, HRGN region, BOOL) {
  std::vector<RECT> rects;
  {
    // The rectangles are copied out and this lock released before the GDI lock is taken, so the
    // two are not held together here.
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Window* w = Windows().Find(window);
    if (!w) return ERROR_REGION;
    rects = w->update.Rects();
  }
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto target = gdi.table.Find<RegionObject>(region);
  if (!target) return ERROR_REGION;
  // The region's earlier content is replaced, while the window's update region stays pending;
  // reading it validates nothing.
  target->rects = rects;
  return RegionType(rects);
}

DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto source = gdi.table.Find<RegionObject>(region);
  if (!source) return 0;
  // With a 32-byte header and 16-byte rectangles, three rectangles need 32 + 3 * 16 = 80 bytes.
  const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + source->rects.size() * sizeof(RECT));
  // A null buffer asks for the size, so a caller can query, allocate and call again. A buffer that
  // is too small gets nothing written.
  if (!data) return needed;
  if (size < needed) return 0;
  Region box;
  for (const RECT& r : source->rects) box.Add(r);
  data->rdh = RGNDATAHEADER{DWORD(sizeof(RGNDATAHEADER)), RDH_RECTANGLES, DWORD(source->rects.size()),
                            DWORD(source->rects.size() * sizeof(RECT)), box.Box()};
  std::memcpy(data->Buffer, source->rects.data(), source->rects.size() * sizeof(RECT));
  return needed;
}

int GetRgnBox(HRGN region, LPRECT rect) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto source = gdi.table.Find<RegionObject>(region);
  if (!source || !rect) return ERROR_REGION;
  Region box;
  for (const RECT& r : source->rects) box.Add(r);
  *rect = box.Box();
  return RegionType(source->rects);
}

namespace {

// Where a blit lands: the window point of the source's origin and the size of the source's
// part that is there.
struct BlitPlacement {
  // 64 bits keep sums such as x + width from overflowing at extreme int coordinates; CopyInto
  // narrows them only after cutting to the window.
  int64_t x, y;
  int64_t width, height;
  int sourceX, sourceY;
};

// Copies the part of the placed source that falls in the rectangle (window pixels, cut to
// the client area), opaque; returns the pixels copied.
uint64_t CopyInto(Window& w, const BitmapObject& bitmap, const BlitPlacement& at, RECT t) {
  // The target becomes the overlap of the given rectangle, the placed source and the client area.
  // For x = -5, a source 20 wide and a window 10 wide, columns 0 to 10 remain.
  t.left = LONG(std::max({int64_t(t.left), at.x, int64_t(0)}));
  t.top = LONG(std::max({int64_t(t.top), at.y, int64_t(0)}));
  t.right = LONG(std::min({int64_t(t.right), at.x + at.width, int64_t(w.Width())}));
  t.bottom = LONG(std::min({int64_t(t.bottom), at.y + at.height, int64_t(w.Height())}));
  // Leaving here keeps negative extents out of the unsigned arithmetic below.
  if (t.right <= t.left || t.bottom <= t.top) return 0;
  const auto* rows = reinterpret_cast<const uint8_t*>(bitmap.pixels());
  for (LONG py = t.top; py < t.bottom; ++py) {
    // The stride is in bytes, so the row is found on a byte pointer before the cast to pixels;
    // window rows are packed at exactly Width() pixels.
    const auto* line = reinterpret_cast<const uint32_t*>(rows + size_t(py - at.y + at.sourceY) * size_t(bitmap.stride()));
    // Maps the window column back to the source: with x = -5 and sourceX = 0, window column 0
    // reads source column 5.
    const uint32_t* from = line + (t.left - at.x + at.sourceX);
    uint32_t* to = w.pixels.data() + size_t(py) * size_t(w.Width()) + size_t(t.left);
    // The top byte is forced on, so 0x00336699 is stored as 0xFF336699.
    for (LONG px = t.left; px < t.right; ++px) *to++ = *from++ | 0xFF000000u;
  }
  return uint64_t(t.right - t.left) * uint64_t(t.bottom - t.top);
}

}  // namespace

// Copies 32-bit pixels of the source's bitmap into a window, clipped to the client area and,
// for a paint context, to the update region it was made for; the window shows opaque pixels.
// Only the pixels that land in the window are read, straight from the bitmap: a paint costs
// what it shows, whatever the size of the window or of the rectangle asked for.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  if (rop != SRCCOPY) return FailWith(ERROR_INVALID_PARAMETER);
  // Both locks are held through the copy, process lock first, so neither the window's pixels nor
  // the bitmap's table entry changes under it.
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> holdGdi(gdi.lock);
  auto dst = gdi.table.Find<DcObject>(destination);
  auto src = gdi.table.Find<DcObject>(source);
  if (!dst || !src) return FailWith(ERROR_INVALID_HANDLE);
  auto bitmap = gdi.table.Find<BitmapObject>(src->bitmap);
  if (!dst->window || !bitmap) return FailWith(ERROR_INVALID_HANDLE);
  Window* w = Windows().Find(dst->window);
  if (!w) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
  if (sourceX < 0 || sourceY < 0) return TRUE;
  // The size is cut to what the bitmap holds past the source origin: 100 columns from column 90 of
  // a 120-wide bitmap leave 30. An origin beyond the edge gives 0, and nothing is copied.
  const BlitPlacement at{x, y, std::max(0, std::min(width, bitmap->width() - sourceX)),
                         std::max(0, std::min(height, bitmap->height() - sourceY)), sourceX, sourceY};
  if (!dst->paint) {
    w->pixelsBlitted += CopyInto(*w, *bitmap, at, ClientRect(*w));
    return TRUE;
  }
  for (const RECT& t : dst->clip) w->pixelsBlitted += CopyInto(*w, *bitmap, at, t);
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  static int brush = 0;
  // Only the address serves as the handle; it stays the same for the whole process and is not an
  // entry of the GDI table.
  return object == DC_BRUSH ? static_cast<HGDIOBJ>(&brush) : nullptr;
}

namespace {

// Runs a change on a context under the GDI lock. The setters below pass std::exchange, so each
// returns the previous setting; an unknown handle gives 0xFFFFFFFF, which is outside the 24-bit
// colours.
template <typename Apply>
COLORREF ChangeContext(HDC dc, Apply apply) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> hold(gdi.lock);
  auto context = gdi.table.Find<DcObject>(dc);
  if (!context) return 0xFFFFFFFF;
  return apply(*context);
}

}  // namespace

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  return ChangeContext(dc, [color](DcObject& c) { return std::exchange(c.brushColor, color); });
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  return ChangeContext(dc, [color](DcObject& c) { return std::exchange(c.backColor, color); });
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return ChangeContext(dc, [color](DcObject& c) { return std::exchange(c.textColor, color); });
}
int SetBkMode(HDC dc, int mode) {
  return int(ChangeContext(dc, [mode](DcObject& c) { return COLORREF(std::exchange(c.backMode, mode)); }));
}

standin::Pixels standin::ReadPixels(HWND window) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Pixels out;
  Window* w = Windows().Find(window);
  if (!w) return out;
  out.width = w->Width();
  out.height = w->Height();
  // The pixels are copied under the lock, so the caller can inspect them while later blits change
  // the window.
  out.argb = w->pixels;
  return out;
}

uint64_t standin::PixelsBlitted(HWND window) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Window* w = Windows().Find(window);
  return w ? w->pixelsBlitted : 0;
}
