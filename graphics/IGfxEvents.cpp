// Event dispatch: hit testing, pointer capture, hover tracking, parameter gestures, keys,
// drops, gestures and the editor's idle tick.
#include <algorithm>

#include "framework/IParam.h"
#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfx.h"
#include "graphics/OnScreenKeyboard.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr uint32_t kHostAltModifier = 4;

}  // namespace

// ---- Hit testing ----

IControl* IGfx::HitTest(float x, float y, bool mouseOver, int* idxOut) {
  *idxOut = -1;
  const int lowest = mouseOver ? 1 : 0;  // the background never becomes the mouse-over control
  // The search runs from the highest index down, so where controls overlap the later one wins.
  // Hidden and mouse-ignoring controls are passed over, which lets the one beneath be found; a
  // disabled control takes part if it asks for this kind of query.
  for (int idx = NControls() - 1; idx >= lowest; --idx) {
    IControl* control = GetControl(idx);
    if (control->IsHidden() || control->GetIgnoreMouse()) continue;
    if (control->IsDisabled()) {
      const bool allowed = mouseOver ? control->GetMouseOverWhenDisabled()
                                     : control->GetMouseEventsWhenDisabled();
      if (!allowed) continue;
    }
    if (control->IsHit(x, y)) {
      *idxOut = idx;
      return control;
    }
  }
  return nullptr;
}

IControl* IGfx::CapturedControl(int64_t touchID) const {
  auto captured = mCapturedMap.find(touchID);
  return captured == mCapturedMap.end() ? nullptr : captured->second;
}

// Decides which control a pointer belongs to. One that already holds this touch wins wherever the
// pointer is, which keeps a drag alive outside its bounds. Next come the active popup, the text
// entry, the resizer and the performance display, and last the ordinary controls through HitTest.
IControl* IGfx::GetMouseControl(float x, float y, bool capture, bool mouseOver, int64_t touchID) {
  if (IControl* captured = CapturedControl(touchID)) return captured;

  IControl* control = nullptr;
  int idx = -1;
  if (mPopupControl && mPopupControl->TakesEvents()) {
    control = mPopupControl;
  } else if (mTextEntryControl && mTextEntryControl->EditInProgress()) {
    control = mTextEntryControl;
  } else if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y)) {
    control = mCornerResizer;
  } else if (mPerfDisplay && mPerfDisplay->GetRECT().Contains(x, y)) {
    control = mPerfDisplay;
  } else if (!mouseOver || mEnableMouseOver) {
    control = HitTest(x, y, mouseOver, &idx);
  }

  if (capture && control) {
    // With multi-touch on, a control that does not want several touches is refused to a second
    // finger while the first holds it: the caller gets null and no capture is stored.
    if (mEnableMultiTouch && !control->GetWantsMultiTouch() && ControlIsCaptured(control)) {
      control = nullptr;
    } else {
      mCapturedMap.emplace(touchID, control);
    }
  }
  if (mouseOver) mMouseOverIdx = idx;
  return control;
}

int IGfx::GetMouseControlIdx(float x, float y, bool mouseOver) {
  if (mouseOver && !mEnableMouseOver) return -1;
  int idx = -1;
  HitTest(x, y, mouseOver, &idx);
  return idx;
}

// The result also stays in mLastClickedParam until TakeLastClickedParamIdx hands it out and resets
// it to -1.
int IGfx::ParamIdxAtPoint(float x, float y) {
  IControl* control = GetMouseControl(x, y, false);
  mLastClickedParam = control ? control->GetParamIdx(0) : -1;
  return mLastClickedParam;
}

int IGfx::TakeLastClickedParamIdx() {
  const int paramIdx = mLastClickedParam;
  mLastClickedParam = -1;
  return paramIdx;
}

int IGfx::ParamIdxOfControlAt(int controlIdx) const {
  const IControl* control = GetControl(controlIdx);
  return control ? control->GetParamIdx(0) : -1;
}

bool IGfx::ControlIsCaptured(const IControl* control) const {
  for (const auto& entry : mCapturedMap) {
    if (entry.second == control) return true;
  }
  return false;
}

void IGfx::ReleaseMouseCapture() { ReleaseCaptures(nullptr); }

// Captures are forgotten; a press that loses its capture can no longer be released, so
// its gestures end here (except those of a control that carries them on into a menu).
void IGfx::ReleaseCaptures(const IControl* keepGesturesOf) {
  // The controls are copied and the map is cleared before any gesture ends, so code reached
  // through the delegate cannot disturb the loop. A control held by two touches is listed twice;
  // the second EndAllGestures finds nothing left to end.
  std::vector<IControl*> held;
  for (const auto& entry : mCapturedMap) held.push_back(entry.second);
  mCapturedMap.clear();
  for (IControl* control : held) {
    if (control != keepGesturesOf) EndAllGestures(*control);
  }
  if (mCursorHidden) HideMouseCursor(false, true);
}

void IGfx::SetMouseOver(IControl* control, int idx) {
  mMouseOver = control;
  mMouseOverIdx = idx;
}

// ---- Parameter gestures ----

