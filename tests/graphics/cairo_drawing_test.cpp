// The cairo back end on pixels: shapes, edges, clipping, transforms, bitmap frames, layers,
// shadows, text and SVG images, read back from the window surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cairo_test_gfx.h"
#include "platform_test.h"
#ifndef _WIN32
#include "platform/win32/standin_test.h"
#endif

namespace gfxtest {
namespace {

constexpr IColor kRed{255, 255, 0, 0};

bool IsWhite(const Pixel& p) { return p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255; }
bool IsRed(const Pixel& p) { return p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0; }

// Draws once into the window surface as a frame would.
template <class Drawing>
void DrawNow(CairoTestGfx& gfx, Drawing drawing) {
  gfx.PathTransformReset(true);
  gfx.SetClipRegion(IRect(0.f, 0.f, float(gfx.Width()), float(gfx.Height())));
  drawing();
}

TEST(CairoDrawing, FilledShapesColourInsideAndLeaveOutside) {
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 100, 100, scale);
    DrawNow(gfx, [&] {
      gfx.FillRect(kRed, IRect(10.f, 10.f, 30.f, 20.f));
      gfx.FillCircle(kRed, 70.f, 50.f, 10.f);
    });
    const int s = int(scale);
    EXPECT_TRUE(IsRed(gfx.At(20 * s, 15 * s)));
    EXPECT_TRUE(IsWhite(gfx.At(31 * s, 15 * s)));
    EXPECT_TRUE(IsWhite(gfx.At(20 * s, 9 * s)));
    EXPECT_TRUE(IsRed(gfx.At(70 * s, 50 * s)));
    EXPECT_TRUE(IsRed(gfx.At(70 * s, 41 * s)));     // inside, near the top
    EXPECT_TRUE(IsWhite(gfx.At(70 * s, 38 * s)));   // outside the top
    EXPECT_TRUE(IsWhite(gfx.At(78 * s, 42 * s)));   // outside the diagonal
  }
}

TEST(CairoDrawing, EdgesFallWithinThePixelWhereTheyLie) {
  // Red over white: a pixel covered by the fraction f keeps green 255 (1 - f).
  for (float left : {10.f, 10.25f, 10.5f, 10.75f}) {
    SCOPED_TRACE(left);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 40, 20);
    DrawNow(gfx, [&] { gfx.FillRect(kRed, IRect(left, 0.f, 30.f, 20.f)); });
    const float covered = 11.f - left;
    EXPECT_NEAR(gfx.At(10, 5).g, 255.f * (1.f - covered), 2.f);
    EXPECT_TRUE(IsRed(gfx.At(11, 5)));
    EXPECT_TRUE(IsWhite(gfx.At(9, 5)));
  }
}

TEST(CairoDrawing, ATransformMovesAKnownPointWhereItMust) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  DrawNow(gfx, [&] {
    gfx.PathTransformTranslate(50.f, 50.f);
    gfx.PathTransformRotate(90.f);  // clockwise on screen: (x, y) goes to (-y, x)
    gfx.FillRect(kRed, IRect(10.f, 0.f, 14.f, 4.f));
  });
  EXPECT_TRUE(IsRed(gfx.At(47, 61)));
  EXPECT_TRUE(IsWhite(gfx.At(51, 61)));
  EXPECT_TRUE(IsWhite(gfx.At(61, 47)));
  EXPECT_TRUE(IsWhite(gfx.At(47, 56)));
  // Save and restore bring the identity back; restoring an empty stack does nothing.
  gfx.PathTransformReset(true);
  gfx.PathTransformSave();
  gfx.PathTransformScale(3.f);
  gfx.PathTransformRestore();
  gfx.PathTransformRestore();
  EXPECT_TRUE(gfx.GetTransform() == IMatrix());
}

TEST(CairoDrawing, TheClipLeavesTheOutsideUntouched) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  auto* control = new DrawingControl(IRect(20.f, 20.f, 40.f, 40.f), [](IGfx& g, const IRect&) {
    g.FillRect(kRed, IRect(0.f, 0.f, 100.f, 100.f));  // far beyond the control
  });
  gfx.AttachControl(control);
  gfx.Tick();
  EXPECT_TRUE(IsRed(gfx.At(30, 30)));
  EXPECT_TRUE(IsRed(gfx.At(19, 19)));    // the 0.75 growth, aligned outwards
  EXPECT_TRUE(IsWhite(gfx.At(18, 30)));
  EXPECT_TRUE(IsWhite(gfx.At(41, 30)));
  EXPECT_TRUE(IsWhite(gfx.At(30, 41)));
  // PathClipRegion narrows within the control clip and never leaves it.
  gfx.SetClipRegion(IRect(0.f, 0.f, 100.f, 100.f));
  DrawNow(gfx, [&] { gfx.FillRect(IColor(255, 0, 0, 255), IRect(0.f, 0.f, 100.f, 100.f)); });
  EXPECT_EQ(gfx.At(5, 5).b, 255);
}

