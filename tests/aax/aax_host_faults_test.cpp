// The built AAX bundle against host objects that throw. One road drives the module as a
// host does, through every face: start-up and registration, an effect instance with its
// parameters, automation, notifications, state chunk, page table and rendered blocks, its
// GUI with the editor open in a host window (a drag on a knob; a drag on the corner that
// rescales the editor and asks the host for a new view size), and the teardown. The sweep
// runs the road once per rule of the test host's script language: for every host call the
// road makes (each kind and position, each identifier of a query), the host object throws
// a standard exception or a bare integer at every such call, and at the first, the second
// and the last alone; the host services throw while the module reports a failure. Every
// call into the module must come back with a result, nothing may stay alive and the
// host's references must balance; the sanitizer build checks that nothing leaked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "aax_bundle_support.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "platform/win32/standin_test.h"
#include "state/state_test_support.h"

namespace {

using aaxhost::EffectGui;
using aaxhost::EffectInstance;
using aaxhost::HostString;
using aaxhost::Result;

constexpr int32_t kNotificationTrackName = 0x4158746E;  // 'AXtn'
constexpr int32_t kNotificationOffline = 0x41586F66;    // 'AXof'
constexpr int32_t kNotificationOnline = 0x41586F78;     // 'AXox'
constexpr int32_t kNotificationPreview = 0x41535076;    // 'ASPv'
constexpr int kBlock = 256;
constexpr int kBlocks = 3;
// The Slope knob's centre in the editor (pixels at 96 dpi).
constexpr int kSlopeX = 211;
constexpr int kSlopeY = 259;
// The corner resizer, at the editor's bottom right.
constexpr int kCornerX = 414;
constexpr int kCornerY = 394;
constexpr int kDragSteps = 4;
// Time of the editor's UI loop after an input: the idle timer (20 ms) runs twice.
constexpr unsigned kIdleMs = 45;
// Processes of the sweep: each runs every kShards-th rule.
constexpr int kShards = 4;

// One road of the module with a fresh host whose objects answer by the rules.
class FaultRoad {
 public:
  FaultRoad(const aaxhost::Module& module, const std::vector<std::string>& rules) : mModule(module) {
    for (const std::string& rule : rules) mRulesTaken = host.World().script.Add(rule) && mRulesTaken;
  }

  void Run() {
    const aaxhost::EntryPoints& entries = mModule.Entries();
    standin::HoldClock(true);
    Call("ACFStartup", [&] { return entries.startup(host.Root()); });
    bool definition = false;
    const Result registered = Call("ACFRegisterPlugin", [&] { return host.Register(mModule, definition); });
    if (registered == 0) RunInstance();
    live = entries.canUnloadNow(nullptr);
    Call("ACFShutdown", [&] { return entries.shutdown(nullptr); });
    unbalanced = host.FinishAndCheckBalance();
    standin::Pump(0);
    standin::HoldClock(false);
    standin::Reset();
  }

  bool RulesTaken() const { return mRulesTaken; }

  aaxhost::Host host;
  std::vector<std::string> escapes;  // "operation: what left it"
  int32_t live = -1;                 // live objects after the last release
  std::vector<std::string> unbalanced;

 private:
  // Runs one call into the module; an exception that leaves it is recorded, not raised.
  template <class Body>
  Result Call(const std::string& operation, Body&& body) {
    try {
      return body();
    } catch (const std::exception& error) {
      escapes.push_back(operation + ": " + error.what());
    } catch (int32_t raised) {
      escapes.push_back(operation + ": raised " + std::to_string(raised));
    } catch (...) {
      escapes.push_back(operation + ": unknown exception");
    }
    return 0;
  }
  template <class Body>
  void Do(const std::string& operation, Body&& body) {
    Call(operation, [&] {
      body();
      return Result{0};
    });
  }

  void RunInstance() {
    EffectInstance effect(host, 2);
    std::string error;
    bool created = false;
    Do("create the effect", [&] { created = effect.Create(error); });
    if (!created) return;
    const Result initialized = Call("Initialize", [&] { return effect.Initialize(); });
    Parameters(effect);
    Values(effect);
    Notifications(effect);
    State(effect);
    Reserved(effect);
    if (initialized == 0) Render(effect);
    Editor(effect);
    Call("Uninitialize", [&] { return effect.Uninitialize(); });
    Do("Release", [&] { effect.Release(); });
  }

