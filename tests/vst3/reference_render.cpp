/*
 * Renders a synthetic stereo signal through a plug-in's audio effect class at a fixed list of
 * settings, then stores, reloads and compares the results. RenderAll finds the class once;
 * RenderSetting makes a new component per setting and takes it through initialize, bus set-up,
 * activation, block-wise processing and shutdown, filling one Render. Write and Read carry the
 * renders through a binary file, and LargestDifference compares two sets sample by sample. The
 * input depends only on channel, frame and sample rate, so separate runs can be compared.
 */
#include "reference_render.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace reference_render {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int kChannels = 2;
constexpr int kFrames = 6000;
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Setting {
  const char* name;
  double sampleRate;
  int blockSize;
  // Normalised values by parameter title; the rest keep their defaults.
  std::vector<std::pair<const char*, double>> values;
};

const std::vector<Setting>& Settings() {
  // No block size divides the 6000 frames: 512 gives 11 full blocks and one of 368, 333 gives 18
  // and one of 6, so each setting ends on a short block. The titles must match the effect's own
  // exactly, since an unknown one fails the whole run.
  static const std::vector<Setting> settings = {
      {"defaults at 44100 Hz", 44100.0, 512, {}},
      {"NP slope 90 centre 0.3 at 48000 Hz", 48000.0, 256,
       {{"Filter Mode", 0.5}, {"Slope", 0.9}, {"Center Frequency", 0.3}}},
      {"ZD slope 10 gain +12 dB at 96000 Hz", 96000.0, 333,
       {{"Filter Mode", 1.0}, {"Slope", 0.1}, {"Gain", 0.75}}},
      {"LP slope 75 mix 50 at 44100 Hz", 44100.0, 1024,
       {{"Filter Mode", 0.0}, {"Slope", 0.75}, {"Mix", 0.5}}},
  };
  return settings;
}

// A sum of tones and a little deterministic noise, different per channel.
double TestSignal(int channel, int frame, double sampleRate) {
  const double t = frame / sampleRate;
  // Unsigned arithmetic wraps modulo 2^32, so the noise has the same bits on each platform.
  // Channel and frame together make the seed: frame 5 uses 10 and 11.
  uint32_t state = static_cast<uint32_t>(frame * 2 + channel) * 2654435761u;
  state ^= state >> 13;
  state *= 0x5bd1e995u;
  // The top 24 bits divided by 2^24 lie in [0, 1), so the noise stays in [-0.05, 0.05) and the
  // whole signal within 0.55.
  const double noise = ((state >> 8) / 16777216.0 - 0.5) * 0.1;
  return 0.3 * std::sin(kTwoPi * (110.0 + 40.0 * channel) * t) +
         0.2 * std::sin(kTwoPi * 3000.0 * t) + noise;
}

// One value per parameter at offset 0 of the first block.
class ValueQueue : public IParamValueQueue {
 public:
  ValueQueue(ParamID id, double value) : id_(id), value_(value) {}
  ParamID PLUGIN_API getParameterId() override { return id_; }
  int32 PLUGIN_API getPointCount() override { return 1; }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
    if (index != 0) return kResultFalse;
    offset = 0;
    value = value_;
    return kResultTrue;
  }
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  // No count is kept: the unique_ptr in Changes owns the queue, so a release by the effect must
  // not delete it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

 private:
  ParamID id_;
  double value_;
};

class Changes : public IParameterChanges {
 public:
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
    return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)].get()
                                                     : nullptr;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  std::vector<std::unique_ptr<ValueQueue>> queues;
};

// Narrows the UTF-16 title character by character, which keeps ASCII intact. The bound of 128 is
// the size of the title array, so a title without a terminator still ends the loop.
std::string Title(const ParameterInfo& info) {
  std::string out;
  for (int i = 0; i < 128 && info.title[i] != 0; ++i) out.push_back(static_cast<char>(info.title[i]));
  return out;
}

bool FindParameter(IEditController* controller, const char* title, ParamID& id) {
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info = {};
    if (controller->getParameterInfo(i, info) == kResultTrue && Title(info) == title) {
      id = info.id;
      return true;
    }
  }
  return false;
}

bool FindEffectClass(IPluginFactory* factory, TUID cid) {
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo info;
    if (factory->getClassInfo(i, &info) == kResultOk &&
        std::strcmp(info.category, kVstAudioEffectClass) == 0) {
      // cid is a parameter and so a plain pointer here; sizeof(TUID) gives the full 16 bytes where
      // sizeof(cid) would give the pointer's size.
      std::memcpy(cid, info.cid, sizeof(TUID));
      return true;
    }
  }
  return false;
}

