// Text controls: a plain text box, a parameter caption, an on/off text toggle, a link and
// a layout placeholder.
#pragma once

#include "controls/IControl.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {

class ITextControl : public IControl {
 public:
  ITextControl(const IRect& bounds, const char* str = "", const ITextStyle& text = DefaultTextStyle,
               const IColor& bgColor = ColorTransparent, bool setBoundsBasedOnStr = false);

  void OnInit() override;
  void Draw(IGfx& graphics) override;
  // Stores a different text; refits the rectangles when sizing to the text.
  virtual void SetStr(const char* str);
  // printf-style straight into the string: no comparison, refit or redraw.
  virtual void SetStrFmt(int maxLength, const char* format, ...) PLUGFW_PRINTF_MEMBER(3, 4);
  virtual void ClearStr() { SetStr(""); }

  // Draw and target rectangles to the measured text, centred where the control was.
  void SetBoundsToText();
  const char* GetStr() const { return mStr.Get(); }
  const IColor& GetBGColor() const { return mBGColor; }

 protected:
  TextBuffer mStr;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr;
};

// The bound parameter's display text, with a triangle marking an enumerated parameter.
class ICaptionControl : public ITextControl {
 public:
  ICaptionControl(const IRect& bounds, int paramIdx, const ITextStyle& text = DefaultTextStyle,
                  const IColor& bgColor = ColorTransparent, bool showParamLabel = true);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnResize() override;
  void OnInit() override;
  void Draw(IGfx& graphics) override;
  const IRect& GetTriangleRect() const { return mTri; }

 protected:
  bool mShowParamLabel;
  IColor mTriangleColor = ColorBlack;
  IColor mTriangleMouseOverColor = ColorWhite;
  IRect mTri;
};

// Shows the off text at or below 0.5 and the on text above; a press flips the value.
class ITextToggleControl : public ITextControl {
 public:
  ITextToggleControl(const IRect& bounds, int paramIdx, const char* offText = "OFF",
                     const char* onText = "ON", const ITextStyle& text = DefaultTextStyle,
                     const IColor& bgColor = ColorTransparent);
  ITextToggleControl(const IRect& bounds, IControlFunction action, const char* offText = "OFF",
                     const char* onText = "ON", const ITextStyle& text = DefaultTextStyle,
                     const IColor& bgColor = ColorTransparent);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnInit() override;
  void SetDirty(bool triggerAction = true, int valIdx = -1) override;

 protected:
  TextBuffer mOffText;
  TextBuffer mOnText;
};

// Underlined text that opens a link when pressed.
class IURLControl : public ITextControl {
 public:
  IURLControl(const IRect& bounds, const char* label, const char* url,
              const ITextStyle& text = DefaultTextStyle, const IColor& bgColor = ColorTransparent,
              const IColor& mouseOverColor = ColorWhite, const IColor& clickedColor = ColorBlue);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnInit() override;
  void Draw(IGfx& graphics) override;
  bool GetClicked() const { return mClicked; }

 protected:
  TextBuffer mURLStr;
  IColor mOriginalColor;
  IColor mMouseOverColor;
  IColor mClickedColor;
  bool mClicked = false;
};

// A box with its diagonals, position and size, standing for a control still to come.
class PlaceHolder : public ITextControl {
 public:
  PlaceHolder(const IRect& bounds, const char* label = "Place Holder");

  void OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) override;
  void OnResize() override;
  void OnInit() override;
  void OnTextEntryCompletion(const char* text, int valIdx) override;
  void Draw(IGfx& graphics) override;

 protected:
  IRect mCentreLabelBounds;
  TextBuffer mTLHCStr;
  TextBuffer mWidthStr;
  TextBuffer mHeightStr;
  ITextStyle mTLGCText = DefaultTextStyle;
  ITextStyle mWidthText = DefaultTextStyle;
  ITextStyle mHeightText = DefaultTextStyle;
};

}  // namespace gfx
}  // namespace plugfw
