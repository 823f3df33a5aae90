// The audio side of the VST3 plug-in object: buses from the channel configurations,
// the host's transport and parameter changes, the host buffers attached around each
// block, and MIDI in and out.
#pragma once

#include "framework/IPluginAPIBase.h"
#include "framework/IPluginProcessor.h"
#include "framework/MidiOutputList.h"
#include "framework/RingQueue.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "vst3sdk_extras/SingleComponentEffect.h"

namespace plugfw {

class IPluginVST3ProcessorBase : public IPluginProcessor {
 public:
  static constexpr int kMidiListCapacity = 512;
  static constexpr int kMidiListGrowthStep = 512;

  // Every channel connected, the bypass delay at the configured latency, block size 512.
  IPluginVST3ProcessorBase(const PluginConfig& config, IPluginAPIBase* plugin);
  ~IPluginVST3ProcessorBase() override;

  // Queues the message in time order for the end of the block; true even when the list
  // could not take it.
  bool SendMidiMsg(const MidiMessage& message) override;

  // ---- Buses ----
  void CreateBuses(Steinberg::Vst::SingleComponentEffect& effect);
  // Marks every channel not connected, then rebuilds the audio buses for a matching
  // configuration (hosts 28 and 50 keep theirs). False when no configuration matches.
  bool ApplyBusArrangements(Steinberg::Vst::SingleComponentEffect& effect, HostId hostId,
                            const Steinberg::Vst::SpeakerArrangement* inputs, int numInputs,
                            const Steinberg::Vst::SpeakerArrangement* outputs, int numOutputs);
  // The first configuration whose buses have the speaker counts of the arrangements; -1.
  int FindIOConfigForArrangements(const Steinberg::Vst::SpeakerArrangement* inputs, int numInputs,
                                  const Steinberg::Vst::SpeakerArrangement* outputs,
                                  int numOutputs) const;
  static Steinberg::Vst::SpeakerArrangement SpeakerArrangementForBus(
      ChannelDirection direction, int busIndex, const ChannelIOConfig& config);
  static Steinberg::Vst::SpeakerArrangement SpeakerArrangementForChannels(int channels);

  // ---- Per block (audio thread) ----
  // Whether the calling thread is inside a host's process call (a BlockScope lives).
  static bool InsideBlock();
  // Marks the calling thread as inside a process call for its life.
  class BlockScope {
   public:
    BlockScope();
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
  };
  // A block the wrapper can take: no negative sample count and, with samples to process,
  // the set-up's sample size (64-bit when `doublePrecision`), no negative bus count and a
  // channel array of that size for every bus with channels. A zero-sample block carries
  // parameter changes only and needs neither buffers nor a sample size.
  static bool IsProcessable(const Steinberg::Vst::ProcessData& data, bool doublePrecision);
  // Keeps the host's context when given and fills the time information from the kept one.
  void ReadProcessContext(const Steinberg::Vst::ProcessContext* context);
  void ApplyParamChanges(Steinberg::Vst::ProcessData& data, RingQueue<MidiMessage>& midiToEditor);
  // Connects and attaches the host's buses, then renders or bypasses the block in pieces
  // of at most the block size. Nothing happens for a sample size other than the set-up's.
  void RenderBuses(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::ProcessSetup& setup,
                   Steinberg::Vst::BusList& inputBuses, Steinberg::Vst::BusList& outputBuses,
                   HostId hostId);

  // ---- MIDI ----
  void ReadInputEvents(Steinberg::Vst::IEventList* events, RingQueue<MidiMessage>& midiFromEditor,
                       RingQueue<MidiMessage>& midiToEditor);
  void WriteOutputEvents(RingQueue<SysexBlock>& sysexFromEditor, SysexBlock& scratch,
                         Steinberg::Vst::IEventList* events, int blockLength);
  // Drops what was sent and makes room for a block of messages in one step; the list then
  // grows by a block's worth. False (room unchanged) when the memory cannot be had.
  bool PrepareMidiOutput(int maxBlockSize);
  const MidiOutputList& GetMidiOutput() const { return mMidiOutput; }

 protected:
  const Steinberg::Vst::ProcessContext& GetProcessContext() const { return mProcessContext; }

 private:
  void ApplyParamPoint(Steinberg::Vst::ParamID id, int offset, double value,
                       RingQueue<MidiMessage>& midiToEditor);
  void ConnectBuses(ChannelDirection direction, Steinberg::Vst::AudioBusBuffers* buses,
                    int count, Steinberg::Vst::BusList& ownBuses, bool doublePrecision,
                    bool allConnected);
  void SilenceMissingInputs(int first, const Steinberg::Vst::AudioBusBuffers& bus,
                            bool doublePrecision);
  void AddAudioBuses(Steinberg::Vst::SingleComponentEffect& effect, ChannelDirection direction,
                     const Steinberg::Vst::SpeakerArrangement* arrangements, int count);

  IPluginAPIBase* mPlugin;
  Steinberg::Vst::ProcessContext mProcessContext;
  MidiOutputList mMidiOutput{kMidiListCapacity, kMidiListGrowthStep};
};

}  // namespace plugfw
