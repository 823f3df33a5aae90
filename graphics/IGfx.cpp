// The graphics object: construction, its controls and their management.
#include "graphics/IGfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/IVectorBase.h"
#include "framework/IParam.h"
#include "graphics/IGEditorDelegate.h"

namespace plugfw {
namespace gfx {

// The scale limits start as fixed factors of the opening scale and hold until SetScaleLimits
// replaces them. A frame rate below 1 falls back to the default. Only a reference to the delegate
// is kept, so the delegate must outlive this object.
IGfx::IGfx(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : mWidth(width),
      mHeight(height),
      mFPS(fps < 1 ? kDefaultFPS : fps),
      mDrawScale(scale),
      mMinScale(kMinScaleFactor * scale),
      mMaxScale(kMaxScaleFactor * scale),
      mDelegate(delegate) {
  // The delegate is told the size before the draw scale is applied.
  mDelegate.SetEditorSize(static_cast<int>(static_cast<float>(width)),
                          static_cast<int>(static_cast<float>(height)));
  // Paired with ReleaseSharedCaches in the destructor.
  RetainSharedCaches();
}

IGfx::~IGfx() {
  mCursorHidden = false;
  // Goes before the caches and layers are released, because it still ends gestures and calls into
  // live controls.
  RemoveAllControls();
  ReleaseSharedCaches();
  for (ILayer* layer : mLayers) delete layer;
  mLayers.clear();
}

// Only records the shape here; the previous one is returned so that a caller can put it back
// later.
ECursorShape IGfx::SetMouseCursor(ECursorShape cursorType) {
  const ECursorShape previous = mCursorType;
  mCursorType = cursorType;
  return previous;
}

void IGfx::MarkWindowOpened() { mDelegate.SetWindowOpened(); }

// ---- Attaching ----

void IGfx::PrepareBuiltIn(IControl& control) {
  // The delegate and graphics are set before the three hooks run, so the hooks can already use
  // them.
  control.SetDelegate(&mDelegate);
  // The pointer comes from the delegate, not from this object. Before the first window has opened
  // the control gets null; afterwards it gets what the delegate holds at the moment, which is null
  // too while OpenWindow is still creating the next graphics.
  control.SetGraphics(mDelegate.WindowOpened() ? mDelegate.GetGraphics() : nullptr);
  control.OnInit();
  control.OnResize();
  control.OnRescale();
}

// On success the graphics owns the control. On null, a control already in the list, a tag in use
// or a failed add, it returns null and does not delete the control, which stays with the caller;
// the built-in attach methods delete what they refuse.
IControl* IGfx::AttachControl(IControl* control, int ctrlTag, const char* group) {
  // A control the graphics owns already is not taken a second time.
  if (!control || mControls.Find(control) >= 0) return nullptr;
  if (ctrlTag >= 0) {
    // The tag is claimed before the control is touched, so a refused control has not been
    // initialised. Negative tags are not entered and may repeat.
    if (!mCtrlTags.emplace(ctrlTag, control).second) return nullptr;
  }
  PrepareBuiltIn(*control);
  control->SetGroup(group);
  if (!mControls.Add(control)) {
    // Without this the tag would keep leading to a control the graphics does not own.
    if (ctrlTag >= 0) mCtrlTags.erase(ctrlTag);
    return nullptr;
  }
  // Runs last, when the control is in the list and can be found by index, tag and group.
  control->OnAttached();
  return control;
}

void IGfx::AttachCornerResizer(ICornerResizerControl* control, int sizeMode, bool layoutOnResize) {
  // The settings are taken only when the slot is free, so a refused second resizer cannot change
  // those of the first. The test has to come before AttachOnce, which fills the slot.
  if (!mCornerResizer && control) {
    mResizerMode = sizeMode;
    mLayoutOnResize = layoutOnResize;
  }
  AttachOnce(mCornerResizer, control);
}

void IGfx::AttachCornerResizer(int sizeMode, bool layoutOnResize, const IColor& color,
                               const IColor& mouseOverColor, const IColor& dragColor, float size) {
  const IRect editor(0.f, 0.f, float(mWidth), float(mHeight));
  AttachCornerResizer(new ICornerResizerControl(editor, size, color, mouseOverColor, dragColor), sizeMode,
                      layoutOnResize);
}

void IGfx::AttachBubbleControl(const ITextStyle& text) {
  AttachBubbleControl(new IBubbleControl(text, ColorWhite, ColorBlack, 5.f));
}

// Takes ownership at once: a control the list did not accept is deleted here. The pointer is used
// without a null test, so it must be valid.
void IGfx::InsertBackground(IControl* control) {
  PrepareBuiltIn(*control);
  if (mControls.Insert(0, control) == control && mControls.Find(control) < 0) {
    delete control;
    return;
  }
  // Inserting at the front moves the other controls up by one, so a mouse-over index of 3 has to
  // become 4.
  if (mMouseOver) mMouseOverIdx = mControls.Find(mMouseOver);
}

void IGfx::AttachBackgroundBitmap(const char* name) {
  const IBitmap bitmap = LoadBitmap(name, 1, false);
  InsertBackground(new IBitmapControl(0.f, 0.f, bitmap, -1, kBlendDefault));
}

void IGfx::AttachBackgroundPanel(const IPattern& pattern) {
  auto* panel = new IPanelControl(IRect(0.f, 0.f, float(mWidth), float(mHeight)), pattern, false);
  // The panel covers the whole editor, so it is told to ignore the mouse.
  panel->SetIgnoreMouse(true);
  InsertBackground(panel);
}

void IGfx::AttachBackgroundSVG(const char* name) {
  const ISVG svg = LoadSVG(name, "px", 72.f);
  InsertBackground(new ISVGControl(IRect(0.f, 0.f, float(mWidth), float(mHeight)), svg));
}

void IGfx::AttachBubbleControl(IBubbleControl* control) {
  if (!control) return;
  // Several bubbles may exist, so they go into a list instead of a single slot as the other
  // built-ins do.
  if (!mBubbleControls.Add(control)) {
    delete control;
    return;
  }
  PrepareBuiltIn(*control);
}

// The first control wins: when the slot is taken, the new one is deleted. Ownership passes in
// either case, so callers must not rely on their pointer afterwards. A null control leaves an
// empty slot empty.
template <typename T>
void IGfx::AttachOnce(T*& slot, T* control) {
  if (slot) {
    delete control;
    return;
  }
  slot = control;
  if (control) PrepareBuiltIn(*control);
}

template <typename T>
void IGfx::RemoveBuiltIn(T*& slot) {
  // References to the control are dropped while it still exists. An empty slot passes through
  // unharmed, as ForgetControl returns on null and deleting null does nothing.
  ForgetControl(slot);
  delete slot;
  slot = nullptr;
}

void IGfx::AttachPopupMenuControl(IPopupMenuControl* control) { AttachOnce(mPopupControl, control); }

void IGfx::AttachPopupMenuControl(const ITextStyle& text, const IRect& bounds) {
  // Tested here too, so no menu control is built just to be deleted by AttachOnce.
  if (mPopupControl) return;
  AttachOnce(mPopupControl, new IPopupMenuControl(-1, text, IRect(), bounds));
}

void IGfx::AttachTextEntryControl(ITextEntryControl* control) {
  AttachOnce(mTextEntryControl, control);
}

void IGfx::AttachFPSDisplay(IFPSDisplayControl* control) { AttachOnce(mPerfDisplay, control); }

void IGfx::RemovePopupMenuControl() {
  // An open menu is dropped while its control is still in the slot.
  if (mPopupControl) mPopupControl->DropMenu(true);
  RemoveBuiltIn(mPopupControl);
}

void IGfx::RemoveTextEntryControl() { RemoveBuiltIn(mTextEntryControl); }

void IGfx::RemoveFPSDisplay() { RemoveBuiltIn(mPerfDisplay); }

IControl* IGfx::GetControlWithTag(int ctrlTag) const {
  auto found = mCtrlTags.find(ctrlTag);
  return found == mCtrlTags.end() ? nullptr : found->second;
}

// ---- Iteration ----

void IGfx::ForOrdinaryControls(ControlFunc func) {
  // The count is read again on each pass, so controls attached by func are visited as well.
  // Removing the current control inside func moves the next one into its place, and that one is
  // then skipped.
  for (int i = 0; i < NControls(); ++i) {
    if (IControl* control = GetControl(i)) func(*control);
  }
}

void IGfx::ForAllControls(ControlFunc func) {
  ForOrdinaryControls(func);
  // The four pointers are collected before this loop starts, so func must not delete a built-in
  // control.
  for (IControl* builtIn : {static_cast<IControl*>(mPerfDisplay),
                            static_cast<IControl*>(mCornerResizer),
                            static_cast<IControl*>(mTextEntryControl),
                            static_cast<IControl*>(mPopupControl)}) {
    if (builtIn) func(*builtIn);
  }
  for (int i = 0; i < mBubbleControls.GetSize(); ++i) func(*mBubbleControls.Get(i));
}

void IGfx::ForMatchingControls(int paramIdx, ControlFunc func) {
  ForOrdinaryControls([&](IControl& control) {
    // A control is passed once, even when several of its values are linked to the parameter.
    if (control.LinkedToParam(paramIdx)) func(control);
  });
}

void IGfx::ForControlInGroup(const char* group, ControlFunc func) {
  // Without this test an empty name would match the controls whose group is empty.
  if (!group || !*group) return;
  ForOrdinaryControls([&](IControl& control) {
    if (std::strcmp(control.GetGroup(), group) == 0) func(control);
  });
}

void IGfx::SetAllControlsDirty() {
  ForAllControls([](IControl& control) { control.SetDirty(false); });
}

void IGfx::SetAllControlsClean() {
  ForAllControls([](IControl& control) { control.SetClean(); });
}

void IGfx::AssignParamNameTooltips(bool onlyEmpty) {
  ForOrdinaryControls([onlyEmpty](IControl& control) {
    // Only the parameter of value 0 is looked at; a control without one keeps its tooltip.
    const IParam* param = control.GetParam(0);
    if (!param) return;
    if (onlyEmpty && *control.GetTooltip()) return;
    control.SetTooltip(param->GetName());
  });
}

void IGfx::DisableControl(int paramIdx, bool disable) {
  ForMatchingControls(paramIdx, [disable](IControl& control) { control.SetDisabled(disable); });
}

void IGfx::HideControl(int paramIdx, bool hide) {
  ForMatchingControls(paramIdx, [hide](IControl& control) { control.Hide(hide); });
}

void IGfx::SetControlsDirty(int paramIdx, bool triggerAction, int valIdx) {
  ForMatchingControls(paramIdx, [=](IControl& control) { control.SetDirty(triggerAction, valIdx); });
}

void IGfx::StyleAllVectorControls(const IVectorStyle& style) {
  ForOrdinaryControls([&style](IControl& control) {
    // Controls that do not also derive from IVectorBase give null and are left as they are.
    if (auto* vector = dynamic_cast<IVectorBase*>(&control)) vector->SetStyle(style);
  });
}

void IGfx::UpdatePeerControls(IControl* caller, int callerValIdx) {
  if (!caller || callerValIdx < 0 || callerValIdx >= caller->NVals()) return;
  const int paramIdx = caller->GetParamIdx(callerValIdx);
  if (paramIdx < 0) return;
  const double value = caller->GetValue(callerValIdx);
  ForOrdinaryControls([&](IControl& control) {
    // The caller holds the value already and must not receive its own change back.
    if (&control == caller) return;
    // At most one value per peer is set here, whereas the delegate's PushParamValueToEditor sets
    // each value bound to the parameter.
    const int valIdx = control.ValIdxForParam(paramIdx);
    if (valIdx >= 0) control.SetValueFromPlugin(value, valIdx);
  });
}

void IGfx::SetControlRect(int controlIdx, const IRect& bounds) {
  IControl* control = GetControl(controlIdx);
  if (!control) return;
  control->SetTargetAndDrawRECTs(bounds);
  control->OnResize();
  // Everything is redrawn, since the area the control has left needs painting as well as the new
  // one. Moving a hidden control changes nothing on screen.
  if (!control->IsHidden()) SetAllControlsDirty();
}

void IGfx::MoveControl(int controlIdx, float x, float y) {
  IControl* control = GetControl(controlIdx);
  if (!control) return;
  control->SetPosition(x, y);
  if (!control->IsHidden()) SetAllControlsDirty();
}

void IGfx::ResizeControl(int controlIdx, float width, float height) {
  IControl* control = GetControl(controlIdx);
  if (!control) return;
  control->SetSize(width, height);
  if (!control->IsHidden()) SetAllControlsDirty();
}

// ---- Removal ----

void IGfx::ForgetControl(IControl* control) {
  // Clears what this object still holds about a control that is about to leave: gestures, mouse
  // capture, mouse-over, text entry, popup menu, bubbles and tag. It has to run while the control
  // is alive, and it neither takes it off the list nor deletes it.
  if (!control) return;
  EndAllGestures(*control);
  if (ControlIsCaptured(control)) ReleaseMouseCapture();
  if (mMouseOver == control) SetMouseOver(nullptr, -1);
  if (mInTextEntry == control) mInTextEntry = nullptr;
  if (mInPopupMenu == control) {
    // The menu may be the control's own: it leaves the screen unanswered.
    mInPopupMenu = nullptr;
    if (mPopupControl) mPopupControl->DropMenu(false);
  }
  for (int i = 0; i < mBubbleControls.GetSize(); ++i) mBubbleControls.Get(i)->ForgetCaller(control);
  // The map is keyed by tag, so the control is searched by value. AttachControl enters a control
  // under one tag at most, so the first hit ends the search; the erased iterator could not be
  // advanced anyway.
  for (auto it = mCtrlTags.begin(); it != mCtrlTags.end(); ++it) {
    if (it->second == control) {
      mCtrlTags.erase(it);
      break;
    }
  }
}

void IGfx::RemoveControl(IControl* control) { RemoveControl(mControls.Find(control)); }

void IGfx::RemoveControl(int idx) {
  IControl* control = GetControl(idx);
  if (!control) return;
  // The order matters: references first, then the list entry, then the object itself.
  ForgetControl(control);
  mControls.Delete(idx);
  delete control;
  // The mouse-over index may have moved with the list.
  if (mMouseOver) mMouseOverIdx = mControls.Find(mMouseOver);
  SetAllControlsDirty();
}

void IGfx::RemoveControls(int startIdx) {
  startIdx = std::max(0, startIdx);
  // Runs from the end so that the indexes still to come stay valid. With five controls and a start
  // of 2, it removes 4, 3 and 2 and keeps 0 and 1.
  for (int idx = NControls() - 1; idx >= startIdx; --idx) {
    IControl* control = GetControl(idx);
    ForgetControl(control);
    mControls.Delete(idx);
    delete control;
  }
  if (mMouseOver) mMouseOverIdx = mControls.Find(mMouseOver);
  SetAllControlsDirty();
}

// Unlike the other removals this does not delete: the control is handed to the caller, who then
// owns it. Its tag is free again afterwards.
IControl* IGfx::RemoveControlWithTag(int ctrlTag) {
  IControl* control = GetControlWithTag(ctrlTag);
  if (!control) return nullptr;
  ForgetControl(control);
  mControls.Delete(mControls.Find(control));
  if (mMouseOver) mMouseOverIdx = mControls.Find(mMouseOver);
  SetAllControlsDirty();
  return control;
}

void IGfx::RemoveAllControls() {
  // Presses still held end their gestures before their controls go.
  while (!mOpenGestures.empty()) EndAllGestures(*mOpenGestures.back().control);
  ReleaseMouseCapture();
  // The shared references are cleared in one go here, so the controls below need no ForgetControl
  // each.
  SetMouseOver(nullptr, -1);
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  delete mPopupControl;
  mPopupControl = nullptr;
  delete mTextEntryControl;
  mTextEntryControl = nullptr;
  delete mCornerResizer;
  mCornerResizer = nullptr;
  delete mPerfDisplay;
  mPerfDisplay = nullptr;
  // Bubbles remember the controls that called them, so they go before the ordinary controls; the
  // tag map is likewise cleared before the controls it points to.
  mBubbleControls.Empty(true);
  mCtrlTags.clear();
  mControls.Empty(true);
}

// ---- Small state ----

int IGfx::WindowWidth() const {
  // Truncates twice, once per scale: a width of 333 at draw scale 1.5 gives 499, and a window
  // scale of 2 then gives 998, not 999. WindowHeight rounds the same way.
  const int scaled = static_cast<int>(static_cast<float>(mWidth) * mDrawScale);
  return static_cast<int>(static_cast<float>(scaled) * GetPlatformWindowScale());
}

int IGfx::WindowHeight() const {
  const int scaled = static_cast<int>(static_cast<float>(mHeight) * mDrawScale);
  return static_cast<int>(static_cast<float>(scaled) * GetPlatformWindowScale());
}

bool IGfx::SetScaleLimits(float minScale, float maxScale) {
  // NaN would pass both comparisons below, since they are false for it. A refused pair leaves the
  // old limits in place; equal limits are accepted. The current draw scale is not adjusted here.
  if (!std::isfinite(minScale) || !std::isfinite(maxScale)) return false;
  if (minScale <= 0.f || maxScale < minScale) return false;
  mMinScale = minScale;
  mMaxScale = maxScale;
  return true;
}

void IGfx::EnableTooltips(bool enable) {
  if (enable == mEnableTooltips) return;
  // Stored before UpdateTooltips runs, so that the update sees the new setting.
  mEnableTooltips = enable;
  UpdateTooltips();
}

const char* IGfx::FindLastSubstring(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  // An empty part matches at every position, so the loop below would step past the end of the
  // text.
  if (!*part) return text;
  const char* last = nullptr;
  // The search resumes one character after each hit, so overlapping matches count: "aa" in "aaa"
  // is found at index 1.
  for (const char* found = std::strstr(text, part); found; found = std::strstr(found + 1, part)) {
    last = found;
  }
  return last;
}

void IGfx::CallIntegerHook(int value) {
  if (mIntegerHook) mIntegerHook(value);
}

}  // namespace gfx
}  // namespace plugfw
