/*
 * Shows and edits short texts. ITextControl holds the string, paints the background and text, and
 * can shrink its rectangle to fit; the derived controls feed it from a parameter, an on/off value,
 * a link label or a typed entry. SetStr is the usual way in: it stores a changed text, refits if
 * asked and marks the control dirty. Fitting needs the graphics context, so it waits for OnInit,
 * and geometry that depends on the rectangle is refreshed in OnResize.
 */
#include "controls/ITextControls.h"

#include <cstdarg>
#include <cstring>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr int kPlaceHolderTextLength = 32;

// A function, because the base class needs the finished style before the PlaceHolder constructor
// body runs.
ITextStyle PlaceHolderStyle() {
  ITextStyle style = DefaultTextStyle;
  style.mSize = 20.f;
  style.SetFont("Roboto-Regular");
  return style;
}

}  // namespace

// ---- ITextControl ----

ITextControl::ITextControl(const IRect& bounds, const char* str, const ITextStyle& text,
                           const IColor& bgColor, bool setBoundsBasedOnStr)
    : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor), mSetBoundsBasedOnStr(setBoundsBasedOnStr) {
  // Plain text lets the mouse pass; derived controls that react to it switch this back in their
  // own constructors.
  SetIgnoreMouse(true);
  SetText(text);
}

void ITextControl::OnInit() {
  if (mSetBoundsBasedOnStr) SetBoundsToText();
}

void ITextControl::Draw(IGfx& graphics) {
  graphics.FillRect(mBGColor, GetRECT(), GetBlend());
  // The background is painted even when there is no text. While a text entry is open on this
  // control its own text is held back, so the two do not overlap.
  if (mStr.GetLength() == 0 || graphics.GetControlInTextEntry() == this) return;
  graphics.DrawText(GetText(), mStr.Get(), GetRECT(), GetBlend());
}

void ITextControl::SetStr(const char* str) {
  if (!str) str = "";
  // An unchanged text stops here, so repeated calls cost no refit or redraw.
  // ITextToggleControl::SetDirty also relies on this to end its recursion.
  if (std::strcmp(str, mStr.Get() ? mStr.Get() : "") == 0) return;
  mStr.Set(str);
  if (mSetBoundsBasedOnStr) SetBoundsToText();
  SetDirty(false, -1);
}

// A caller that wants the new text shown or fitted has to call SetDirty or SetBoundsToText
// afterwards.
void ITextControl::SetStrFmt(int maxLength, const char* format, ...) {
  va_list args;
  va_start(args, format);
  mStr.FormatInto(false, maxLength, format, args);
  va_end(args);
}

void ITextControl::SetBoundsToText() {
  if (!GetUI()) return;
  IRect measured;
  GetUI()->MeasureText(GetText(), mStr.Get(), measured);
  // Keeps the centre of the present rectangle: one spanning 0 to 100 with a text 40 wide becomes
  // 30 to 70. A later refit starts from this fitted rectangle, not from the one given at
  // construction.
  const IRect r = GetRECT().GetCentredInside(measured.W(), measured.H());
  SetTargetAndDrawRECTs(r);
  // Lets derived classes recompute what they derive from the rectangle.
  OnResize();
}

// ---- ICaptionControl ----

ICaptionControl::ICaptionControl(const IRect& bounds, int paramIdx, const ITextStyle& text,
                                 const IColor& bgColor, bool showParamLabel)
    : ITextControl(bounds, "", text, bgColor), mShowParamLabel(showParamLabel) {
  SetParamIdx(paramIdx, 0);
  DisablePrompt(false);
  // The second press of a double click is handled as another OnMouseDown.
  SetDblAsSingleClick(true);
  SetIgnoreMouse(false);
}

void ICaptionControl::OnInit() { ITextControl::OnInit(); }

void ICaptionControl::OnMouseDown(float, float, const IMouseModifiers& mod) {
  if (!(mod.L || mod.R) || GetPromptDisabled() || !GetParam(0) || !GetUI()) return;
  GetUI()->PromptUserInput(*this, GetRECT(), 0);
}

void ICaptionControl::OnResize() {
  const IParam* param = GetParam(0);
  // For other parameter types mTri is left as it is, empty from the start, and Draw then skips the
  // triangle.
  if (!param || param->Type() != kTypeEnum) return;
  const IRect& r = GetRECT();
  // Centred a tenth of the width in from the right edge: a caption 100 wide and 20 high, at the
  // origin, gets x = 90 and a triangle from 86 to 94 across and 7.5 to 12.5 down.
  const float x = r.R - 0.1f * r.W();
  mTri = IRect(x - 4.f, r.MH() - 2.5f, x + 4.f, r.MH() + 2.5f);
}

