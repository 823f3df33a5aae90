/*
 * Draws paths, gradients, bitmaps and text through cairo, into the window's surface or, while a
 * layer is active, into that layer's image. UpdateLayer replaces mContext whenever the surface or
 * the top layer changes, and drawing calls work on whatever target that context has. Path calls
 * build up a path that PathStroke or PathFill then consumes. A transform cairo would refuse is
 * held back and raises mTransformSingular, which suppresses drawing until a usable one is set.
 * EndFrame flushes the window surface and hands it to PresentFrame. Text needs its font loaded
 * into the process-wide cache first.
 */
#include "graphics/IGfxCairo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/cairo_win32.h"

namespace plugfw {
namespace gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The process's cairo faces by font id.
ResourceCache<IGfxCairo::Font> gFontCache;

// A value outside the three named cases becomes PAD, which continues the edge colour of the
// source.
cairo_extend_t ExtendOf(EPatternExtend extend) {
  switch (extend) {
    case kExtendNone: return CAIRO_EXTEND_NONE;
    case kExtendReflect: return CAIRO_EXTEND_REFLECT;
    case kExtendRepeat: return CAIRO_EXTEND_REPEAT;
    default: return CAIRO_EXTEND_PAD;
  }
}

cairo_line_cap_t CapOf(ELineCap cap) {
  return cap == kCapRound ? CAIRO_LINE_CAP_ROUND : cap == kCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t JoinOf(ELineJoin join) {
  return join == kJoinRound ? CAIRO_LINE_JOIN_ROUND : join == kJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
}

// The PNG reader over a resource's bytes: a read past the end fails.
struct PngSource {
  const unsigned char* next;
  long remaining;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  // The length is taken off before the copy, so a short source is never overrun: with 10 bytes
  // left, a read of 8 leaves 2 and a following read of 4 gives -2 and fails. The count then stays
  // negative, so later reads fail as well.
  source->remaining -= long(length);
  if (source->remaining < 0) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->next, length);
  source->next += length;
  return CAIRO_STATUS_SUCCESS;
}

// The dashes a stroke uses: no more than the array holds.
int DashCount(const IStrokeOptions& options) {
  // A negative count becomes 0, which UsableDashes reports as no dashes.
  return std::max(0, std::min(options.mDashCount, int(IStrokeOptions::kMaxDashes)));
}

// Dashes cairo accepts: none negative and not all zero (else it stops drawing altogether).
bool UsableDashes(const IStrokeOptions& options) {
  const int count = DashCount(options);
  double total = 0;
  for (int i = 0; i < count; ++i) {
    // Written as a negated comparison so that a NaN length is refused along with the negative
    // ones.
    if (!(options.mDashArray[i] >= 0.f)) return false;
    total += options.mDashArray[i];
  }
  return count > 0 && total > 0;
}

// A matrix cairo can use for a source or as the drawing transform: finite, with an inverse.
// Cairo refuses any other by putting the context into an error state, in which nothing
// more is drawn, in this frame or any later one.
bool Invertible(const cairo_matrix_t& m) {
  // Scaling by 2 across and 0 down gives 2 * 0 - 0 = 0, which has no inverse. An infinite or NaN
  // factor shows up here as a determinant that is not finite.
  const double determinant = m.xx * m.yy - m.yx * m.xy;
  if (!std::isfinite(determinant) || determinant == 0.0) return false;
  // The translation plays no part in the determinant, so it needs a test of its own.
  if (!std::isfinite(m.x0) || !std::isfinite(m.y0)) return false;
  // cairo_matrix_invert works in place, so it gets a copy and the caller's matrix stays as it was.
  cairo_matrix_t inverse = m;
  return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

ResourceCache<IGfxCairo::Font>& IGfxCairo::FontCache() { return gFontCache; }

// Retains the shared font cache once per instance; the destructor gives that back with its one
// Release. No surface or context exists until SetPlatformContext or SetSurface supplies a target.
IGfxCairo::IGfxCairo(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGfx(delegate, width, height, fps, scale) {
  ResourceCache<Font>::Accessor lock(gFontCache);
  gFontCache.Retain();
}

IGfxCairo::~IGfxCairo() {
  {
    // The inner scope ends this accessor right after the Release, so it is not held while surfaces
    // and layers are torn down.
    ResourceCache<Font>::Accessor lock(gFontCache);
    gFontCache.Release();
  }
  // The context may still target this surface, but cairo contexts hold a reference of their own,
  // so the pixels last until the context goes too.
  if (mSurface) cairo_surface_destroy(mSurface);
  mSurface = nullptr;
  // The layers go before the context they may be the target of.
  for (ILayer* layer : mLayers) delete layer;
  mLayers.clear();
  // With the surface null and the layers cleared there is no target left, so this call destroys
  // the context and makes no new one.
  UpdateLayer();
}

int IGfxCairo::WindowPixelWidth() const {
  // Rounds down twice, first to whole units at the draw scale and then to pixels at the screen
  // scale. A width of 101 at draw scale 1.5 and screen scale 2 gives 151 and then 302, not 303.
  // Creating the surface and presenting it both use this result, so the two sizes agree.
  return int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale());
}

int IGfxCairo::WindowPixelHeight() const {
  return int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale());
}

// ---- Frame, surfaces and context ----

void IGfxCairo::EndFrame() {
  if (mSurface == nullptr) return;
  // Cairo may still hold drawing back; the flush completes it before the device context is read
  // outside cairo.
  cairo_surface_flush(mSurface);
  PresentFrame(cairo_win32_surface_get_dc(mSurface), WindowPixelWidth(), WindowPixelHeight());
}

// Points mContext at the top layer's surface, or at the window surface when no layer is active.
// The new context starts from cairo's defaults, so the path, clip, transform, font and source of
// the old one are lost and have to be set again.
void IGfxCairo::UpdateLayer() {
  if (mContext) cairo_destroy(mContext);
  mContext = nullptr;
  cairo_surface_t* target = mSurface;
  if (ILayer* top = TopLayer()) {
    auto* bitmap = static_cast<Bitmap*>(top->GetAPIBitmap());
    // A layer without a bitmap leaves no target at all, so drawing is dropped rather than landing
    // on the window surface beneath.
    target = bitmap ? bitmap->GetSurface() : nullptr;
  }
  if (target) mContext = cairo_create(target);
  // A new context has the identity transform, which is usable, so a singular state from the old
  // context must not carry over.
  mTransformSingular = false;
}

// A null context drops the window surface. Any other creates one only if none exists yet, so a
// change of size takes effect only after a call with null, as DrawResize does.
void IGfxCairo::SetPlatformContext(void* context) {
  if (context == nullptr) {
    if (mSurface) cairo_surface_destroy(mSurface);
    // Cleared before UpdateLayer, which would otherwise create a context on the surface just given
    // up.
    mSurface = nullptr;
    UpdateLayer();
    IGfx::SetPlatformContext(nullptr);
    return;
  }
  if (mSurface == nullptr) {
    mSurface = cairo_win32_surface_create_with_ddb(static_cast<HDC>(context), CAIRO_FORMAT_ARGB32, WindowPixelWidth(),
                                                   WindowPixelHeight());
    // Lets callers draw in unscaled units: at a total scale of 2, a rectangle 100 wide covers 200
    // pixels.
    cairo_surface_set_device_scale(mSurface, GetTotalScale(), GetTotalScale());
    UpdateLayer();
    if (mContext) {
      cairo_set_source_rgba(mContext, 1, 1, 1, 1);
      cairo_rectangle(mContext, 0, 0, Width(), Height());
      cairo_fill(mContext);
    }
  }
  IGfx::SetPlatformContext(context);
}

void IGfxCairo::SetSurface(cairo_surface_t* surface) {
  // The new surface is referenced before the old one is released, so passing the surface already
  // held cannot free it in between.
  if (surface) cairo_surface_reference(surface);
  if (mSurface) cairo_surface_destroy(mSurface);
  mSurface = surface;
  UpdateLayer();
}

void IGfxCairo::DrawResize() {
  // Dropping the old surface first makes the second call build one at the current size. If there
  // is no window or device context, the graphics is left without a surface.
  SetPlatformContext(nullptr);
  HWND window = static_cast<HWND>(GetWindow());
  if (window == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  SetPlatformContext(dc);
  ReleaseDC(window, dc);
}

// Copies the one wanted pixel into a 1 by 1 image and reads it there, because a window surface
// does not offer its pixels as memory the way an image surface does. Without a surface the result
// is all zeros.
IColor IGfxCairo::GetPixelColor(int x, int y) {
  if (mSurface == nullptr) return IColor(0, 0, 0, 0);
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(pixel);
  // Shifting the source by -x and -y brings its point (x, y) onto the single pixel at the origin.
  cairo_set_source_surface(cr, mSurface, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(pixel);
  uint32_t value = 0;
  std::memcpy(&value, cairo_image_surface_get_data(pixel), 4);
  cairo_surface_destroy(pixel);
  // ARGB32 is a native 32-bit value with alpha on top: 0xFF102030 splits into alpha 255, red 16,
  // green 32 and blue 48. Cairo stores the colours already multiplied by alpha, and they are
  // returned that way.
  return IColor(int32_t(value >> 24), int32_t((value >> 16) & 0xFF), int32_t((value >> 8) & 0xFF),
                int32_t(value & 0xFF));
}

bool IGfxCairo::IsBitmapFormatSupported(const char* extension) const {
  if (extension == nullptr) return false;
  // Looks at no more than 31 characters, so the scan is bounded even for a long string.
  std::string lower(extension, strnlen(extension, 31));
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // A substring match, so "png", ".PNG" and a whole file name are all accepted.
  return lower.find("png") != std::string::npos;
}

// ---- Paths ----

void IGfxCairo::PathClear() {
  // Tests just the context, not CanDraw, so an old path can be discarded even while the transform
  // is singular.
  if (mContext) cairo_new_path(mContext);
}

// Under a singular transform every point collapses onto a line or a point: the path gains
// nothing from it.
void IGfxCairo::PathClose() {
  if (CanDraw()) cairo_close_path(mContext);
}

void IGfxCairo::PathArc(float cx, float cy, float r, float a1, float a2, int winding) {
  if (!CanDraw()) return;
  // Angles come in degrees with 0 at the top, while cairo counts radians from the positive x axis.
  // Taking off 90 maps 0 to -pi/2, the top of the circle with y pointing down, and 90 to 0, its
  // right side.
  const double from = (double(a1) - 90.0) / 180.0 * kPi, to = (double(a2) - 90.0) / 180.0 * kPi;
  if (winding != 0) {
    cairo_arc_negative(mContext, cx, cy, r, from, to);
  } else {
    cairo_arc(mContext, cx, cy, r, from, to);
  }
}

void IGfxCairo::PathMoveTo(float x, float y) {
  if (CanDraw()) cairo_move_to(mContext, x, y);
}

void IGfxCairo::PathLineTo(float x, float y) {
  if (CanDraw()) cairo_line_to(mContext, x, y);
}

void IGfxCairo::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) {
  if (CanDraw()) cairo_curve_to(mContext, c1x, c1y, c2x, c2y, x2, y2);
}

void IGfxCairo::PathQuadraticBezierTo(float cx, float cy, float x2, float y2) {
  if (!CanDraw()) return;
  double x0 = 0, y0 = 0;
  cairo_get_current_point(mContext, &x0, &y0);
  // Cairo has only cubic curves. Each cubic control point lies two thirds of the way from an end
  // point to the quadratic one: from x 0 to 6 with control 3 they fall at 2 and 4, which gives the
  // same curve.
  cairo_curve_to(mContext, x0 / 3.0 + 2.0 * cx / 3.0, y0 / 3.0 + 2.0 * cy / 3.0, x2 / 3.0 + 2.0 * cx / 3.0,
                 y2 / 3.0 + 2.0 * cy / 3.0, x2, y2);
}

cairo_operator_t IGfxCairo::BlendToOperator(const IBlend* blend) {
  if (blend == nullptr) return CAIRO_OPERATOR_OVER;
  switch (blend->mMethod) {
    case kBlendSourceIn: return CAIRO_OPERATOR_IN;
    case kBlendSourceOut: return CAIRO_OPERATOR_OUT;
    case kBlendSourceAtop: return CAIRO_OPERATOR_ATOP;
    case kBlendDestOver: return CAIRO_OPERATOR_DEST_OVER;
    case kBlendDestIn: return CAIRO_OPERATOR_DEST_IN;
    case kBlendDestOut: return CAIRO_OPERATOR_DEST_OUT;
    case kBlendDestAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case kBlendAdd: return CAIRO_OPERATOR_ADD;
    case kBlendXOR: return CAIRO_OPERATOR_XOR;
    default: return CAIRO_OPERATOR_OVER;
  }
}

// Sets both the operator and the source on mContext, and they stay until changed. The context is
// not tested here, so callers must have one; ApplyShadowMask swaps its own in for the call.
void IGfxCairo::SetCairoSourcePattern(const IPattern& pattern, const IBlend* blend) {
  cairo_set_operator(mContext, BlendToOperator(blend));
  const double weight = BlendWeight(blend);
  // Clamps to 0..255 before scaling to cairo's 0..1, so 300 gives 1.0 and -5 gives 0.
  auto channel = [](int32_t v) { return std::min(255, std::max(0, int(v))) / 255.0; };
  const bool gradient = pattern.mType == kLinearPattern || pattern.mType == kRadialPattern;
  cairo_matrix_t matrix;
  const IMatrix& m = pattern.mTransform;
  // This matrix takes drawing coordinates to gradient coordinates, not the other way round. The
  // linear gradient runs from y 0 to 1, so to span y 100 to 300 it needs mYY 0.005 and mTY -0.5:
  // 100 gives 0 and 300 gives 1.
  cairo_matrix_init(&matrix, m.mXX, m.mYX, m.mXY, m.mYY, m.mTX, m.mTY);
  if (!gradient || pattern.mNStops <= 0 || !Invertible(matrix)) {
    // A solid colour; a gradient cairo cannot place paints with its last stop.
    const int index = gradient ? std::max(0, std::min(pattern.mNStops, int(IPattern::kMaxStops)) - 1) : 0;
    const IColor& c = pattern.mStops[index].color;
    cairo_set_source_rgba(mContext, channel(c.R), channel(c.G), channel(c.B), channel(c.A) * weight);
    return;
  }
  cairo_pattern_t* source = pattern.mType == kLinearPattern ? cairo_pattern_create_linear(0, 0, 0, 1)
                                                            : cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_set_extend(source, ExtendOf(pattern.mExtend));
  for (int i = 0; i < std::min(pattern.mNStops, int(IPattern::kMaxStops)); ++i) {
    const IColorStop& stop = pattern.mStops[i];
    cairo_pattern_add_color_stop_rgba(source, stop.offset, channel(stop.color.R), channel(stop.color.G),
                                      channel(stop.color.B), channel(stop.color.A) * weight);
  }
  cairo_pattern_set_matrix(source, &matrix);
  cairo_set_source(mContext, source);
  // The context took its own reference in cairo_set_source, so this gives back just the one from
  // creation.
  cairo_pattern_destroy(source);
}

void IGfxCairo::SetCairoSourceColor(const IColor& color, const IBlend* blend) {
  if (!mContext) return;
  auto channel = [](int32_t v) { return std::min(255, std::max(0, int(v))) / 255.0; };
  cairo_set_source_rgba(mContext, channel(color.R), channel(color.G), channel(color.B),
                        channel(color.A) * BlendWeight(blend));
}

// Under a singular transform a stroke or fill draws nothing; the path goes as drawing it
// would have taken it.
bool IGfxCairo::DropsDrawing(bool preservePath) {
  if (!mTransformSingular) return false;
  if (!preservePath) cairo_new_path(mContext);
  return true;
}

void IGfxCairo::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                           const IBlend* blend) {
  // The context is tested first because DropsDrawing uses it without a check.
  if (!mContext || DropsDrawing(options.mPreserve)) return;
  cairo_set_line_cap(mContext, CapOf(options.mCapOption));
  cairo_set_line_join(mContext, JoinOf(options.mJoinOption));
  cairo_set_miter_limit(mContext, options.mMiterLimit);
  if (UsableDashes(options)) {
    double dashes[IStrokeOptions::kMaxDashes];
    const int count = DashCount(options);
    for (int i = 0; i < count; ++i) dashes[i] = options.mDashArray[i];
    cairo_set_dash(mContext, dashes, count, options.mDashOffset);
  } else {
    // The dash setting stays in the context between strokes, so a solid stroke has to turn off
    // what an earlier one set.
    cairo_set_dash(mContext, nullptr, 0, 0);
  }
  // A negative or NaN thickness fails the comparison and becomes 0.
  cairo_set_line_width(mContext, thickness > 0.f ? thickness : 0.f);
  SetCairoSourcePattern(pattern, blend);
  if (options.mPreserve) {
    cairo_stroke_preserve(mContext);
  } else {
    cairo_stroke(mContext);
  }
}

void IGfxCairo::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) {
  if (!mContext || DropsDrawing(options.mPreserve)) return;
  cairo_set_fill_rule(mContext, options.mFillRule == kFillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  SetCairoSourcePattern(pattern, blend);
  if (options.mPreserve) {
    cairo_fill_preserve(mContext);
  } else {
    cairo_fill(mContext);
  }
}

void IGfxCairo::SetTransform(const IMatrix& m) {
  if (!mContext) return;
  double ox = 0, oy = 0;
  if (const ILayer* top = TopLayer()) {
    // A layer's surface has its origin at the layer's top left corner, so that corner is taken off
    // the translation: with the layer at L 50, a translation of 60 becomes 10.
    ox = top->Bounds().L;
    oy = top->Bounds().T;
  }
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.mXX, m.mYX, m.mXY, m.mYY, m.mTX - ox, m.mTY - oy);
  // A refused matrix never reaches cairo, which keeps its previous one; the flag alone stops the
  // drawing. Each later call judges its matrix afresh, so a usable one turns drawing back on.
  mTransformSingular = !Invertible(matrix);
  if (!mTransformSingular) cairo_set_matrix(mContext, &matrix);
}

