/*
 * Draws and lays out the shared look of vector controls. MakeRects has to run before drawing: it
 * measures the strings through the owner's graphics and stores the label, value and widget
 * rectangles that the drawing steps read later. DrawPressableShape picks one of three routines,
 * each painting from back to front: shadow, face, hover highlight, splash, frame. A click goes
 * through SplashClickAction, which stores the press point and starts an animation;
 * SplashAnimationStep then grows the radius kept in the same object, and the next pressed draw
 * paints the circle through DrawSplash.
 */
#include "controls/IVectorBase.h"

#include <algorithm>
#include <cmath>

#include "controls/IControl.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr double kPi = 3.14159265358979323846;

int ClampChannel(int value) { return std::min(255, std::max(0, value)); }

// Radii run clockwise from the top left, the order in which FillCorners hands them to the
// graphics. CornerRadii fills the struct by position, so the two must change together.
struct Corners {
  float tl, tr, br, bl;
};

// The flags arrive with bottom-left before bottom-right, while Corners stores bottom-right first,
// so the last two swap places here. A square corner is a radius of 0: r = 6 with only the top
// flags set gives 6, 6, 0, 0.
Corners CornerRadii(float r, bool tl, bool tr, bool bl, bool br) {
  return Corners{tl ? r : 0.f, tr ? r : 0.f, br ? r : 0.f, bl ? r : 0.f};
}

void FillCorners(IGfx& g, const IColor& c, const IRect& r, const Corners& k, const IBlend* blend) {
  g.FillRoundRectCorners(c, r, k.tl, k.tr, k.br, k.bl, blend);
}

struct Triangle {
  float x[3];
  float y[3];

  // Works on a copy, so the shadow can be moved while the face keeps its place.
  Triangle Translated(float dx, float dy) const {
    Triangle t = *this;
    for (int i = 0; i < 3; ++i) {
      t.x[i] += dx;
      t.y[i] += dy;
    }
    return t;
  }
};

// Corners bottom-left, bottom-right and top-centre, turned clockwise about the centre.
Triangle MakeTriangle(const IRect& handle, float angleDegrees) {
  // With y growing downwards a positive angle turns clockwise. In a 10 by 10 handle at the origin
  // the tip (5, 0) has dx = 0 and dy = -5; at 90 degrees it lands on (10, 5), pointing right. In a
  // handle that is not square the turned corners can reach outside it.
  const float cx = handle.MW();
  const float cy = handle.MH();
  const double a = angleDegrees * kPi / 180.0;
  const float c = float(std::cos(a));
  const float s = float(std::sin(a));
  const float px[3] = {handle.L, handle.R, cx};
  const float py[3] = {handle.B, handle.B, handle.T};
  Triangle t;
  for (int i = 0; i < 3; ++i) {
    const float dx = px[i] - cx;
    const float dy = py[i] - cy;
    t.x[i] = cx + dx * c - dy * s;
    t.y[i] = cy + dx * s + dy * c;
  }
  return t;
}

void FillTri(IGfx& g, const IColor& c, const Triangle& t, const IBlend* blend) {
  g.FillTriangle(c, t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], blend);
}

}  // namespace

IVectorBase::IVectorBase(const IVectorStyle& style, bool labelInWidget, bool valueInWidget)
    : mStyle(style), mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget) {}

// Has to come before MakeRects: without an owner there is no graphics to measure text with, so the
// label gets no strip and the value takes no room from the widget.
void IVectorBase::AttachIControl(IControl* control, const char* label) {
  mControl = control;
  SetLabelStr(label);
}

void IVectorBase::SetStyle(const IVectorStyle& style) { mStyle = style; }

const IBlend* IVectorBase::OwnerBlend() const { return mControl ? mControl->GetBlend() : nullptr; }

// An animation function on the owner counts as a running splash, whatever that function is;
// SplashClickAction is what sets it for the splash.
bool IVectorBase::OwnerAnimating() const {
  return mControl != nullptr && static_cast<bool>(mControl->GetAnimationFunction());
}

// Shifts the three colour channels and leaves alpha alone. Disabled, a channel of 200 becomes 137,
// while 40 would become -23 and is held at 0.
IColor IVectorBase::AdjustedColor(const IColor& color, bool disabled) {
  const int k = disabled ? kDisabledShift : 0;
  return IColor(color.A, ClampChannel(color.R + k), ClampChannel(color.G + k), ClampChannel(color.B + k));
}

// A roundness of 1 makes the short sides full half circles, 0 leaves square corners. Bounds of 40
// by 20 with roundness 0.5 give 20 / 2 × 0.5 = 5.
float IVectorBase::GetRoundedCornerRadius(const IRect& bounds) const {
  return std::min(bounds.W(), bounds.H()) / 2.f * mStyle.mRoundness;
}

