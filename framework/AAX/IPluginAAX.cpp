#include "framework/AAX/IPluginAAX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"
#include "AAX_SDK/Interfaces/AAX_CStringDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CUnitDisplayDelegateDecorator.h"
#include "AAX_SDK/Interfaces/AAX_IViewContainer.h"
#include "framework/AAX/AAX_CIPluginTaperDelegate.h"
#include "framework/StateChunk.h"

namespace plugfw {

namespace {

constexpr int32_t kStepsOfRanges = 128;
constexpr int32_t kTypeDiscrete = 0;
constexpr int32_t kTypeContinuous = 1;
constexpr uint32_t kStemChannelMask = 0xFFFF;
constexpr int kMidiPacketLength = 3;
constexpr int kSysexBytesPerPacket = 4;

int Truncated(double value) { return static_cast<int>(std::trunc(value)); }

AAX_IParameter* MakeDiscreteParameter(const char* id, const IParam& param) {
  std::map<int, AAX_CString> texts;
  for (int i = 0; i < param.CountDisplayTexts(); ++i) {
    double value = 0.0;
    const char* text = param.GetDisplayTextAt(i, &value);
    texts.emplace(Truncated(value), AAX_CString(text ? text : ""));
  }
  auto* parameter = new AAX_CParameter<int>(
      id, AAX_CString(param.GetName()), Truncated(param.Value()),
      AAX_CLinearTaperDelegate<int, 1>(Truncated(param.GetMin()), Truncated(param.GetMax())),
      AAX_CStringDisplayDelegate<int>(texts), param.GetCanAutomate());
  parameter->SetStepCount(static_cast<uint32_t>(param.CountDisplayTexts()));
  parameter->SetType(kTypeDiscrete);
  return parameter;
}

AAX_IParameter* MakeIntParameter(const char* id, const IParam& param) {
  auto* parameter = new AAX_CParameter<int>(
      id, AAX_CString(param.GetName()), Truncated(param.Value()),
      AAX_CLinearTaperDelegate<int, 1>(Truncated(param.GetMin()), Truncated(param.GetMax())),
      AAX_CUnitDisplayDelegateDecorator<int>(AAX_CNumberDisplayDelegate<int, 0, 0>(),
                                             AAX_CString(param.GetLabel())),
      param.GetCanAutomate());
  parameter->SetStepCount(kStepsOfRanges);
  parameter->SetType(kTypeContinuous);
  return parameter;
}

AAX_IParameter* MakeDoubleParameter(const char* id, IParam& param) {
  auto* parameter = new AAX_CParameter<double>(
      id, AAX_CString(param.GetName()), param.Value(), AAX_CIPluginTaperDelegate<double>(&param),
      AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 2, 0>(),
                                                AAX_CString(param.GetLabel())),
      param.GetCanAutomate());
  parameter->SetStepCount(kStepsOfRanges);
  parameter->SetType(kTypeContinuous);
  return parameter;
}

}  // namespace

IPluginAAX::IPluginAAX(const InstanceInfo&, const PluginConfig& config)
    : IPluginAPIBase(config, kApiAAX), IPluginProcessor(config) {
  SetChannelConnections(kInputDirection, 0, NChannels(kInputDirection), true);
  SetChannelConnections(kOutputDirection, 0, NChannels(kOutputDirection), true);
  if (NChannels(kInputDirection) > 0) CreateLatencyDelayLine(config.latency);
  SetBlockSize(kInitialBlockSize);
  mIdleRelay = std::make_shared<IdleRelay>();
  mIdleRelay->owner = this;
  CreateTimer();
}

IPluginAAX::~IPluginAAX() {
  {
    MutexLock lock(&mIdleRelay->lock);
    mIdleRelay->owner = nullptr;
  }
  mParamIdentifiers.Empty(true);
}

void IPluginAAX::RestateHostParamValues() {
  Timer::AfterCallbacks([relay = mIdleRelay] {
    MutexLock lock(&relay->lock);
    if (relay->owner) relay->owner->IPluginAPIBase::RestateHostParamValues();
  });
}

// ---- Identifiers ----

int IPluginAAX::ParamIndexOf(const char* identifier) {
  if (!identifier) return -1;
  return std::atoi(identifier) - 1;
}

const char* IPluginAAX::IdentifierOf(int paramIdx) const {
  const TextBuffer* identifier = mParamIdentifiers.Get(paramIdx);
  return identifier ? identifier->Get() : nullptr;
}