void IGfxCairo::SetClipRegion(const IRect& r) {
  if (!mContext) return;
  // cairo_clip can only narrow the clip in force, so the old one is removed first; otherwise
  // successive regions would shrink to their intersection.
  cairo_reset_clip(mContext);
  // Leftover path segments would become part of the clip shape. Any path being built is therefore
  // lost when the clip is set.
  cairo_new_path(mContext);
  cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  cairo_clip(mContext);
}

// ---- Bitmaps and layers ----

void IGfxCairo::DrawBitmap(const IBitmap& bitmap, const IRect& dest, int srcX, int srcY, const IBlend* blend) {
  const auto* api = static_cast<const Bitmap*>(bitmap.GetAPIBitmap());
  if (!CanDraw() || api == nullptr || api->GetSurface() == nullptr) return;
  // A bitmap whose pixels cairo could not make (a copy too large for it) draws nothing: as a
  // source it would put the context in error, and the rest of the frame would draw nothing.
  if (cairo_surface_status(api->GetSurface()) != CAIRO_STATUS_SUCCESS) return;
  // The source pattern is ours and released once the context holds it (a context in error,
  // asked for its source, answers with a new pattern that nobody releases).
  cairo_pattern_t* source = cairo_pattern_create_for_surface(api->GetSurface());
  cairo_matrix_t placement;
  // A pattern matrix maps the destination back to the source: with dest.L 100 and srcX 20 the
  // shift is -80, so drawing at x 100 reads the bitmap at 20.
  cairo_matrix_init_translate(&placement, -double(dest.L - srcX), -double(dest.T - srcY));
  cairo_pattern_set_matrix(source, &placement);
  // Scaled, the bitmap's edge pixels are filtered with their own colour rather than with
  // nothing: an opaque bitmap stays opaque to its last device pixel.
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  cairo_save(mContext);
  cairo_rectangle(mContext, dest.L, dest.T, dest.W(), dest.H());
  // The paint below has no bounds of its own and the padded source extends without end, so this
  // clip is what confines it to dest. The restore removes it again.
  cairo_clip(mContext);
  cairo_set_source(mContext, source);
  cairo_pattern_destroy(source);
  cairo_set_operator(mContext, BlendToOperator(blend));
  cairo_paint_with_alpha(mContext, BlendWeight(blend));
  cairo_restore(mContext);
}

