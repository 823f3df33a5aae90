// The per-block path: transport, parameter changes, host buffers, render or bypass.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/Mutex.h"
#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kInitialBlockSize = 512;
constexpr HostId kHostCakewalk = 5;
constexpr HostId kHostAudacity = 39;
constexpr int kMidiChannels = 16;
constexpr int kPitchBendCentre = 8192;
constexpr int kPitchBendMax = 16383;
constexpr uint32 kProjectTimeSamplesValid = 1u << 9;

// Depth of process calls on the calling thread.
thread_local int tBlocks = 0;

uint8_t MidiDataByte(double normalized) {
  const double clamped = std::min(std::max(normalized, 0.0), 1.0);
  return static_cast<uint8_t>(static_cast<int>(clamped * 127.0));
}

// The MIDI message a controller parameter point stands for.
MidiMessage MidiMessageForParam(int channel, int kind, int offset, double value) {
  MidiMessage message;
  message.offset = offset;
  if (kind == IPluginVST3ControllerBase::kMidiChannelAftertouch) {
    message.status = static_cast<uint8_t>(0xD0 + channel);
    message.data1 = MidiDataByte(value);
  } else if (kind == IPluginVST3ControllerBase::kMidiPitchBend) {
    const double clamped = std::min(std::max(value, 0.0), 1.0);
    int bend = kPitchBendCentre + static_cast<int>((2.0 * clamped - 1.0) * kPitchBendCentre);
    bend = std::min(std::max(bend, 0), kPitchBendMax);
    message.status = static_cast<uint8_t>(0xE0 + channel);
    message.data1 = static_cast<uint8_t>(bend & 0x7F);
    message.data2 = static_cast<uint8_t>((bend >> 7) & 0x7F);
  } else {
    message.status = static_cast<uint8_t>(0xB0 + channel);
    message.data1 = static_cast<uint8_t>(kind);
    message.data2 = MidiDataByte(value);
  }
  return message;
}

// The buses of a host's block: counts not negative, and every bus with channels gives its
// channel array (the legal zero-sample call carries parameter changes only, without audio).
bool BusesHaveBuffers(const AudioBusBuffers* buses, int32 count, bool doublePrecision) {
  if (count < 0) return false;
  if (count > 0 && !buses) return false;
  for (int32 j = 0; j < count; ++j) {
    if (buses[j].numChannels < 0) return false;
    const bool hasBuffers = doublePrecision ? buses[j].channelBuffers64 != nullptr
                                            : buses[j].channelBuffers32 != nullptr;
    if (buses[j].numChannels > 0 && !hasBuffers) return false;
  }
  return true;
}

}  // namespace

bool IPluginVST3ProcessorBase::InsideBlock() { return tBlocks > 0; }

IPluginVST3ProcessorBase::BlockScope::BlockScope() { ++tBlocks; }

IPluginVST3ProcessorBase::BlockScope::~BlockScope() { --tBlocks; }

bool IPluginVST3ProcessorBase::IsProcessable(const ProcessData& data, bool doublePrecision) {
  if (data.numSamples < 0) return false;
  if (data.numSamples == 0) return true;
  // Samples of another size than the set-up's would be read and written as the wrong type.
  if (data.symbolicSampleSize != (doublePrecision ? kSample64 : kSample32)) return false;
  return BusesHaveBuffers(data.inputs, data.numInputs, doublePrecision) &&
         BusesHaveBuffers(data.outputs, data.numOutputs, doublePrecision);
}

IPluginVST3ProcessorBase::IPluginVST3ProcessorBase(const PluginConfig& config,
                                                   IPluginAPIBase* plugin)
    : IPluginProcessor(config), mPlugin(plugin) {
  std::memset(&mProcessContext, 0, sizeof(mProcessContext));
  SetChannelConnections(kInputDirection, 0, NChannels(kInputDirection), true);
  SetChannelConnections(kOutputDirection, 0, NChannels(kOutputDirection), true);
  if (NChannels(kInputDirection) > 0) CreateLatencyDelayLine(GetLatency());
  SetBlockSize(kInitialBlockSize);
}

