/*
 * Gives the host tests one loaded plug-in module per process and sessions on it to render, save
 * state and measure delay. StartSession takes the shared module, opens a session with the given
 * values, then starts it with the sample rate, block size and channel count; RenderThrough and
 * SavedStateWith build on it. Errors are reported to the running test without stopping it, so
 * callers must handle a null session. The idle helpers run the host's loop until a condition holds
 * or the wait is over.
 */
#include "tests/hosts/host_plugin_support.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/standin_test.h"

namespace host_test {

namespace {

// The static inside the function is created on first call, whatever the order of static
// initialization, and the reference lets TearDown reset the very pointer that SharedModule fills.
std::shared_ptr<vst3host::PluginModule>& ModuleSlot() {
  static std::shared_ptr<vst3host::PluginModule> module;
  return module;
}

// Unloads the module after the last test, before the process exits.
class ModuleEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ModuleSlot().reset(); }
};

::testing::Environment* const gModuleEnvironment = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

}  // namespace

std::string BundlePath() { return OMBREL_TEST_VST3_BUNDLE; }

std::shared_ptr<vst3host::PluginModule> SharedModule() {
  std::shared_ptr<vst3host::PluginModule>& module = ModuleSlot();
  // A failed load leaves the slot null, so the next call tries again and fails its own test too.
  if (!module) {
    std::string error;
    module = vst3host::PluginModule::Load(BundlePath(), &error);
    EXPECT_TRUE(module) << error;
  }
  return module;
}

std::unique_ptr<vst3host::tool::Session> StartSession(const std::vector<std::string>& sets, int channels,
                                                      const RenderOptions& options, const std::string& stateFile) {
  vst3host::tool::CommandLine line;
  line.hostName = options.hostName;
  line.hostLoop = options.hostLoop;
  line.sets = sets;
  line.stateFile = stateFile;
  auto session = std::make_unique<vst3host::tool::Session>();
  std::string error;
  std::shared_ptr<vst3host::PluginModule> module = SharedModule();
  // Without a module, Open is not called and `error` is still empty; SharedModule has already
  // reported the reason.
  if (!module || !session->Open(line, &error, module)) {
    ADD_FAILURE() << "cannot open the plug-in: " << error;
    return nullptr;
  }
  vst3host::ProcessSettings settings;
  settings.sampleRate = options.sampleRate;
  settings.maxBlockSize = options.blockSize;
  settings.doublePrecision = options.doublePrecision;
  if (!session->Start(settings, channels, &error)) {
    ADD_FAILURE() << "cannot start the plug-in: " << error;
    return nullptr;
  }
  return session;
}

vst3host::AudioBuffer RenderThrough(const std::vector<std::string>& sets, const vst3host::AudioBuffer& input,
                                    const RenderOptions& options, Steinberg::uint32* latency,
                                    std::vector<vst3host::AutomationPoint> points) {
  vst3host::AudioBuffer output;
  auto session = StartSession(sets, input.ChannelCount(), options);
  // The output is then empty and `latency` is left as the caller set it.
  if (!session) return output;
  std::string error;
  EXPECT_TRUE(session->AudioEngine().Render(input, std::move(points), &output, nullptr, &error)) << error;
  if (latency) *latency = session->Plugin().LatencySamples();
  return output;
}

std::vector<char> SavedStateWith(const std::vector<std::string>& sets, const RenderOptions& options) {
  std::vector<char> bytes;
  auto source = StartSession(sets, 2, options);
  std::string error;
  if (!source || !source->Plugin().SaveState(&bytes, &error)) ADD_FAILURE() << "no state: " << error;
  return bytes;
}

int64_t MeasuredDelay(vst3host::tool::Session& session) {
  // After the one-second fade-in of the "ZD" filters.
  constexpr int64_t kImpulseAt = 50000;
  const RenderOptions options;
  // The 8192 frames after the impulse bound the delay that can be found. At the default 48000 Hz
  // the impulse comes after about 1.04 s; a peak at frame 56144 means a delay of 6144.
  const vst3host::AudioBuffer input = MakeImpulse(2, kImpulseAt + 8192, options.sampleRate, kImpulseAt, 0.5);
  vst3host::AudioBuffer output;
  std::string error;
  EXPECT_TRUE(session.AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  return PeakFrame(output.channels[0]) - kImpulseAt;
}

vst3host::AudioBuffer RoundedToFloat(const vst3host::AudioBuffer& audio) {
  vst3host::AudioBuffer rounded = audio;
  for (auto& channel : rounded.channels) {
    // The value is narrowed to float and widened again on storing, so 0.1 becomes about
    // 0.1000000015.
    for (double& v : channel) v = static_cast<float>(v);
  }
  return rounded;
}

// The flag is kept so that an instance made with false leaves the clock alone at both ends.
HeldClock::HeldClock(bool hold) : held_(hold) {
  if (held_) standin::HoldClock(true);
}

HeldClock::~HeldClock() {
  if (held_) standin::HoldClock(false);
}

bool LoopServesIdle(vst3host::HostLoopMode loop) { return loop != vst3host::HostLoopMode::kNone; }

bool HostComesToHold(vst3host::tool::Session& session, Steinberg::uint32 expected) {
  return HostComesToHold(session.Plugin(), expected);
}

bool HostComesToHold(vst3host::HostedPlugin& plugin, Steinberg::uint32 expected) {
  // The latency is read anew at each check; capturing by reference is fine because IdleUntil has
  // returned before `expected` goes away.
  return IdleUntil(plugin, [&plugin, expected] { return plugin.HeldLatency() == expected; });
}

bool IdleUntil(vst3host::HostedPlugin& plugin, const std::function<bool()>& done) {
  // A few idle periods: a pending latency reaches a host that serves the plug-in within these.
  constexpr unsigned kFewIdlePeriodsMs = 60;
  // A host without a loop depends on the plug-in's own thread, which the machine schedules:
  // the wait for it is bounded generously in real time.
  constexpr auto kLongestRealWait = std::chrono::seconds(60);
  // This wait comes before the first check, so a condition that already holds must still hold
  // after it.
  plugin.Loop().Wait(kFewIdlePeriodsMs);
  if (plugin.Loop().Mode() != vst3host::HostLoopMode::kNone) return done();
  const auto until = std::chrono::steady_clock::now() + kLongestRealWait;
  while (!done() && std::chrono::steady_clock::now() < until) plugin.Loop().Wait(1);
  // Checked once more, so a condition met during the last wait still counts at the deadline.
  return done();
}

}  // namespace host_test
