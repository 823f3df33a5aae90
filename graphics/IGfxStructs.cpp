/*
 * Does the arithmetic of the small value types: colours are clamped, packed and mixed, rectangles
 * are tested, combined and scaled, and text and vector styles get their defaults. Colour and
 * rectangle operations return new values and leave their operands alone, while SetFont and
 * SetColor write in place. Float colour results go through one rounding clamp, but plain
 * construction takes channels as given. Rectangle tests and combinations ask Empty() first, so an
 * all-zero rectangle means nothing at all rather than a point at the origin.
 */
#include "graphics/IGfxStructs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plugfw {
namespace gfx {

namespace {

int32_t ClampChannel(int32_t value) { return std::min<int32_t>(255, std::max<int32_t>(0, value)); }

// The range is tested before the conversion because turning a float outside the integer range into
// an integer is undefined. Halves round away from zero, so 127.5 becomes 128.
int32_t ClampChannel(float value) {
  if (!(value > 0.f)) return 0;  // also NaN
  if (value >= 255.f) return 255;
  return static_cast<int32_t>(std::lround(value));
}

}  // namespace

// ---- IColor ----

IColor IColor::WithWeight(float weight) const {
  // Alpha 255 at weight 0.5 gives 128, and a weight above 1 stops at 255. The other channels pass
  // through unclamped.
  return IColor(ClampChannel(static_cast<float>(A) * weight), R, G, B);
}

IColor IColor::Clamped() const {
  return IColor(ClampChannel(A), ClampChannel(R), ClampChannel(G), ClampChannel(B));
}

uint32_t IColor::ToARGB32() const {
  // An unclamped channel would spill into its neighbour: a green of 256 shifted by 8 sets the
  // lowest bit of red.
  const IColor c = Clamped();
  return (static_cast<uint32_t>(c.A) << 24) | (static_cast<uint32_t>(c.R) << 16) |
         (static_cast<uint32_t>(c.G) << 8) | static_cast<uint32_t>(c.B);
}

IColor IColor::FromARGB32(uint32_t argb) {
  return IColor(static_cast<int32_t>((argb >> 24) & 0xFF), static_cast<int32_t>((argb >> 16) & 0xFF),
                static_cast<int32_t>((argb >> 8) & 0xFF), static_cast<int32_t>(argb & 0xFF));
}

IColor IColor::Interpolate(const IColor& a, const IColor& b, float t) {
  const auto mix = [t](int32_t from, int32_t to) {
    // A t outside 0..1 runs past the end colours until the clamp stops it. From 200 to 100 at 0.25
    // gives 175.
    return ClampChannel(static_cast<float>(from) + (static_cast<float>(to - from)) * t);
  };
  return IColor(mix(a.A, b.A), mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

// ---- IRect ----

bool IRect::Contains(float x, float y) const {
  if (Empty()) return false;
  return x >= L && x < R && y >= T && y < B;
}

bool IRect::Contains(const IRect& other) const {
  if (Empty() || other.Empty()) return false;
  return other.L >= L && other.R <= R && other.T >= T && other.B <= B;
}

bool IRect::Intersects(const IRect& other) const {
  if (Empty() || other.Empty()) return false;
  // The test depends on the order of the operands. With x ranges 0..10 and 10..20 the first
  // intersects the second, but the second does not intersect the first. Intersect then returns a
  // rectangle of zero width, which Empty() does not report.
  return R >= other.L && other.R > L && B >= other.T && other.B > T;
}

IRect IRect::Intersect(const IRect& other) const {
  if (!Intersects(other)) return IRect();
  return IRect(std::max(L, other.L), std::max(T, other.T), std::min(R, other.R),
               std::min(B, other.B));
}

IRect IRect::Union(const IRect& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return IRect(std::min(L, other.L), std::min(T, other.T), std::max(R, other.R),
               std::max(B, other.B));
}

IRect IRect::GetPadded(float pad) const { return GetPadded(-pad, -pad, pad, pad); }

IRect IRect::GetPadded(float l, float t, float r, float b) const {
  // The offsets are signed and added as they are, so growing to the left or top takes a negative
  // value. Nothing stops the edges from crossing.
  return IRect(L + l, T + t, R + r, B + b);
}

IRect IRect::GetTranslated(float x, float y) const { return IRect(L + x, T + y, R + x, B + y); }

IRect IRect::GetScaledAboutCentre(float factor) const {
  const float x = MW();
  const float y = MH();
  // With L 10, R 30 and factor 2 the centre is 20 and the half width 20, giving 0..40.
  const float halfW = 0.5f * W() * factor;
  const float halfH = 0.5f * H() * factor;
  return IRect(x - halfW, y - halfH, x + halfW, y + halfH);
}

IRect IRect::GetScaled(float scale) const { return IRect(L * scale, T * scale, R * scale, B * scale); }

IRect IRect::GetPixelAligned(float scale) const {
  // The scale must not be 0. At scale 2 a left edge of 1.3 goes down to 1 and a right edge of 1.3
  // goes up to 1.5.
  const double inverse = 1.0 / static_cast<double>(scale);
  const auto down = [&](float v) { return static_cast<float>(std::floor(v * scale) * inverse); };
  const auto up = [&](float v) { return static_cast<float>(std::ceil(v * scale) * inverse); };
  return IRect(down(L), down(T), up(R), up(B));
}

IRect IRect::GetCentredInside(float w, float h) const {
  return IRect(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
}

// ---- IBitmap ----

IBitmap::IBitmap(APIBitmap* apiBitmap, int32_t width, int32_t height, int32_t nFrames,
                 bool framesAreHorizontal, const char* name)
    : mAPIBitmap(apiBitmap),
      mW(width),
      mH(height),
      mN(nFrames < 1 ? 1 : nFrames),
      mFramesAreHorizontal(framesAreHorizontal),
      mResourceName(name) {}

// ---- ITextStyle ----

ITextStyle::ITextStyle() { SetFont(kDefaultFont); }

ITextStyle::ITextStyle(float size, const IColor& color, const char* font, ETextAlign align,
                       ETextVAlign valign, float angle, const IColor& textEntryBackground,
                       const IColor& textEntryForeground)
    : mSize(size),
      mFGColor(color),
      mTextEntryBGColor(textEntryBackground),
      mTextEntryFGColor(textEntryForeground),
      mAngle(angle),
      mAlign(align),
      mVAlign(valign) {
  SetFont(font);
}

void ITextStyle::SetFont(const char* font) {
  // strncpy adds no terminator when the name fills its limit, so the zeroed last byte provides it.
  // A null font leaves an empty name.
  std::memset(mFont, 0, sizeof(mFont));
  if (font) std::strncpy(mFont, font, kFontNameSize - 1);
}

// ---- Vector styles ----

IVectorColors::IVectorColors(std::initializer_list<IColor> colors)
    : IVectorColors(ColorTransparent, ColorGray200, ColorGray240, ColorGray70, ColorBlackA10,
                    ColorBlackA60, ColorBlack, ColorGreen, ColorBlue) {
  // The delegated constructor has already filled the nine slots, so a list of two colours replaces
  // only kBG and kFG.
  int slot = 0;
  for (const IColor& color : colors) {
    if (slot >= kNumVectorColors) break;
    mColors[slot++] = color;
  }
}

const IColor& IVectorColors::GetColor(int slot) const {
  if (slot < 0 || slot >= kNumVectorColors) return mColors[kBG];
  return mColors[slot];
}

void IVectorColors::SetColor(int slot, const IColor& color) {
  // A write outside the slots is dropped, so it cannot alter the background that such a read
  // returns.
  if (slot < 0 || slot >= kNumVectorColors) return;
  mColors[slot] = color;
}

// Built from constants of this file only, so it is safe during static initialisation.
IVectorStyle::IVectorStyle()
    : IVectorStyle(IVectorColors(ColorTransparent, ColorGray200, ColorGray240, ColorGray70,
                                 ColorBlackA10, ColorBlackA60, ColorBlack, ColorGreen, ColorBlue),
                   ITextStyle(19.f, ColorBlack, kDefaultFont, kAlignCenter, kVAlignTop, 0.f,
                              ColorWhite, ColorBlack),
                   ITextStyle(14.f, ColorBlack, kDefaultFont, kAlignCenter, kVAlignBottom, 0.f,
                              ColorWhite, ColorBlack)) {}

IVectorStyle::IVectorStyle(const IVectorColors& colors, const ITextStyle& labelText,
                           const ITextStyle& valueText)
    : mColorSpec(colors), mLabelText(labelText), mValueText(valueText) {}

}  // namespace gfx
}  // namespace plugfw
