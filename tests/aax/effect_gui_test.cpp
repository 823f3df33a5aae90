// The effect-GUI object and its editor glue in one process: a plug-in of the AAX plug-in
// base with a small editor, the test host's instance object and view containers handed
// over as the library's interface types, and a window of the host's for the editor.
// Attach, replace and detach the container; sizes; the host's value changes and
// highlights reaching the controls; the host's modifier keys reaching a press; the
// editor's drags reaching the host; teardown in every order a host may choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CEffectGUI.h"
#include "AAX_SDK/Interfaces/AAX_ChunkBlock.h"
#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"
#include "framework/AAX/IPluginAAXView_Interface.h"
#include "gui_test_plugin.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/RuntimeObjects.h"
#include "platform/win32/standin_test.h"

namespace {

using aax_test::GuiTestPlugin;
using aaxhost::HostViewContainer;
using aaxhost::Offer;
using plugfw::AAX_CEffectGUI_IPLUGIN;

constexpr AAX_Result kInvalidParameterId = -20001;
constexpr AAX_Result kNullObject = -20004;
constexpr AAX_Result kNotInitialized = -20011;
// Long enough for the plug-in's 20 ms idle timer to come due once on the held clock.
constexpr unsigned kIdleMs = 40;

IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

// The default object with hooks that record what they saw.
class RecordingGui : public AAX_CEffectGUI {
 public:
  explicit RecordingGui(std::vector<std::string>& log) : mLog(log) {}
  ~RecordingGui() override { mLog.push_back("destroyed"); }
  void BindEffect() override { mLog.push_back(EffectParameters() ? "bind effect" : "bind none"); }
  void OpenView() override { mLog.push_back("open " + WindowName()); }
  // The proxy the closing view used must still be there.
  void CloseView() override { mLog.push_back("close " + WindowName()); }
  AAX_Result OnParameterChanged(const char* id) override {
    mLog.push_back(std::string("changed ") + id);
    return AAX_SUCCESS;
  }

