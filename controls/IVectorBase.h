// The look shared by every vector-drawn control: its style, label and value strings, the
// three areas a control is split into (widget, label, value) and the drawing steps the
// controls combine: background, label, value and pressable shapes with a click splash.
#pragma once

#include <cstdint>

#include "framework/TextBuffer.h"
#include "graphics/IGfxStructs.h"

namespace plugfw {
namespace gfx {

class IControl;
class IGfx;

enum class IVectorShape : int32_t {
  Rectangle = 0,
  Ellipse = 1,
  Triangle = 2,
  TopRounded = 3,   // top corners rounded, bottom corners square
  SideRounded = 4,  // drawn as a rectangle by a single shape
};

// The second base of a vector control; the first is the control itself (the owner).
class IVectorBase {
 public:
  // Brightness subtracted from each channel of a disabled face: int(-0.25 × 255).
  static constexpr int kDisabledShift = -63;

  explicit IVectorBase(const IVectorStyle& style, bool labelInWidget = false,
                       bool valueInWidget = false);
  IVectorBase(const IVectorBase&) = delete;
  IVectorBase& operator=(const IVectorBase&) = delete;

  // Sets the owner and the label string.
  void AttachIControl(IControl* control, const char* label);

  // Replaces the whole style; no redraw and no new layout.
  virtual void SetStyle(const IVectorStyle& style);
  virtual void DrawBackground(IGfx& graphics, const IRect& bounds);
  virtual void DrawWidget(IGfx& graphics);
  virtual void DrawLabel(IGfx& graphics);
  virtual void DrawValue(IGfx& graphics, bool mouseOver);
  virtual void DrawPressableShape(IGfx& graphics, IVectorShape shape, const IRect& bounds,
                                  bool pressed, bool mouseOver, bool disabled);

  // Each returns the handle: the rectangle less half the frame and the shadow room.
  IRect DrawPressableRectangle(IGfx& graphics, const IRect& bounds, bool pressed, bool mouseOver,
                               bool disabled, bool roundTopLeft = true, bool roundTopRight = true,
                               bool roundBottomLeft = true, bool roundBottomRight = true);
  void DrawPressableEllipse(IGfx& graphics, const IRect& bounds, bool pressed, bool mouseOver,
                            bool disabled);
  IRect DrawPressableTriangle(IGfx& graphics, const IRect& bounds, bool pressed, bool mouseOver,
                              float angle, bool disabled);
  // The click splash clipped to the rectangle (empty: the whole clip area).
  void DrawSplash(IGfx& graphics, const IRect& clipBounds);

  // Splits the parent into label, value and widget areas; returns the parent less the
  // label strip, which becomes the control's target rectangle.
  IRect MakeRects(const IRect& parent, bool hasHandle = false);

  // The handle inside a rectangle: half the frame off each side, then the shadow room.
  IRect GetAdjustedHandleBounds(const IRect& bounds) const;
  // A face colour as the disabled look draws it.
  static IColor AdjustedColor(const IColor& color, bool disabled);
  float GetRoundedCornerRadius(const IRect& bounds) const;

  const IVectorStyle& GetStyle() const { return mStyle; }
  const IColor& GetColor(IVectorColorSlot slot) const { return mStyle.mColorSpec.GetColor(slot); }
  void SetColor(IVectorColorSlot slot, const IColor& color) { mStyle.mColorSpec.SetColor(slot, color); }
  IControl* GetOwner() const { return mControl; }

  const IRect& GetWidgetBounds() const { return mWidgetBounds; }
  const IRect& GetLabelBounds() const { return mLabelBounds; }
  const IRect& GetValueBounds() const { return mValueBounds; }
  const char* GetLabelStr() const { return mLabelStr.Get(); }
  void SetLabelStr(const char* label) { mLabelStr.Set(label ? label : ""); }
  const char* GetValueStr() const { return mValueStr.Get(); }
  void SetValueStr(const char* value) { mValueStr.Set(value ? value : ""); }
  IVectorShape GetShape() const { return mShape; }
  void SetShape(IVectorShape shape) { mShape = shape; }
  bool GetLabelInWidget() const { return mLabelInWidget; }
  bool GetValueInWidget() const { return mValueInWidget; }

  float GetSplashRadius() const { return mSplashRadius; }
  void SetSplashRadius(float radius) { mSplashRadius = radius; }
  void SetSplashPoint(float x, float y) {
    mSplashX = x;
    mSplashY = y;
  }
  float GetSplashX() const { return mSplashX; }
  float GetSplashY() const { return mSplashY; }
  float GetMaxSplashRadius() const { return mMaxSplashRadius; }
  float GetTrackSize() const { return mTrackSize; }
  void SetTrackSize(float size) { mTrackSize = size; }
  float GetValueWidthFactor() const { return mValueWidthFactor; }

 protected:
  // Not virtual: the owning control is deleted through its own base.
  ~IVectorBase() = default;

  // The control's blend, or none before an owner is set.
  const IBlend* OwnerBlend() const;
  bool OwnerAnimating() const;

  IControl* mControl = nullptr;
  IVectorStyle mStyle;
  bool mLabelInWidget = false;
  bool mValueInWidget = false;
  float mSplashRadius = 0.f;
  float mSplashX = 0.f;
  float mSplashY = 0.f;
  float mMaxSplashRadius = 50.f;
  float mTrackSize = 2.f;
  float mValueWidthFactor = 0.66f;
  IRect mWidgetBounds;
  IRect mLabelBounds;
  IRect mValueBounds;
  TextBuffer mLabelStr;
  TextBuffer mValueStr;
  IVectorShape mShape = IVectorShape::Rectangle;

 private:
  void MakeLabelRect(const IRect& parent);
  IRect MakeValueAndWidgetRects(const IRect& result);
};

// Action of a vector control: a 100 ms click splash from the graphics' last press.
void SplashClickAction(IControl* control);
// Animation step of the splash: grows the radius, ends the animation when its time is up.
void SplashAnimationStep(IControl* control);

}  // namespace gfx
}  // namespace plugfw
