/*
 * Drives one plug-in through its VST3 life. Create picks a class from the factory, queries the
 * component for its processor and controller, initialises them and lists the parameters. Start
 * arranges the buses and switches processing on, Process passes audio through, and Stop and
 * Terminate undo what the state flags say was reached. Restart reports come in through the
 * component handler, possibly in the middle of a host call, and refresh the held latency or
 * rebuild the processing.
 */
#include "hosts/vst3/HostedPlugin.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <utility>

#include "hosts/vst3/Utf16.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The factory's text fields are fixed arrays that may be full without a terminator, so the scan
// stops at the capacity.
std::string FixedText(const char8* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A face returned here carries its own reference, which the caller must release. A null object
// gives null, as an unsupported interface does.
template <typename Interface>
Interface* Query(FUnknown* object) {
  void* face = nullptr;
  if (!object || object->queryInterface(Interface::iid, &face) != kResultOk) return nullptr;
  return static_cast<Interface*>(face);
}

// Two faces belong to one object when both give the same FUnknown.
bool SameObject(FUnknown* a, FUnknown* b) {
  FUnknown* ua = Query<FUnknown>(a);
  FUnknown* ub = Query<FUnknown>(b);
  bool same = ua && ua == ub;
  if (ua) ua->release();
  if (ub) ub->release();
  return same;
}

// A plug-in with nothing to do when processing is switched may answer kNotImplemented, which is no
// refusal.
bool Accepted(tresult result) { return result == kResultOk || result == kNotImplemented; }

}  // namespace

bool ParameterInfo::CanAutomate() const { return (flags & Vst::ParameterInfo::kCanAutomate) != 0; }
bool ParameterInfo::IsBypass() const { return (flags & Vst::ParameterInfo::kIsBypass) != 0; }
bool ParameterInfo::IsList() const { return (flags & Vst::ParameterInfo::kIsList) != 0; }
bool ParameterInfo::IsSettable() const {
  return (flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsHidden)) == 0;
}

// The constructing thread counts as the UI thread, even when a loader thread then makes the
// plug-in. loop_ is declared before hostContext_, so the run loop handed to the context already
// exists.
HostedPlugin::HostedPlugin(std::shared_ptr<PluginModule> module, const Options& options)
    : module_(std::move(module)),
      loop_(options.loop),
      hostContext_(options.hostName, loop_.OfferedRunLoop(), options.anonymous),
      uiThread_(std::this_thread::get_id()) {
  handler_.OnRestart([this](const RestartRecord& restart) { OnRestart(restart); });
}

bool HostedPlugin::IsExpectedRestart(const RestartRecord& restart) const {
  if (restart.duringProcess) return false;
  // Without a loop the thread is not checked, so any thread passes; with runloop or pump only
  // uiThread_ does.
  return loop_.Mode() == HostLoopMode::kNone || restart.thread == uiThread_;
}

void HostedPlugin::OnRestart(const RestartRecord& restart) {
  if (!locksCalls_) return ReadRestart(restart);
  // Without the lock the restart is only counted. Neither the reactivation nor the latency read
  // happens, so heldLatency_ may stay at 256 while the plug-in already reports 512.
  if (!callLock_.Take()) {
    ++lockedOutRestarts_;
    return;
  }
  ReadRestart(restart);
  callLock_.Give();
}

void HostedPlugin::ReadRestart(const RestartRecord& restart) {
  // processor_ is still null if the plug-in reports before CreateInstance has queried it.
  if (!(restart.flags & kLatencyChanged) || !processor_) return;
  // A host rebuilds its processing only from its UI thread, never inside a process call.
  if (latencyReaction_ == LatencyRestartReaction::kReactivate && restart.thread == uiThread_ &&
      !restart.duringProcess) {
    Reactivate();
  }
  // Read after any reactivation, since a plug-in may settle its new latency only while it is
  // activated. Restarts from other threads come straight here.
  heldLatency_.store(processor_->getLatencySamples());
}

void HostedPlugin::Reactivate() {
  if (!active_) return;
  const bool wasProcessing = processing_;
  // VST3 wants processing off before the component goes inactive, and on again only once it is
  // active, hence the nested order of these four calls.
  if (wasProcessing) RunOnEngineThread([this] { processor_->setProcessing(false); });
  component_->setActive(false);
  component_->setActive(true);
  if (wasProcessing) RunOnEngineThread([this] { processor_->setProcessing(true); });
  ++reactivations_;
}

