// A state restored before processing starts, as a host does when it opens a project,
// sounds settled at once, whatever order the host makes its calls in: the fresh instance
// renders what the instance that saved the state renders. A state restored while audio
// runs still glides to its mix, as a parameter change does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using vst3host::AudioBuffer;
using vst3host::HostedPlugin;
using vst3host::ParameterChange;
using vst3host::ProcessSettings;
using vst3host::Renderer;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Long enough for the saving instance's mix to settle; a whole number of filter blocks.
constexpr int64_t kSettle = 65536;
constexpr int64_t kFrames = 24000;
// Past the one-second fade-in that follows a reset of the zero-latency filters.
constexpr int64_t kAfterFade = 50000;

ProcessSettings Settings(double rate) {
  ProcessSettings settings;
  settings.sampleRate = rate;
  settings.maxBlockSize = kBlock;
  return settings;
}

std::unique_ptr<HostedPlugin> FreshPlugin() {
  std::string error;
  auto plugin = HostedPlugin::Create(host_test::SharedModule(), HostedPlugin::Options(), &error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

// Every parameter's value pushed back by a host that keeps them as 32-bit floats.
std::vector<ParameterChange> ValuesAsFloats(HostedPlugin& plugin) {
  std::vector<ParameterChange> changes;
  for (const vst3host::ParameterInfo& info : plugin.Parameters()) {
    changes.push_back({info.id, static_cast<float>(plugin.CurrentNormalized(info.id))});
  }
  return changes;
}

// Orders in which hosts restore a project's state before processing starts.
struct Order {
  const char* name;
  // Restores the state and starts the plug-in; the values pushed back, if any, go into
  // the first call without audio.
  std::function<bool(HostedPlugin&, const std::vector<char>&, std::vector<ParameterChange>*, std::string*)> run;
};

std::vector<Order> Orders() {
  return {
      {"state, then set-up",
       [](HostedPlugin& p, const std::vector<char>& state, std::vector<ParameterChange>*, std::string* error) {
         return p.LoadState(state, error) && p.Start(Settings(kRate), 2, error);
       }},
      {"set-up, then state",
       [](HostedPlugin& p, const std::vector<char>& state, std::vector<ParameterChange>*, std::string* error) {
         return p.Start(Settings(kRate), 2, error) && p.LoadState(state, error);
       }},
      {"state between set-ups at two rates",
       [](HostedPlugin& p, const std::vector<char>& state, std::vector<ParameterChange>*, std::string* error) {
         if (!p.Start(Settings(44100.0), 2, error)) return false;
         p.Stop();
         return p.LoadState(state, error) && p.Start(Settings(kRate), 2, error);
       }},
      {"state, set-up, values pushed back",
       [](HostedPlugin& p, const std::vector<char>& state, std::vector<ParameterChange>* pushed, std::string* error) {
         if (!p.LoadState(state, error) || !p.Start(Settings(kRate), 2, error)) return false;
         *pushed = ValuesAsFloats(p);
         return true;
       }},
      {"set-up, state, values pushed back",
       [](HostedPlugin& p, const std::vector<char>& state, std::vector<ParameterChange>* pushed, std::string* error) {
         if (!p.Start(Settings(kRate), 2, error) || !p.LoadState(state, error)) return false;
         *pushed = ValuesAsFloats(p);
         return true;
       }},
  };
}

// The instance that saves the state: set, settled on silence, saved, then rendering `input`.
struct SavedState {
  std::vector<char> state;
  AudioBuffer settled;
};

bool SaveSettled(const std::vector<std::string>& sets, const AudioBuffer& input, SavedState* saved) {
  auto saving = host_test::StartSession(sets, 2, host_test::RenderOptions{kRate, kBlock});
  std::string error;
  const bool done = saving && saving->AudioEngine().RenderSilence(kSettle, &error) &&
                    saving->Plugin().SaveState(&saved->state, &error) &&
                    saving->AudioEngine().Render(input, {}, &saved->settled, nullptr, &error);
  EXPECT_TRUE(done) << error;
  return done;
}

TEST(HostRestoreSettled, AStateRestoredBeforeProcessingSoundsAsTheSavingInstanceInEveryOrder) {
  const AudioBuffer input = host_test::MakeNoise(2, kAfterFade + kFrames, kRate, 0.25, 5);
  for (const char* mode : {"LP", "NP", "ZD"}) {
    SCOPED_TRACE(mode);
    SavedState saved;
    ASSERT_TRUE(SaveSettled({std::string("Filter Mode=") + mode, "Slope=80", "Mix=60", "Center Frequency=440"},
                            input, &saved));
    std::string error;
    // The zero-latency filters of a fresh instance fade in after their reset.
    const int64_t from = std::string(mode) == "ZD" ? kAfterFade : 0;

    for (const Order& order : Orders()) {
      SCOPED_TRACE(order.name);
      auto plugin = FreshPlugin();
      ASSERT_TRUE(plugin);
      std::vector<ParameterChange> pushed;
      ASSERT_TRUE(order.run(*plugin, saved.state, &pushed, &error)) << error;
      Renderer renderer(*plugin);
      if (!pushed.empty()) {
        ASSERT_TRUE(renderer.Flush(pushed, &error)) << error;
      }
      AudioBuffer output;
      ASSERT_TRUE(renderer.Render(input, {}, &output, nullptr, &error)) << error;
      // Values pushed back as floats move by a float step at most.
      EXPECT_LT(host_test::MaxDifference(output, saved.settled, 0, from, input.Frames()), 1e-6);
    }
  }
}

// A host that opens a project and then, before the first block, sets the mix (its
// automation at the start of a render) hears the project as if it held that value: the
// render starts settled there, whether the host restores before or after its set-up.
TEST(HostRestoreSettled, AMixSetAfterARestoreBeforeTheFirstBlockStartsSettled) {
  const AudioBuffer input = host_test::MakeNoise(2, kFrames, kRate, 0.25, 7);
  SavedState project;
  ASSERT_TRUE(SaveSettled({"Filter Mode=NP", "Slope=80"}, input, &project));
  SavedState holdingTheMix;
  ASSERT_TRUE(SaveSettled({"Filter Mode=NP", "Slope=80", "Mix=30"}, input, &holdingTheMix));
  for (const bool restoreFirst : {true, false}) {
    SCOPED_TRACE(restoreFirst ? "state, then set-up" : "set-up, then state");
    auto plugin = FreshPlugin();
    ASSERT_TRUE(plugin);
    std::string error;
    if (restoreFirst) {
      ASSERT_TRUE(plugin->LoadState(project.state, &error)) << error;
    }
    ASSERT_TRUE(plugin->Start(Settings(kRate), 2, &error)) << error;
    if (!restoreFirst) {
      ASSERT_TRUE(plugin->LoadState(project.state, &error)) << error;
    }
    const vst3host::ParameterInfo* mix = plugin->FindParameter("Mix");
    ASSERT_NE(mix, nullptr);
    Renderer renderer(*plugin);
    ASSERT_TRUE(renderer.Flush({{mix->id, 0.3}}, &error)) << error;
    AudioBuffer output;
    ASSERT_TRUE(renderer.Render(input, {}, &output, nullptr, &error)) << error;
    EXPECT_LT(host_test::MaxDifference(output, holdingTheMix.settled, 0, 0, input.Frames()), 1e-6);
  }
}

TEST(HostRestoreSettled, AStateRestoredWhileAudioRunsGlidesToItsMix) {
  const AudioBuffer input = host_test::MakeNoise(2, kFrames, kRate, 0.25, 6);
  SavedState saved;
  ASSERT_TRUE(SaveSettled({"Filter Mode=NP", "Slope=80", "Mix=30"}, input, &saved));
  std::string error;

  // Running at the full mix, then the state with 30 % arrives.
  auto running = host_test::StartSession({"Filter Mode=NP", "Slope=80"}, 2, host_test::RenderOptions{kRate, kBlock});
  ASSERT_TRUE(running);
  ASSERT_TRUE(running->AudioEngine().RenderSilence(kSettle, &error)) << error;
  ASSERT_TRUE(running->Plugin().LoadState(saved.state, &error)) << error;
  AudioBuffer output;
  ASSERT_TRUE(running->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  EXPECT_GT(host_test::MaxDifference(output, saved.settled, 0, 0, 4800), 0.01);
  EXPECT_LT(host_test::MaxDifference(output, saved.settled, 0, kFrames - 4000, kFrames), 1e-6);
}

}  // namespace