IPluginVST3ProcessorBase::~IPluginVST3ProcessorBase() = default;

// ---- Transport ----

void IPluginVST3ProcessorBase::ReadProcessContext(const ProcessContext* context) {
  if (context) mProcessContext = *context;
  const ProcessContext& kept = mProcessContext;
  TimeInfo info;
  info.tempo = kept.tempo;
  info.samplePos = (kept.state & kProjectTimeSamplesValid) != 0
                       ? static_cast<double>(kept.projectTimeSamples)
                       : -1.0;
  info.ppqPos = kept.projectTimeMusic;
  info.lastBarPos = kept.barPositionMusic;
  info.cycleStart = kept.cycleStartMusic;
  info.cycleEnd = kept.cycleEndMusic;
  info.numerator = kept.timeSigNumerator;
  info.denominator = kept.timeSigDenominator;
  info.transportIsRunning = (kept.state & ProcessContext::kPlaying) != 0;
  info.transportLoopEnabled = (kept.state & ProcessContext::kCycleActive) != 0;
  SetTimeInfo(info);
}

// ---- Parameter changes ----

// The block's values land in one step under the parameter lock: a restore on another thread
// comes wholly before or wholly after them.
void IPluginVST3ProcessorBase::ApplyParamChanges(ProcessData& data,
                                                 RingQueue<MidiMessage>& midiToEditor) {
  IParameterChanges* changes = data.inputParameterChanges;
  if (!changes) return;
  MutexLock lock(mPlugin->ParamLock());
  const int32 queueCount = changes->getParameterCount();
  for (int32 q = 0; q < queueCount; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const ParamID id = queue->getParameterId();
    const int32 pointCount = queue->getPointCount();
    for (int32 p = 0; p < pointCount; ++p) {
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(p, offset, value) != kResultOk) continue;
      if (!std::isfinite(value)) continue;
      ApplyParamPoint(id, offset, value, midiToEditor);
    }
  }
}

void IPluginVST3ProcessorBase::ApplyParamPoint(ParamID id, int offset, double value,
                                               RingQueue<MidiMessage>& midiToEditor) {
  if (id == IPluginVST3ControllerBase::kBypassParamId) {
    SetBypassed(value > 0.5);
    return;
  }
  if (id < IPluginVST3ControllerBase::kBypassParamId) {
    const int paramIdx = static_cast<int>(id);
    if (!mPlugin->GetParam(paramIdx)) return;
    // A change the plug-in does not take leaves the parameter at the value it holds.
    if (!mPlugin->TakesHostParamChange(paramIdx)) {
      mPlugin->RefuseHostParamValue(paramIdx, value);
      return;
    }
    // The value in effect sent back (a host that keeps floats sends every value again in
    // every block) changes nothing; a host's edit set on the controller first, even when
    // it comes back here as a float, reaches the sound here.
    mPlugin->TakeHostParamValue(paramIdx, value, offset);
    return;
  }
  if (id < IPluginVST3ControllerBase::kMidiParamIdBase) return;
  const ParamID index = id - IPluginVST3ControllerBase::kMidiParamIdBase;
  const ParamID channel = index / IPluginVST3ControllerBase::kMidiParamsPerChannel;
  if (channel >= static_cast<ParamID>(kMidiChannels)) return;
  const int kind = static_cast<int>(index % IPluginVST3ControllerBase::kMidiParamsPerChannel);
  const MidiMessage message =
      MidiMessageForParam(static_cast<int>(channel), kind, offset, value);
  midiToEditor.Push(message);
  ProcessMidiMsg(message);
}

// ---- Buffers ----