  void Parameters(EffectInstance& effect) {
    aaxhost::EffectFace& face = effect.Face();
    Do("the parameter list", [&] { effect.Parameters(); });
    Call("GetBypassParameterId", [&] {
      HostString id;
      return face.GetBypassParameterId(&id);
    });
    Call("GetParameterShortName", [&] {
      HostString name;
      return face.GetParameterShortName("5", &name, 4);
    });
    Call("GetParameterOrientation", [&] {
      int32_t orientation = 0;
      return face.GetParameterOrientation("5", &orientation);
    });
    Call("FindParameter", [&] {
      void* parameter = nullptr;
      return face.FindParameter("5", &parameter);
    });
    Call("GetParameterIndex", [&] {
      int32_t index = 0;
      return face.GetParameterIndex("5", &index);
    });
    Call("GetParameterValueInfo", [&] {
      int32_t value = 0;
      return face.GetParameterValueInfo("5", 0, &value);
    });
    Call("ParameterTextToValue", [&] {
      HostString text("25");
      double normalized = 0.0;
      return face.ParameterTextToValue("5", &normalized, &text);
    });
    Call("GetParameterValueText", [&] {
      HostString text;
      return face.GetParameterValueText("5", &text, 16);
    });
    Call("SetParameterDefaultValue", [&] { return face.SetParameterDefaultValue("5", 0.5); });
  }

  void Values(EffectInstance& effect) {
    aaxhost::EffectFace& face = effect.Face();
    Call("SetParameterValue", [&] { return face.SetParameterValue("5", 0.3); });
    Call("SetParameterValueRelative", [&] { return face.SetParameterValueRelative("5", 0.1); });
    Call("BeginParameterTouch", [&] { return face.BeginParameterTouch("5"); });
    Call("EndParameterTouch", [&] { return face.EndParameterTouch("5"); });
    Do("ApplyHostParameterValue (requests)", [&] { effect.ApplyRequests(); });
    Call("ApplyHostParameterValueRelative", [&] { return face.ApplyHostParameterValueRelative("5", -0.05); });
    Call("ApplyHostParameterValue", [&] { return face.ApplyHostParameterValue("MasterBypassID", 0.0); });
    Call("GetChangeCount", [&] {
      int32_t count = 0;
      return face.GetChangeCount(&count);
    });
  }

  void Notifications(EffectInstance& effect) {
    aaxhost::EffectFace& face = effect.Face();
    HostString track("Track 1");
    int32_t preview = 1;
    Call("OnHostNotification track name", [&] { return face.OnHostNotification(kNotificationTrackName, &track, 0); });
    Call("OnHostNotification offline", [&] { return face.OnHostNotification(kNotificationOffline, nullptr, 0); });
    Call("OnHostNotification online", [&] { return face.OnHostNotification(kNotificationOnline, nullptr, 0); });
    Call("OnHostNotification preview", [&] {
      return face.OnHostNotification(kNotificationPreview, &preview, sizeof preview);
    });
  }

  void State(EffectInstance& effect) {
    std::vector<uint8_t> chunk;
    std::string error;
    Call("GetChunkCount", [&] {
      int32_t count = 0;
      return effect.Face().GetChunkCount(&count);
    });
    const Result saved = Call("the state chunk saved", [&] { return effect.SaveChunk(chunk, error); });
    if (saved != 0) return;
    Call("SetChunk", [&] { return effect.LoadChunk(chunk); });
    Call("CompareChunk", [&] {
      bool equal = false;
      return effect.CompareChunk(chunk, equal);
    });
  }

  void Reserved(EffectInstance& effect) {
    aaxhost::EffectFace& face = effect.Face();
    Call("Reserved28", [&] { return face.Reserved28(); });
    Call("Reserved41", [&] { return face.Reserved41(); });
    Call("Reserved42", [&] {
      int32_t out = 0;
      return face.Reserved42(nullptr, nullptr, nullptr, &out);
    });
    Call("Reserved43 to 49", [&] {
      return face.Reserved43() | face.Reserved44() | face.Reserved45() | face.Reserved46() |
             face.Reserved47() | face.Reserved48() | face.Reserved49();
    });
    auto& table = host.World().Make<aaxhost::HostPageTable>(aaxhost::Offer::kEvery);
    Call("OnPageTableRequest", [&] { return face.OnPageTableRequest(0, 0, nullptr, table.Face()); });
  }