// ---- Set-up ----

AAX_Result IPluginAAX::SetUpEffect() {
  if (GetHostId() == kHostNotIdentified) SetHost("ProTools", 0);
  auto* bypass = new AAX_CParameter<bool>(
      kBypassIdentifier, AAX_CString("Master Bypass"), false, AAX_CBinaryTaperDelegate<bool>(),
      AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
  bypass->SetStepCount(2);
  bypass->SetType(kTypeDiscrete);
  mBypassParameter = bypass;
  mParameterManager.AddParameter(bypass);
  const int firstIdentifier = mParamIdentifiers.GetSize();
  for (int i = 0; i < NParams(); ++i) {
    char text[kIdentifierLength + 1] = {};
    std::snprintf(text, sizeof text, "%d", i + 1);
    auto* identifier = new TextBuffer();
    identifier->Set(text, kIdentifierLength);
    mParamIdentifiers.Add(identifier);
    AddFrameworkParameter(firstIdentifier + i);
  }
  // Every value takes effect, those the plug-in set as it was made (a saved default) among
  // them: what the host shows is what it hears.
  OnAllParamsReset(kParamChangeReset);
  SetUpProcessorSampleRate();
  OnReset();
  ReportLatencyToHost();
  return AAX_SUCCESS;
}

void IPluginAAX::AddFrameworkParameter(int identifierIdx) {
  const int paramIdx = identifierIdx % (NParams() > 0 ? NParams() : 1);
  IParam* param = GetParam(paramIdx);
  const char* id = IdentifierOf(identifierIdx);
  if (!param || !id) return;
  switch (param->Type()) {
    case kTypeBool:
    case kTypeEnum: mParameterManager.AddParameter(MakeDiscreteParameter(id, *param)); break;
    case kTypeInt: mParameterManager.AddParameter(MakeIntParameter(id, *param)); break;
    case kTypeDouble: mParameterManager.AddParameter(MakeDoubleParameter(id, *param)); break;
    default: break;
  }
}

// A host that gives no usable rate leaves the processor's rate as it was.
void IPluginAAX::SetUpProcessorSampleRate() {
  if (!HostController()) return;
  float rate = 0.0f;
  if (HostController()->QuerySampleRate(&rate) != AAX_SUCCESS) return;
  if (!std::isfinite(rate) || rate <= 0.0f) return;
  SetSampleRate(static_cast<double>(rate));
}

// A later Initialize makes a new bypass parameter that reads off: the processor starts
// unbypassed with it.
AAX_Result IPluginAAX::Uninitialize() {
  mBypassParameter = nullptr;
  SetBypassed(false);
  return AAX_CIPluginParameters::Uninitialize();
}

// ---- Values from the host ----

AAX_Result IPluginAAX::ApplyHostParameterValue(const char* id, double normalized) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  const int paramIdx = ParamIndexOf(id);
  const bool framework = paramIdx >= 0 && paramIdx < NParams();
  const bool taken = !framework || TakesHostParamChange(paramIdx);
  // A value the plug-in does not take leaves its parameter, and the host's, at the value in
  // effect: only that value lands (the plug-in asked for it); another is told back at idle.
  const bool refused = !taken && RefuseHostParamValue(paramIdx, normalized);
  if (!refused) parameter->ApplyHostValue(normalized);
  // The value in effect sent back (the one the plug-in itself asked for, or its float)
  // changes nothing: no reaction, no change of the state.
  if (framework && taken && TakeHostParamValue(paramIdx, normalized, -1)) {
    QueueParamValueForUI(paramIdx, normalized, true);
  }
  mPacketDispatcher.SetDirty(id, true);
  ++mChangeCounter;
  return AAX_SUCCESS;
}

AAX_Result IPluginAAX::OnHostNotification(int32_t type, void* data, uint32_t size) {
  if (type == kNotificationTrackName && data) {
    const auto* name = static_cast<const AAX_IString*>(data);
    if (!mTrackName.Set(name->Get())) mTrackName.Set("");
  }
  const AAX_Result result = AAX_CEffectParameters::OnHostNotification(type, data, size);
  ReportLatencyToHost();
  return result;
}

// ---- Values to the host ----

void IPluginAAX::BeginHostParamGesture(int paramIdx) {
  if (const char* id = IdentifierOf(paramIdx)) BeginParameterTouch(id);
}

