// Base class of every element of the editor. A control has a draw rectangle and a hit
// rectangle, a list of normalized values each optionally bound to a plug-in parameter,
// a text style, a blend, flags, a tooltip and three function objects (action, animation
// step, end of animation). It reaches the plug-in only through the editor delegate.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "framework/MidiMessages.h"
#include "framework/TextBuffer.h"
#include "graphics/IGfxEventTypes.h"
#include "graphics/IGfxStructs.h"

namespace plugfw {

class IEditorDelegate;
class IParam;

namespace gfx {

class IControl;
class IGfx;
class IPopupMenu;

// Action, animation step and end-of-animation hook; empty means none.
using IControlFunction = std::function<void(IControl* control)>;
using IGestureHandler = std::function<void(IControl* control, const IGestureEvent& gesture)>;

class IControl {
 public:
  // A normalized value and the parameter it is bound to (-1: none).
  struct ValueEntry {
    int32_t paramIdx = -1;
    double value = 0.0;
  };

  // Host highlight colours chosen by SetHostHighlight.
  static constexpr int kNumHighlightColors = 4;
  static constexpr float kDisabledWeight = 0.25f;

  explicit IControl(const IRect& bounds, int paramIdx = -1, IControlFunction action = nullptr);
  IControl(const IRect& bounds, std::initializer_list<int> paramIdxs, IControlFunction action);
  IControl(const IRect& bounds, IControlFunction action);
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;
  virtual ~IControl();

  // ---- Events ----
  // A right press prompts for the value under the point when prompting is enabled.
  virtual void OnMouseDown(float x, float y, const IMouseModifiers& mod);
  virtual void OnMouseUp(float x, float y, const IMouseModifiers& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod);
  // The value under the point back to its parameter's default.
  virtual void OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta);
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  virtual void OnMouseOver(float x, float y, const IMouseModifiers& mod);
  virtual void OnMouseOut();
  virtual void OnTouchCancelled(float x, float y, const IMouseModifiers& mod);
  virtual void OnDrop(const char* path);
  virtual void OnRescale();
  virtual void OnResize();
  virtual void OnInit();
  virtual void OnAttached();
  virtual void OnMessageFromPlugin(int msgTag, int dataSize, const void* data);
  virtual void OnMidi(const MidiMessage& message);
  // Runs the handler registered for the gesture's type; false when there is none.
  virtual bool OnGesture(const IGestureEvent& gesture);
  // May add items to the graphics' context menu.
  virtual void CreateContextMenu(IPopupMenu& contextMenu);
  // The chosen item's index as the bound parameter's value (prompt enabled only).
  virtual void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx);
  virtual void OnTextEntryCompletion(const char* text, int valIdx);
  virtual void OnContextMenuSelection(int itemIdx);

  // ---- Drawing ----
  virtual void Draw(IGfx& graphics) = 0;
  // A small dot in the host highlight colour at the top right of the hit rectangle.
  virtual void DrawHostHighlight(IGfx& graphics);

  // ---- Values ----
  // Binds the value to the parameter; the value index must exist.
  virtual void SetParamIdx(int paramIdx, int valIdx = 0);
  // 0 for a single-value control, otherwise -1 (no particular value).
  virtual int GetValIdxAtPoint(float x, float y) const;
  // A value from the plug-in side: never runs the action, ignored while the user holds
  // the control.
  virtual void SetValueFromPlugin(double value, int valIdx = 0);
  // A value the user entered: stored and sent when it changed.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // Bound values (the addressed one, or all for -1) back to their parameter defaults.
  virtual void SetValueToDefault(int valIdx = -1);
  // Stores the value; no clamping, no redraw.
  virtual void SetValue(double value, int valIdx = 0);

