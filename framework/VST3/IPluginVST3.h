// The VST3 base of a plug-in class: one object that is the host's audio component and
// edit controller at once, driving the framework plug-in underneath.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "framework/IPluginAPIBase.h"
#include "framework/PluginConfig.h"
#include "framework/VST3/IPluginVST3ControllerBase.h"
#include "framework/VST3/IPluginVST3ProcessorBase.h"
#include "framework/VST3/IPluginVST3View.h"
#include "framework/VST3/VST3HostLoop.h"
#include "framework/VST3/VST3HostNotifications.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vst3sdk_extras/GainReductionInfo.h"
#include "vst3sdk_extras/SingleComponentEffect.h"

namespace plugfw {

class IPluginVST3 : public IPluginAPIBase,
                    public IPluginVST3ProcessorBase,
                    public IPluginVST3ControllerBase,
                    public Steinberg::Vst::SingleComponentEffect,
                    public Steinberg::Vst::IMidiMapping,
                    public Steinberg::Vst::ChannelContext::IInfoListener,
                    public Presonus::IGainReductionInfo {
 public:
  // Largest state a host stream may hand to setState, its bypass flag and anything after
  // it included. A state is about 1.2 KB; its text is parsed only up to 256 KiB, so this
  // leaves room for the block around it while bounding what a stream makes us read.
  static constexpr int kMaxStateSize = 512 * 1024;

  explicit IPluginVST3(const PluginConfig& config);
  ~IPluginVST3() override;

  // ---- IPluginBase ----
  // Buses, exported parameters and units, host identification, then every parameter's
  // reactions once; kResultFalse when already initialised.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  Steinberg::tresult PLUGIN_API setComponentHandler(
      Steinberg::Vst::IComponentHandler* handler) override;

  // ---- IConnectionPoint: the base's, with the host's peer and messages kept outside ----
  Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
  Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

  // ---- IComponent ----
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // The plug-in's state chunk followed by the int32 bypass flag.
  Steinberg::tresult getComponentStateForHost(Steinberg::IBStream* stream) override;
  // kResultFalse, with nothing changed, for a stream that does not hold a whole state.
  Steinberg::tresult setComponentStateFromHost(Steinberg::IBStream* stream) override;

  // ---- IAudioProcessor ----
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  // Refused (the previous set-up kept) for a sample size other than 32 or 64 bits and
  // for a sample rate or block size that is not finite and positive.
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  // kNotInitialized before the first accepted set-up, kInvalidArgument for a block that is
  // not processable (IsProcessable); either changes nothing.
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // ---- IEditController ----
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  // What the host reads back: the value it was told last or set last (SetExportedParamValue).
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  // The base's conversions through the parameter's texts, guarded.
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue valueNormalized,
                                                      Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // The component's state calls carry the whole state: these accept any stream and do
  // nothing; a null stream is refused (kInvalidArgument).
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* stream) override;
  Steinberg::tresult setControllerState(Steinberg::IBStream* stream) override;
  Steinberg::tresult getControllerState(Steinberg::IBStream* stream) override;

  // ---- Host extensions ----
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(
      Steinberg::int32 busIndex, Steinberg::int16 channel,
      Steinberg::Vst::CtrlNumber midiControllerNumber, Steinberg::Vst::ParamID& id) override;
  Steinberg::tresult PLUGIN_API setChannelContextInfos(
      Steinberg::Vst::IAttributeList* list) override;
  double PLUGIN_API getGainReductionValueInDb() override;

  // ---- Framework hooks ----
  void NotifyHostAllParamsFromEditor() override;
  void SetParamValueFromEditor(int paramIdx, double normalizedValue, bool notifyPlugin) override;
  void NotifyHostParamInfoChanged() override;
  void NotifyHostAllParams() override;
  void NotifyHostRestoredParams(const TypedBuffer<double>& told) override;
  void GetTrackColor(int& red, int& green, int& blue) override;
  void GetTrackName(TextBuffer& name) override;
  int GetTrackIndex() override;
  void GetTrackNamespace(TextBuffer& name) override;
  int GetTrackNamespaceIndex() override;
  // Asks the frame of the view that shows the editor (else the current view) for the new
  // size when it differs from the stored one; true in every case.
  bool ResizeHostView(int width, int height) override;
  // The host's own context menu for the parameter, with the control's items added; true
  // (the editor shows no menu of its own) whether or not the host offers one.
  bool PopupHostContextMenu(gfx::IPopupMenu& menu, gfx::IControl* control, int paramIdx,
                            float x, float y) override;
  void BeginHostParamGesture(int paramIdx) override;
  void EndHostParamGesture(int paramIdx) override;
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override;
  // Stores the latency and restarts the bypass delay; it calls no host (its caller may hold
  // the block lock). A host that hears the latency at once (HostHearsLatencyAtOnce) hears of
  // a change made on its UI thread outside blocks and idle work once the call that made it
  // has left every lock: as the host's outermost call on the thread ends (HostCallEnded), or
  // for the plug-in's own change (an editor edit) at TellHostAtOnce. Any other change, and
  // any other host, at the next idle call outside the host's calls, when the host has not
  // read the latency by then.
  void SetLatency(int samples) override;
  // On the UI thread, outside every host call, lock and block: a changed latency a host told
  // at once is to hear is told now. Inside a host call, the call's end decides. The host may
  // call back in.
  void TellHostAtOnce() override;
  // The object's outermost call on the calling thread has ended (VST3HostCallFrame); it was
  // the thread's outermost host call when `outermost`. What the call asked to tell at once is
  // told now when it was, on the UI thread; else at the next idle call. Nothing of it is
  // left for a later call (a save) to tell.
  void HostCallEnded(bool outermost);

  // ---- Idle work and what the host hears of it ----
  // On the host's UI thread (FollowUiThread), outside any block.
  bool OnUiThreadOutsideBlocks() const;
  bool OnUiThread() const { return GetCurrentThreadId() == mHomeThread.load(); }
  // The host broke the thread rules: the UI thread has ended (VST3HostLoop says which thread
  // is the UI thread). A host call on another thread that is not an audio thread then makes
  // the calling thread the UI thread.
  void FollowUiThreadIfEnded();
  // The idle timer's work. A restart the plug-in asks for in it is kept for the host's next
  // hearing, once the work has left every lock.
  void RunIdleWork(Timer& timer);
  // The one deliverer of what the host hears outside blocks (VST3HostHearing::Deliver).
  const std::shared_ptr<VST3HostHearing>& Hearing() const { return mHearing; }
  // From the idle timer's callback: the host is told what is pending once the callback has
  // returned and the timer registry's lock is left; inside a host call, at the next one.
  void DeliverAfterCallbacks();

  // ---- Editor views ----
  // The most recently created view; null once it is destroyed.
  IPluginVST3ViewBase* GetCurrentView() const { return mCurrentView; }
  // The view whose window shows the editor; null while the editor is closed.
  IPluginVST3ViewBase* GetEditorView() const { return mEditorView; }
  // A view shows the editor; safe to ask from any thread.
  bool EditorShown() const { return mEditorShown.load(); }
  // The view about to open the editor; a view that showed it before loses it.
  void TakeEditor(IPluginVST3ViewBase* view);
  // The view has closed the editor.
  void GiveUpEditor(IPluginVST3ViewBase* view);
  // A view being destroyed.
  void ForgetView(IPluginVST3ViewBase* view);
  // Counts the openings and closings of the editor: a host menu's choice made after the
  // editor it came from has closed is not delivered.
  uint32_t GetEditorGeneration() const { return mEditorGeneration; }

  // Reads the host's name once and identifies the host by it.
  void IdentifyHost(Steinberg::FUnknown* context);
  // False for a null list; attributes the host does not have leave the stored values.
  bool ReadChannelContext(Steinberg::Vst::IAttributeList* list);
  bool RestoreComponentState(Steinberg::IBStream* stream);

  OBJ_METHODS(IPluginVST3, SingleComponentEffect)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IMidiMapping)
    DEF_INTERFACE(Steinberg::Vst::ChannelContext::IInfoListener)
    DEF_INTERFACE(Presonus::IGainReductionInfo)
  END_DEFINE_INTERFACES(SingleComponentEffect)
  Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  // Leaves the host's run loop and the idle thread before the last reference destroys
  // the object.
  Steinberg::uint32 PLUGIN_API release() override;