// A resource that is not found returns null, while PNG data that cannot be decoded returns a
// Bitmap of size 0 by 0 around cairo's error surface, which DrawBitmap skips.
APIBitmap* IGfxCairo::LoadAPIBitmap(const char* location, int scale, ResourceLocation kind, const char*) {
  cairo_surface_t* surface = nullptr;
  if (kind == kResourceInModule) {
    int size = 0;
    const void* bytes = LoadModuleResource(location, "png", &size, static_cast<HMODULE>(GetPlatformModule()));
    if (bytes == nullptr || size <= 0) return nullptr;
    PngSource source{static_cast<const unsigned char*>(bytes), size};
    // The whole image is decoded during this call, so the reader can live on the stack.
    surface = cairo_image_surface_create_from_png_stream(ReadPng, &source);
  } else if (kind == kResourceFile) {
    surface = cairo_image_surface_create_from_png(location);
  } else {
    return nullptr;
  }
  // An image of 200 pixels loaded at scale 2 then draws 100 units wide.
  cairo_surface_set_device_scale(surface, scale, scale);
  const bool valid = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  const int width = valid ? cairo_image_surface_get_width(surface) : 0;
  const int height = valid ? cairo_image_surface_get_height(surface) : 0;
  return new Bitmap(surface, width, height, float(scale), 1.f);
}

