/*
 * Draws and handles vector-style buttons, switches, toggles, slide switches, tabs and radio
 * buttons. For the controls with several states, SelectedState turns the value, 0 to 1, into a
 * state index, and a press on a tab does the reverse. OnResize lays out the rectangles that
 * drawing and hit testing use later, so it has to run before them. Handlers change the value or
 * the hover state and then call SetDirty, which in a switch also refreshes the parameter's text.
 * The slide switch adds an animation: its action moves the handle to the next cell, and the
 * rectangles are worked out again at the end.
 */
#include "controls/IVButtonControls.h"

#include <algorithm>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// The state a value selects among n: the nearest, kept inside 0..n-1.
int SelectedState(double value, int numStates) {
  if (numStates <= 1) return 0;
  value = value >= 0.0 ? std::min(value, 1.0) : 0.0;  // NaN reads as 0
  // Adding 0.5 before the cut to int rounds to the nearest state, with halves going up. With 4
  // states, 0.3 gives 0.9 + 0.5 = 1.4 and so state 1, while 0.5 gives 1.5 + 0.5 = 2.
  const int idx = int(value * double(numStates - 1) + 0.5);
  return std::clamp(idx, 0, numStates - 1);
}

// Moves each edge on its own, so position and size change together: a left edge going from 0 to 30
// is at 15 when t is 0.5. t is not clamped here; SlideStep stops calling once progress is above 1.
IRect Lerp(const IRect& a, const IRect& b, float t) {
  return IRect(a.L + (b.L - a.L) * t, a.T + (b.T - a.T) * t, a.R + (b.R - a.R) * t, a.B + (b.B - a.B) * t);
}

// Cell k of n equal cells of the rectangle: columns when horizontal, rows when vertical.
IRect Cell(const IRect& r, int k, int n, bool horizontal) {
  if (horizontal) {
    // Edges are k and k + 1 times the same width, so neighbours share an edge: 90 split in 3 gives
    // 0..30, 30..60 and 60..90. n must be above 0, which both callers ensure.
    const float w = r.W() / float(n);
    return IRect(r.L + float(k) * w, r.T, r.L + float(k + 1) * w, r.B);
  }
  const float h = r.H() / float(n);
  return IRect(r.L, r.T + float(k) * h, r.R, r.T + float(k + 1) * h);
}

}  // namespace

// ---- Button ----

IVButtonControl::IVButtonControl(const IRect& bounds, IControlFunction action, const char* label,
                                 const IVectorStyle& style, bool labelInButton, bool valueInButton,
                                 IVectorShape shape)
    : IButtonControlBase(bounds, std::move(action)), IVectorBase(style, labelInButton, valueInButton) {
  mShape = shape;
  AttachIControl(this, label);
  SetText(style.mValueText);
}

void IVButtonControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawWidget(graphics);
  DrawLabel(graphics);
  DrawValue(graphics, false);
}

void IVButtonControl::DrawWidget(IGfx& graphics) {
  // The button looks pressed for as long as its value is not 0, wherever the mouse is.
  DrawPressableShape(graphics, mShape, mWidgetBounds, GetValue(0) != 0.0, GetMouseIsOver(), IsDisabled());
}

void IVButtonControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), true));
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

// Only the widget answers the mouse; a label or value placed outside it does not.
bool IVButtonControl::IsHit(float x, float y) const { return mWidgetBounds.Contains(x, y); }

// ---- Switch ----

IVSwitchControl::IVSwitchControl(const IRect& bounds, int paramIdx, const char* label,
                                 const IVectorStyle& style, bool valueInButton)
    : ISwitchControlBase(bounds, paramIdx, SplashClickAction, 2), IVectorBase(style, false, valueInButton) {
  Setup(style, label, valueInButton);
}

IVSwitchControl::IVSwitchControl(const IRect& bounds, IControlFunction action, const char* label,
                                 const IVectorStyle& style, int numStates, bool valueInButton)
    : ISwitchControlBase(bounds, -1, std::move(action), numStates), IVectorBase(style, false, valueInButton) {
  Setup(style, label, valueInButton);
}

void IVSwitchControl::Setup(const IVectorStyle& style, const char* label, bool valueInButton) {
  AttachIControl(this, label);
  ITextStyle text = style.mValueText;
  if (valueInButton) {
    // The alignment is set twice because text is a copy of the style passed in: this line serves
    // the vector style's drawing, the next one the control's own text.
    mStyle.mValueText.mVAlign = kVAlignMiddle;
    text.mVAlign = kVAlignMiddle;
  }
  SetText(text);
}

