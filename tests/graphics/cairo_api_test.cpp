// The cairo back end's own operations and the drawing rules on pixels: the source colour,
// drawing into a surface of one's own, the context hooks, the gradient's 16 stops, sources,
// dashes and transforms cairo would refuse, rounded rectangles with square corners, grids
// and bitmap text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "cairo_test_gfx.h"

namespace gfxtest {
namespace {

constexpr IColor kRed{255, 255, 0, 0};
constexpr IColor kBlue{255, 0, 0, 255};

bool IsWhite(const Pixel& p) { return p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255; }
bool IsRed(const Pixel& p) { return p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0; }
bool IsBlue(const Pixel& p) { return p.a == 255 && p.r == 0 && p.g == 0 && p.b == 255; }

template <class Drawing>
void DrawNow(CairoTestGfx& gfx, Drawing drawing) {
  gfx.PathTransformReset(true);
  gfx.SetClipRegion(IRect(0.f, 0.f, float(gfx.Width()), float(gfx.Height())));
  drawing();
}

// ---- The source colour ----

TEST(CairoSourceColor, ColourTimesTheBlendWeightOverWhite) {
  struct Case {
    const char* what;
    IColor color;
    IBlend blend;
    bool noBlend;
    Pixel expected;  // over opaque white
    int tolerance;
  };
  const Case cases[] = {
      {"opaque red, no blend", kRed, IBlend(), true, {255, 255, 0, 0}, 0},
      {"opaque red at weight 1", kRed, IBlend(kBlendDefault, 1.f), false, {255, 255, 0, 0}, 0},
      {"half-transparent red", IColor(128, 255, 0, 0), IBlend(), true, {255, 255, 127, 127}, 1},
      {"opaque blue at weight 0.5", IColor(255, 0, 0, 255), IBlend(kBlendDefault, 0.5f), false,
       {255, 127, 127, 255}, 1},
      {"weight 0 leaves the white", kRed, IBlend(kBlendDefault, 0.f), false, {255, 255, 255, 255}, 0},
      {"channels beyond 0..255 are held there", IColor(400, 300, -20, 0), IBlend(), true, {255, 255, 0, 0}, 0},
      // Only the weight is taken from the blend: the colour goes over, whatever the mode.
      {"the blend mode is not applied", kRed, IBlend(kBlendDestOut, 1.f), false, {255, 255, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 20, 20);
    auto* cr = static_cast<cairo_t*>(gfx.GetDrawContext());
    ASSERT_NE(cr, nullptr);
    gfx.SetCairoSourceColor(c.color, c.noBlend ? nullptr : &c.blend);
    cairo_rectangle(cr, 5, 5, 10, 10);
    cairo_fill(cr);
    const Pixel p = gfx.At(10, 10);
    EXPECT_NEAR(p.a, c.expected.a, c.tolerance);
    EXPECT_NEAR(p.r, c.expected.r, c.tolerance);
    EXPECT_NEAR(p.g, c.expected.g, c.tolerance);
    EXPECT_NEAR(p.b, c.expected.b, c.tolerance);
    EXPECT_TRUE(IsWhite(gfx.At(2, 2)));
  }
}

TEST(CairoSourceColor, WithoutAContextNothingHappens) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 20, 20);
  gfx.SetPlatformContext(nullptr);
  ASSERT_EQ(gfx.GetDrawContext(), nullptr);
  gfx.SetCairoSourceColor(kRed, nullptr);
  gfx.OpenSurface();
  EXPECT_TRUE(IsWhite(gfx.At(10, 10)));
}

// ---- A surface of one's own ----

Pixel ImagePixel(cairo_surface_t* image, int x, int y) {
  cairo_surface_flush(image);
  uint32_t v = 0;
  std::memcpy(&v, cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + x * 4, 4);
  return Pixel{int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

TEST(CairoSurface, DrawingGoesToTheSurfaceGiven) {
  TestDelegate delegate;
  cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  {
    CairoTestGfx gfx(delegate, 40, 30);
    gfx.SetSurface(own);
    ASSERT_NE(gfx.GetDrawContext(), nullptr);
    EXPECT_EQ(gfx.GetWindowSurface(), own);
    DrawNow(gfx, [&] { gfx.FillRect(kRed, IRect(10.f, 10.f, 20.f, 20.f)); });
    EXPECT_TRUE(IsRed(ImagePixel(own, 15, 15)));
    EXPECT_EQ(ImagePixel(own, 5, 5).a, 0) << "the surface starts clear and stays so outside";
    const IColor read = gfx.GetPixelColor(15, 15);
    EXPECT_EQ(read, kRed) << "pixels are read from it too";
    // Without a surface there is no target, and drawing does nothing.
    gfx.SetSurface(nullptr);
    EXPECT_EQ(gfx.GetDrawContext(), nullptr);
    gfx.FillRect(IColor(255, 0, 0, 255), IRect(0.f, 0.f, 40.f, 30.f));
    EXPECT_TRUE(IsRed(ImagePixel(own, 15, 15)));
    // Set again, the graphics goes away holding it.
    gfx.SetSurface(own);
    DrawNow(gfx, [&] { gfx.FillRect(IColor(255, 0, 0, 255), IRect(0.f, 0.f, 5.f, 5.f)); });
  }
  // The graphics gave its reference back and left ours alone.
  EXPECT_EQ(cairo_surface_status(own), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_surface_get_reference_count(own), 1u);
  EXPECT_TRUE(IsBlue(ImagePixel(own, 2, 2)));
  EXPECT_TRUE(IsRed(ImagePixel(own, 15, 15)));
  cairo_surface_destroy(own);
}

TEST(CairoSurface, ClosingTheWindowLetsTheSurfaceGo) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 40, 30);
  cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  gfx.SetSurface(own);
  EXPECT_GT(cairo_surface_get_reference_count(own), 1u);  // the graphics and its context hold it
  gfx.SetPlatformContext(nullptr);
  EXPECT_EQ(cairo_surface_get_reference_count(own), 1u);
  EXPECT_EQ(gfx.GetDrawContext(), nullptr);
  cairo_surface_destroy(own);
}

// ---- The context hooks ----

TEST(CairoContextHooks, ChangeNothing) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 20, 20);
  DrawNow(gfx, [&] { gfx.FillRect(kRed, IRect(0.f, 0.f, 10.f, 10.f)); });
  void* platformContext = gfx.GetPlatformContext();
  void* drawContext = gfx.GetDrawContext();
  IGfx& base = gfx;
  base.PlatformContextHook(nullptr);
  base.PlatformContextHook(platformContext);
  base.ActivateContext();
  base.DeactivateContext();
  EXPECT_EQ(gfx.GetPlatformContext(), platformContext);
  EXPECT_EQ(gfx.GetDrawContext(), drawContext);
  EXPECT_TRUE(IsRed(gfx.At(5, 5)));
  EXPECT_TRUE(IsWhite(gfx.At(15, 15)));
}

