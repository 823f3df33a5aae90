/*
 * Carries parameter values, MIDI and sysex between the host, the editor and the processing side.
 * An editor change is stored under the parameter lock, told to the host with no lock held, and
 * then put into effect. A host change is mapped and put into effect under that lock, or refused,
 * which leaves a mark that makes the next timer tick tell the host the held value again. The same
 * tick empties the editor-bound queues and then runs the idle hook. Many host-facing hooks have
 * empty bodies or fixed answers here, as defaults for a plug-in API to replace.
 */
#include "framework/IPluginAPIBase.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "framework/IParam.h"
#include "framework/Mutex.h"

namespace plugfw {

namespace {

// Whether two host values are one: equal, or normalized values (0..1) that round to the same
// float, as a host that keeps floats sends a value it was given as a double.
bool SameHostValue(double a, double b) {
  // NaN equals nothing here, not even itself, so a slot holding NaN never matches the next host
  // value.
  if (a == b) return true;
  const bool normalized = a >= 0.0 && a <= 1.0 && b >= 0.0 && b <= 1.0;
  // 0.2 and 0.2000000030 round to one float and match. Outside 0..1 just exact equality counts.
  return normalized && static_cast<float>(a) == static_cast<float>(b);
}

}  // namespace

IPluginAPIBase::IPluginAPIBase(const PluginConfig& config, PluginApiKind api)
    : IPluginBase(config.nParams, config.nPresets) {
  mUniqueId = config.uniqueId;
  mMakerId = config.makerId;
  mVersion = config.version;
  // A null text in the configuration is stored as an empty one; the names are also limited to
  // kMaxNameLength.
  mPluginName.Set(config.pluginName ? config.pluginName : "", kMaxNameLength);
  mProductName.Set(config.productName ? config.productName : "", kMaxNameLength);
  mMakerName.Set(config.makerName ? config.makerName : "", kMaxNameLength);
  mHasUI = config.hasUI;
  mHostMayResize = config.hostMayResize;
  SetEditorSize(config.editorWidth, config.editorHeight);
  SetSizeConstraints(config.minWidth, config.maxWidth, config.minHeight, config.maxHeight);
  mDoesChunks = config.doesChunks;
  mApiKind = api;
  mBundleId.Set(config.bundleId ? config.bundleId : "");
  mHostName.Set("Unknown");
  // Both arrays get one slot per parameter and are not resized later, so an index has to be
  // checked against NParams() before it reaches them. The marks start out false.
  mRestateMarks = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(NParams()));
  mRefusedHostValues = std::make_unique<RefusedHostValue[]>(static_cast<size_t>(NParams()));
}

IPluginAPIBase::~IPluginAPIBase() {
  // The default callback captures this object, so the timer is stopped and released before the
  // queues and arrays that callback uses are destroyed.
  if (mTimer) mTimer->Stop();
  mTimer.reset();
}

void IPluginAPIBase::CreateTimer() {
  CreateTimer([this](Timer& timer) { OnTimer(timer); });
}

// The timer that was in place comes back from ReplaceTimer and is destroyed here, as nobody keeps
// the result.
void IPluginAPIBase::CreateTimer(Timer::Callback callback) { ReplaceTimer(MakeTimer(std::move(callback))); }

std::unique_ptr<Timer> IPluginAPIBase::MakeTimer(Timer::Callback callback) {
  return std::unique_ptr<Timer>(Timer::Create(std::move(callback), kIdleIntervalMs));
}

std::unique_ptr<Timer> IPluginAPIBase::ReplaceTimer(std::unique_ptr<Timer> timer) {
  // After the swap the argument owns the former timer, or null if there was none; returning it
  // lets the caller choose when it is destroyed.
  std::swap(mTimer, timer);
  return timer;
}

void IPluginAPIBase::OnTimer(Timer&) {
  if (HasUI()) DrainQueuesToEditor();
  // The flag is cleared before the marks are read: a refusal that arrives during the restating
  // sets it again and is served on the next tick. Clearing it afterwards could leave that mark
  // waiting.
  if (mRestatePending.exchange(false, std::memory_order_acq_rel)) RestateHostParamValues();
  OnIdle();
}