APIBitmap* IGfxCairo::CreateAPIBitmap(int width, int height, float screenScale, float drawScale, bool) {
  cairo_surface_t* surface = mSurface ? cairo_surface_create_similar_image(mSurface, CAIRO_FORMAT_ARGB32, width, height)
                                      : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // The whole part of the screen scale goes into both the device scale and the Bitmap's own
  // record, keeping them in step: a screen scale of 1.5 with draw scale 2 gives a device scale of
  // 2.
  const double deviceScale = double(int(screenScale)) * drawScale;
  cairo_surface_set_device_scale(surface, deviceScale, deviceScale);
  // A size cairo cannot hold (over 32767 pixels a side) gives a bitmap of no pixels, as
  // unreadable image data does.
  const bool made = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  return new Bitmap(surface, made ? width : 0, made ? height : 0, float(int(screenScale)), drawScale);
}

// Fills data with the layer's pixels as ARGB32 rows, in the layout ApplyShadowMask expects of its
// mask. When there is nothing to copy or the buffer cannot be sized, data ends up empty.
void IGfxCairo::GetLayerBitmapData(const ILayerHandle& layer, HeapBuffer& data) {
  const auto* bitmap = layer ? static_cast<const Bitmap*>(layer->GetAPIBitmap()) : nullptr;
  if (bitmap == nullptr || bitmap->GetSurface() == nullptr) {
    data.Resize(0);
    return;
  }
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap->GetWidth());
  // Ten pixels by four give a stride of 40 and a size of 160 bytes. For a width too large cairo
  // reports a stride of -1, and the size test below catches the resulting negative value.
  const int size = stride * bitmap->GetHeight();
  if (size <= 0 || data.Resize(size) == nullptr || data.GetSize() != size) {
    data.Resize(0);
    return;
  }
  // The copy is composited over what the buffer holds, so it must start fully transparent to come
  // out identical to the layer.
  std::memset(data.Get(), 0, size_t(size));
  cairo_surface_t* out = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data.Get()),
                                                             CAIRO_FORMAT_ARGB32, bitmap->GetWidth(),
                                                             bitmap->GetHeight(), stride);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(bitmap->GetSurface(), &sx, &sy);
  // With the same device scale on both surfaces the paint maps pixel to pixel, without resampling.
  cairo_surface_set_device_scale(out, sx, sy);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, bitmap->GetSurface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The surface writes straight into data and does not own it; flushing and destroying it here
  // completes the pixels and ends cairo's use of the buffer.
  cairo_surface_flush(out);
  cairo_surface_destroy(out);
}

