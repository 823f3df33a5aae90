// What a host reads of the plug-in as soon as it has loaded it: right after initialize,
// before any processing set-up, as a host that reads the latency once at load does. Each
// instance of one process answers the latency of its own settings in effect, whatever the
// other instances and the idle work do, and the controller answers the values in effect,
// those of a saved default preset among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/vst3/Renderer.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using vst3host::AudioBuffer;
using vst3host::HostedPlugin;
using vst3host::HostLoopMode;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct LoopCase {
  const char* name;
  HostLoopMode loop;
};

const LoopCase kLoops[] = {
    {"no loop", HostLoopMode::kNone}, {"run loop", HostLoopMode::kRunLoop}, {"message loop", HostLoopMode::kPump}};

std::unique_ptr<HostedPlugin> Load(HostLoopMode loop, const std::string& hostName = "Carla") {
  HostedPlugin::Options options;
  options.hostName = hostName;
  options.loop = loop;
  std::string error;
  auto plugin = HostedPlugin::Create(host_test::SharedModule(), options, &error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

// The delay of an impulse through a started plug-in whose tilt is flat.
int64_t MeasuredDelay(HostedPlugin& plugin) {
  const int64_t at = 4096;
  const AudioBuffer input = host_test::MakeImpulse(2, at + 16384, kRate, at, 0.5);
  vst3host::Renderer renderer(plugin);
  AudioBuffer output;
  std::string error;
  EXPECT_TRUE(renderer.Render(input, {}, &output, nullptr, &error)) << error;
  return host_test::PeakFrame(output.channels[0]) - at;
}

vst3host::ProcessSettings Settings() {
  vst3host::ProcessSettings settings;
  settings.sampleRate = kRate;
  settings.maxBlockSize = kBlock;
  return settings;
}

// Three instances live at once, each read right after initialize; then a state of another
// latency restored into the third before its set-up. The clock is held where the host's loop
// serves the idle work, so no idle call can come between the load and the read.
TEST(HostLoad, EachInstanceReadsTheLatencyInEffectFromInitializeOn) {
  const std::vector<char> npMax = host_test::SavedStateWith({"Filter Mode=NP", "Quality=Max"});
  for (const LoopCase& c : kLoops) {
    SCOPED_TRACE(c.name);
    const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
    std::vector<std::unique_ptr<HostedPlugin>> instances;
    for (int i = 0; i < 3; ++i) {
      instances.push_back(Load(c.loop));
      ASSERT_TRUE(instances.back());
      EXPECT_EQ(instances.back()->LatencySamples(), 384u) << "instance " << i + 1;
    }
    HostedPlugin& third = *instances.back();
    std::string error;
    ASSERT_TRUE(third.LoadState(npMax, &error)) << error;
    EXPECT_EQ(third.LatencySamples(), 4096u);
    ASSERT_TRUE(third.Start(Settings(), 2, &error)) << error;
    EXPECT_EQ(third.LatencySamples(), 4096u);
    EXPECT_EQ(MeasuredDelay(third), 4096);
    ASSERT_TRUE(instances.front()->Start(Settings(), 2, &error)) << error;
    EXPECT_EQ(MeasuredDelay(*instances.front()), 384);
  }
}

// What an instance holds once it is initialized is no change to tell its host of: the host
// learns it as it sets processing up, if not before. A latency changed after that (a state
// restored before set-up) that the host has not read is told at its next idle call, and then
// read as in effect. (A host that reads it at once is not told again: HostLatencyReport.)
TEST(HostLoad, OnlyALatencyChangedSinceInitializeIsToldByARestart) {
  const std::vector<char> npMax = host_test::SavedStateWith({"Filter Mode=NP", "Quality=Max"});
  for (const LoopCase& c : kLoops) {
    SCOPED_TRACE(c.name);
    const host_test::HeldClock clock(host_test::LoopServesIdle(c.loop));
    auto loaded = Load(c.loop);
    auto restored = Load(c.loop);
    ASSERT_TRUE(loaded && restored);
    std::string error;
    ASSERT_TRUE(restored->LoadState(npMax, &error)) << error;
    // Idle calls come for each: the host's loop, or the plug-in's own thread, which a busy
    // machine may starve for long (the bound, a minute, only catches a hang).
    for (int wait = 0; wait < 2400 && !restored->Handler().SawRestart(Steinberg::Vst::kLatencyChanged); ++wait) {
      restored->Loop().Wait(25);
    }
    loaded->Loop().Wait(100);
    EXPECT_TRUE(restored->Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
    EXPECT_EQ(restored->LatencySamples(), 4096u);
    EXPECT_FALSE(loaded->Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
    EXPECT_EQ(loaded->LatencySamples(), 384u);
  }
}

// A default preset in the settings folder, written as the editor's "Save to default" writes
// it, for as long as the object lives.
class SavedDefault {
 public:
  explicit SavedDefault(const std::vector<std::pair<std::string, std::string>>& values)
      : path_(host_test::DataHome() / "OmbrelV2nogpu" / "VST3" / "default.tps") {
    std::filesystem::create_directories(path_.parent_path());
    std::ofstream file(path_, std::ios::binary);
    file << "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n"
         << "    <PluginVendor>Drovenic</PluginVendor>\n    <PluginName>OmbrelV2nogpu</PluginName>\n"
         << "    <PluginVersion>2.3.9</PluginVersion>\n    <Preset name=\"default\">\n        <Parameter>\n";
    for (const auto& [name, value] : values) {
      file << "            <Param name=\"" << name << "\" val=\"" << value << "\" />\n";
    }
    file << "        </Parameter>\n    </Preset>\n</PresetXMLTree>\n";
  }
  ~SavedDefault() { std::filesystem::remove(path_); }
  SavedDefault(const SavedDefault&) = delete;
  SavedDefault& operator=(const SavedDefault&) = delete;

 private:
  std::filesystem::path path_;
};

// The host's generic editor and its automation lanes show what the controller answers: the
// values of the saved default, lists among them; the declared defaults stay as they are.
TEST(HostLoad, TheControllerAnswersTheValuesOfASavedDefault) {
  struct Value {
    const char* title;
    double plain;
    double declaredDefault;  // normalized
  };
  const Value kValues[] = {
      {"Slope", 33.0, 0.5}, {"Filter Mode", 1.0, 0.0}, {"Channel Mode", 3.0, 0.0}, {"Mix", 60.0, 1.0}};
  std::vector<std::pair<std::string, std::string>> written;
  for (const Value& v : kValues) written.emplace_back(v.title, std::to_string(v.plain));
  const SavedDefault saved(written);

  auto plugin = Load(HostLoopMode::kPump, "OmbrelHost");
  ASSERT_TRUE(plugin);
  for (const Value& v : kValues) {
    SCOPED_TRACE(v.title);
    const vst3host::ParameterInfo* info = plugin->FindParameter(v.title);
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(plugin->CurrentNormalized(info->id), plugin->PlainToNormalized(info->id, v.plain));
    EXPECT_DOUBLE_EQ(plugin->NormalizedToPlain(info->id, plugin->CurrentNormalized(info->id)), v.plain);
    EXPECT_DOUBLE_EQ(info->defaultNormalized, v.declaredDefault);
  }
  // "Filter Mode" NP at "Quality" Low, from the first read on.
  EXPECT_EQ(plugin->LatencySamples(), 256u);
  const vst3host::ParameterInfo* quality = plugin->FindParameter("Quality");
  ASSERT_TRUE(quality);
  EXPECT_DOUBLE_EQ(plugin->CurrentNormalized(quality->id), quality->defaultNormalized);
}

}  // namespace
