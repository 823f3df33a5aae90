/*
 * Feeds audio, parameter changes and timing to the plug-in one block at a time. Both Render
 * overloads end in the stream version, which reads a block, queues its automation in changes_,
 * calls ProcessBlock and writes the result. ProcessBlock copies between the caller's double
 * samples and the buffers the plug-in sees, then moves position_ and the idle clock on. Those two
 * carry over from one render to the next, while changes_ must be cleared before each block so that
 * no point is sent twice.
 */
#include "hosts/vst3/Renderer.h"

#include <algorithm>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr double kTempo = 120.0;
}  // namespace

// The stable sort matters when one parameter has two points at the same frame: the later one in
// the list is queued last, and that is the value the controller is shown.
void SortAutomation(std::vector<AutomationPoint>* points) {
  std::stable_sort(points->begin(), points->end(),
                   [](const AutomationPoint& a, const AutomationPoint& b) { return a.frame < b.frame; });
}

// The points must be sorted, since the scan stops at the first one past the block. Points before
// `start` are skipped without being queued. For start 512 and 256 frames, a point at frame 600
// gets offset 88, and one at 768 waits for the next block.
size_t ScheduleAutomation(const std::vector<AutomationPoint>& points, size_t next, int64_t start, int32_t frames,
                          ParameterChanges* changes) {
  while (next < points.size() && points[next].frame < start) ++next;
  for (; next < points.size() && points[next].frame < start + frames; ++next) {
    const AutomationPoint& p = points[next];
    int32 index = 0;
    changes->QueueFor(p.id)->addPoint(static_cast<int32>(p.frame - start), p.normalized, index);
  }
  return next;
}

void IdleClock::Advance(int64_t frames) {
  frames_ += frames;
  // The target comes from the total frame count, so the fractions cut off do not add up to drift.
  // At 48000 Hz, blocks of 512 frames give targets of 10, 21 and 32 ms, hence steps of 10, 11 and
  // 11.
  const uint64_t target = static_cast<uint64_t>(static_cast<double>(frames_) * 1000.0 / sampleRate_);
  // The comparison keeps the unsigned subtraction from wrapping round. A block too short to reach
  // a new millisecond still calls the loop, with 0.
  loop_.Advance(target > millisecondsPassed_ ? target - millisecondsPassed_ : 0);
  millisecondsPassed_ = std::max(millisecondsPassed_, target);
}

// clock_ is built from settings_, which works because settings_ is declared before it in the
// class.
Renderer::Renderer(HostedPlugin& plugin)
    : plugin_(plugin), settings_(plugin.Settings()), channels_(plugin.Channels()), clock_(settings_.sampleRate, plugin.Loop()) {
  const size_t n = static_cast<size_t>(std::max<int32>(settings_.maxBlockSize, 1));
  const size_t c = static_cast<size_t>(std::max<int32>(channels_, 0));
  // Buffers exist for the chosen sample size only. The 32-bit and 64-bit channel pointers of a bus
  // share a union, so setting both would overwrite one with the other.
  if (settings_.doublePrecision) {
    inputs64_.assign(c, std::vector<double>(n));
    outputs64_.assign(c, std::vector<double>(n));
    for (size_t i = 0; i < c; ++i) {
      inputPointers64_.push_back(inputs64_[i].data());
      outputPointers64_.push_back(outputs64_[i].data());
    }
    // Taken after the loop, because push_back may move the pointer array. The buses keep these raw
    // pointers, so the sample and pointer vectors must not be resized later.
    inputBus_.channelBuffers64 = inputPointers64_.data();
    outputBus_.channelBuffers64 = outputPointers64_.data();
  } else {
    inputs32_.assign(c, std::vector<float>(n));
    outputs32_.assign(c, std::vector<float>(n));
    for (size_t i = 0; i < c; ++i) {
      inputPointers32_.push_back(inputs32_[i].data());
      outputPointers32_.push_back(outputs32_[i].data());
    }
    inputBus_.channelBuffers32 = inputPointers32_.data();
    outputBus_.channelBuffers32 = outputPointers32_.data();
  }
  inputBus_.numChannels = channels_;
  outputBus_.numChannels = channels_;
  context_.sampleRate = settings_.sampleRate;
  context_.tempo = kTempo;
  context_.timeSigNumerator = 4;
  context_.timeSigDenominator = 4;
}