void IPluginVST3ProcessorBase::RenderBuses(ProcessData& data, const ProcessSetup& setup,
                                           BusList& inputBuses, BusList& outputBuses,
                                           HostId hostId) {
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return;
  if (data.symbolicSampleSize != setup.symbolicSampleSize) return;
  const bool doublePrecision = setup.symbolicSampleSize == kSample64;
  const bool allConnected = hostId == kHostCakewalk || hostId == kHostAudacity;

  SetChannelConnections(kInputDirection, 0, NChannels(kInputDirection), false);
  SetChannelConnections(kOutputDirection, 0, NChannels(kOutputDirection), false);
  ConnectBuses(kInputDirection, data.inputs, data.numInputs, inputBuses, doublePrecision,
               allConnected);
  ConnectBuses(kOutputDirection, data.outputs, data.numOutputs, outputBuses, doublePrecision,
               allConnected);

  const int frames = data.numSamples;
  if (frames <= 0) return;
  if (GetBypassed()) {
    if (doublePrecision) {
      CopyInputsToOutputsDouble(frames);
    } else {
      CopyInputsToOutputs(frames);
    }
  } else if (doublePrecision) {
    ProcessAttachedBuffersDouble(frames);
  } else {
    ProcessAttachedBuffers(frames);
  }
}

// Channels of a host bus are connected when the object's bus of that index is active
// (every bus for hosts that do not activate buses) and the host gave buffers for it.
void IPluginVST3ProcessorBase::ConnectBuses(ChannelDirection direction, AudioBusBuffers* buses,
                                            int count, BusList& ownBuses, bool doublePrecision,
                                            bool allConnected) {
  if (!buses) return;
  const int channelCount = NChannels(direction);
  int first = 0;
  for (int j = 0; j < count && first < channelCount; ++j) {
    const AudioBusBuffers& bus = buses[j];
    const int channels = std::max(bus.numChannels, 0);
    const bool hasBuffers =
        doublePrecision ? bus.channelBuffers64 != nullptr : bus.channelBuffers32 != nullptr;
    const bool active =
        allConnected || (j < static_cast<int>(ownBuses.size()) && ownBuses[j]->isActive());
    const bool connected = active && hasBuffers;
    SetChannelConnections(direction, first, channels, connected);
    if (connected) {
      if (doublePrecision) {
        AttachBuffersDouble(direction, first, channels, bus.channelBuffers64);
      } else {
        // Zero frames: the block run converts the inputs piece by piece.
        AttachBuffers(direction, first, channels, bus.channelBuffers32, 0);
      }
      if (direction == kInputDirection) SilenceMissingInputs(first, bus, doublePrecision);
    }
    first += std::min(channels, channelCount);
  }
}

// Input channels the host gave no buffer for read silence from their scratch buffers.
void IPluginVST3ProcessorBase::SilenceMissingInputs(int first, const AudioBusBuffers& bus,
                                                    bool doublePrecision) {
  double** slots = GetChannelPointers(kInputDirection);
  const int end = std::min(first + std::max(bus.numChannels, 0), NChannels(kInputDirection));
  for (int i = first; i < end; ++i) {
    const bool given = doublePrecision ? bus.channelBuffers64[i - first] != nullptr
                                       : bus.channelBuffers32[i - first] != nullptr;
    if (given || !slots[i]) continue;
    std::memset(slots[i], 0, static_cast<size_t>(GetBlockSize()) * sizeof(double));
  }
}

// ---- The block ----

tresult PLUGIN_API IPluginVST3::process(ProcessData& data) try {
  VST3HostLoop::MarkAudioThread();
  const BlockScope block;
  // A call that cannot be processed changes nothing: no transport, no parameter, no audio.
  if (!mProcessingSetUp.load(std::memory_order_acquire)) return kNotInitialized;
  if (!IsProcessable(data, processSetup.symbolicSampleSize == kSample64)) return kInvalidArgument;
  ReadProcessContext(data.processContext);
  SetRenderingOffline(processSetup.processMode == kOffline);
  ApplyParamChanges(data, MidiToEditor());
  if (DoesMidiIn()) ReadInputEvents(data.inputEvents, MidiFromEditor(), MidiToEditor());
  RenderBuses(data, processSetup, audioInputs, audioOutputs, GetHostId());
  if (DoesMidiOut()) {
    WriteOutputEvents(SysexFromEditor(), SysexScratch(), data.outputEvents, data.numSamples);
  }
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

}  // namespace plugfw
