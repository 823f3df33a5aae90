// The AAX base of a plug-in class: one object is the framework plug-in, its audio side and
// the AAX effect-parameters object the host holds. It makes one AAX parameter per
// framework parameter plus the bypass, carries values, gestures and latency between the
// framework and the host, keeps the plug-in's state chunk, and renders the host's blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IMIDINode.h"
#include "framework/AAX/AAX_CIPluginParameters.h"
#include "framework/AAX/IGfxWinAAX.h"
#include "framework/IPluginAPIBase.h"
#include "framework/IPluginProcessor.h"
#include "framework/MidiOutputList.h"
#include "framework/Mutex.h"
#include "framework/PluginConfig.h"
#include "framework/PointerList.h"
#include "framework/StateChunk.h"
#include "framework/TextBuffer.h"

namespace plugfw {

class IPluginAAX : public IPluginAPIBase, public IPluginProcessor, public AAX_CIPluginParameters {
 public:
  // The creation record of the AAX deliverable; nothing in it is read.
  struct InstanceInfo {};

  static constexpr int kInitialBlockSize = 512;
  static constexpr int kMidiOutputGrowth = 512;
  static constexpr int kIdentifierLength = 32;
  static constexpr int kStateGranularity = 4096;
  // The largest state chunk taken from a host. The chunk holds the state block alone (no
  // entries of the controls chunk's codec ride in it); a state is about 1.2 KB and its text
  // is parsed only up to 256 KiB, so this leaves room for the block around it while
  // bounding what a record makes us copy.
  static constexpr int32_t kMaxChunkSize = 512 * 1024;
  static constexpr int32_t kNotificationTrackName = 0x4158746E;  // 'AXtn'
  static constexpr int64_t kTicksPerQuarterNote = 960000;

  // API kind "AAX"; every channel connected; a bypass delay of the configured latency;
  // blocks of 512 frames; room for 512 outgoing MIDI messages; the idle timer.
  IPluginAAX(const InstanceInfo& info, const PluginConfig& config);
  ~IPluginAAX() override;
  IPluginAAX(const IPluginAAX&) = delete;
  IPluginAAX& operator=(const IPluginAAX&) = delete;

  // The framework's setter by index and the AAX face's by identifier.
  using IPluginAPIBase::SetParameterValue;
  using AAX_CIPluginParameters::SetParameterValue;

  // The face the host holds.
  IACFUnknown* HostFace() { return EffectFace(); }

  // The graphics object the plug-in's make-graphics function builds in this deliverable:
  // it carries the host's view interface.
  using EditorGraphics = gfx::IGfxWinAAX;

  // ---- Framework side ----
  void NotifyHostAllParams() override;
  // Outside every lock, after a preset, program or bank load: the host is asked for the values
  // taken in the load's locked step, and the editor's queue gets them, as after a chunk.
  void NotifyHostRestoredParams(const TypedBuffer<double>& told) override;
  void GetTrackName(TextBuffer& name) override;
  bool ResizeHostView(int width, int height) override;
  // The open editor's host view interface (an IPluginAAXView_Interface*), or null.
  void* GetHostViewInterface() override;
  void BeginHostParamGesture(int paramIdx) override;
  void EndHostParamGesture(int paramIdx) override;
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override;
  // Values reach the editor's queue from the host's threads (applied values, restored
  // states) and from the GUI object on the UI thread; the pushes are serialised, so the
  // queue keeps one producer at a time.
  void QueueParamValueForUI(int paramIdx, double value, bool normalized) override;
  bool SendMidiMsg(const MidiMessage& message) override;
  // Hands the new length to the bypass delay (which reserves the longest latency, so this
  // may run on the audio thread) and keeps it for the host: its caller may hold the block
  // lock, so the host hears of it only once the call that set it has left every lock
  // (ReportLatencyToHost).
  void SetLatency(int samples) override;

  // ---- AAX face ----
  AAX_Result Uninitialize() override;
  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  AAX_Result ApplyHostParameterValue(const char* id, double normalized) override;
  AAX_Result GetChunkIdAt(int32_t index, uint32_t* chunkId) const override;
  AAX_Result GetChunkSize(uint32_t chunkId, uint32_t* size) override;
  AAX_Result GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) override;
  AAX_Result SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) override;
  AAX_Result CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) override;
  AAX_Result SetUpEffect() override;
  void RenderContext(void* const* context, const ValuePair* const* values, int32_t count) override;

  // The framework index of an AAX identifier (leading decimal number - 1); -1 or below for
  // identifiers that name no framework parameter.
  static int ParamIndexOf(const char* identifier);
  // The AAX identifier of a framework index, or null.
  const char* IdentifierOf(int paramIdx) const;
  const MidiOutputList& MidiOutput() const { return mMidiOutput; }

 protected:
  IPluginProcessor* Processor() override { return this; }

  // The values to restate are told once the idle timer's callback has left the timer
  // registry's lock (Timer::AfterCallbacks): the host's automation delegate may wait for a
  // thread that is making another instance, which takes that lock.
  void RestateHostParamValues() override;

 private:
  void AddFrameworkParameter(int paramIdx);
  void SetUpProcessorSampleRate();
  int ChannelCount(ChannelDirection direction) const;
  void AttachDirection(ChannelDirection direction, float** hostBuffers, int count, int nFrames);
  void ReadTransport(AAX_ITransport* transport);
  void PostMidiInput(AAX_IMIDINode* node);
  void PostMidiOutput(AAX_IMIDINode* node);
  void DropChunkImage();
  AAX_Result HandOverChunkImage(AAX_ChunkBlock* chunk);
  void RememberSizeTold(int32_t size);
  // The size GetChunkSize told the calling thread; for a thread told none, its last answer.
  int32_t RoomOfRecordStatingNoSize() const;
  // Reads the record's state whole and applies it when it is one; with the chunk lock held.
  AAX_Result ApplyRecordState(const AAX_ChunkBlock* chunk);
  // Outside every lock of the plug-in: the latency SetLatency kept, when there is one, is
  // reported to the host (in the block that set it, or at the end of the host's call).
  void ReportLatencyToHost();

  // What a restate handed over after the timer's callback reaches this object through: the
  // object lets go of it (waiting for a restate in progress) as it goes.
  struct IdleRelay {
    Mutex lock;
    IPluginAAX* owner = nullptr;
  };
  std::shared_ptr<IdleRelay> mIdleRelay;
  AAX_IParameter* mBypassParameter = nullptr;
  // The latency set last that the host is still to hear of; -1 when there is none.
  std::atomic<int> mLatencyToReport{-1};
  AAX_ITransport* mHostTransport = nullptr;
  PointerList<TextBuffer> mParamIdentifiers;
  MidiOutputList mMidiOutput{kInitialBlockSize, kMidiOutputGrowth};
  TextBuffer mTrackName;
  // Held by every chunk call while it reads the state, applies one or touches the image:
  // the host may make its chunk calls from any of its threads at once.
  Mutex mChunkLock;
  // The state as GetChunkSize serialised it last, kept for the GetChunk of that save;
  // handed over is set once GetChunk has written it. Guarded by mChunkLock.
  StateChunk mChunkImage;
  bool mHasChunkImage = false;
  bool mChunkImageHandedOver = false;
  // The size GetChunkSize last told each of the latest threads that asked, for a GetChunk
  // whose record states no size. Guarded by mChunkLock.
  struct ToldSize {
    DWORD thread;
    int32_t size;
  };
  static constexpr size_t kSizesTold = 16;
  std::vector<ToldSize> mSizesTold;
  Mutex mEditorQueuePushLock;
};

}  // namespace plugfw