void Renderer::UpdateContext() {
  context_.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                   ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
  context_.projectTimeSamples = position_;
  // Musical time counts quarter notes: at 48000 Hz, frame 144000 is 3 seconds, which at 120 beats
  // per minute is 6.0.
  context_.projectTimeMusic = static_cast<double>(position_) / settings_.sampleRate * kTempo / 60.0;
  // Start of the current bar in 4/4: 6.0 / 4 is cut to 1, giving 4.0. Cutting equals rounding down
  // here because the position is not negative.
  context_.barPositionMusic = static_cast<double>(static_cast<int64>(context_.projectTimeMusic / 4.0)) * 4.0;
}

// Neither position_ nor the clock moves, as no audio passes. Every change goes in at offset 0; if
// an id occurs twice, both points are queued and the later one counts as last.
bool Renderer::Flush(const std::vector<ParameterChange>& changes, std::string* error) {
  changes_.Clear();
  for (const ParameterChange& change : changes) {
    int32 index = 0;
    changes_.QueueFor(change.id)->addPoint(0, change.normalized, index);
  }
  ProcessData data;
  data.processMode = settings_.processMode;
  data.symbolicSampleSize = settings_.doublePrecision ? kSample64 : kSample32;
  data.numSamples = 0;
  data.inputParameterChanges = &changes_;
  data.inputEvents = &events_;
  UpdateContext();
  data.processContext = &context_;
  tresult result = plugin_.Process(data);
  // The controller is told before changes_ is cleared, because its values are read from those
  // queues.
  if (result == kResultOk) TellController();
  changes_.Clear();
  if (result != kResultOk) {
    *error = "the plug-in failed to take the parameter changes";
    return false;
  }
  return true;
}

void Renderer::TellController() {
  if (!showsController_) return;
  for (int32 q = 0; q < changes_.getParameterCount(); ++q) {
    IParamValueQueue* queue = changes_.getParameterData(q);
    int32 offset = 0;
    ParamValue value = 0.0;
    // The queue is in time order, so its last point is the value in force at the end of the block.
    // A queue whose point cannot be read is skipped.
    if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk) continue;
    plugin_.Controller()->setParamNormalized(queue->getParameterId(), value);
  }
}

// Without input the buffers are filled with zeros, since they still hold the previous block.
// `frames` must not exceed the block size they were made for.
void Renderer::CopyIn(const AudioBuffer* input, int64_t start, int32_t frames) {
  for (int32 c = 0; c < channels_; ++c) {
    const double* source = input ? input->channels[c].data() + start : nullptr;
    if (settings_.doublePrecision) {
      if (source)
        std::copy(source, source + frames, inputs64_[c].begin());
      else
        std::fill(inputs64_[c].begin(), inputs64_[c].begin() + frames, 0.0);
    } else {
      for (int32 i = 0; i < frames; ++i) inputs32_[c][i] = source ? static_cast<float>(source[i]) : 0.0f;
    }
  }
}

void Renderer::CopyOut(int64_t start, int32_t frames, AudioBuffer* output) const {
  for (int32 c = 0; c < channels_; ++c) {
    double* target = output->channels[c].data() + start;
    if (settings_.doublePrecision) {
      std::copy(outputs64_[c].begin(), outputs64_[c].begin() + frames, target);
    } else {
      for (int32 i = 0; i < frames; ++i) target[i] = outputs32_[c][i];
    }
  }
}