void HostedPlugin::RunOnEngineThread(std::function<void()> step) {
  // Generous: a step that has not finished by then waits for something the UI thread holds.
  constexpr auto kLongestEngineWait = std::chrono::seconds(10);
  // The async policy gives the step a thread of its own; a deferred step would not even start
  // during wait_for.
  std::future<void> done = std::async(std::launch::async, std::move(step));
  if (done.wait_for(kLongestEngineWait) == std::future_status::ready) return;
  ++stalledEngineSteps_;
  // The destructor of a future from std::async blocks until its task ends, so letting it go here
  // would defeat the time limit. Kept in the list, it lets the UI thread return and perhaps free
  // what the step waits for.
  unfinishedEngineSteps_.push_back(std::move(done));
}

std::unique_ptr<HostedPlugin> HostedPlugin::Create(std::shared_ptr<PluginModule> module, const Options& options,
                                                   std::string* error) {
  if (!module || !module->Factory()) {
    *error = "no plug-in module";
    return nullptr;
  }
  std::unique_ptr<HostedPlugin> plugin(new HostedPlugin(std::move(module), options));
  HostedPlugin& made = *plugin;
  // This option wins when both loader options are set. On any failure the half-built plug-in is
  // destroyed on return, and its destructor undoes only the stages that were reached.
  if (options.initializeOnLoaderThread) {
    if (!OnLoaderThread([&] { return made.CreateInstance(error) && made.Initialize(error); })) return nullptr;
  } else {
    const bool created = options.makeOnLoaderThread ? OnLoaderThread([&] { return made.CreateInstance(error); })
                                                    : plugin->CreateInstance(error);
    if (!created || !plugin->Initialize(error)) return nullptr;
  }
  plugin->ReadParameters();
  return plugin;
}

bool HostedPlugin::ReadFactory(int32* chosen, std::string* error) {
  IPluginFactory* factory = module_->Factory();
  PFactoryInfo info{};
  if (factory->getFactoryInfo(&info) == kResultOk) {
    factoryInfo_.vendor = FixedText(info.vendor, PFactoryInfo::kNameSize);
    factoryInfo_.url = FixedText(info.url, PFactoryInfo::kURLSize);
    factoryInfo_.email = FixedText(info.email, PFactoryInfo::kEmailSize);
    factoryInfo_.flags = info.flags;
  }
  const int32 count = factory->countClasses();
  *chosen = -1;
  // Classes that cannot be read or have another category are passed over. If only classes 1 and 2
  // of three are audio effects, the loop ends with 1 chosen.
  for (int32 i = 0; i < count && *chosen < 0; ++i) {
    PClassInfo classInfo{};
    if (factory->getClassInfo(i, &classInfo) != kResultOk) continue;
    if (std::strcmp(classInfo.category, kVstAudioEffectClass) != 0) continue;
    *chosen = i;
    classInfo_.name = FixedText(classInfo.name, PClassInfo::kNameSize);
    classInfo_.category = FixedText(classInfo.category, PClassInfo::kCategorySize);
    std::memcpy(classInfo_.cid, classInfo.cid, sizeof(TUID));
  }
  if (*chosen < 0) {
    *error = "the factory has no audio effect class";
    return false;
  }
  // The later factory interfaces are optional: without them the fields they fill stay empty and
  // the class is still used.
  if (auto* factory2 = Query<IPluginFactory2>(factory)) {
    PClassInfo2 info2{};
    if (factory2->getClassInfo2(*chosen, &info2) == kResultOk) {
      classInfo_.subCategories = FixedText(info2.subCategories, PClassInfo2::kSubCategoriesSize);
      classInfo_.vendor = FixedText(info2.vendor, PClassInfo2::kVendorSize);
      classInfo_.version = FixedText(info2.version, PClassInfo2::kVersionSize);
      classInfo_.sdkVersion = FixedText(info2.sdkVersion, PClassInfo2::kVersionSize);
    }
    factory2->release();
  }
  if (auto* factory3 = Query<IPluginFactory3>(factory)) {
    PClassInfoW infoW{};
    if (factory3->getClassInfoUnicode(*chosen, &infoW) == kResultOk) {
      classInfo_.unicodeVendor = Utf8FromUtf16(infoW.vendor, PClassInfoW::kVendorSize);
    }
    factory3->release();
  }
  return true;
}