void IPluginAAX::EndHostParamGesture(int paramIdx) {
  if (const char* id = IdentifierOf(paramIdx)) EndParameterTouch(id);
}

void IPluginAAX::NotifyHostParamValue(int paramIdx, double normalizedValue) {
  if (const char* id = IdentifierOf(paramIdx)) {
    AAX_CEffectParameters::SetParameterValue(id, normalizedValue);
  }
}

void IPluginAAX::QueueParamValueForUI(int paramIdx, double value, bool normalized) {
  MutexLock lock(&mEditorQueuePushLock);
  IPluginAPIBase::QueueParamValueForUI(paramIdx, value, normalized);
}

void IPluginAAX::NotifyHostRestoredParams(const TypedBuffer<double>& told) {
  for (int i = 0; i < NParams(); ++i) {
    const double normalized = ValueToTell(told, i);
    NotifyHostParamValue(i, normalized);
    QueueParamValueForUI(i, normalized, true);
  }
}

void IPluginAAX::NotifyHostAllParams() {
  for (int i = 0; i < NParams(); ++i) {
    const double normalized = HeldValueToTell(i);
    SetParamValueFromEditor(i, normalized, true);
    NotifyHostParamValue(i, normalized);
  }
}

void IPluginAAX::GetTrackName(TextBuffer& name) {
  if (!name.Set(mTrackName.Get())) name.Set("");
}

// The host hears of a new size only while the editor is open in its view container.
bool IPluginAAX::ResizeHostView(int width, int height) {
  if (!HasUI()) return true;
  auto* view = static_cast<IPluginAAXView_Interface*>(GetHostViewInterface());
  AAX_IViewContainer* container = view ? view->GetViewContainer() : nullptr;
  if (container && (width != GetEditorWidth() || height != GetEditorHeight())) {
    AAX_Point size;
    size.vert = static_cast<float>(height);
    size.horz = static_cast<float>(width);
    container->RequestViewSize(size);
  }
  SetEditorSize(width, height);
  return true;
}

void* IPluginAAX::GetHostViewInterface() {
  if (!IPluginAPIBase::GetHostViewInterface()) return nullptr;
  return dynamic_cast<IPluginAAXView_Interface*>(GetGraphics());
}

void IPluginAAX::SetLatency(int samples) {
  if (samples < 0) return;
  IPluginProcessor::SetLatency(samples);
  mLatencyToReport.store(samples, std::memory_order_release);
}

void IPluginAAX::ReportLatencyToHost() {
  const int samples = mLatencyToReport.exchange(-1, std::memory_order_acq_rel);
  if (samples >= 0 && HostController()) HostController()->ReportLatency(samples);
}

bool IPluginAAX::SendMidiMsg(const MidiMessage& message) {
  mMidiOutput.InsertSorted(message);
  return true;
}

// ---- State chunk ----