// Paints the shadow's pattern through the alpha of mask into the layer's own surface, either
// beneath the existing content or in place of it. A mask smaller than the layer needs leaves the
// layer unchanged.
void IGfxCairo::ApplyShadowMask(const ILayerHandle& layer, HeapBuffer& mask, const IShadow& shadow) {
  const auto* bitmap = layer ? static_cast<const Bitmap*>(layer->GetAPIBitmap()) : nullptr;
  if (bitmap == nullptr || bitmap->GetSurface() == nullptr) return;
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (mask.GetSize() < stride * height || mask.Get() == nullptr) return;
  cairo_surface_t* maskSurface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(mask.Get()),
                                                                     CAIRO_FORMAT_ARGB32, width, height, stride);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(bitmap->GetSurface(), &sx, &sy);
  cairo_surface_set_device_scale(maskSurface, sx, sy);
  cairo_t* cr = cairo_create(bitmap->GetSurface());
  if (!shadow.mDrawForeground) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The device scale applies to this context too, so the pixel size is divided by it to cover
    // exactly the whole surface: 200 pixels at a combined scale of 2 is 100 units.
    cairo_rectangle(cr, 0, 0, width / (bitmap->GetScale() * bitmap->GetDrawScale()),
                    height / (bitmap->GetScale() * bitmap->GetDrawScale()));
    cairo_fill(cr);
  }
  const IRect& bounds = layer->Bounds();
  // The shadow's pattern is given in the graphics' coordinates, so the layer's corner is moved to
  // its place before the source is set. Cairo fixes a source to the transform in force at that
  // moment, so the later reset and offset move the mask but not the gradient.
  cairo_translate(cr, -bounds.L, -bounds.T);
  cairo_t* saved = mContext;
  // SetCairoSourcePattern works on mContext, so this context stands in for it during the call.
  mContext = cr;
  const IBlend blend(kBlendDefault, std::min(1.f, std::max(0.f, shadow.mOpacity)));
  SetCairoSourcePattern(shadow.mPattern, &blend);
  mContext = saved;
  cairo_identity_matrix(cr);
  // Has to follow SetCairoSourcePattern, which sets an operator of its own. DEST_OVER puts the
  // shadow under the layer's content; SOURCE writes it onto the surface cleared above.
  cairo_set_operator(cr, shadow.mDrawForeground ? CAIRO_OPERATOR_DEST_OVER : CAIRO_OPERATOR_SOURCE);
  cairo_translate(cr, shadow.mXOffset, shadow.mYOffset);
  cairo_mask_surface(cr, maskSurface, 0, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(maskSurface);
}