// ---- Gradients keep 16 stops ----

// A gradient of 20 stops across 100 units: the first 16 red (offsets 0 to 0.75), the last
// four blue (0.8 to 0.95). Padded beyond its last stop, it shows the colour of the last stop
// kept.
std::string TwentyStopGradientSvg() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='20'><defs>"
      "<linearGradient id='g' x1='0' y1='0' x2='100' y2='0' gradientUnits='userSpaceOnUse'>";
  char stop[96];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(stop, sizeof(stop), "<stop offset='%g' stop-color='%s'/>", 0.05 * i, i < 16 ? "#ff0000" : "#0000ff");
    svg += stop;
  }
  svg += "</linearGradient></defs><rect x='0' y='0' width='100' height='20' fill='url(#g)'/></svg>";
  return svg;
}

TEST(CairoGradient, TwentyStopsKeepTheFirstSixteen) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 40);
  const std::string text = TwentyStopGradientSvg();
  const ISVG svg = gfx.LoadSVGFromData("twenty-stops.svg", text.data(), int(text.size()));
  ASSERT_TRUE(svg.IsValid());
  ASSERT_EQ(svg.mImage->shapes.size(), 1u);
  const IPattern pattern = IGfx::PatternFromSVGPaint(svg.mImage->shapes[0].fill, 1.f);
  EXPECT_EQ(pattern.mType, kLinearPattern);
  ASSERT_EQ(pattern.mNStops, IPattern::kMaxStops);
  for (int i = 0; i < IPattern::kMaxStops; ++i) {
    EXPECT_EQ(pattern.mStops[i].color, kRed) << i;
    EXPECT_NEAR(pattern.mStops[i].offset, 0.05f * float(i), 1e-6f) << i;
  }
  DrawNow(gfx, [&] { gfx.DrawSVG(svg, IRect(0.f, 0.f, 100.f, 20.f)); });
  // A pattern that claims more stops than it holds draws its 16 the same way.
  IPattern claimed = pattern;
  claimed.mNStops = 20;
  DrawNow(gfx, [&] { gfx.PatternFillRect(claimed, IRect(0.f, 20.f, 100.f, 40.f)); });
  gfx.WritePng("gradient_twenty_stops.png");
  for (int y : {10, 30}) {
    for (int x : {2, 50, 85, 97}) EXPECT_TRUE(IsRed(gfx.At(x, y))) << x << "," << y;
  }
}