TEST(CairoDrawing, BitmapFramesLandAtTheirPlaceAndScale) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 120, 80, 1.f, 2.f);  // screen scale 2: the 2x strips are drawn 1:1
  const IBitmap clip = gfx.LoadBitmap("led_clip.png", 11);
  ASSERT_TRUE(clip.IsValid());
  EXPECT_EQ(clip.W(), 94);
  EXPECT_EQ(clip.H(), 28 * 11);
  EXPECT_EQ(clip.FH(), 28);
  DrawNow(gfx, [&] { gfx.DrawBitmapFrame(clip, IRect(10.f, 20.f, 104.f, 48.f), 11); });
  cairo_surface_t* strip = cairo_image_surface_create_from_png(LED_CLIP_PNG);
  ASSERT_EQ(cairo_surface_status(strip), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(strip);
  const int stride = cairo_image_surface_get_stride(strip);
  int mismatches = 0;
  for (int y = 0; y < 56; ++y) {
    for (int x = 0; x < 188; ++x) {
      uint32_t v;
      std::memcpy(&v, data + (10 * 56 + y) * stride + x * 4, 4);
      const int a = int(v >> 24);
      // The frame composited over white.
      const int r = int((v >> 16) & 0xFF) + (255 - a), g = int((v >> 8) & 0xFF) + (255 - a), b = int(v & 0xFF) + (255 - a);
      const Pixel p = gfx.At(20 + x, 40 + y);
      if (std::abs(p.r - r) > 1 || std::abs(p.g - g) > 1 || std::abs(p.b - b) > 1) ++mismatches;
    }
  }
  cairo_surface_destroy(strip);
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(IsWhite(gfx.At(19, 60)));
  EXPECT_TRUE(IsWhite(gfx.At(20 + 188, 60)));
  gfx.WritePng("bitmap_frame.png");
}

// At screen scale 5 the Slope knob's strip (31 frames of 256 units) would be 39680 pixels
// tall, more than cairo holds: it is kept at the scale it was stored at and drawn scaled from
// there, cached once. A bitmap whose pixels cairo could not make draws nothing and leaves the
// context drawing what follows.
TEST(CairoDrawing, AStripTooTallForTheScreenScaleIsDrawnFromItsOwnScale) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 300, 300, 1.f, 5.f);
  const IBitmap knob = gfx.LoadBitmap("balance_gain.png", 31);
  ASSERT_TRUE(knob.IsValid());
  EXPECT_EQ(knob.W(), 256);
  EXPECT_EQ(knob.FH(), 256);
  EXPECT_EQ(knob.GetAPIBitmap()->GetScale(), 2.f);
  EXPECT_EQ(gfx.LoadBitmap("balance_gain.png", 31).GetAPIBitmap(), knob.GetAPIBitmap());
  {
    ResourceCache<APIBitmap>::Accessor lock(IGfx::BitmapCache());
    EXPECT_EQ(IGfx::BitmapCache().Find("balance_gain.png", 2.0), knob.GetAPIBitmap());
    EXPECT_EQ(IGfx::BitmapCache().Find("balance_gain.png", 5.0), nullptr);
    EXPECT_EQ(IGfx::BitmapCache().GetEntryCount(), 1);
  }
  IGfxCairo::Bitmap unmade(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40000, 4), 40000, 4, 1.f, 1.f);
  const IBitmap tooLarge(&unmade, 40000, 4, 1, false, "too large");
  DrawNow(gfx, [&] {
    gfx.DrawBitmap(tooLarge, IRect(0.f, 0.f, 300.f, 4.f), 0, 0);
    gfx.DrawBitmapFrame(knob, IRect(20.f, 20.f, 276.f, 276.f), 16);
    gfx.FillRect(kRed, IRect(0.f, 0.f, 10.f, 10.f));
  });
  gfx.WritePng("bitmap_strip_at_scale5.png");
  EXPECT_TRUE(IsRed(gfx.At(25, 25)));
  // The knob's middle frame: its dark body at the centre, its white pointer above it.
  const Pixel body = gfx.At(148 * 5, 160 * 5);
  EXPECT_LT(body.r + body.g + body.b, 3 * 96);
  const Pixel pointer = gfx.At(148 * 5, 100 * 5);
  EXPECT_GT(pointer.r + pointer.g + pointer.b, 3 * 200);
  EXPECT_TRUE(IsWhite(gfx.At(10 * 5, 150 * 5)));
}

