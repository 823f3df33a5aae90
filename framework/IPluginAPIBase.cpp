#include "framework/IPluginAPIBase.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "framework/IParam.h"

namespace plugfw {

namespace {

// Whether two host values are one: equal, or normalized values (0..1) that round to the same
// float, as a host that keeps floats sends a value it was given as a double.
bool SameHostValue(double a, double b) {
  if (a == b) return true;
  const bool normalized = a >= 0.0 && a <= 1.0 && b >= 0.0 && b <= 1.0;
  return normalized && static_cast<float>(a) == static_cast<float>(b);
}

}  // namespace

IPluginAPIBase::IPluginAPIBase(const PluginConfig& config, PluginApiKind api)
    : IPluginBase(config.nParams, config.nPresets) {
  mUniqueId = config.uniqueId;
  mMakerId = config.makerId;
  mVersion = config.version;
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
  mRestateMarks = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(NParams()));
  mRefusedHostValues = std::make_unique<RefusedHostValue[]>(static_cast<size_t>(NParams()));
}

IPluginAPIBase::~IPluginAPIBase() {
  if (mTimer) mTimer->Stop();
  mTimer.reset();
}

void IPluginAPIBase::CreateTimer() {
  CreateTimer([this](Timer& timer) { OnTimer(timer); });
}

void IPluginAPIBase::CreateTimer(Timer::Callback callback) {
  mTimer.reset(Timer::Create(std::move(callback), kIdleIntervalMs));
}

void IPluginAPIBase::OnTimer(Timer&) {
  if (HasUI()) DrainQueuesToEditor();
  if (mRestatePending.exchange(false, std::memory_order_acq_rel)) RestateHostParamValues();
  OnIdle();
}

void IPluginAPIBase::DrainQueuesToEditor() {
  while (mParamsToEditor.ElementsAvailable() > 0) {
    ParamValueUpdate update;
    if (!mParamsToEditor.Pop(update)) break;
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
  if (hostName) mHostName.Set(hostName);
  mHostId = IdentifyHostByName(hostName);
  mHostVersion = hostVersion;
  HostSpecificSetup();
  OnHostIdentified();
}

void IPluginAPIBase::SetParameterValue(int paramIdx, double normalizedValue, bool notifyPlugin) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  NotifyHostParamValue(paramIdx, normalizedValue);
  if (notifyPlugin) ParamTakesEffect(paramIdx, kParamChangeUI, -1);
}

void IPluginAPIBase::NotifyHostAllParamsFromEditor() {
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    const IParam* param = GetParam(i);
    if (param) NotifyHostParamValue(i, param->ToNormalized(param->Value()));
  }
}

void IPluginAPIBase::BeginParamGestureFromEditor(int paramIdx) { BeginHostParamGesture(paramIdx); }

void IPluginAPIBase::SetParamValueFromEditor(int paramIdx, double normalizedValue,
                                             bool notifyPlugin) {
  SetParameterValue(paramIdx, normalizedValue, notifyPlugin);
  IEditorDelegate::SetParamValueFromEditor(paramIdx, normalizedValue, notifyPlugin);
}

void IPluginAPIBase::EndParamGestureFromEditor(int paramIdx) { EndHostParamGesture(paramIdx); }

bool IPluginAPIBase::RequestEditorResize(int width, int height, bool needsPlatformResize) {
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
  const long long needed = (static_cast<long long>(startIndex) + count) * 8LL;
  if (!data || startIndex < 0 || dataSize < 0 || needed > dataSize) return false;
  bool equal = true;
  for (int i = 0; i < count; ++i) {
    double stored = 0.0;
    std::memcpy(&stored, data + (static_cast<size_t>(startIndex) + i) * 8, sizeof(stored));
    const IParam* param = GetParam(i);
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

bool IPluginAPIBase::RefuseHostParamValue(int paramIdx, double normalizedValue) {
  const IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalizedValue)) return false;
  RefusedHostValue& last = mRefusedHostValues[paramIdx];
  const double held = param->Value();
  if (param->StandsFor(normalizedValue, held)) {
    // The host holds the value again: what it sends next is a new try.
    last.host.store(std::nan(""));
    return false;
  }
  const double lastHost = last.host.exchange(normalizedValue);
  const double lastHeld = last.held.exchange(held);
  if (SameHostValue(lastHost, normalizedValue) && lastHeld == held) return true;
  mRestateMarks[paramIdx].store(true, std::memory_order_release);
  mRestatePending.store(true, std::memory_order_release);
  return true;
}

void IPluginAPIBase::ForgetRefusedHostValue(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  mRefusedHostValues[paramIdx].host.store(std::nan(""));
}

bool IPluginAPIBase::TakeHostParamValue(int paramIdx, double normalizedValue, int sampleOffset) {
  IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalizedValue)) return false;
  const double value = param->HostValueFor(normalizedValue);
  if (value == param->ValueInEffect()) return false;
  // Already constrained: Set keeps it as it is, without mapping the host's value again.
  param->Set(value);
  ParamTakesEffect(paramIdx, kParamChangeHost, sampleOffset);
  return true;
}

bool IPluginAPIBase::TakeRestateMark(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams()) return false;
  return mRestateMarks[paramIdx].exchange(false, std::memory_order_acq_rel);
}

void IPluginAPIBase::RestateHostParamValues() {
  for (int i = 0; i < NParams(); ++i) {
    if (!TakeRestateMark(i)) continue;
    const IParam* param = GetParam(i);
    NotifyHostParamValue(i, param->ToNormalized(param->Value()));
  }
}

void IPluginAPIBase::ReservedHookA() {}

void IPluginAPIBase::ReservedHookB() {}

}  // namespace plugfw