void IPluginAPIBase::DrainQueuesToEditor() {
  while (mParamsToEditor.ElementsAvailable() > 0) {
    ParamValueUpdate update;
    // A failed pop ends the loop, so an update that was never filled does not reach the editor.
    if (!mParamsToEditor.Pop(update)) break;
    // The value is not a normalized one: QueueParamValueForUI has already mapped it.
    PushParamValueToEditor(update.paramIdx, update.value, false);
  }
  while (mMidiToEditor.ElementsAvailable() > 0) {
    MidiMessage message;
    if (!mMidiToEditor.Pop(message)) break;
    PushMidiToEditor(message);
  }
  while (mSysexToEditor.ElementsAvailable() > 0) {
    SysexBlock block;
    if (!mSysexToEditor.Pop(block)) break;
    PushSysexToEditor(SysexMessage(block));
  }
}

void IPluginAPIBase::SetHost(const char* hostName, int hostVersion) {
  // A null name keeps the one stored before, though identification still receives the null. Id and
  // version are set before the two hooks below, which may read them.
  if (hostName) mHostName.Set(hostName);
  mHostId = IdentifyHostByName(hostName);
  mHostVersion = hostVersion;
  HostSpecificSetup();
  OnHostIdentified();
}

// The host is called with no lock held: a change another thread makes meanwhile lands after
// this one's value is held, and the reaction takes the value then held (the last one given).
void IPluginAPIBase::SetParameterValue(int paramIdx, double normalizedValue, bool notifyPlugin) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  {
    // Store and mark share one lock, so no other thread's value can slip in between and be
    // recorded as the one the host holds.
    MutexLock lock(ParamLock());
    param->SetNormalized(normalizedValue);
    param->MarkHostHolds();
  }
  NotifyHostParamValue(paramIdx, normalizedValue);
  if (notifyPlugin) ParamTakesEffect(paramIdx, kParamChangeUI, -1);
}

// Records the held value as known to the host and returns it normalized, both under one lock so
// they agree. The caller must then really tell the host. An unknown index gives 0.
double IPluginAPIBase::HeldValueToTell(int paramIdx) {
  IParam* param = GetParam(paramIdx);
  if (!param) return 0.0;
  MutexLock lock(ParamLock());
  param->MarkHostHolds();
  return param->ToNormalized(param->Value());
}

// Takes the values of the whole parameter list under one lock, as a consistent set to tell the
// host. If the buffer cannot be sized the marks are still made and the result is false.
bool IPluginAPIBase::TakeValuesToTell(TypedBuffer<double>& normalized) {
  MutexLock lock(ParamLock());
  const int count = NParams();
  normalized.Resize(count);
  const bool room = normalized.GetSize() == count;
  for (int i = 0; i < count; ++i) {
    IParam* param = GetParam(i);
    param->MarkHostHolds();
    const double held = param->Value();
    if (room) normalized.Get()[i] = param->ToNormalized(held);
    // The host's last value of a parameter it may not set, sent before it is told this one
    // (a block in flight), is answered by it.
    RefusedHostValue& refused = mRefusedHostValues[i];
    const double seen = refused.seen.load();
    if (std::isnan(seen) || param->StandsFor(seen, held)) continue;
    // Stored as if this pair had been refused already. With 0.3 seen and 0.8 held, a late 0.3
    // finds the same pair in RefuseHostParamValue and asks for no further restating.
    refused.host.store(seen);
    refused.held.store(held);
  }
  return room;
}

double IPluginAPIBase::ValueToTell(const TypedBuffer<double>& told, int paramIdx) const {
  // An index beyond the buffer falls through to the value held at the time of the call, which may
  // be newer than the set taken earlier.
  if (paramIdx >= 0 && paramIdx < told.GetSize()) return told.Get()[paramIdx];
  const IParam* param = GetParam(paramIdx);
  return param ? param->ToNormalized(param->Value()) : 0.0;
}

void IPluginAPIBase::NotifyHostAllParamsFromEditor() {
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    if (GetParam(i)) NotifyHostParamValue(i, HeldValueToTell(i));
  }
}

void IPluginAPIBase::BeginParamGestureFromEditor(int paramIdx) { BeginHostParamGesture(paramIdx); }

void IPluginAPIBase::SetParamValueFromEditor(int paramIdx, double normalizedValue,
                                             bool notifyPlugin) {
  if (!GetParam(paramIdx)) return;
  SetParameterValue(paramIdx, normalizedValue, notifyPlugin);
  SetAgainFromEditor(paramIdx, normalizedValue);
  OnParamChangeInEditor(paramIdx, kParamChangeUI);
}