  // Blocks before and after a longer filter: the latency goes to the host.
  void Render(EffectInstance& effect) {
    std::vector<std::vector<float>> input(2, std::vector<float>(kBlock * kBlocks, 0.25f));
    std::vector<std::vector<float>> output;
    Do("render", [&] { effect.Render(input, output, kBlock); });
    const std::string quality = effect.FindParameter("Quality");
    Call("ApplyHostParameterValue Quality", [&] { return effect.Automate(quality, 1.0); });
    Do("render after a latency change", [&] { effect.Render(input, output, kBlock); });
  }

  void Editor(EffectInstance& effect) {
    EffectGui gui(effect);
    std::string error;
    bool created = false;
    Do("create the GUI", [&] { created = gui.Create(error); });
    if (!created) return;
    aaxhost::GuiFace& face = gui.Face();
    aaxhost::HostWindow window(420, 400);
    aaxhost::HostViewContainer& container = gui.MakeContainer(window.Handle());
    Call("GUI Initialize", [&] { return face.Initialize(effect.Instance().Face()); });
    Call("AttachViewContainer", [&] { return gui.Attach(&container); });
    Do("open", [] { standin::Pump(kIdleMs); });
    Call("GetViewSize", [&] {
      aaxhost::GuiPoint size{0.f, 0.f};
      return face.GetViewSize(&size);
    });
    Call("OnParameterChanged", [&] { return face.OnParameterChanged("5"); });
    Call("SetParameterHighlight", [&] { return face.SetParameterHighlight("5", true, 1); });
    Call("GUI reserved", [&] { return face.Reserved8() | face.Reserved9() | face.Reserved11(); });
    Call("GUI OnHostNotification", [&] { return face.OnHostNotification(kNotificationTrackName, nullptr, 0); });
    if (HWND editor = FirstChild(window.Handle())) {
      Drag(editor, kSlopeX, kSlopeY, 0, -10);
      Drag(editor, kCornerX, kCornerY, -8, -8);
    }
    Call("SetParameterHighlight off", [&] { return face.SetParameterHighlight("5", false, 1); });
    Call("AttachViewContainer null", [&] { return gui.Detach(); });
    Call("GUI Uninitialize", [&] { return gui.Uninitialize(); });
    Do("GUI Release", [&] { gui.Release(); });
  }

  // A press, a drag in steps and a release, then the idle time after it: on a knob the
  // host's modifier keys are asked for and the values go to the host between a touch and a
  // release; on the corner the editor rescales and asks the host for a new view size.
  void Drag(HWND editor, int x, int y, int stepX, int stepY) {
    Do("drag in the editor", [&] {
      Input(editor, standin::InputEvent::Move, x, y);
      Input(editor, standin::InputEvent::Press, x, y);
      for (int step = 1; step <= kDragSteps; ++step) {
        standin::Pump(0);
        Input(editor, standin::InputEvent::Move, x + stepX * step, y + stepY * step);
      }
      standin::Pump(0);
      Input(editor, standin::InputEvent::Release, x + stepX * kDragSteps, y + stepY * kDragSteps);
      standin::Pump(kIdleMs);
    });
  }

  static HWND FirstChild(HWND window) {
    HWND child = nullptr;
    EnumChildWindows(
        window,
        [](HWND found, LPARAM out) -> BOOL {
          *reinterpret_cast<HWND*>(out) = found;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&child));
    return child;
  }

  static void Input(HWND window, standin::InputEvent::Kind kind, int x, int y) {
    standin::InputEvent event{};
    event.kind = kind;
    event.window = window;
    event.x = x;
    event.y = y;
    standin::Input(event);
  }

