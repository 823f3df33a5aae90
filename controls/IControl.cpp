/*
 * Implements the default behaviour of an editor control: how its normalized values change, stay in
 * range and reach the bound parameters. Input handlers store a value with SetValue and then call
 * SetDirty, which clamps it, raises the redraw flag and, for user changes, sends it to the
 * delegate before running the action. Changes from the plug-in skip the sending, so they are not
 * echoed back. An animation is a step function plus a start time, and the control reports itself
 * dirty while a step is set. Delegate and graphics may be null and are tested before use.
 */
#include "controls/IControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/IEditorDelegate.h"
#include "framework/IParam.h"
#include "graphics/IGfx.h"
#include "graphics/IPopupMenu.h"
#include "platform/win32.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr double kNsPerMs = 1000000.0;
constexpr double kPointValueStep = 0.001;
constexpr float kPromptBoxHalfWidth = 20.f;
constexpr float kPromptBoxHalfHeight = 8.f;
constexpr float kHighlightInset = 5.f;
constexpr float kHighlightRadius = 2.f;

const IColor kHighlightColors[IControl::kNumHighlightColors] = {ColorRed, ColorBlue, ColorGreen,
                                                                 ColorYellow};

}  // namespace

double PerformanceCounterNs() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) ||
      frequency.QuadPart <= 0) {
    return 0.0;
  }
  constexpr LONGLONG kTenMHz = 10000000;
  constexpr LONGLONG kNsPerSecond = 1000000000;
  // At 10 MHz one tick is 100 ns, so a single multiplication does and no division is needed.
  if (frequency.QuadPart == kTenMHz) return static_cast<double>(count.QuadPart * 100);
  // Whole seconds and the remainder apart, so the product cannot overflow.
  const LONGLONG seconds = count.QuadPart / frequency.QuadPart;
  // With 3,000,000 ticks per second, a count of 7,500,000 splits into 2 s and 1,500,000 ticks,
  // giving 2,000,000,000 + 500,000,000 ns.
  const LONGLONG remainder = count.QuadPart % frequency.QuadPart;
  return static_cast<double>(seconds * kNsPerSecond +
                             remainder * kNsPerSecond / frequency.QuadPart);
}

size_t IControl::GestureHash::operator()(int32_t type) const {
  // FNV-1a 64 over the four bytes of the type, low byte first.
  uint64_t hash = 14695981039346656037ull;
  // The unsigned copy makes the right shifts bring in zeros for a negative type too.
  const uint32_t bits = static_cast<uint32_t>(type);
  for (int i = 0; i < 4; ++i) {
    hash ^= (bits >> (8 * i)) & 0xFFu;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

// ---- Construction ----

IControl::IControl(const IRect& bounds, int paramIdx, IControlFunction action)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(action)) {
  mVals.push_back({paramIdx, 0.0});
}

IControl::IControl(const IRect& bounds, std::initializer_list<int> paramIdxs,
                   IControlFunction action)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(action)) {
  // List order sets the value indices, and a parameter listed twice gets two values. An empty list
  // leaves no value at all, so index 0 does not exist then.
  for (int paramIdx : paramIdxs) mVals.push_back({paramIdx, 0.0});
}

// Passing -1 still creates one unbound value, so index 0 is usable; SendValueToDelegate skips it
// and only the action reports a change.
IControl::IControl(const IRect& bounds, IControlFunction action)
    : IControl(bounds, -1, std::move(action)) {}

IControl::~IControl() = default;

// ---- Events ----

void IControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  if (!mod.R) return;
  // A control with several values gets -1 here and CanPrompt refuses it, so such a control must
  // override GetValIdxAtPoint to offer prompts.
  const int valIdx = GetValIdxAtPoint(x, y);
  if (!CanPrompt(valIdx)) return;
  PromptForValue(valIdx);
}

void IControl::OnMouseUp(float, float, const IMouseModifiers&) {}