 private:
  std::string WindowName() const {
    if (!ViewContainer()) return "-";
    const void* view = NativeView();
    return view ? static_cast<const char*>(view) : "none";
  }
  std::vector<std::string>& mLog;
};

class EffectGuiBase : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    standin::HoldClock(true);
    plugin = new GuiTestPlugin();
    void* face = nullptr;
    ASSERT_EQ(plugin->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
    effect = static_cast<AAX_IACFEffectParameters*>(face);
    ASSERT_EQ(effect->Initialize(AsUnknown(instance)), AAX_SUCCESS);
    instance.AnswerWithModuleFace(aaxhost::ids::IID_Eff1, reinterpret_cast<aaxhost::Unknown*>(effect));
  }
  void TearDown() override {
    if (effect) {
      effect->Uninitialize();
      effect->Release();
    }
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
    standin::HoldClock(false);
  }
  HostViewContainer& Container(HWND window, Offer offer = Offer::kEvery) {
    auto& container = world.Make<HostViewContainer>(offer);
    container.SetNativeView(window);
    return container;
  }
  int CallsOf(const std::string& prefix) const {
    int count = 0;
    for (const auto& call : world.transcript.Calls()) count += call.Text().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  aaxhost::HostWorld world;
  aaxhost::HostInstance& instance = world.Make<aaxhost::HostInstance>(Offer::kEvery);
  GuiTestPlugin* plugin = nullptr;  // owned by its effect face
  AAX_IACFEffectParameters* effect = nullptr;
};

// ---- The default GUI object ----

class DefaultGui : public EffectGuiBase {
 protected:
  void SetUp() override {
    EffectGuiBase::SetUp();
    gui = new RecordingGui(log);
    gui->GUIFace()->AddRef();
  }
  void TearDown() override {
    if (gui) gui->GUIFace()->Release();
    EffectGuiBase::TearDown();
  }
  std::vector<std::string> log;
  RecordingGui* gui = nullptr;
  char first[6] = "first";
  char second[7] = "second";
};

TEST_F(DefaultGui, FaceLookupAndReservedSlots) {
  void* face = nullptr;
  EXPECT_EQ(gui->QueryInterface(IID_AAX_EffectGUI, &face), AAX_SUCCESS);
  EXPECT_EQ(face, gui->GUIFace());
  static_cast<IACFUnknown*>(face)->Release();
  EXPECT_EQ(gui->QueryInterface(IID_AAX_EffectParameters_V1, &face), static_cast<AAX_Result>(0x80000004));
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(gui->ReservedSlot8(), AAX_SUCCESS);
  EXPECT_EQ(gui->ReservedSlot9(), AAX_SUCCESS);
  EXPECT_EQ(gui->ReservedSlot11(), kNullObject);
  EXPECT_EQ(gui->OnHostNotification(1, nullptr, 0), AAX_SUCCESS);
}

TEST_F(DefaultGui, InitializeWithoutHostObjectKeepsTheControllerOnly) {
  EXPECT_EQ(gui->Initialize(nullptr), kNotInitialized);
  EXPECT_NE(gui->HostController(), nullptr);
  EXPECT_EQ(gui->EffectParameters(), nullptr);
  EXPECT_EQ(gui->HostTransport(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(DefaultGui, InitializeAsksTheInstanceObjectForTheEffectAndBinds) {
  const size_t before = world.transcript.Calls().size();
  EXPECT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  std::vector<std::string> queries;
  for (size_t i = before; i < world.transcript.Calls().size(); ++i) {
    const std::string text = world.transcript.Calls()[i].Text();
    if (text.rfind("H.0(", 0) == 0) queries.push_back(text.substr(0, text.find(')') + 1));
  }
  EXPECT_EQ(queries, (std::vector<std::string>{"H.0(IID_Ctl1)", "H.0(IID_Ctl2)", "H.0(IID_Ctl3)", "H.0(IID_Ctl4)",
                                               "H.0(IID_Ctl5)", "H.0(IID_Factory)", "H.0(IID_Eff1)", "H.0(IID_Tr1)",
                                               "H.0(IID_Tr2)"}));
  EXPECT_EQ(static_cast<void*>(gui->EffectParameters()), static_cast<void*>(effect));
  EXPECT_NE(gui->HostTransport(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"bind effect"});
}

TEST_F(DefaultGui, InitializeWithoutTheEffectInterfaceStillBinds) {
  world.script.Add("H.0(IID_Eff1)=absent");
  EXPECT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  EXPECT_EQ(gui->EffectParameters(), nullptr);
  gui->RefreshAllParameters();
  EXPECT_EQ(log, std::vector<std::string>{"bind none"});
}

// The controller proxy raises the instance object's refusal of the component factory; it
// must come back as the GUI's result, not leave through the host's call.
TEST_F(DefaultGui, InitializeAnswersTheControllerProxysRaisedFailure) {
  world.script.Add("H.0(IID_Factory)=-20004");
  AAX_Result result = AAX_SUCCESS;
  EXPECT_NO_THROW(result = gui->Initialize(AsUnknown(instance)));
  EXPECT_EQ(result, kNullObject);
  EXPECT_EQ(gui->EffectParameters(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(DefaultGui, AttachOpensAndRefreshesEveryParameterInOrder) {
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  auto& container = Container(reinterpret_cast<HWND>(first));
  EXPECT_EQ(gui->AttachViewContainer(AsUnknown(container)), AAX_SUCCESS);
  EXPECT_EQ(log, (std::vector<std::string>{"bind effect", "open first", "changed MasterBypassID", "changed 1",
                                           "changed 2", "changed 3"}));
  EXPECT_EQ(gui->ViewContainerType(), 0);
  EXPECT_EQ(gui->NativeView(), first);
}

// The editor still uses the attached container while it closes: the old proxy goes only
// after the view closed on it.
TEST_F(DefaultGui, SecondAttachClosesOnTheOldContainerBeforeReplacingIt) {
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  auto& one = Container(reinterpret_cast<HWND>(first));
  auto& two = Container(reinterpret_cast<HWND>(second));
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(one)), AAX_SUCCESS);
  log.clear();
  EXPECT_EQ(gui->AttachViewContainer(AsUnknown(two)), AAX_SUCCESS);
  EXPECT_EQ(log, (std::vector<std::string>{"close first", "open second", "changed MasterBypassID", "changed 1",
                                           "changed 2", "changed 3"}));
  EXPECT_EQ(one.References() + one.v1->References() + one.v2->References(), 0);
  EXPECT_GT(two.v1->References(), 0);
  log.clear();
  EXPECT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(log, std::vector<std::string>{"close second"});
  EXPECT_EQ(gui->ViewContainer(), nullptr);
}

TEST_F(DefaultGui, DetachWithNothingAttachedClosesOnce) {
  EXPECT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(log, std::vector<std::string>{"close -"});
}

TEST_F(DefaultGui, UninitializeDetachesAndDropsEverything) {
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(reinterpret_cast<HWND>(first)))), AAX_SUCCESS);
  log.clear();
  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(log, std::vector<std::string>{"close first"});
  EXPECT_EQ(gui->ViewContainer(), nullptr);
  EXPECT_EQ(gui->EffectParameters(), nullptr);
  EXPECT_EQ(gui->HostController(), nullptr);
  EXPECT_EQ(gui->HostTransport(), nullptr);
  // A new Initialize may follow.
  log.clear();
  EXPECT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  EXPECT_EQ(log, std::vector<std::string>{"bind effect"});
}

// ---- The plug-in's GUI object ----

class PluginGui : public EffectGuiBase {
 protected:
  void SetUp() override {
    EffectGuiBase::SetUp();
    hostWindow = std::make_unique<aaxhost::HostWindow>(GuiTestPlugin::kWidth, GuiTestPlugin::kHeight);
    gui = new AAX_CEffectGUI_IPLUGIN();
    gui->GUIFace()->AddRef();
  }
  void TearDown() override {
    if (gui) gui->GUIFace()->Release();
    EffectGuiBase::TearDown();
  }
  void Open(Offer offer = Offer::kEvery) {
    ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
    ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(hostWindow->Handle(), offer))), AAX_SUCCESS);
    ASSERT_NE(plugin->GetGraphics(), nullptr);
  }
  HWND Editor() const { return static_cast<HWND>(plugin->GetGraphics()->GetWindow()); }
  void Input(standin::InputEvent::Kind kind, int x, int y) {
    standin::InputEvent event;
    event.kind = kind;
    event.window = Editor();
    event.x = x;
    event.y = y;
    standin::Input(event);
    standin::Pump(0);
  }
  void Key(standin::InputEvent::Kind kind, UINT key) {
    standin::InputEvent event;
    event.kind = kind;
    event.window = Editor();
    event.key = key;
    standin::Input(event);
    standin::Pump(0);
  }
  plugfw::IPluginAAXView_Interface* View() const {
    return static_cast<plugfw::IPluginAAXView_Interface*>(plugin->GetHostViewInterface());
  }

  // Made after the stand-in's reset.
  std::unique_ptr<aaxhost::HostWindow> hostWindow;
  AAX_CEffectGUI_IPLUGIN* gui = nullptr;
};

