// One plug-in instance as a host drives it: created from the module's factory,
// initialised with a named host context, set up for processing, and torn down in order
// (processing off, inactive, terminate, release) before the module may unload.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/vst3/ComponentHandler.h"
#include "hosts/vst3/HostContext.h"
#include "hosts/vst3/HostLock.h"
#include "hosts/vst3/HostLoop.h"
#include "hosts/vst3/PluginModule.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vst3host {

struct ClassInfo {
  std::string name;
  std::string category;
  std::string subCategories;
  std::string vendor;         // from the class information (PClassInfo2)
  std::string unicodeVendor;  // the same from its UTF-16 form (PClassInfoW), when the factory offers it
  std::string version;
  std::string sdkVersion;
  Steinberg::TUID cid;
};

struct FactoryInfo {
  std::string vendor;
  std::string url;
  std::string email;
  Steinberg::int32 flags = 0;
};

struct ParameterInfo {
  Steinberg::Vst::ParamID id = 0;
  std::string title;
  std::string units;
  Steinberg::int32 stepCount = 0;
  double defaultNormalized = 0.0;
  Steinberg::int32 unitId = 0;
  Steinberg::int32 flags = 0;

  bool CanAutomate() const;
  bool IsBypass() const;
  bool IsList() const;
  // Read-only and hidden parameters cannot be changed from the host.
  bool IsSettable() const;
};

struct ProcessSettings {
  double sampleRate = 48000.0;
  Steinberg::int32 maxBlockSize = 512;
  bool doublePrecision = false;
  Steinberg::int32 processMode = Steinberg::Vst::kOffline;
};

// What the host does when the plug-in reports a changed latency, besides reading it again.
enum class LatencyRestartReaction {
  kReadLatency,
  // As a host that rebuilds its processing before it returns from the restart: on its UI
  // thread, its audio engine stops processing (a step on the engine's own thread, which the
  // UI thread waits for), the plug-in is deactivated and activated again, and the engine
  // starts processing again.
  kReactivate,
};

class HostedPlugin {
 public:
  struct Options {
    std::string hostName = kDefaultHostName;
    // An anonymous host does not answer as a host application: the plug-in cannot know it.
    bool anonymous = false;
    HostLoopMode loop = HostLoopMode::kPump;
    // The component is made on a loader thread of the host's that ends before the calling
    // thread (the UI thread) initialises it and makes every other call.
    bool makeOnLoaderThread = false;
    // The component is made and initialised (its handler given) on a loader thread that ends
    // before the calling thread (the UI thread) makes every other call.
    bool initializeOnLoaderThread = false;
  };

  // Creates and initialises an instance; null with a message on failure.
  static std::unique_ptr<HostedPlugin> Create(std::shared_ptr<PluginModule> module, const Options& options,
                                              std::string* error);
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  const FactoryInfo& Factory() const { return factoryInfo_; }
  const ClassInfo& Class() const { return classInfo_; }
  const std::string& HostName() const { return hostContext_.Name(); }

  // Parameters as the controller lists them, in its order.
  const std::vector<ParameterInfo>& Parameters() const { return parameters_; }
  // By title: the exact title, else the one title that matches ignoring letter case.
  const ParameterInfo* FindParameter(const std::string& title) const;
  const ParameterInfo* BypassParameter() const;
  std::string ValueText(Steinberg::Vst::ParamID id, double normalized) const;
  double PlainToNormalized(Steinberg::Vst::ParamID id, double plain) const;
  double NormalizedToPlain(Steinberg::Vst::ParamID id, double normalized) const;
  double CurrentNormalized(Steinberg::Vst::ParamID id) const;

  // Audio buses as the component announces them.
  Steinberg::int32 MainInputChannels() const;
  Steinberg::int32 MainOutputChannels() const;

  // Arranges the main buses for `channels` (1 or 2), sets processing up, activates the main
  // buses, the component and processing. False with a message, and stopped, on failure.
  bool Start(const ProcessSettings& settings, Steinberg::int32 channels, std::string* error);
  // Processing off, then inactive. Does nothing when not started.
  void Stop();
  bool Started() const { return started_; }
  const ProcessSettings& Settings() const { return settings_; }
  Steinberg::int32 Channels() const { return channels_; }

