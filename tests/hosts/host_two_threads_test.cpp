// A host that calls the plug-in from two threads, as the VST3 contract allows and hosts
// without a lock around their calls do: restores, and edits on its controller, on its UI
// thread while its audio thread runs blocks that carry every value the host holds (a host
// that keeps its values as floats, or as doubles, and sends all of them in every block; one
// whose automation also moves some). Once both threads stop, the plug-in sounds as an
// instance restored from the state it saves, what it shows the host stands for that state,
// and the values of a last restore, which the host then sends back, are held exactly. A
// block the host built before a restore and ran after it changes nothing of that, nor asks
// the host for anything more than the restore does.
//
// Hosts that take locks of their own besides: one whose restartComponent takes the lock it
// holds around process, one whose restartComponent takes the lock its UI thread holds around
// its calls into the plug-in; neither may get stuck, and every restart comes on the UI thread.
// And saves beside restores, on a third thread or on the audio thread: each holds the values
// of one state.
//
// And what the host hears outside blocks, told by one deliverer per instance: a host that
// makes the component on a loader thread that ends hears every restore's latency (at once
// when it is told at once), on its UI thread when it runs a loop; a restart never begins
// while another is in progress; a restart that waits for the host's loader thread while that
// thread makes another instance returns; and a restore of one instance inside another's
// leaves nothing for a later save to tell. A host told at once hears its restore inside it
// while the plug-in's own thread is inside a slow restart; a host that breaks the thread rules
// with a thread that ends, or one it never pumps, hears every later restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/state/StateValues.h"
#include "hosts/vst3/ParameterChanges.h"
#include "platform/win32/standin_test.h"
#include "tests/hosts/host_plugin_support.h"
#include "tests/support/loader_thread.h"

namespace {

using Steinberg::int32;
using Steinberg::Vst::ParamID;
using vst3host::AudioBuffer;
using vst3host::HostedPlugin;
using vst3host::ParameterEdit;
using vst3host::Renderer;
using vst3host::tool::Session;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Long enough for every filter, the mix and the "ZD" fade-in to settle on silence.
constexpr int64_t kSettle = 65536;
constexpr int64_t kFrames = 4096;
// Blocks the host runs once its UI thread is done, sending the values it then holds.
constexpr int kBlocksAfter = 8;

// Restored states: each differs from the others in every value a restore may lose, among them
// values whose normalized value does not map back to them exactly (Center Frequency), and
// those a host may not set (Quality, GUI Scale).
const std::vector<std::vector<hoststate::StateValue>> kStateValues = {
    {{"Filter Mode", 0}, {"Quality", 1}, {"Slope", 1.3}, {"Center Frequency", 1234.5678901}, {"Mix", 0},
     {"Gain", -3.7}, {"Channel Mode", 0}, {"GUI Scale", 1.0}},
    {{"Filter Mode", 2}, {"Quality", 0}, {"Slope", 82.25}, {"Center Frequency", 10.0000123}, {"Mix", 100},
     {"Gain", 4.25}, {"Channel Mode", 3}, {"GUI Scale", 1.5}},
    {{"Filter Mode", 1}, {"Quality", 2}, {"Slope", 45.21}, {"Center Frequency", 10.252848834988216}, {"Mix", 57.5},
     {"Gain", -11.1}, {"Channel Mode", 1}, {"GUI Scale", 2.0}},
    {{"Filter Mode", 2}, {"Quality", 1}, {"Slope", 99.9}, {"Center Frequency", 19876.54321}, {"Mix", 12.3},
     {"Gain", 0}, {"Channel Mode", 4}, {"GUI Scale", 0.75}},
};

std::vector<char> StateOf(const std::vector<hoststate::StateValue>& values) {
  std::vector<char> state = host_test::SavedStateWith({});
  std::string error;
  EXPECT_TRUE(hoststate::SetValuesInState(&state, values, &error)) << error;
  return state;
}

const std::vector<std::vector<char>>& States() {
  static const std::vector<std::vector<char>> states = [] {
    std::vector<std::vector<char>> made;
    for (const auto& values : kStateValues) made.push_back(StateOf(values));
    return made;
  }();
  return states;
}

double SavedValue(const std::vector<char>& state, const std::string& title) {
  double value = std::nan("");
  std::string error;
  EXPECT_TRUE(hoststate::ReadValueFromState(state, title, &value, &error)) << error;
  return value;
}

// How the host keeps the values it sends in every block.
enum class Copy { kFloats, kDoubles };

// A host whose UI thread restores states and edits values on its controller while its audio
// thread runs blocks. It keeps its own copy of every value, taken from what the plug-in
// reports (a restore's edits) and what it sets itself, and sends all of it in every block.
// Its own lock guards only that copy: it never holds it across a call into the plug-in.
class TwoThreadHost {
 public:
  TwoThreadHost(Session& session, Copy copy) : plugin_(session.Plugin()), copy_(copy) {
    session.AudioEngine().SetShowsController(false);
    for (const vst3host::ParameterInfo& info : plugin_.Parameters()) {
      if (info.IsBypass()) continue;
      values_[info.id] = Kept(plugin_.CurrentNormalized(info.id));
    }
    editsRead_ = plugin_.Handler().Edits().size();
    const int32 channels = plugin_.Channels();
    inputs_.assign(static_cast<size_t>(channels), std::vector<float>(kBlock));
    outputs_.assign(static_cast<size_t>(channels), std::vector<float>(kBlock));
    for (int32 c = 0; c < channels; ++c) {
      inputPointers_.push_back(inputs_[c].data());
      outputPointers_.push_back(outputs_[c].data());
    }
    inputBus_.numChannels = channels;
    inputBus_.channelBuffers32 = inputPointers_.data();
    outputBus_.numChannels = channels;
    outputBus_.channelBuffers32 = outputPointers_.data();
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    for (auto& channel : inputs_) {
      for (float& v : channel) v = sample(noise);
    }
  }

  // UI thread: a project or preset load; the values it reports become the host's.
  void Restore(const std::vector<char>& state) {
    std::string error;
    EXPECT_TRUE(plugin_.LoadState(state, &error)) << error;
    TakeReportedValues();
  }

  // UI thread: the user sets a value in the host: its controller first, then the blocks.
  void Edit(ParamID id, double normalized) {
    EXPECT_EQ(plugin_.SetParamNormalized(id, normalized), Steinberg::kResultOk);
    std::lock_guard<std::mutex> hold(lock_);
    values_[id] = Kept(normalized);
  }

  // Audio thread: the host's automation moves a value, from this block on.
  void Automate(ParamID id, double normalized) {
    std::lock_guard<std::mutex> hold(lock_);
    values_[id] = Kept(normalized);
    automated_.push_back(id);
  }

  // UI thread: the host shows its controller where its automation has moved the values.
  void ShowAutomation() {
    std::vector<std::pair<ParamID, double>> shown;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (ParamID id : automated_) shown.emplace_back(id, values_.at(id));
      automated_.clear();
    }
    for (const auto& [id, value] : shown) EXPECT_EQ(plugin_.SetParamNormalized(id, value), Steinberg::kResultOk);
  }

