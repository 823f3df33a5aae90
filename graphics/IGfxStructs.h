// Plain value types passed between the graphics, the controls and the editor: colours,
// rectangles, blends, bitmap handles, text styles and the vector-control style record,
// with the named colours and default styles every editor starts from.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {

class APIBitmap;

// A colour: alpha, red, green, blue, each 0..255.
struct IColor {
  int32_t A = 255;
  int32_t R = 0;
  int32_t G = 0;
  int32_t B = 0;

  constexpr IColor() = default;
  constexpr IColor(int32_t a, int32_t r, int32_t g, int32_t b) : A(a), R(r), G(g), B(b) {}

  constexpr bool operator==(const IColor& other) const {
    return A == other.A && R == other.R && G == other.G && B == other.B;
  }
  constexpr bool operator!=(const IColor& other) const { return !(*this == other); }

  // The colour with its alpha multiplied by a blend weight (0..1), as drawing applies it.
  IColor WithWeight(float weight) const;
  // Each channel clamped into 0..255.
  IColor Clamped() const;
  // Packed 0xAARRGGBB, the layout of a 32-bit ARGB pixel; channels clamped first.
  uint32_t ToARGB32() const;
  static IColor FromARGB32(uint32_t argb);
  // Each channel moved from a towards b by t (0 gives a, 1 gives b), rounded.
  static IColor Interpolate(const IColor& a, const IColor& b, float t);
};

// A colour stop of a gradient.
struct IColorStop {
  IColor color;
  float offset = 0.f;
};

// A rectangle in editor units. All four edges exactly 0 means empty.
struct IRect {
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRect() = default;
  constexpr IRect(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr bool operator==(const IRect& other) const {
    return L == other.L && T == other.T && R == other.R && B == other.B;
  }
  constexpr bool operator!=(const IRect& other) const { return !(*this == other); }

  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr float Area() const { return W() * H(); }

  // Left and top inclusive, right and bottom exclusive; an empty rectangle holds nothing.
  bool Contains(float x, float y) const;
  // Both edges of the other inside this one (inclusive); false when either is empty.
  bool Contains(const IRect& other) const;
  // Touching this one at its right or bottom edge counts, at its left or top does not.
  bool Intersects(const IRect& other) const;
  // The overlap of the two, or the empty rectangle when they do not intersect.
  IRect Intersect(const IRect& other) const;
  // The smallest rectangle holding both; an empty operand yields the other.
  IRect Union(const IRect& other) const;

  // Grown by pad on every side (shrunk for a negative pad).
  IRect GetPadded(float pad) const;
  IRect GetPadded(float l, float t, float r, float b) const;
  IRect GetTranslated(float x, float y) const;
  // Scaled about its centre by the factor.
  IRect GetScaledAboutCentre(float factor) const;
  // Every edge multiplied by the scale (editor units to pixels and back).
  IRect GetScaled(float scale) const;
  // Edges moved outwards to whole device pixels at the scale: floor(L·s)/s .. ceil(R·s)/s.
  IRect GetPixelAligned(float scale) const;
  // A w × h rectangle centred on this one's centre.
  IRect GetCentredInside(float w, float h) const;
};

// Compositing modes of drawing operations.
enum EBlendMode : int32_t {
  kBlendDefault = 0,  // source over
  kBlendSourceIn,
  kBlendSourceOut,
  kBlendSourceAtop,
  kBlendDestOver,
  kBlendDestIn,
  kBlendDestOut,
  kBlendDestAtop,
  kBlendAdd,
  kBlendXOR,
};

// How a drawing call composes: a mode and a weight that multiplies every alpha it draws.
struct IBlend {
  EBlendMode mMethod = kBlendDefault;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  constexpr IBlend(EBlendMode method, float weight) : mMethod(method), mWeight(weight) {}
};

// The weight of a blend pointer; a null blend draws at full weight.
inline float BlendWeight(const IBlend* blend) { return blend ? blend->mWeight : 1.f; }

// Handle of a bitmap strip of N frames. The back-end bitmap belongs to the shared bitmap
// cache; the handle never frees it. Copies carry their own copy of the resource name.
class IBitmap {
 public:
  IBitmap() = default;
  IBitmap(APIBitmap* apiBitmap, int32_t width, int32_t height, int32_t nFrames,
          bool framesAreHorizontal, const char* name);

  APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  // Size of the whole strip in editor units.
  int32_t W() const { return mW; }
  int32_t H() const { return mH; }
  int32_t N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  // Size of one frame (integer division).
  int32_t FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int32_t FH() const { return mFramesAreHorizontal ? mH : mH / mN; }
  const char* GetResourceName() const { return mResourceName.Get(); }
  bool IsValid() const { return mAPIBitmap != nullptr; }

 private:
  APIBitmap* mAPIBitmap = nullptr;
  int32_t mW = 0;
  int32_t mH = 0;
  int32_t mN = 1;
  bool mFramesAreHorizontal = false;
  TextBuffer mResourceName;
};

// Alignments of a text style.
enum ETextAlign : int32_t { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum ETextVAlign : int32_t { kVAlignTop = 0, kVAlignMiddle = 1, kVAlignBottom = 2 };

struct ITextStyle {
  static constexpr int kFontNameSize = 64;