  // ---- Geometry and state ----
  virtual void SetPosition(float x, float y);
  virtual void SetSize(float width, float height);
  virtual void Hide(bool hide);
  virtual void SetDisabled(bool disable);
  virtual bool IsHit(float x, float y) const;
  // Clamps the values, marks the control dirty and, with an action triggered, sends the
  // bound values to the delegate, updates the peers and runs the action.
  virtual void SetDirty(bool triggerAction = true, int valIdx = -1);
  virtual void SetClean();
  // True while animating, else the dirty flag.
  virtual bool IsDirty();
  virtual void OnEditorIdle();
  // The value from a point's position along the bounds, rounded to 0.001 and clamped.
  virtual void SetValueFromPoint(float x, float y, bool horizontal, const IRect& bounds,
                                 int valIdx = -1, double low = 0.0, double high = 1.0);
  // Leaves the animation, redraws and runs the end hook.
  virtual void OnAnimationEnd();

  // ---- Plain accessors ----
  double GetValue(int valIdx = 0) const { return mVals[static_cast<size_t>(valIdx)].value; }
  int GetParamIdx(int valIdx = 0) const { return mVals[static_cast<size_t>(valIdx)].paramIdx; }
  // The bound parameter, or null when unbound, detached or out of the delegate's list.
  IParam* GetParam(int valIdx = 0) const;
  // The first value index bound to the parameter, or -1.
  int ValIdxForParam(int paramIdx) const;
  int NVals() const { return static_cast<int>(mVals.size()); }
  void SetValueCount(int count);
  bool LinkedToParam(int paramIdx) const { return ValIdxForParam(paramIdx) > -1; }

  const IRect& GetRECT() const { return mRECT; }
  const IRect& GetTargetRECT() const { return mTargetRECT; }
  // Sets a rectangle without OnResize; the mouse-over flag is cleared.
  void SetRECT(const IRect& bounds);
  void SetTargetRECT(const IRect& bounds);
  void SetTargetAndDrawRECTs(const IRect& bounds);

  const char* GetGroup() const { return mGroup.Get(); }
  void SetGroup(const char* group) { mGroup.Set(group ? group : ""); }
  const ITextStyle& GetText() const { return mText; }
  void SetText(const ITextStyle& text) { mText = text; }
  const IBlend* GetBlend() const { return &mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int length) { mTextEntryLength = length; }

