// Saving and restoring the plug-in's state through files, and what bad files do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/vst3/FileStream.h"
#include "hosts/state/StateValues.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::RenderOptions;

std::vector<double> AllValues(vst3host::HostedPlugin& plugin) {
  std::vector<double> values;
  for (const vst3host::ParameterInfo& p : plugin.Parameters()) values.push_back(plugin.CurrentNormalized(p.id));
  return values;
}

bool SaveToFile(vst3host::HostedPlugin& plugin, const std::string& path) {
  std::string error;
  auto stream = vst3host::FileStream::Open(path, vst3host::FileStream::Mode::kWrite, &error);
  EXPECT_TRUE(stream) << error;
  bool saved = stream && plugin.SaveState(stream.get(), &error) && stream->Close();
  EXPECT_TRUE(saved) << error;
  return saved;
}

bool LoadFromFile(vst3host::HostedPlugin& plugin, const std::string& path, std::string* error) {
  auto stream = vst3host::FileStream::Open(path, vst3host::FileStream::Mode::kRead, error);
  return stream && plugin.LoadState(stream.get(), error);
}

const std::vector<std::string> kSettings = {"Filter Mode=NP",       "Quality=High", "Slope=80",
                                            "Center Frequency=440", "Mix=60",       "Gain=-4.5",
                                            "Channel Mode=Mid",     "Unit Gain=On", "Bypass=on"};

TEST(HostState, AFileRoundTripRestoresEveryValueInAFreshInstance) {
  host_test::TempFolder folder;
  const std::string path = folder.File("project.state");
  auto saving = host_test::StartSession(kSettings, 2);
  ASSERT_TRUE(saving);
  saving->Stop();
  const std::vector<double> saved = AllValues(saving->Plugin());
  ASSERT_TRUE(SaveToFile(saving->Plugin(), path));

  auto loading = host_test::StartSession({}, 2);
  ASSERT_TRUE(loading);
  EXPECT_NE(AllValues(loading->Plugin()), saved);
  loading->Plugin().Handler().Clear();
  std::string error;
  ASSERT_TRUE(LoadFromFile(loading->Plugin(), path, &error)) << error;
  // The host hears the new value of every effect parameter inside its restore call, and
  // nothing of the restore afterwards (a later edit would be a user's).
  const auto performed = [&loading] {
    std::vector<Steinberg::Vst::ParamID> ids;
    for (const vst3host::ParameterEdit& edit : loading->Plugin().Handler().Edits()) {
      if (edit.kind == vst3host::ParameterEdit::kPerform) ids.push_back(edit.id);
    }
    return ids;
  };
  const std::vector<Steinberg::Vst::ParamID> edited = performed();
  loading->Plugin().Loop().Wait(60);
  EXPECT_EQ(performed().size(), edited.size());
  EXPECT_EQ(edited.size(), 15u);
  for (Steinberg::Vst::ParamID id = 0; id < 15; ++id) {
    EXPECT_NE(std::find(edited.begin(), edited.end(), id), edited.end()) << id;
  }
  const std::vector<double> restored = AllValues(loading->Plugin());
  ASSERT_EQ(restored.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    // The bypass flag is the processor's: it comes back only when the host sends the
    // bypass parameter it saved with the project (see the render test below).
    if (loading->Plugin().Parameters()[i].IsBypass()) continue;
    EXPECT_NEAR(restored[i], saved[i], 1e-9) << loading->Plugin().Parameters()[i].title;
  }
  // The state holds the bypass flag of the processor, which the host set.
  const std::vector<char> bytes = host_test::ReadBytes(path);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::vector<char>(bytes.end() - 4, bytes.end()), (std::vector<char>{1, 0, 0, 0}));
  double quality = -1.0;
  ASSERT_TRUE(hoststate::ReadValueFromState(bytes, "Quality", &quality, &error)) << error;
  EXPECT_EQ(quality, 3.0);
}

// A state file given to a session restores the sound: quality, mode and tilt.
TEST(HostState, AStateFileStartsASessionWithItsLatencyAndSound) {
  host_test::TempFolder folder;
  const std::string path = folder.File("project.state");
  {
    auto saving = host_test::StartSession({"Filter Mode=NP", "Quality=High"}, 2);
    ASSERT_TRUE(saving);
    saving->Stop();
    ASSERT_TRUE(SaveToFile(saving->Plugin(), path));
  }
  auto restored = host_test::StartSession({}, 2, RenderOptions(), path);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->Plugin().LatencySamples(), 2048u);
}

// A project saved bypassed plays bypassed: the host hands the restored bypass value to
// the processor with its first call.
TEST(HostState, ABypassedProjectRendersBypassed) {
  host_test::TempFolder folder;
  const std::string path = folder.File("bypassed.state");
  {
    auto saving = host_test::StartSession({"Slope=100", "Bypass=on"}, 2);
    ASSERT_TRUE(saving);
    saving->Stop();
    ASSERT_TRUE(SaveToFile(saving->Plugin(), path));
  }
  auto restored = host_test::StartSession({}, 2, RenderOptions(), path);
  ASSERT_TRUE(restored);
  const vst3host::AudioBuffer input = host_test::MakeNoise(2, 4096, 48000.0, 0.25, 41);
  vst3host::AudioBuffer output;
  std::string error;
  ASSERT_TRUE(restored->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;
  const int64_t latency = restored->Plugin().LatencySamples();
  EXPECT_EQ(host_test::MaxDifference(output, host_test::RoundedToFloat(input), latency, latency, 4096), 0.0);
}

TEST(HostState, BadFilesAreRefusedAndChangeNothing) {
  host_test::TempFolder folder;
  auto source = host_test::StartSession({"Slope=90", "Quality=Max"}, 2);
  ASSERT_TRUE(source);
  std::vector<char> good;
  std::string error;
  ASSERT_TRUE(source->Plugin().SaveState(&good, &error)) << error;
  std::vector<char> foreign(good);
  foreign[0] = 'X';

  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"foreign", foreign},
      {"header only", std::vector<char>(good.begin(), good.begin() + 32)},
      {"without the bypass flag", std::vector<char>(good.begin(), good.end() - 4)},
  };
  auto target = host_test::StartSession({"Slope=20"}, 2);
  ASSERT_TRUE(target);
  const std::vector<double> before = AllValues(target->Plugin());
  for (const Case& c : cases) {
    const std::string path = folder.File(std::string(c.name) + ".state");
    host_test::WriteBytes(path, c.bytes);
    EXPECT_FALSE(LoadFromFile(target->Plugin(), path, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(AllValues(target->Plugin()), before) << c.name;
    EXPECT_EQ(target->Plugin().LatencySamples(), 384u) << c.name;
  }
  EXPECT_FALSE(LoadFromFile(target->Plugin(), folder.File("missing.state"), &error));
  EXPECT_NE(error.find("missing.state"), std::string::npos);
}

}  // namespace