// Without a bound plug-in (no Initialize, Initialize without a host object, or no effect
// interface from the host) nothing may reach through the missing plug-in.
TEST_F(PluginGui, WithoutAPluginEveryOperationAnswersNotInitialized) {
  const std::vector<std::string> scripts = {"", "", "H.0(IID_Eff1)=absent"};
  for (size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(i);
    world.script.Clear();
    if (!scripts[i].empty()) world.script.Add(scripts[i]);
    if (i == 1) {
      EXPECT_EQ(gui->Initialize(nullptr), kNotInitialized);
    }
    if (i == 2) {
      EXPECT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
    }
    EXPECT_EQ(gui->Plugin(), nullptr);
    AAX_Point size{-1.f, -1.f};
    EXPECT_EQ(gui->GetViewSize(&size), kNotInitialized);
    EXPECT_EQ(size.vert, -1.f);
    EXPECT_EQ(gui->OnParameterChanged("1"), kNotInitialized);
    EXPECT_EQ(gui->SetParameterHighlight("1", true, 0), kNotInitialized);
    EXPECT_EQ(gui->AttachViewContainer(AsUnknown(Container(hostWindow->Handle()))), AAX_SUCCESS);
    EXPECT_EQ(plugin->GetGraphics(), nullptr);
    EXPECT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
    gui->Uninitialize();
  }
}

TEST_F(PluginGui, ViewSizeIsTheEditorsSizeAndFollowsAResize) {
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  AAX_Point size{0.f, 0.f};
  EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.horz, 420.f);
  EXPECT_EQ(size.vert, 400.f);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(hostWindow->Handle()))), AAX_SUCCESS);
  ASSERT_NE(plugin->GetGraphics(), nullptr);
  plugin->GetGraphics()->Resize(500, 450, 1.f);
  EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.horz, 500.f);
  EXPECT_EQ(size.vert, 450.f);
  // The host was asked for the new size: height first.
  EXPECT_EQ(CallsOf("View1.6(450,500)"), 1);
  EXPECT_EQ(gui->GetViewSize(nullptr), AAX_SUCCESS);
}