// ---- What cairo cannot draw leaves the rest of the frame drawn ----

// A source, a dash or a drawing transform that cairo would refuse puts its context into an
// error state in which nothing more is drawn, in this frame or any later one. The back end
// paints such a gradient with its last stop (or its only colour), strokes such dashes solid
// and draws nothing while the transform flattens everything.
TEST(CairoGuards, WhatCairoWouldRefuseLeavesTheRestOfTheFrameDrawn) {
  const auto gradient = [](EPatternType type, int nStops, const IMatrix& transform) {
    IPattern pattern(type);
    pattern.mStops[0] = IColorStop{kRed, 0.f};
    pattern.mStops[1] = IColorStop{kBlue, 1.f};
    pattern.mNStops = nStops;
    pattern.mTransform = transform;
    return pattern;
  };
  const auto dashes = [](std::initializer_list<float> values, int count, float offset) {
    IStrokeOptions options;
    int i = 0;
    for (float v : values) options.mDashArray[i++] = v;
    options.mDashCount = count;
    options.mDashOffset = offset;
    return options;
  };
  const float nan = std::nanf("");
  const float inf = HUGE_VALF;
  const IMatrix identity;
  using Draw = std::function<void(IGfx&, const IRect&)>;
  const auto fill = [](const IPattern& pattern) -> Draw {
    return [pattern](IGfx& g, const IRect& r) {
      g.PathRect(r);
      g.PathFill(pattern);
    };
  };
  // A 6-unit line across the middle of the rectangle.
  const auto stroke = [](const IStrokeOptions& options) -> Draw {
    return [options](IGfx& g, const IRect& r) {
      g.PathMoveTo(r.L, r.MH());
      g.PathLineTo(r.R, r.MH());
      g.PathStroke(IPattern(kBlue), 6.f, options);
    };
  };
  // A transform that flattens everything, and, when `undone`, put back before a blue fill.
  const auto flattened = [](float sx, float sy, bool undone) -> Draw {
    return [=](IGfx& g, const IRect& r) {
      g.PathTransformSave();
      g.PathTransformScale(sx, sy);
      g.FillRect(kRed, r);
      g.PathRect(r);
      g.PathStroke(IPattern(kRed), 2.f);
      g.FillCircle(kRed, r.MW(), r.MH(), 5.f);
      if (undone) g.PathTransformRestore();
      g.FillRect(kBlue, r);
    };
  };
  enum Look { kAnyLook, kSolidBlue, kSolidLine, kDashedLine, kNothing };
  struct Case {
    const char* what;
    Draw draw;
    Look look;  // of the refused drawing, at the rectangle's middle row
  };
  const Case cases[] = {
      {"linear gradient without stops", fill(gradient(kLinearPattern, 0, identity)), kAnyLook},
      {"radial gradient without stops", fill(gradient(kRadialPattern, 0, identity)), kAnyLook},
      {"gradient counting -3 stops", fill(gradient(kLinearPattern, -3, identity)), kAnyLook},
      {"gradient with a singular matrix", fill(gradient(kLinearPattern, 2, IMatrix(0, 0, 0, 0, 0, 0))), kSolidBlue},
      {"gradient with a flattening matrix", fill(gradient(kRadialPattern, 2, IMatrix(1, 2, 2, 4, 0, 0))), kSolidBlue},
      {"gradient with NaN in its matrix", fill(gradient(kLinearPattern, 2, IMatrix(nan, 0, 0, 1, 0, 0))), kSolidBlue},
      {"gradient with an infinite matrix", fill(gradient(kLinearPattern, 2, IMatrix(1, 0, 0, 1, inf, 0))), kSolidBlue},
      {"dashes all zero", stroke(dashes({0.f, 0.f}, 2, 0.f)), kSolidLine},
      {"a negative dash", stroke(dashes({4.f, -1.f}, 2, 0.f)), kSolidLine},
      {"a NaN dash", stroke(dashes({4.f, nan}, 2, 0.f)), kSolidLine},
      {"an infinite dash", stroke(dashes({inf, 4.f}, 2, 0.f)), kAnyLook},
      {"a NaN dash offset", stroke(dashes({4.f, 4.f}, 2, nan)), kAnyLook},
      {"no dash counted", stroke(dashes({4.f, 4.f}, 0, 0.f)), kSolidLine},
      {"a negative dash count", stroke(dashes({4.f, 4.f}, -2, 0.f)), kSolidLine},
      {"more dashes counted than held", stroke(dashes({4.f, 4.f, 4.f, 4.f, 4.f, 4.f, 4.f, 4.f}, 1000, 0.f)),
       kDashedLine},
      {"usable dashes, for comparison", stroke(dashes({4.f, 4.f}, 2, 0.f)), kDashedLine},
      {"a transform of width 0", flattened(0.f, 1.f, false), kNothing},
      {"a transform of no size", flattened(0.f, 0.f, false), kNothing},
      {"a transform of NaN height", flattened(1.f, nan, false), kNothing},
      {"a transform of infinite width", flattened(inf, 1.f, false), kNothing},
      {"a transform of width 0, undone", flattened(0.f, 1.f, true), kSolidBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 100, 50);
    auto* refused = new DrawingControl(IRect(10.f, 10.f, 40.f, 40.f), c.draw);
    auto* later = new DrawingControl(IRect(60.f, 10.f, 90.f, 40.f),
                                     [](IGfx& g, const IRect& r) { g.FillRect(kRed, r); });
    gfx.AttachControl(refused);
    gfx.AttachControl(later);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      if (frame > 0) {
        gfx.OpenSurface();  // white again: the second frame must draw everything anew
        gfx.SetAllControlsDirty();
      }
      gfx.Tick();
      EXPECT_EQ(later->draws, frame + 1);
      auto* cr = static_cast<cairo_t*>(gfx.GetDrawContext());
      ASSERT_NE(cr, nullptr);
      EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_status(cr));
      EXPECT_TRUE(IsRed(gfx.At(75, 25)));
      EXPECT_TRUE(IsRed(gfx.At(61, 11)));
      EXPECT_TRUE(IsWhite(gfx.At(50, 25)));
    }
    std::string name = std::string("guard_") + c.what + ".png";
    for (char& ch : name) ch = ch == ' ' || ch == ',' ? '_' : ch;
    gfx.WritePng(name);
    int blue = 0;
    for (int x = 11; x < 39; ++x) blue += IsBlue(gfx.At(x, 25)) ? 1 : 0;
    switch (c.look) {
      case kAnyLook: break;
      case kSolidBlue:
        EXPECT_TRUE(IsBlue(gfx.At(12, 12)));
        EXPECT_TRUE(IsBlue(gfx.At(38, 38)));
        EXPECT_EQ(blue, 28);
        break;
      case kSolidLine:
        EXPECT_EQ(blue, 28);
        EXPECT_TRUE(IsWhite(gfx.At(25, 15)));
        break;
      case kDashedLine:
        EXPECT_GE(blue, 10);
        EXPECT_LE(blue, 18);
        break;
      case kNothing:
        for (int x = 10; x < 40; x += 3) {
          for (int y = 10; y < 40; y += 3) EXPECT_TRUE(IsWhite(gfx.At(x, y))) << x << "," << y;
        }
        break;
    }
  }
}