void IControl::OnMouseDrag(float, float, float, float, const IMouseModifiers&) {}

void IControl::OnMouseDoubleClick(float x, float y, const IMouseModifiers&) {
  // An index of -1, the default answer for several values, resets all bound values.
  SetValueToDefault(GetValIdxAtPoint(x, y));
}

void IControl::OnMouseWheel(float, float, const IMouseModifiers&, float) {}

bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }

bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }

void IControl::OnMouseOver(float, float, const IMouseModifiers&) {
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = true;
  // Only the change from outside to inside asks for a redraw; further moves over the control cost
  // nothing.
  if (!wasOver) SetDirty(false);
}

void IControl::OnMouseOut() {
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = false;
  if (wasOver) SetDirty(false);
}

void IControl::OnTouchCancelled(float, float, const IMouseModifiers&) {}

void IControl::OnDrop(const char*) {}

void IControl::OnRescale() {}

void IControl::OnResize() {}

void IControl::OnInit() {}

void IControl::OnAttached() {}

void IControl::OnMessageFromPlugin(int, int, const void*) {}

void IControl::OnMidi(const MidiMessage&) {}

bool IControl::OnGesture(const IGestureEvent& gesture) {
  auto found = mGestureFuncs.find(gesture.type);
  if (found == mGestureFuncs.end()) return false;
  // Set before the handler runs, so the handler can already read it through GetLastGesture. A
  // gesture without a handler leaves the old type in place.
  mLastGesture = gesture.type;
  const IGestureHandler handler = found->second;  // the handler may attach others
  handler(this, gesture);
  return true;
}

void IControl::CreateContextMenu(IPopupMenu&) {}

void IControl::OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx) {
  if (!selectedMenu || !CanPrompt(valIdx)) return;
  const IParam* param = GetParam(valIdx);
  if (!param) return;
  // The index serves as the parameter's plain value: item 2 is normalized as 2.0.
  const double chosen = static_cast<double>(selectedMenu->GetChosenItemIdx());
  SetValueFromUserInput(param->ToNormalized(chosen), valIdx);
}

void IControl::OnTextEntryCompletion(const char*, int) {}

void IControl::OnContextMenuSelection(int) {}

void IControl::DrawHostHighlight(IGfx& graphics) {
  if (!mHostHighlight) return;
  // For a hit rectangle with right edge 100 and top 10, the dot is centred at (95, 15).
  graphics.FillCircle(mHighlightColor, mTargetRECT.R - kHighlightInset,
                      mTargetRECT.T + kHighlightInset, kHighlightRadius, nullptr);
}

// ---- Values ----

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  // at() throws std::out_of_range for a missing index, negative ones included, whereas GetValue
  // and SetValue do not check theirs.
  mVals.at(static_cast<size_t>(valIdx)).paramIdx = paramIdx;
}

int IControl::GetValIdxAtPoint(float, float) const { return NVals() == 1 ? 0 : -1; }