// An opaque bitmap drawn scaled covers its rectangle up to the last device pixel: what lay
// under it does not show through at its edges, so drawing it again over itself (every repaint
// of a window does) changes nothing.
TEST(CairoDrawing, AScaledOpaqueBitmapCoversItsEdgesAndRepaintsTheSame) {
  struct Scales {
    float draw, screen;
  };
  for (const Scales scales : {Scales{2.f, 1.f}, Scales{1.5f, 1.f}, Scales{1.5f, 2.f}, Scales{1.f, 2.f}}) {
    SCOPED_TRACE(testing::Message() << "draw " << scales.draw << ", screen " << scales.screen);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 420, 400, scales.draw, scales.screen);
    const IBitmap background = gfx.LoadBitmap("background.png", 1);
    ASSERT_TRUE(background.IsValid());
    const IRect all(0.f, 0.f, 420.f, 400.f);
    DrawNow(gfx, [&] { gfx.DrawBitmap(background, all, 0, 0); });
    const int w = int(std::lround(420.f * scales.draw * scales.screen));
    const int h = int(std::lround(400.f * scales.draw * scales.screen));
    const PixelSnapshot once = gfx.Snapshot();
    // The artwork's edges are its dark ground colour, far from the white below it.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w / 2, 0}, std::pair{0, h / 2}, std::pair{w - 1, h - 1}}) {
      const Pixel p = once.At(x, y);
      EXPECT_LT(p.r + p.g + p.b, 3 * 48) << "at " << x << "," << y;
    }
    DrawNow(gfx, [&] { gfx.DrawBitmap(background, all, 0, 0); });
    const PixelSnapshot again = gfx.Snapshot();
    int changed = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Pixel a = once.At(x, y), b = again.At(x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++changed;
      }
    }
    EXPECT_EQ(changed, 0);
  }
}

// A control that draws through a cached layer and counts how often the layer is made.
class LayeredControl : public IControl {
 public:
  explicit LayeredControl(const IRect& bounds) : IControl(bounds) {}
  void Draw(IGfx& g) override {
    if (!g.CheckLayer(mLayer)) {
      g.StartLayer(this, GetRECT());
      g.FillRect(kRed, GetRECT());
      mLayer = g.EndLayer();
      ++builds;
    }
    g.DrawLayer(mLayer);
  }
  int builds = 0;

 private:
  ILayerHandle mLayer;
};

TEST(CairoLayers, ALayerIsRedrawnOnlyWhenInvalidated) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  auto* control = new LayeredControl(IRect(10.f, 10.f, 30.f, 30.f));
  gfx.AttachControl(control);
  gfx.Tick();
  EXPECT_EQ(control->builds, 1);
  EXPECT_TRUE(IsRed(gfx.At(20, 20)));
  control->SetDirty(false);
  gfx.Tick();
  EXPECT_EQ(control->builds, 1);  // drawn again from the layer
  EXPECT_TRUE(IsRed(gfx.At(20, 20)));
  gfx.SetControlRect(0, IRect(50.f, 50.f, 70.f, 70.f));
  gfx.Tick();
  EXPECT_EQ(control->builds, 2);  // moved
  EXPECT_TRUE(IsRed(gfx.At(60, 60)));
  gfx.SetScreenScale(2.f);
  gfx.OpenSurface();
  gfx.Tick();
  EXPECT_EQ(control->builds, 3);  // another scale
  EXPECT_TRUE(IsRed(gfx.At(120, 120)));
}

TEST(CairoLayers, LayerRectanglesAlignToDevicePixels) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100, 1.5f);
  gfx.StartLayer(nullptr, IRect(0.3f, 0.3f, 10.3f, 10.3f));
  ILayerHandle layer = gfx.EndLayer();
  ASSERT_TRUE(layer);
  EXPECT_FLOAT_EQ(layer->Bounds().L, 0.f);
  EXPECT_NEAR(layer->Bounds().R, 10.6667f, 1e-3);
  EXPECT_EQ(layer->GetAPIBitmap()->GetWidth(), 17);
  EXPECT_EQ(layer->GetAPIBitmap()->GetHeight(), 17);
  EXPECT_FALSE(gfx.EndLayer());  // an empty stack gives nothing
}