// ---- Fonts and text ----

bool IGfxCairo::LoadAPIFont(const char* fontID, PlatformFont& font) {
  if (fontID == nullptr) return false;
  ResourceCache<Font>::Accessor lock(gFontCache);
  // A font id already cached succeeds at once without touching the platform font. The scale key is
  // 1.0 here, in Add and in PrepareText, and must match for the entry to be found, since one face
  // serves every size.
  if (gFontCache.Find(fontID, 1.0)) return true;
  std::unique_ptr<IFontData> data = font.GetFontData();
  if (!data || !data->IsValid()) return false;
  const IFontInfo& info = data->GetInfo();
  const int extent = int(info.GetAscender()) - int(info.GetDescender());
  if (extent <= 0 || info.GetUnitsPerEM() == 0) return false;
  // Makes a style size span ascender to descender instead of the em. With 2048 units per em,
  // ascender 1900 and descender -500, the extent is 2400 and the multiplier about 0.853, so size
  // 24 becomes an em of 20.48 and the text is 24 high.
  const double multiplier = double(info.GetUnitsPerEM()) / double(extent);
  cairo_font_face_t* face = cairo_win32_font_face_create_for_hfont(static_cast<HFONT>(font.GetDescriptor()));
  // The entry owns the face from here on, so deleting it on failure also releases the face.
  auto* entry = new OSFont(face, multiplier);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    delete entry;
    return false;
  }
  return gFontCache.Add(entry, fontID, 1.0);
}

