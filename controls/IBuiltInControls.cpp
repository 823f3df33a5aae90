/*
 * Implements the editor's backgrounds, corner resizer, value bubble and frame-rate display. Most
 * of them draw directly from their members, while the SVG control can keep its picture in a layer
 * and rebuild it when the layer is no longer valid. The bubble is a state machine driven by
 * animation callbacks: ShowBubble places it and starts the fade, StepFade sets the opacity and
 * moves between states, and the action functions start each timed round. The frame-rate display
 * plots and averages a ring of durations that is filled from outside.
 */
#include "controls/IBuiltInControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

// ---- Backgrounds ----

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlendMode blend)
    : IControl(FrameRectAt(bitmap, x, y), paramIdx), IBitmapBase(bitmap) {
  AttachBitmapControl(this);
  SetBlend(IBlend(blend, 1.f));
}

void IBitmapControl::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

ISVGControl::ISVGControl(const IRect& bounds, const ISVG& svg, bool useLayer)
    : IControl(bounds), mSVG(svg), mUseLayer(useLayer) {}

void ISVGControl::SetSVG(const ISVG& svg) {
  mSVG = svg;
  // The layer still holds the old image. Invalidating it makes the next Draw render the new one.
  if (mLayer) mLayer->Invalidate();
  SetDirty(false);
}

void ISVGControl::Draw(IGfx& graphics) {
  if (!mUseLayer) {
    graphics.DrawSVG(mSVG, GetRECT(), GetBlend());
    return;
  }
  // The SVG is rendered into the layer without the control's blend, which is applied once when the
  // layer is drawn. A blend change therefore needs no new rendering.
  if (!graphics.CheckLayer(mLayer)) {
    graphics.StartLayer(this, GetRECT());
    graphics.DrawSVG(mSVG, GetRECT());
    mLayer = graphics.EndLayer();
  }
  graphics.DrawLayer(mLayer, GetBlend());
}

IPanelControl::IPanelControl(const IRect& bounds, const IPattern& pattern, bool drawFrame)
    : IControl(bounds), mPattern(pattern), mDrawFrame(drawFrame) {}

void IPanelControl::Draw(IGfx& graphics) {
  graphics.PathRect(GetRECT());
  graphics.PathFill(mPattern);
  if (mDrawFrame) graphics.DrawRect(ColorGray240, GetRECT());
}

// ---- Corner resizer ----

ICornerResizerControl::ICornerResizerControl(const IRect& editorBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRect(editorBounds.R - size + 1.f, editorBounds.B - size + 1.f, editorBounds.R - 1.f,
                     editorBounds.B - 1.f)),
      mSize(size),
      mInitialGraphicsBounds(editorBounds),
      mColor(color),
      mMouseOverColor(mouseOverColor),
      mDragColor(dragColor) {}