TEST_F(PluginGui, PluginWithoutEditorOpensNothingAndLeavesTheSize) {
  gui->GUIFace()->Release();
  gui = nullptr;
  effect->Uninitialize();
  effect->Release();
  plugin = new GuiTestPlugin(false);
  void* face = nullptr;
  ASSERT_EQ(plugin->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
  effect = static_cast<AAX_IACFEffectParameters*>(face);
  ASSERT_EQ(effect->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  auto& other = world.Make<aaxhost::HostInstance>(Offer::kEvery);
  other.AnswerWithModuleFace(aaxhost::ids::IID_Eff1, reinterpret_cast<aaxhost::Unknown*>(effect));
  gui = new AAX_CEffectGUI_IPLUGIN();
  gui->GUIFace()->AddRef();
  ASSERT_EQ(gui->Initialize(AsUnknown(other)), AAX_SUCCESS);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(hostWindow->Handle()))), AAX_SUCCESS);
  EXPECT_EQ(plugin->GetGraphics(), nullptr);
  AAX_Point size{-1.f, -2.f};
  EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.vert, -1.f);
  EXPECT_EQ(size.horz, -2.f);
  EXPECT_EQ(gui->SetParameterHighlight("1", true, 0), kInvalidParameterId);
}

TEST_F(PluginGui, OpenViewHandsTheContainerToTheEditor) {
  Open();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->GetViewContainer(), gui->ViewContainer());
  EXPECT_EQ(GetParent(Editor()), hostWindow->Handle());
  // A container without a window opens nothing.
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(nullptr))), AAX_SUCCESS);
  EXPECT_EQ(plugin->GetGraphics(), nullptr);
}

TEST_F(PluginGui, ReplacingTheContainerReopensTheEditorOnTheNewOne) {
  Open();
  aaxhost::HostWindow other(GuiTestPlugin::kWidth, GuiTestPlugin::kHeight);
  auto& container = Container(other.Handle());
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(container)), AAX_SUCCESS);
  ASSERT_NE(plugin->GetGraphics(), nullptr);
  EXPECT_EQ(GetParent(Editor()), other.Handle());
  EXPECT_EQ(View()->GetViewContainer(), gui->ViewContainer());
  EXPECT_EQ(gui->NativeView(), other.Handle());
  ASSERT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(plugin->GetGraphics(), nullptr);
  EXPECT_EQ(container.v1->References(), 0);
}

// A host change reaches the plug-in's reaction twice: from the host-thread path (position
// 29) and again from the GUI's notification on the UI thread, with source "Host" and no
// sample offset. Each queues the value for the editor, whose idle work puts it into the
// controls.
TEST_F(PluginGui, HostValueChangeRunsTheReactionAgainOnTheUiThreadAndQueuesTheValue) {
  Open();
  standin::Pump(kIdleMs);  // the refresh of the attach reaches the controls
  plugin->ClearRecords();
  const std::thread::id ui = std::this_thread::get_id();
  std::thread hostThread([&] { EXPECT_EQ(effect->ApplyHostParameterValue("2", 0.25), AAX_SUCCESS); });
  const std::thread::id host = hostThread.get_id();
  hostThread.join();
  ASSERT_EQ(plugin->Changes().size(), 1u);
  EXPECT_EQ(plugin->Changes()[0].thread, host);
  EXPECT_NE(plugin->Probe(1)->GetValue(), 0.25);  // until the idle work runs
  EXPECT_EQ(gui->OnParameterChanged("2"), AAX_SUCCESS);
  const auto changes = plugin->Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].paramIdx, 1);
  EXPECT_EQ(changes[1].source, 1);
  EXPECT_EQ(changes[1].sampleOffset, -1);
  EXPECT_EQ(changes[1].thread, ui);
  const auto queued = plugin->QueuedValues();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].thread, host);
  EXPECT_EQ(queued[1].thread, ui);
  for (const auto& value : queued) {
    EXPECT_EQ(value.paramIdx, 1);
    EXPECT_DOUBLE_EQ(value.value, 0.25);
  }
  EXPECT_DOUBLE_EQ(plugin->GetParam(1)->ToNormalized(plugin->GetParam(1)->Value()), 0.25);
  standin::Pump(kIdleMs);
  EXPECT_DOUBLE_EQ(plugin->Probe(1)->GetValue(), 0.25);
  // Identifiers that name no framework parameter change nothing.
  for (const char* id : {"MasterBypassID", "0", "4", "abc"}) {
    EXPECT_EQ(gui->OnParameterChanged(id), kInvalidParameterId) << id;
  }
  EXPECT_EQ(plugin->Changes().size(), 2u);
  EXPECT_EQ(plugin->QueuedValues().size(), 2u);
}

