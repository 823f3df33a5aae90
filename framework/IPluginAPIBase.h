// Base of every plug-in API wrapper: turns the construction record into the plug-in's
// identity and editor limits, owns the idle timer and the queues between the audio side
// and the editor side, and declares the hooks through which a wrapper reports the host.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/HeapBuffer.h"
#include "framework/IPluginBase.h"
#include "framework/MidiMessages.h"
#include "framework/PluginConfig.h"
#include "framework/RingQueue.h"
#include "framework/TextBuffer.h"
#include "framework/Timer.h"

namespace plugfw {

class IPluginAPIBase : public IPluginBase {
 public:
  static constexpr uint32_t kIdleIntervalMs = 20;
  static constexpr int kParamQueueCapacity = 512;
  static constexpr int kMidiQueueCapacity = 32;
  static constexpr int kSysexQueueCapacity = 4;
  // Longest plug-in, product and maker name kept, in bytes.
  static constexpr int kMaxNameLength = 128;
  // Largest difference (after narrowing to float) at which two states compare equal.
  static constexpr double kCompareTolerance = 1e-5;

  IPluginAPIBase(const PluginConfig& config, PluginApiKind api);
  // Stops the idle timer before anything else goes.
  ~IPluginAPIBase() override;

  // Starts the 20 ms idle timer, replacing any earlier one.
  void CreateTimer();
  // The same with a callback of the wrapper's, which must lead to OnTimer.
  void CreateTimer(Timer::Callback callback);
  // The idle callback: drains the editor's queues (with a UI), RestateHostParamValues, OnIdle.
  void OnTimer(Timer& timer);
  // Stores the host's name and version and identifies it; a null name keeps the stored
  // name and counts as an unknown host.
  void SetHost(const char* hostName, int hostVersion);
  void SetParameterValue(int paramIdx, double normalizedValue, bool notifyPlugin);

  void NotifyHostAllParamsFromEditor() override;
  void BeginParamGestureFromEditor(int paramIdx) override;
  void SetParamValueFromEditor(int paramIdx, double normalizedValue, bool notifyPlugin) override;
  void EndParamGestureFromEditor(int paramIdx) override;
  bool RequestEditorResize(int width, int height, bool needsPlatformResize) override;
  void SendMidiFromEditor(const MidiMessage& message) override;
  void SendSysexFromEditor(const SysexMessage& message) override;
  bool SendMessageFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data) override;
  void QueueMidiForProcessing(const MidiMessage& message) override;
  void QueueSysexForProcessing(const SysexMessage& message) override;

  // Compares the parameters with the native doubles in data[0..dataSize) from element
  // startIndex on; data too short for every parameter compares unequal.
  virtual bool CompareState(const uint8_t* data, int dataSize, int startIndex);
  virtual bool OnHostAboutRequest();
  virtual bool OnHostHelpRequest();
  virtual void OnHostIdentified();
  virtual void OnHostImportantParamsRequest(int count, TypedBuffer<int>& paramIndices);
  virtual bool OnHostViewSizeQuery(int width, int height);
  virtual void OnHostViewSizeSelected(int width, int height);
  virtual bool GetMidiNoteName(int noteNumber, char* name);
  // The graphics object while the editor window is open, else null.
  virtual void* GetHostViewInterface();
  virtual void OnIdle();
  virtual void PrintBuildInfo();
  virtual void GetTrackColor(int& red, int& green, int& blue);
  virtual void GetTrackName(TextBuffer& name);
  virtual int GetTrackIndex();
  virtual void GetTrackNamespace(TextBuffer& name);
  virtual int GetTrackNamespaceIndex();
  // Queues a plain value (a normalized one is converted first) for the editor; dropped
  // when the queue is full or the index is outside the parameters.
  virtual void QueueParamValueForUI(int paramIdx, double value, bool normalized);
  virtual void HostSpecificSetup();
  virtual bool ResizeHostView(int width, int height);
  virtual void BeginHostParamGesture(int paramIdx);
  virtual void EndHostParamGesture(int paramIdx);
  virtual void NotifyHostParamValue(int paramIdx, double normalizedValue);
  virtual void ReservedHookA();
  virtual void ReservedHookB();
  // Whether the plug-in takes a host's changes of the parameter (automation, the host's own
  // controls); every change by default. The wrappers ask before they apply a host's value.
  virtual bool TakesHostParamChange(int paramIdx) const;
  // Whether the host is told a changed latency inside the call that changed it (a restore, an
  // edit on its UI thread), once that call has left every lock; otherwise a wrapper that can
  // tells it at the host's next idle call. Every host by default.
  virtual bool HostHearsLatencyAtOnce() const;
  // Called outside every lock once a change the plug-in made itself (an editor command) is
  // done: a wrapper tells the host now what it is to hear at once of it. Nothing by default.
  virtual void TellHostAtOnce();
  // A host's value of a parameter whose host changes the plug-in does not take: the
  // parameter keeps the value it holds, and the answer is whether the host's value is
  // another one (one that does not stand for it, IParam::StandsFor). The host is told at the
  // next idle call that the value stands (RestateHostParamValues) once for each value it
  // sends: a host that sends its values again in every block hears it once, until it sends
  // another value or the value held changes. Any thread; no lock, no allocation.
  bool RefuseHostParamValue(int paramIdx, double normalizedValue);
  // The host's next refused value of the parameter is told that the value stands even when
  // it is the one refused last: the host set it anew (its controls, not a stream of blocks).
  void ForgetRefusedHostValue(int paramIdx);
  // A host's value of a parameter the plug-in takes (automation, the host's controls): the
  // value it stands for (IParam::HostValueFor) is held and takes effect with the host as its
  // source, unless that value is in effect already (sent back, exactly or as a float): then
  // nothing changes. True when it took effect.
  bool TakeHostParamValue(int paramIdx, double normalizedValue, int sampleOffset);
  // The value held, as the host is told it (its normalized value), marked as the value the
  // host holds (IParam::MarkHostHolds), under the parameter lock.
  double HeldValueToTell(int paramIdx);
  // Right after a restore, under the parameter lock the restore holds: every value held is
  // what the host is told and then holds (IParam::MarkHostHolds), its normalized value in
  // `normalized` (one per parameter), and what the host sent last of a parameter whose host
  // changes the plug-in does not take counts as answered by it (the host's value from
  // before the restore, still in flight, is not told back again). False when there was no
  // room for the values.
  bool TakeValuesToTell(TypedBuffer<double>& normalized) override;
  // The normalized value of the parameter in `told` (TakeValuesToTell); without it, the
  // value held's.
  double ValueToTell(const TypedBuffer<double>& told, int paramIdx) const;