bool HostedPlugin::CreateInstance(std::string* error) {
  int32 chosen = -1;
  if (!ReadFactory(&chosen, error)) return false;
  void* object = nullptr;
  // The object arrives with one reference, which the destructor drops. A success without an object
  // counts as a failure.
  if (module_->Factory()->createInstance(classInfo_.cid, IComponent::iid, &object) != kResultOk || !object) {
    *error = "the factory could not create " + classInfo_.name;
    return false;
  }
  component_ = static_cast<IComponent*>(object);
  processor_ = Query<IAudioProcessor>(component_);
  if (!processor_) {
    *error = classInfo_.name + " has no audio processor face";
    return false;
  }
  // The controller is sought on the component itself, so a plug-in whose controller can be had
  // only as another factory class is turned down here.
  controller_ = Query<IEditController>(component_);
  if (!controller_) {
    *error = classInfo_.name + " has no edit controller face";
    return false;
  }
  // Decides whether the controller gets its own initialize, terminate and copy of the state. One
  // object with both faces must not be initialised twice.
  separateController_ = !SameObject(component_, controller_);
  return true;
}

bool HostedPlugin::OnLoaderThread(const std::function<bool()>& step) {
  bool done = false;
  std::thread loader([&] { done = step(); });
  // Joining makes the write to done visible here and keeps the captured references alive while the
  // loader uses them.
  loader.join();
  return done;
}

bool HostedPlugin::Initialize(std::string* error) {
  if (component_->initialize(static_cast<IHostApplication*>(&hostContext_)) != kResultOk) {
    *error = classInfo_.name + " refused to initialise";
    return false;
  }
  // Set as soon as the call succeeds, so that if the controller refuses next, Terminate ends the
  // component alone.
  initialized_ = true;
  if (separateController_) {
    if (controller_->initialize(static_cast<IHostApplication*>(&hostContext_)) != kResultOk) {
      *error = "the edit controller of " + classInfo_.name + " refused to initialise";
      return false;
    }
    controllerInitialized_ = true;
  }
  // A refused handler does not fail the set-up; Terminate then has none to remove.
  if (controller_->setComponentHandler(&handler_) == kResultOk) handlerSet_ = true;
  return true;
}

void HostedPlugin::ReadParameters() {
  parameters_.clear();
  const int32 count = controller_->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    Vst::ParameterInfo info{};
    // A skipped entry shifts those after it: if index 1 of 3 fails, the controller's index 2 is
    // stored at position 1. Address parameters by id, not by position.
    if (controller_->getParameterInfo(i, info) != kResultOk) continue;
    ParameterInfo p;
    p.id = info.id;
    p.title = Utf8FromUtf16(info.title, 128);
    p.units = Utf8FromUtf16(info.units, 128);
    p.stepCount = info.stepCount;
    p.defaultNormalized = info.defaultNormalizedValue;
    p.unitId = info.unitId;
    p.flags = info.flags;
    parameters_.push_back(std::move(p));
  }
}

// With "Gain" and "gain" listed, "gain" finds the second by its exact title, while "GAIN" matches
// both and finds none. The pointer leads into parameters_ and holds only until ReadParameters
// fills it again.
const ParameterInfo* HostedPlugin::FindParameter(const std::string& title) const {
  for (const ParameterInfo& p : parameters_) {
    if (p.title == title) return &p;
  }
  const ParameterInfo* found = nullptr;
  for (const ParameterInfo& p : parameters_) {
    if (!EqualIgnoringCase(p.title, title)) continue;
    if (found) return nullptr;  // ambiguous
    found = &p;
  }
  return found;
}

const ParameterInfo* HostedPlugin::BypassParameter() const {
  for (const ParameterInfo& p : parameters_) {
    if (p.IsBypass()) return &p;
  }
  return nullptr;
}

std::string HostedPlugin::ValueText(ParamID id, double normalized) const {
  String128 text{};
  if (controller_->getParamStringByValue(id, normalized, text) != kResultOk) return {};
  return Utf8FromUtf16(text, 128);
}

double HostedPlugin::PlainToNormalized(ParamID id, double plain) const {
  return controller_->plainParamToNormalized(id, plain);
}

double HostedPlugin::NormalizedToPlain(ParamID id, double normalized) const {
  return controller_->normalizedParamToPlain(id, normalized);
}

