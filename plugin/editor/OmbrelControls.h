// The effect's own bitmap-skinned controls. They differ from the library's standard
// controls in what a press, drag, wheel turn or double-click does: knobs and the frequency
// field drag with a gearing and snap stepped parameters, selectors open the value list on
// any press, icons and invisible areas send commands (pseudo ids) to the plug-in, and the
// corner handle rescales the editor and reports the scale.
#pragma once

#include "controls/IBitmapBase.h"
#include "controls/IBitmapControls.h"
#include "controls/IBuiltInControls.h"
#include "controls/IControlBases.h"

namespace ombrel_editor {

using plugfw::gfx::IBitmap;
using plugfw::gfx::IGfx;
using plugfw::gfx::IMouseModifiers;
using plugfw::gfx::IRect;
using plugfw::gfx::ITextStyle;

// Sends a command id to the plug-in as a change from the editor; -1 sends nothing.
void SendPseudoId(plugfw::gfx::IControl& control, int pseudoId);
// Frame 2 while hovered, else frame 1, centred in the draw rectangle with the blend.
void DrawHoverFrame(IGfx& graphics, plugfw::gfx::IControl& control, const IBitmap& bitmap,
                    bool hovered);

}  // namespace ombrel_editor

// A bitmap drawn by value; presses do nothing.
class IBBitmapControlQx : public plugfw::gfx::IControl, public plugfw::gfx::IBitmapBase {
 public:
  IBBitmapControlQx(float x, float y, const plugfw::gfx::IBitmap& bitmap);
  void Draw(plugfw::gfx::IGfx& graphics) override { DrawBitmap(graphics); }
  void OnMouseDown(float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseUp(float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseDrag(float, float, float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseDoubleClick(float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseWheel(float, float, const plugfw::gfx::IMouseModifiers&, float) override {}
  void OnRescale() override;
};

// The update icon: sends its command on a press, shows a hover frame, ignores values.
class IBUpdateControlQx : public plugfw::gfx::IControl, public plugfw::gfx::IBitmapBase {
 public:
  IBUpdateControlQx(float x, float y, const plugfw::gfx::IBitmap& bitmap, int pseudoId);
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseUp(float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseDrag(float, float, float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseDoubleClick(float, float, const plugfw::gfx::IMouseModifiers&) override {}
  void OnMouseWheel(float, float, const plugfw::gfx::IMouseModifiers&, float) override {}
  void OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  // The icon keeps its look whatever value is pushed to it.
  void SetValue(double, int) override {}
  int GetPseudoId() const { return mPseudoId; }
  bool GetHover() const { return mHover; }

 private:
  int mPseudoId;
  bool mHover = false;
};

// A selector: any press opens the parameter's value list over it.
class IBPopupMenuQx : public plugfw::gfx::IControl, public plugfw::gfx::IBitmapBase {
 public:
  IBPopupMenuQx(float x, float y, int paramIdx, const plugfw::gfx::IBitmap& bitmap,
                bool wheelEnabled = false, plugfw::gfx::IControlFunction action = nullptr,
                bool hiddenDrawing = false, bool hoverFrames = false);
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const plugfw::gfx::IMouseModifiers& mod, float delta) override;
  void OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  bool GetWheelEnabled() const { return mWheelEnabled; }
  bool GetHover() const { return mHover; }

 private:
  bool mWheelEnabled;
  bool mHiddenDrawing;
  bool mHoverFrames;
  bool mHover = false;
};

// An invisible strip that sends its command on a press.
class IVClickControlHiddenQx : public plugfw::gfx::IControl {
 public:
  IVClickControlHiddenQx(const plugfw::gfx::IRect& bounds, int pseudoId);
  void Draw(plugfw::gfx::IGfx&) override {}
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  int GetPseudoId() const { return mPseudoId; }

 private:
  int mPseudoId;
};

// Draws nothing and is never hit: it only receives its parameter's value.
class IVParameterControlHiddenQx : public plugfw::gfx::IControl {
 public:
  explicit IVParameterControlHiddenQx(int paramIdx);
  void Draw(plugfw::gfx::IGfx&) override {}
};

// What the two dragged controls share: the press, the geared drag with step snapping and
// the wheel.
namespace ombrel_editor {

struct KnobGesture {
  // Raises the normalized value for a drag by (dX, dY); the drag value keeps it unsnapped.
  static double DragValue(double dragValue, int direction, bool invertVertical,
                          const IRect& bounds, double gearing, float dX, float dY,
                          const IMouseModifiers& mod);
  // The value a stepped parameter snaps down to; others keep it.
  static double SnapDown(const plugfw::gfx::IControl& control, double value);
  // The value after a wheel turn; `roundingFactor` 0 rounds to the step grid.
  static double WheelValue(const plugfw::gfx::IControl& control, const IMouseModifiers& mod,
                           float delta, double roundingFactor);
};

}  // namespace ombrel_editor

// A knob of many frames: geared vertical drag, alt-press resets, optional value box.
class IBKnobMultiControlQx : public plugfw::gfx::IBKnobControl {
 public:
  enum EValueBoxPlacement { kValueBoxTop = 0, kValueBoxMiddle = 1, kValueBoxBottom = 2 };

  IBKnobMultiControlQx(float x, float y, int paramIdx, const plugfw::gfx::IBitmap& bitmap,
                       const plugfw::gfx::ITextStyle& text, const plugfw::gfx::IColor& valueBoxColor,
                       int valueTextLength, int direction, double gearing, bool promptingDisabled,
                       bool showValueOnHover, bool showLabel, int verticalPlacement,
                       bool alwaysShowValue, bool fillValueBox, float rightAlignOffset);
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const plugfw::gfx::IMouseModifiers& mod, float delta) override;
  void OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void SetValueFromUserInput(double value, int valIdx) override;
  // The box the value text is drawn in (and prompted over).
  plugfw::gfx::IRect ValueBox(plugfw::gfx::IGfx& graphics) const;
  bool ShowsValue() const { return (mHover && mShowValueOnHover) || mAlwaysShowValue; }
  bool GetHover() const { return mHover; }

 private:
  bool mShowLabel;
  bool mHover = false;
  bool mShowValueOnHover;
  bool mAlwaysShowValue;
  bool mFillValueBox;
  plugfw::gfx::IColor mValueBoxColor;
  int mVerticalPlacement;
  plugfw::TextBuffer mMeasuringText;
  int mSavedMouseOverIdx = -1;
  float mRightAlignOffset;
};

// The frequency field: a value display dragged like a knob, with text entry on a
// double-click.
class IBParameterControlQx : public plugfw::gfx::IKnobControlBase, public plugfw::gfx::IBitmapBase {
 public:
  IBParameterControlQx(float x, float y, int paramIdx, const plugfw::gfx::IBitmap& bitmap,
                       const plugfw::gfx::ITextStyle& text);
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseWheel(float x, float y, const plugfw::gfx::IMouseModifiers& mod, float delta) override;
  void OnRescale() override;
  void SetValueFromUserInput(double value, int valIdx) override;
  // The parameter's display text, with its unit label.
  void ValueText(plugfw::TextBuffer& out) const;

 private:
  bool mShowLabel = true;
  int mSavedMouseOverIdx = -1;
};

// The corner handle: rescales (or resizes) the editor by dragging and reports the scale.
class IBCornerResizerControlQx : public plugfw::gfx::ICornerResizerControl,
                                 public plugfw::gfx::IBitmapBase {
 public:
  enum EHandleMode { kScaleWithControlKey = 0, kAlwaysSize = 1, kAlwaysScale = 2 };

  IBCornerResizerControlQx(const plugfw::gfx::IRect& graphicsBounds, const plugfw::gfx::IBitmap& bitmap,
                           int sizeRescaleId, int sizeResetId, int scaleRescaleId, int scaleResetId,
                           int handleMode);
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void OnResize() override;
  bool GetHover() const { return mHover; }

 private:
  void ChooseResizeMode(const plugfw::gfx::IMouseModifiers& mod);
  bool ScaleMode() const;

  int mSizeRescaleId;
  int mSizeResetId;
  int mScaleRescaleId;
  int mScaleResetId;
  int mHandleMode;
  float mDrawOffsetX = 0.f;
  float mDrawOffsetY = 0.f;
  bool mHover = false;
};