// Lays out glyphs from the origin and returns in x and y where that origin belongs. The caller
// frees glyphs and destroys context when it is not mContext. The face and size remain set on the
// context, and DoDrawText reads them back from there.
bool IGfxCairo::PrepareText(const ITextStyle& style, const char* text, IRect& r, double& x, double& y,
                            cairo_glyph_t*& glyphs, int& count, cairo_t*& context) {
  glyphs = nullptr;
  count = 0;
  context = mContext;
  cairo_t* temporary = nullptr;
  if (context == nullptr) {
    // Text can be measured before any window exists: an unbounded recording surface gives cairo a
    // context without pixels. The context keeps the surface alive, so the local reference is
    // dropped straight away.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    temporary = cairo_create(recording);
    cairo_surface_destroy(recording);
    context = temporary;
  }
  ResourceCache<Font>::Accessor lock(gFontCache);
  Font* font = gFontCache.Find(style.mFont, 1.0);
  if (font == nullptr) {
    // A font that never loaded measures zero and draws nothing.
    if (temporary) cairo_destroy(temporary);
    context = nullptr;
    r = IRect(r.L, r.T, r.L, r.T);
    return false;
  }
  cairo_set_font_face(context, font->GetFace());
  cairo_set_font_size(context, double(style.mSize) * font->GetMultiplier());
  cairo_font_extents_t fontExtents;
  cairo_font_extents(context, &fontExtents);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(context);
  if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text, -1, &glyphs, &count, nullptr, nullptr, nullptr) !=
      CAIRO_STATUS_SUCCESS) {
    // Text that cannot be converted counts as empty: the call still succeeds, with zero width but
    // the font's full line height.
    glyphs = nullptr;
    count = 0;
  }
  cairo_text_extents_t extents{};
  if (count > 0) cairo_glyph_extents(context, glyphs, count, &extents);
  // Measures from the origin to the right edge of the ink: a bearing of 1 and an ink width of 30
  // give 31. Trailing spaces have no ink and do not add to it.
  const double w = extents.x_bearing + extents.width;
  x = style.mAlign == kAlignNear ? r.L : style.mAlign == kAlignCenter ? (r.R + r.L) * 0.5 - w * 0.5 : r.R - w;
  // y is the baseline. In a box from 0 to 40 with ascent 15, descent 5 and height 20, top gives
  // 15, middle 20 - 5 + 10 = 25 and bottom 35; the middle case spans 10 to 30, centred in the box.
  y = style.mVAlign == kVAlignTop      ? r.T + fontExtents.ascent
      : style.mVAlign == kVAlignMiddle ? (r.B + r.T) * 0.5 - fontExtents.descent + fontExtents.height * 0.5
                                       : r.B - fontExtents.descent;
  r = IRect(float(x), float(y - fontExtents.ascent), float(x + w), float(y + fontExtents.height - fontExtents.ascent));
  if (temporary) {
    context = temporary;  // the caller destroys it
  }
  return true;
}