AAX_Result IPluginAAX::GetChunkIdAt(int32_t index, uint32_t* chunkId) const {
  if (index != 0) {
    if (chunkId) *chunkId = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  if (chunkId) *chunkId = static_cast<uint32_t>(GetUniqueId());
  return AAX_SUCCESS;
}

// The state is serialised here, once, and kept: the GetChunk of this save hands over
// exactly this image, so a save is consistent with the size the host was told even when a
// value changes between the host's two calls. The chunk calls share the image and may come
// from any of the host's threads: each holds the chunk lock while it reads or writes it.
AAX_Result IPluginAAX::GetChunkSize(uint32_t chunkId, uint32_t* size) {
  if (size) *size = 0;
  if (chunkId != static_cast<uint32_t>(GetUniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  MutexLock lock(&mChunkLock);
  DropChunkImage();
  mLastChunkSize = 0;
  if (!SerializeState(mChunkImage)) {
    mChunkImage.Clear();
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  }
  mHasChunkImage = true;
  mLastChunkSize = mChunkImage.Size();
  RememberSizeTold(mLastChunkSize);
  if (size) *size = static_cast<uint32_t>(mLastChunkSize);
  return AAX_SUCCESS;
}

void IPluginAAX::DropChunkImage() {
  mChunkImage.Clear();
  mHasChunkImage = false;
  mChunkImageHandedOver = false;
}

// The kept image serves the save whose size was asked; once handed over it serves again
// (a host repeating its call) only while it is still the state in effect, so a later
// GetChunk never gets an older state. Without it the state in effect is serialised and
// written when the room the record states holds it. Never writes more than the record
// holds: for the image a size field the host set (above 0) is the room of its record and a
// field left at 0 stands for the size reported to the calling thread (saves on two threads
// may have been told two sizes) or, on a thread that was told none, the size reported for
// the image (a host may ask the size on one thread and fetch the chunk on another); a record
// too small or a negative size field gets nothing.
AAX_Result IPluginAAX::GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) {
  if (chunkId != static_cast<uint32_t>(GetUniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  MutexLock lock(&mChunkLock);
  if (mHasChunkImage && !mChunkImageHandedOver) return HandOverChunkImage(chunk);
  StateChunk current;
  if (!SerializeState(current)) {
    DropChunkImage();
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  }
  const int32_t size = current.Size();
  if (mHasChunkImage && size == mChunkImage.Size() &&
      (size == 0 || std::memcmp(current.GetData(), mChunkImage.GetData(), static_cast<size_t>(size)) == 0)) {
    return HandOverChunkImage(chunk);
  }
  DropChunkImage();
  if (chunk->fSize < size) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  chunk->fSize = size;
  if (size > 0) std::memcpy(chunk->fData, current.GetData(), static_cast<size_t>(size));
  return AAX_SUCCESS;
}

AAX_Result IPluginAAX::HandOverChunkImage(AAX_ChunkBlock* chunk) {
  const int32_t size = mChunkImage.Size();
  const int32_t room = chunk->fSize != 0 ? chunk->fSize : RoomOfRecordStatingNoSize();
  if (room < size) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  chunk->fSize = size;
  if (size > 0) std::memcpy(chunk->fData, mChunkImage.GetData(), static_cast<size_t>(size));
  mChunkImageHandedOver = true;
  return AAX_SUCCESS;
}

void IPluginAAX::RememberSizeTold(int32_t size) {
  const DWORD thread = GetCurrentThreadId();
  for (ToldSize& told : mSizesTold) {
    if (told.thread != thread) continue;
    told.size = size;
    return;
  }
  if (mSizesTold.size() >= kSizesTold) mSizesTold.erase(mSizesTold.begin());
  mSizesTold.push_back(ToldSize{thread, size});
}

int32_t IPluginAAX::RoomOfRecordStatingNoSize() const {
  const DWORD thread = GetCurrentThreadId();
  for (const ToldSize& told : mSizesTold) {
    if (told.thread == thread) return told.size;
  }
  return mLastChunkSize;
}

namespace {

// A record that starts with a RIFF header declares its own length: 8 bytes of header, the
// stated size and a pad byte when that size is odd. It must be the record's length.
bool HoldsWholeRiffBlock(const uint8_t* data, int32_t size) {
  constexpr int32_t kRiffHeaderSize = 8;
  if (size < 4 || std::memcmp(data, "RIFF", 4) != 0) return true;
  if (size < kRiffHeaderSize) return false;
  const uint32_t stated = static_cast<uint32_t>(data[4]) | (static_cast<uint32_t>(data[5]) << 8) |
                          (static_cast<uint32_t>(data[6]) << 16) | (static_cast<uint32_t>(data[7]) << 24);
  const uint64_t whole = kRiffHeaderSize + static_cast<uint64_t>(stated) + (stated % 2);
  return whole == static_cast<uint64_t>(size);
}

// The state a host's record carries, copied into `state`: a size within bounds and, for a
// RIFF block, the whole block.
AAX_Result ReadRecordState(const AAX_ChunkBlock* chunk, StateChunk& state) {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (chunk->fSize < 0 || chunk->fSize > IPluginAAX::kMaxChunkSize) {
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(chunk->fData);
  if (!HoldsWholeRiffBlock(data, chunk->fSize)) return AAX_ERROR_MALFORMED_CHUNK;
  if (state.PutBytes(data, chunk->fSize) < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  return AAX_SUCCESS;
}

}  // namespace

// The record holds one state of the plug-in and nothing else: it is read whole before
// anything of it is applied, and the plug-in must read it to its last byte (as a VST3
// stream's state must be followed by its flag). A RIFF block must be whole (a record cut
// inside its header would otherwise read as a block of another kind), and a block that
// holds no state of the plug-in is refused: a refused record leaves the plug-in, its sound
// and the kept image as they were. One that passes is applied once, and ends the kept
// image's life: it may hold a state older than the restored one. The host is asked for the
// restored values once the chunk lock is left, so a host that hands values back, or calls
// again, from inside that request finds no lock of this call held.
AAX_Result IPluginAAX::SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) {
  if (chunkId != static_cast<uint32_t>(GetUniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  // One step against the host's values on its other threads: they land wholly before the
  // restore or after it, and the host is asked for the restored values.
  TypedBuffer<double> told;
  {
    MutexLock lock(&mChunkLock);
    MutexLock values(ParamLock());
    const AAX_Result applied = ApplyRecordState(chunk);
    if (applied != AAX_SUCCESS) return applied;
    TakeValuesToTell(told);
  }
  for (int i = 0; i < NParams(); ++i) {
    const double normalized = ValueToTell(told, i);
    if (const char* id = IdentifierOf(i)) AAX_CEffectParameters::SetParameterValue(id, normalized);
    // The editor takes the restored values from its queue on the UI thread.
    QueueParamValueForUI(i, normalized, true);
  }
  ++mChangeCounter;
  return AAX_SUCCESS;
}

AAX_Result IPluginAAX::ApplyRecordState(const AAX_ChunkBlock* chunk) {
  StateChunk state;
  const AAX_Result read = ReadRecordState(chunk, state);
  if (read != AAX_SUCCESS) return read;
  const StateReading reading = ReadSerializedState(state, 0);
  if (!reading.holdsState || reading.end != chunk->fSize) return AAX_ERROR_MALFORMED_CHUNK;
  DropChunkImage();
  if (UnserializeState(state, 0) != reading.end) return AAX_ERROR_MALFORMED_CHUNK;
  return AAX_SUCCESS;
}

// "Equal" exactly when restoring the chunk would change nothing: the chunk is read as
// SetChunk reads it, applying nothing. A chunk SetChunk would refuse is "different".
AAX_Result IPluginAAX::CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) {
  if (!equal) return AAX_ERROR_NULL_ARGUMENT;
  if (!chunk || chunk->fChunkID != static_cast<uint32_t>(GetUniqueId())) {
    *equal = true;
    return AAX_SUCCESS;
  }
  *equal = false;
  StateChunk state;
  if (ReadRecordState(chunk, state) != AAX_SUCCESS) return AAX_SUCCESS;
  MutexLock lock(&mChunkLock);
  const StateReading reading = ReadSerializedState(state, 0);
  *equal = reading.holdsState && reading.end == chunk->fSize && !reading.changes;
  return AAX_SUCCESS;
}

// ---- Render ----

int IPluginAAX::ChannelCount(ChannelDirection direction) const {
  const int configured = NChannels(direction);
  uint32_t format = 0;
  AAX_IController* controller = HostController();
  const AAX_Result asked = !controller ? AAX_ERROR_NULL_OBJECT
                           : direction == kInputDirection ? controller->QueryInputStemFormat(&format)
                                                          : controller->QueryOutputStemFormat(&format);
  if (asked != AAX_SUCCESS) return configured;
  const int count = static_cast<int>(format & kStemChannelMask);
  return count < configured ? count : configured;
}

void IPluginAAX::AttachDirection(ChannelDirection direction, float** hostBuffers, int count,
                                 int nFrames) {
  const int all = NChannels(direction);
  if (!hostBuffers) count = 0;
  SetChannelConnections(direction, 0, count, true);
  SetChannelConnections(direction, count, all - count, false);
  if (count > 0) AttachBuffers(direction, 0, count, hostBuffers, nFrames);
}

void IPluginAAX::RenderContext(void* const* context, const ValuePair* const*, int32_t) {
  if (!context) return;
  // Whatever path set the bypass parameter, its value decides this block.
  bool bypassed = false;
  if (mBypassParameter) mBypassParameter->GetValueAsBool(&bypassed);
  SetBypassed(bypassed);
  int inputs = ChannelCount(kInputDirection);
  const int outputs = ChannelCount(kOutputDirection);
  if (DoesMidiIn()) PostMidiInput(FieldOf<AAX_IMIDINode>(context, kFieldInputMidiNode));
  AAX_IMIDINode* transportNode = FieldOf<AAX_IMIDINode>(context, kFieldTransportNode);
  mHostTransport = transportNode ? transportNode->GetTransport() : nullptr;
  const int32_t* length = FieldOf<const int32_t>(context, kFieldBufferLength);
  const int nFrames = length ? *length : 0;
  if (nFrames <= 0) return;
  if (nFrames > GetBlockSize() && SetBlockSize(nFrames)) OnReset();
  if (GetPlugType() != 1) {
    // Field 26 exists only in the contexts of components that declare a side chain.
    if (GetMaxBusCount(kInputDirection) > 1) {
      const int32_t* sideChain = FieldOf<const int32_t>(context, kFieldSideChainInput);
      if (sideChain && *sideChain > 0) ++inputs;
    }
    if (inputs > NChannels(kInputDirection)) inputs = NChannels(kInputDirection);
    AttachDirection(kInputDirection, FieldOf<float*>(context, kFieldAudioInput), inputs, nFrames);
  }
  AttachDirection(kOutputDirection, FieldOf<float*>(context, kFieldAudioOutput), outputs, nFrames);
  if (bypassed) {
    CopyInputsToOutputs(nFrames);
  } else {
    ReadTransport(mHostTransport);
    MidiMessage message;
    while (MidiFromEditor().Pop(message)) ProcessMidiMsg(message);
    ProcessAttachedBuffers(nFrames);
  }
  if (DoesMidiOut()) PostMidiOutput(FieldOf<AAX_IMIDINode>(context, kFieldOutputMidiNode));
  // The block has left the block lock: a latency it (or a reset before it) set is heard now.
  ReportLatencyToHost();
}

void IPluginAAX::ReadTransport(AAX_ITransport* transport) {
  TimeInfo info;
  if (transport) {
    transport->ReadTempo(&info.tempo);
    transport->ReadIsPlaying(&info.transportIsRunning);
    transport->ReadMeter(&info.numerator, &info.denominator);
    int64_t ticks = 0;
    transport->ReadTickPosition(&ticks);
    info.ppqPos = ticks < 0 ? 0.0 : static_cast<double>(ticks) / kTicksPerQuarterNote;
    int64_t samples = 0;
    transport->ReadSamplePosition(&samples);
    info.samplePos = static_cast<double>(samples);
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    transport->ReadLoop(&info.transportLoopEnabled, &loopStart, &loopEnd);
    info.cycleStart = static_cast<double>(loopStart) / kTicksPerQuarterNote;
    info.cycleEnd = static_cast<double>(loopEnd) / kTicksPerQuarterNote;
  }
  SetTimeInfo(info);
}

void IPluginAAX::PostMidiInput(AAX_IMIDINode* node) {
  const AAX_CMidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
  if (!stream || !stream->mBuffer) return;
  for (uint32_t i = 0; i < stream->mBufferSize; ++i) {
    const AAX_CMidiPacket& packet = stream->mBuffer[i];
    MidiMessage message;
    message.offset = static_cast<int32_t>(packet.mTimestamp);
    message.status = packet.mData[0];
    message.data1 = packet.mData[1];
    message.data2 = packet.mData[2];
    ProcessMidiMsg(message);
    MidiToEditor().Push(message);
  }
}

void IPluginAAX::PostMidiOutput(AAX_IMIDINode* node) {
  if (!node) return;
  const MidiMessage* items = mMidiOutput.GetItems();
  for (int i = mMidiOutput.GetReadPosition(); items && i < mMidiOutput.GetCount(); ++i) {
    AAX_CMidiPacket packet{};
    packet.mTimestamp = static_cast<uint32_t>(items[i].offset);
    packet.mLength = kMidiPacketLength;
    packet.mData[0] = items[i].status;
    packet.mData[1] = items[i].data1;
    packet.mData[2] = items[i].data2;
    packet.mIsImmediate = 1;
    node->PostMIDIPacket(&packet);
  }
  mMidiOutput.SetReadPosition(mMidiOutput.GetCount());
  mMidiOutput.DropConsumed();
  SysexBlock& block = SysexScratch();
  while (SysexFromEditor().Pop(block)) {
    for (int start = 0; start < block.size; start += kSysexBytesPerPacket) {
      AAX_CMidiPacket packet{};
      packet.mTimestamp = static_cast<uint32_t>(block.offset);
      const int bytes = block.size - start < kSysexBytesPerPacket ? block.size - start : kSysexBytesPerPacket;
      packet.mLength = static_cast<uint32_t>(bytes);
      std::memcpy(packet.mData, block.data + start, static_cast<size_t>(bytes));
      packet.mIsImmediate = 1;
      node->PostMIDIPacket(&packet);
    }
  }
}

}  // namespace plugfw