#if defined(__linux__)
  // A view attached to a plug frame (null when removed): the frame's run loop then serves
  // the idle work.
  void SetViewFrame(Steinberg::FUnknown* frame);
#endif

 protected:
  // The host learns the values refused to it from a values-changed restart.
  void RestateHostParamValues() override;

 private:
  friend class VST3HostLoop;
  // The flags are kept for the host's next hearing: at the next idle call when asked for in
  // the idle work, a block or a host call; else the host is told now.
  void RestartComponent(Steinberg::int32 flags);
  // The handler the host gave, as IComponentHandler; null when none.
  Steinberg::IPtr<Steinberg::Vst::IComponentHandler> HostComponentHandler();
  // The thread of a host's UI-thread call (initialize, createView) is the UI thread from now
  // on: the idle timer is made again on it when it is another, or the same id of a thread
  // that has ended (a thread timer fires only on the thread that made it; a host may make
  // the object on a loader thread that then ends).
  void FollowUiThread();
  bool UiThreadEnded() const;
  std::unique_ptr<Timer> MakeIdleTimer();
  // The restored values told (TakeValuesToTell): what the controller shows, then the host's
  // edits.
  void PushRestoredStateToHost(int32_t bypassFlag, const TypedBuffer<double>& told);
  // The host has taken its handler back or given another: what was taken for the old one
  // stays for the new one. Then, outside every lock, WaitForHandlerCalls.
  void HandlerChanged() { mHearing->SetHandler(HostComponentHandler()); }
  void WaitForHandlerCalls() const { mHearing->WaitForCallsInFlight(); }

  IPluginVST3ViewBase* mCurrentView = nullptr;
  IPluginVST3ViewBase* mEditorView = nullptr;
  std::atomic<bool> mEditorShown{false};
  uint32_t mEditorGeneration = 0;
  // An accepted set-up has come: process may run.
  std::atomic<bool> mProcessingSetUp{false};
  // What the host has learned, and the restarts kept for its next idle call.
  std::shared_ptr<VST3HostHearing> mHearing;
  // The first initialize has returned: the latency the host starts out with is set.
  bool mInitializedOnce = false;
  // The host's UI thread, whose idle timer serves it: the one that made the object until a
  // UI-thread call of the host's comes from another (FollowUiThread), and a handle to it that
  // is signalled once it ends (null when none could be had), behind its own small lock.
  std::atomic<DWORD> mHomeThread;
  HANDLE mHomeHandle = nullptr;
  mutable std::mutex mHomeHandleLock;
  // A latency changed on the UI thread that a host told at once is still to hear.
  std::atomic<bool> mLatencyToTellAtOnce{false};
  VST3HostLoop mHostLoop{*this};
};

}  // namespace plugfw
