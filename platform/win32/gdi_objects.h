// GDI objects behind HDC, HFONT and HBITMAP values, and the fonts installed from memory.
// Everything here is used with the GDI lock held; the lock is never held while a caller's
// callback runs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "windows.h"

namespace standin::detail {

class GdiObject {
 public:
  virtual ~GdiObject() = default;
};

class FontObject final : public GdiObject {
 public:
  explicit FontObject(const LOGFONTA& record) : record_(record) {}
  const LOGFONTA& record() const { return record_; }

 private:
  LOGFONTA record_;
};

// 32-bit pixels, either owned or borrowed (a cairo image surface's data).
class BitmapObject final : public GdiObject {
 public:
  BitmapObject(int width, int height);
  BitmapObject(uint32_t* pixels, int width, int height, int stride);
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // bytes per row
  uint32_t* pixels() const { return pixels_; }

 private:
  std::vector<uint32_t> owned_;
  uint32_t* pixels_;
  int width_, height_, stride_;
};

class DcObject final : public GdiObject {
 public:
  explicit DcObject(bool screen) : screen_(screen) {}
  // A window's own context, or (with paint true) the context of one BeginPaint.
  DcObject(HWND target, bool forPaint) : screen_(true) {
    window = target;
    paint = forPaint;
  }
  bool screen() const { return screen_; }
  HGDIOBJ font = nullptr;    // null: the stock system font
  HGDIOBJ bitmap = nullptr;  // null: the stock 1 x 1 bitmap of a memory context
  HWND window = nullptr;     // the window a window context draws into
  bool paint = false;
  std::vector<RECT> clip;    // a paint context draws only into these client rectangles
  COLORREF brushColor = 0xFFFFFF, backColor = 0xFFFFFF, textColor = 0;
  int backMode = 2;

 private:
  bool screen_;
};

// A region of disjoint rectangles.
class RegionObject final : public GdiObject {
 public:
  std::vector<RECT> rects;
};

// One face of a font installed from memory.
struct InstalledFace {
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // shared with cairo faces made from it
  int faceIndex = 0;
  std::string family;  // name id 1 of the Windows name records, as GDI names families
  int weight = FW_NORMAL;
  bool italic = false;
  uintptr_t installation = 0;  // the AddFontMemResourceEx handle
};

class GdiTable {
 public:
  HGDIOBJ Add(std::shared_ptr<GdiObject> object);
  template <class T>
  std::shared_ptr<T> Find(const void* handle) const {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool Remove(const void* handle) { return objects_.erase(reinterpret_cast<uintptr_t>(handle)) != 0; }

  // The 1 x 1 bitmap a new memory context holds; never deleted.
  HGDIOBJ StockBitmap();

  // Fonts installed from memory.
  uintptr_t NewInstallation() { return nextInstallation_ += 4; }
  std::vector<std::shared_ptr<InstalledFace>> faces;

  // Family names compare without case, as GDI does (the request holds at most 32 bytes).
  static bool SameFamily(const std::string& family, const char* requested);
  // The face a logical font selects: its family matched without case, then the nearest
  // weight, then the same slant; null when no private family has the name.
  std::shared_ptr<InstalledFace> Match(const LOGFONTA& record) const;
  // The face of the font selected into a context; null for the stock font or no match.
  std::shared_ptr<InstalledFace> FaceOf(HDC dc) const;

 private:
  HGDIOBJ stockBitmap_ = nullptr;
  uintptr_t next_ = 0x10000;
  uintptr_t nextInstallation_ = 0x20000000;
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects_;
};

struct GdiState {
  std::mutex lock;
  GdiTable table;
};

// Never destroyed, like the rest of the process state.
GdiState& Gdi();

// The window's own device context, made on first use; NULL for a dead window.
HDC WindowContext(HWND window);

}  // namespace standin::detail