// The editor's queue takes values from a host thread and from the UI thread at once while
// the idle work drains it: every value arrives whole and the last of each parameter wins.
// The host thread keeps pace with the UI thread's calls (through a relaxed counter, which
// orders nothing), so the pushes of both threads meet on the same slots; ThreadSanitizer
// then sees whether they are serialised.
TEST_F(PluginGui, HostAndUiThreadsQueueEditorValuesTogether) {
  Open();
  standin::Pump(kIdleMs);
  plugin->ClearRecords();
  constexpr int kUiCalls = 2000;
  constexpr int kCallsPerIdle = 20;
  effect->ApplyHostParameterValue("1", 0.75);
  // From here on the host thread alone calls the effect face, as hosts do, until the UI
  // thread has made its calls.
  std::atomic<int> uiCalls{0};
  std::atomic<bool> stop{false};
  std::thread hostThread([&] {
    for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
      while (uiCalls.load(std::memory_order_relaxed) <= i && !stop.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
      }
      effect->ApplyHostParameterValue("2", (i % 100) / 100.0);
    }
  });
  for (int i = 1; i <= kUiCalls; ++i) {
    EXPECT_EQ(gui->OnParameterChanged("1"), AAX_SUCCESS);
    uiCalls.store(i, std::memory_order_relaxed);
    if (i % kCallsPerIdle == 0) standin::Pump(kIdleMs);
  }
  stop.store(true);
  hostThread.join();
  standin::Pump(kIdleMs);
  effect->ApplyHostParameterValue("2", 1.0);
  standin::Pump(kIdleMs);
  EXPECT_DOUBLE_EQ(plugin->Probe(0)->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(plugin->Probe(1)->GetValue(), 1.0);
  for (const auto& value : plugin->QueuedValues()) {
    EXPECT_TRUE(value.paramIdx == 0 || value.paramIdx == 1) << value.paramIdx;
    EXPECT_GE(value.value, 0.0);
    EXPECT_LE(value.value, 1.0);
  }
}

// A state the host restores reaches the editor through its queue: the host's thread queues
// every restored value and leaves the controls alone; the editor's idle work on the UI
// thread shows them.
TEST_F(PluginGui, ARestoredStateReachesTheEditorThroughItsQueue) {
  Open();
  const double saved[GuiTestPlugin::kParams] = {0.25, 0.75, 0.0};
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) {
    ASSERT_EQ(effect->ApplyHostParameterValue(std::to_string(i + 1).c_str(), saved[i]), AAX_SUCCESS);
  }
  uint32_t id = 0;
  ASSERT_EQ(effect->GetChunkIdAt(0, &id), AAX_SUCCESS);
  uint32_t size = 0;
  ASSERT_EQ(effect->GetChunkSize(id, &size), AAX_SUCCESS);
  std::vector<char> bytes(AAX_ChunkBlockBytes(size));
  auto* record = reinterpret_cast<AAX_ChunkBlock*>(bytes.data());
  ASSERT_EQ(effect->GetChunk(id, record), AAX_SUCCESS);
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) {
    ASSERT_EQ(effect->ApplyHostParameterValue(std::to_string(i + 1).c_str(), 1.0), AAX_SUCCESS);
  }
  standin::Pump(kIdleMs);
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) ASSERT_DOUBLE_EQ(plugin->Probe(i)->GetValue(), 1.0) << i;
  plugin->ClearRecords();
  std::thread hostThread([&] { EXPECT_EQ(effect->SetChunk(id, record), AAX_SUCCESS); });
  const std::thread::id host = hostThread.get_id();
  hostThread.join();
  const auto queued = plugin->QueuedValues();
  ASSERT_EQ(queued.size(), static_cast<size_t>(GuiTestPlugin::kParams));
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) {
    EXPECT_EQ(queued[i].paramIdx, i);
    EXPECT_DOUBLE_EQ(queued[i].value, saved[i]) << i;
    EXPECT_EQ(queued[i].thread, host) << i;
    EXPECT_DOUBLE_EQ(plugin->Probe(i)->GetValue(), 1.0) << i << ": before the UI thread's idle work";
  }
  standin::Pump(kIdleMs);
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) EXPECT_DOUBLE_EQ(plugin->Probe(i)->GetValue(), saved[i]) << i;
}