float IGfxCairo::DoMeasureText(const ITextStyle& style, const char* text, IRect& bounds) {
  double x = 0, y = 0;
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_t* context = nullptr;
  const bool prepared = PrepareText(style, text, bounds, x, y, glyphs, count, context);
  // Glyphs and any temporary context are released before the early return, so a missing font leaks
  // nothing.
  if (glyphs) cairo_glyph_free(glyphs);
  if (context && context != mContext) cairo_destroy(context);
  if (!prepared) return 0.f;
  if (style.mAngle != 0.f) {
    float dx = 0.f, dy = 0.f;
    // The unrotated box is copied because bounds is itself passed to the same call. The offsets
    // that come back are not used for measuring.
    const IRect target = bounds;
    TextAlignmentOffsets(style, target, bounds, dx, dy);
  }
  return bounds.R - bounds.L;
}

void IGfxCairo::DoDrawText(const ITextStyle& style, const char* text, const IRect& bounds, const IBlend* blend) {
  // This also guarantees a context, so PrepareText makes no temporary one and there is none to
  // destroy here.
  if (!CanDraw()) return;
  IRect r = bounds;
  double x = 0, y = 0;
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_t* context = nullptr;
  if (!PrepareText(style, text, r, x, y, glyphs, count, context)) return;
  // The face and font matrix are kept because a layer brings a new context without them;
  // showGlyphs sets them again on whichever context is current when it runs.
  cairo_font_face_t* face = cairo_get_font_face(mContext);
  cairo_matrix_t fontMatrix;
  cairo_get_font_matrix(mContext, &fontMatrix);
  const IColor& c = style.mFGColor;
  auto showGlyphs = [&]() {
    cairo_save(mContext);
    cairo_set_font_face(mContext, face);
    cairo_set_font_matrix(mContext, &fontMatrix);
    cairo_set_source_rgba(mContext, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0 * BlendWeight(blend));
    cairo_translate(mContext, x, y);
    cairo_show_glyphs(mContext, glyphs, count);
    cairo_restore(mContext);
  };
  const IMatrix& m = GetTransform();
  // Under plain scaling and translation the glyphs go straight to the target. Rotated or skewed
  // text is first drawn upright into a layer, and that bitmap is then drawn through the transform.
  if (style.mAngle == 0.f && m.mYX == 0.0 && m.mXY == 0.0) {
    showGlyphs();
  } else {
    // The face is only borrowed from the context, which UpdateLayer destroys when the layer
    // changes, so a reference is held until the glyphs are drawn.
    cairo_font_face_reference(face);
    PathTransformSave();
    PathTransformReset(false);
    StartLayer(nullptr, r, false);
    showGlyphs();
    ILayerHandle layer = EndLayer();
    // Brings back the caller's transform, so the layer's bitmap picks up the rotation or skew the
    // upright glyphs were drawn without.
    PathTransformRestore();
    PathTransformSave();
    if (style.mAngle != 0.f) {
      // Moving the centre to the origin, rotating and moving back turns the text about the middle
      // of its bounds, which therefore stays in place.
      PathTransformTranslate(r.MW(), r.MH());
      PathTransformRotate(style.mAngle);
      PathTransformTranslate(-r.MW(), -r.MH());
    }
    if (layer) DrawBitmap(layer->GetBitmap(), layer->Bounds(), 0, 0, blend);
    PathTransformRestore();
    cairo_font_face_destroy(face);
  }
  if (glyphs) cairo_glyph_free(glyphs);
}

}  // namespace gfx
}  // namespace plugfw