IRect IVectorBase::GetAdjustedHandleBounds(const IRect& bounds) const {
  IRect handle = bounds;
  // Half the thickness comes off each side, which leaves room for a stroke centred on the handle's
  // edge: a frame of 3 takes 1.5.
  if (mStyle.mDrawFrame) handle = handle.GetPadded(-0.5f * mStyle.mFrameThickness);
  if (mStyle.mDrawShadows) {
    const float o = mStyle.mShadowOffset;
    handle = handle.GetPadded(o, 0.f, -o, -o);
  }
  return handle;
}

// ---- Drawing steps ----

void IVectorBase::DrawBackground(IGfx& graphics, const IRect& bounds) {
  graphics.FillRect(GetColor(kBG), bounds, OwnerBlend());
}

void IVectorBase::DrawWidget(IGfx&) {}

void IVectorBase::DrawLabel(IGfx& graphics) {
  // A label height of zero means that layout found nothing to show, see MakeLabelRect.
  if (mLabelBounds.H() == 0.f || !mStyle.mShowLabel) return;
  graphics.DrawText(mStyle.mLabelText, mLabelStr.Get(), mLabelBounds, OwnerBlend());
}

void IVectorBase::DrawValue(IGfx& graphics, bool mouseOver) {
  // The hover tint goes under the text and does not depend on mShowValue, so the value area reacts
  // to the mouse even when its text is hidden.
  if (mouseOver) graphics.FillRect(ColorBlackA10, mValueBounds, nullptr);
  if (!mStyle.mShowValue) return;
  graphics.DrawText(mStyle.mValueText, mValueStr.Get(), mValueBounds, OwnerBlend());
}

void IVectorBase::DrawPressableShape(IGfx& graphics, IVectorShape shape, const IRect& bounds,
                                     bool pressed, bool mouseOver, bool disabled) {
  // Rectangle and SideRounded share the default corner flags, so all four corners are rounded; the
  // roundness in the style decides by how much. Only the triangle takes its angle from the style
  // here.
  switch (shape) {
    case IVectorShape::Rectangle:
    case IVectorShape::SideRounded:
      DrawPressableRectangle(graphics, bounds, pressed, mouseOver, disabled);
      return;
    case IVectorShape::TopRounded:
      DrawPressableRectangle(graphics, bounds, pressed, mouseOver, disabled, true, true, false, false);
      return;
    case IVectorShape::Ellipse:
      DrawPressableEllipse(graphics, bounds, pressed, mouseOver, disabled);
      return;
    case IVectorShape::Triangle:
      DrawPressableTriangle(graphics, bounds, pressed, mouseOver, mStyle.mAngle, disabled);
      return;
  }
}

IRect IVectorBase::DrawPressableRectangle(IGfx& graphics, const IRect& bounds, bool pressed,
                                          bool mouseOver, bool disabled, bool roundTopLeft,
                                          bool roundTopRight, bool roundBottomLeft,
                                          bool roundBottomRight) {
  const IBlend* blend = OwnerBlend();
  const IRect handle = GetAdjustedHandleBounds(bounds);
  const float o = mStyle.mShadowOffset;
  const IRect inner = handle.GetPadded(-o);
  const IRect shadow = handle.GetTranslated(o, o);
  // The radii come from the handle and serve the shadow and the inset face too, so all layers
  // share the same corner curve.
  const Corners k = CornerRadii(GetRoundedCornerRadius(handle), roundTopLeft, roundTopRight,
                                roundBottomLeft, roundBottomRight);
  if (!pressed) {
    if (mStyle.mDrawShadows) FillCorners(graphics, GetColor(kSH), shadow, k, blend);
    IRect face = handle;
    // Tracks which rectangle ends up as the visible face. An embossed face is inset by the shadow
    // offset, and the highlight below must cover only that part, not the raised rim around it.
    if (mStyle.mEmboss) {
      FillCorners(graphics, AdjustedColor(GetColor(kPR), disabled), handle, k, nullptr);
      FillCorners(graphics, AdjustedColor(GetColor(kSH), disabled), shadow, k, nullptr);
      FillCorners(graphics, AdjustedColor(GetColor(kFG), disabled), inner, k, nullptr);
      face = inner;
    } else {
      FillCorners(graphics, AdjustedColor(GetColor(kFG), disabled), handle, k, nullptr);
    }
    if (mouseOver) FillCorners(graphics, GetColor(kHL), face, k, blend);
  } else {
    if (mStyle.mEmboss) {
      // Pressed and embossed, the layers turn inwards: the shade covers the whole handle, the face
      // starts one offset further right and down, so a dark edge stays at the top and left.
      FillCorners(graphics, GetColor(kPR), handle, k, blend);
      FillCorners(graphics, GetColor(kSH), handle, k, blend);
      FillCorners(graphics, AdjustedColor(GetColor(kFG), disabled),
                  IRect(handle.L + o, handle.T + o, handle.R, handle.B), k, nullptr);
      FillCorners(graphics, GetColor(kPR), inner, k, blend);
    } else {
      FillCorners(graphics, AdjustedColor(GetColor(kPR), disabled), handle, k, nullptr);
    }
    // Only the pressed branch paints the splash, so the circle disappears on release even if the
    // animation has time left. It is clipped to the handle's rectangle, not to its rounded
    // corners.
    if (OwnerAnimating()) DrawSplash(graphics, handle);
  }
  // The frame goes last, so neither highlight nor splash can cover it.
  if (mStyle.mDrawFrame) {
    graphics.DrawRoundRectCorners(GetColor(kFR), handle, k.tl, k.tr, k.br, k.bl, blend,
                                  mStyle.mFrameThickness);
  }
  return handle;
}