template <typename T>
T* Query(FUnknown* object) {
  void* out = nullptr;
  // A successful queryInterface hands over a reference, so the caller must release the result;
  // Faces does that in its destructor. A refusal gives nullptr.
  return object->queryInterface(T::iid, &out) == kResultOk ? static_cast<T*>(out) : nullptr;
}

// Releases the faces of one effect object in reverse order of taking them.
struct Faces {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  ~Faces() {
    // The extra faces go first, then terminate runs while the component's own reference still
    // keeps it alive. The null checks cover a RenderSetting that returned early.
    if (controller) controller->release();
    if (processor) processor->release();
    if (component) {
      component->terminate();
      component->release();
    }
  }
};

bool RenderSetting(IPluginFactory* factory, const TUID cid, const Setting& setting, Render& out,
                   std::string& message) {
  Faces faces;
  void* object = nullptr;
  if (factory->createInstance(reinterpret_cast<const char*>(cid), IComponent::iid, &object) != kResultOk ||
      !object) {
    message = "the factory made no component";
    return false;
  }
  faces.component = static_cast<IComponent*>(object);
  NamedHost host("Reference Render Host");
  if (faces.component->initialize(&host) != kResultOk) {
    message = "initialize failed";
    return false;
  }
  faces.processor = Query<IAudioProcessor>(faces.component);
  faces.controller = Query<IEditController>(faces.component);
  if (!faces.processor || !faces.controller) {
    message = "the component has no processor or controller face";
    return false;
  }
  Changes changes;
  for (const auto& value : setting.values) {
    ParamID id = 0;
    if (!FindParameter(faces.controller, value.first, id)) {
      message = std::string("no parameter ") + value.first;
      return false;
    }
    changes.queues.push_back(std::make_unique<ValueQueue>(id, value.second));
  }
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  faces.processor->setBusArrangements(&stereo, 1, &stereo, 1);
  faces.component->activateBus(kAudio, kInput, 0, true);
  faces.component->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup processSetup{kRealtime, kSample64, setting.blockSize, setting.sampleRate};
  // The || chain stops at the first refusal and fixes the order: set-up while inactive, then
  // activation, then processing.
  if (faces.processor->setupProcessing(processSetup) != kResultOk ||
      faces.component->setActive(true) != kResultOk || faces.processor->setProcessing(true) != kResultOk) {
    message = "the processor refused the 64-bit set-up";
    return false;
  }

  std::vector<double> input[kChannels], output[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    input[c].resize(static_cast<size_t>(setting.blockSize));
    output[c].resize(static_cast<size_t>(setting.blockSize));
  }
  out.name = setting.name;
  out.channels = kChannels;
  out.samples.assign(static_cast<size_t>(kFrames) * kChannels, 0.0);
  bool ok = true;
  for (int start = 0; start < kFrames && ok; start += setting.blockSize) {
    // The last block is cut to what is left: with 333 frames a block, start reaches 5994 and 6
    // frames remain.
    const int frames = std::min(setting.blockSize, kFrames - start);
    double* inputs[kChannels];
    double* outputs[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      // start + i is the position in the whole render, so tones and noise run on across block
      // borders and the input does not depend on the block size.
      for (int i = 0; i < frames; ++i) input[c][static_cast<size_t>(i)] = TestSignal(c, start + i, setting.sampleRate);
      inputs[c] = input[c].data();
      outputs[c] = output[c].data();
    }
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = kChannels;
    inBus.channelBuffers64 = inputs;
    outBus.channelBuffers64 = outputs;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample64;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    // The values go in once, with the first block; later blocks pass no changes and rely on the
    // effect keeping what it got.
    data.inputParameterChanges = start == 0 ? &changes : nullptr;
    if (faces.processor->process(data) != kResultOk) {
      message = "process failed";
      ok = false;
      // Leaves the loop rather than the function, so the two shutdown calls below still run.
      break;
    }
    // Interleaves by frame: frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < frames; ++i)
        out.samples[static_cast<size_t>(start + i) * kChannels + static_cast<size_t>(c)] = outputs[c][i];
  }
  faces.processor->setProcessing(false);
  faces.component->setActive(false);
  return ok;
}

}  // namespace

tresult PLUGIN_API NamedHost::getName(String128 name) {
  size_t i = 0;
  // Copies at most 127 characters, which leaves room for the terminator in the 128-character
  // buffer.
  for (; name_[i] != 0 && i + 1 < 128; ++i) name[i] = static_cast<TChar>(name_[i]);
  name[i] = 0;
  return kResultOk;
}