int IVSwitchControl::GetSelectedIdx() const { return SelectedState(GetValue(0), mNumStates); }

void IVSwitchControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  DrawWidget(graphics);
  DrawValue(graphics, false);
}

void IVSwitchControl::DrawWidget(IGfx& graphics) {
  // Pressed follows mMouseDown here, not the value: the shape tells whether the switch is held,
  // and the state shows in the value text.
  DrawPressableShape(graphics, mShape, mWidgetBounds, mMouseDown, GetMouseIsOver(), IsDisabled());
}

void IVSwitchControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), true));
  // The qualified call goes to the IControl version and past this class's own OnMouseOut, which
  // would call SetDirty as well.
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

bool IVSwitchControl::IsHit(float x, float y) const { return mWidgetBounds.Contains(x, y); }

void IVSwitchControl::OnMouseOut() {
  ISwitchControlBase::OnMouseOut();
  SetDirty(false, -1);
}

// A cancelled touch is a release that never happened: the pressed look goes.
void IVSwitchControl::OnTouchCancelled(float, float, const IMouseModifiers&) {
  mMouseDown = false;
  // False keeps the action from running: a cancelled touch changes the look, not the value.
  SetDirty(false, -1);
}

void IVSwitchControl::OnInit() {
  ISwitchControlBase::OnInit();
  const IParam* param = GetParam(0);
  if (!param) return;
  param->GetDisplayWithUnit(mValueStr, true);
  // A label given to the constructor is kept; the parameter's name fills in when there is none.
  if (mLabelStr.GetLength() == 0) SetLabelStr(param->GetName());
}

void IVSwitchControl::SetDirty(bool triggerAction, int) {
  // The base call comes first, so the text below shows the value the parameter holds after it. The
  // value index is not used: the base gets -1 whatever the caller passed.
  ISwitchControlBase::SetDirty(triggerAction, -1);
  const IParam* param = GetParam(0);
  if (param) param->GetDisplay(param->Value(), false, mValueStr, true);
}

// ---- Toggle ----

IVToggleControl::IVToggleControl(const IRect& bounds, int paramIdx, const char* label,
                                 const IVectorStyle& style, const char* offText, const char* onText)
    : IVSwitchControl(bounds, paramIdx, label, style, true) {
  // A null text is stored as an empty one, so DrawValue needs no null test.
  mOffText.Set(offText ? offText : "");
  mOnText.Set(onText ? onText : "");
}

IVToggleControl::IVToggleControl(const IRect& bounds, IControlFunction action, const char* label,
                                 const IVectorStyle& style, const char* offText, const char* onText,
                                 bool initialState)
    : IVSwitchControl(bounds, std::move(action), label, style, 2, true) {
  mOffText.Set(offText ? offText : "");
  mOnText.Set(onText ? onText : "");
  SetValue(initialState ? 1.0 : 0.0, 0);
}

void IVToggleControl::DrawWidget(IGfx& graphics) {
  // Unlike the plain switch, a toggle stays pressed while it is on. DrawValue uses the same limit
  // of 0.5, so the shape and the text agree.
  DrawPressableShape(graphics, mShape, mWidgetBounds, GetValue(0) > 0.5, GetMouseIsOver(), IsDisabled());
}

void IVToggleControl::DrawValue(IGfx& graphics, bool mouseOver) {
  if (mouseOver) graphics.FillRect(GetColor(kHL), mValueBounds, GetBlend());
  const char* text = GetValue(0) > 0.5 ? mOnText.Get() : mOffText.Get();
  graphics.DrawText(mStyle.mValueText, text, mValueBounds, GetBlend());
}

// ---- Slide switch ----

IVSlideSwitchControl::IVSlideSwitchControl(const IRect& bounds, int paramIdx, const char* label,
                                           const IVectorStyle& style, bool valueInButton, int direction)
    : IVSwitchControl(bounds, paramIdx, label, style, valueInButton), mDirection(direction) {
  // Takes the place of the SplashClickAction that the base constructor was given.
  SetActionFunction(StartSlide);
}

