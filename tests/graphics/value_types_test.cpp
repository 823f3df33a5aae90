// Colours, rectangles, bitmap handles and the default styles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/IDrawingTypes.h"
#include "graphics/IGfxStructs.h"

namespace {

using plugfw::gfx::IBitmap;
using plugfw::gfx::IColor;
using plugfw::gfx::IRect;

// Every ordered comparison with NaN is false, which makes it a good probe for range checks and
// clamps.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct PointCase {
  IRect rect;
  float x, y;
  bool contained;
};

// With half-open edges, a point on a shared border belongs to one neighbour only: x = 20 is
// outside 10..20 but inside a rectangle starting at 20. The NaN row needs the check to be phrased
// as "inside"; a negated "outside" check would let NaN through.
TEST(IRectTest, ContainsPointLeftTopInclusiveRightBottomExclusive) {
  const PointCase cases[] = {
      {{0, 0, 0, 0}, 0, 0, false},           // empty holds nothing, not even its own corner
      {{0, 0, 0, 0}, -1, -1, false},
      {{10, 10, 20, 20}, 10, 10, true},
      {{10, 10, 20, 20}, 19.999f, 19.999f, true},
      {{10, 10, 20, 20}, 20, 15, false},
      {{10, 10, 20, 20}, 15, 20, false},
      {{10, 10, 20, 20}, 9.999f, 15, false},
      {{10, 10, 20, 20}, kNaN, 15, false},
      {{-5, -5, 5, 5}, 0, 0, true},            // a rectangle around the origin is not empty
      {{0, 0, 10, 0}, 5, 0, false},            // zero height
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(c.rect.Contains(c.x, c.y), c.contained)
        << c.rect.L << "," << c.rect.T << "," << c.rect.R << "," << c.rect.B << " @ " << c.x
        << "," << c.y;
  }
}

// The methods are called on a with b as the argument. The order matters for Intersects, as the
// first two rows show with the same rectangles swapped.
struct PairCase {
  IRect a, b;
  bool intersects;
  IRect intersection;
  IRect unionRect;
};

TEST(IRectTest, IntersectionAndUnion) {
  const PairCase cases[] = {
      // touching at a's right edge counts, at a's left edge it does not
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}, {0, 0, 20, 10}},
      {{10, 0, 20, 10}, {0, 0, 10, 10}, false, {}, {0, 0, 20, 10}},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true, {0, 10, 10, 10}, {0, 0, 10, 20}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {30, 30, 40, 40}, false, {}, {0, 0, 40, 40}},
      // empty operands: never intersect, the union is the other one
      {{0, 0, 0, 0}, {5, 5, 6, 6}, false, {}, {5, 5, 6, 6}},
      {{5, 5, 6, 6}, {0, 0, 0, 0}, false, {}, {5, 5, 6, 6}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, false, {}, {}},
      {{1, 1, 2, 2}, {5, 5, 6, 6}, false, {}, {1, 1, 6, 6}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.L << "," << c.a.T << "," << c.a.R << "," << c.a.B
                                    << " with " << c.b.L << "," << c.b.T << "," << c.b.R << ","
                                    << c.b.B);
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    // Pairs that do not intersect must give the default rectangle, not an inverted one such as
    // (30,30,10,10). Touching pairs keep their position with zero width or height.
    EXPECT_EQ(c.a.Intersect(c.b), c.intersection);
    EXPECT_EQ(c.a.Union(c.b), c.unionRect);
  }
}

