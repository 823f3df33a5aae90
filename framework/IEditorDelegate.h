// Root of the plug-in class chain: owns the parameters and the editor size, and is the
// one interface through which the editor side and the plug-in side talk to each other.
#pragma once

#include <cstdint>

#include "framework/IKeyPress.h"
#include "framework/IParam.h"
#include "framework/MidiMessages.h"
#include "framework/PointerList.h"
#include "framework/StateChunk.h"

namespace plugfw {

class Mutex;

// Where a parameter change came from.
enum ParamChangeSource : int {
  kParamChangeReset = 0,
  kParamChangeHost = 1,
  kParamChangePreset = 2,
  kParamChangeUI = 3,
  kParamChangeEditorDelegate = 4,
  kParamChangeRecompile = 5,
  kParamChangeUnknown = 6,
};

constexpr int kNumParamChangeSources = 7;

// Trace names indexed by source ("Reset", "Host", ...), shared by every trace.
extern const char* const kParamChangeSourceNames[kNumParamChangeSources];

// The trace name of the source; null for a value outside the table.
const char* ParamChangeSourceName(int source);

class IEditorDelegate {
 public:
  // Creates nParams parameters with their default construction, in index order.
  explicit IEditorDelegate(int nParams);
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Deletes every parameter, last first.
  virtual ~IEditorDelegate();

  // Host to editor.
  virtual void* OpenWindow(void* parentWindow);
  virtual void CloseWindow();
  virtual void OnParentWindowResize(int width, int height);

  // Notifications.
  virtual void OnUIOpen();
  virtual void OnUIClose();
  virtual void OnParamChange(int paramIdx);
  virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);
  virtual void OnParamChangeInEditor(int paramIdx, ParamChangeSource source);
  virtual void OnAllParamsReset(ParamChangeSource source);
  virtual void OnMidiInEditor(const MidiMessage& message);
  virtual void OnSysexInEditor(const SysexMessage& message);
  virtual bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data);
  virtual void OnStateRestored();
  virtual bool OnKeyDown(const IKeyPress& key);
  virtual bool OnKeyUp(const IKeyPress& key);
  virtual void OnUIMouseDown();
  virtual void OnUIMouseUp();

  // Plug-in side to editor side.
  virtual void PushControlValueToEditor(int ctrlTag, double normalizedValue);
  virtual void PushControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data);
  virtual void PushMessageToEditor(int msgTag, int dataSize, const void* data);
  virtual void PushMidiToEditor(const MidiMessage& message);
  virtual void PushSysexToEditor(const SysexMessage& message);
  virtual void PushParamValueToEditor(int paramIdx, double value, bool normalized);

  // Editor side to plug-in side.
  virtual void NotifyHostAllParamsFromEditor();
  virtual void BeginParamGestureFromEditor(int paramIdx) = 0;
  virtual void SetParamValueFromEditor(int paramIdx, double normalizedValue, bool notifyPlugin);
  virtual void EndParamGestureFromEditor(int paramIdx) = 0;
  virtual bool RequestEditorResize(int width, int height, bool needsPlatformResize);
  virtual void SendMidiFromEditor(const MidiMessage& message);
  virtual void SendSysexFromEditor(const SysexMessage& message);
  virtual bool SendMessageFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data);
  virtual void QueueMidiForProcessing(const MidiMessage& message);
  virtual void QueueSysexForProcessing(const SysexMessage& message);

  // Editor state.
  virtual bool SerializeEditorState(StateChunk& chunk) const;
  virtual int UnserializeEditorState(const StateChunk& chunk, int startPos);
  virtual void SetScreenScale(float scale);

  // The parameter at the index; null outside 0..NParams()-1.
  IParam* GetParam(int paramIdx) const { return mParams.Get(paramIdx); }
  int NParams() const { return mParams.GetSize(); }

  // Every parameter's normalized value to the editor, in index order.
  void PushAllParamValuesToEditor();

  // The parameter's value held takes effect: it becomes the value in effect
  // (IParam::MarkInEffect) and the plug-in reacts to it (OnParamChange), both under the
  // parameter lock. Every reaction to a parameter's value goes through here.
  void ParamTakesEffect(int paramIdx, ParamChangeSource source, int sampleOffset);

  // The lock under which parameters' values change and take effect, whichever thread
  // changes them (the host's audio thread, its UI thread, the editor): a value held, the
  // decision whether a host's value is a change, and the plug-in's reaction happen while it
  // is held, so two threads' changes of one parameter land one after the other, and a
  // restore lands whole between two blocks' changes. The plug-in's own critical section;
  // none (null) by default. Re-entrant. No host is called while the framework holds it.
  virtual Mutex* ParamLock() const;

  // Editor size in editor units and its limits.
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  void SetEditorSize(int width, int height) {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  // Each pair may come in either order; the smaller value becomes the minimum.
  void SetSizeConstraints(int widthLimitA, int widthLimitB, int heightLimitA, int heightLimitB);

 private:
  PointerList<IParam> mParams;
  int32_t mEditorWidth = 0;
  int32_t mEditorHeight = 0;
  int32_t mMinWidth = 0;
  int32_t mMaxWidth = 0;
  int32_t mMinHeight = 0;
  int32_t mMaxHeight = 0;
};

}  // namespace plugfw