// Unlike the other two shapes this one draws straight into the given bounds, without taking off
// room for frame and shadow, and returns nothing. A disabled ellipse also drops its soft shadow.
void IVectorBase::DrawPressableEllipse(IGfx& graphics, const IRect& bounds, bool pressed,
                                       bool mouseOver, bool disabled) {
  const IBlend* blend = OwnerBlend();
  const float o = mStyle.mShadowOffset;
  const IRect inner = bounds.GetPadded(-o);
  const IRect shadow = bounds.GetTranslated(o, o);
  if (!pressed) {
    if (mStyle.mDrawShadows && !disabled) graphics.FillEllipse(GetColor(kSH), shadow, blend);
    IRect face = bounds;
    if (mStyle.mEmboss) {
      graphics.FillEllipse(AdjustedColor(GetColor(kPR), disabled), bounds, nullptr);
      graphics.FillEllipse(AdjustedColor(GetColor(kSH), disabled), shadow, nullptr);
      graphics.FillEllipse(AdjustedColor(GetColor(kFG), disabled), inner, nullptr);
      face = inner;
    } else {
      graphics.FillEllipse(AdjustedColor(GetColor(kFG), disabled), bounds, nullptr);
    }
    if (mouseOver) graphics.FillEllipse(GetColor(kHL), face, blend);
  } else {
    if (mStyle.mEmboss) {
      graphics.FillEllipse(GetColor(kPR), bounds, blend);
      graphics.FillEllipse(GetColor(kSH), bounds, blend);
      graphics.FillEllipse(AdjustedColor(GetColor(kFG), disabled),
                           IRect(bounds.L + o, bounds.T + o, bounds.R, bounds.B), nullptr);
    }
    graphics.FillEllipse(AdjustedColor(GetColor(kPR), disabled), mStyle.mEmboss ? inner : bounds, nullptr);
    if (OwnerAnimating()) DrawSplash(graphics, bounds);
  }
  if (mStyle.mDrawFrame) graphics.DrawEllipse(GetColor(kFR), bounds, blend, mStyle.mFrameThickness);
}

// The highlight is painted in the pressed state as well, which the other two shapes do not do.
// Emboss has no effect on a triangle.
IRect IVectorBase::DrawPressableTriangle(IGfx& graphics, const IRect& bounds, bool pressed,
                                         bool mouseOver, float angle, bool disabled) {
  const IBlend* blend = OwnerBlend();
  const IRect handle = GetAdjustedHandleBounds(bounds);
  const Triangle t = MakeTriangle(handle, angle);
  if (!pressed) {
    if (mStyle.mDrawShadows) {
      FillTri(graphics, GetColor(kSH), t.Translated(mStyle.mShadowOffset, mStyle.mShadowOffset), blend);
    }
    FillTri(graphics, AdjustedColor(GetColor(kFG), disabled), t, nullptr);
  } else {
    FillTri(graphics, AdjustedColor(GetColor(kPR), disabled), t, nullptr);
  }
  if (mouseOver) FillTri(graphics, GetColor(kHL), t, blend);
  // The empty rectangle stands for the whole clip area, so this splash is not held inside the
  // triangle.
  if (pressed && OwnerAnimating()) DrawSplash(graphics, IRect());
  if (mStyle.mDrawFrame) {
    graphics.DrawTriangle(GetColor(kFR), t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], blend,
                          mStyle.mFrameThickness);
  }
  return handle;
}

void IVectorBase::DrawSplash(IGfx& graphics, const IRect& clipBounds) {
  graphics.PathClipRegion(clipBounds);
  graphics.FillCircle(GetColor(kHL), mSplashX, mSplashY, mSplashRadius, nullptr);
  // Lifts the clip again; otherwise whatever is drawn next would stay cut to the splash area.
  graphics.PathClipRegion(IRect());
}

// ---- Layout ----