// MW and MH are the middle coordinates, not half sizes: (10 + 50) / 2 and (20 + 40) / 2 both give
// 30.
TEST(IRectTest, MeasuresAndDerivedRectangles) {
  const IRect r(10, 20, 50, 40);
  EXPECT_FLOAT_EQ(r.W(), 40);
  EXPECT_FLOAT_EQ(r.H(), 20);
  EXPECT_FLOAT_EQ(r.MW(), 30);
  EXPECT_FLOAT_EQ(r.MH(), 30);
  EXPECT_FLOAT_EQ(r.Area(), 800);
  EXPECT_TRUE(IRect().Empty());
  // Empty is not a test for zero area: this rectangle has no width, yet it does not count as
  // empty.
  EXPECT_FALSE(IRect(0, 0, 0, 1).Empty());

  struct DerivedCase {
    const char* what;
    IRect got, expected;
  };
  // A single padding value moves every edge outwards, so -5 shrinks. The version with four values
  // adds each to its own edge, so -1 moves the left edge out from 10 to 9. GetScaled multiplies
  // the coordinates themselves, while GetScaledAboutCentre keeps the middle (30, 30) and halves
  // the size to 20 by 10. Alignment works in device pixels: at 1.5, 9.45 becomes 14.175 and goes
  // down to 14, 20.95 becomes 31.425 and goes up to 32, and both are divided by 1.5 again.
  const DerivedCase cases[] = {
      {"padded", r.GetPadded(0.75f), {9.25f, 19.25f, 50.75f, 40.75f}},
      {"shrunk", r.GetPadded(-5), {15, 25, 45, 35}},
      {"padded per side", r.GetPadded(-1, -2, 3, 4), {9, 18, 53, 44}},
      {"translated", r.GetTranslated(-10, 5), {0, 25, 40, 45}},
      {"half about centre", r.GetScaledAboutCentre(0.5f), {20, 25, 40, 35}},
      {"scaled", r.GetScaled(1.5f), {15, 30, 75, 60}},
      {"centred box", r.GetCentredInside(40, 16), {10, 22, 50, 38}},
      // aligned at 1.5 outwards to whole device pixels, as the frame loop aligns a control's clip
      {"aligned 1.5", IRect(9.45f, 9.45f, 20.95f, 20.95f).GetPixelAligned(1.5f),
       {14.f / 1.5f, 14.f / 1.5f, 32.f / 1.5f, 32.f / 1.5f}},
      {"aligned 2", IRect(0.3f, 0.3f, 10.3f, 10.3f).GetPixelAligned(2), {0, 0, 10.5f, 10.5f}},
      {"aligned 1 already whole", IRect(1, 2, 3, 4).GetPixelAligned(1), {1, 2, 3, 4}},
  };
  for (const DerivedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Values such as 14 / 1.5 have no exact float form, so the edges are compared with a small
    // tolerance.
    EXPECT_FLOAT_EQ(c.got.L, c.expected.L);
    EXPECT_FLOAT_EQ(c.got.T, c.expected.T);
    EXPECT_FLOAT_EQ(c.got.R, c.expected.R);
    EXPECT_FLOAT_EQ(c.got.B, c.expected.B);
  }
}

// Far edges are inclusive here, unlike in the point test: a rectangle contains itself although its
// bottom right corner is not a contained point. An empty rectangle neither contains nor is
// contained.
TEST(IRectTest, ContainsRectangle) {
  const IRect outer(0, 0, 10, 10);
  EXPECT_TRUE(outer.Contains(IRect(0, 0, 10, 10)));
  EXPECT_TRUE(outer.Contains(IRect(2, 2, 3, 3)));
  EXPECT_FALSE(outer.Contains(IRect(2, 2, 11, 3)));
  EXPECT_FALSE(outer.Contains(IRect()));
  EXPECT_FALSE(IRect().Contains(IRect(1, 1, 2, 2)));
}

struct ColorCase {
  const char* what;
  IColor got, expected;
};

// WithWeight scales alpha alone and rounds: 255 * 0.25 is 63.75 and becomes 64, where truncation
// would give 63. Interpolate rounds as well, so halfway from 0 to 255 is 128. The NaN weight has
// to be caught before the conversion to an integer, which C++ leaves undefined for NaN.
TEST(IColorTest, BlendingAndConversions) {
  const ColorCase cases[] = {
      {"default is opaque black", IColor(), IColor(255, 0, 0, 0)},
      {"weight 0.25 (disabled)", IColor(255, 10, 20, 30).WithWeight(0.25f), IColor(64, 10, 20, 30)},
      {"weight 1", IColor(200, 1, 2, 3).WithWeight(1.f), IColor(200, 1, 2, 3)},
      {"weight 0", IColor(200, 1, 2, 3).WithWeight(0.f), IColor(0, 1, 2, 3)},
      {"weight above 1 saturates", IColor(200, 1, 2, 3).WithWeight(2.f), IColor(255, 1, 2, 3)},
      {"NaN weight is transparent", IColor(200, 1, 2, 3).WithWeight(kNaN), IColor(0, 1, 2, 3)},
      {"clamped", IColor(300, -5, 128, 256).Clamped(), IColor(255, 0, 128, 255)},
      {"from ARGB", IColor::FromARGB32(0x80FF7F01u), IColor(128, 255, 127, 1)},
      {"halfway", IColor::Interpolate(plugfw::gfx::ColorBlack, plugfw::gfx::ColorWhite, 0.5f),
       IColor(255, 128, 128, 128)},
      {"t 0", IColor::Interpolate(plugfw::gfx::ColorRed, plugfw::gfx::ColorBlue, 0.f),
       plugfw::gfx::ColorRed},
      {"t 1", IColor::Interpolate(plugfw::gfx::ColorRed, plugfw::gfx::ColorBlue, 1.f),
       plugfw::gfx::ColorBlue},
      {"alpha blends too", IColor::Interpolate(plugfw::gfx::ColorTransparent, plugfw::gfx::ColorBlack, 0.25f),
       IColor(64, 0, 0, 0)},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected) << c.got.A << " " << c.got.R << " " << c.got.G << " " << c.got.B;
  }
  // The packed form has alpha in the top byte, then red, green and blue: 80, FF, 7F, 01 are 128,
  // 255, 127, 1.
  EXPECT_EQ(IColor(128, 255, 127, 1).ToARGB32(), 0x80FF7F01u);
  // Channels must be clamped before they are packed, because the set bits of -1 would spill into
  // the neighbouring bytes.
  EXPECT_EQ(IColor(999, -1, 0, 0).ToARGB32(), 0xFF000000u);
  EXPECT_EQ(IColor::FromARGB32(plugfw::gfx::ColorViolet.ToARGB32()), plugfw::gfx::ColorViolet);
}