  bool IsHidden() const { return mHide; }
  bool IsDisabled() const { return mDisabled; }
  bool GetPromptDisabled() const { return mDisablePrompt; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseOverWhenDisabled() const { return mMouseOverWhenDisabled; }
  void SetMouseOverWhenDisabled(bool allow) { mMouseOverWhenDisabled = allow; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  void SetMouseEventsWhenDisabled(bool allow) { mMouseEventsWhenDisabled = allow; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetRightClickHandledByControl() const { return mRightClickHandledByControl; }
  void SetRightClickHandledByControl(bool handled) { mRightClickHandledByControl = handled; }
  bool GetWantsMidi() const { return mWantsMidi; }
  void SetWantsMidi(bool wants) { mWantsMidi = wants; }
  bool GetWantsMultiTouch() const { return mWantsMultiTouch; }
  void SetWantsMultiTouch(bool wants) { mWantsMultiTouch = wants; }
  bool GetLabelInTextEntry() const { return mLabelInTextEntry; }
  void SetLabelInTextEntry(bool label) { mLabelInTextEntry = label; }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  const char* GetTooltip() const { return mTooltip.Get(); }
  void SetTooltip(const char* text) { mTooltip.Set(text ? text : ""); }

  const IColor& GetHostHighlightColor() const { return mHighlightColor; }
  bool GetHostHighlight() const { return mHostHighlight; }
  // Colour type 0 red, 1 blue, 2 green, 3 yellow; any other keeps the current colour.
  void SetHostHighlight(bool on, int colorType);

  IEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetDelegate(IEditorDelegate* delegate) { mDelegate = delegate; }
  IGfx* GetUI() const { return mGraphics; }
  void SetGraphics(IGfx* graphics) { mGraphics = graphics; }

  // ---- Functions ----
  const IControlFunction& GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IControlFunction func) { mActionFunc = std::move(func); }
  const IControlFunction& GetAnimationFunction() const { return mAnimationFunc; }
  void SetAnimationFunction(IControlFunction func) { mAnimationFunc = std::move(func); }
  const IControlFunction& GetAnimationEndActionFunction() const { return mAnimationEndActionFunc; }
  void SetAnimationEndActionFunction(IControlFunction func) {
    mAnimationEndActionFunc = std::move(func);
  }

  // ---- Animation ----
  void StartAnimation(int durationMs, bool forward = true);
  // 0 without an animation; not clamped: above 1 (forward) the animation has run its time.
  double GetAnimationProgress() const;
  // Runs a copy of the animation step when one is set.
  void Animate();

  // ---- Prompts and gestures ----
  // The right-click prompt without the button test; redraws.
  void PromptForValue(int valIdx);
  // Prompts over the given area; no redraw.
  void PromptForValue(const IRect& bounds, int valIdx);
  // Keeps the first handler of a type; enables the type in the graphics. Attached only.
  IControl* AttachGestureRecognizer(int32_t type, IGestureHandler handler);
  bool HasGestureHandlers() const { return !mGestureFuncs.empty(); }
  int32_t GetLastGesture() const { return mLastGesture; }

 protected:
  // The dirty flag alone: set by a change that asked for a redraw, animating or not.
  bool DirtyFlag() const { return mDirty; }

 private:
  struct GestureHash {
    size_t operator()(int32_t type) const;
  };

  // The value index an operation addresses: a single-value control always uses 0.
  int EffectiveValIdx(int valIdx) const { return NVals() == 1 ? 0 : valIdx; }
  void ClampValue(int valIdx);
  void SendValueToDelegate(int valIdx);
  // The prompt area for a value: the draw rectangle when its parameter has display texts.
  IRect PromptBounds(int valIdx) const;
  bool CanPrompt(int valIdx) const;

  IRect mRECT;
  IRect mTargetRECT;
  TextBuffer mGroup;
  ITextStyle mText;
  IBlend mBlend;
  int32_t mTextEntryLength = 7;
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  bool mDisablePrompt = true;
  bool mDblAsSingleClick = false;
  bool mMouseOverWhenDisabled = false;
  bool mMouseEventsWhenDisabled = false;
  bool mIgnoreMouse = false;
  bool mRightClickHandledByControl = false;
  bool mWantsMidi = false;
  bool mWantsMultiTouch = false;
  bool mLabelInTextEntry = false;
  bool mMouseIsOver = false;
  TextBuffer mTooltip;
  IColor mHighlightColor = ColorRed;
  bool mHostHighlight = false;
  IEditorDelegate* mDelegate = nullptr;
  IGfx* mGraphics = nullptr;
  IControlFunction mActionFunc;
  IControlFunction mAnimationEndActionFunc;
  IControlFunction mAnimationFunc;
  double mAnimationStartMs = 0.0;
  double mAnimationDurationMs = 0.0;
  bool mAnimationForward = true;
  std::vector<ValueEntry> mVals;
  std::unordered_map<int32_t, IGestureHandler, GestureHash> mGestureFuncs;
  int32_t mLastGesture = 0;
};

// Ready-made function objects.
// Animation step: ends the animation once its time has run.
void AnimationEndWhenDone(IControl* control);
// Action: shows the pressed look for 100 ms.
void ClickAnimationAction(IControl* control);
// Actions: the value bubble with the display of the parameter bound to value 0 (and its
// label), to the right of the control (horizontal) or above it (vertical).
void BubbleHorizontalAction(IControl* control);
void BubbleVerticalAction(IControl* control);

// Nanoseconds of the high-resolution performance counter.
double PerformanceCounterNs();

}  // namespace gfx
}  // namespace plugfw