  // Audio thread: the changes of the next block, every value the host holds now.
  void BuildBlock(vst3host::ParameterChanges* changes) {
    changes->Clear();
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [id, value] : values_) {
      int32 index = 0;
      changes->QueueFor(id)->addPoint(0, value, index);
    }
  }

  bool RunBlock(vst3host::ParameterChanges* changes) {
    Steinberg::Vst::ProcessData data;
    data.processMode = plugin_.Settings().processMode;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus_;
    data.outputs = &outputBus_;
    data.inputParameterChanges = changes;
    return plugin_.Process(data) == Steinberg::kResultOk;
  }

  // Audio thread: a block of every value the host holds now.
  bool RunBlock() {
    BuildBlock(&blockChanges_);
    return RunBlock(&blockChanges_);
  }

  double Held(ParamID id) {
    std::lock_guard<std::mutex> hold(lock_);
    return values_.at(id);
  }

 private:
  double Kept(double normalized) const {
    return copy_ == Copy::kFloats ? static_cast<double>(static_cast<float>(normalized)) : normalized;
  }

  void TakeReportedValues() {
    const std::vector<ParameterEdit> edits = plugin_.Handler().Edits();
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = editsRead_; i < edits.size(); ++i) {
      if (edits[i].kind == ParameterEdit::kPerform && values_.count(edits[i].id)) {
        values_[edits[i].id] = Kept(edits[i].value);
      }
    }
    editsRead_ = edits.size();
  }

  HostedPlugin& plugin_;
  Copy copy_;
  std::mutex lock_;
  std::map<ParamID, double> values_;
  std::vector<ParamID> automated_;
  size_t editsRead_ = 0;
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<float*> inputPointers_;
  std::vector<float*> outputPointers_;
  Steinberg::Vst::AudioBusBuffers inputBus_{};
  Steinberg::Vst::AudioBusBuffers outputBus_{};
  vst3host::ParameterChanges blockChanges_;
};

// What the plug-in plays once settled: the same noise through it after silence.
AudioBuffer SettledSound(Renderer& renderer) {
  const AudioBuffer input = host_test::MakeNoise(2, kFrames, kRate, 0.25, 23);
  AudioBuffer output;
  std::string error;
  EXPECT_TRUE(renderer.RenderSilence(kSettle, &error) && renderer.Render(input, {}, &output, nullptr, &error))
      << error;
  return output;
}

// A value the controller shows stands for the saved one: it is its normalized value, maps
// to it, or is that normalized value as a float.
bool ShownStandsFor(HostedPlugin& plugin, ParamID id, double shown, double saved) {
  const double own = plugin.PlainToNormalized(id, saved);
  return shown == own || plugin.NormalizedToPlain(id, shown) == saved ||
         shown == static_cast<double>(static_cast<float>(own));
}

// What a round found wrong; empty when nothing.
struct RoundFaults {
  bool sound = false;
  std::vector<std::string> shown;
  std::vector<std::string> notHeld;
  bool Any() const { return sound || !shown.empty() || !notHeld.empty(); }
};

// The checks once both threads have stopped: the plug-in against an instance restored from
// its saved state, the values shown against the saved ones and, when `last` is given, the
// saved values against that restored state's.
RoundFaults CheckRound(Session& session, HostedPlugin& reference, Renderer& referenceRenderer,
                       const std::vector<char>* last) {
  RoundFaults faults;
  HostedPlugin& plugin = session.Plugin();
  std::vector<char> state;
  std::string error;
  EXPECT_TRUE(plugin.SaveState(&state, &error)) << error;
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    if (info.IsBypass()) continue;
    const double saved = SavedValue(state, info.title);
    const double shown = plugin.CurrentNormalized(info.id);
    if (!ShownStandsFor(plugin, info.id, shown, saved)) {
      char text[160];
      std::snprintf(text, sizeof text, "%s shown %.17g, saved %.17g", info.title.c_str(), shown, saved);
      faults.shown.push_back(text);
    }
    if (last && SavedValue(*last, info.title) != saved) {
      char text[160];
      std::snprintf(text, sizeof text, "%s restored %.17g, held %.17g", info.title.c_str(),
                    SavedValue(*last, info.title), saved);
      faults.notHeld.push_back(text);
    }
  }
  EXPECT_TRUE(reference.LoadState(state, &error)) << error;
  const AudioBuffer played = SettledSound(session.AudioEngine());
  const AudioBuffer restored = SettledSound(referenceRenderer);
  // Blocks of 32-bit samples: what a settled filter leaves of its past differs between two
  // instances by an LSB of the output at most; a reaction lost is heard far above that.
  faults.sound = !(host_test::MaxDifference(played, restored, 0, 0, kFrames) < 1e-6);
  return faults;
}

// What the UI thread does in a round, and whether the audio thread's automation moves values.
enum class Script {
  // Restores, the last action a restore: its values are held at the end.
  kRestores,
  // Restores and edits on the controller, the last an edit.
  kRestoresAndEdits,
  // Restores while the host's automation moves values in the blocks.
  kRestoresAndAutomation,
};

struct RaceCase {
  bool twoThreads;
  Copy copy;
  Script script;
  int rounds;
};

std::string Label(const RaceCase& c) {
  const char* script = c.script == Script::kRestores            ? "Restores"
                       : c.script == Script::kRestoresAndEdits ? "RestoresAndEdits"
                                                                : "RestoresAndAutomation";
  return std::string(c.twoThreads ? "TwoThreads" : "OneThread") + "_" +
         (c.copy == Copy::kFloats ? "Floats" : "Doubles") + "_" + script;
}

void PrintTo(const RaceCase& c, std::ostream* os) { *os << Label(c); }

// One step of the UI thread's script.
struct UiStep {
  int state = -1;  // a restore of States()[state], else an edit
  ParamID id = 0;
  double normalized = 0.0;
};

// The parameters a host sets: every one it may automate.
std::vector<ParamID> AutomatableIds(HostedPlugin& plugin) {
  std::vector<ParamID> ids;
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    if (!info.IsBypass() && info.CanAutomate()) ids.push_back(info.id);
  }
  return ids;
}

std::vector<UiStep> ScriptFor(Script script, const std::vector<ParamID>& ids, std::mt19937& random) {
  std::uniform_int_distribution<size_t> state(0, States().size() - 1);
  std::uniform_int_distribution<size_t> param(0, ids.size() - 1);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  const auto restore = [&] { return UiStep{static_cast<int>(state(random))}; };
  const auto edit = [&] { return UiStep{-1, ids[param(random)], value(random)}; };
  switch (script) {
    case Script::kRestores: return {restore(), restore(), restore()};
    case Script::kRestoresAndEdits: return {restore(), edit(), restore(), edit(), edit()};
    case Script::kRestoresAndAutomation: return {restore(), restore(), restore()};
  }
  return {};
}

// The blocks of the audio thread, with its automation when the script has it.
class AudioSide {
 public:
  AudioSide(TwoThreadHost& host, Script script, const std::vector<ParamID>& ids, unsigned seed)
      : host_(host), automates_(script == Script::kRestoresAndAutomation), ids_(ids), random_(seed) {}