IVSlideSwitchControl::IVSlideSwitchControl(const IRect& bounds, IControlFunction action,
                                           const char* label, const IVectorStyle& style,
                                           bool valueInButton, int direction, int numStates,
                                           int initialValue)
    : IVSwitchControl(bounds, nullptr, label, style, numStates, valueInButton), mDirection(direction) {
  SetValue(double(initialValue), 0);
  SetActionFunction(StartSlide);
  // The caller's action is kept for the end of the animation, so it runs once the handle has
  // arrived and not at the press. That is why the base constructor got nullptr: StartSlide holds
  // the place of the normal action.
  SetAnimationEndActionFunction(std::move(action));
}

void IVSlideSwitchControl::StartSlide(IControl* control) {
  control->SetAnimationFunction(SlideStep);
  control->StartAnimation(100, true);
}

void IVSlideSwitchControl::SlideStep(IControl* control) {
  auto* slide = static_cast<IVSlideSwitchControl*>(control);
  const double progress = control->GetAnimationProgress();
  // Past 1.0 the handle is not moved further, which would carry it beyond its cell; OnAnimationEnd
  // puts it exactly on the cell of the current state.
  if (progress > 1.0) {
    control->OnAnimationEnd();
    return;
  }
  slide->MoveHandle(progress);
}

void IVSlideSwitchControl::MoveHandle(double progress) {
  mHandleBounds = Lerp(mStartHandleBounds, mEndHandleBounds, float(progress));
  if (mValueInWidget) mValueBounds = mHandleBounds;
}

void IVSlideSwitchControl::UpdateRects() {
  const int n = mNumStates;
  // Keeps zero states away from the division in Cell and the modulo below.
  if (n < 1) return;
  const int i = GetSelectedIdx();
  const bool horizontal = mDirection == kHorizontal;
  mStartHandleBounds = Cell(mWidgetBounds, i, n, horizontal);
  mHandleBounds = mStartHandleBounds;
  // The target of the next slide is worked out in advance and wraps at the end: with 3 states and
  // i = 2, (2 + 1) % 3 = 0, so the handle slides back to the first cell.
  mEndHandleBounds = Cell(mWidgetBounds, (i + 1) % n, n, horizontal);
  if (mValueInWidget) mValueBounds = mHandleBounds;
}

void IVSlideSwitchControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawWidget(graphics);
  DrawLabel(graphics);
  // The value text is left out during a slide and returns when the handle rests.
  if (!GetAnimationFunction()) DrawValue(graphics, false);
}

void IVSlideSwitchControl::DrawWidget(IGfx& graphics) {
  DrawTrack(graphics, mWidgetBounds);
  DrawPressableShape(graphics, mShape, mHandleBounds, mMouseDown, GetMouseIsOver(), IsDisabled());
}

void IVSlideSwitchControl::DrawTrack(IGfx& graphics, const IRect& bounds) {
  graphics.FillRoundRect(GetColor(kSH), bounds, GetRoundedCornerRadius(bounds), nullptr);
}

void IVSlideSwitchControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), true));
  IControl::OnMouseOut();
  // Splits mWidgetBounds into cells, so it has to follow the new layout from MakeRects.
  UpdateRects();
  SetDirty(false, -1);
}

void IVSlideSwitchControl::SetDirty(bool triggerAction, int valIdx) {
  IVSwitchControl::SetDirty(triggerAction, valIdx);
  // If the base call has started a slide, the old start and end cells must stay, since the handle
  // moves between them. UpdateRects would make it jump to the new cell at once.
  if (!GetAnimationFunction()) UpdateRects();
}

void IVSlideSwitchControl::OnAnimationEnd() {
  // Called directly, because SetDirty skips it while the animation function is set. The value is
  // already the new one, so the cell just reached becomes the start of the next slide.
  UpdateRects();
  IVSwitchControl::OnAnimationEnd();
}

// ---- Tabs ----

IVTabSwitchControl::IVTabSwitchControl(const IRect& bounds, int paramIdx,
                                       std::initializer_list<const char*> options, const char* label,
                                       const IVectorStyle& style, IVectorShape shape, int direction)
    : ISwitchControlBase(bounds, paramIdx, SplashClickAction, int(options.size())),
      IVectorBase(style, false, false),
      mTabShape(shape),
      mDirection(direction) {
  AttachIControl(this, label);
  SetTabTexts(options);
}

