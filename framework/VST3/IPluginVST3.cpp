#include "framework/VST3/IPluginVST3.h"

#include <cmath>
#include <cstring>

#include "framework/VST3/VST3HostBoundary.h"
#include "framework/VST3/VST3Strings.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kHostNameBytes = 127;
// Longest channel-context text read, in UTF-16 units with the terminator.
constexpr int kContextTextUnits = 1024;

bool IsFinitePositive(double value) { return std::isfinite(value) && value > 0.0; }

// Depth of idle work on the calling thread.
thread_local int tIdleWork = 0;

// Reads "<key> length" and then the text of that many units into out; false when the
// host has neither.
bool ReadContextText(IAttributeList& list, IAttributeList::AttrID lengthKey,
                     IAttributeList::AttrID textKey, TextBuffer& out) {
  int64 length = 0;
  if (list.getInt(lengthKey, length) != kResultOk) return false;
  TChar text[kContextTextUnits] = {};
  const int64 units = length < 0 ? 1 : (length + 1 > kContextTextUnits ? kContextTextUnits
                                                                        : length + 1);
  if (list.getString(textKey, text, static_cast<uint32>(units * sizeof(TChar))) != kResultOk) {
    return false;
  }
  text[kContextTextUnits - 1] = 0;
  Utf16ToUtf8(out, text);
  return true;
}

void ReadContextInt(IAttributeList& list, IAttributeList::AttrID key, int32_t& out) {
  int64 value = 0;
  if (list.getInt(key, value) == kResultOk) out = static_cast<int32_t>(value);
}

}  // namespace

IPluginVST3::IPluginVST3(const PluginConfig& config)
    : IPluginAPIBase(config, kApiVST3),
      IPluginVST3ProcessorBase(config, this),
      mHomeThread(GetCurrentThreadId()),
      mHomeHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId())) {
  SetParameterContainer(&parameters);
  mHearing = std::make_shared<VST3HostHearing>(GetLatency());
  ReplaceTimer(MakeIdleTimer());
}

std::unique_ptr<Timer> IPluginVST3::MakeIdleTimer() {
  return MakeTimer([this](Timer& timer) { mHostLoop.OnIdleTimer(timer); });
}

// Made before the guard is taken and the old one stopped after it is left: the registry's
// lock, which both take, comes before the guard.
void IPluginVST3::FollowUiThread() {
  const DWORD caller = GetCurrentThreadId();
  if (mHomeThread.load() == caller && !UiThreadEnded()) return;
  HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, caller);
  std::unique_ptr<Timer> timer = MakeIdleTimer();
  mHostLoop.MoveHome([&] {
    mHomeThread.store(caller);
    timer = ReplaceTimer(std::move(timer));
    std::lock_guard<std::mutex> hold(mHomeHandleLock);
    std::swap(mHomeHandle, handle);
  });
  timer.reset();
  if (handle) CloseHandle(handle);
}

bool IPluginVST3::UiThreadEnded() const {
  std::lock_guard<std::mutex> hold(mHomeHandleLock);
  return mHomeHandle && WaitForSingleObject(mHomeHandle, 0) == WAIT_OBJECT_0;
}

void IPluginVST3::FollowUiThreadIfEnded() {
  if (UiThreadEnded()) FollowUiThread();
}

// Work a host call ran waits for an idle call outside the host's calls.
void IPluginVST3::DeliverAfterCallbacks() {
  if (VST3HostCallFrame::InsideHostCall() || !mHearing->Pending()) return;
  Timer::AfterCallbacks([hearing = mHearing] { hearing->Deliver(); });
}

IPluginVST3::~IPluginVST3() {
  if (mHomeHandle) CloseHandle(mHomeHandle);
}

uint32 PLUGIN_API IPluginVST3::release() {
  // The last reference: no idle work may start while the plug-in's members go.
  if (refCount == 1) {
    mHostLoop.Detach();
#if defined(__linux__)
    mHostLoop.SetFrame(nullptr);
#endif
    mHearing->SetHandler(nullptr);
    WaitForHandlerCalls();
  }
  return SingleComponentEffect::release();
}

#if defined(__linux__)
void IPluginVST3::SetViewFrame(FUnknown* frame) {
  VST3HostCall call(*this);
  mHostLoop.SetFrame(frame);
}
#endif

// ---- Life cycle ----

tresult PLUGIN_API IPluginVST3::initialize(FUnknown* context) try {
  if (getHostContext()) return kResultFalse;
  FollowUiThread();
  VST3HostCall call(*this);
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk) return result;
  CreateBuses(*this);
  CreateParametersAndUnits(*this, *this, GetPlugType() == 1, DoesMidiIn());
  IdentifyHost(context);
  OnHostIdentified();
  OnAllParamsReset(kParamChangeReset);
  // A host learns the latency as it sets processing up, if not before: what the plug-in
  // starts with is no change to tell it of. (Once initialised again, what the host was
  // still to hear stays for it.)
  if (!mInitializedOnce) mHearing->LatencyRead(GetLatency());
  mInitializedOnce = true;
  mHostLoop.Attach(context);
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

