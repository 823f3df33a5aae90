// The Windows bundle in a host that breaks the thread rules with a loader thread (the component
// made there, or initialised there, or its view made there; a thread that ends, or one that
// lives and is never pumped) and makes its restores on its UI thread, which pumps its messages
// between its calls (as a Windows host's UI thread does). Each restore to another latency is
// told: where the loader thread has ended, inside the restore on the UI thread to a host told
// at once and at the host's next idle time on the UI thread to any other; where it lives and
// is never pumped, from the plug-in's own thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"
#include "reference_render.h"
#include "tests/support/loader_thread.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr char kModulePath[] = OMBREL_WINDOWS_VST3_MODULE;
// Generous: the host's idle time on a busy machine under Wine; a restore that is never told
// takes this long to fail.
constexpr auto kLongestIdleWait = std::chrono::seconds(20);

std::wstring Wide(const std::string& text) {
  std::wstring out;
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

// The host's component handler: counts the latency restarts and where they came from.
class Handler : public IComponentHandler {
 public:
  explicit Handler(DWORD uiThread) : uiThread_(uiThread) {}

  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32 flags) override {
    if (!(flags & kLatencyChanged)) return kResultOk;
    ++latencyRestarts_;
    if (GetCurrentThreadId() != uiThread_) ++offTheUiThread_;
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  int LatencyRestarts() const { return latencyRestarts_.load(); }
  int OffTheUiThread() const { return offTheUiThread_.load(); }

 private:
  DWORD uiThread_;
  std::atomic<int> latencyRestarts_{0};
  std::atomic<int> offTheUiThread_{0};
};

template <typename T>
T* Query(FUnknown* object) {
  void* out = nullptr;
  return object->queryInterface(T::iid, &out) == kResultOk ? static_cast<T*>(out) : nullptr;
}

// The bundle loaded with its entry called, unloaded at the end.
class Module {
 public:
  Module() : library_(LoadLibraryW(Wide(kModulePath).c_str())) {
    if (!library_) return;
    initDll_ = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(library_, "InitDll")));
    exitDll_ = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(library_, "ExitDll")));
    auto getFactory =
        reinterpret_cast<FactoryProc>(reinterpret_cast<void*>(GetProcAddress(library_, "GetPluginFactory")));
    if (!initDll_ || !exitDll_ || !getFactory || !initDll_()) return;
    factory_ = getFactory();
  }
  ~Module() {
    if (factory_) factory_->release();
    if (exitDll_ && factory_) exitDll_();
    if (library_) FreeLibrary(library_);
  }
  IPluginFactory* Factory() const { return factory_; }

 private:
  using EntryProc = bool (*)();
  using FactoryProc = IPluginFactory* (*)();
  HMODULE library_;
  EntryProc initDll_ = nullptr;
  EntryProc exitDll_ = nullptr;
  IPluginFactory* factory_ = nullptr;
};

bool FindEffectClass(IPluginFactory* factory, TUID cid) {
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo info;
    if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0) {
      std::memcpy(cid, info.cid, sizeof(TUID));
      return true;
    }
  }
  return false;
}

// One instance as the host holds it: its faces, terminated and released in order.
struct Instance {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;

  ~Instance() {
    if (controller) {
      controller->setComponentHandler(nullptr);
      controller->release();
    }
    if (processor) processor->release();
    if (component) {
      component->terminate();
      component->release();
    }
  }

  bool Make(IPluginFactory* factory, const TUID cid) {
    void* object = nullptr;
    if (factory->createInstance(reinterpret_cast<const char*>(cid), IComponent::iid, &object) != kResultOk) {
      return false;
    }
    component = static_cast<IComponent*>(object);
    return component != nullptr;
  }

  bool Initialize(reference_render::NamedHost& host) {
    if (!component || component->initialize(&host) != kResultOk) return false;
    processor = Query<IAudioProcessor>(component);
    controller = Query<IEditController>(component);
    return processor && controller;
  }

  std::vector<char> Save() {
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk) return {};
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
  }

  bool Restore(const std::vector<char>& state) {
    MemoryStream stream(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
    return component->setState(&stream) == kResultOk;
  }
};

bool FindParameter(IEditController* controller, const char* title, ParamID& id) {
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info = {};
    if (controller->getParameterInfo(i, info) != kResultOk) continue;
    std::string text;
    for (int c = 0; c < 128 && info.title[c] != 0; ++c) text.push_back(static_cast<char>(info.title[c]));
    if (text == title) {
      id = info.id;
      return true;
    }
  }
  return false;
}

// The UI thread's idle time: its messages pumped until `done`, bounded in real time.
template <typename Done>
bool PumpUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + kLongestIdleWait;
  while (!done() && std::chrono::steady_clock::now() < until) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(1);
  }
  return done();
}

// Two states of the plug-in that differ in latency (LP and ZD), made on an instance of their
// own, and the latency each brings.
struct TwoStates {
  std::vector<char> states[2];
  uint32 latencies[2] = {0, 0};
};