void ICaptionControl::Draw(IGfx& graphics) {
  if (const IParam* param = GetParam(0)) {
    TextBuffer display;
    param->GetDisplay(param->Value(), false, display);
    if (mShowParamLabel && param->GetLabel() && param->GetLabel()[0]) {
      display.Append(" ");
      display.Append(param->GetLabel());
    }
    // Written straight to mStr, as SetStr would mark the control dirty in the middle of drawing.
    // With a parameter bound, this replaces any text set by other means at each draw.
    mStr.Set(display.Get());
  }
  ITextControl::Draw(graphics);
  if (mTri.W() <= 0.f) return;
  const IBlend half(kBlendDefault, 0.5f);
  const bool over = GetMouseIsOver();
  // Points down: two corners on the top edge, one at the bottom middle. Half weight normally, no
  // blend while the mouse is over it.
  graphics.FillTriangle(over ? mTriangleMouseOverColor : mTriangleColor, mTri.L, mTri.T, mTri.R, mTri.T,
                        mTri.MW(), mTri.B, over ? nullptr : &half);
}

// ---- ITextToggleControl ----

ITextToggleControl::ITextToggleControl(const IRect& bounds, int paramIdx, const char* offText,
                                       const char* onText, const ITextStyle& text, const IColor& bgColor)
    : ITextControl(bounds, offText, text, bgColor), mOffText(offText), mOnText(onText) {
  SetParamIdx(paramIdx, 0);
  SetIgnoreMouse(false);
  SetDblAsSingleClick(true);
}

ITextToggleControl::ITextToggleControl(const IRect& bounds, IControlFunction action, const char* offText,
                                       const char* onText, const ITextStyle& text, const IColor& bgColor)
    : ITextControl(bounds, offText, text, bgColor), mOffText(offText), mOnText(onText) {
  SetActionFunction(std::move(action));
  SetIgnoreMouse(false);
  SetDblAsSingleClick(true);
}

void ITextToggleControl::OnInit() { ITextControl::OnInit(); }

void ITextToggleControl::OnMouseDown(float, float, const IMouseModifiers&) {
  SetValue(GetValue(0) < 0.5 ? 1.0 : 0.0, 0);
  // Picks the matching text and runs the action.
  SetDirty(true, 0);
}

void ITextToggleControl::SetDirty(bool triggerAction, int) {
  const char* text = GetValue(0) > 0.5 ? mOnText.Get() : mOffText.Get();
  // SetStr calls the virtual SetDirty(false, -1) on a change and so comes back here once. By then
  // mStr already holds the text, so the inner SetStr returns at its comparison. The inner call
  // passes false, leaving the action to the outer call below, after the text is up to date.
  ITextControl::SetStr(text);
  IControl::SetDirty(triggerAction, -1);
}

// ---- IURLControl ----

IURLControl::IURLControl(const IRect& bounds, const char* label, const char* url, const ITextStyle& text,
                         const IColor& bgColor, const IColor& mouseOverColor, const IColor& clickedColor)
    : ITextControl(bounds, label, text, bgColor),
      mURLStr(url ? url : ""),
      mOriginalColor(text.mFGColor),
      mMouseOverColor(mouseOverColor),
      mClickedColor(clickedColor) {
  SetIgnoreMouse(false);
}

void IURLControl::OnInit() { ITextControl::OnInit(); }

void IURLControl::OnMouseDown(float, float, const IMouseModifiers&) {
  if (!GetUI()) return;
  GetUI()->OpenURL(mURLStr.Get());
  // Releases the capture during the press, so the link does not hold the mouse once the page
  // opens.
  GetUI()->ReleaseMouseCapture();
  mClicked = true;
}

void IURLControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  if (GetUI()) GetUI()->SetMouseCursor(kHandCursor);
  IControl::OnMouseOver(x, y, mod);
}

void IURLControl::OnMouseOut() {
  if (GetUI()) GetUI()->SetMouseCursor(kArrowCursor);
  IControl::OnMouseOut();
}