double HostedPlugin::CurrentNormalized(ParamID id) const { return controller_->getParamNormalized(id); }

tresult HostedPlugin::SetParamNormalized(ParamID id, double normalized) {
  LockedHostCall call(CallLock());
  return controller_->setParamNormalized(id, normalized);
}

int32 HostedPlugin::MainInputChannels() const {
  BusInfo bus{};
  // Bus 0 is taken as the main one. A missing bus, or one that cannot be described, counts as 0
  // channels, which never equals the 1 or 2 that ArrangeBuses asks for.
  if (component_->getBusCount(kAudio, kInput) < 1 || component_->getBusInfo(kAudio, kInput, 0, bus) != kResultOk)
    return 0;
  return bus.channelCount;
}

int32 HostedPlugin::MainOutputChannels() const {
  BusInfo bus{};
  if (component_->getBusCount(kAudio, kOutput) < 1 || component_->getBusInfo(kAudio, kOutput, 0, bus) != kResultOk) {
    return 0;
  }
  return bus.channelCount;
}

bool HostedPlugin::ArrangeBuses(int32 channels, std::string* error) {
  if (channels != 1 && channels != 2) {
    *error = "only mono and stereo audio can be processed, not " + std::to_string(channels) + " channels";
    return false;
  }
  if (component_->getBusCount(kAudio, kInput) < 1 || component_->getBusCount(kAudio, kOutput) < 1) {
    *error = classInfo_.name + " has no audio input or output bus";
    return false;
  }
  SpeakerArrangement arrangement = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
  SpeakerArrangement in = arrangement;
  SpeakerArrangement out = arrangement;
  if (processor_->setBusArrangements(&in, 1, &out, 1) != kResultTrue) {
    *error = classInfo_.name + " does not accept " + (channels == 1 ? "mono" : "stereo") + " buses";
    return false;
  }
  // A plug-in may agree and still keep its layout, so the counts are read back: asked for mono,
  // one that stays at 2 in and 2 out is turned down.
  if (MainInputChannels() != channels || MainOutputChannels() != channels) {
    *error = classInfo_.name + " accepted the bus arrangement but kept other buses";
    return false;
  }
  return true;
}

void HostedPlugin::ActivateMainBuses(bool state) {
  // Only bus 0 of each direction is switched; further buses, such as a side chain, are left as
  // they are.
  if (component_->getBusCount(kAudio, kInput) > 0) component_->activateBus(kAudio, kInput, 0, state);
  if (component_->getBusCount(kAudio, kOutput) > 0) component_->activateBus(kAudio, kOutput, 0, state);
}

bool HostedPlugin::Start(const ProcessSettings& settings, int32 channels, std::string* error) {
  LockedHostCall call(CallLock());
  Stop();
  // The negated comparison also refuses a NaN sample rate, for which every ordering test is false.
  if (!(settings.sampleRate > 0.0) || settings.maxBlockSize <= 0) {
    *error = "the sample rate and the block size must be positive";
    return false;
  }
  const int32 sampleSize = settings.doublePrecision ? kSample64 : kSample32;
  if (processor_->canProcessSampleSize(sampleSize) != kResultTrue) {
    *error =
        classInfo_.name + std::string(" cannot process ") + (settings.doublePrecision ? "64" : "32") + "-bit samples";
    return false;
  }
  // VST3 expects bus arrangements and the processing set-up while the component is inactive, so
  // both come before setActive.
  if (!ArrangeBuses(channels, error)) return false;
  ProcessSetup setup{settings.processMode, sampleSize, settings.maxBlockSize, settings.sampleRate};
  if (processor_->setupProcessing(setup) != kResultOk) {
    *error = classInfo_.name + " refused the processing set-up";
    return false;
  }
  settings_ = settings;
  channels_ = channels;
  ActivateMainBuses(true);
  if (component_->setActive(true) != kResultOk) {
    // active_ is still false, so Stop would leave the buses on; they are switched off here
    // instead.
    ActivateMainBuses(false);
    *error = classInfo_.name + " refused to become active";
    return false;
  }
  // Set before setProcessing is tried, so that after a refusal Stop deactivates the component and
  // its buses. processing_ is still false then, so Stop sends no setProcessing(false).
  active_ = true;
  started_ = true;
  heldLatency_.store(processor_->getLatencySamples());
  if (!Accepted(processor_->setProcessing(true))) {
    Stop();
    *error = classInfo_.name + " refused to start processing";
    return false;
  }
  processing_ = true;
  return true;
}