void IGfx::BeginGestures(IControl& control) {
  OpenGesture gesture{&control, {}};
  for (int valIdx = 0; valIdx < control.NVals(); ++valIdx) {
    const int paramIdx = control.GetParamIdx(valIdx);
    if (paramIdx < 0) continue;
    gesture.params.push_back(paramIdx);
    mDelegate.BeginParamGestureFromEditor(paramIdx);
  }
  mOpenGestures.push_back(std::move(gesture));
}

bool IGfx::EndGestures(IControl& control) {
  for (auto it = mOpenGestures.rbegin(); it != mOpenGestures.rend(); ++it) {
    if (it->control != &control) continue;
    const std::vector<int> params = std::move(it->params);
    // For a reverse iterator, std::next(it).base() is the forward iterator to the same element.
    // The entry is gone before the delegate is called, so ParamGestureOpen no longer counts this
    // press during the callbacks, and changes they make to mOpenGestures cannot upset the loop.
    mOpenGestures.erase(std::next(it).base());
    for (int paramIdx : params) mDelegate.EndParamGestureFromEditor(paramIdx);
    return true;
  }
  return false;
}

void IGfx::EndAllGestures(IControl& control) {
  while (EndGestures(control)) {
  }
}

bool IGfx::ParamGestureOpen(int paramIdx) const {
  for (const OpenGesture& gesture : mOpenGestures) {
    if (std::find(gesture.params.begin(), gesture.params.end(), paramIdx) != gesture.params.end()) {
      return true;
    }
  }
  return false;
}

// ---- Pointer events ----

void IGfx::OnMouseDown(const IMouseInfoList& points) {
  if (points.size() == 1) {
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
  }
  for (const IMouseInfo& point : points) {
    // Capturing here lets OnMouseDrag and OnMouseUp find the control by touch ID alone.
    IControl* control = GetMouseControl(point.x, point.y, true, false, point.ms.touchID);
    if (!control) continue;
    IMouseModifiers mod = point.ms;
    // A negative index counts as value 0. A control with no values then gets a paramIdx of -1 and
    // so no host menu.
    const int valIdx = std::max(0, control->GetValIdxAtPoint(point.x, point.y));
    const int paramIdx = valIdx < control->NVals() ? control->GetParamIdx(valIdx) : -1;
    uint32_t hostModifiers = 0;
    if (paramIdx >= 0 && QueryHostModifiers(hostModifiers)) {
      mod.A = (hostModifiers & kHostAltModifier) != 0;
    }
    if (!control->GetRightClickHandledByControl() && mod.R && paramIdx >= 0) {
      // This happens before BeginGestures, so the press itself has no gesture to close. The
      // capture just taken is dropped along with any others, and the remaining points are not
      // handled.
      ReleaseMouseCapture();
      ShowHostParamContextMenu(control, paramIdx, point.x, point.y);
      return;
    }
    BeginGestures(*control);
    mDelegate.OnUIMouseDown();
    control->OnMouseDown(point.x, point.y, mod);
  }
}

void IGfx::OnMouseUp(const IMouseInfoList& points) {
  for (const IMouseInfo& point : points) {
    IControl* control = CapturedControl(point.ms.touchID);
    if (!control) continue;
    // The control handles its release before the gestures end, so parameter changes it makes there
    // still fall inside them.
    control->OnMouseUp(point.x, point.y, point.ms);
    mDelegate.OnUIMouseUp();
    EndGestures(*control);
    // The control's release may have released every capture already.
    mCapturedMap.erase(point.ms.touchID);
  }
  if (mResizingInProcess) EndDragResize();
  // With the capture gone, a different control may lie under the pointer, so the hover state is
  // worked out again.
  if (points.size() == 1 && points[0].ms.touchID == 0) {
    OnMouseOver(points[0].x, points[0].y, points[0].ms);
  }
}

void IGfx::OnMouseDrag(const IMouseInfoList& points) {
  if (mResizingInProcess && points.size() == 1) {
    OnDragResize(points[0].x, points[0].y);
    return;
  }
  if (mCapturedMap.empty()) return;
  for (const IMouseInfo& point : points) {
    IControl* control = CapturedControl(point.ms.touchID);
    if (!control) continue;
    // While a text entry is open, only the editor's own entry control takes drags.
    if (mInTextEntry && control != mTextEntryControl) continue;
    if (point.dX != 0.f || point.dY != 0.f) {
      control->OnMouseDrag(point.x, point.y, point.dX, point.dY, point.ms);
    }
  }
}

bool IGfx::OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) {
  IControl* control = GetMouseControl(x, y, true, false, 0);
  if (!control) return false;
  if (control->GetDblAsSingleClick()) {
    IMouseInfo point;
    point.x = x;
    point.y = y;
    point.ms = mod;
    // The capture taken above is still in place, so for touch ID 0 OnMouseDown gets the same
    // control again.
    OnMouseDown({point});
    return true;
  }
  control->OnMouseDoubleClick(x, y, mod);
  // The double click is complete at this point; dropping the capture keeps later drags from
  // reaching the control.
  ReleaseMouseCapture();
  return true;
}

