#include "vst3_test_host.h"

#include "platform/win32.h"

#include <algorithm>
#include <cstring>

namespace vst3_test {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

bool IsAny(const TUID iid, std::initializer_list<const TUID*> ids) {
  for (const TUID* id : ids) {
    if (FUnknownPrivate::iidEqual(iid, *id)) return true;
  }
  return false;
}

template <typename Face>
tresult Answer(Face* self, const TUID iid, void** obj, std::initializer_list<const TUID*> ids) {
  if (IsAny(iid, ids)) {
    self->addRef();
    *obj = self;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace

// ---- Host application ----

tresult PLUGIN_API TestHostApplication::getName(String128 out) {
  size_t i = 0;
  for (; i < name.size() && i < 127; ++i) {
    out[i] = static_cast<TChar>(static_cast<uint8_t>(name[i]));
  }
  out[i] = 0;
  return kResultOk;
}

tresult PLUGIN_API TestHostApplication::createInstance(TUID, TUID, void** obj) {
  *obj = nullptr;
  return kNotImplemented;
}

tresult PLUGIN_API TestHostApplication::queryInterface(const TUID iid, void** obj) {
  return Answer<IHostApplication>(this, iid, obj,
                                  {&FUnknown::iid.toTUID(), &IHostApplication::iid.toTUID()});
}

// ---- Component handler ----

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
  calls.push_back({"begin", id, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue value) {
  calls.push_back({"perform", id, value, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
  calls.push_back({"end", id, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
  calls.push_back({"restart", 0, 0.0, flags});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::startGroupEdit() {
  calls.push_back({"startGroup", 0, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::finishGroupEdit() {
  calls.push_back({"finishGroup", 0, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj) {
  if (IsAny(iid, {&FUnknown::iid.toTUID(), &IComponentHandler::iid.toTUID()})) {
    addRef();
    *obj = static_cast<IComponentHandler*>(this);
    return kResultOk;
  }
  if (IsAny(iid, {&IComponentHandler2::iid.toTUID()})) {
    addRef();
    *obj = static_cast<IComponentHandler2*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

int RecordingComponentHandler::Count(const std::string& kind) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const Call& call) { return call.kind == kind; }));
}

// ---- Parameter changes ----

tresult PLUGIN_API TestParamQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kResultFalse;
  if (std::find(unreadable.begin(), unreadable.end(), index) != unreadable.end()) {
    return kResultFalse;
  }
  sampleOffset = points[static_cast<size_t>(index)].first;
  value = points[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult PLUGIN_API TestParamQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  index = getPointCount();
  points.emplace_back(sampleOffset, value);
  return kResultOk;
}

tresult PLUGIN_API TestParamQueue::queryInterface(const TUID iid, void** obj) {
  return Answer<IParamValueQueue>(this, iid, obj,
                                  {&FUnknown::iid.toTUID(), &IParamValueQueue::iid.toTUID()});
}

IParamValueQueue* PLUGIN_API TestParamChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API TestParamChanges::addParameterData(const ParamID& id, int32& index) {
  index = getParameterCount();
  queues.push_back(std::make_unique<TestParamQueue>(id));
  return queues.back().get();
}

tresult PLUGIN_API TestParamChanges::queryInterface(const TUID iid, void** obj) {
  return Answer<IParameterChanges>(this, iid, obj,
                                   {&FUnknown::iid.toTUID(), &IParameterChanges::iid.toTUID()});
}

void TestParamChanges::Add(ParamID id, int32 offset, double value) {
  for (auto& queue : queues) {
    if (queue && queue->id == id) {
      queue->points.emplace_back(offset, value);
      return;
    }
  }
  queues.push_back(std::make_unique<TestParamQueue>(id));
  queues.back()->points.emplace_back(offset, value);
}

// ---- Events ----

tresult PLUGIN_API TestEventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= getEventCount()) return kResultFalse;
  e = events[static_cast<size_t>(index)];
  return kResultOk;
}

tresult PLUGIN_API TestEventList::addEvent(Event& e) {
  events.push_back(e);
  return kResultOk;
}

tresult PLUGIN_API TestEventList::queryInterface(const TUID iid, void** obj) {
  return Answer<IEventList>(this, iid, obj, {&FUnknown::iid.toTUID(), &IEventList::iid.toTUID()});
}

// ---- Stream ----

tresult PLUGIN_API TestStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  const int64 available = static_cast<int64>(data.size()) - position;
  const int64 count = std::max<int64>(0, std::min<int64>({numBytes, readPiece, available}));
  if (count > 0) std::memcpy(buffer, data.data() + position, static_cast<size_t>(count));
  const bool failing = readErrorsFrom >= 0 && position >= readErrorsFrom;
  position += count;
  if (numBytesRead) *numBytesRead = static_cast<int32>(count);
  return failing ? kResultFalse : kResultOk;
}

tresult PLUGIN_API TestStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  int64 count = numBytes;
  if (writeLimit >= 0) count = std::max<int64>(0, std::min<int64>(count, writeLimit - position));
  if (numBytesWritten) *numBytesWritten = static_cast<int32>(count);
  if (count <= 0 && numBytes > 0) return kResultFalse;
  if (static_cast<int64>(data.size()) < position + count) {
    data.resize(static_cast<size_t>(position + count));
  }
  std::memcpy(data.data() + position, buffer, static_cast<size_t>(count));
  position += count;
  return kResultOk;
}

tresult PLUGIN_API TestStream::seek(int64 pos, int32 mode, int64* result) {
  int64 target = pos;
  if (mode == kIBSeekCur) target = position + pos;
  if (mode == kIBSeekEnd) target = static_cast<int64>(data.size()) + pos;
  if (target < 0) return kResultFalse;
  position = target;
  if (result) *result = position;
  return kResultOk;
}

tresult PLUGIN_API TestStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = position;
  return kResultOk;
}

tresult PLUGIN_API TestStream::queryInterface(const TUID iid, void** obj) {
  return Answer<IBStream>(this, iid, obj, {&FUnknown::iid.toTUID(), &IBStream::iid.toTUID()});
}

// ---- Plug-in and session ----

PluginRef::~PluginRef() {
  if (plugin) plugin->release();
}

AudioBlock::AudioBlock(int channels, int frames)
    : in32(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), 0.f)),
      out32(in32),
      in64(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames), 0.0)),
      out64(in64) {
  for (int c = 0; c < channels; ++c) {
    inPtr32.push_back(in32[static_cast<size_t>(c)].data());
    outPtr32.push_back(out32[static_cast<size_t>(c)].data());
    inPtr64.push_back(in64[static_cast<size_t>(c)].data());
    outPtr64.push_back(out64[static_cast<size_t>(c)].data());
  }
}

Session::Session(const PluginOptions& options, const std::string& hostName)
    : host(hostName), mRef(new Vst3TestPlugin(options)) {}

Session::Session(Vst3TestPlugin* plugin, const std::string& hostName)
    : host(hostName), mRef(plugin) {}

Session::~Session() {
  if (mRef.plugin->getHostContext()) component()->terminate();
}

IComponent* Session::component() { return mRef.plugin; }

IAudioProcessor* Session::processor() { return mRef.plugin; }

IEditController* Session::controller() { return mRef.plugin; }

tresult Session::Initialize() {
  const tresult result = component()->initialize(&host);
  controller()->setComponentHandler(&handler);
  return result;
}

tresult Session::Setup(double sampleRate, int32 maxBlock, int32 sampleSize, int32 processMode) {
  ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
  return processor()->setupProcessing(setup);
}

void Session::ActivateBuses(bool active) {
  for (BusDirection dir : {kInput, kOutput}) {
    for (int32 i = 0; i < component()->getBusCount(kAudio, dir); ++i) {
      component()->activateBus(kAudio, dir, i, active);
    }
  }
}

void Session::Start(int32 maxBlock, int32 sampleSize) {
  Initialize();
  Setup(48000.0, maxBlock, sampleSize);
  ActivateBuses();
  component()->setActive(true);
  processor()->setProcessing(true);
}

tresult Session::Process(AudioBlock& block, int frames, bool doublePrecision,
                         IParameterChanges* changes, IEventList* inputEvents,
                         IEventList* outputEvents) {
  AudioBusBuffers input = {};
  AudioBusBuffers output = {};
  input.numChannels = static_cast<int32>(block.inPtr32.size());
  output.numChannels = static_cast<int32>(block.outPtr32.size());
  if (doublePrecision) {
    input.channelBuffers64 = block.inPtr64.data();
    output.channelBuffers64 = block.outPtr64.data();
  } else {
    input.channelBuffers32 = block.inPtr32.data();
    output.channelBuffers32 = block.outPtr32.data();
  }
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = doublePrecision ? kSample64 : kSample32;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &input;
  data.outputs = &output;
  data.inputParameterChanges = changes;
  data.inputEvents = inputEvents;
  data.outputEvents = outputEvents;
  return processor()->process(data);
}

std::vector<uint8_t> Session::SaveState() {
  TestStream stream;
  if (component()->getState(&stream) != kResultOk) return {};
  return stream.data;
}

tresult Session::LoadState(TestStream& stream) { return component()->setState(&stream); }

ParameterInfo ParamInfoAt(IEditController& controller, int index) {
  ParameterInfo info = {};
  controller.getParameterInfo(index, info);
  return info;
}

std::string ToAscii(const TChar* text) {
  std::string out;
  for (int i = 0; text && text[i] != 0; ++i) out.push_back(static_cast<char>(text[i] & 0xFF));
  return out;
}

bool RunIdleUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 200 && !condition(); ++i) {
    Sleep(5);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return condition();
}

}  // namespace vst3_test