IVTabSwitchControl::IVTabSwitchControl(const IRect& bounds, IControlFunction action,
                                       std::initializer_list<const char*> options, const char* label,
                                       const IVectorStyle& style, IVectorShape shape, int direction)
    : ISwitchControlBase(bounds, -1, std::move(action), int(options.size())),
      IVectorBase(style, false, false),
      mTabShape(shape),
      mDirection(direction) {
  AttachIControl(this, label);
  SetTabTexts(options);
}

void IVTabSwitchControl::SetTabTexts(std::initializer_list<const char*> options) {
  // Labels are added in state order. An empty list leaves mTabLabels empty, and OnInit then fills
  // it from the parameter.
  for (const char* option : options) mTabLabels.emplace_back(option ? option : "");
  mStyle.mValueText.mAlign = kAlignCenter;
  mStyle.mValueText.mVAlign = kVAlignMiddle;
  SetText(mStyle.mValueText);
}

const char* IVTabSwitchControl::GetTabText(int idx) const {
  // An index outside the list gives an empty string rather than null, so DrawTabText can look at
  // the first character directly.
  if (idx < 0 || idx >= int(mTabLabels.size())) return "";
  return mTabLabels[size_t(idx)].Get();
}

int IVTabSwitchControl::GetSelectedIdx() const { return SelectedState(GetValue(0), mNumStates); }

const char* IVTabSwitchControl::GetSelectedTabText() const { return GetTabText(GetSelectedIdx()); }

void IVTabSwitchControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  DrawWidget(graphics);
}

void IVTabSwitchControl::DrawTabText(IGfx& graphics, int idx, const IRect& bounds, const ITextStyle& style) {
  const char* text = GetTabText(idx);
  if (text[0] != 0) graphics.DrawText(style, text, bounds, GetBlend());
}

void IVTabSwitchControl::DrawWidget(IGfx& graphics) {
  const int n = NTabs();
  const int selected = GetSelectedIdx();
  for (int i = 0; i < n; ++i) {
    // The last position is tested first, so a single tab counts as kLast and not as kFirst.
    const ETabPosition position = i == n - 1 ? kLast : i == 0 ? kFirst : kMiddle;
    const IRect& r = mButtons[size_t(i)];
    DrawButton(graphics, r, i == selected, i == mMouseOverButton, position, IsDisabled() || GetStateDisabled(i));
    DrawTabText(graphics, i, r, mStyle.mValueText);
  }
}

void IVTabSwitchControl::DrawButton(IGfx& graphics, const IRect& r, bool pressed, bool mouseOver,
                                    ETabPosition position, bool disabled) {
  const bool horizontal = mDirection == kHorizontal;
  const bool first = position == kFirst;
  const bool last = position == kLast;
  switch (mTabShape) {
    // Rounds the tabs as one group: just the first and last tab get a true corner flag, and a
    // middle tab gets four false ones. SideRounded below ignores the position and gives each tab
    // the same two corners.
    case IVectorShape::TopRounded:
      if (horizontal) {
        DrawPressableRectangle(graphics, r, pressed, mouseOver, disabled, first, last, false, false);
      } else {
        DrawPressableRectangle(graphics, r, pressed, mouseOver, disabled, false, first, false, last);
      }
      return;
    case IVectorShape::SideRounded:
      if (horizontal) {
        DrawPressableRectangle(graphics, r, pressed, mouseOver, disabled, true, true, false, false);
      } else {
        DrawPressableRectangle(graphics, r, pressed, mouseOver, disabled, false, true, false, true);
      }
      return;
    default:
      DrawPressableShape(graphics, mTabShape, r, pressed, mouseOver, disabled);
      return;
  }
}

void IVTabSwitchControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  IControl::OnMouseOut();
  // The cells are appended below, so without this each resize would add another set behind the old
  // one.
  mButtons.clear();
  const int n = std::max(0, mNumStates);
  for (int i = 0; i < n; ++i) mButtons.push_back(Cell(mWidgetBounds, i, n, mDirection == kHorizontal));
  SetDirty(false, -1);
}

int IVTabSwitchControl::GetTabIdxAtPoint(float x, float y) const {
  for (int i = 0; i < NTabs(); ++i) {
    if (mButtons[size_t(i)].Contains(x, y)) return i;
  }
  return -1;
}