// A state that cannot be serialised is no chunk: GetChunkSize answers the failure code with
// a size of 0, and GetChunk, with no image left to hand over, writes nothing; once the
// state serialises again, GetChunk writes the state in effect.
TEST_F(EffectGuiBase, AStateThatCannotBeSerialisedIsAFailure) {
  constexpr AAX_Result kIncorrectChunkSize = -20008;
  uint32_t id = 0;
  ASSERT_EQ(effect->GetChunkIdAt(0, &id), AAX_SUCCESS);
  uint32_t size = 0;
  ASSERT_EQ(effect->GetChunkSize(id, &size), AAX_SUCCESS);  // an image is kept
  ASSERT_GT(size, 0u);
  const uint32_t stateSize = size;
  plugin->refuseState = true;
  size = 77;
  EXPECT_EQ(effect->GetChunkSize(id, &size), kIncorrectChunkSize);
  EXPECT_EQ(size, 0u);
  const size_t room = stateSize + 64;
  std::vector<uint8_t> bytes(AAX_ChunkBlockBytes(room), 0xA5);
  auto* record = reinterpret_cast<AAX_ChunkBlock*>(bytes.data());
  for (const int32_t field : {0, static_cast<int32_t>(room)}) {
    SCOPED_TRACE(field);
    record->fSize = field;
    EXPECT_EQ(effect->GetChunk(id, record), kIncorrectChunkSize);
    EXPECT_EQ(record->fSize, field);
    EXPECT_TRUE(std::all_of(bytes.begin() + offsetof(AAX_ChunkBlock, fData), bytes.end(),
                            [](uint8_t b) { return b == 0xA5; }));
  }
  plugin->refuseState = false;
  record->fSize = static_cast<int32_t>(room);
  EXPECT_EQ(effect->GetChunk(id, record), AAX_SUCCESS);
  EXPECT_EQ(record->fSize, static_cast<int32_t>(stateSize));
}

// The host names the track with 'AXtn' and its string object; the latest name is kept.
TEST_F(PluginGui, TheHostsTrackNameIsKept) {
  constexpr int32_t kTrackName = 0x4158746E;  // 'AXtn'
  const std::string longName(300, 'n');
  const struct {
    const char* what;
    int32_t type;
    const char* name;  // null: no data
    std::string kept;
  } steps[] = {
      {"a name", kTrackName, "Vocals", "Vocals"},
      {"a new name", kTrackName, "Lead Vox", "Lead Vox"},
      {"no data", kTrackName, nullptr, "Lead Vox"},
      {"another notification", 0x41535076 /* 'ASPv' */, "Drums", "Lead Vox"},
      {"a long name", kTrackName, longName.c_str(), longName},
      {"an empty name", kTrackName, "", ""},
  };
  plugfw::TextBuffer name;
  plugin->GetTrackName(name);
  EXPECT_STREQ(name.Get(), "");  // none until the host sends one
  for (const auto& step : steps) {
    aaxhost::HostString text(step.name ? step.name : "");
    int32_t flag = 0;
    void* data = step.name ? static_cast<void*>(static_cast<aaxhost::HostStringInterface*>(&text)) : nullptr;
    if (step.type != kTrackName) data = &flag;
    EXPECT_EQ(effect->OnHostNotification(step.type, data, 0), AAX_SUCCESS) << step.what;
    plugin->GetTrackName(name);
    EXPECT_EQ(std::string(name.Get()), step.kept) << step.what;
  }
}