  bool Block() {
    if (automates_ && blocks_ % 3 == 0) {
      std::uniform_int_distribution<size_t> param(0, ids_.size() - 1);
      std::uniform_real_distribution<double> value(0.0, 1.0);
      host_.Automate(ids_[param(random_)], value(random_));
    }
    ++blocks_;
    return host_.RunBlock();
  }

 private:
  TwoThreadHost& host_;
  bool automates_;
  const std::vector<ParamID>& ids_;
  std::mt19937 random_;
  int blocks_ = 0;
};

// The UI thread's steps while the audio thread runs: the audio thread is running blocks
// before the first step and goes on until after the last, and at least one block runs
// between two steps, so every step overlaps the blocks by construction.
void RunTwoThreads(TwoThreadHost& host, AudioSide& audio, const std::vector<UiStep>& steps) {
  std::mutex lock;
  std::condition_variable changed;
  int blocksRun = 0;
  bool uiDone = false;
  std::thread audioThread([&] {
    int after = 0;
    while (after < kBlocksAfter) {
      EXPECT_TRUE(audio.Block()) << "a block failed";
      std::lock_guard<std::mutex> hold(lock);
      ++blocksRun;
      if (uiDone) ++after;
      changed.notify_all();
    }
  });
  for (const UiStep& step : steps) {
    {
      std::unique_lock<std::mutex> hold(lock);
      const int seen = blocksRun;
      changed.wait(hold, [&] { return blocksRun > seen; });
    }
    if (step.state >= 0) {
      host.Restore(States()[static_cast<size_t>(step.state)]);
    } else {
      host.Edit(step.id, step.normalized);
    }
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    uiDone = true;
  }
  audioThread.join();
  host.ShowAutomation();
}

// The same calls on one thread: two blocks, then a step, and the blocks after.
void RunOneThread(TwoThreadHost& host, AudioSide& audio, const std::vector<UiStep>& steps) {
  for (const UiStep& step : steps) {
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(audio.Block());
    if (step.state >= 0) {
      host.Restore(States()[static_cast<size_t>(step.state)]);
    } else {
      host.Edit(step.id, step.normalized);
    }
  }
  for (int i = 0; i < kBlocksAfter; ++i) EXPECT_TRUE(audio.Block());
  host.ShowAutomation();
}

class TwoThreadRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(TwoThreadRace, ThePlugInSoundsAndShowsWhatItSavesAndHoldsALastRestore) {
  const RaceCase& c = GetParam();
  States();
  const host_test::RenderOptions options{kRate, kBlock};
  auto session = host_test::StartSession({}, 2, options);
  ASSERT_TRUE(session);
  std::string error;
  auto reference = HostedPlugin::Create(host_test::SharedModule(), HostedPlugin::Options(), &error);
  ASSERT_TRUE(reference) << error;
  vst3host::ProcessSettings settings;
  settings.sampleRate = kRate;
  settings.maxBlockSize = kBlock;
  ASSERT_TRUE(reference->Start(settings, 2, &error)) << error;
  Renderer referenceRenderer(*reference);

  TwoThreadHost host(*session, c.copy);
  const std::vector<ParamID> ids = AutomatableIds(session->Plugin());
  std::mt19937 random(1234);
  int soundFaults = 0;
  int shownFaults = 0;
  int notHeldFaults = 0;
  std::string first;
  for (int round = 0; round < c.rounds; ++round) {
    const std::vector<UiStep> steps = ScriptFor(c.script, ids, random);
    AudioSide audio(host, c.script, ids, static_cast<unsigned>(round));
    if (c.twoThreads) {
      RunTwoThreads(host, audio, steps);
    } else {
      RunOneThread(host, audio, steps);
    }
    const std::vector<char>* last =
        c.script == Script::kRestores ? &States()[static_cast<size_t>(steps.back().state)] : nullptr;
    const RoundFaults faults = CheckRound(*session, *reference, referenceRenderer, last);
    soundFaults += faults.sound ? 1 : 0;
    shownFaults += faults.shown.empty() ? 0 : 1;
    notHeldFaults += faults.notHeld.empty() ? 0 : 1;
    if (faults.Any() && first.empty()) {
      first = "round " + std::to_string(round) + (faults.sound ? ": the sound is not the saved state's" : ":");
      for (const std::string& s : faults.shown) first += "\n  " + s;
      for (const std::string& s : faults.notHeld) first += "\n  " + s;
    }
  }
  std::printf("%s: %d rounds; sound not the saved state's %d, shown values not the saved ones %d, "
              "restored values not held %d\n",
              Label(c).c_str(), c.rounds, soundFaults, shownFaults, notHeldFaults);
  EXPECT_EQ(soundFaults + shownFaults + notHeldFaults, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TwoThreadRace,
    ::testing::Values(RaceCase{false, Copy::kFloats, Script::kRestores, 20},
                      RaceCase{false, Copy::kFloats, Script::kRestoresAndEdits, 20},
                      RaceCase{false, Copy::kFloats, Script::kRestoresAndAutomation, 20},
                      RaceCase{true, Copy::kFloats, Script::kRestores, 150},
                      RaceCase{true, Copy::kDoubles, Script::kRestores, 150},
                      RaceCase{true, Copy::kFloats, Script::kRestoresAndEdits, 150},
                      RaceCase{true, Copy::kDoubles, Script::kRestoresAndEdits, 150},
                      RaceCase{true, Copy::kFloats, Script::kRestoresAndAutomation, 150},
                      RaceCase{true, Copy::kDoubles, Script::kRestoresAndAutomation, 150}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return Label(info.param); });

// A block in flight: the host built it before a restore (it carries the values from before)
// and runs it after; then it sends the values the restore told it. The plug-in ends at the
// restored values exactly, shows them, and the host hears no restart beyond those the
// restore itself brings.
class BlockInFlight : public ::testing::TestWithParam<Copy> {};

struct AfterRestore {
  std::vector<char> state;
  std::vector<std::string> restarts;
};

// Restores states[to] over states[from] and runs the blocks after it, with the block built
// before the restore first when `inFlight`; then lets the host idle.
AfterRestore RestoreWithBlocks(Copy copy, int from, int to, bool inFlight) {
  const host_test::HeldClock clock;
  AfterRestore result;
  auto session = host_test::StartSession({}, 2, host_test::RenderOptions{kRate, kBlock});
  if (!session) return result;
  HostedPlugin& plugin = session->Plugin();
  TwoThreadHost host(*session, copy);
  host.Restore(States()[static_cast<size_t>(from)]);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(host.RunBlock());
  plugin.Loop().Wait(100);
  const size_t restartsBefore = plugin.Handler().RestartRecords().size();

  vst3host::ParameterChanges before;
  host.BuildBlock(&before);
  host.Restore(States()[static_cast<size_t>(to)]);
  if (inFlight) {
    EXPECT_TRUE(host.RunBlock(&before));
  }
  for (int i = 0; i < kBlocksAfter; ++i) EXPECT_TRUE(host.RunBlock());
  plugin.Loop().Wait(100);
  const std::vector<vst3host::RestartRecord> restarts = plugin.Handler().RestartRecords();
  for (size_t i = restartsBefore; i < restarts.size(); ++i) result.restarts.push_back(std::to_string(restarts[i].flags));
  std::string error;
  EXPECT_TRUE(plugin.SaveState(&result.state, &error)) << error;
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    if (info.IsBypass()) continue;
    const double saved = SavedValue(result.state, info.title);
    EXPECT_EQ(saved, SavedValue(States()[static_cast<size_t>(to)], info.title)) << info.title;
    EXPECT_TRUE(ShownStandsFor(plugin, info.id, plugin.CurrentNormalized(info.id), saved))
        << info.title << " shows " << plugin.CurrentNormalized(info.id) << ", saved " << saved;
  }
  return result;
}

