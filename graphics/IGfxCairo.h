// The cairo drawing back end: draws into the window's surface, or into a layer's image
// surface while a layer is active, and copies the window surface to the window each frame.
#pragma once

#include <cairo.h>

#include "graphics/IGfx.h"
#include "graphics/IGfxFonts.h"

namespace plugfw {
namespace gfx {

class IGfxCairo : public IGfx {
 public:
  // A back-end bitmap over a cairo surface, destroyed with it.
  class Bitmap : public APIBitmap {
   public:
    Bitmap(cairo_surface_t* surface, int width, int height, float scale, float drawScale)
        : APIBitmap(surface, width, height, scale, drawScale) {}
    ~Bitmap() override { cairo_surface_destroy(GetSurface()); }
    cairo_surface_t* GetSurface() const { return static_cast<cairo_surface_t*>(GetBitmap()); }
  };

  // A cairo font face and the size multiplier that turns style sizes into cairo sizes.
  class Font {
   public:
    Font(cairo_font_face_t* face, double multiplier) : mFace(face), mMultiplier(multiplier) {}
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font() { cairo_font_face_destroy(mFace); }
    cairo_font_face_t* GetFace() const { return mFace; }
    double GetMultiplier() const { return mMultiplier; }

   private:
    cairo_font_face_t* mFace;
    double mMultiplier;
  };
  // A face made from a platform font: the entries of the cairo font cache.
  class OSFont : public Font {
   public:
    using Font::Font;
  };

  IGfxCairo(IGEditorDelegate& delegate, int width, int height, int fps = kDefaultFPS, float scale = 1.f);
  ~IGfxCairo() override;

  void EndFrame() override;
  void DrawBitmap(const IBitmap& bitmap, const IRect& dest, int srcX, int srcY, const IBlend* blend = nullptr) override;
  IColor GetPixelColor(int x, int y) override;
  void* GetDrawContext() override { return mContext; }
  const char* GetDrawingBackendName() override { return "CAIRO"; }
  bool IsBitmapFormatSupported(const char* extension) const override;
  void GetLayerBitmapData(const ILayerHandle& layer, HeapBuffer& data) override;
  void ApplyShadowMask(const ILayerHandle& layer, HeapBuffer& mask, const IShadow& shadow) override;
  void ApplyLayerEffect() override {}
  void UpdateLayer() override;
  void PathClear() override;
  void PathClose() override;
  void PathArc(float cx, float cy, float r, float a1, float a2, int winding = 0) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override;
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* blend = nullptr) override;
  void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(),
                const IBlend* blend = nullptr) override;
  void SetTransform(const IMatrix& matrix) override;
  void SetClipRegion(const IRect& rect) override;
  void SetPlatformContext(void* context) override;
  void DrawResize() override;
  APIBitmap* LoadAPIBitmapFromData(const char*, const uint8_t*, int, int) override { return nullptr; }
  APIBitmap* LoadAPIBitmap(const char* location, int scale, ResourceLocation kind, const char* ext) override;
  APIBitmap* CreateAPIBitmap(int width, int height, float screenScale, float drawScale, bool cacheable) override;
  bool LoadAPIFont(const char* fontID, PlatformFont& font) override;
  int AlphaChannelIndex() const override { return 3; }
  bool FlipsBitmapRows() const override { return false; }
  float DoMeasureText(const ITextStyle& style, const char* text, IRect& bounds) override;
  void DoDrawText(const ITextStyle& style, const char* text, const IRect& bounds, const IBlend* blend) override;

  static cairo_operator_t BlendToOperator(const IBlend* blend);
  void SetCairoSourcePattern(const IPattern& pattern, const IBlend* blend);
  // The colour as the source, its alpha times the blend's weight (the blend mode is not
  // applied); nothing without a drawing context.
  void SetCairoSourceColor(const IColor& color, const IBlend* blend);
  // Draws into the surface in place of the window surface (null: no target). The graphics
  // keeps a reference of its own, given back when the surface is replaced or the window
  // surface goes.
  void SetSurface(cairo_surface_t* surface);
  // The process's cache of cairo faces by font id.
  static ResourceCache<Font>& FontCache();
  cairo_surface_t* GetWindowSurface() const { return mSurface; }

 protected:
  // Copies the finished frame from the surface's device context to the window (the window
  // layer paints; without a window nothing is copied).
  virtual void PresentFrame(void* surfaceContext, int width, int height) {
    static_cast<void>(surfaceContext), static_cast<void>(width), static_cast<void>(height);
  }

 private:
  // Glyphs of a text placed for the style in the rectangle (which becomes the text's bounds);
  // false (nothing to draw, width 0) when the style's font is not loaded.
  bool PrepareText(const ITextStyle& style, const char* text, IRect& r, double& x, double& y,
                   cairo_glyph_t*& glyphs, int& count, cairo_t*& context);
  int WindowPixelWidth() const;
  int WindowPixelHeight() const;
  // A context to draw into under a transform that leaves shapes an area.
  bool CanDraw() const { return mContext != nullptr && !mTransformSingular; }
  // True (the path dropped unless preserved) while the transform is singular.
  bool DropsDrawing(bool preservePath);

  cairo_t* mContext = nullptr;
  cairo_surface_t* mSurface = nullptr;
  // The drawing transform maps everything onto a line or a point (or is not finite): cairo
  // keeps the last usable one, and nothing is drawn until a usable one is set.
  bool mTransformSingular = false;
};

}  // namespace gfx
}  // namespace plugfw