// The editor asks the host for a new size through the view container only while it is
// open and only for a size other than the stored one; the size is stored in every case.
TEST_F(PluginGui, ResizeHostViewReachesTheContainerOnlyWhenTheSizeChanges) {
  EXPECT_TRUE(plugin->ResizeHostView(500, 450));  // editor closed
  EXPECT_EQ(CallsOf("View1.6("), 0);
  EXPECT_EQ(plugin->GetEditorWidth(), 500);
  EXPECT_EQ(plugin->GetEditorHeight(), 450);
  Open();
  const int width = plugin->GetEditorWidth();
  const int height = plugin->GetEditorHeight();
  const struct {
    const char* what;
    int width;
    int height;
    const char* call;  // null: the host is not asked
  } steps[] = {
      {"the stored size", width, height, nullptr},
      {"wider", width + 210, height, "View1.6(400,630)"},
      {"the same again", width + 210, height, nullptr},
      {"taller only", width + 210, height + 100, "View1.6(500,630)"},
      {"back", width, height, "View1.6(400,420)"},
  };
  for (const auto& step : steps) {
    const int before = CallsOf("View1.6(");
    EXPECT_TRUE(plugin->ResizeHostView(step.width, step.height)) << step.what;
    EXPECT_EQ(CallsOf("View1.6("), before + (step.call ? 1 : 0)) << step.what;
    if (step.call) {
      EXPECT_EQ(CallsOf(step.call), 1) << step.what;
    }
    EXPECT_EQ(plugin->GetEditorWidth(), step.width) << step.what;
    EXPECT_EQ(plugin->GetEditorHeight(), step.height) << step.what;
  }
  ASSERT_EQ(gui->AttachViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_TRUE(plugin->ResizeHostView(300, 300));
  EXPECT_EQ(CallsOf("View1.6(300"), 0);
}

// A plug-in without an editor answers true and keeps no size.
TEST_F(EffectGuiBase, ResizeHostViewWithoutAnEditorKeepsNothing) {
  auto* noEditor = new GuiTestPlugin(false);
  void* face = nullptr;
  ASSERT_EQ(noEditor->HostFace()->QueryInterface(IID_AAX_EffectParameters_V1, &face), AAX_SUCCESS);
  auto* other = static_cast<AAX_IACFEffectParameters*>(face);
  const int width = noEditor->GetEditorWidth();
  EXPECT_TRUE(noEditor->ResizeHostView(width + 100, 300));
  EXPECT_EQ(noEditor->GetEditorWidth(), width);
  other->Release();
}

// Every value goes to the host twice: once through the editor's path (which runs the
// plug-in's reaction with source "UI"), once directly; in index order.
TEST_F(EffectGuiBase, NotifyHostAllParamsSendsEachValueTwiceInOrder) {
  const double expected[GuiTestPlugin::kParams] = {plugin->GetParam(0)->ToNormalized(plugin->GetParam(0)->Value()),
                                                   plugin->GetParam(1)->ToNormalized(plugin->GetParam(1)->Value()),
                                                   plugin->GetParam(2)->ToNormalized(plugin->GetParam(2)->Value())};
  plugin->ClearRecords();
  const size_t mark = world.transcript.Calls().size();
  plugin->NotifyHostAllParams();
  std::vector<std::string> requests;
  const auto& calls = world.transcript.Calls();
  for (size_t i = mark; i < calls.size(); ++i) {
    if (calls[i].Text().rfind("A.5(", 0) == 0) requests.push_back(calls[i].Text());
  }
  ASSERT_EQ(requests.size(), 2u * GuiTestPlugin::kParams);
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) {
    const std::string prefix = "A.5(\"" + std::to_string(i + 1) + "\",";
    EXPECT_EQ(requests[2 * i].rfind(prefix, 0), 0u) << requests[2 * i];
    EXPECT_EQ(requests[2 * i + 1], requests[2 * i]);
  }
  const auto changes = plugin->Changes();
  ASSERT_EQ(changes.size(), static_cast<size_t>(GuiTestPlugin::kParams));
  for (int i = 0; i < GuiTestPlugin::kParams; ++i) {
    EXPECT_EQ(changes[i].paramIdx, i);
    EXPECT_EQ(changes[i].source, 3);  // "UI"
    EXPECT_DOUBLE_EQ(plugin->GetParam(i)->ToNormalized(plugin->GetParam(i)->Value()), expected[i]);
  }
}

TEST_F(PluginGui, HighlightsReachTheControlsOfTheParameter) {
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  EXPECT_EQ(gui->SetParameterHighlight("1", true, 0), kInvalidParameterId);
  ASSERT_EQ(gui->AttachViewContainer(AsUnknown(Container(hostWindow->Handle()))), AAX_SUCCESS);
  EXPECT_EQ(gui->SetParameterHighlight("2", true, 2), AAX_SUCCESS);
  EXPECT_FALSE(plugin->Probe(0)->GetHostHighlight());
  EXPECT_TRUE(plugin->Probe(1)->GetHostHighlight());
  EXPECT_FALSE(plugin->Probe(2)->GetHostHighlight());
  for (const char* ignored : {"0", "abc", "MasterBypassID"}) {
    EXPECT_EQ(gui->SetParameterHighlight(ignored, true, 1), AAX_SUCCESS) << ignored;
  }
  EXPECT_FALSE(plugin->Probe(0)->GetHostHighlight());
  EXPECT_EQ(gui->SetParameterHighlight("2", false, 2), AAX_SUCCESS);
  EXPECT_FALSE(plugin->Probe(1)->GetHostHighlight());
}