void IControl::SetValueFromPlugin(double value, int valIdx) {
  // The value is dropped, not kept for the moment the control is released.
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  const double current = GetValue(valIdx);
  // A NaN on either side counts as a change.
  if (current == value) return;
  // The comparison above sees the unclamped value: 1.5 against a stored 1.0 counts as a change, is
  // stored, and SetDirty then brings it back to 1.0.
  SetValue(value, valIdx);
  SetDirty(false);
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
  if (GetValue(valIdx) == value) return;
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::SetValueToDefault(int valIdx) {
  valIdx = EffectiveValIdx(valIdx);
  for (int i = 0; i < NVals(); ++i) {
    if (valIdx >= 0 && i != valIdx) continue;
    // Unbound values have no default and keep what they hold.
    const IParam* param = GetParam(i);
    if (param) SetValue(param->ToNormalized(param->GetDefault()), i);
  }
  // One call after the loop, so the action runs once however many values were reset.
  SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx) {
  // The index must exist. Callers follow up with SetDirty, which is what brings the value into
  // 0..1.
  mVals[static_cast<size_t>(valIdx)].value = value;
}

// ---- Geometry and state ----

void IControl::SetPosition(float x, float y) {
  x = std::max(0.f, x);
  y = std::max(0.f, y);
  // The offsets must be taken before SetRECT moves the draw rectangle. With draw left 10 and hit
  // left 14, a move to x = 50 puts the hit rectangle at 54.
  const float offsetX = mTargetRECT.L - mRECT.L;
  const float offsetY = mTargetRECT.T - mRECT.T;
  SetRECT(IRect(x, y, x + mRECT.W(), y + mRECT.H()));
  OnResize();
  // Read after OnResize, so an override that adjusts either rectangle is respected: the hit
  // rectangle keeps the size OnResize left, but its position comes from the saved offset.
  const float left = mRECT.L + offsetX;
  const float top = mRECT.T + offsetY;
  SetTargetRECT(IRect(left, top, left + mTargetRECT.W(), top + mTargetRECT.H()));
}

void IControl::SetSize(float width, float height) {
  const IRect bounds(mRECT.L, mRECT.T, mRECT.L + std::max(0.f, width),
                     mRECT.T + std::max(0.f, height));
  // Both rectangles become equal, so a control with a smaller hit area has to set it again in
  // OnResize.
  SetTargetAndDrawRECTs(bounds);
  OnResize();
}

void IControl::Hide(bool hide) {
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable) {
  mDisabled = disable;
  // Enabling sets the weight to 1, which also replaces a weight given earlier through SetBlend.
  mBlend.mWeight = disable ? kDisabledWeight : 1.f;
  SetDirty(false);
}

bool IControl::IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

void IControl::SetDirty(bool triggerAction, int valIdx) {
  valIdx = EffectiveValIdx(valIdx);
  if (valIdx >= 0) {
    // Clamping comes first so that the delegate, the peers and the action see only values in 0..1.
    // A non-negative index must exist.
    ClampValue(valIdx);
  } else {
    for (int i = 0; i < NVals(); ++i) ClampValue(i);
  }
  mDirty = true;
  if (!triggerAction) return;
  for (int i = 0; i < NVals(); ++i) {
    if (valIdx >= 0 && i != valIdx) continue;
    // All addressed values go out before the action runs, so the action can rely on the delegate
    // having been given them.
    SendValueToDelegate(i);
  }
  if (mActionFunc) mActionFunc(this);
}

void IControl::SendValueToDelegate(int valIdx) {
  const int paramIdx = GetParamIdx(valIdx);
  // An unbound value stops here, so it does not update peer controls either.
  if (paramIdx < 0 || !mDelegate) return;
  // The host takes values from the editor only inside a gesture; a change that no press
  // holds open (wheel, keys, double click, a menu or typed value) gets one of its own.
  const bool ownGesture = !mGraphics || !mGraphics->ParamGestureOpen(paramIdx);
  if (ownGesture) mDelegate->BeginParamGestureFromEditor(paramIdx);
  mDelegate->SetParamValueFromEditor(paramIdx, GetValue(valIdx), true);
  if (ownGesture) mDelegate->EndParamGestureFromEditor(paramIdx);
  if (mGraphics) mGraphics->UpdatePeerControls(this, valIdx);
}

// A NaN becomes 0, so no value outside 0..1 ever reaches a parameter.
void IControl::ClampValue(int valIdx) {
  const double value = GetValue(valIdx);
  // The NaN test is needed because std::max and std::min, with the value as first argument, would
  // hand a NaN through.
  SetValue(std::isnan(value) ? 0.0 : std::min(std::max(value, 0.0), 1.0), valIdx);
}

void IControl::SetClean() { mDirty = false; }

bool IControl::IsDirty() {
  // SetClean cannot quiet an animated control; it stays due for redraw until the step function is
  // cleared.
  if (mAnimationFunc) return true;
  return mDirty;
}

void IControl::OnEditorIdle() {}

void IControl::SetValueFromPoint(float x, float y, bool horizontal, const IRect& bounds,
                                 int valIdx, double low, double high) {
  // A pointer outside the bounds counts as being on the nearest edge, so dragging past an end
  // holds that end.
  x = std::min(std::max(x, bounds.L), bounds.R);
  y = std::min(std::max(y, bounds.T), bounds.B);
  // y grows downwards, hence the inversion: with top 0 and bottom 200, y = 50 gives 1 - 0.25 =
  // 0.75. Bounds without extent give 0/0, a NaN that SetDirty turns into 0.
  double value = horizontal ? static_cast<double>(x - bounds.L) / static_cast<double>(bounds.W())
                            : 1.0 - static_cast<double>(y - bounds.T) / static_cast<double>(bounds.H());
  value = std::round(value / kPointValueStep) * kPointValueStep;
  // Clamped after rounding, because rounding could step over a limit: with low = 0.0504, 0.0506
  // rounds to 0.051 but 0.0503 to 0.050.
  value = std::min(std::max(value, low), high);
  for (int i = 0; i < NVals(); ++i) {
    if (valIdx >= 0 && i != valIdx) continue;
    SetValue(value, i);
  }
  SetDirty(true, valIdx);
}

void IControl::OnAnimationEnd() {
  // Cleared before the end hook, so the hook can install a new animation without losing it.
  mAnimationFunc = nullptr;
  // IsDirty now depends on the flag again, so it must be raised for the final state to be drawn.
  SetDirty(false);
  if (mAnimationEndActionFunc) mAnimationEndActionFunc(this);
}

// ---- Plain accessors ----

IParam* IControl::GetParam(int valIdx) const {
  // The index is checked here, so callers may pass -1 or an index past the end.
  if (!mDelegate || valIdx < 0 || valIdx >= NVals()) return nullptr;
  const int paramIdx = GetParamIdx(valIdx);
  if (paramIdx < 0) return nullptr;
  return mDelegate->GetParam(paramIdx);
}

int IControl::ValIdxForParam(int paramIdx) const {
  for (int i = 0; i < NVals(); ++i) {
    // Searching for -1 finds the first unbound value.
    if (mVals[static_cast<size_t>(i)].paramIdx == paramIdx) return i;
  }
  return -1;
}

// Added values are unbound and 0; shrinking drops values from the end. A count of exactly 1 makes
// -1 address value 0.
void IControl::SetValueCount(int count) { mVals.resize(static_cast<size_t>(std::max(0, count))); }

void IControl::SetRECT(const IRect& bounds) {
  mRECT = bounds;
  // The pointer may no longer be inside, and with the flag cleared the next OnMouseOver redraws
  // again.
  mMouseIsOver = false;
}

void IControl::SetTargetRECT(const IRect& bounds) {
  mTargetRECT = bounds;
  mMouseIsOver = false;
}

void IControl::SetTargetAndDrawRECTs(const IRect& bounds) {
  mRECT = bounds;
  mTargetRECT = bounds;
  mMouseIsOver = false;
}

void IControl::SetHostHighlight(bool on, int colorType) {
  // A valid type is stored even when the highlight is being switched off.
  if (colorType >= 0 && colorType < kNumHighlightColors) mHighlightColor = kHighlightColors[colorType];
  mHostHighlight = on;
  SetDirty(false);
}

// ---- Animation ----

void IControl::StartAnimation(int durationMs, bool forward) {
  // Sets the timing only; nothing animates until a step function is set as well.
  mAnimationStartMs = PerformanceCounterNs() / kNsPerMs;
  mAnimationDurationMs = durationMs;
  mAnimationForward = forward;
}

double IControl::GetAnimationProgress() const {
  if (!mAnimationFunc) return 0.0;
  const double elapsedMs = (PerformanceCounterNs() - mAnimationStartMs * kNsPerMs) / kNsPerMs;
  const double progress = elapsedMs / mAnimationDurationMs;
  // 50 ms into 100 ms gives 0.5 either way. Once the time is up, a forward run exceeds 1 and a
  // backward run falls below 0.
  return mAnimationForward ? progress : 1.0 - progress;
}

void IControl::Animate() {
  if (!mAnimationFunc) return;
  const IControlFunction step = mAnimationFunc;  // the step may end the animation
  step(this);
}

// ---- Prompts and gestures ----

bool IControl::CanPrompt(int valIdx) const {
  // The range tests must precede GetParamIdx, which does not check its index. Prompting starts
  // disabled, so a control has to call DisablePrompt(false) first.
  return valIdx >= 0 && valIdx < NVals() && GetParamIdx(valIdx) >= 0 && !mDisablePrompt;
}

IRect IControl::PromptBounds(int valIdx) const {
  const IParam* param = GetParam(valIdx);
  if (param && param->CountDisplayTexts() > 0) return mRECT;
  // A 40 by 16 box around the centre: for centre (100, 50) it spans 80..120 by 42..58.
  return IRect(mRECT.MW() - kPromptBoxHalfWidth, mRECT.MH() - kPromptBoxHalfHeight,
               mRECT.MW() + kPromptBoxHalfWidth, mRECT.MH() + kPromptBoxHalfHeight);
}

void IControl::PromptForValue(int valIdx) {
  if (!CanPrompt(valIdx)) return;
  if (mGraphics) mGraphics->PromptUserInput(*this, PromptBounds(valIdx), valIdx);
  SetDirty(false);
}

void IControl::PromptForValue(const IRect& bounds, int valIdx) {
  if (!CanPrompt(valIdx) || !mGraphics) return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
}

IControl* IControl::AttachGestureRecognizer(int32_t type, IGestureHandler handler) {
  mGestureFuncs.emplace(type, std::move(handler));  // the first handler stays
  if (mGraphics) mGraphics->AttachGestureRecognizer(type);
  return this;
}

// ---- Ready-made functions ----

void AnimationEndWhenDone(IControl* control) {
  if (control->GetAnimationProgress() > 1.0) control->OnAnimationEnd();
}

void ClickAnimationAction(IControl* control) {
  // Replaces any running step, so another click starts the 100 ms afresh.
  control->SetAnimationFunction(AnimationEndWhenDone);
  control->StartAnimation(100, true);
}

namespace {

// The bubble content is at least this large, so short values do not make it jump in size.
const IRect kBubbleMinimumContent(0.f, 0.f, 50.f, 30.f);

void ShowValueBubble(IControl* control, int direction) {
  const IParam* param = control ? control->GetParam(0) : nullptr;
  IGfx* graphics = control ? control->GetUI() : nullptr;
  if (!param || !graphics) return;
  TextBuffer display;
  // The text comes from the parameter, not the control's value. It works as an action because
  // SetDirty sends the value before running the action.
  param->GetDisplayWithUnit(display);
  const IRect& r = control->GetRECT();
  const bool horizontal = direction == IBubbleControl::kHorizontal;
  // For a control spanning 10..50 by 20..40 the anchor is (50, 30) horizontally and (30, 20)
  // vertically.
  graphics->ShowBubbleControl(control, horizontal ? r.R : r.MW(), horizontal ? r.MH() : r.T, display.Get(),
                              direction, kBubbleMinimumContent);
}

}  // namespace

void BubbleHorizontalAction(IControl* control) { ShowValueBubble(control, IBubbleControl::kHorizontal); }

void BubbleVerticalAction(IControl* control) { ShowValueBubble(control, IBubbleControl::kVertical); }

}  // namespace gfx
}  // namespace plugfw
