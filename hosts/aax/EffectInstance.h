// One instance of the module's effect driven as an AAX host drives it: created by the
// effect's create procedure on the calling (UI) thread, initialised with a host instance
// object, asked for its parameters, automated, saved and restored through its state chunk,
// and rendered block by block through the component's process procedure on an audio
// thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/aax/EffectInterfaces.h"
#include "hosts/aax/Host.h"
#include "hosts/aax/RuntimeObjects.h"
#include "hosts/state/StateValues.h"

namespace aaxhost {

// Runs work on a thread of its own, one job at a time; the caller waits for each job.
class AudioThread {
 public:
  AudioThread();
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;
  void Run(const std::function<void()>& job);

 private:
  void Loop();

  std::mutex mMutex;
  std::condition_variable mChanged;
  const std::function<void()>* mJob = nullptr;
  bool mDone = false;
  bool mStop = false;
  std::thread mThread;
};

// The render transport the host hands out through the transport node.
class HostRenderTransport final : public RenderTransport {
 public:
  Result ReadTempo(double* bpm) const override;
  Result ReadMeter(int32_t* numerator, int32_t* denominator) const override;
  Result ReadIsPlaying(bool* playing) const override;
  Result ReadTickPosition(int64_t* ticks) const override;
  Result ReadLoop(bool* on, int64_t* startTick, int64_t* endTick) const override;
  Result ReadSamplePosition(int64_t* samples) const override;

  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  bool playing = true;
  int64_t ticks = 0;
  bool loopOn = false;
  int64_t loopStart = 0;
  int64_t loopEnd = 0;
  int64_t samplePosition = 0;
  mutable std::vector<std::string> reads;  // "ReadTempo", ... in call order
};

class HostTransportNode final : public MidiNode {
 public:
  explicit HostTransportNode(RenderTransport* transport) : mTransport(transport) {}
  MidiPacketBuffer* GetBuffer() override { return nullptr; }
  Result PostPacket(const MidiPacket*) override { return 0; }
  RenderTransport* GetTransport() override {
    ++transportRequests;
    return mTransport;
  }
  int transportRequests = 0;

 private:
  RenderTransport* mTransport;
};

// What the host sees of one parameter.
struct HostParameter {
  std::string id;
  std::string name;
  int32_t type = -1;
  int32_t steps = 0;
  bool automatable = false;
  double defaultValue = 0.0;
  std::string defaultText;
};

class EffectInstance {
 public:
  // The component used: the first whose stem formats have this many channels.
  explicit EffectInstance(Host& host, int channels = 2);
  ~EffectInstance();
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  // After registration: the create procedure of kind 0 and the component of the channel
  // count. False with a message when the description lacks them.
  bool Create(std::string& error);
  // Initialize with the host instance object, then the private fields.
  Result Initialize();
  Result Uninitialize();
  // The host's last reference; the instance is gone afterwards.
  void Release();

  EffectFace& Face() { return *mFace; }
  // The create procedure of the effect's GUI (kind 1), or null.
  CreateProcedureFn GuiProcedure() const { return mCreateGui; }
  HostInstance& Instance() { return *mHostInstance; }
  HostAutomationDelegate& Automation() { return *mHostInstance->automation; }
  HostRenderTransport& Transport() { return mTransport; }
  HostTransportNode& TransportNode() { return mTransportNode; }
  int Channels() const { return mChannels; }
  // The rate the host processes at (48 kHz unless set), before Create.
  void SetSampleRate(float hz) { mSampleRate = hz; }
  float SampleRate() const { return mSampleRate; }
  int32_t DeclaredLatency() const { return mDeclaredLatency; }
  // The latest latency the effect reported through the controller (declared until then).
  int32_t ReportedLatency() const;
  const std::vector<void*>& Context() { return mContext; }
  void SetContextField(uint32_t field, void* value) { mContext[field] = value; }

  std::vector<HostParameter> Parameters();
  // The identifier of a parameter given by name or identifier, or "".
  std::string FindParameter(const std::string& nameOrId);
  std::string ValueText(const std::string& id, double normalized);
  // Applies the value changes the effect asked for, as a host does; the number applied.
  int ApplyRequests();
  // A host-side automation write: the host applies the value (position 29).
  Result Automate(const std::string& id, double normalized);

  // One block of n frames through the process procedure, on the audio thread; packets are
  // posted before it and delivered to field 25 in order.
  void RenderBlock(float* const* inputs, float* const* outputs, int32_t frames);
  // Renders a whole buffer of interleaved-free channels in blocks.
  void Render(const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
              int blockSize, const std::function<void(int64_t frame)>& beforeBlock = {});
  // Renders `total` frames in blocks, holding one block: before each, beforeBlock is called
  // with its first frame and `read` fills its input (one channel per channel of the
  // effect); after it, `write` takes its output. False once `read` or `write` answers false.
  using BlockInput = std::function<bool(int64_t start, int32_t frames, float* const* inputs)>;
  using BlockOutput = std::function<bool(int64_t start, int32_t frames, const float* const* outputs)>;
  bool RenderBlocks(int64_t total, int blockSize, const BlockInput& read, const BlockOutput& write,
                    const std::function<void(int64_t frame)>& beforeBlock = {});
  int RenderCount() const { return mRenders; }
  // Forgets the host's records of the calls made so far, of the transport's reads and of the
  // packets delivered (each block adds some), for a render of any length; the counts the
  // script rules go by stay.
  void ForgetRecords();

  // The plug-in state chunk: size then data, with guard bytes checked.
  Result SaveChunk(std::vector<uint8_t>& data, std::string& error);
  Result LoadChunk(const std::vector<uint8_t>& data);
  Result CompareChunk(const std::vector<uint8_t>& data, bool& equal, uint32_t chunkId = 0);
  // Values the effect does not take from automation reach it as a restored project's do:
  // its chunk is saved, the values (by parameter name, plain) are rewritten there, and the
  // chunk is loaded back. False with a message, the effect's state as it was, on failure.
  bool SetThroughState(const std::vector<hoststate::StateValue>& values, std::string& error);
  uint32_t ChunkId();
  int LastRequestsApplied() const { return mLastRequestsApplied; }

 private:
  void RunMessageLoop();

  Host& mHost;
  int mChannels;
  EffectFace* mFace = nullptr;
  HostInstance* mHostInstance = nullptr;
  CreateProcedureFn mCreate = nullptr;
  CreateProcedureFn mCreateGui = nullptr;
  ProcessProcedureFn mProcess = nullptr;
  uint32_t mStemFormat = 0;
  int32_t mDeclaredLatency = 0;
  bool mInitialized = false;
  int mRenders = 0;
  int mLastRequestsApplied = 0;
  AudioThread mAudio;
  HostRenderTransport mTransport;
  HostTransportNode mTransportNode{&mTransport};
  std::vector<void*> mContext;
  uint8_t mPrivateData[8] = {};
  uint8_t mPlaceholders[kRenderFieldCount][4] = {};
  int64_t mStateNumber = 0;
  size_t mPacketsDelivered = 0;
  int32_t mFrames = 0;
  float mSampleRate = 48000.0f;
};

}  // namespace aaxhost
