// The audio side of every plug-in: channel configurations from the channel I/O string,
// one record per possible input and output channel, the host buffers attached for each
// block, the plug-in's ProcessBlock and the bypass path through a latency delay line.
// All processing inside is in doubles.
#pragma once

#include <atomic>

#include <cstdint>

#include "framework/ChannelIO.h"
#include "framework/HeapBuffer.h"
#include "framework/LatencyDelayLine.h"
#include "framework/MidiMessages.h"
#include "framework/PluginConfig.h"
#include "framework/PointerList.h"
#include "framework/TextBuffer.h"
#include "framework/TimeInfo.h"

namespace plugfw {

class IPluginProcessor {
 public:
  explicit IPluginProcessor(const PluginConfig& config);
  virtual ~IPluginProcessor();
  IPluginProcessor(const IPluginProcessor&) = delete;
  IPluginProcessor& operator=(const IPluginProcessor&) = delete;

  // Copies input i to output i for every i below both channel counts and zeroes the
  // other outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // Passes the message on to SendMidiMsg.
  virtual void ProcessMidiMsg(const MidiMessage& msg);
  virtual void ProcessSysEx(const SysexMessage& msg);
  virtual void OnReset();
  virtual void OnActivate(bool active);
  virtual bool SendMidiMsg(const MidiMessage& msg) = 0;
  // Sends every message in order; true only when every one was sent.
  virtual bool SendMidiMsgs(TypedBuffer<MidiMessage>& msgs);
  virtual bool SendSysEx(const SysexMessage& msg);
  virtual double GetGainReductionDb();
  virtual void GetBusName(ChannelDirection direction, int busIndex, int busCount,
                          TextBuffer& out);
  // Stores the latency (a negative one is refused) and restarts the bypass delay from
  // silence at that length.
  virtual void SetLatency(int samples);

  // ---- Channel configuration ----
  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  const ChannelIOConfig* GetIOConfig(int index) const { return mIOConfigs.Get(index); }
  // True when some configuration's buses add up to these channel counts (a negative
  // count is not tested).
  bool LegalIO(int nInputChannels, int nOutputChannels) const;
  // The largest bus count of the direction over all configurations; configIndexOut gets
  // the last configuration with that many buses (0 without configurations).
  int GetMaxBusCount(ChannelDirection direction, int* configIndexOut = nullptr) const;
  // -1 when the first configuration has a wildcard bus in that direction; else the
  // largest channel count of that bus over all configurations.
  int MaxChannelsForBus(ChannelDirection direction, int busIndex) const;
  // The first configuration whose buses have exactly these channel counts, in order;
  // -1 when none does.
  int FindIOConfig(const TypedBuffer<int>& inputBusChannels,
                   const TypedBuffer<int>& outputBusChannels) const;
  int CountConnectedChannels(ChannelDirection direction) const;

  // ---- Channels ----
  int NChannels(ChannelDirection direction) const { return Channels(direction).GetSize(); }
  const ChannelData* GetChannelData(ChannelDirection direction, int index) const {
    return Channels(direction).Get(index);
  }
  bool IsChannelConnected(ChannelDirection direction, int index) const;
  // The array ProcessBlock gets for the direction: one slot per channel.
  double** GetChannelPointers(ChannelDirection direction) {
    return ChannelPointers(direction).Get();
  }

  // ---- Per block (audio thread) ----
  // Resizes and zeroes every scratch buffer for nFrames. The block size changes only when
  // every buffer could be resized; otherwise everything stays as it was and the result is
  // false. Slots that pointed at a scratch buffer follow it.
  bool SetBlockSize(int nFrames);
  // Channels set unconnected point at their own scratch buffer.
  void SetChannelConnections(ChannelDirection direction, int first, int count, bool connected);
  // Each connected channel of the range takes the next host buffer: inputs are converted
  // into their scratch buffers (at most the block size of frames; the host pointer is
  // kept for longer blocks), outputs point at their scratch buffers and keep the host
  // pointer for the conversion back.
  void AttachBuffers(ChannelDirection direction, int first, int count, float** hostBuffers,
                     int nFrames);
  // Each connected channel of the range points straight at the next host buffer.
  void AttachBuffersDouble(ChannelDirection direction, int first, int count,
                           double** hostBuffers);

