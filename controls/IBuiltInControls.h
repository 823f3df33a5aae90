// The controls the graphics object creates itself or keeps apart from its control list:
// editor backgrounds (bitmap, SVG, pattern), the corner resizer, the value bubble and the
// frame-rate display. The in-editor popup menu and text entry have headers of their own.
#pragma once

#include <cstdint>

#include "controls/IBitmapBase.h"
#include "controls/IControl.h"
#include "controls/IPopupMenuControl.h"
#include "controls/ITextEntryControl.h"
#include "controls/IVectorBase.h"
#include "framework/TextBuffer.h"
#include "graphics/IDrawingTypes.h"
#include "graphics/ILayer.h"

namespace plugfw {
namespace gfx {

// A bitmap drawn at the frame that matches value 0; the editor's background bitmap.
class IBitmapControl : public IControl, public IBitmapBase {
 public:
  // Draw rectangle (x, y, x + frame width, y + frame height).
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1,
                 EBlendMode blend = kBlendDefault);

  void Draw(IGfx& graphics) override { DrawBitmap(graphics); }
  void OnRescale() override;
};

// An SVG image fitted into the draw rectangle, by default through a cached layer.
class ISVGControl : public IControl {
 public:
  ISVGControl(const IRect& bounds, const ISVG& svg, bool useLayer = true);

  void Draw(IGfx& graphics) override;
  void SetSVG(const ISVG& svg);

 private:
  ISVG mSVG;
  bool mUseLayer;
  ILayerHandle mLayer;
};

// A rectangle filled with a pattern, optionally framed.
class IPanelControl : public IControl {
 public:
  IPanelControl(const IRect& bounds, const IPattern& pattern, bool drawFrame = false);

  void Draw(IGfx& graphics) override;
  const IPattern& GetPattern() const { return mPattern; }

 private:
  IPattern mPattern;
  bool mDrawFrame;
};

// The handle in the bottom-right corner that resizes or rescales the editor by dragging
// and restores the initial size on a double click. It keeps its size on screen.
class ICornerResizerControl : public IControl {
 public:
  static constexpr float kDefaultSize = 15.f;

  // The standard handle for an editor of editorBounds (0, 0, W, H):
  // (W - size + 1, H - size + 1, W - 1, H - 1) until the first rescale places it.
  ICornerResizerControl(const IRect& editorBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);
  // A handle over exactly these bounds (drawn by a derived class); the editor is taken to
  // end at the bounds' right and bottom.
  explicit ICornerResizerControl(const IRect& bounds);

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void Draw(IGfx& graphics) override;

  float GetSize() const { return mSize; }
  const IRect& GetInitialBounds() const { return mInitialGraphicsBounds; }
  // The colour the handle is drawn in now.
  const IColor& CurrentColor() const;

 private:
  float mSize;
  bool mMouseOverForCursor = false;
  ECursorShape mPrevCursorType = kArrowCursor;
  IRect mInitialGraphicsBounds;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
};

// A speech bubble that shows a text beside the control that asked for it, fades in, stays
// while that control is held and fades out.
class IBubbleControl : public IControl {
 public:
  enum EFadeState : int32_t { kHidden = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3 };
  enum EArrowSide : int32_t { kArrowTop = 0, kArrowRight = 1, kArrowBottom = 2, kArrowLeft = 3 };
  enum EDirection : int32_t { kVertical = 0, kHorizontal = 1 };
  static constexpr int kFadeMs = 200;
  static constexpr int kHoldMs = 1000;

  explicit IBubbleControl(const ITextStyle& text = DefaultTextStyle, const IColor& fillColor = ColorWhite,
                          const IColor& strokeColor = ColorBlack, float roundness = 5.f);

  // Places the bubble beside (x, y) and starts the fade-in when it was hidden.
  void ShowBubble(IControl* caller, float x, float y, const char* text, int direction,
                  const IRect& minimumContentBounds, intptr_t touchID = 0);
  // The graphics calls this when a control goes away, so no stale caller is kept.
  void ForgetCaller(const IControl* control);

  void Draw(IGfx& graphics) override;
  virtual void DrawContent(IGfx& graphics, const IRect& body);
  virtual void DrawBubble(IGfx& graphics, const IRect& body);
  virtual void MeasureText(const char* text, IRect& contentBounds);

  intptr_t GetTouchID() const { return mTouchID; }
  IControl* GetCaller() const { return mCaller; }
  const IRect& GetBubbleBounds() const { return mBubbleBounds; }
  int GetArrowSide() const { return mArrowSide; }
  int GetFadeState() const { return mState; }
  float GetOpacity() const { return mFadeBlend.mWeight; }
  float GetMaxOpacity() const { return mMaxOpacity; }
  const char* GetBubbleText() const { return mStr.Get(); }
  void SetMaxBounds(const IRect& bounds) { mMaxBounds = bounds; }

 private:
  static void FadeAction(IControl* control);
  static void FadeStep(IControl* control);
  static void HoldAction(IControl* control);
  void StepFade();
  bool CallerHeld() const;

  intptr_t mTouchID = 0;
  int32_t mDirection = kHorizontal;
  IRect mMaxBounds;
  IRect mBubbleBounds;
  IControl* mCaller = nullptr;
  int32_t mArrowSide = kArrowLeft;
  TextBuffer mStr;
  IBlend mFadeBlend{kBlendDefault, 0.f};
  float mRoundness;
  float mDropShadowSize = 10.f;
  float mCalloutSize = 10.f;
  float mMaxOpacity = 0.95f;
  float mStrokeThickness = 2.f;
  float mHorizontalTextPadding = 5.f;
  IColor mFillColor;
  IColor mStrokeColor;
  int32_t mState = kHidden;
};

// A small plot of the last 100 frame intervals with the mean as frames per second and
// milliseconds, or as a percentage; a click steps to the next mode.
class IFPSDisplayControl : public IControl, public IVectorBase {
 public:
  enum EMode : int32_t { kFPS = 0, kMilliseconds = 1, kPercentage = 2 };
  static constexpr int kNumSamples = 100;

  IFPSDisplayControl(const IRect& bounds, int mode = kFPS, const char* label = "Frame Time");

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  // Redrawn every frame.
  bool IsDirty() override { return true; }
  void Draw(IGfx& graphics) override;

  // The frame loop stores each frame's duration (seconds) in a ring of samples.
  void AddFrameTime(float seconds) {
    mSampleIdx = (mSampleIdx + 1) % kNumSamples;
    mSamples[mSampleIdx] = seconds;
  }
  int GetSampleIdx() const { return mSampleIdx; }
  float GetSample(int idx) const { return mSamples[((idx % kNumSamples) + kNumSamples) % kNumSamples]; }
  // The mean of the samples (seconds).
  float MeanFrameTime() const;
  int GetMode() const { return mMode; }
  const char* GetLabel() const { return mLabel.Get(); }
  // The figures as drawn: the first (upper right) and second (lower right; may be empty).
  void FormatFigures(char* upper, char* lower, int size) const;

 private:
  float PlotHeight(float sample, float innerHeight) const;

  int32_t mMode;
  TextBuffer mLabel;
  float mSamples[kNumSamples] = {};
  int32_t mSampleIdx = 0;
  ITextStyle mNameStyle;
  ITextStyle mUpperStyle;
  ITextStyle mLowerStyle;
};

}  // namespace gfx
}  // namespace plugfw