IRect IVectorBase::MakeRects(const IRect& parent, bool hasHandle) {
  IRect result = parent;
  if (!mLabelInWidget) {
    MakeLabelRect(parent);
    // The strip below the label is all that is left for the value and the widget. A label 12 high
    // in a parent from 0 to 100 leaves 12 to 100.
    if (mLabelBounds.H() != 0.f) result = IRect(parent.L, parent.T + mLabelBounds.H(), parent.R, parent.B);
  }
  // This call is needed even with a handle, because it also places the value. The handle case then
  // replaces the widget area with one taken from the whole result, value strip included.
  mWidgetBounds = MakeValueAndWidgetRects(result);
  if (hasHandle) mWidgetBounds = GetAdjustedHandleBounds(result).GetScaledAboutCentre(mStyle.mWidgetFrac);
  // Text inside the widget shares its final rectangle, so these two lines must follow the handle
  // adjustment.
  if (mLabelInWidget) mLabelBounds = mWidgetBounds;
  if (mValueInWidget) mValueBounds = mWidgetBounds;
  return result;
}

// Leaves an empty rectangle when there is nothing to show or nothing to measure with; MakeRects
// and DrawLabel both test its height for that.
void IVectorBase::MakeLabelRect(const IRect& parent) {
  mLabelBounds = IRect();
  IGfx* graphics = mControl ? mControl->GetUI() : nullptr;
  if (!mStyle.mShowLabel || mLabelStr.GetLength() == 0 || !graphics) return;
  IRect measured;
  graphics->MeasureText(mStyle.mLabelText, mLabelStr.Get(), measured);
  // The minimum width and the fallback height keep the height above zero once a label exists. Text
  // of 40 by 12 in a parent centred on x = 50 with top 0 gives 30, 0, 70, 12.
  const float w = std::max(1.f, measured.W());
  const float h = measured.H() > 0.f ? measured.H() : w;
  const float cy = parent.T + measured.H() / 2.f;
  mLabelBounds = IRect(parent.MW() - w / 2.f, cy - h / 2.f, parent.MW() + w / 2.f, cy + h / 2.f);
}

IRect IVectorBase::MakeValueAndWidgetRects(const IRect& result) {
  const float frac = mStyle.mWidgetFrac;
  IGfx* graphics = mControl ? mControl->GetUI() : nullptr;
  // Without a value strip the widget gets the full area. mValueBounds is not touched here; for a
  // value inside the widget MakeRects sets it afterwards.
  if (!mStyle.mShowValue || mValueInWidget || !graphics) return result.GetScaledAboutCentre(frac);
  IRect measured;
  graphics->MeasureText(mStyle.mValueText, mValueStr.Get(), measured);
  // This is half the strip's width, since the rectangles reach d to either side of the centre.
  // Text 50 wide gives d = 33 and a strip of 66, which leaves the text some slack.
  const float d = measured.W() * mValueWidthFactor;
  const float h = measured.H();
  const float c = result.MW();
  switch (mStyle.mValueText.mVAlign) {
    case kVAlignTop:
      mValueBounds = IRect(c - d, result.T, c + d, result.T + h);
      return IRect(result.L, result.T + h, result.R, result.B).GetScaledAboutCentre(frac);
    // A centred value lies over the widget and takes no height from it, whereas top and bottom
    // values cut their strip off first.
    case kVAlignMiddle: {
      const float cy = result.MH();
      mValueBounds = IRect(c - d, cy - h / 2.f, c + d, cy + h / 2.f);
      return result.GetScaledAboutCentre(frac);
    }
    case kVAlignBottom:
    default:
      mValueBounds = IRect(c - d, result.B - h, c + d, result.B);
      return IRect(result.L, result.T, result.R, result.B - h).GetScaledAboutCentre(frac);
  }
}

// ---- Splash ----

void SplashClickAction(IControl* control) {
  // The vector part is a second base, so it can only be reached by a cross cast. A control that
  // lacks it still runs the animation, just without a splash point. The control itself must not be
  // null.
  auto* vector = dynamic_cast<IVectorBase*>(control);
  IGfx* graphics = control->GetUI();
  if (vector && graphics) vector->SetSplashPoint(graphics->GetPressX(), graphics->GetPressY());
  control->SetAnimationFunction(SplashAnimationStep);
  control->StartAnimation(100, true);
}

void SplashAnimationStep(IControl* control) {
  const double progress = control->GetAnimationProgress();
  // Progress of exactly 1.0 still draws the full radius; the step after that ends the animation
  // and leaves the radius alone.
  if (progress > 1.0) {
    control->OnAnimationEnd();
    return;
  }
  if (auto* vector = dynamic_cast<IVectorBase*>(control)) {
    // Growth is linear: with the default maximum of 50, half the time gives a radius of 25.
    vector->SetSplashRadius(float(progress) * vector->GetMaxSplashRadius());
  }
  control->SetDirty(false, -1);
}

}  // namespace gfx
}  // namespace plugfw