// `start` indexes the caller's buffers and is unrelated to position_, the project position. A
// failed call leaves position_ and the clock where they were.
bool Renderer::ProcessBlock(const AudioBuffer* input, int64_t start, int32_t frames, AudioBuffer* output,
                            std::string* error) {
  CopyIn(input, start, frames);
  ProcessData data;
  data.processMode = settings_.processMode;
  data.symbolicSampleSize = settings_.doublePrecision ? kSample64 : kSample32;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inputBus_;
  data.outputs = &outputBus_;
  data.inputParameterChanges = &changes_;
  data.inputEvents = &events_;
  // Done before position_ moves on, so the plug-in is given the position of the block's first
  // frame.
  UpdateContext();
  data.processContext = &context_;
  if (plugin_.Process(data) != kResultOk) {
    *error = "the plug-in failed to process the block at frame " + std::to_string(position_);
    return false;
  }
  TellController();
  if (output) CopyOut(start, frames, output);
  position_ += frames;
  clock_.Advance(frames);
  return true;
}

// `output` is replaced before anything is read, so it must not be the input buffer. If the channel
// counts differ it gets no channels, and the stream overload reports the mismatch.
bool Renderer::Render(const AudioBuffer& input, std::vector<AutomationPoint> points, AudioBuffer* output,
                      const ProgressFunction& progress, std::string* error) {
  *output = AudioBuffer(input.ChannelCount() == channels_ ? channels_ : 0, input.Frames(), settings_.sampleRate);
  BlockStream stream;
  stream.channels = input.ChannelCount();
  stream.frames = input.Frames();
  // Capturing by reference is enough, as the stream is used only during the call below.
  stream.read = [&input](int64_t start, int32_t frames, AudioBuffer& block, std::string*) {
    for (size_t c = 0; c < block.channels.size(); ++c) {
      std::copy_n(input.channels[c].begin() + start, frames, block.channels[c].begin());
    }
    return true;
  };
  stream.write = [output](int64_t start, int32_t frames, const AudioBuffer& block, std::string*) {
    for (size_t c = 0; c < block.channels.size(); ++c) {
      std::copy_n(block.channels[c].begin(), frames, output->channels[c].begin() + start);
    }
    return true;
  };
  return Render(stream, std::move(points), progress, error);
}

bool Renderer::Render(const BlockStream& stream, std::vector<AutomationPoint> points, const ProgressFunction& progress,
                      std::string* error) {
  if (stream.channels != channels_) {
    *error = "the audio has " + std::to_string(stream.channels) + " channels; the plug-in was set up for " +
             std::to_string(channels_);
    return false;
  }
  // Sorting lets `next` run forward through the points once for the whole render.
  SortAutomation(&points);
  const int64_t total = stream.frames;
  const int64_t blockFrames = std::max<int32>(settings_.maxBlockSize, 1);
  AudioBuffer input(channels_, blockFrames, settings_.sampleRate);
  AudioBuffer output(channels_, blockFrames, settings_.sampleRate);
  size_t next = 0;
  for (int64_t start = 0; start < total;) {
    // The last block may be shorter: 1000 frames with a maximum of 512 run as 512 and 488.
    const int32 frames = static_cast<int32>(std::min<int64_t>(settings_.maxBlockSize, total - start));
    changes_.Clear();
    // Automation frames count from the start of this stream, even when position_ is already past
    // zero from an earlier render.
    next = ScheduleAutomation(points, next, start, frames, &changes_);
    // The three steps run in this order and stop at the first failure; blocks written earlier stay
    // written. Processing starts at 0 because `input` and `output` hold just the current block.
    if (!stream.read(start, frames, input, error) || !ProcessBlock(&input, 0, frames, &output, error) ||
        !stream.write(start, frames, output, error)) {
      return false;
    }
    start += frames;
    if (progress) progress(start, total);
  }
  changes_.Clear();
  return true;
}

bool Renderer::RenderSilence(int64_t frames, std::string* error) {
  // A render that failed can leave its last block's points queued; they must not reach the plug-in
  // with the silence.
  changes_.Clear();
  for (int64_t done = 0; done < frames;) {
    const int32 n = static_cast<int32>(std::min<int64_t>(settings_.maxBlockSize, frames - done));
    // A null input gives zeros and a null output skips the copy, but position_ and the clock still
    // advance.
    if (!ProcessBlock(nullptr, 0, n, nullptr, error)) return false;
    done += n;
  }
  return true;
}

}  // namespace vst3host