tresult PLUGIN_API NamedHost::createInstance(TUID, TUID, void** obj) {
  *obj = nullptr;
  return kNotImplemented;
}

tresult PLUGIN_API NamedHost::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
      FUnknownPrivate::iidEqual(iid, IHostApplication::iid)) {
    *obj = this;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

std::vector<Render> RenderAll(IPluginFactory* factory, std::string& message) {
  std::vector<Render> renders;
  TUID cid;
  if (!factory || !FindEffectClass(factory, cid)) {
    message = "the factory offers no audio effect class";
    return renders;
  }
  for (const Setting& setting : Settings()) {
    Render render;
    if (!RenderSetting(factory, cid, setting, render, message)) {
      message = std::string(setting.name) + ": " + message;
      // Drops the renders made so far, so an empty result is the sign of failure and a partial set
      // does not get out.
      return {};
    }
    renders.push_back(std::move(render));
  }
  return renders;
}

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WriteCount(std::FILE* file, uint64_t value) { return std::fwrite(&value, sizeof value, 1, file) == 1; }
bool ReadCount(std::FILE* file, uint64_t& value) { return std::fread(&value, sizeof value, 1, file) == 1; }

}  // namespace

bool Write(const std::string& path, const std::vector<Render>& renders) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  bool ok = WriteCount(file.get(), renders.size());
  for (const Render& render : renders) {
    ok = ok && WriteCount(file.get(), render.name.size()) &&
         std::fwrite(render.name.data(), 1, render.name.size(), file.get()) == render.name.size() &&
         WriteCount(file.get(), static_cast<uint64_t>(render.channels)) &&
         WriteCount(file.get(), render.samples.size()) &&
         std::fwrite(render.samples.data(), sizeof(double), render.samples.size(), file.get()) ==
             render.samples.size();
  }
  // Buffered data can still fail to be written; flushing here reports that, as the result of
  // fclose in FileCloser is dropped.
  return ok && std::fflush(file.get()) == 0;
}

bool Read(const std::string& path, std::vector<Render>& renders) {
  // Each length is checked before it sizes a buffer, so a damaged file cannot ask for a huge
  // allocation; 1 << 24 doubles is 128 MiB per render.
  constexpr uint64_t kLimit = 1u << 24;
  File file(std::fopen(path.c_str(), "rb"));
  uint64_t count = 0;
  if (!file || !ReadCount(file.get(), count) || count > 64) return false;
  std::vector<Render> read(static_cast<size_t>(count));
  for (Render& render : read) {
    uint64_t length = 0, channels = 0, samples = 0;
    if (!ReadCount(file.get(), length) || length > 256) return false;
    render.name.resize(static_cast<size_t>(length));
    if (std::fread(&render.name[0], 1, render.name.size(), file.get()) != render.name.size() ||
        !ReadCount(file.get(), channels) || channels > 64 || !ReadCount(file.get(), samples) ||
        samples > kLimit)
      return false;
    render.channels = static_cast<int>(channels);
    render.samples.resize(static_cast<size_t>(samples));
    if (std::fread(render.samples.data(), sizeof(double), render.samples.size(), file.get()) !=
        render.samples.size())
      return false;
  }
  // The caller's vector changes only once the renders have all been read.
  renders = std::move(read);
  return true;
}

// On success message names the sample with the largest difference, the first one on a tie, and
// stays as it was when the sets are identical. The index counts interleaved samples, so 7 in a
// stereo render is frame 3, channel 1.
double LargestDifference(const std::vector<Render>& a, const std::vector<Render>& b,
                         std::string& message) {
  if (a.size() != b.size()) {
    message = "the render counts differ";
    return -1.0;
  }
  double largest = 0.0;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].name != b[r].name || a[r].channels != b[r].channels ||
        a[r].samples.size() != b[r].samples.size()) {
      message = "render " + std::to_string(r) + " differs in shape: " + a[r].name + " / " + b[r].name;
      return -1.0;
    }
    for (size_t i = 0; i < a[r].samples.size(); ++i) {
      const double difference = std::fabs(a[r].samples[i] - b[r].samples[i]);
      // Ends the search with an infinite difference, so a caller's tolerance check fails. Equal
      // infinities land here too, because inf - inf is NaN.
      if (std::isnan(difference)) {
        message = a[r].name + ", sample " + std::to_string(i) + " is not a number";
        return HUGE_VAL;
      }
      if (!(difference <= largest)) {
        largest = difference;
        message = a[r].name + ", sample " + std::to_string(i);
      }
    }
  }
  return largest;
}

}  // namespace reference_render