// Set once more, so its previous value is the new one; a change another thread made since
// (a host's value taken by the audio thread) stays.
void IPluginAPIBase::SetAgainFromEditor(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  MutexLock lock(ParamLock());
  // On a linear, unstepped 0..10 range, position 0.5 is set again if 5 is still held; if the audio
  // thread has stored 7 since, the 7 stays.
  if (param->Value() == param->FromNormalized(normalizedValue)) param->SetNormalized(normalizedValue);
}

void IPluginAPIBase::EndParamGestureFromEditor(int paramIdx) { EndHostParamGesture(paramIdx); }

bool IPluginAPIBase::RequestEditorResize(int width, int height, bool needsPlatformResize) {
  // Without a platform resize the host is not asked and the request counts as granted; otherwise
  // the host view's answer decides.
  if (!needsPlatformResize) return true;
  return ResizeHostView(width, height);
}

void IPluginAPIBase::SendMidiFromEditor(const MidiMessage& message) {
  QueueMidiForProcessing(message);
}

void IPluginAPIBase::SendSysexFromEditor(const SysexMessage& message) {
  QueueSysexForProcessing(message);
}

bool IPluginAPIBase::SendMessageFromEditor(int msgTag, int ctrlTag, int dataSize,
                                           const void* data) {
  return OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IPluginAPIBase::QueueMidiForProcessing(const MidiMessage& message) {
  mMidiFromEditor.Push(message);
}

void IPluginAPIBase::QueueSysexForProcessing(const SysexMessage& message) {
  mSysexFromEditor.Push(SysexBlock(message));
}

bool IPluginAPIBase::CompareState(const uint8_t* data, int dataSize, int startIndex) {
  const int count = NParams();
  if (count == 0) return true;
  // startIndex counts doubles, not bytes: index 2 with 3 parameters needs 40 bytes. The 64-bit sum
  // keeps a large index from overflowing past the size check.
  const long long needed = (static_cast<long long>(startIndex) + count) * 8LL;
  if (!data || startIndex < 0 || dataSize < 0 || needed > dataSize) return false;
  bool equal = true;
  for (int i = 0; i < count; ++i) {
    double stored = 0.0;
    // Copied bytewise because the state data need not be aligned for a double.
    std::memcpy(&stored, data + (static_cast<size_t>(startIndex) + i) * 8, sizeof(stored));
    const IParam* param = GetParam(i);
    // Both sides are narrowed to float before subtracting, so differences too small for a float do
    // not count as a changed state.
    const float current = static_cast<float>(param ? param->Value() : 0.0);
    const double difference = static_cast<double>(std::fabs(current - static_cast<float>(stored)));
    // A NaN difference compares unequal.
    if (!(difference < kCompareTolerance)) equal = false;
  }
  return equal;
}

bool IPluginAPIBase::OnHostAboutRequest() { return false; }

bool IPluginAPIBase::OnHostHelpRequest() { return false; }

void IPluginAPIBase::OnHostIdentified() {}

void IPluginAPIBase::OnHostImportantParamsRequest(int count, TypedBuffer<int>& paramIndices) {
  // The list is left alone unless the host wants fewer than the existing parameters. With 8
  // parameters and a count of 3, a list holding 5 becomes 5, 0, 1, 2.
  if (count >= NParams() || count <= 0) return;
  const int start = paramIndices.GetSize();
  if (!paramIndices.Resize(start + count, false) || paramIndices.GetSize() != start + count) return;
  for (int i = 0; i < count; ++i) paramIndices.Get()[start + i] = i;
}

bool IPluginAPIBase::OnHostViewSizeQuery(int, int) { return true; }

void IPluginAPIBase::OnHostViewSizeSelected(int, int) {}

bool IPluginAPIBase::GetMidiNoteName(int, char* name) {
  if (name) name[0] = '\0';
  return false;
}

void* IPluginAPIBase::GetHostViewInterface() {
  return WindowOpened() ? static_cast<void*>(GetGraphics()) : nullptr;
}

void IPluginAPIBase::OnIdle() {}

void IPluginAPIBase::PrintBuildInfo() {
  TextBuffer info;
  GetBuildInfoString(info);
}

void IPluginAPIBase::GetTrackColor(int& red, int& green, int& blue) {
  red = 0;
  green = 0;
  blue = 0;
}

void IPluginAPIBase::GetTrackName(TextBuffer&) {}

int IPluginAPIBase::GetTrackIndex() { return 0; }

void IPluginAPIBase::GetTrackNamespace(TextBuffer&) {}

int IPluginAPIBase::GetTrackNamespaceIndex() { return 0; }

void IPluginAPIBase::QueueParamValueForUI(int paramIdx, double value, bool normalized) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  // Mapped before queuing, so the queue carries values of one kind whichever form the caller had.
  if (normalized) value = param->FromNormalized(value);
  ParamValueUpdate update;
  update.paramIdx = paramIdx;
  update.value = value;
  mParamsToEditor.Push(update);
}