// Alpha of the shadow along the row through the square's middle.
std::vector<int> ShadowRow(float blur, float offset, float scale) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 60, scale);
  gfx.StartLayer(nullptr, IRect(0.f, 0.f, 100.f, 60.f));
  gfx.FillRect(kRed, IRect(30.f, 20.f, 50.f, 40.f));
  ILayerHandle layer = gfx.EndLayer();
  IShadow shadow;
  shadow.mBlurSize = blur;
  shadow.mXOffset = offset;
  shadow.mDrawForeground = false;
  gfx.ApplyLayerDropShadow(layer, shadow);
  plugfw::HeapBuffer pixels;
  gfx.GetLayerBitmapData(layer, pixels);
  const int width = layer->GetAPIBitmap()->GetWidth();
  const int row = int(30 * scale);
  std::vector<int> alpha;
  for (int x = 0; x < width; ++x) alpha.push_back(static_cast<const uint8_t*>(pixels.Get())[(row * width + x) * 4 + 3]);
  return alpha;
}

TEST(CairoLayers, TheShadowKeepsItsBlurExtentAndOffset) {
  struct Case {
    float blur, offset, scale;
  };
  for (const Case& c : {Case{0.f, 0.f, 1.f}, Case{2.f, 0.f, 1.f}, Case{2.f, 5.f, 1.f}, Case{2.f, 3.f, 2.f}}) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " offset " << c.offset << " scale " << c.scale);
    const std::vector<int> alpha = ShadowRow(c.blur, c.offset, c.scale);
    const float size = std::max(1.f, c.blur * c.scale + 1.f);
    const int reach = int(std::ceil(size)) - 1;  // pixels the blur spreads beyond an edge
    const int left = int((30.f + c.offset) * c.scale), right = int((50.f + c.offset) * c.scale);
    EXPECT_EQ(alpha[size_t((left + right) / 2)], 255);
    EXPECT_EQ(alpha[size_t(left - reach - 1)], 0);
    EXPECT_EQ(alpha[size_t(right + reach)], 0);
    if (reach > 0) {
      EXPECT_GT(alpha[size_t(left - 1)], 0);
      EXPECT_LT(alpha[size_t(left - 1)], 255);
      EXPECT_LT(alpha[size_t(left)], 255);
    } else {
      EXPECT_EQ(alpha[size_t(left - 1)], 0);
      EXPECT_EQ(alpha[size_t(left)], 255);
    }
  }
}

TEST(CairoText, MeasuredBoundsFollowTheFontMetrics) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 200, 60);
  ASSERT_TRUE(gfx.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  ITextStyle style(20.f, ColorBlack, "Roboto-Regular", kAlignNear, kVAlignTop, 0.f, ColorWhite, ColorBlack);
  IRect one(10.f, 10.f, 190.f, 50.f), two = one;
  const float w1 = gfx.MeasureText(style, "M", one);
  const float w2 = gfx.MeasureText(style, "MM", two);
  EXPECT_GT(w1, 10.f);
  EXPECT_GT(w2, 1.8f * w1);  // one more advance of "M"
  EXPECT_LT(w2, 2.2f * w1);
#ifdef _WIN32
  // GDI's font engine takes the font's Windows metrics, which are taller than its typographic ones.
  EXPECT_GE(one.H(), 20.f);
#else
  // Roboto: hhea ascender 1900, descender -500, no line gap: the box is exactly the style size tall.
  EXPECT_NEAR(one.H(), 20.f, 0.01f);
#endif
  EXPECT_NEAR(one.T, 10.f, 0.01f);
  DrawNow(gfx, [&] { gfx.DrawText(style, "MM", IRect(10.f, 10.f, 190.f, 50.f)); });
  gfx.WritePng("text.png");
  int inkInside = 0, inkOutside = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (gfx.At(x, y).r > 250) continue;
      const bool inside = x >= int(two.L) - 1 && x <= int(two.R) + 1 && y >= int(two.T) - 1 && y <= int(two.B) + 1;
      (inside ? inkInside : inkOutside)++;
    }
  }
  EXPECT_GT(inkInside, 50);
  EXPECT_EQ(inkOutside, 0);
}