void IURLControl::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  graphics.FillRect(mBGColor, r, GetBlend());
  // Works on a copy, so the hover and clicked colours never reach the stored style. Hover wins
  // over clicked, and clicked over the original colour.
  ITextStyle style = GetText();
  style.mFGColor = GetMouseIsOver() ? mMouseOverColor : (mClicked ? mClickedColor : mOriginalColor);
  if (mStr.GetLength() == 0) return;
  IRect measured;
  graphics.MeasureText(style, mStr.Get(), measured);
  // Centred text: offsets measured around zero are moved to the middle. L = -30 and R = 30 in a
  // control centred at 100 underline 70 to 130; near and far alignment use only the width, from
  // their own edge.
  float x1 = r.MW() + measured.L;
  float x2 = r.MW() + measured.R;
  if (style.mAlign == kAlignNear) {
    x1 = r.L;
    x2 = r.L + measured.W();
  } else if (style.mAlign == kAlignFar) {
    x1 = r.R - measured.W();
    x2 = r.R;
  }
  // Top-aligned text is underlined at its own bottom edge below the top.
  float y = r.MH() + measured.B;
  if (style.mVAlign == kVAlignBottom) y = r.B;
  else if (style.mVAlign == kVAlignTop) y = r.T + measured.H();
  graphics.DrawLine(style.mFGColor, x1, y, x2, y, GetBlend(), 1.f);
  graphics.DrawText(style, mStr.Get(), r, GetBlend());
}

// ---- PlaceHolder ----

PlaceHolder::PlaceHolder(const IRect& bounds, const char* label)
    : ITextControl(bounds, label, PlaceHolderStyle(), ColorWhite) {
  DisablePrompt(false);
  SetIgnoreMouse(false);
}

void PlaceHolder::OnInit() { ITextControl::OnInit(); }

void PlaceHolder::OnResize() {
  const IRect& r = GetRECT();
  // The texts are formatted here rather than in Draw, as they change only with the rectangle.
  mTLHCStr.SetFormatted(kPlaceHolderTextLength, "%0.1f, %0.1f", double(r.L), double(r.T));
  mWidthStr.SetFormatted(kPlaceHolderTextLength, "%0.1f", double(r.W()));
  mHeightStr.SetFormatted(kPlaceHolderTextLength, "%0.1f", double(r.H()));
}

void PlaceHolder::OnMouseDoubleClick(float, float, const IMouseModifiers&) {
  // The entry starts with the present label, and the result comes back through
  // OnTextEntryCompletion.
  if (GetUI()) GetUI()->CreateTextEntry(*this, GetText(), GetRECT(), mStr.Get());
}

void PlaceHolder::OnTextEntryCompletion(const char* text, int) { SetStr(text); }

void PlaceHolder::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  graphics.FillRect(mBGColor, r, GetBlend());
  const IBlend half(kBlendDefault, 0.5f);
  // The diagonals go first so that the label boxes cover them.
  graphics.DrawLine(ColorRed, r.L, r.T, r.R, r.B, &half, 2.f);
  graphics.DrawLine(ColorRed, r.L, r.B, r.R, r.T, &half, 2.f);

  // Each text over a box of the background colour the size of the text.
  auto label = [&](const ITextStyle& style, const TextBuffer& text, float x, float y, float weight) {
    IRect box;
    graphics.MeasureText(style, text.Get(), box);
    // Measured around the origin, then moved to the point where the text is drawn, so box and text
    // line up.
    box = box.GetTranslated(x, y);
    const IBlend blend(kBlendDefault, weight);
    graphics.FillRect(mBGColor, box, &blend);
    graphics.DrawTextAtPoint(style, text.Get(), x, y);
  };
  label(mHeightText, mHeightStr, r.L + 10.f, r.MH(), 0.5f);
  label(mWidthText, mWidthStr, r.MW(), r.T + 10.f, 0.75f);
  label(mTLGCText, mTLHCStr, r.L + 10.f, r.T + 10.f, 0.5f);

  if (mStr.GetLength() == 0) return;
  // Starts from the whole rectangle, not an empty one, so the measured box lies in place inside
  // the control; the fill and the text below use it without an offset.
  IRect box = r;
  graphics.MeasureText(GetText(), mStr.Get(), box);
  mCentreLabelBounds = box;
  const IBlend threeQuarters(kBlendDefault, 0.75f);
  graphics.FillRect(mBGColor, box, &threeQuarters);
  graphics.DrawText(GetText(), mStr.Get(), box);
}

}  // namespace gfx
}  // namespace plugfw