void HostedPlugin::Stop() {
  LockedHostCall call(CallLock());
  // Each step looks at its own flag, so a plug-in that is partly started or already stopped gets
  // only the calls it still needs.
  if (processing_) processor_->setProcessing(false);
  processing_ = false;
  if (active_) {
    component_->setActive(false);
    ActivateMainBuses(false);
  }
  active_ = false;
  started_ = false;
}

tresult HostedPlugin::Process(ProcessData& data) {
  if (!processing_) return kNotInitialized;
  LockedHostCall call(CallLock());
  handler_.SetProcessThread(std::this_thread::get_id(), true);
  const tresult result = processor_->process(data);
  handler_.SetProcessThread(std::this_thread::get_id(), false);
  return result;
}

uint32 HostedPlugin::LatencySamples() const {
  LockedHostCall call(CallLock());
  // Asks the plug-in afresh and leaves heldLatency_ alone, so the two can differ until the next
  // latency restart or Start.
  return processor_->getLatencySamples();
}

uint32 HostedPlugin::TailSamples() const { return processor_->getTailSamples(); }

bool HostedPlugin::SaveState(IBStream* stream, std::string* error) {
  LockedHostCall call(CallLock());
  if (component_->getState(stream) != kResultOk) {
    *error = classInfo_.name + " could not save its state";
    return false;
  }
  return true;
}

bool HostedPlugin::LoadState(IBStream* stream, std::string* error) {
  LockedHostCall call(CallLock());
  if (component_->setState(stream) != kResultOk) {
    *error = classInfo_.name + " refused the state";
    return false;
  }
  // Comes after setState so that a mark made during the load is cleared too; a refused state
  // leaves the mark as it was.
  handler_.ClearPresetMark();
  if (separateController_) {
    // A separate controller learns the component's state from the same bytes.
    int64 ignored = 0;
    // setState has moved the read position. The rewind goes to byte 0, so the state must begin
    // there and not partway into the stream. The controller's answer does not change the result.
    stream->seek(0, IBStream::kIBSeekSet, &ignored);
    controller_->setComponentState(stream);
  }
  return true;
}

bool HostedPlugin::SaveState(std::vector<char>* bytes, std::string* error) {
  IPtr<MemoryStream> stream = owned(new MemoryStream());
  if (!SaveState(stream, error)) return false;
  // Reached only on success, so a failed save leaves the caller's bytes untouched.
  bytes->assign(stream->getData(), stream->getData() + stream->getSize());
  return true;
}

bool HostedPlugin::LoadState(const std::vector<char>& bytes, std::string* error) {
  IPtr<MemoryStream> stream = owned(new MemoryStream());
  int32 written = 0;
  // An empty state skips the write and reaches the component as an empty stream. A short write is
  // a failure, so no truncated state is passed on.
  if (!bytes.empty() &&
      (stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written) != kResultOk ||
       written != static_cast<int32>(bytes.size()))) {
    *error = "the state does not fit in memory";
    return false;
  }
  // After writing 100 bytes the position is 100, and without this rewind the component would find
  // nothing to read.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return LoadState(stream, error);
}

void HostedPlugin::Terminate() {
  // handler_ is a member of this object, so the controller must let go of it first. The controller
  // then ends before the component, the reverse of Initialize, and the cleared flags make a second
  // call do nothing.
  if (handlerSet_) controller_->setComponentHandler(nullptr);
  handlerSet_ = false;
  if (controllerInitialized_) controller_->terminate();
  controllerInitialized_ = false;
  if (initialized_) component_->terminate();
  initialized_ = false;
}

HostedPlugin::~HostedPlugin() {
  // Waits for every stalled step, since each still calls processor_, which is released below.
  unfinishedEngineSteps_.clear();
  // After a failed Create some pointers may be null. Stop and Terminate use the processor and
  // controller only behind flags that are set once both were found.
  if (component_) {
    Stop();
    Terminate();
  }
  // Each pointer holds its own reference, even when all three are faces of one object, so each is
  // released. module_ goes last because it is declared first.
  if (controller_) controller_->release();
  if (processor_) processor_->release();
  if (component_) component_->release();
}

}  // namespace vst3host
