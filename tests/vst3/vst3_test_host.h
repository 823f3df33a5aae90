// The host side of the wrapper tests: a named host application, a component handler that
// records what the plug-in tells the host, parameter changes, event lists, streams with
// scriptable behaviour, and a session that drives one plug-in object through its faces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "vst3_test_plugin.h"

namespace vst3_test {

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;
using Steinberg::uint32;

// Reference counts of the helpers only count: the tests own the objects.
#define VST3_TEST_REFCOUNT                                         \
  uint32 PLUGIN_API addRef() override { return ++refCount; }      \
  uint32 PLUGIN_API release() override { return --refCount; }     \
  uint32 refCount = 1;

class TestHostApplication : public Steinberg::Vst::IHostApplication {
 public:
  explicit TestHostApplication(std::string hostName = "Test Host") : name(std::move(hostName)) {}
  tresult PLUGIN_API getName(Steinberg::Vst::String128 out) override;
  tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  std::string name;
};

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IComponentHandler2 {
 public:
  struct Call {
    std::string kind;  // "begin", "perform", "end", "restart", "startGroup", "finishGroup"
    Steinberg::Vst::ParamID id;
    double value;
    int32 flags;
  };

  tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                 Steinberg::Vst::ParamValue value) override;
  tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  tresult PLUGIN_API restartComponent(int32 flags) override;
  tresult PLUGIN_API setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
  tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override {
    return Steinberg::kResultOk;
  }
  tresult PLUGIN_API startGroupEdit() override;
  tresult PLUGIN_API finishGroupEdit() override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  int Count(const std::string& kind) const;

  std::vector<Call> calls;
};

class TestParamQueue : public Steinberg::Vst::IParamValueQueue {
 public:
  explicit TestParamQueue(Steinberg::Vst::ParamID queueId) : id(queueId) {}
  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
  // Points listed in unreadable answer kResultFalse.
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset,
                              Steinberg::Vst::ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 sampleOffset, Steinberg::Vst::ParamValue value,
                              int32& index) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  Steinberg::Vst::ParamID id;
  std::vector<std::pair<int32, double>> points;
  std::vector<int32> unreadable;
};

class TestParamChanges : public Steinberg::Vst::IParameterChanges {
 public:
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  // A null entry of `queues` is handed out as a missing queue.
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(
      const Steinberg::Vst::ParamID& id, int32& index) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  // Appends a point to the queue of the id (a new queue at the end when there is none).
  void Add(Steinberg::Vst::ParamID id, int32 offset, double value);

  std::vector<std::unique_ptr<TestParamQueue>> queues;
};

class TestEventList : public Steinberg::Vst::IEventList {
 public:
  int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
  tresult PLUGIN_API getEvent(int32 index, Steinberg::Vst::Event& e) override;
  tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  std::vector<Steinberg::Vst::Event> events;
};

// A memory stream whose reads deliver at most `readPiece` bytes and whose writes can be
// made to fail.
class TestStream : public Steinberg::IBStream {
 public:
  TestStream() = default;
  explicit TestStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
  tresult PLUGIN_API tell(int64* pos) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  VST3_TEST_REFCOUNT

  std::vector<uint8_t> data;
  int64 position = 0;
  int32 readPiece = 1 << 30;
  // Writes fail once this many bytes are written (negative: never).
  int64 writeLimit = -1;
  // Reads answer kResultFalse (delivering their bytes) from this position on.
  int64 readErrorsFrom = -1;
};

// Owns one reference to a plug-in object and releases it at the end.
struct PluginRef {
  explicit PluginRef(Vst3TestPlugin* object) : plugin(object) {}
  ~PluginRef();
  PluginRef(const PluginRef&) = delete;
  PluginRef& operator=(const PluginRef&) = delete;
  Vst3TestPlugin* operator->() const { return plugin; }
  Vst3TestPlugin* plugin;
};

// Stereo (or mono) float or double buffers for one block.
struct AudioBlock {
  AudioBlock(int channels, int frames);
  std::vector<std::vector<float>> in32, out32;
  std::vector<std::vector<double>> in64, out64;
  std::vector<float*> inPtr32, outPtr32;
  std::vector<double*> inPtr64, outPtr64;
};

// Drives one plug-in object as a host does.
class Session {
 public:
  explicit Session(const PluginOptions& options = PluginOptions(),
                   const std::string& hostName = "Test Host");
  // Drives the given object (a subclass of the test plug-in); the session holds its first
  // reference.
  explicit Session(Vst3TestPlugin* plugin, const std::string& hostName = "Test Host");
  ~Session();

  Vst3TestPlugin& plugin() { return *mRef.plugin; }
  Steinberg::Vst::IComponent* component();
  Steinberg::Vst::IAudioProcessor* processor();
  Steinberg::Vst::IEditController* controller();

  tresult Initialize();
  tresult Setup(double sampleRate, int32 maxBlock, int32 sampleSize = Steinberg::Vst::kSample32,
                int32 processMode = Steinberg::Vst::kRealtime);
  void ActivateBuses(bool active = true);
  // Initialize, set up for 48 kHz and maxBlock, activate buses and processing.
  void Start(int32 maxBlock = 512, int32 sampleSize = Steinberg::Vst::kSample32);

  // One block through the plug-in: 32-bit from in32 into out32, or 64-bit likewise.
  tresult Process(AudioBlock& block, int frames, bool doublePrecision = false,
                  Steinberg::Vst::IParameterChanges* changes = nullptr,
                  Steinberg::Vst::IEventList* inputEvents = nullptr,
                  Steinberg::Vst::IEventList* outputEvents = nullptr);

  std::vector<uint8_t> SaveState();
  tresult LoadState(TestStream& stream);

  TestHostApplication host;
  RecordingComponentHandler handler;

 private:
  PluginRef mRef;
};

// Parameter info of the controller's parameter at an index.
Steinberg::Vst::ParameterInfo ParamInfoAt(Steinberg::Vst::IEditController& controller, int index);
std::string ToAscii(const Steinberg::Vst::TChar* text);

// Runs the thread's message loop (the idle timer) as a host's UI thread does between its
// calls, until the condition holds or a second passes; whether it holds.
bool RunIdleUntil(const std::function<bool()>& condition);

}  // namespace vst3_test