// The right and bottom edges stand for the editor's size: bounds of (785, 585, 800, 600) give a
// handle size of 15 and an initial editor of 800 by 600, which a double click restores.
ICornerResizerControl::ICornerResizerControl(const IRect& bounds)
    : IControl(bounds),
      mSize(bounds.W()),
      mInitialGraphicsBounds(0.f, 0.f, bounds.R, bounds.B),
      mColor(ColorBlackA10),
      mMouseOverColor(ColorBlackA128),
      mDragColor(ColorBlack) {}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseModifiers&) {
  IGfx* graphics = GetUI();
  if (!graphics) return;
  graphics->StartDragResize();
  // The handle shows its drag colour from the press on, not only once a size changes.
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDoubleClick(float, float, const IMouseModifiers&) {
  IGfx* graphics = GetUI();
  if (!graphics) return;
  graphics->Resize(int(mInitialGraphicsBounds.W()), int(mInitialGraphicsBounds.H()), 1.f, true);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  // The previous cursor is saved only on the first call of a hover. Saving it again on later moves
  // would store the resize cursor itself, and OnMouseOut would then restore the wrong one.
  if (!mMouseOverForCursor && GetUI()) {
    mPrevCursorType = GetUI()->SetMouseCursor(kSizeNWSECursor);
    mMouseOverForCursor = true;
  }
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut() {
  if (mMouseOverForCursor && GetUI()) GetUI()->SetMouseCursor(mPrevCursorType);
  mMouseOverForCursor = false;
  IControl::OnMouseOut();
}

void ICornerResizerControl::OnRescale() {
  IGfx* graphics = GetUI();
  if (!graphics) return;
  const float w = float(graphics->Width());
  const float h = float(graphics->Height());
  const float s = graphics->GetDrawScale();
  // Written as a negated comparison so that NaN is rejected along with zero and negative scales
  // before the division below.
  if (!(s > 0.f)) return;
  // Dividing by the draw scale cancels the scaling: a size of 15 at scale 2 becomes 7.5 units,
  // which again covers 15 on screen.
  SetTargetAndDrawRECTs(IRect(w - mSize / s, h - mSize / s, w, h));
  OnResize();
}

// Dragging takes precedence over hovering, since the mouse is usually over the handle during a
// drag as well.
const IColor& ICornerResizerControl::CurrentColor() const {
  if (GetUI() && GetUI()->IsDragResizing()) return mDragColor;
  if (GetMouseIsOver()) return mMouseOverColor;
  return mColor;
}

void ICornerResizerControl::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  // Fills the lower right half of the rectangle, with the right angle in the editor's corner.
  graphics.FillTriangle(CurrentColor(), r.L, r.B, r.R, r.T, r.R, r.B);
}

// ---- Bubble ----

IBubbleControl::IBubbleControl(const ITextStyle& text, const IColor& fillColor, const IColor& strokeColor,
                               float roundness)
    : IControl(IRect()), mRoundness(roundness), mFillColor(fillColor), mStrokeColor(strokeColor) {
  Hide(true);
  SetIgnoreMouse(true);
  SetText(text);
  // These two callbacks drive the cycle: SetDirty(true) runs FadeAction for a 200 ms round, and
  // OnAnimationEnd runs HoldAction, which starts the 1000 ms hold.
  SetActionFunction(FadeAction);
  SetAnimationEndActionFunction(HoldAction);
}

void IBubbleControl::FadeAction(IControl* control) {
  control->SetAnimationFunction(FadeStep);
  control->StartAnimation(kFadeMs, true);
}

// The cast holds because FadeStep is private and is installed only by this class's own callbacks.
void IBubbleControl::FadeStep(IControl* control) { static_cast<IBubbleControl*>(control)->StepFade(); }

void IBubbleControl::HoldAction(IControl* control) {
  auto* bubble = static_cast<IBubbleControl*>(control);
  // The end of the fade-out also arrives here, with the state already kHidden. Returning then
  // stops the cycle instead of starting another hold.
  if (bubble->mState != kShown) return;
  bubble->SetAnimationFunction(FadeStep);
  bubble->StartAnimation(kHoldMs, true);
}

bool IBubbleControl::CallerHeld() const {
  const IGfx* graphics = GetUI();
  return mCaller && graphics && graphics->ControlIsCaptured(mCaller);
}

// Runs on each animation step. Up to progress 1 it only sets the opacity for the current state;
// past 1 the round is over and it moves to the next state. Halfway through the fade-in the weight
// is 0.5 × 0.95 = 0.475.
void IBubbleControl::StepFade() {
  const double progress = GetAnimationProgress();
  if (progress <= 1.0) {
    const float p = float(progress);
    if (mState == kFadingIn) mFadeBlend.mWeight = p * mMaxOpacity;
    if (mState == kShown) mFadeBlend.mWeight = mMaxOpacity;
    if (mState == kFadingOut) mFadeBlend.mWeight = (1.f - p) * mMaxOpacity;
    return;
  }
  switch (mState) {
    case kFadingIn:
      mFadeBlend.mWeight = mMaxOpacity;
      // The state has to change before OnAnimationEnd, because HoldAction starts the hold only
      // when it finds kShown.
      mState = kShown;
      OnAnimationEnd();
      break;
    case kShown:
      mFadeBlend.mWeight = mMaxOpacity;
      // While the caller is captured the state stays kShown, and SetDirty(true) begins another
      // round through FadeAction. These extra rounds last 200 ms, so the bubble starts to fade
      // soon after the release.
      if (!CallerHeld()) mState = kFadingOut;
      SetDirty(true);  // another round held, or the fade out
      break;
    case kFadingOut:
      mFadeBlend.mWeight = 0.f;
      Hide(true);
      mState = kHidden;
      mTouchID = 0;
      SetDirty(false);
      OnAnimationEnd();
      break;
    default:
      OnAnimationEnd();
      break;
  }
}

void IBubbleControl::MeasureText(const char* text, IRect& contentBounds) {
  contentBounds = IRect();
  if (GetUI()) GetUI()->MeasureText(GetText(), text, contentBounds);
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* text, int direction,
                                const IRect& minimumContentBounds, intptr_t touchID) {
  IGfx* graphics = GetUI();
  // A zero width means that no limits are set yet, so the editor's size is used.
  if (mMaxBounds.W() == 0.f && graphics) {
    mMaxBounds = IRect(0.f, 0.f, float(graphics->Width()), float(graphics->Height()));
  }
  mDirection = direction;
  mTouchID = touchID;
  mStr.Set(text ? text : "");

  IRect content;
  MeasureText(mStr.Get(), content);
  // The minimum can only enlarge the measured content, never shrink it.
  if (!minimumContentBounds.Empty()) {
    content.R = content.L + std::max(content.W(), minimumContentBounds.W());
    content.B = content.T + std::max(content.H(), minimumContentBounds.H());
  }
  const float pad = mDropShadowSize;
  const float h = mHorizontalTextPadding;
  // Content of 40 by 12 with text padding 5 and shadow size 10 gives a bubble of 70 by 32.
  const float w = content.W() + 2.f * (h + pad);
  const float ht = content.H() + 2.f * pad;
  // Without a caller, a rectangle of no size at (x, y) stands in, so the flips below still have an
  // edge to work from.
  const IRect callerBounds = caller ? caller->GetRECT() : IRect(x, y, x, y);

  if (direction == kHorizontal) {
    mBubbleBounds = IRect(x, y - ht / 2.f, x + w, y + ht / 2.f);
    mArrowSide = kArrowLeft;
    // Opens to the right of x unless that comes too near the limit, and otherwise moves so that
    // its right edge meets the caller's left. With a limit of 800 the threshold is 785: x = 740
    // and width 70 reach 810, so for a caller starting at 700 the bubble spans 630 to 700.
    if (mBubbleBounds.R > mMaxBounds.R - h - pad) {
      mBubbleBounds = mBubbleBounds.GetTranslated(callerBounds.L - mBubbleBounds.R, 0.f);
      mArrowSide = kArrowRight;
    }
  } else {
    mBubbleBounds = IRect(x - w / 2.f, y - ht, x + w / 2.f, y);
    mArrowSide = kArrowBottom;
    // Opens above y unless the top would pass the limit. Moving down by both heights puts the top
    // at y plus the caller's height: y = 20 and height 32 start at -12, and a caller 30 high moves
    // the top to 50.
    if (mMaxBounds.T > mBubbleBounds.T) {
      mBubbleBounds = mBubbleBounds.GetTranslated(0.f, mBubbleBounds.H() + callerBounds.H());
      mArrowSide = kArrowTop;
    }
  }

  const IRect& previous = GetRECT();
  // The union covers the bubble's old place as well as its new one, so the old picture is
  // repainted when the bubble moves.
  SetTargetAndDrawRECTs(previous.Empty() ? mBubbleBounds : previous.Union(mBubbleBounds));
  OnResize();

  // Only a hidden bubble starts a fade-in. One already on screen takes the new text and place but
  // keeps its state and its running round.
  if (mState == kHidden) {
    Hide(false);
    mState = kFadingIn;
    SetDirty(true);
  }
  // For a new caller the rectangle shrinks to the bubble alone, so all controls are marked dirty
  // to repaint whatever the old bubble covered.
  if (caller != mCaller) {
    SetTargetAndDrawRECTs(mBubbleBounds);
    if (graphics) graphics->ForAllControls([](IControl& control) { control.SetDirty(false); });
  }
  mCaller = caller;
}

void IBubbleControl::ForgetCaller(const IControl* control) {
  // With the caller cleared, CallerHeld returns false and the bubble fades out at the end of its
  // current round.
  if (control && mCaller == control) mCaller = nullptr;
}

void IBubbleControl::Draw(IGfx& graphics) {
  // Takes off the margin that ShowBubble added on each side. The callout has the same size of 10,
  // so its tip ends at the edge of mBubbleBounds.
  const IRect body = mBubbleBounds.GetPadded(-mDropShadowSize);
  graphics.DrawDropShadow(body, 0.f, mRoundness, 10.f, mFadeBlend.mWeight);  // draws nothing here
  DrawBubble(graphics, body);
  DrawContent(graphics, body);
}

// Traces one clockwise outline from the top left corner. The arrow's three points are inserted
// between the two corner arcs of its side and must follow the same direction, or the outline would
// cross itself.
void IBubbleControl::DrawBubble(IGfx& graphics, const IRect& b) {
  const float r = mRoundness;
  const float a = mCalloutSize;
  const float cx = b.MW();
  const float cy = b.MH();
  graphics.PathClear();
  graphics.PathMoveTo(b.L, b.T + r);
  graphics.PathArc(b.L + r, b.T + r, r, 270.f, 360.f);
  if (mArrowSide == kArrowTop) {
    graphics.PathLineTo(cx - a / 2.f, b.T);
    graphics.PathLineTo(cx, b.T - a);
    graphics.PathLineTo(cx + a / 2.f, b.T);
  }
  graphics.PathArc(b.R - r, b.T + r, r, 0.f, 90.f);
  if (mArrowSide == kArrowRight) {
    graphics.PathLineTo(b.R, cy - a / 2.f);
    graphics.PathLineTo(b.R + a, cy);
    graphics.PathLineTo(b.R, cy + a / 2.f);
  }
  graphics.PathArc(b.R - r, b.B - r, r, 90.f, 180.f);
  if (mArrowSide == kArrowBottom) {
    graphics.PathLineTo(cx + a / 2.f, b.B);
    graphics.PathLineTo(cx, b.B + a);
    graphics.PathLineTo(cx - a / 2.f, b.B);
  }
  graphics.PathArc(b.L + r, b.B - r, r, 180.f, 270.f);
  if (mArrowSide == kArrowLeft) {
    graphics.PathLineTo(b.L, cy + a / 2.f);
    graphics.PathLineTo(b.L - a, cy);
    graphics.PathLineTo(b.L, cy - a / 2.f);
  }
  graphics.PathClose();
  IFillOptions fill;
  // Keeps the path after the fill so that the stroke can use the same outline.
  fill.mPreserve = true;
  graphics.PathFill(mFillColor, fill, &mFadeBlend);
  graphics.PathStroke(mStrokeColor, mStrokeThickness, IStrokeOptions(), &mFadeBlend);
}

void IBubbleControl::DrawContent(IGfx& graphics, const IRect& body) {
  if (mStr.GetLength() == 0) return;
  graphics.DrawText(GetText(), mStr.Get(), body, &mFadeBlend);
}

// ---- Frame-rate display ----

namespace {

constexpr int kFigureChars = 32;

ITextStyle FPSTextStyle(float size, const IColor& color, ETextAlign align, ETextVAlign vAlign) {
  return ITextStyle(size, color, "Roboto-Regular", align, vAlign, 0.f, DefaultTextStyle.mTextEntryBGColor,
                    DefaultTextStyle.mTextEntryFGColor);
}

}  // namespace

IFPSDisplayControl::IFPSDisplayControl(const IRect& bounds, int mode, const char* label)
    : IControl(bounds), IVectorBase(DefaultVectorStyle), mMode(mode), mLabel(label ? label : "") {
  AttachIControl(this, "");
  SetColor(kBG, ColorWhite);
  const IColor& text = GetColor(kFR);
  // The four styles put each text in its own corner: backend name top left, label bottom left, and
  // the two figures top and bottom right.
  mNameStyle = FPSTextStyle(14.f, text, kAlignNear, kVAlignTop);
  mUpperStyle = FPSTextStyle(18.f, text, kAlignFar, kVAlignTop);
  mLowerStyle = FPSTextStyle(15.f, text, kAlignFar, kVAlignBottom);
  SetText(FPSTextStyle(14.f, text, kAlignNear, kVAlignBottom));
}

void IFPSDisplayControl::OnMouseDown(float, float, const IMouseModifiers&) {
  mMode = (mMode + 1) % 3;
  SetDirty(false);
}

float IFPSDisplayControl::MeanFrameTime() const {
  float sum = 0.f;
  for (float sample : mSamples) sum += sample;
  // Divides by all 100 slots. Slots not yet filled hold zero, so the mean rises to its steady
  // level over the first 100 frames.
  return sum / float(kNumSamples);
}

float IFPSDisplayControl::PlotHeight(float s, float innerHeight) const {
  switch (mMode) {
    // A frame of 0.02 s is about 50 FPS and fills roughly 50/80 of the height. The small addend
    // avoids dividing by zero, so an empty sample is drawn at the 80 FPS cap.
    case kFPS: return std::min(80.f, 1.f / (s + 0.00001f)) / 80.f * innerHeight;
    case kMilliseconds: return std::min(20.f, 1000.f * s) / 20.f * innerHeight;
    default: return std::min(100.f, s) / 100.f * innerHeight;
  }
}

void IFPSDisplayControl::FormatFigures(char* upper, char* lower, int size) const {
  const float mean = MeanFrameTime();
  // Both strings start empty, and Draw skips an empty one. Only the kFPS mode fills the lower
  // figure.
  upper[0] = lower[0] = 0;
  switch (mMode) {
    case kFPS:
      // Before any frame was timed there is no rate to show (never "inf FPS").
      if (mean > 0.f) std::snprintf(upper, size_t(size), "%.2f FPS", 1.0 / double(mean));
      std::snprintf(lower, size_t(size), "%.2f ms", 1000.0 * double(mean));
      break;
    case kMilliseconds:
      std::snprintf(upper, size_t(size), "%.2f ms", 1000.0 * double(mean));
      break;
    default:
      std::snprintf(upper, size_t(size), "%.1f %%", double(mean));
      break;
  }
}

void IFPSDisplayControl::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  graphics.FillRect(GetColor(kBG), r);
  graphics.DrawRect(ColorBlack, r);
  const IRect inner = r.GetPadded(-2.f);
  graphics.PathClear();
  graphics.PathMoveTo(inner.L, inner.B);
  for (int i = 0; i < kNumSamples; ++i) {
    const float s = mSamples[(i + mSampleIdx) % kNumSamples];
    // Dividing by 99 puts the first of the 100 points on the left edge and the last on the right
    // edge.
    const float x = inner.L + float(i) / float(kNumSamples - 1) * inner.W();
    graphics.PathLineTo(x, inner.B - PlotHeight(s, inner.H()));
  }
  graphics.PathLineTo(r.R, r.B);
  graphics.PathFill(GetColor(kFG));

  graphics.DrawText(mNameStyle, graphics.GetDrawingBackendName(), inner);
  graphics.DrawText(GetText(), mLabel.Get(), inner);
  char upper[kFigureChars + 1];
  char lower[kFigureChars + 1];
  // The size passed includes the terminator, and snprintf cuts off longer text rather than writing
  // past the buffers.
  FormatFigures(upper, lower, kFigureChars + 1);
  if (upper[0]) graphics.DrawText(mUpperStyle, upper, inner);
  if (lower[0]) graphics.DrawText(mLowerStyle, lower, inner);
}

}  // namespace gfx
}  // namespace plugfw