  const aaxhost::Module& mModule;
  bool mRulesTaken = true;
};

// The host calls of a road without rules: kind, position and, for a query, the identifier,
// with the number of such calls.
using CallKey = std::tuple<std::string, int, std::string>;

std::map<CallKey, int> CallsOf(const aaxhost::HostWorld& world) {
  std::map<CallKey, int> calls;
  for (const aaxhost::CallRecord& call : world.transcript.Calls()) {
    if (call.position == 1 || call.position == 2) continue;  // references: never scripted
    ++calls[{call.kind, call.position, call.position == 0 ? call.arguments : std::string()}];
  }
  return calls;
}

// The sweep: for each host call of the clean road (kind, position and, for a query, the
// identifier), the host object throws a standard exception or an integer at every such
// call, and at the first, the second and the last such call alone. Then the host
// services: they are called only when the module reports a failure, so each throws while
// a failure is being reported.
using RuleSet = std::vector<std::string>;

std::vector<RuleSet> SweepRules(const std::map<CallKey, int>& calls) {
  std::vector<RuleSet> rules;
  for (const auto& [key, count] : calls) {
    const auto& [kind, position, label] = key;
    std::string target = kind + "." + std::to_string(position);
    if (!label.empty()) target += "(" + label + ")";
    const std::set<int> occurrences{1, std::min(2, count), count};
    for (const char* answer : {"throw", "throw-int"}) {
      rules.push_back({target + "=" + answer});
      for (int occurrence : occurrences) {
        rules.push_back({target + "#" + std::to_string(occurrence) + "=" + answer});
      }
    }
  }
  const RuleSet failures[] = {{"E.4=-20001"}, {"K.13#3=-20004"}, {"H.0(IID_Factory)#1=-20001"},
                              {"H.0(IID_Auto)#1=throw"}, {"V.0(IID_View1)=throw"}};
  for (const RuleSet& failure : failures) {
    for (const char* service : {"t.4", "a.6"}) {
      for (const char* answer : {"throw", "throw-int"}) {
        RuleSet set = failure;
        set.push_back(std::string(service) + "=" + answer);
        rules.push_back(set);
      }
    }
  }
  return rules;
}

class AaxHostFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dataHome.Path().empty());
    std::string error;
    ASSERT_TRUE(module.Load(aax_test::kBundlePath, error)) << error;
  }

  state_test::TempDataHome dataHome;
  aaxhost::Module module;
};

// The road without rules answers everything and reaches every face the sweep relies on.
TEST_F(AaxHostFaultsTest, CleanRoadReachesEveryFace) {
  FaultRoad road(module, {});
  road.Run();
  EXPECT_TRUE(road.escapes.empty()) << ::testing::PrintToString(road.escapes);
  EXPECT_EQ(road.live, 0);
  EXPECT_TRUE(road.unbalanced.empty()) << ::testing::PrintToString(road.unbalanced);
  const std::map<CallKey, int> calls = CallsOf(road.host.World());
  const std::vector<CallKey> reached = {
      {"E", 4, ""},     {"K", 16, ""}, {"M", 4, ""},     {"H", 0, "IID_Auto"},
      {"Ctl1", 4, ""},         {"Ctl1", 5, ""},  {"Ctl1", 6, ""}, {"Ctl1", 10, ""}, {"Ctl1", 12, ""},
      {"A", 3, ""},            {"A", 4, ""},     {"A", 5, ""},  {"A", 6, ""},     {"A", 7, ""},
      {"A", 8, ""},            {"PT", 0, "IID_PT1"}, {"V", 0, "IID_View1"}, {"View1", 4, ""},
      {"View1", 5, ""},        {"View1", 6, ""}};
  for (const CallKey& key : reached) {
    EXPECT_EQ(calls.count(key), 1u) << std::get<0>(key) << "." << std::get<1>(key) << " "
                                    << std::get<2>(key);
  }
  if (HasFailure()) {
    for (const auto& [key, count] : calls) {
      std::printf("%s.%d %s: %d\n", std::get<0>(key).c_str(), std::get<1>(key), std::get<2>(key).c_str(), count);
    }
  }
}

class AaxHostFaultSweep : public AaxHostFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(AaxHostFaultSweep, NoHostFaultCrossesTheModule) {
  FaultRoad clean(module, {});
  clean.Run();
  const std::vector<RuleSet> rules = SweepRules(CallsOf(clean.host.World()));
  ASSERT_GT(rules.size(), 300u);
  for (size_t i = static_cast<size_t>(GetParam()); i < rules.size(); i += kShards) {
    SCOPED_TRACE(::testing::PrintToString(rules[i]));
    FaultRoad road(module, rules[i]);
    ASSERT_TRUE(road.RulesTaken());
    road.Run();
    EXPECT_TRUE(road.escapes.empty()) << ::testing::PrintToString(road.escapes);
    EXPECT_EQ(road.live, 0);
    EXPECT_TRUE(road.unbalanced.empty()) << ::testing::PrintToString(road.unbalanced);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, AaxHostFaultSweep, ::testing::Range(0, kShards));

// The case that ended the host tool: the automation delegate throws while the effect
// registers its parameters.
TEST(AaxHostFaultsTool, InfoWithAThrowingAutomationDelegateEndsWithAResult) {
  state_test::TempDataHome dataHome;
  int status = -1;
  const std::string output = aax_test::RunCommand(
      std::string(aax_test::kToolPath) + " info --bundle " + aax_test::kBundlePath + " --script A.3=throw 2>&1",
      status);
  EXPECT_EQ(status, 0) << output;
}

}  // namespace
