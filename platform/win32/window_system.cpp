// Regions and the bookkeeping of the window system.
#include "window_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace standin::detail {
namespace {

// Right and bottom edges are exclusive, so rectangles that merely touch do not intersect.
bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The parts of `r` outside `cut`, as up to four disjoint rectangles.
void SubtractOne(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
  if (!Intersects(r, cut)) {
    out.push_back(r);
    return;
  }
  // The strips above and below take the full width; the side pieces are limited to the band
  // between, so none overlap. Cutting {2,3,5,6} from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10},
  // {0,3,2,6} and {5,3,10,6}.
  if (cut.top > r.top) out.push_back(RECT{r.left, r.top, r.right, cut.top});
  if (cut.bottom < r.bottom) out.push_back(RECT{r.left, cut.bottom, r.right, r.bottom});
  const LONG top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
  if (cut.left > r.left) out.push_back(RECT{r.left, top, cut.left, bottom});
  if (cut.right < r.right) out.push_back(RECT{cut.right, top, r.right, bottom});
}

bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

void Region::Subtract(const RECT& rect) {
  std::vector<RECT> kept;
  for (const RECT& r : rects_) SubtractOne(r, rect, kept);
  rects_.swap(kept);
}

void Region::Add(const RECT& rect) {
  if (IsEmpty(rect)) return;
  // Removing the covered area first keeps the rectangles disjoint when the new one overlaps them.
  Subtract(rect);
  rects_.push_back(rect);
  // Bands top to bottom, left to right, as Windows orders region rectangles.
  std::sort(rects_.begin(), rects_.end(), [](const RECT& a, const RECT& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
}

void Region::Clip(const RECT& bounds) {
  std::vector<RECT> kept;
  for (const RECT& r : rects_) {
    RECT c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
           std::min(r.bottom, bounds.bottom)};
    if (!IsEmpty(c)) kept.push_back(c);
  }
  rects_.swap(kept);
}

RECT Region::Box() const {
  // An empty region has no first rectangle to start the box from.
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT box = rects_.front();
  for (const RECT& r : rects_) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

Window* WindowSystem::Find(HWND handle) const {
  auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
  // A window being destroyed counts as absent, so Root, ClientOrigin and WindowAt, which look
  // windows up here, treat it the same way.
  return it == windows.end() || it->second->destroying ? nullptr : it->second.get();
}

WindowClass* WindowSystem::FindClass(const char* name, HINSTANCE module) {
  if (!name) return nullptr;
  WindowClass* global = nullptr;
  for (WindowClass& c : classes) {
    if (!SameName(c.name, name)) continue;
    if (c.module == module) return &c;
    // A class without a module is only a fallback; the search goes on in case an exact module
    // match follows.
    if (c.module == nullptr) global = &c;
  }
  return global;
}

HWND WindowSystem::Root(HWND handle) const {
  const Window* w = Find(handle);
  while (w && w->parent) w = Find(w->parent);
  // Null results if the handle or an ancestor on the way up cannot be found.
  return w ? w->handle : nullptr;
}

POINT WindowSystem::ClientOrigin(HWND handle) const {
  POINT origin{0, 0};
  // A child's rect is relative to its parent, so the offsets add up: a child at (10,20) in a
  // top-level window at (100,50) starts at (110,70).
  for (const Window* w = Find(handle); w; w = Find(w->parent)) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

HWND WindowSystem::WindowAt(POINT screen) const {
  auto contains = [this](const Window& w, POINT p) {
    POINT o = ClientOrigin(w.handle);
    return (w.style & WS_VISIBLE) && p.x >= o.x && p.y >= o.y && p.x < o.x + w.Width() && p.y < o.y + w.Height();
  };
  for (HWND top : topLevelOrder) {
    const Window* w = Find(top);
    if (!w || !contains(*w, screen)) continue;
    HWND found = top;
    for (bool deeper = true; deeper;) {
      deeper = false;
      // Going backwards tries the highest handle first, so among overlapping siblings the later
      // one wins. After a hit the search restarts with that child as the parent.
      for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window& child = *it->second;
        if (!child.destroying && child.parent == found && contains(child, screen)) {
          found = child.handle;
          deeper = true;
          break;
        }
      }
    }
    // The first top-level window in z-order that contains the point decides the result, even if
    // none of its children do.
    return found;
  }
  return nullptr;
}

bool WindowSystem::TakeAnswer(Script kind, Answer* out) {
  // Takes the oldest answer of this kind and leaves those of other kinds queued in order.
  auto it = std::find_if(answers.begin(), answers.end(), [kind](const Answer& a) { return a.kind == kind; });
  if (it == answers.end()) return false;
  *out = *it;
  answers.erase(it);
  return true;
}

void WindowSystem::Clear() {
  // Assigning a fresh object returns each field to its initializer, so a new field is reset too
  // unless it is carried over here.
  WindowSystem fresh;
  fresh.nextHandle = nextHandle;  // handles are never reused
  fresh.nextInputHandle = nextInputHandle;
  fresh.messageNames = messageNames;
  *this = std::move(fresh);
}

WindowSystem& Windows() {
  // The object is never deleted, so it remains usable while other statics are destroyed at exit.
  static WindowSystem* const system = new WindowSystem;
  return *system;
}

}  // namespace standin::detail