  Steinberg::tresult Process(Steinberg::Vst::ProcessData& data);
  Steinberg::uint32 LatencySamples() const;
  // The latency the host works with: read when processing starts and again at every
  // latency-changed restart, as a host does.
  Steinberg::uint32 HeldLatency() const { return heldLatency_.load(); }
  // The host's UI thread, on which it made (or at least initialised) the plug-in and makes
  // its calls.
  std::thread::id UiThread() const { return uiThread_; }
  // Whether the restart came where this host takes it: never from inside a process call;
  // on the UI thread for a host that runs a loop plug-ins can use, on any other thread for
  // a host that runs none.
  bool IsExpectedRestart(const RestartRecord& restart) const;
  void SetLatencyRestartReaction(LatencyRestartReaction reaction) { latencyReaction_ = reaction; }
  // A host that holds a lock of its own, which is not recursive, around every call it makes
  // into the plug-in, and takes it again in restartComponent (as a DAW's process lock).
  void SetLocksCalls(bool locks) { locksCalls_ = locks; }
  // Restarts that could not take that lock: the plug-in called back from inside a call.
  int LockedOutRestarts() const { return lockedOutRestarts_.load(); }
  // A parameter set on the controller, as the host's generic editor sets it.
  Steinberg::tresult SetParamNormalized(Steinberg::Vst::ParamID id, double normalized);
  // Reactivations done inside latency restarts, and the engine steps among them that could
  // not finish while the UI thread waited inside the restart.
  int Reactivations() const { return reactivations_.load(); }
  int StalledEngineSteps() const { return stalledEngineSteps_.load(); }
  // The host's idle time between its calls.
  HostLoop& Loop() { return loop_; }
  RunLoop* OfferedRunLoop() { return loop_.OfferedRunLoop(); }
  Steinberg::uint32 TailSamples() const;

  // The component's state, as the host stores it in a project. A load clears the handler's
  // preset mark as it returns.
  bool SaveState(Steinberg::IBStream* stream, std::string* error);
  bool LoadState(Steinberg::IBStream* stream, std::string* error);
  bool SaveState(std::vector<char>* bytes, std::string* error);
  bool LoadState(const std::vector<char>& bytes, std::string* error);

  ComponentHandler& Handler() { return handler_; }
  Steinberg::Vst::IComponent* Component() const { return component_; }
  Steinberg::Vst::IAudioProcessor* Processor() const { return processor_; }
  Steinberg::Vst::IEditController* Controller() const { return controller_; }

 private:
  HostedPlugin(std::shared_ptr<PluginModule> module, const Options& options);
  bool CreateInstance(std::string* error);
  // `step` on a thread that has ended once this returns.
  static bool OnLoaderThread(const std::function<bool()>& step);
  // Takes the factory's first audio effect class.
  bool ReadFactory(Steinberg::int32* chosen, std::string* error);
  bool Initialize(std::string* error);
  void ReadParameters();
  bool ArrangeBuses(Steinberg::int32 channels, std::string* error);
  void ActivateMainBuses(bool state);
  void Terminate();
  void OnRestart(const RestartRecord& restart);
  void ReadRestart(const RestartRecord& restart);
  HostLock* CallLock() const { return locksCalls_ ? &callLock_ : nullptr; }
  void Reactivate();
  // Runs the step on the audio engine's thread and waits for it, at most a bounded time.
  void RunOnEngineThread(std::function<void()> step);

  // Declared first so the module outlives everything it created.
  std::shared_ptr<PluginModule> module_;
  HostLoop loop_;
  HostContext hostContext_;
  const std::thread::id uiThread_;
  std::atomic<Steinberg::uint32> heldLatency_{0};
  ComponentHandler handler_;
  FactoryInfo factoryInfo_;
  ClassInfo classInfo_;
  std::vector<ParameterInfo> parameters_;

  Steinberg::Vst::IComponent* component_ = nullptr;
  Steinberg::Vst::IAudioProcessor* processor_ = nullptr;
  Steinberg::Vst::IEditController* controller_ = nullptr;
  bool separateController_ = false;
  bool initialized_ = false;
  bool controllerInitialized_ = false;
  bool handlerSet_ = false;
  bool started_ = false;
  bool active_ = false;
  bool processing_ = false;
  ProcessSettings settings_;
  Steinberg::int32 channels_ = 0;
  LatencyRestartReaction latencyReaction_ = LatencyRestartReaction::kReadLatency;
  std::atomic<int> reactivations_{0};
  std::atomic<int> stalledEngineSteps_{0};
  mutable HostLock callLock_;
  std::atomic<bool> locksCalls_{false};
  std::atomic<int> lockedOutRestarts_{0};
  // Engine steps still running after the wait: finished before the plug-in goes.
  std::vector<std::future<void>> unfinishedEngineSteps_;
};

}  // namespace vst3host