bool IVTabSwitchControl::IsHit(float x, float y) const { return GetTabIdxAtPoint(x, y) >= 0; }

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseModifiers&) {
  // The tab is stored as an even step between 0 and 1: index 2 of 5 gives 2 / 4 = 0.5, which
  // SelectedState turns back into int(0.5 * 4 + 0.5) = 2.
  const int idx = GetTabIdxAtPoint(x, y);
  // A single state has nowhere else to go: it stays at 0 rather than dividing by zero.
  if (idx >= 0) SetValue(mNumStates > 1 ? double(idx) / double(mNumStates - 1) : 0.0, 0);
  SetDirty(true, -1);
}

void IVTabSwitchControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  // Found before the redraw is requested, because DrawWidget highlights the tab with this index;
  // -1 highlights none.
  mMouseOverButton = GetTabIdxAtPoint(x, y);
  ISwitchControlBase::OnMouseOver(x, y, mod);
  SetDirty(false, -1);
}

void IVTabSwitchControl::OnMouseOut() {
  mMouseOverButton = -1;
  ISwitchControlBase::OnMouseOut();
  SetDirty(false, -1);
}

void IVTabSwitchControl::OnInit() {
  ISwitchControlBase::OnInit();
  const IParam* param = GetParam(0);
  if (!param) return;
  if (mTabLabels.empty()) {
    // Used when the constructor got no texts: each state's display text becomes its tab.
    // mNumStates is read after the base OnInit has run.
    for (int i = 0; i < mNumStates; ++i) mTabLabels.emplace_back(param->GetDisplayTextForValue(double(i)));
  }
  if (mLabelStr.GetLength() == 0) SetLabelStr(param->GetName());
}

// ---- Radio buttons ----

IVRadioButtonControl::IVRadioButtonControl(const IRect& bounds, int paramIdx,
                                           std::initializer_list<const char*> options, const char* label,
                                           const IVectorStyle& style, IVectorShape shape, int direction,
                                           float buttonSize)
    : IVTabSwitchControl(bounds, paramIdx, options, label, style, shape, direction),
      mButtonSize(buttonSize),
      mHitWidth(3.f * buttonSize) {
  // Replaces the centring that SetTabTexts applied in the base constructor, so it has to come
  // after it.
  AlignText();
}

IVRadioButtonControl::IVRadioButtonControl(const IRect& bounds, IControlFunction action,
                                           std::initializer_list<const char*> options, const char* label,
                                           const IVectorStyle& style, IVectorShape shape, int direction,
                                           float buttonSize)
    : IVTabSwitchControl(bounds, std::move(action), options, label, style, shape, direction),
      mButtonSize(buttonSize),
      mHitWidth(3.f * buttonSize) {
  AlignText();
}

void IVRadioButtonControl::AlignText() {
  mStyle.mValueText.mAlign = kAlignNear;
  mStyle.mValueText.mVAlign = kVAlignMiddle;
  SetText(mStyle.mValueText);
}

void IVRadioButtonControl::DrawWidget(IGfx& graphics) {
  const int selected = GetSelectedIdx();
  // At least 1, so that a button size of 0 still draws something.
  const float side = std::max(1.f, mButtonSize);
  for (int i = 0; i < NTabs(); ++i) {
    const IRect& row = mButtons[size_t(i)];
    // With a size of 10, the button covers 10 to 20 from the row's left edge and its text starts
    // at 30, which leaves one button's width free on both sides.
    const float left = row.L + mButtonSize;
    const float top = row.MH() - side / 2.f;
    // Each button passes kMiddle, since they stand apart and none is the rounded end of a group.
    DrawButton(graphics, IRect(left, top, left + side, top + side), i == selected, i == mMouseOverButton,
               kMiddle, IsDisabled() || GetStateDisabled(i));
    ITextStyle text = mStyle.mValueText;
    text.mFGColor = i == selected ? GetColor(kPR) : GetColor(kX1);
    DrawTabText(graphics, i, IRect(row.L + 3.f * mButtonSize, row.T, row.R, row.B), text);
  }
}

int IVRadioButtonControl::GetTabIdxAtPoint(float x, float y) const {
  for (int i = 0; i < NTabs(); ++i) {
    IRect r = mButtons[size_t(i)];
    // mHitWidth is set to three button sizes, the distance at which the text starts, so in this
    // mode a press on the text is no hit. The minimum keeps a narrow row from reaching past its
    // own right edge.
    if (mOnlyButtonsRespondToMouse) r.R = std::min(r.R, r.L + mHitWidth);
    if (r.Contains(x, y)) return i;
  }
  return -1;
}

}  // namespace gfx
}  // namespace plugfw
