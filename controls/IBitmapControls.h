// Controls drawn from multi-frame bitmap strips: switch, knob, button, slider and bitmap
// font text. Each joins a behaviour base with the bitmap base.
#pragma once

#include "controls/IBitmapBase.h"
#include "controls/IControlBases.h"
#include "controls/ITextControls.h"

namespace plugfw {
namespace gfx {

// Each press steps to the next frame's value, wrapping to 0 after the last frame.
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase {
 public:
  IBSwitchControl(const IRect& bounds, const IBitmap& bitmap, int paramIdx = -1);
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1);

  void Draw(IGfx& graphics) override { DrawBitmap(graphics); }
  void OnRescale() override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
};

class IBKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, int direction = kVertical,
                double gearing = 4.0);

  void Draw(IGfx& graphics) override { DrawBitmap(graphics); }
  void OnRescale() override;
  // The drawing of a rotating-bitmap knob: the whole bitmap centred on the draw rectangle,
  // turned by value 0 × 260 − 130 degrees (−130 at 0, upright at 0.5), with the control's
  // blend. A knob class that turns its bitmap draws with this.
  void DrawRotatedKnobBitmap(IGfx& graphics);
};

class IBButtonControl : public IButtonControlBase, public IBitmapBase {
 public:
  IBButtonControl(const IRect& bounds, const IBitmap& bitmap, IControlFunction action = ClickAnimationAction);
  IBButtonControl(float x, float y, const IBitmap& bitmap, IControlFunction action = ClickAnimationAction);

  void Draw(IGfx& graphics) override { DrawBitmap(graphics); }
  void OnRescale() override;
};

// The bitmap base holds the handle; an optional track bitmap is drawn beneath it.
class IBSliderControl : public ISliderControlBase, public IBitmapBase {
 public:
  IBSliderControl(const IRect& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx, int direction = kVertical, double gearing = 4.0);
  IBSliderControl(float x, float y, float length, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx, int direction = kVertical, double gearing = 4.0);

  void Draw(IGfx& graphics) override;
  void OnRescale() override;
  void OnResize() override;
  // The handle rectangle for a value; a negative value means the current value.
  IRect GetHandleBounds(double value = -1.0) const;

 protected:
  IBitmap mTrackBitmap;
};

// Text drawn from a bitmap font of fixed-size characters.
class IBTextControl : public ITextControl, public IBitmapBase {
 public:
  IBTextControl(const IRect& bounds, const IBitmap& bitmapFont, const ITextStyle& text = DefaultTextStyle,
                const char* str = "", int charWidth = 6, int charHeight = 12, int charOffset = 0,
                bool multiLine = false, bool vCenter = true, EBlendMode blend = kBlendDefault);

  void Draw(IGfx& graphics) override;
  void OnRescale() override;

 protected:
  int32_t mCharWidth;
  int32_t mCharHeight;
  int32_t mCharOffset;
  bool mMultiLine;
  bool mVCentre;
};

}  // namespace gfx
}  // namespace plugfw