 protected:
  // Idle work: tells the host the value of every parameter whose value it was refused. By
  // default each one goes to the host as the editor's values do (NotifyHostParamValue).
  virtual void RestateHostParamValues();
  // Takes the parameter's mark of a refused host value; true when it was set.
  bool TakeRestateMark(int paramIdx);
  // The wrappers' audio-side ends of the queues.
  RingQueue<MidiMessage>& MidiFromEditor() { return mMidiFromEditor; }
  RingQueue<MidiMessage>& MidiToEditor() { return mMidiToEditor; }
  RingQueue<SysexBlock>& SysexFromEditor() { return mSysexFromEditor; }
  RingQueue<SysexBlock>& SysexToEditor() { return mSysexToEditor; }
  SysexBlock& SysexScratch() { return mSysexScratch; }
  // The running idle timer; null when it could not be made.
  Timer* IdleTimer() const { return mTimer.get(); }
  // Puts `timer` (made with MakeTimer) in place of the idle timer and hands the one it
  // replaces back, for the caller to stop where it holds no lock of its own.
  std::unique_ptr<Timer> ReplaceTimer(std::unique_ptr<Timer> timer);
  // A 20 ms timer on the calling thread, not yet the object's; null when it cannot be made.
  static std::unique_ptr<Timer> MakeTimer(Timer::Callback callback);

 private:
  void DrainQueuesToEditor();
  // An edit of the editor's is set once more (its previous value becomes the new value),
  // unless another thread has changed the value since.
  void SetAgainFromEditor(int paramIdx, double normalizedValue);

  std::unique_ptr<Timer> mTimer;
  RingQueue<ParamValueUpdate> mParamsToEditor{kParamQueueCapacity};
  RingQueue<MidiMessage> mMidiFromEditor{kMidiQueueCapacity};
  RingQueue<MidiMessage> mMidiToEditor{kMidiQueueCapacity};
  RingQueue<SysexBlock> mSysexFromEditor{kSysexQueueCapacity};
  RingQueue<SysexBlock> mSysexToEditor{kSysexQueueCapacity};
  SysexBlock mSysexScratch;
  // One mark per parameter (the parameters are made before this base) whose host value
  // was refused, and whether any is set.
  std::unique_ptr<std::atomic<bool>[]> mRestateMarks;
  std::atomic<bool> mRestatePending{false};
  // Per parameter whose host changes the plug-in does not take: the host value refused
  // last and the value held then, and the host's last value, refused or not (NaN: none).
  struct RefusedHostValue {
    std::atomic<double> host{std::nan("")};
    std::atomic<double> held{std::nan("")};
    std::atomic<double> seen{std::nan("")};
  };
  std::unique_ptr<RefusedHostValue[]> mRefusedHostValues;
};

}  // namespace plugfw