  // The per-block runs below never read or write past a scratch buffer: a block longer
  // than the block size is worked through in pieces of at most the block size, with slots
  // on host buffers advanced piece by piece (host buffers are used in place). A block
  // that cannot be run at all (a slot without a buffer) writes silence to the host's
  // outputs.
  // ProcessBlock, then every connected output converted into its host float buffer.
  void ProcessAttachedBuffers(int nFrames);
  void ProcessAttachedBuffersDouble(int nFrames);
  // As ProcessAttachedBuffers, adding to the host float buffers.
  void ProcessAttachedBuffersAccumulating(int nFrames);
  // The bypass path: through the delay line when the latency is not 0 and a delay line
  // exists, else input i to output i; outputs not written are zeroed. The float variant
  // then converts every connected output into its host float buffer.
  void CopyInputsToOutputs(int nFrames);
  void CopyInputsToOutputsDouble(int nFrames);

  // ---- Bypass delay ----
  // Replaces the delay line by a new one over the processor's channel counts, cleared,
  // `length` samples long. False (the old one kept) when it cannot be made.
  bool CreateLatencyDelayLine(int length);
  const LatencyDelayLine* GetLatencyDelayLine() const { return mLatencyDelayLine; }
  // Makes the bypass delay hold latencies up to maxSamples without moving its storage,
  // so SetLatency up to that may run while blocks run (the new length starts with the
  // next block). Kept for delay lines created later. Not while a block runs.
  bool ReserveLatency(int maxSamples);

  // ---- Other ----
  void ZeroScratchBuffers();
  // The channel's label: format printed with index + 1 (index when zeroBased), at most 32
  // characters.
  void SetChannelLabel(ChannelDirection direction, int index, const char* format,
                       bool zeroBased);
  const char* GetChannelLabel(ChannelDirection direction, int index) const;
  // From the third channel on: inputs unconnected, outputs connected.
  void RestrictToStereo();
  double GetSamplesPerBeat() const;
  int32_t GetPluginTypeCode() const;

  // ---- Fields ----
  int GetPlugType() const { return mPlugType; }
  bool DoesMidiIn() const { return mMidiIn; }
  bool DoesMidiOut() const { return mMidiOut; }
  bool DoesMPE() const { return mMPE; }
  int GetLatency() const { return mLatency.load(std::memory_order_acquire); }
  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetTailSize() const { return mTailSize; }
  bool GetBypassed() const { return mBypassed.load(std::memory_order_acquire); }
  // Switching bypass on restarts the bypass delay from silence, so a new bypass period
  // never replays audio from an earlier one.
  void SetBypassed(bool bypassed);
  bool GetRenderingOffline() const { return mRenderingOffline; }
  void SetRenderingOffline(bool offline) { mRenderingOffline = offline; }
  const TimeInfo& GetTimeInfo() const { return mTimeInfo; }
  void SetTimeInfo(const TimeInfo& timeInfo) { mTimeInfo = timeInfo; }

 private:
  enum class BlockWork { kProcess, kProcessAccumulating, kBypass };

  PointerList<ChannelData>& Channels(ChannelDirection direction) {
    return direction == kOutputDirection ? mOutputChannels : mInputChannels;
  }
  const PointerList<ChannelData>& Channels(ChannelDirection direction) const {
    return direction == kOutputDirection ? mOutputChannels : mInputChannels;
  }
  TypedBuffer<double*>& ChannelPointers(ChannelDirection direction) {
    return direction == kOutputDirection ? mOutputPointers : mInputPointers;
  }

  void BuildChannels(ChannelDirection direction, int count);
  bool GrowScratchBuffers(int nFrames);
  void ShrinkScratchBuffers(int nFrames);

  void RunBlock(int nFrames, bool floatHost, BlockWork work);
  int LongestPiece(int nFrames) const;
  void ConvertInputsFromHost(int offset, int nFrames);
  void ConvertOutputsToHost(int offset, int nFrames, bool accumulate);
  void AdvanceHostSlots(int nFrames);
  void BypassPiece(int nFrames);
  void SilenceHostOutputs(int nFrames, bool floatHost);

  int mPlugType;
  bool mMidiIn;
  bool mMidiOut;
  bool mMPE;
  std::atomic<int> mLatency;
  int mLatencyReserve = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mTailSize = 0;
  std::atomic<bool> mBypassed{false};
  bool mRenderingOffline = false;
  PointerList<ChannelIOConfig> mIOConfigs;
  TypedBuffer<double*> mInputPointers;
  TypedBuffer<double*> mOutputPointers;
  PointerList<ChannelData> mInputChannels;
  PointerList<ChannelData> mOutputChannels;
  LatencyDelayLine* mLatencyDelayLine = nullptr;
  TimeInfo mTimeInfo;
};

}  // namespace plugfw
