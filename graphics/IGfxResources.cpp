// Loading bitmaps, SVG images, raw resources and fonts through the process-wide caches.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/IGfx.h"
#include "graphics/IGfxFonts.h"

namespace plugfw {
namespace gfx {
namespace {

// The process's caches: created by static initialisers at load, emptied at unload.
ResourceCache<APIBitmap> gBitmapCache;
// SVG images have no pixel scale, so their entries are stored and looked up under scale 1.0.
ResourceCache<SVGHolder> gSVGCache;

// The scale tried after s when searching from t: t, then 4 (unless t is 4), then downwards,
// skipping t; 0 ends the search.
int NextSearchScale(int s, int t) {
  // For t = 2 the order is 2, 4, 3, 1; for t = 1 it is 1, 4, 3, 2; for t = 4 it is 4, 3, 2, 1.
  // Larger images are thus tried before smaller ones, since scaling down loses less than scaling
  // up.
  if (s == t && t != 4) return 4;
  if (s == t + 1) return t - 1;
  return s - 1;
}

// "gain.png" at scale 2 gives "gain@2x.png"; a "." before the last separator does not count.
std::string ScaledName(const char* name, int scale) {
  const std::string text(name);
  if (scale == 1) return text;
  const size_t dot = text.rfind('.');
  const size_t separator = text.find_last_of("/\\");
  // In "img.v2/gain" the dot belongs to the folder, so scale 2 gives "img.v2/gain@2x".
  const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  const std::string base = hasExtension ? text.substr(0, dot) : text;
  const std::string extension = hasExtension ? text.substr(dot) : "";
  return base + "@" + std::to_string(scale) + "x" + extension;
}

// The text after the last "." (the whole name without one).
const char* ExtensionOf(const char* name) {
  // The result points into name and lives no longer than it does.
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : name;
}

}  // namespace

ResourceCache<APIBitmap>& IGfx::BitmapCache() { return gBitmapCache; }
ResourceCache<SVGHolder>& IGfx::SVGCache() { return gSVGCache; }

// Both caches are locked together, bitmaps first, and ReleaseSharedCaches keeps the same order;
// opposite orders could leave two threads waiting for each other.
void IGfx::RetainSharedCaches() {
  ResourceCache<APIBitmap>::Accessor bitmaps(gBitmapCache);
  ResourceCache<SVGHolder>::Accessor svgs(gSVGCache);
  gBitmapCache.Retain();
  gSVGCache.Retain();
}

void IGfx::ReleaseSharedCaches() {
  ResourceCache<APIBitmap>::Accessor bitmaps(gBitmapCache);
  ResourceCache<SVGHolder>::Accessor svgs(gSVGCache);
  gBitmapCache.Release();
  gSVGCache.Release();
}

// Tries the name at successive scales and reports the first that exists. foundScale is the scale
// of that file, which the caller needs to read its pixels correctly, or 0 when there is none. A
// target of 0 or less searches nothing.
ResourceLocation IGfx::LocateScaledImage(const char* name, const char* type, TextBuffer& location, int targetScale,
                                         int& foundScale) {
  foundScale = 0;
  if (name == nullptr) return kResourceNotFound;
  for (int s = targetScale; s > 0; s = NextSearchScale(s, targetScale)) {
    foundScale = s;
    const std::string tried = ScaledName(name, s);
    const ResourceLocation found = LocateResource(tried.c_str(), type, location, GetBundleID(),
                                                  static_cast<HMODULE>(GetPlatformModule()), "");
    if (found > kResourceNotFound) return found;
  }
  foundScale = 0;
  return kResourceNotFound;
}

// Same search order as LocateScaledImage, but over the cache. The bitmap returned may have another
// scale than the target, so callers compare GetScale before using it. Callers may already hold the
// cache's accessor, so it must allow the same thread to take it again.
APIBitmap* IGfx::FindCachedBitmapAnyScale(const char* name, int targetScale, int& foundScale) {
  ResourceCache<APIBitmap>::Accessor lock(gBitmapCache);
  foundScale = 0;
  for (int s = targetScale; s > 0; s = NextSearchScale(s, targetScale)) {
    foundScale = s;
    if (APIBitmap* bitmap = gBitmapCache.Find(name, s)) return bitmap;
  }
  foundScale = 0;
  return nullptr;
}

IBitmap IGfx::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale) {
  if (name == nullptr) return IBitmap();
  // The screen scale is cut to a whole number: 1.5 gives 1.
  const int t = targetScale == 0 ? int(GetScreenScale()) : targetScale;
  ResourceCache<APIBitmap>::Accessor lock(gBitmapCache);
  APIBitmap* bitmap = gBitmapCache.Find(name, t);
  if (bitmap == nullptr) {
    const char* extension = ExtensionOf(name);
    if (!IsBitmapFormatSupported(extension)) return IBitmap();
    TextBuffer location;
    int found = 0;
    // Owns a freshly decoded bitmap until the cache takes it, so the early returns below free it.
    std::unique_ptr<APIBitmap> loaded;
    const ResourceLocation kind = LocateScaledImage(name, extension, location, t, found);
    if (kind > kResourceNotFound) {
      // The cache was already searched at scale t, so a second lookup is worthwhile only for
      // another scale; a hit there saves decoding the file again.
      bitmap = found != t ? gBitmapCache.Find(name, found) : nullptr;
      if (bitmap == nullptr) {
        loaded.reset(LoadAPIBitmap(location.Get(), found, kind, extension));
        // Broken data is refused and never cached.
        if (!loaded || loaded->GetWidth() <= 0 || loaded->GetHeight() <= 0) return IBitmap();
        bitmap = loaded.get();
      }
    } else {
      // With no resource to be found, a copy cached earlier, for example one from
      // LoadBitmapFromData, can still serve the name.
      bitmap = FindCachedBitmapAnyScale(name, t, found);
    }
    // No resource and no cached copy at any scale: an empty bitmap.
    if (bitmap == nullptr) return IBitmap();
    if (bitmap->GetScale() != float(t)) {
      const IBitmap source(bitmap, int32_t(float(bitmap->GetWidth()) / bitmap->GetScale()),
                           int32_t(float(bitmap->GetHeight()) / bitmap->GetScale()), nStates, framesAreHorizontal,
                           name);
      // The loaded copy is deleted here and the rescaled one cached, unless no copy can be
      // made at that scale: the bitmap is then drawn scaled from its own.
      const IBitmap scaled = ScaleBitmap(source, name, t);
      if (scaled.IsValid()) return scaled;
    }
    // Reached with the bitmap at the wanted scale, or when no rescaled copy could be made. It is
    // cached under its own scale, not t; one that came from the cache is not added again.
    if (loaded) {
      gBitmapCache.Add(loaded.release(), name, bitmap->GetScale());
    }
  }
  // Sizes are given in units: 96 pixels at scale 2 give 48.
  return IBitmap(bitmap, int32_t(float(bitmap->GetWidth()) / bitmap->GetScale()),
                 int32_t(float(bitmap->GetHeight()) / bitmap->GetScale()), nStates, framesAreHorizontal, name);
}

// The name is the cache key: if it is cached at some searched scale, the data is not read at all.
// Different images therefore need different names.
IBitmap IGfx::LoadBitmapFromData(const char* name, const uint8_t* data, int size, int nStates,
                                 bool framesAreHorizontal, int targetScale) {
  if (name == nullptr) return IBitmap();
  const int t = targetScale == 0 ? int(GetScreenScale()) : targetScale;
  ResourceCache<APIBitmap>::Accessor lock(gBitmapCache);
  APIBitmap* bitmap = gBitmapCache.Find(name, t);
  std::unique_ptr<APIBitmap> loaded;
  if (bitmap == nullptr) {
    if (!IsBitmapFormatSupported(ExtensionOf(name))) return IBitmap();
    int found = 0;
    bitmap = FindCachedBitmapAnyScale(name, t, found);
    if (bitmap == nullptr) {
      // The data is taken to be at scale 1, so for a target of 2 it goes through ScaleBitmap
      // below.
      loaded.reset(LoadAPIBitmapFromData(name, data, size, 1));
      if (!loaded || loaded->GetWidth() <= 0 || loaded->GetHeight() <= 0) return IBitmap();
      bitmap = loaded.get();
    }
    if (bitmap->GetScale() != float(t)) {
      const IBitmap source(bitmap, int32_t(float(bitmap->GetWidth()) / bitmap->GetScale()),
                           int32_t(float(bitmap->GetHeight()) / bitmap->GetScale()), nStates, framesAreHorizontal,
                           name);
      const IBitmap scaled = ScaleBitmap(source, name, t);
      if (scaled.IsValid()) return scaled;
    }
    if (loaded) gBitmapCache.Add(loaded.release(), name, bitmap->GetScale());
  }
  return IBitmap(bitmap, int32_t(float(bitmap->GetWidth()) / bitmap->GetScale()),
                 int32_t(float(bitmap->GetHeight()) / bitmap->GetScale()), nStates, framesAreHorizontal, name);
}

// Works by name, so the result comes from the cache when that scale is present, and otherwise
// through the full search in LoadBitmap.
IBitmap IGfx::GetScaledBitmap(const IBitmap& bitmap) {
  return LoadBitmap(bitmap.GetResourceName(), bitmap.N(), bitmap.GetFramesAreHorizontal(), int(GetScreenScale()));
}

// Makes the copy by drawing the bitmap into a layer while the context is set to the target scale,
// then taking the layer's bitmap. The result is invalid when no copy could be made, and LoadBitmap
// then falls back to the source.
IBitmap IGfx::ScaleBitmap(const IBitmap& bitmap, const char* name, int targetScale) {
  const float screenScale = GetScreenScale(), drawScale = GetDrawScale();
  const APIBitmap* source = bitmap.GetAPIBitmap();
  const float sourceDrawScale = source ? source->GetDrawScale() : 1.f;
  // StartLayer sizes its bitmap from the current scales, so they are changed first. There is no
  // return between here and the restoring call at the end; one added in between would leave the
  // context at the wrong scale.
  SetScalesForDrawing(float(targetScale), sourceDrawScale);
  const IRect bounds(0.f, 0.f, float(bitmap.W()) / sourceDrawScale, float(bitmap.H()) / sourceDrawScale);
  StartLayer(nullptr, bounds, true);
  DrawBitmap(bitmap, bounds, 0, 0, nullptr);
  ILayerHandle layer = EndLayer();
  // The bitmap has to be taken out before the layer is destroyed, since the layer owns it.
  APIBitmap* scaled = layer ? layer->TakeAPIBitmap() : nullptr;
  layer.reset();
  // A copy the back end could not make at that size has no pixels: nothing is cached.
  if (scaled != nullptr && (scaled->GetWidth() <= 0 || scaled->GetHeight() <= 0)) {
    delete scaled;
    scaled = nullptr;
  }
  IBitmap result;
  if (scaled != nullptr) {
    result = IBitmap(scaled, int32_t(float(scaled->GetWidth()) / scaled->GetScale()),
                     int32_t(float(scaled->GetHeight()) / scaled->GetScale()), bitmap.N(),
                     bitmap.GetFramesAreHorizontal(), name);
    // From here the cache owns the copy, and later loads of this name at the target scale find it
    // directly.
    RetainBitmap(result, name);
  }
  SetScalesForDrawing(screenScale, drawScale);
  return result;
}

// Hands the bitmap itself to the cache, filed under its own scale, so the caller must not delete
// it afterwards.
void IGfx::RetainBitmap(const IBitmap& bitmap, const char* name) {
  if (bitmap.GetAPIBitmap() == nullptr) return;
  ResourceCache<APIBitmap>::Accessor lock(gBitmapCache);
  gBitmapCache.Add(bitmap.GetAPIBitmap(), name, bitmap.GetAPIBitmap()->GetScale());
}

void IGfx::ReleaseBitmap(const IBitmap& bitmap) {
  ResourceCache<APIBitmap>::Accessor lock(gBitmapCache);
  // Removal goes by pointer, not by name, so copies of the same image at other scales are separate
  // entries.
  gBitmapCache.Remove(bitmap.GetAPIBitmap());
}

// units and dpi matter only when the image is first parsed; a later call with the same name gets
// the cached image whatever it passes.
ISVG IGfx::LoadSVG(const char* name, const char* units, float dpi) {
  if (name == nullptr) return ISVG();
  ResourceCache<SVGHolder>::Accessor lock(gSVGCache);
  if (SVGHolder* holder = gSVGCache.Find(name, 1.0)) return ISVG(&holder->mImage);
  HeapBuffer bytes;
  if (!LoadResource(name, "svg", bytes)) return ISVG();
  // LoadSVGFromData takes the same cache accessor again while this one is held, so the accessor
  // must stay re-enterable within a thread.
  return LoadSVGFromData(name, bytes.Get(), bytes.GetSize(), units, dpi);
}

ISVG IGfx::LoadSVGFromData(const char* name, const void* data, int size, const char* units, float dpi) {
  if (name == nullptr) return ISVG();
  ResourceCache<SVGHolder>::Accessor lock(gSVGCache);
  if (SVGHolder* holder = gSVGCache.Find(name, 1.0)) return ISVG(&holder->mImage);
  if (data == nullptr || size <= 0) return ISVG();
  plugsvg::Image image = plugsvg::Parse(static_cast<const char*>(data), size_t(size), units, dpi);
  if (image.IsEmpty()) return ISVG();
  auto* holder = new SVGHolder(std::move(image));
  // The holder is on the heap and keeps its address when the cache takes it over, so this pointer
  // serves for the returned ISVG. If Add refuses, the pointer is not used.
  const plugsvg::Image* parsed = &holder->mImage;
  if (!gSVGCache.Add(holder, name, 1.0)) return ISVG();
  return ISVG(parsed);
}

// Empties out first, then fills it from the module or a file, depending on where the resource is
// located. An empty resource counts as a failure.
bool IGfx::LoadResource(const char* name, const char* type, HeapBuffer& out) {
  out.Resize(0);
  if (name == nullptr || type == nullptr) return false;
  TextBuffer location;
  HMODULE module = static_cast<HMODULE>(GetPlatformModule());
  const ResourceLocation kind = LocateResource(name, type, location, GetBundleID(), module, "");
  if (kind == kResourceInModule) {
    int size = 0;
    const void* bytes = LoadModuleResource(location.Get(), type, &size, module);
    if (size <= 0 || out.Resize(size) == nullptr || out.GetSize() != size) return false;
    if (bytes) {
      std::memcpy(out.Get(), bytes, size_t(size));
    } else {
      // A size without bytes gives a buffer of zeros, so the caller does not read uninitialised
      // memory.
      std::memset(out.Get(), 0, size_t(size));
    }
    return true;
  }
  if (kind != kResourceFile) return false;
  std::FILE* file = std::fopen(location.Get(), "rb");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  // The length must be positive and fit the int that HeapBuffer takes. The chained conditions skip
  // the remaining steps after a failure, yet control still reaches fclose.
  ok = ok && size > 0 && size < 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0;
  ok = ok && out.Resize(int(size)) != nullptr && out.GetSize() == int(size) &&
       std::fread(out.Get(), 1, size_t(size), file) == size_t(size);
  std::fclose(file);
  if (!ok) out.Resize(0);
  return ok;
}

// Fonts: the platform font, then the back end's face, then a copy of the handle.
static bool FinishFontLoad(IGfx& graphics, const char* fontID, PlatformFont* font) {
  // Takes ownership at once, so the platform font is freed on success and failure alike; a null
  // font from the loader simply fails. The handle is cached only after the back end has accepted
  // the face.
  std::unique_ptr<PlatformFont> owned(font);
  if (!owned || !graphics.LoadAPIFont(fontID, *owned)) return false;
  graphics.CachePlatformFont(fontID, *owned);
  return true;
}

// The three loaders differ in where the platform font comes from; they share FinishFontLoad, so a
// change to caching or ownership belongs there.
bool IGfx::LoadFont(const char* fontID, const char* fileNameOrResID) {
  if (fontID == nullptr || fileNameOrResID == nullptr) return false;
  return FinishFontLoad(*this, fontID, LoadPlatformFont(fontID, fileNameOrResID));
}

bool IGfx::LoadFontFromData(const char* fontID, const void* data, int size) {
  if (fontID == nullptr || data == nullptr || size <= 0) return false;
  return FinishFontLoad(*this, fontID, LoadPlatformFontFromData(fontID, data, size));
}

bool IGfx::LoadInstalledFont(const char* fontID, const char* faceName, int style) {
  if (fontID == nullptr || faceName == nullptr) return false;
  return FinishFontLoad(*this, fontID, LoadPlatformFontByName(fontID, faceName, style));
}

}  // namespace gfx
}  // namespace plugfw