struct ModifierCase {
  const char* name;
  bool keyboardAlt;      // the alt key held as the editor's window sees it
  int32_t hostModifiers;
  const char* hostRule;  // the host's answer to the query, when not success
  bool expectedAlt;
};

TEST_F(PluginGui, HostModifierKeysReachAPressOnAParameterControl) {
  const ModifierCase cases[] = {
      {"alt from the host", false, 4, nullptr, true},
      {"host without alt overrides the keyboard", true, 0, nullptr, false},
      {"other host keys only", false, 3, nullptr, false},
      {"host cannot tell: the keyboard's alt stays", true, 4, "View1.5=-20009", true},
      {"host cannot tell, no alt", false, 4, "View1.5=-20009", false},
  };
  ASSERT_EQ(gui->Initialize(AsUnknown(instance)), AAX_SUCCESS);
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.name);
    world.script.Clear();
    if (c.hostRule) world.script.Add(c.hostRule);
    auto& container = Container(hostWindow->Handle());
    container.v1->modifiers = c.hostModifiers;
    ASSERT_EQ(gui->AttachViewContainer(AsUnknown(container)), AAX_SUCCESS);
    ASSERT_NE(plugin->GetGraphics(), nullptr);
    if (c.keyboardAlt) Key(standin::InputEvent::KeyDown, VK_MENU);
    const int queries = CallsOf("View1.5");
    Input(standin::InputEvent::Press, 70, 150);
    Input(standin::InputEvent::Release, 70, 150);
    EXPECT_EQ(plugin->Probe(0)->presses, 1);
    EXPECT_EQ(plugin->Probe(0)->lastAlt, c.expectedAlt);
    EXPECT_EQ(CallsOf("View1.5"), queries + 1);
    // The background is bound to no parameter: the host is not asked.
    Input(standin::InputEvent::Press, 5, 5);
    Input(standin::InputEvent::Release, 5, 5);
    EXPECT_EQ(CallsOf("View1.5"), queries + 1);
    if (c.keyboardAlt) Key(standin::InputEvent::KeyUp, VK_MENU);
  }
}

// A drag on a control asks the host to touch, change and release the parameter.
TEST_F(PluginGui, EditorDragReachesTheHostAsAGesture) {
  Open();
  auto& automation = *instance.automation;
  automation.requests.clear();
  const size_t before = world.transcript.Calls().size();
  Input(standin::InputEvent::Press, 70, 150);
  Input(standin::InputEvent::Move, 70, 130);
  Input(standin::InputEvent::Release, 70, 130);
  std::vector<std::string> calls;
  for (size_t i = before; i < world.transcript.Calls().size(); ++i) {
    const std::string text = world.transcript.Calls()[i].Text();
    if (text.rfind("A.", 0) == 0 || text.rfind("View1.5", 0) == 0) calls.push_back(text.substr(0, text.find('(')));
  }
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls.front(), "View1.5");
  EXPECT_EQ(calls[1], "A.7");
  EXPECT_EQ(calls.back(), "A.8");
  ASSERT_FALSE(automation.requests.empty());
  EXPECT_EQ(automation.requests.back().first, "1");
  EXPECT_GT(automation.requests.back().second, 0.5);
}

TEST_F(PluginGui, ReleasingTheGuiWhileAttachedClosesTheEditorFirst) {
  Open();
  auto& container = *world.ObjectsOf("V").back();
  gui->GUIFace()->Release();
  gui = nullptr;
  EXPECT_EQ(plugin->GetGraphics(), nullptr);
  EXPECT_EQ(container.References(), 0);
}

TEST_F(PluginGui, UninitializeWhileAttachedClosesTheEditorAndForgetsThePlugin) {
  Open();
  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(plugin->GetGraphics(), nullptr);
  EXPECT_EQ(gui->Plugin(), nullptr);
  AAX_Point size{0.f, 0.f};
  EXPECT_EQ(gui->GetViewSize(&size), kNotInitialized);
}

}  // namespace