bool MakeTwoStates(IPluginFactory* factory, const TUID cid, TwoStates& two) {
  Instance reference;
  reference_render::NamedHost host("Reference Host");
  ParamID mode = 0;
  if (!reference.Make(factory, cid) || !reference.Initialize(host) ||
      !FindParameter(reference.controller, "Filter Mode", mode)) {
    return false;
  }
  const ParamValue modes[2] = {0.0, 1.0};
  for (int i = 0; i < 2; ++i) {
    reference.controller->setParamNormalized(mode, modes[i]);
    two.states[i] = reference.Save();
  }
  for (int i = 0; i < 2; ++i) {
    if (!reference.Restore(two.states[i])) return false;
    two.latencies[i] = reference.processor->getLatencySamples();
  }
  return !two.states[0].empty() && two.latencies[0] != two.latencies[1];
}

// How the host breaks the thread rules before its restores on its UI thread.
enum class Broken {
  // The component made on a loader thread that ends; initialize and every other call on the
  // UI thread.
  kMadeOnEndedThread,
  // Everything on the UI thread but createView, made once on a loader thread that ends (the
  // view released there at once).
  kViewOnEndedThread,
  // The component made and initialised (its handler given) on a loader thread that ends; no
  // editor.
  kInitializeOnEndedThread,
  // The same on a loader thread that goes on living and never pumps its messages.
  kInitializeOnThreadNeverPumped,
};

struct HostCase {
  const char* name;
  bool toldAtOnce;
  Broken broken;
};

std::string Label(const HostCase& c) {
  const char* broken = c.broken == Broken::kMadeOnEndedThread          ? "MadeOnEndedThread"
                       : c.broken == Broken::kViewOnEndedThread       ? "ViewOnEndedThread"
                       : c.broken == Broken::kInitializeOnEndedThread ? "InitializeOnEndedThread"
                                                                       : "InitializeOnThreadNeverPumped";
  return std::string(broken) + "_" + c.name;
}

void PrintTo(const HostCase& c, std::ostream* os) { *os << Label(c); }

class LoaderThreadHost : public ::testing::TestWithParam<HostCase> {};

// Each restore to another latency on the UI thread is told. Where the thread the plug-in
// counted on has ended, the UI thread's next call makes it the UI thread again: inside the
// restore to a host told at once, at the host's next idle time on the UI thread to any other.
// Where it lives and is never pumped, the plug-in's own thread tells it within about a second.
TEST_P(LoaderThreadHost, EveryRestoreToAnotherLatencyIsTold) {
  const HostCase& c = GetParam();
  Module module;
  ASSERT_NE(module.Factory(), nullptr) << "cannot load " << kModulePath;
  TUID cid;
  ASSERT_TRUE(FindEffectClass(module.Factory(), cid));
  TwoStates two;
  ASSERT_TRUE(MakeTwoStates(module.Factory(), cid, two)) << "no two states of different latencies";

  reference_render::NamedHost host(c.name);
  Handler handler(GetCurrentThreadId());
  Instance instance;
  const auto makeAndInitialize = [&] {
    return instance.Make(module.Factory(), cid) && instance.Initialize(host) &&
           instance.controller->setComponentHandler(&handler) == kResultOk;
  };
  bool made = false;
  std::unique_ptr<loader_thread::LoaderThread> living;
  switch (c.broken) {
    case Broken::kMadeOnEndedThread:
      std::thread([&] { made = instance.Make(module.Factory(), cid); }).join();
      made = made && instance.Initialize(host) && instance.controller->setComponentHandler(&handler) == kResultOk;
      break;
    case Broken::kViewOnEndedThread:
      made = makeAndInitialize();
      std::thread([&] {
        if (IPlugView* view = instance.controller->createView(ViewType::kEditor)) view->release();
      }).join();
      break;
    case Broken::kInitializeOnEndedThread:
      std::thread([&] { made = makeAndInitialize(); }).join();
      break;
    case Broken::kInitializeOnThreadNeverPumped:
      living = std::make_unique<loader_thread::LoaderThread>();
      living->RunAndWait([&] { made = makeAndInitialize(); });
      break;
  }
  ASSERT_TRUE(made);
  ASSERT_TRUE(instance.Restore(two.states[0]));
  // The host reads the latency it starts from: nothing of it is left to tell.
  instance.processor->getLatencySamples();

  constexpr int kRestores = 12;
  int atOnce = 0;
  int told = 0;
  for (int i = 0; i < kRestores; ++i) {
    const int before = handler.LatencyRestarts();
    EXPECT_TRUE(instance.Restore(two.states[(i + 1) % 2]));
    if (handler.LatencyRestarts() > before) ++atOnce;
    if (PumpUntil([&] { return handler.LatencyRestarts() > before; })) ++told;
  }
  std::printf("[ loader   ] %s: of %d restores, told %d, at once %d, off the UI thread %d\n", Label(c).c_str(),
              kRestores, told, atOnce, handler.OffTheUiThread());
  EXPECT_EQ(told, kRestores);
  if (c.broken == Broken::kInitializeOnThreadNeverPumped) return;
  EXPECT_EQ(atOnce, c.toldAtOnce ? kRestores : 0);
  EXPECT_EQ(handler.OffTheUiThread(), 0);
}

std::vector<HostCase> HostCases() {
  std::vector<HostCase> cases;
  for (Broken broken : {Broken::kMadeOnEndedThread, Broken::kViewOnEndedThread, Broken::kInitializeOnEndedThread,
                        Broken::kInitializeOnThreadNeverPumped}) {
    cases.push_back(HostCase{"Waveform", true, broken});
    cases.push_back(HostCase{"Cubase", false, broken});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Hosts, LoaderThreadHost, ::testing::ValuesIn(HostCases()),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return Label(info.param); });

}  // namespace