TEST(CairoText, AFontThatNeverLoadedMeasuresZeroAndDrawsNothing) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 40);
  ITextStyle style(14.f, ColorBlack, "Never Loaded", kAlignCenter, kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
  IRect bounds(0.f, 0.f, 100.f, 40.f);
  EXPECT_EQ(gfx.MeasureText(style, "text", bounds), 0.f);
  DrawNow(gfx, [&] { gfx.DrawText(style, "text", IRect(0.f, 0.f, 100.f, 40.f)); });
  for (int x = 0; x < 100; ++x) EXPECT_TRUE(IsWhite(gfx.At(x, 20)));
  EXPECT_FALSE(gfx.LoadFont("Missing", "nosuchfont.ttf"));
}

TEST(CairoSVG, AnImageIsFittedIntoItsRectangle) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 60);
  const ISVG svg = gfx.LoadSVG("icon.svg");
  ASSERT_TRUE(svg.IsValid());
  EXPECT_FLOAT_EQ(svg.W(), 20.f);
  DrawNow(gfx, [&] { gfx.DrawSVG(svg, IRect(10.f, 10.f, 90.f, 50.f)); });  // scale min(80/20, 40/10) = 4
  EXPECT_TRUE(IsRed(gfx.At(20, 20)));
  const Pixel blue = gfx.At(70, 30);
  EXPECT_EQ(blue.b, 255);
  EXPECT_EQ(blue.r, 0);
  EXPECT_TRUE(IsWhite(gfx.At(20, 52)));
  gfx.WritePng("svg.png");
}

TEST(CairoBackend, BitmapFormatsAndPixelReads) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 20, 20);
  EXPECT_TRUE(gfx.IsBitmapFormatSupported("PNG"));
  EXPECT_TRUE(gfx.IsBitmapFormatSupported("png"));
  EXPECT_FALSE(gfx.IsBitmapFormatSupported("jpg"));
  EXPECT_FALSE(gfx.IsBitmapFormatSupported(nullptr));
  EXPECT_STREQ(gfx.GetDrawingBackendName(), "CAIRO");
  DrawNow(gfx, [&] { gfx.FillRect(kRed, IRect(0.f, 0.f, 20.f, 20.f)); });
  const IColor c = gfx.GetPixelColor(5, 5);
  EXPECT_EQ(c, IColor(255, 255, 0, 0));
}

TEST(CairoBackend, AFrameCopiesTheWholeWindowSurface) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 420, 400, 1.5f, 2.f);
  gfx.AttachControl(new DrawingControl(IRect(10.f, 10.f, 20.f, 20.f), nullptr));
  gfx.Tick();
  EXPECT_EQ(gfx.frames, 1);
  EXPECT_EQ(gfx.presentedWidth, 1260);
  EXPECT_EQ(gfx.presentedHeight, 1200);
  // The presented context holds the whole surface, which starts opaque white.
  const HDC presented = static_cast<HDC>(gfx.presentedContext);
#ifdef _WIN32
  BITMAP bitmap{};
  ASSERT_NE(GetObjectW(GetCurrentObject(presented, OBJ_BITMAP), sizeof(bitmap), &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, 1260);
  EXPECT_EQ(bitmap.bmHeight, 1200);
  EXPECT_EQ(GetPixel(presented, 0, 0), RGB(255, 255, 255));
#else
  standin::BitmapPixels pixels{};
  ASSERT_TRUE(standin::ContextBitmap(presented, &pixels));
  EXPECT_EQ(pixels.width, 1260);
  EXPECT_EQ(pixels.pixels[0], 0xFFFFFFFFu);
#endif
}

}  // namespace
}  // namespace gfxtest

#include "test_scene.h"

namespace gfxtest {
namespace {

TEST(CairoScene, TheEditorSizedSceneDrawsAtBothScales) {
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 420, 400, scale);
    BuildScene(gfx);
    gfx.Tick();
    gfx.WritePng(scale == 1.f ? "scene_1x.png" : "scene_2x.png");
    const int s = int(scale);
    // The header band of the background, the lit lamp, and the shadow below the panel.
    const Pixel header = gfx.At(200 * s, 5 * s);
    EXPECT_LT(header.r, 40);
    const Pixel lamp = gfx.At(50 * s, 153 * s);
    EXPECT_GT(lamp.g, lamp.r + 60);
    const Pixel underPanel = gfx.At(210 * s, 325 * s);
    const Pixel besidePanel = gfx.At(140 * s, 325 * s);
    EXPECT_LT(underPanel.r + underPanel.g + underPanel.b, besidePanel.r + besidePanel.g + besidePanel.b);
  }
}

}  // namespace
}  // namespace gfxtest
