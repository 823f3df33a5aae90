/*
 * Gives the editor side and the plug-in side default behaviour to build on; many of the methods do
 * nothing or report false until a subclass overrides them. Parameter values pushed towards the
 * editor end in OnParamChangeInEditor and messages in OnMessage, while a value that takes effect
 * goes through ParamTakesEffect to OnParamChange under the parameter lock. Opening the window and
 * restoring state both push the full set of parameter values.
 */
#include "framework/IEditorDelegate.h"

#include <new>

#include "framework/IParam.h"
#include "framework/Mutex.h"

namespace plugfw {

// Indexed by ParamChangeSource, so the order must follow the enum's values.
const char* const kParamChangeSourceNames[kNumParamChangeSources] = {
    "Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown"};

const char* ParamChangeSourceName(int source) {
  if (source < 0 || source >= kNumParamChangeSources) return nullptr;
  return kParamChangeSourceNames[source];
}

IEditorDelegate::IEditorDelegate(int nParams) {
  for (int i = 0; i < nParams; ++i) {
    IParam* param = new (std::nothrow) IParam();
    // Stopping at the first failure keeps the indexes free of gaps; NParams then reports fewer
    // parameters than were asked for.
    if (!param) break;
    if (!mParams.Add(param)) {
      delete param;
      break;
    }
  }
}

IEditorDelegate::~IEditorDelegate() { mParams.Empty(true); }

void* IEditorDelegate::OpenWindow(void*) {
  OnUIOpen();
  return nullptr;
}

void IEditorDelegate::CloseWindow() { OnUIClose(); }

void IEditorDelegate::OnParentWindowResize(int, int) {}

void IEditorDelegate::OnUIOpen() { PushAllParamValuesToEditor(); }

void IEditorDelegate::OnUIClose() {}

void IEditorDelegate::OnParamChange(int) {}

// Falls back to the one-argument form, so a subclass that needs neither source nor offset can
// override just that one.
void IEditorDelegate::OnParamChange(int paramIdx, ParamChangeSource, int) {
  // The change is traced with ParamChangeSourceName; traces produce no output here.
  OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamChangeInEditor(int, ParamChangeSource) {}

// Every value takes effect in one step: no other thread's change lands between two of them.
void IEditorDelegate::OnAllParamsReset(ParamChangeSource source) {
  MutexLock lock(ParamLock());
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    // This takes the same lock again, which works because the lock is re-entrant. The plug-in
    // reacts before the editor is told.
    ParamTakesEffect(i, source, -1);
    OnParamChangeInEditor(i, source);
  }
}

void IEditorDelegate::ParamTakesEffect(int paramIdx, ParamChangeSource source, int sampleOffset) {
  MutexLock lock(ParamLock());
  // Marked before the reaction, so OnParamChange already finds the value in effect. An index
  // without a parameter skips the mark, yet OnParamChange is still called.
  if (IParam* param = GetParam(paramIdx)) param->MarkInEffect();
  OnParamChange(paramIdx, source, sampleOffset);
}

Mutex* IEditorDelegate::ParamLock() const { return nullptr; }

void IEditorDelegate::OnMidiInEditor(const MidiMessage&) {}

void IEditorDelegate::OnSysexInEditor(const SysexMessage&) {}

bool IEditorDelegate::OnMessage(int, int, int, const void*) { return false; }

void IEditorDelegate::OnStateRestored() { PushAllParamValuesToEditor(); }

bool IEditorDelegate::OnKeyDown(const IKeyPress&) { return false; }

bool IEditorDelegate::OnKeyUp(const IKeyPress&) { return false; }

void IEditorDelegate::OnUIMouseDown() {}

void IEditorDelegate::OnUIMouseUp() {}

void IEditorDelegate::PushControlValueToEditor(int, double) {}

void IEditorDelegate::PushControlMessageToEditor(int ctrlTag, int msgTag, int dataSize,
                                                 const void* data) {
  // OnMessage takes the message tag first, the reverse of this method's order.
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IEditorDelegate::PushMessageToEditor(int msgTag, int dataSize, const void* data) {
  // The -1 fills the control tag, since the message names no control.
  OnMessage(msgTag, -1, dataSize, data);
}

void IEditorDelegate::PushMidiToEditor(const MidiMessage& message) { OnMidiInEditor(message); }

void IEditorDelegate::PushSysexToEditor(const SysexMessage& message) { OnSysexInEditor(message); }

void IEditorDelegate::PushParamValueToEditor(int paramIdx, double, bool) {
  OnParamChangeInEditor(paramIdx, kParamChangeEditorDelegate);
}

void IEditorDelegate::NotifyHostAllParamsFromEditor() {}

void IEditorDelegate::SetParamValueFromEditor(int paramIdx, double normalizedValue, bool) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // Changes the value held but not the value in effect; OnParamChange is not called from here.
  param->SetNormalized(normalizedValue);
  OnParamChangeInEditor(paramIdx, kParamChangeUI);
}

bool IEditorDelegate::RequestEditorResize(int, int, bool) { return false; }

void IEditorDelegate::SendMidiFromEditor(const MidiMessage&) {}

void IEditorDelegate::SendSysexFromEditor(const SysexMessage&) {}

bool IEditorDelegate::SendMessageFromEditor(int, int, int, const void*) { return false; }

void IEditorDelegate::QueueMidiForProcessing(const MidiMessage&) {}

void IEditorDelegate::QueueSysexForProcessing(const SysexMessage&) {}

bool IEditorDelegate::SerializeEditorState(StateChunk&) const { return true; }

// Returning the start position says that nothing was read, which matches SerializeEditorState
// writing nothing.
int IEditorDelegate::UnserializeEditorState(const StateChunk&, int startPos) { return startPos; }

void IEditorDelegate::SetScreenScale(float) {}

void IEditorDelegate::PushAllParamValuesToEditor() {
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    const IParam* param = GetParam(i);
    if (param) PushParamValueToEditor(i, param->ToNormalized(param->Value()), true);
  }
}

void IEditorDelegate::SetSizeConstraints(int widthLimitA, int widthLimitB, int heightLimitA,
                                         int heightLimitB) {
  // Limits of 800 and 400 give a minimum of 400 and a maximum of 800.
  mMinWidth = widthLimitA < widthLimitB ? widthLimitA : widthLimitB;
  mMaxWidth = widthLimitA < widthLimitB ? widthLimitB : widthLimitA;
  mMinHeight = heightLimitA < heightLimitB ? heightLimitA : heightLimitB;
  mMaxHeight = heightLimitA < heightLimitB ? heightLimitB : heightLimitA;
}

}  // namespace plugfw