void IPluginAPIBase::HostSpecificSetup() {}

bool IPluginAPIBase::ResizeHostView(int, int) { return false; }

void IPluginAPIBase::BeginHostParamGesture(int) {}

void IPluginAPIBase::EndHostParamGesture(int) {}

void IPluginAPIBase::NotifyHostParamValue(int, double) {}

bool IPluginAPIBase::TakesHostParamChange(int) const { return true; }

bool IPluginAPIBase::HostHearsLatencyAtOnce() const { return true; }

void IPluginAPIBase::TellHostAtOnce() {}

// Returns true if the host's value is turned down, false if it agrees with the held value or
// cannot be judged (unknown index, non-finite number). Telling the host is left to the timer.
bool IPluginAPIBase::RefuseHostParamValue(int paramIdx, double normalizedValue) {
  const IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalizedValue)) return false;
  MutexLock lock(ParamLock());
  RefusedHostValue& last = mRefusedHostValues[paramIdx];
  // Recorded even when the value agrees, because TakeValuesToTell needs the host's latest value
  // once the held one changes.
  last.seen.store(normalizedValue);
  const double held = param->Value();
  if (param->StandsFor(normalizedValue, held)) {
    // The host holds the value again: what it sends next is a new try.
    last.host.store(std::nan(""));
    return false;
  }
  const double lastHost = last.host.exchange(normalizedValue);
  const double lastHeld = last.held.exchange(held);
  // A host repeating the same value is corrected once, not on each repeat. With 0.8 held, a first
  // 0.3 sets the mark and a second does not; once 0.9 is held, 0.3 sets it again.
  if (SameHostValue(lastHost, normalizedValue) && lastHeld == held) return true;
  // The mark goes first and the pending flag second, both with release order, so a timer tick that
  // sees the flag also sees the mark.
  mRestateMarks[paramIdx].store(true, std::memory_order_release);
  mRestatePending.store(true, std::memory_order_release);
  return true;
}

void IPluginAPIBase::ForgetRefusedHostValue(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  // NaN matches no value, so the next refused one is restated even if it repeats the last.
  mRefusedHostValues[paramIdx].host.store(std::nan(""));
}

// Decided and held under the parameter lock: no change of another thread's lands between the
// mapping and the store, so a newer value held is never overwritten by an older mapping.
bool IPluginAPIBase::TakeHostParamValue(int paramIdx, double normalizedValue, int sampleOffset) {
  IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalizedValue)) return false;
  MutexLock lock(ParamLock());
  const double value = param->HostValueFor(normalizedValue);
  // Compared with the value in effect, not the held one: if 0.8 is held but the plug-in still
  // sounds with 0.5, a host sending 0.8 does trigger the reaction.
  if (value == param->ValueInEffect()) return false;
  // Already constrained: Set keeps it as it is, without mapping the host's value again.
  param->Set(value);
  // The parameter lock is still held during this reaction, whereas SetParameterValue releases it
  // first; code reached from here has to work both ways.
  ParamTakesEffect(paramIdx, kParamChangeHost, sampleOffset);
  return true;
}

bool IPluginAPIBase::TakeRestateMark(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams()) return false;
  // Reading and clearing in one step means a mark is acted on once, even if two threads ask for
  // it.
  return mRestateMarks[paramIdx].exchange(false, std::memory_order_acq_rel);
}

void IPluginAPIBase::RestateHostParamValues() {
  for (int i = 0; i < NParams(); ++i) {
    // The mark is taken before the held value is read, so a refusal arriving in between leaves a
    // new mark instead of being lost.
    if (TakeRestateMark(i)) NotifyHostParamValue(i, HeldValueToTell(i));
  }
}

void IPluginAPIBase::ReservedHookA() {}

void IPluginAPIBase::ReservedHookB() {}

}  // namespace plugfw