bool IGfx::OnMouseOver(float x, float y, const IMouseModifiers& mod) {
  // The query leaves the mouse-over index (what the window's tooltip follows) at the
  // ordinary control found, or -1 over a built-in control, whose own tooltip would be the
  // one of whatever lies beneath it.
  IControl* control = GetMouseControl(x, y, false, true, 0);
  if (control != mMouseOver && mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = control;
  if (control) control->OnMouseOver(x, y, mod);
  return control != nullptr;
}

void IGfx::OnMouseOut() {
  const ECursorShape previous = SetMouseCursor(kArrowCursor);
  mCursorType = previous;
  ForAllControls([](IControl& control) { control.OnMouseOut(); });
  SetMouseOver(nullptr, -1);
}

void IGfx::OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta) {
  IControl* control = GetMouseControl(x, y, false);
  if (!control) return;
  control->OnMouseWheel(x, y, mod, delta);
}

void IGfx::OnTouchCancelled(const IMouseInfoList& points) {
  for (const IMouseInfo& point : points) {
    IControl* control = CapturedControl(point.ms.touchID);
    if (!control) continue;
    control->OnTouchCancelled(point.x, point.y, point.ms);
    // The press began host gestures; a cancelled touch ends them as a release does.
    EndGestures(*control);
    mCapturedMap.erase(point.ms.touchID);
  }
}

void IGfx::OnDrop(const char* path, float x, float y) {
  IControl* control = GetMouseControl(x, y, false);
  if (!control) return;
  control->OnDrop(path);
}

// ---- Keys ----

bool IGfx::OnKeyDown(float x, float y, const IKeyPress& key) {
  IControl* control = GetMouseControl(x, y, false);
  // Control 0, the background, is not offered keys. A key that no control handles goes on to
  // mKeyHandler.
  if (control && control != GetControl(0) && control->OnKeyDown(x, y, key)) return true;
  return mKeyHandler ? mKeyHandler(key, false) : false;
}

bool IGfx::OnKeyUp(float x, float y, const IKeyPress& key) {
  IControl* control = GetMouseControl(x, y, false);
  if (control && control != GetControl(0) && control->OnKeyUp(x, y, key)) return true;
  return mKeyHandler ? mKeyHandler(key, true) : false;
}

void IGfx::SetKeyHandlerFunc(std::function<void(const MidiMessage& message)> sink) {
  IGEditorDelegate* delegate = &mDelegate;
  // The handler holds the delegate's address and its own copy of sink, so the delegate must live
  // as long as the handler is set. Each message goes to the delegate first, then to sink if there
  // is one.
  mKeyHandler = [delegate, sink](const IKeyPress& key, bool isRelease) {
    return OnScreenKeyboard::Process(key.vk, isRelease, [&](const MidiMessage& message) {
      delegate->SendMidiFromEditor(message);
      if (sink) sink(message);
    });
  };
}

// ---- Gestures ----

void IGfx::AttachGestureRecognizer(int32_t type) {
  if (std::find(mRegisteredGestures.begin(), mRegisteredGestures.end(), type) ==
      mRegisteredGestures.end()) {
    mRegisteredGestures.push_back(type);
  }
}

void IGfx::AttachGestureRegion(const IRect& bounds, int32_t type, IGestureFunc func) {
  mGestureRegions.push_back(bounds);
  AttachGestureRecognizer(type);
  // A region and its function are linked by the region's position in mGestureRegions, so the
  // region must be added first. ClearGestureRegions empties both containers because positions
  // start again at 0.
  mGestureRegionFuncs[static_cast<int>(mGestureRegions.size()) - 1] = std::move(func);
}

void IGfx::ClearGestureRegions() {
  mGestureRegions.clear();
  mGestureRegionFuncs.clear();
}

void IGfx::OnGestureRecognized(const IGestureEvent& gesture) {
  IControl* control = GetMouseControl(gesture.x, gesture.y, false);
  if (control && control->HasGestureHandlers() && !control->GetAnimationFunction()) {
    control->OnGesture(gesture);
    return;
  }
  for (size_t i = 0; i < mGestureRegions.size(); ++i) {
    if (!mGestureRegions[i].Contains(gesture.x, gesture.y)) continue;
    auto found = mGestureRegionFuncs.find(static_cast<int>(i));
    if (found != mGestureRegionFuncs.end() && found->second) found->second(gesture);
    // The first region that contains the point ends the search, even if it has no function, so
    // overlapping regions are served in the order they were attached.
    return;
  }
}

bool IGfx::RespondsToGesture(float x, float y) {
  IControl* control = GetMouseControl(x, y, false);
  // This is the same test as in OnGestureRecognized, and the two must agree: a control with an
  // animation running is passed over in favour of the regions.
  if (control && control->HasGestureHandlers() && !control->GetAnimationFunction()) return true;
  for (const IRect& region : mGestureRegions) {
    if (region.Contains(x, y)) return true;
  }
  return false;
}

void IGfx::OnEditorIdle() {
  ForAllControls([](IControl& control) { control.OnEditorIdle(); });
}

}  // namespace gfx
}  // namespace plugfw