  ITextStyle();
  // The font name is cut to 63 bytes.
  ITextStyle(float size, const IColor& color, const char* font, ETextAlign align,
             ETextVAlign valign, float angle, const IColor& textEntryBackground,
             const IColor& textEntryForeground);

  void SetFont(const char* font);

  char mFont[kFontNameSize] = {};
  float mSize = 14.f;
  IColor mFGColor;
  IColor mTextEntryBGColor{255, 255, 255, 255};
  IColor mTextEntryFGColor;
  float mAngle = 0.f;
  ETextAlign mAlign = kAlignCenter;
  ETextVAlign mVAlign = kVAlignMiddle;
};

// Slots of the vector controls' colour set.
enum IVectorColorSlot : int32_t {
  kBG = 0,  // background
  kFG,      // face of a widget when not pressed ("off")
  kPR,      // face when pressed ("on")
  kFR,      // frame
  kHL,      // highlight (hover)
  kSH,      // shadow
  kX1,
  kX2,
  kX3,
  kNumVectorColors
};

struct IVectorColors {
  IColor mColors[kNumVectorColors];

  IVectorColors() = default;
  IVectorColors(const IColor& bg, const IColor& fg, const IColor& pr, const IColor& fr,
                const IColor& hl, const IColor& sh, const IColor& x1, const IColor& x2,
                const IColor& x3)
      : mColors{bg, fg, pr, fr, hl, sh, x1, x2, x3} {}
  // The listed colours fill the slots from 0 in order; the remaining slots keep their
  // defaults. Colours beyond the last slot are ignored.
  IVectorColors(std::initializer_list<IColor> colors);

  // Out-of-range slots read the background colour.
  const IColor& GetColor(int slot) const;
  void SetColor(int slot, const IColor& color);
};

struct IVectorStyle {
  IVectorStyle();
  IVectorStyle(const IVectorColors& colors, const ITextStyle& labelText,
               const ITextStyle& valueText);

  bool mHideCursor = true;
  bool mShowLabel = true;
  bool mShowValue = true;
  bool mDrawFrame = true;
  bool mDrawShadows = true;
  bool mEmboss = false;
  float mRoundness = 0.f;
  float mFrameThickness = 1.f;
  float mShadowOffset = 3.f;
  float mWidgetFrac = 1.f;
  float mAngle = 0.f;
  IVectorColors mColorSpec;
  ITextStyle mLabelText;
  ITextStyle mValueText;
};

// Named colours (alpha, red, green, blue).
static constexpr IColor ColorTransparent{0, 0, 0, 0};
static constexpr IColor ColorBlackA10{10, 0, 0, 0};
static constexpr IColor ColorBlack{255, 0, 0, 0};
static constexpr IColor ColorBlackA128{128, 0, 0, 0};
static constexpr IColor ColorGray127{255, 127, 127, 127};
static constexpr IColor ColorGray240{255, 240, 240, 240};
static constexpr IColor ColorGray200{255, 200, 200, 200};
static constexpr IColor ColorGray70{255, 70, 70, 70};
static constexpr IColor ColorWhite{255, 255, 255, 255};
static constexpr IColor ColorRed{255, 255, 0, 0};
static constexpr IColor ColorGreen{255, 0, 255, 0};
static constexpr IColor ColorBlue{255, 0, 0, 255};
static constexpr IColor ColorYellow{255, 255, 255, 0};
static constexpr IColor ColorOrange{255, 255, 127, 0};
static constexpr IColor ColorIndigo{255, 75, 0, 130};
static constexpr IColor ColorViolet{255, 148, 0, 211};
static constexpr IColor ColorBlackA60{60, 0, 0, 0};

// The editor's default font.
static constexpr const char* kDefaultFont = "Roboto-Regular";

// Default styles, initialised in this order from the colours above.
static const ITextStyle DefaultTextStyle(14.f, ColorBlack, kDefaultFont, kAlignCenter,
                                         kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
static const IVectorColors DefaultVectorColors(ColorTransparent, ColorGray200, ColorGray240,
                                               ColorGray70, ColorBlackA10, ColorBlackA60,
                                               ColorBlack, ColorGreen, ColorBlue);
static const ITextStyle DefaultLabelTextStyle(19.f, ColorBlack, kDefaultFont, kAlignCenter,
                                              kVAlignTop, 0.f, ColorWhite, ColorBlack);
static const ITextStyle DefaultValueTextStyle(14.f, ColorBlack, kDefaultFont, kAlignCenter,
                                              kVAlignBottom, 0.f, ColorWhite, ColorBlack);
static const IVectorStyle DefaultVectorStyle(DefaultVectorColors, DefaultLabelTextStyle,
                                             DefaultValueTextStyle);

}  // namespace gfx
}  // namespace plugfw
