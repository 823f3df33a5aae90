// Runs audio through a started plug-in block by block, as a host's audio engine does:
// automation points go into the parameter queues of the blocks they fall into, at their
// sample offsets, the controller is shown the values the processor was sent, and the
// host's idle work runs between blocks (the stand-in clock moves on by each block's
// duration and the message queue is pumped).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/audio/AudioBuffer.h"
#include "hosts/vst3/EventList.h"
#include "hosts/vst3/HostedPlugin.h"
#include "hosts/vst3/ParameterChanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace vst3host {

struct AutomationPoint {
  Steinberg::Vst::ParamID id = 0;
  int64_t frame = 0;
  double normalized = 0.0;
};

struct ParameterChange {
  Steinberg::Vst::ParamID id = 0;
  double normalized = 0.0;
};

// Called after every block with the frames done and the frames to do.
using ProgressFunction = std::function<void(int64_t done, int64_t total)>;

// A render's audio taken and handed on block by block: `read` fills the first `frames` frames
// of each channel of `block` with the input from frame `start` on; `write` takes the output
// block's first `frames` frames, which follow those written before. Each false with a
// message ends the render.
struct BlockStream {
  int channels = 0;
  int64_t frames = 0;
  std::function<bool(int64_t start, int32_t frames, AudioBuffer& block, std::string* error)> read;
  std::function<bool(int64_t start, int32_t frames, const AudioBuffer& block, std::string* error)> write;
};

// Sorts points by frame; points at the same frame keep their order.
void SortAutomation(std::vector<AutomationPoint>* points);

// Queues the points from index `next` on whose frames fall into [start, start + frames),
// at offset frame - start, in order. Returns the index of the first point after the block.
size_t ScheduleAutomation(const std::vector<AutomationPoint>& points, size_t next, int64_t start, int32_t frames,
                          ParameterChanges* changes);

// Moves the stand-in clock on with the audio rendered and lets the host's UI thread do its
// idle work.
class IdleClock {
 public:
  IdleClock(double sampleRate, HostLoop& loop) : sampleRate_(sampleRate), loop_(loop) {}
  void Advance(int64_t frames);

 private:
  double sampleRate_;
  HostLoop& loop_;
  int64_t frames_ = 0;
  uint64_t millisecondsPassed_ = 0;
};

class Renderer {
 public:
  // The plug-in must be started; buffers are sized for its settings.
  explicit Renderer(HostedPlugin& plugin);

  // Hands the changes to the plug-in in a call without audio (zero samples, no buses).
  bool Flush(const std::vector<ParameterChange>& changes, std::string* error);
  // Renders the whole input into `output` (same channels and length as the input).
  bool Render(const AudioBuffer& input, std::vector<AutomationPoint> points, AudioBuffer* output,
              const ProgressFunction& progress, std::string* error);
  // Renders the stream's frames block by block, holding no more than a block of them.
  bool Render(const BlockStream& stream, std::vector<AutomationPoint> points, const ProgressFunction& progress,
              std::string* error);
  // Renders `frames` frames of silence and drops the output.
  bool RenderSilence(int64_t frames, std::string* error);

  // Project position in frames.
  int64_t Position() const { return position_; }
  // Whether the controller is shown the values each call carried (the default). A host that
  // keeps its own copy of every value and sends it to the processor only shows it nothing.
  void SetShowsController(bool shows) { showsController_ = shows; }

 private:
  bool ProcessBlock(const AudioBuffer* input, int64_t start, int32_t frames, AudioBuffer* output, std::string* error);
  void CopyIn(const AudioBuffer* input, int64_t start, int32_t frames);
  void CopyOut(int64_t start, int32_t frames, AudioBuffer* output) const;
  void UpdateContext();
  // Shows the controller the last value each queue of the call carried, as a host
  // updates its parameter display.
  void TellController();

  HostedPlugin& plugin_;
  ProcessSettings settings_;
  int32_t channels_;
  ParameterChanges changes_;
  EventList events_;
  Steinberg::Vst::ProcessContext context_{};
  IdleClock clock_;
  int64_t position_ = 0;
  bool showsController_ = true;

  std::vector<std::vector<float>> inputs32_, outputs32_;
  std::vector<std::vector<double>> inputs64_, outputs64_;
  std::vector<float*> inputPointers32_, outputPointers32_;
  std::vector<double*> inputPointers64_, outputPointers64_;
  Steinberg::Vst::AudioBusBuffers inputBus_{}, outputBus_{};
};

}  // namespace vst3host