// The expected channels are written out as plain numbers, alpha first, so that a changed constant
// cannot change its own expectation.
TEST(NamedColorsTest, TableValues) {
  struct Named {
    IColor color;
    int a, r, g, b;
  };
  using namespace plugfw::gfx;
  const Named named[] = {
      {ColorTransparent, 0, 0, 0, 0},   {ColorBlackA10, 10, 0, 0, 0},
      {ColorBlack, 255, 0, 0, 0},       {ColorBlackA128, 128, 0, 0, 0},
      {ColorGray127, 255, 127, 127, 127}, {ColorGray240, 255, 240, 240, 240},
      {ColorGray200, 255, 200, 200, 200}, {ColorGray70, 255, 70, 70, 70},
      {ColorWhite, 255, 255, 255, 255}, {ColorRed, 255, 255, 0, 0},
      {ColorGreen, 255, 0, 255, 0},     {ColorBlue, 255, 0, 0, 255},
      {ColorYellow, 255, 255, 255, 0},  {ColorOrange, 255, 255, 127, 0},
      {ColorIndigo, 255, 75, 0, 130},   {ColorViolet, 255, 148, 0, 211},
      {ColorBlackA60, 60, 0, 0, 0},
  };
  for (const Named& n : named) EXPECT_EQ(n.color, IColor(n.a, n.r, n.g, n.b));
}

TEST(DefaultStylesTest, TextAndVectorDefaults) {
  using namespace plugfw::gfx;
  struct StyleCase {
    const ITextStyle* style;
    float size;
    ETextVAlign valign;
  };
  // A style built without arguments has to agree with DefaultTextStyle.
  const ITextStyle plain;
  // Size and vertical alignment are the checked fields in which the styles differ; the loop holds
  // the rest to common values.
  const StyleCase styles[] = {{&DefaultTextStyle, 14, kVAlignMiddle},
                              {&DefaultLabelTextStyle, 19, kVAlignTop},
                              {&DefaultValueTextStyle, 14, kVAlignBottom},
                              {&plain, 14, kVAlignMiddle}};
  for (const StyleCase& c : styles) {
    EXPECT_STREQ(c.style->mFont, "Roboto-Regular");
    EXPECT_FLOAT_EQ(c.style->mSize, c.size);
    EXPECT_EQ(c.style->mVAlign, c.valign);
    EXPECT_EQ(c.style->mAlign, kAlignCenter);
    EXPECT_EQ(c.style->mFGColor, ColorBlack);
    EXPECT_EQ(c.style->mTextEntryBGColor, ColorWhite);
    EXPECT_EQ(c.style->mTextEntryFGColor, ColorBlack);
    EXPECT_FLOAT_EQ(c.style->mAngle, 0);
  }

  // Colours are listed by slot index, so the order is part of the check. The loop below runs to
  // kNumVectorColors, and this list must have an entry for each slot.
  const IColor expectedSlots[] = {ColorTransparent, ColorGray200, ColorGray240,
                                  ColorGray70,      ColorBlackA10, ColorBlackA60,
                                  ColorBlack,       ColorGreen,    ColorBlue};
  const IVectorStyle fresh;
  // Checks the shared default and a newly built style alike, so the two cannot drift apart.
  for (const IVectorStyle* style : {&DefaultVectorStyle, &fresh}) {
    for (int slot = 0; slot < kNumVectorColors; ++slot) {
      EXPECT_EQ(style->mColorSpec.GetColor(slot), expectedSlots[slot]) << slot;
    }
    EXPECT_TRUE(style->mHideCursor && style->mShowLabel && style->mShowValue);
    EXPECT_TRUE(style->mDrawFrame && style->mDrawShadows);
    EXPECT_FALSE(style->mEmboss);
    EXPECT_FLOAT_EQ(style->mRoundness, 0);
    EXPECT_FLOAT_EQ(style->mFrameThickness, 1);
    EXPECT_FLOAT_EQ(style->mShadowOffset, 3);
    EXPECT_FLOAT_EQ(style->mWidgetFrac, 1);
    EXPECT_FLOAT_EQ(style->mLabelText.mSize, 19);
    EXPECT_EQ(style->mValueText.mVAlign, kVAlignBottom);
  }
  EXPECT_EQ(DefaultVectorColors.GetColor(99), ColorTransparent);  // out of range reads slot 0
}