// The base lets go of the host's handler.
tresult PLUGIN_API IPluginVST3::terminate() try {
  tresult result = kResultFalse;
  {
    VST3HostCall call(*this);
    mHostLoop.Detach();
    ForgetBypassParameter();
    mHearing->SetHandler(nullptr);
    result = SingleComponentEffect::terminate();
  }
  // Outside the guard: the host may call back in from the handler being told.
  WaitForHandlerCalls();
  return result;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::setComponentHandler(IComponentHandler* handler) try {
  tresult result = kResultFalse;
  {
    VST3HostCall call(*this);
    result = SingleComponentEffect::setComponentHandler(handler);
    HandlerChanged();
  }
  WaitForHandlerCalls();
  return result;
} catch (...) {
  return VST3HostEntryResult();
}

// The peer and the messages are host objects: what they throw stays here.
tresult PLUGIN_API IPluginVST3::connect(IConnectionPoint* other) try {
  return SingleComponentEffect::connect(other);
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::disconnect(IConnectionPoint* other) try {
  return SingleComponentEffect::disconnect(other);
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::notify(IMessage* message) try {
  return SingleComponentEffect::notify(message);
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::setActive(TBool state) try {
  VST3HostCall call(*this);
  OnActivate(state != 0);
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                            : kResultFalse;
}

uint32 PLUGIN_API IPluginVST3::getLatencySamples() {
  const int latency = GetLatency();
  mHearing->LatencyRead(latency);
  return static_cast<uint32>(latency > 0 ? latency : 0);
}

tresult PLUGIN_API IPluginVST3::setupProcessing(ProcessSetup& setup) try {
  VST3HostCall call(*this);
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  if (!IsFinitePositive(setup.sampleRate) || setup.maxSamplesPerBlock <= 0) return kResultFalse;
  // A set-up whose buffers cannot be had is refused and the previous one kept. The MIDI
  // list only ever grows, so it comes first: the block size then fails or succeeds whole.
  if (!PrepareMidiOutput(setup.maxSamplesPerBlock)) return kResultFalse;
  if (!SetBlockSize(setup.maxSamplesPerBlock)) return kResultFalse;
  processSetup = setup;
  SetSampleRate(setup.sampleRate);
  SetRenderingOffline(setup.processMode == kOffline);
  OnReset();
  mProcessingSetUp.store(true, std::memory_order_release);
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::setProcessing(TBool state) try {
  if (!state) OnReset();
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

uint32 PLUGIN_API IPluginVST3::getTailSamples() {
  return static_cast<uint32>(GetTailSize() > 0 ? GetTailSize() : 0);
}

IPlugView* PLUGIN_API IPluginVST3::createView(FIDString name) try {
  if (!name || std::strcmp(name, ViewType::kEditor) != 0) return nullptr;
  FollowUiThread();
  VST3HostCall call(*this);
  auto* view = new IPluginVST3ViewBase(*this);
  mCurrentView = view;
  return view;
} catch (...) {
  return nullptr;
}

void IPluginVST3::TakeEditor(IPluginVST3ViewBase* view) {
  if (mEditorView && mEditorView != view) mEditorView->EditorTaken();
  mEditorView = view;
  mEditorShown.store(view != nullptr);
  ++mEditorGeneration;
}

void IPluginVST3::GiveUpEditor(IPluginVST3ViewBase* view) {
  if (mEditorView != view) return;
  mEditorView = nullptr;
  mEditorShown.store(false);
  ++mEditorGeneration;
}

void IPluginVST3::ForgetView(IPluginVST3ViewBase* view) {
  GiveUpEditor(view);
  if (mCurrentView == view) mCurrentView = nullptr;
}

tresult PLUGIN_API IPluginVST3::setComponentState(IBStream* stream) {
  return stream ? kResultOk : kInvalidArgument;
}

tresult IPluginVST3::setControllerState(IBStream* stream) { return stream ? kResultOk : kInvalidArgument; }

tresult IPluginVST3::getControllerState(IBStream* stream) { return stream ? kResultOk : kInvalidArgument; }

// ---- Host identification ----

void IPluginVST3::IdentifyHost(FUnknown* context) {
  // A host whose context throws at the query or for its name stays unidentified.
  FUnknownPtr<IHostApplication> host;
  VST3ContainHostCall(false, [&] { return (host = context) != nullptr; });
  if (!host || GetHostId() != kHostNotIdentified) return;
  String128 name = {};
  if (VST3ContainHostCall(kInternalError, [&] { return host->getName(name); }) != kResultOk) name[0] = 0;
  char bytes[kHostNameBytes + 1] = {};
  for (int i = 0; i < kHostNameBytes && name[i] != 0; ++i) {
    bytes[i] = static_cast<char>(static_cast<uint16>(name[i]) & 0xFF);
  }
  SetHost(bytes, 0);
}

// ---- Latency ----

void IPluginVST3::SetLatency(int samples) {
  if (samples < 0) return;
  IPluginProcessor::SetLatency(samples);
  if (mHearing) mHearing->SetLatency(GetLatency());
  // A change in a block or in idle work reaches every host at its next idle call.
  if (tIdleWork > 0 || !HostHearsLatencyAtOnce() || !OnUiThreadOutsideBlocks()) return;
  mLatencyToTellAtOnce.store(true);
}

bool IPluginVST3::OnUiThreadOutsideBlocks() const {
  return !IPluginVST3ProcessorBase::InsideBlock() && OnUiThread();
}

void IPluginVST3::TellHostAtOnce() {
  if (tIdleWork > 0 || VST3HostCallFrame::InsideHostCall() || !OnUiThreadOutsideBlocks()) return;
  if (mLatencyToTellAtOnce.exchange(false)) mHearing->DeliverLatencyChange();
}

// Inside another object's call the host is not to be called back: the idle call tells it.
void IPluginVST3::HostCallEnded(bool outermost) {
  if (!mLatencyToTellAtOnce.exchange(false)) return;
  if (outermost && tIdleWork == 0 && OnUiThreadOutsideBlocks()) mHearing->DeliverLatencyChange();
}

void IPluginVST3::RestartComponent(int32 flags) {
  // A changed latency is told by what the host has not learned of it when it hears.
  mHearing->KeepRestart(flags & ~kLatencyChanged);
  if (tIdleWork > 0 || VST3HostCallFrame::InsideHostCall() || IPluginVST3ProcessorBase::InsideBlock()) return;
  mHearing->Deliver();
}

void IPluginVST3::RunIdleWork(Timer& timer) {
  ++tIdleWork;
  OnTimer(timer);
  --tIdleWork;
}

IPtr<IComponentHandler> IPluginVST3::HostComponentHandler() {
  IComponentHandler* handler = nullptr;
  VST3ContainHostCall(false, [&] {
    return componentHandler &&
           componentHandler->queryInterface(IComponentHandler::iid,
                                            reinterpret_cast<void**>(&handler)) == kResultOk;
  });
  return owned(handler);
}

void IPluginVST3::NotifyHostParamInfoChanged() { RestartComponent(kParamTitlesChanged); }

// ---- Editor size ----

bool IPluginVST3::ResizeHostView(int width, int height) {
  if (!HasUI()) return true;
  IPluginVST3ViewBase* view = mEditorView ? mEditorView : mCurrentView;
  const bool changed = width != GetEditorWidth() || height != GetEditorHeight();
  if (changed && view && view->GetFrame()) {
    ViewRect size(0, 0, width, height);
    VST3ContainHostCall(kInternalError, [&] { return view->GetFrame()->resizeView(view, &size); });
  }
  SetEditorSize(width, height);
  return true;
}

// ---- Channel context ----

tresult PLUGIN_API IPluginVST3::setChannelContextInfos(IAttributeList* list) try {
  VST3HostCall call(*this);
  return ReadChannelContext(list) ? kResultOk : kResultFalse;
} catch (...) {
  return VST3HostEntryResult();
}

bool IPluginVST3::ReadChannelContext(IAttributeList* list) {
  if (!list) return false;
  using namespace ChannelContext;
  ReadContextText(*list, kChannelNameLengthKey, kChannelNameKey, mChannelName);
  ReadContextText(*list, kChannelUIDLengthKey, kChannelUIDKey, mChannelId);
  ReadContextInt(*list, kChannelIndexKey, mChannelIndex);
  ReadContextInt(*list, kChannelColorKey, mChannelColor);
  ReadContextInt(*list, kChannelIndexNamespaceOrderKey, mChannelNamespaceIndex);
  ReadContextText(*list, kChannelIndexNamespaceLengthKey, kChannelIndexNamespaceKey,
                  mChannelNamespace);
  // The plug-in's place on the channel is read but not kept.
  int64 location = 0;
  list->getInt(kChannelPluginLocationKey, location);
  return true;
}

void IPluginVST3::GetTrackColor(int& red, int& green, int& blue) {
  const uint32_t color = static_cast<uint32_t>(mChannelColor);
  red = static_cast<int>((color >> 16) & 0xFF);
  green = static_cast<int>((color >> 8) & 0xFF);
  blue = static_cast<int>(color & 0xFF);
}

void IPluginVST3::GetTrackName(TextBuffer& name) { name.CopyFrom(mChannelName); }

int IPluginVST3::GetTrackIndex() { return mChannelIndex; }

void IPluginVST3::GetTrackNamespace(TextBuffer& name) { name.CopyFrom(mChannelNamespace); }

int IPluginVST3::GetTrackNamespaceIndex() { return mChannelNamespaceIndex; }

// ---- Gain reduction ----

double PLUGIN_API IPluginVST3::getGainReductionValueInDb() {
  return GetBypassed() ? 0.0 : GetGainReductionDb();
}

}  // namespace plugfw