TEST_P(BlockInFlight, TheRestoredValuesAreHeldExactlyWithNoRestartBeyondTheRestores) {
  States();
  for (int from = 0; from < static_cast<int>(States().size()); ++from) {
    const int to = (from + 1) % static_cast<int>(States().size());
    SCOPED_TRACE("state " + std::to_string(from) + " to " + std::to_string(to));
    const AfterRestore settled = RestoreWithBlocks(GetParam(), from, to, false);
    const AfterRestore inFlight = RestoreWithBlocks(GetParam(), from, to, true);
    EXPECT_EQ(inFlight.state, settled.state);
    EXPECT_EQ(inFlight.restarts, settled.restarts) << "restarts (flags) after the restore";
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, BlockInFlight, ::testing::Values(Copy::kFloats, Copy::kDoubles),
                         [](const ::testing::TestParamInfo<Copy>& info) {
                           return std::string(info.param == Copy::kFloats ? "Floats" : "Doubles");
                         });

// ---- Hosts that take locks of their own ----

// Ends the process with a message when a round has not finished within the hang limit: a
// call that never returns (a deadlock between the host's lock and the plug-in's) is a
// failure, never a hang of the suite. Not a timing: a round takes a small part of it.
class Watchdog {
 public:
  static constexpr std::chrono::seconds kHangLimit{60};

  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    finished_.notify_all();
    thread_.join();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> hold(lock_);
    if (finished_.wait_for(hold, kHangLimit, [this] { return done_; })) return;
    std::fprintf(stderr, "FAILED: %s is stuck: a call into the plug-in or a restart did not return within %d s\n",
                 what_.c_str(), static_cast<int>(kHangLimit.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
  }

  std::string what_;
  std::mutex lock_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;
};

// Which of the host's locks its restartComponent takes.
enum class RestartLock {
  // The lock its audio thread holds around every process call, as a host that stops its
  // audio callback to read the new latency.
  kProcess,
  // The lock its UI thread holds around its own calls into the plug-in.
  kUi,
};

struct LockedHostCase {
  const char* hostName;
  bool toldAtOnce;
  RestartLock lock;
  int rounds;
};

std::string Label(const LockedHostCase& c) {
  std::string name = c.hostName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name + (c.lock == RestartLock::kProcess ? "_ProcessLock" : "_UiLock");
}

void PrintTo(const LockedHostCase& c, std::ostream* os) { *os << Label(c); }

// The host's side: a lock around its blocks, a lock around its UI thread's calls (each may be
// taken again by the thread that holds it), and its restart under one of them, reading the
// latency there. Its idle time comes on the UI thread between its calls, with no lock held.
class LockingHost {
 public:
  LockingHost(Session& session, RestartLock lock) : session_(session), host_(session, Copy::kFloats) {
    std::recursive_mutex& taken = lock == RestartLock::kProcess ? processLock_ : uiLock_;
    vst3host::HostedPlugin& plugin = session.Plugin();
    held_ = plugin.Processor()->getLatencySamples();
    plugin.Handler().OnRestart([this, &taken, &plugin](const vst3host::RestartRecord& restart) {
      std::lock_guard<std::recursive_mutex> hold(taken);
      if (restart.flags & Steinberg::Vst::kLatencyChanged) held_ = plugin.Processor()->getLatencySamples();
    });
  }
  ~LockingHost() { session_.Plugin().Handler().OnRestart(nullptr); }

  TwoThreadHost& Host() { return host_; }

  void Restore(const std::vector<char>& state) {
    std::lock_guard<std::recursive_mutex> hold(uiLock_);
    host_.Restore(state);
  }
  void Edit(ParamID id, double normalized) {
    std::lock_guard<std::recursive_mutex> hold(uiLock_);
    host_.Edit(id, normalized);
  }
  bool Block() {
    std::lock_guard<std::recursive_mutex> hold(processLock_);
    return host_.RunBlock();
  }
  void Idle() { session_.Plugin().Loop().Wait(kIdleMs); }
  Steinberg::uint32 HeldLatency() const { return held_.load(); }

  static constexpr unsigned kIdleMs = 60;

 private:
  Session& session_;
  TwoThreadHost host_;
  std::recursive_mutex processLock_;
  std::recursive_mutex uiLock_;
  std::atomic<Steinberg::uint32> held_{0};
};

std::vector<std::string> RestartsOffTheUiThread(vst3host::HostedPlugin& plugin, size_t from) {
  std::vector<std::string> wrong;
  const std::vector<vst3host::RestartRecord> restarts = plugin.Handler().RestartRecords();
  for (size_t i = from; i < restarts.size(); ++i) {
    if (restarts[i].thread == plugin.UiThread() && !restarts[i].duringProcess) continue;
    wrong.push_back("restart " + std::to_string(restarts[i].flags) +
                    (restarts[i].duringProcess ? " inside process" : " on another thread"));
  }
  return wrong;
}

int LatencyRestarts(vst3host::HostedPlugin& plugin) {
  int count = 0;
  for (const vst3host::RestartRecord& restart : plugin.Handler().RestartRecords()) {
    count += (restart.flags & Steinberg::Vst::kLatencyChanged) ? 1 : 0;
  }
  return count;
}

class LockedHosts : public ::testing::TestWithParam<LockedHostCase> {};

// Restores of states in other filter modes on the UI thread, edits on the controller, and
// automation of the filter mode in the blocks: the latency changes on both threads. Nothing
// gets stuck, every restart comes on the UI thread outside process, a host told at once hears
// of a restore's latency inside the restore, and every host ends holding the latency in effect.
TEST_P(LockedHosts, NothingGetsStuckAndEveryRestartComesOnTheUiThread) {
  const LockedHostCase& c = GetParam();
  States();
  const host_test::HeldClock clock;
  host_test::RenderOptions options{kRate, kBlock};
  options.hostName = c.hostName;
  auto session = host_test::StartSession({}, 2, options);
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  const vst3host::ParameterInfo* mode = plugin.FindParameter("Filter Mode");
  ASSERT_TRUE(mode);
  LockingHost host(*session, c.lock);
  const size_t restartsFrom = plugin.Handler().RestartRecords().size();

  // On one thread: a restore that changes the latency is told inside the restore to a host
  // told at once, and at its next idle call to any other.
  {
    const Watchdog watchdog(Label(c) + " (one thread)");
    host.Idle();
    const int before = LatencyRestarts(plugin);
    host.Restore(States()[1]);  // "ZD"
    EXPECT_EQ(LatencyRestarts(plugin), before + (c.toldAtOnce ? 1 : 0)) << "latency restarts inside the restore";
    host.Idle();
    EXPECT_EQ(LatencyRestarts(plugin), before + 1);
    EXPECT_EQ(host.HeldLatency(), 0u);
  }

  std::mt19937 random(99);
  int stuckFree = 0;
  for (int round = 0; round < c.rounds; ++round) {
    const Watchdog watchdog(Label(c) + " round " + std::to_string(round));
    std::mutex lock;
    std::condition_variable changed;
    int blocksRun = 0;
    bool uiDone = false;
    std::thread audioThread([&] {
      int after = 0;
      int blocks = 0;
      while (after < kBlocksAfter) {
        // The host's automation moves the filter mode now and then: the latency changes here.
        if (blocks++ % 4 == 1) host.Host().Automate(mode->id, static_cast<double>(blocks % 3) / 2.0);
        EXPECT_TRUE(host.Block()) << "a block failed";
        std::lock_guard<std::mutex> hold(lock);
        ++blocksRun;
        if (uiDone) ++after;
        changed.notify_all();
      }
    });
    std::uniform_int_distribution<size_t> state(0, States().size() - 1);
    for (int step = 0; step < 4; ++step) {
      {
        std::unique_lock<std::mutex> hold(lock);
        const int seen = blocksRun;
        changed.wait(hold, [&] { return blocksRun > seen; });
      }
      if (step == 2) {
        host.Edit(mode->id, static_cast<double>(round % 3) / 2.0);
      } else {
        host.Restore(States()[state(random)]);
      }
      host.Idle();
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      uiDone = true;
    }
    audioThread.join();
    ++stuckFree;
  }
  host.Idle();
  const std::vector<std::string> wrong = RestartsOffTheUiThread(plugin, restartsFrom);
  std::printf("%s: %d rounds, none stuck; restarts %zu, off the UI thread or inside process %zu\n",
              Label(c).c_str(), stuckFree, plugin.Handler().RestartRecords().size() - restartsFrom, wrong.size());
  EXPECT_TRUE(wrong.empty()) << wrong.front();
  EXPECT_EQ(host.HeldLatency(), plugin.Processor()->getLatencySamples());
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LockedHosts,
    ::testing::Values(LockedHostCase{"Waveform", true, RestartLock::kProcess, 30},
                      LockedHostCase{"Waveform", true, RestartLock::kUi, 30},
                      LockedHostCase{"Ardour", false, RestartLock::kProcess, 30},
                      LockedHostCase{"Ardour", false, RestartLock::kUi, 30}),
    [](const ::testing::TestParamInfo<LockedHostCase>& info) { return Label(info.param); });

// ---- Saves beside restores ----

enum class SaveThread { kThird, kAudio };

class SavesBesideRestores : public ::testing::TestWithParam<SaveThread> {};

// The UI thread restores the states one after another while the audio thread runs blocks
// (carrying no values) and saves come on a third thread or on the audio thread between its
// blocks. At least one save lands between two restores, by construction. Every save is one
// of the states' own saves: the values of one state, never of two.
TEST_P(SavesBesideRestores, EverySaveIsOneOfTheStatesOwn) {
  States();
  auto session = host_test::StartSession({}, 2, host_test::RenderOptions{kRate, kBlock});
  ASSERT_TRUE(session);
  vst3host::HostedPlugin& plugin = session->Plugin();
  TwoThreadHost host(*session, Copy::kDoubles);
  std::vector<std::vector<char>> own;
  for (const std::vector<char>& state : States()) {
    host.Restore(state);
    std::vector<char> saved;
    std::string error;
    ASSERT_TRUE(plugin.SaveState(&saved, &error)) << error;
    own.push_back(saved);
  }

  constexpr int kRestores = 400;
  const Watchdog watchdog(GetParam() == SaveThread::kThird ? "saves on a third thread" : "saves on the audio thread");
  std::mutex lock;
  std::condition_variable changed;
  int saves = 0;
  int foreign = 0;
  bool uiDone = false;
  std::string first;
  const auto save = [&] {
    std::vector<char> saved;
    std::string error;
    const bool ok = plugin.SaveState(&saved, &error);
    const bool known = ok && std::find(own.begin(), own.end(), saved) != own.end();
    std::lock_guard<std::mutex> hold(lock);
    ++saves;
    if (!known) {
      ++foreign;
      if (first.empty()) first = ok ? "a save that is no state's own" : error;
    }
    changed.notify_all();
    return !uiDone;
  };
  vst3host::ParameterChanges none;
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    bool more = true;
    while (more) {
      EXPECT_TRUE(host.RunBlock(&none));
      more = GetParam() == SaveThread::kAudio ? save() : !stop.load();
    }
  });
  std::thread saveThread;
  if (GetParam() == SaveThread::kThird) {
    saveThread = std::thread([&] {
      while (save()) {
      }
    });
  }
  for (int i = 0; i < kRestores; ++i) {
    {
      std::unique_lock<std::mutex> hold(lock);
      const int seen = saves;
      changed.wait(hold, [&] { return saves > seen; });
    }
    host.Restore(States()[static_cast<size_t>(i) % States().size()]);
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    uiDone = true;
  }
  if (saveThread.joinable()) saveThread.join();
  stop.store(true);
  audioThread.join();
  std::printf("%s: %d restores, %d saves, %d holding values of two states\n",
              GetParam() == SaveThread::kThird ? "third thread" : "audio thread", kRestores, saves, foreign);
  EXPECT_EQ(foreign, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Hosts, SavesBesideRestores, ::testing::Values(SaveThread::kThird, SaveThread::kAudio),
                         [](const ::testing::TestParamInfo<SaveThread>& info) {
                           return std::string(info.param == SaveThread::kThird ? "ThirdThread" : "AudioThread");
                         });

// ---- One deliverer, on the host's UI thread ----

using vst3host::HostLoopMode;

// A plug-in as a host with that name and loop makes it and starts processing; its loop runs
// from the start.
std::unique_ptr<HostedPlugin> MakePlugin(const std::string& hostName, HostLoopMode loop, bool onLoaderThread) {
  HostedPlugin::Options options;
  options.hostName = hostName;
  options.loop = loop;
  options.makeOnLoaderThread = onLoaderThread;
  std::string error;
  std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Create(host_test::SharedModule(), options, &error);
  if (!plugin) {
    ADD_FAILURE() << "cannot make the plug-in: " << error;
    return nullptr;
  }
  vst3host::ProcessSettings settings;
  settings.sampleRate = kRate;
  settings.maxBlockSize = kBlock;
  if (!plugin->Start(settings, 2, &error)) {
    ADD_FAILURE() << "cannot start the plug-in: " << error;
    return nullptr;
  }
  plugin->Loop().Wait(LockingHost::kIdleMs);
  return plugin;
}

// The latency of an instance of its own once it has restored the state.
Steinberg::uint32 LatencyAfterRestore(const std::vector<char>& state) {
  std::unique_ptr<HostedPlugin> plugin = MakePlugin(vst3host::kDefaultHostName, HostLoopMode::kPump, false);
  std::string error;
  if (!plugin || !plugin->LoadState(state, &error)) {
    ADD_FAILURE() << "cannot restore the state: " << error;
    return 0;
  }
  return plugin->LatencySamples();
}

// The latency restarts the host received from record `from` on, and of those, the ones on its
// UI thread outside process.
struct LatencyRestartCount {
  int all = 0;
  int onUiThread = 0;
};

LatencyRestartCount LatencyRestartsSince(HostedPlugin& plugin, size_t from) {
  LatencyRestartCount count;
  const std::vector<vst3host::RestartRecord> restarts = plugin.Handler().RestartRecords();
  for (size_t i = from; i < restarts.size(); ++i) {
    if (!(restarts[i].flags & Steinberg::Vst::kLatencyChanged)) continue;
    ++count.all;
    if (restarts[i].thread == plugin.UiThread() && !restarts[i].duringProcess) ++count.onUiThread;
  }
  return count;
}

// Two states whose latencies differ, and those latencies.
struct TwoLatencies {
  const std::vector<char>* states[2];
  Steinberg::uint32 latencies[2];
};

TwoLatencies StatesOfTwoLatencies() {
  TwoLatencies two{{&States()[0], &States()[1]}, {LatencyAfterRestore(States()[0]), LatencyAfterRestore(States()[1])}};
  EXPECT_NE(two.latencies[0], two.latencies[1]) << "the states must differ in latency";
  return two;
}

std::string HostLabel(const std::string& hostName, HostLoopMode loop) {
  return hostName + "_" + vst3host::HostLoopModeName(loop);
}

// A host by its name (told at once or not) and the loop it runs.
struct NamedHostCase {
  const char* hostName;
  bool toldAtOnce;
  HostLoopMode loop;
};

void PrintTo(const NamedHostCase& c, std::ostream* os) { *os << HostLabel(c.hostName, c.loop); }

std::string CaseName(const ::testing::TestParamInfo<NamedHostCase>& info) {
  return HostLabel(info.param.hostName, info.param.loop);
}

class LoaderThreadHosts : public ::testing::TestWithParam<NamedHostCase> {};

// The host makes the component on a loader thread that then ends, and makes every other call
// on its UI thread. Each restore to another latency is told: inside the restore, on the UI
// thread, to a host told at once; at its next idle calls to any other, on the UI thread for
// a host that runs a run loop or pumps, from the plug-in's own thread for one that runs none.
TEST_P(LoaderThreadHosts, EveryRestoreToAnotherLatencyIsTold) {
  const NamedHostCase& c = GetParam();
  const TwoLatencies two = StatesOfTwoLatencies();
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
  std::unique_ptr<HostedPlugin> plugin = MakePlugin(c.hostName, c.loop, true);
  ASSERT_TRUE(plugin);
  std::string error;
  ASSERT_TRUE(plugin->LoadState(*two.states[0], &error)) << error;
  host_test::HostComesToHold(*plugin, two.latencies[0]);

  constexpr int kRestores = 12;
  int atOnce = 0;
  int told = 0;
  int toldOnUiThread = 0;
  for (int i = 0; i < kRestores; ++i) {
    const int to = (i + 1) % 2;
    const size_t from = plugin->Handler().RestartRecords().size();
    EXPECT_TRUE(plugin->LoadState(*two.states[to], &error)) << error;
    if (LatencyRestartsSince(*plugin, from).onUiThread > 0) ++atOnce;
    if (!host_test::HostComesToHold(*plugin, two.latencies[to])) continue;
    ++told;
    const LatencyRestartCount count = LatencyRestartsSince(*plugin, from);
    if (count.all > 0 && count.onUiThread == count.all) ++toldOnUiThread;
  }
  std::printf("%s, made on a loader thread: of %d restores, told %d, at once %d, on the UI thread %d\n",
              HostLabel(c.hostName, c.loop).c_str(), kRestores, told, atOnce, toldOnUiThread);
  EXPECT_EQ(told, kRestores);
  EXPECT_EQ(atOnce, c.toldAtOnce ? kRestores : 0);
  if (c.loop != HostLoopMode::kNone) {
    EXPECT_EQ(toldOnUiThread, kRestores);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, LoaderThreadHosts,
                         ::testing::Values(NamedHostCase{"Waveform", true, HostLoopMode::kNone},
                                           NamedHostCase{"Waveform", true, HostLoopMode::kRunLoop},
                                           NamedHostCase{"Cubase", false, HostLoopMode::kNone},
                                           NamedHostCase{"Cubase", false, HostLoopMode::kRunLoop}),
                         CaseName);

// A host told at once, with no loop (the plug-in's own thread serves its idle work), whose
// restartComponent takes a while: no restart begins while another is in progress, and each
// restore is told once.
TEST(OneDeliverer, NoRestartBeginsWhileAnotherIsInProgress) {
  constexpr auto kRestartTakes = std::chrono::milliseconds(20);
  constexpr int kRestores = 24;
  const TwoLatencies two = StatesOfTwoLatencies();
  std::atomic<int> inside{0};
  std::atomic<int> overlapping{0};
  std::unique_ptr<HostedPlugin> plugin = MakePlugin("Waveform", HostLoopMode::kNone, false);
  ASSERT_TRUE(plugin);
  std::string error;
  ASSERT_TRUE(plugin->LoadState(*two.states[0], &error)) << error;
  host_test::HostComesToHold(*plugin, two.latencies[0]);
  plugin->Handler().OnRestart([&](const vst3host::RestartRecord&) {
    if (inside.fetch_add(1) > 0) ++overlapping;
    std::this_thread::sleep_for(kRestartTakes);
    --inside;
  });
  const size_t from = plugin->Handler().RestartRecords().size();
  for (int i = 0; i < kRestores; ++i) {
    EXPECT_TRUE(plugin->LoadState(*two.states[(i + 1) % 2], &error)) << error;
    plugin->Loop().Wait(LockingHost::kIdleMs);
  }
  const int told = LatencyRestartsSince(*plugin, from).all;
  plugin.reset();
  std::printf("%d restores: %d latency restarts, %d begun while another was in progress\n", kRestores, told,
              overlapping.load());
  EXPECT_EQ(overlapping.load(), 0);
  EXPECT_EQ(told, kRestores);
}

using loader_thread::LoaderThread;

class RestartWaitsForLoader : public ::testing::TestWithParam<NamedHostCase> {};

// A host whose restartComponent waits for its loader thread while that thread makes another
// instance of the plug-in (and releases it), as a host that goes on loading a project while
// it takes a restart: every restart returns, whatever serves the plug-in's idle work, and
// every restore is told.
TEST_P(RestartWaitsForLoader, EveryRestartReturns) {
  const NamedHostCase& c = GetParam();
  const TwoLatencies two = StatesOfTwoLatencies();
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
  std::atomic<int> made{0};
  std::atomic<Steinberg::uint32> held{0};
  LoaderThread loader;
  std::unique_ptr<HostedPlugin> plugin = MakePlugin(c.hostName, c.loop, false);
  ASSERT_TRUE(plugin);
  Steinberg::IPluginFactory* factory = host_test::SharedModule()->Factory();
  HostedPlugin& hosted = *plugin;
  plugin->Handler().OnRestart([&](const vst3host::RestartRecord& restart) {
    if (!(restart.flags & Steinberg::Vst::kLatencyChanged)) return;
    loader.RunAndWait([&] {
      void* object = nullptr;
      if (factory->createInstance(hosted.Class().cid, Steinberg::Vst::IComponent::iid, &object) != Steinberg::kResultOk ||
          !object) {
        return;
      }
      static_cast<Steinberg::Vst::IComponent*>(object)->release();
      ++made;
    });
    held.store(hosted.Processor()->getLatencySamples());
  });
  const Watchdog watchdog(HostLabel(c.hostName, c.loop) + ": a restart waiting for the loader thread");
  const size_t from = plugin->Handler().RestartRecords().size();
  constexpr int kRestores = 6;
  int told = 0;
  std::string error;
  for (int i = 0; i < kRestores; ++i) {
    const int to = i % 2;
    EXPECT_TRUE(plugin->LoadState(*two.states[to], &error)) << error;
    if (host_test::IdleUntil(*plugin, [&] { return held.load() == two.latencies[to]; })) ++told;
  }
  const int restarts = LatencyRestartsSince(*plugin, from).all;
  plugin.reset();
  std::printf("%s: %d restores told of %d, %d latency restarts, %d instances made inside them\n",
              HostLabel(c.hostName, c.loop).c_str(), told, kRestores, restarts, made.load());
  EXPECT_EQ(told, kRestores);
  EXPECT_EQ(made.load(), restarts);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RestartWaitsForLoader,
                         ::testing::Values(NamedHostCase{"Ardour", false, HostLoopMode::kRunLoop},
                                           NamedHostCase{"Ardour", false, HostLoopMode::kPump},
                                           NamedHostCase{"Ardour", false, HostLoopMode::kNone},
                                           NamedHostCase{"Waveform", true, HostLoopMode::kRunLoop}),
                         CaseName);

// A host told at once restores a second instance from inside the first one's restore (as it
// takes the first one's restored values): both come to hold their latencies, and a save of
// either afterwards tells the host nothing.
TEST(OneDeliverer, ARestoreInsideAnotherInstancesRestoreLeavesNothingForASave) {
  const TwoLatencies two = StatesOfTwoLatencies();
  const host_test::HeldClock clock;
  std::unique_ptr<HostedPlugin> first = MakePlugin("Waveform", HostLoopMode::kPump, false);
  std::unique_ptr<HostedPlugin> second = MakePlugin("Waveform", HostLoopMode::kPump, false);
  ASSERT_TRUE(first && second);
  std::string error;
  for (HostedPlugin* plugin : {first.get(), second.get()}) {
    ASSERT_TRUE(plugin->LoadState(*two.states[0], &error)) << error;
    host_test::HostComesToHold(*plugin, two.latencies[0]);
  }
  constexpr int kRounds = 12;
  int held = 0;
  int savesTelling = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int to = (round + 1) % 2;
    bool armed = true;
    first->Handler().OnPerformEdit([&](const ParameterEdit&) {
      if (!armed) return;
      armed = false;
      EXPECT_TRUE(second->LoadState(*two.states[to], &error)) << error;
    });
    EXPECT_TRUE(first->LoadState(*two.states[to], &error)) << error;
    first->Handler().OnPerformEdit(nullptr);
    EXPECT_FALSE(armed) << "the first restore told the host no value";
    const bool firstHolds = host_test::HostComesToHold(*first, two.latencies[to]);
    if (firstHolds && host_test::HostComesToHold(*second, two.latencies[to])) ++held;
    for (HostedPlugin* plugin : {first.get(), second.get()}) {
      const size_t from = plugin->Handler().RestartRecords().size();
      std::vector<char> saved;
      EXPECT_TRUE(plugin->SaveState(&saved, &error)) << error;
      if (plugin->Handler().RestartRecords().size() != from) ++savesTelling;
    }
  }
  std::printf("%d rounds: both hold their latencies in %d; %d of %d saves told the host something\n", kRounds,
              held, savesTelling, 2 * kRounds);
  EXPECT_EQ(held, kRounds);
  EXPECT_EQ(savesTelling, 0);
}


// ---- A host told at once, while the plug-in's own thread is inside a restart ----

// A host told at once with no loop (the plug-in's own thread serves its idle work), whose
// restartComponent takes 20 ms. Each round it sends a Quality it may not set, which the idle
// work restates to it from the plug-in's thread; once that restart has begun, and is held
// until the restore is telling the host its values, the host restores a state of another
// latency on its UI thread. The restore's latency reaches it inside the restore, on its UI
// thread.
TEST(ToldAtOnce, ARestoreWhileAnotherThreadIsInsideARestartIsToldInsideIt) {
  constexpr auto kRestartTakes = std::chrono::milliseconds(20);
  constexpr auto kLongestWait = std::chrono::seconds(10);
  constexpr int kRestores = 200;
  // Rounds whose restore may be told from the other thread: the restore waits for that
  // thread's restart to return for half a second at most, which a machine that stops that
  // thread long enough may pass.
  constexpr int kToldElsewhereAllowed = 2;
  const TwoLatencies two = StatesOfTwoLatencies();
  std::unique_ptr<HostedPlugin> plugin = MakePlugin("Waveform", HostLoopMode::kNone, false);
  ASSERT_TRUE(plugin);
  const vst3host::ParameterInfo* quality = plugin->FindParameter("Quality");
  ASSERT_TRUE(quality);
  std::string error;
  ASSERT_TRUE(plugin->LoadState(*two.states[0], &error)) << error;
  ASSERT_TRUE(host_test::HostComesToHold(*plugin, two.latencies[0]));

  std::mutex lock;
  std::condition_variable changed;
  bool restating = false;
  bool restoring = false;
  const std::thread::id ui = std::this_thread::get_id();
  plugin->Handler().OnRestart([&](const vst3host::RestartRecord& restart) {
    if (restart.thread == ui || (restart.flags & Steinberg::Vst::kLatencyChanged)) return;
    std::unique_lock<std::mutex> hold(lock);
    restating = true;
    changed.notify_all();
    changed.wait_for(hold, kLongestWait, [&] { return restoring; });
    hold.unlock();
    std::this_thread::sleep_for(kRestartTakes);
  });
  plugin->Handler().OnPerformEdit([&](const ParameterEdit&) {
    if (std::this_thread::get_id() != ui) return;
    std::lock_guard<std::mutex> hold(lock);
    restoring = true;
    changed.notify_all();
  });
  const Watchdog watchdog("restores while the idle thread is inside a restart");
  int overlapped = 0;
  int atOnce = 0;
  int toldElsewhere = 0;
  int neverTold = 0;
  for (int i = 0; i < kRestores; ++i) {
    const int to = (i + 1) % 2;
    {
      std::lock_guard<std::mutex> hold(lock);
      restating = false;
      restoring = false;
    }
    EXPECT_EQ(plugin->SetParamNormalized(quality->id, 1.0), Steinberg::kResultOk);
    {
      std::unique_lock<std::mutex> hold(lock);
      if (changed.wait_for(hold, kLongestWait, [&] { return restating; })) ++overlapped;
    }
    const size_t from = plugin->Handler().RestartRecords().size();
    EXPECT_TRUE(plugin->LoadState(*two.states[to], &error)) << error;
    const LatencyRestartCount inside = LatencyRestartsSince(*plugin, from);
    if (inside.onUiThread > 0) {
      ++atOnce;
    } else if (host_test::IdleUntil(*plugin, [&] { return LatencyRestartsSince(*plugin, from).all > 0; })) {
      ++toldElsewhere;
    } else {
      ++neverTold;
    }
  }
  plugin->Handler().OnRestart(nullptr);
  plugin->Handler().OnPerformEdit(nullptr);
  std::printf("%d restores, %d begun inside the idle thread's restart: told inside the restore on the UI thread %d, "
              "after it from another thread %d, never %d\n",
              kRestores, overlapped, atOnce, toldElsewhere, neverTold);
  EXPECT_EQ(overlapped, kRestores) << "the idle thread did not restate the Quality sent";
  EXPECT_EQ(neverTold, 0);
  EXPECT_LE(toldElsewhere, kToldElsewhereAllowed);
}

// ---- Hosts that break the thread rules with a thread that ends, or is never pumped ----

// How the host breaks the rules before its restores on its UI thread.
enum class Broken {
  // initialize on the UI thread, then createView once on a loader thread that ends (the view
  // released there at once).
  kViewOnEndedThread,
  // The component made and initialised on a loader thread that ends; no editor.
  kInitializeOnEndedThread,
  // createView once on a loader thread that goes on living and is never pumped.
  kViewOnThreadNeverPumped,
};

struct BrokenRulesCase {
  const char* hostName;
  bool toldAtOnce;
  HostLoopMode loop;
  Broken broken;
};

std::string Label(const BrokenRulesCase& c) {
  const char* broken = c.broken == Broken::kViewOnEndedThread          ? "ViewOnEndedThread"
                       : c.broken == Broken::kInitializeOnEndedThread ? "InitializeOnEndedThread"
                                                                       : "ViewOnThreadNeverPumped";
  return std::string(broken) + "_" + HostLabel(c.hostName, c.loop);
}

void PrintTo(const BrokenRulesCase& c, std::ostream* os) { *os << Label(c); }

// Lets the host idle until it holds the latency: a few idle periods, then up to a few seconds
// of the host's time (real time for a host without a loop), each step waiting for the
// plug-in's own thread to have done what that time made due.
bool HostComesToHoldWithinSeconds(HostedPlugin& plugin, Steinberg::uint32 expected) {
  constexpr int kSteps = 40;
  constexpr unsigned kStepMs = 100;
  if (host_test::HostComesToHold(plugin, expected)) return true;
  for (int step = 0; step < kSteps && plugin.HeldLatency() != expected; ++step) {
    plugin.Loop().Wait(kStepMs);
    EXPECT_TRUE(standin::Settle()) << "the plug-in's idle thread did not come back";
  }
  return plugin.HeldLatency() == expected;
}

class BrokenThreadRules : public ::testing::TestWithParam<BrokenRulesCase> {};

// Every later restore to another latency is told. Where the thread counted on has ended, the
// host's next call on its UI thread makes that the UI thread again: a host told at once hears
// it inside the restore, and a host that runs a run loop on its UI thread there. Where the
// thread lives but is never pumped, the plug-in's own thread tells it (within about a second
// of the host's time).
TEST_P(BrokenThreadRules, EveryLaterRestoreToAnotherLatencyIsTold) {
  const BrokenRulesCase& c = GetParam();
  const TwoLatencies two = StatesOfTwoLatencies();
  const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
  HostedPlugin::Options options;
  options.hostName = c.hostName;
  options.loop = c.loop;
  options.initializeOnLoaderThread = c.broken == Broken::kInitializeOnEndedThread;
  std::string error;
  std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Create(host_test::SharedModule(), options, &error);
  ASSERT_TRUE(plugin) << error;
  vst3host::ProcessSettings settings;
  settings.sampleRate = kRate;
  settings.maxBlockSize = kBlock;
  ASSERT_TRUE(plugin->Start(settings, 2, &error)) << error;
  plugin->Loop().Wait(LockingHost::kIdleMs);
  ASSERT_TRUE(plugin->LoadState(*two.states[0], &error)) << error;
  ASSERT_TRUE(HostComesToHoldWithinSeconds(*plugin, two.latencies[0]));

  Steinberg::Vst::IEditController* controller = plugin->Controller();
  const auto makeView = [controller] {
    if (Steinberg::IPlugView* view = controller->createView(Steinberg::Vst::ViewType::kEditor)) view->release();
  };
  std::unique_ptr<LoaderThread> living;
  if (c.broken == Broken::kViewOnEndedThread) std::thread(makeView).join();
  if (c.broken == Broken::kViewOnThreadNeverPumped) {
    living = std::make_unique<LoaderThread>();
    living->RunAndWait(makeView);
  }

  constexpr int kRestores = 6;
  int atOnce = 0;
  int told = 0;
  int toldOnUiThread = 0;
  for (int i = 0; i < kRestores; ++i) {
    const int to = (i + 1) % 2;
    const size_t from = plugin->Handler().RestartRecords().size();
    EXPECT_TRUE(plugin->LoadState(*two.states[to], &error)) << error;
    if (LatencyRestartsSince(*plugin, from).onUiThread > 0) ++atOnce;
    if (!HostComesToHoldWithinSeconds(*plugin, two.latencies[to])) continue;
    const LatencyRestartCount count = LatencyRestartsSince(*plugin, from);
    // Held already, as the restore before this one was never told, is not told.
    if (count.all == 0) continue;
    ++told;
    if (count.all > 0 && count.onUiThread == count.all) ++toldOnUiThread;
  }
  std::printf("%s: of %d restores, told %d, at once %d, on the UI thread %d\n", Label(c).c_str(), kRestores, told,
              atOnce, toldOnUiThread);
  EXPECT_EQ(told, kRestores);
  if (c.broken == Broken::kViewOnThreadNeverPumped) return;
  EXPECT_EQ(atOnce, c.toldAtOnce ? kRestores : 0);
  if (c.toldAtOnce || c.loop != HostLoopMode::kNone) {
    EXPECT_EQ(toldOnUiThread, kRestores);
  }
}

std::vector<BrokenRulesCase> BrokenRulesCases() {
  std::vector<BrokenRulesCase> cases;
  for (Broken broken : {Broken::kViewOnEndedThread, Broken::kInitializeOnEndedThread, Broken::kViewOnThreadNeverPumped}) {
    for (HostLoopMode loop : {HostLoopMode::kNone, HostLoopMode::kRunLoop}) {
      cases.push_back(BrokenRulesCase{"Waveform", true, loop, broken});
      cases.push_back(BrokenRulesCase{"Cubase", false, loop, broken});
    }
  }
  cases.push_back(BrokenRulesCase{"Ardour", false, HostLoopMode::kRunLoop, Broken::kViewOnEndedThread});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Hosts, BrokenThreadRules, ::testing::ValuesIn(BrokenRulesCases()),
                         [](const ::testing::TestParamInfo<BrokenRulesCase>& info) { return Label(info.param); });

}  // namespace