TEST(ITextStyleTest, LongFontNameIsCut) {
  plugfw::gfx::ITextStyle style;
  const std::string longName(100, 'x');
  style.SetFont(longName.c_str());
  // The name is cut to 63 characters and still ends with a terminator, without which strlen would
  // read on.
  EXPECT_EQ(std::strlen(style.mFont), 63u);
  style.SetFont(nullptr);
  EXPECT_STREQ(style.mFont, "");
}

TEST(IBitmapTest, FramesAndOwnName) {
  // The bitmaps below refer to this one object by address. It lives on the stack, so none of them
  // may delete it, and it is declared first so that it outlives them.
  plugfw::gfx::APIBitmap shared(reinterpret_cast<void*>(0x1), 180, 64, 2.f, 1.f);
  struct FrameCase {
    int w, h, n;
    bool horizontal;
    int fw, fh;
  };
  // The strip is divided along its direction only, with whole numbers: 45 / 2 gives a frame width
  // of 22 and 308 / 11 a height of 28, while the other side stays as it is.
  const FrameCase cases[] = {
      {90, 30, 3, true, 30, 30}, {45, 10, 2, true, 22, 10}, {48, 96, 2, false, 48, 48},
      {94, 308, 11, false, 94, 28}, {20, 20, 0, false, 20, 20},  // a frame count below 1 is 1
  };
  for (const FrameCase& c : cases) {
    const IBitmap bitmap(&shared, c.w, c.h, c.n, c.horizontal, "strip.png");
    EXPECT_EQ(bitmap.FW(), c.fw);
    EXPECT_EQ(bitmap.FH(), c.fh);
  }

  // Kept on the heap so that the test decides when it is destroyed, after its copy has gone.
  auto* first = new IBitmap(&shared, 90, 30, 3, true, "knob.png");
  {
    IBitmap copy(*first);
    // This compares the two addresses, the next line the characters.
    EXPECT_NE(copy.GetResourceName(), first->GetResourceName());  // its own string
    EXPECT_STREQ(copy.GetResourceName(), "knob.png");
    EXPECT_EQ(copy.GetAPIBitmap(), &shared);
  }
  // The copy has been destroyed by now. Had the two shared one string, this would read freed
  // memory.
  EXPECT_STREQ(first->GetResourceName(), "knob.png");
  EXPECT_EQ(first->GetAPIBitmap()->GetWidth(), 180);  // the shared bitmap is intact
  delete first;
  EXPECT_FALSE(IBitmap().IsValid());
}

// A solid pattern uses one stop, and its unused stops keep the default black. A gradient starts
// without stops, so the caller has to add them. The transform values checked are those of an
// identity matrix.
TEST(IPatternTest, Constructors) {
  using namespace plugfw::gfx;
  const IPattern solid(ColorRed);
  EXPECT_EQ(solid.mType, kSolidPattern);
  EXPECT_EQ(solid.mExtend, kExtendPad);
  EXPECT_EQ(solid.mNStops, 1);
  EXPECT_EQ(solid.mStops[0].color, ColorRed);
  EXPECT_EQ(solid.mStops[15].color, ColorBlack);
  const IPattern linear(kLinearPattern);
  EXPECT_EQ(linear.mNStops, 0);
  EXPECT_EQ(linear.mExtend, kExtendPad);
  EXPECT_DOUBLE_EQ(linear.mTransform.mXX, 1.0);
  EXPECT_DOUBLE_EQ(linear.mTransform.mTX, 0.0);
}

}  // namespace