// ---- Rounded rectangles, grids and bitmap text on pixels ----

TEST(CairoRoundRect, NegativeRadiiGiveSquareCornersInsideTheRectangle) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 120, 50);
  DrawNow(gfx, [&] {
    gfx.FillRoundRectCorners(kRed, IRect(10.f, 10.f, 50.f, 40.f), 8.f, -8.f, 8.f, 0.f);
    gfx.FillRoundRectCorners(kRed, IRect(70.f, 10.f, 110.f, 40.f), -3.f, -3.f, -3.f, -3.f);
  });
  gfx.WritePng("round_rect_negative_radii.png");
  struct Probe {
    const char* what;
    int x, y;
    bool red;
  };
  const Probe probes[] = {
      {"square top-right corner", 49, 10, true},      {"square bottom-left corner", 10, 39, true},
      {"rounded top-left corner cut", 10, 10, false}, {"rounded bottom-right corner cut", 49, 39, false},
      {"nothing above the rectangle", 52, 8, false},  {"nothing right of it", 52, 20, false},
      {"nothing above the top edge", 30, 8, false},   {"all negative: a full rectangle", 70, 10, true},
      {"its far corner", 109, 39, true},              {"nothing outside it", 111, 9, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(IsRed(gfx.At(p.x, p.y)), p.red) << p.what;
    if (!p.red) {
      EXPECT_TRUE(IsWhite(gfx.At(p.x, p.y))) << p.what;
    }
  }
}

TEST(CairoGrid, StepOneDrawsNoLines) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 40);
  DrawNow(gfx, [&] {
    gfx.DrawGrid(kRed, IRect(0.f, 0.f, 40.f, 40.f), 1.f, 1.f, nullptr, 2.f);
    gfx.DrawGrid(kRed, IRect(50.f, 0.f, 90.f, 40.f), 10.f, 20.f, nullptr, 2.f);
  });
  gfx.WritePng("grid_steps.png");
  int redOfStepOne = 0;
  const PixelSnapshot pixels = gfx.Snapshot();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 45; ++x) redOfStepOne += pixels.At(x, y).g < 250 ? 1 : 0;
  }
  EXPECT_EQ(redOfStepOne, 0);
  // Step 10 across and 20 down: columns at 60, 70, 80 and the row at 20.
  for (int x : {60, 70, 80}) EXPECT_TRUE(IsRed(pixels.At(x, 5))) << x;
  EXPECT_TRUE(IsRed(pixels.At(55, 20)));
  EXPECT_TRUE(IsWhite(pixels.At(65, 5)));
  EXPECT_TRUE(IsWhite(pixels.At(89, 5))) << "no line on the right edge";
}

// A bitmap font of four 6 x 12 frames stacked: clear, red, green, blue; so ' ' shows nothing,
// '!' red, '"' green and '#' blue.
class ColourFont {
 public:
  explicit ColourFont(IGfx& gfx) {
    mBitmap.reset(gfx.CreateAPIBitmap(6, 48, 1.f, 1.f, false));
    auto* surface = static_cast<cairo_surface_t*>(mBitmap->GetBitmap());
    cairo_t* cr = cairo_create(surface);
    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
      cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
      cairo_rectangle(cr, 0, 12 * (i + 1), 6, 12);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  IBitmap Get() const { return IBitmap(mBitmap.get(), 6, 48, 4, false, "colours"); }

 private:
  std::unique_ptr<APIBitmap> mBitmap;
};

TEST(CairoBitmapText, EachCharacterShowsItsFrameInItsPlace) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 60, 60);
  ColourFont font(gfx);
  ITextStyle left = DefaultTextStyle;
  left.mAlign = kAlignNear;
  DrawNow(gfx, [&] {
    // Top line: one line of what fits (8 of the 9 characters); below it, wrapped into 3 lines.
    gfx.DrawBitmapText(font.Get(), IRect(0.f, 0.f, 48.f, 12.f), left, nullptr, "!\"# !\"#\xE9!", false, false, 6,
                       12, 0);
    gfx.DrawBitmapText(font.Get(), IRect(0.f, 14.f, 12.f, 26.f), left, nullptr, "!\"#~!", false, true, 6, 12, 0);
  });
  gfx.WritePng("bitmap_text.png");
  const PixelSnapshot p = gfx.Snapshot();
  auto colourAt = [&p](int x, int y) {
    const Pixel px = p.At(x, y);
    if (IsWhite(px)) return ' ';
    if (px.r == 255 && px.g == 0 && px.b == 0) return 'r';
    if (px.r == 0 && px.g == 255 && px.b == 0) return 'g';
    if (px.r == 0 && px.g == 0 && px.b == 255) return 'b';
    return '?';
  };
  std::string top;
  for (int k = 0; k < 10; ++k) top += colourAt(6 * k + 3, 6);
  // '\xE9' (a byte above 127) shows frame 1, like the space; the ninth character does not fit.
  EXPECT_EQ(top, "rgb rgb   ");
  std::string wrapped;
  for (int line = 0; line < 3; ++line) {
    for (int k = 0; k < 2; ++k) wrapped += colourAt(6 * k + 3, 14 + 12 * line + 6);
  }
  // '~' is past the last frame: it shows the last one.
  EXPECT_EQ(wrapped, "rgbbr ");
}

}  // namespace
}  // namespace gfxtest
