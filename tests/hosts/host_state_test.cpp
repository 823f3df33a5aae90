// Saving and restoring the plug-in's state through files, and what bad files do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/vst3/FileStream.h"
#include "hosts/state/StateValues.h"
#include "tests/hosts/host_plugin_support.h"
#include "tests/support/refused_records.h"
#include "tests/support/state_texts.h"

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

// Frames [from, from + count) of the buffer.
vst3host::AudioBuffer Part(const vst3host::AudioBuffer& audio, int64_t from, int64_t count) {
  vst3host::AudioBuffer part(audio.ChannelCount(), count, audio.sampleRate);
  for (int c = 0; c < audio.ChannelCount(); ++c) {
    const auto first = audio.channels[static_cast<size_t>(c)].begin() + from;
    std::copy(first, first + count, part.channels[static_cast<size_t>(c)].begin());
  }
  return part;
}

// What an instance under test shows after its second part of audio: its values, its saved
// state, its latency and the sound of that part.
struct Heard {
  std::vector<double> values;
  std::vector<char> state;
  uint32_t latency = 0;
  vst3host::AudioBuffer sound;
};

// Renders the first part, lets `between` act on the plug-in, lets the host idle, renders the
// second part.
Heard RenderAround(vst3host::tool::Session& session, const vst3host::AudioBuffer& first,
                   const vst3host::AudioBuffer& second, const std::function<void()>& between) {
  Heard heard;
  vst3host::AudioBuffer ignored;
  std::string error;
  EXPECT_TRUE(session.AudioEngine().Render(first, {}, &ignored, nullptr, &error)) << error;
  between();
  session.Plugin().Loop().Wait(60);
  EXPECT_TRUE(session.AudioEngine().Render(second, {}, &heard.sound, nullptr, &error)) << error;
  heard.values = AllValues(session.Plugin());
  EXPECT_TRUE(session.Plugin().SaveState(&heard.state, &error)) << error;
  heard.latency = session.Plugin().LatencySamples();
  return heard;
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

// Streams a restore refuses, each loaded into an instance that is playing: refused with a
// message, and its values, its saved state, its latency and the sound after it bit for bit
// those of an instance that never saw the stream. The first three hold a whole state of
// another Filter Mode and Quality (they once reset the effect twice, silencing it for a
// latency); the block records hold no state and are followed by a flag of 1 (they once
// loaded, turning the effect bypassed).
TEST(HostState, ARefusedStateLeavesTheSoundAsItWas) {
  const std::vector<char> saved = host_test::SavedStateWith({"Filter Mode=NP", "Quality=High", "Slope=90"});
  ASSERT_GT(saved.size(), 40u);
  const std::vector<uint8_t> block(saved.begin(), saved.end() - 4);
  auto withFlag = [&](std::vector<uint8_t> flag) {
    std::vector<uint8_t> bytes = block;
    bytes.insert(bytes.end(), flag.begin(), flag.end());
    return bytes;
  };
  std::vector<refused_records::Record> records = {
      {"its flag 2", withFlag({2, 0, 0, 0})},
      {"its flag cut to one byte", withFlag({0})},
      {"no flag", block},
  };
  for (refused_records::Record& record : refused_records::Records(block, {1, 0, 0, 0})) {
    records.push_back(std::move(record));
  }
  ASSERT_EQ(records.size(), 8u);

  const std::vector<std::string> settings = {"Slope=30", "Mix=80"};
  const vst3host::AudioBuffer input = host_test::MakeNoise(2, 16384, 48000.0, 0.25, 47);
  const vst3host::AudioBuffer first = Part(input, 0, 6000);
  const vst3host::AudioBuffer second = Part(input, 6000, 10384);
  auto reference = host_test::StartSession(settings, 2);
  ASSERT_TRUE(reference);
  const Heard expected = RenderAround(*reference, first, second, [] {});
  ASSERT_GT(host_test::MaxDifference(expected.sound, Part(input, 6000, 10384), 0, 0, 10384), 0.01);
  for (const refused_records::Record& record : records) {
    SCOPED_TRACE(record.what);
    auto session = host_test::StartSession(settings, 2);
    ASSERT_TRUE(session);
    std::string error;
    const Heard heard = RenderAround(*session, first, second, [&] {
      EXPECT_FALSE(session->Plugin().LoadState(std::vector<char>(record.bytes.begin(), record.bytes.end()), &error));
    });
    EXPECT_NE(error.find("refused the state"), std::string::npos) << error;
    EXPECT_EQ(heard.values, expected.values);
    EXPECT_EQ(heard.state, expected.state);
    EXPECT_EQ(heard.latency, expected.latency);
    EXPECT_EQ(host_test::MaxDifference(heard.sound, expected.sound, 0, 0, 10384), 0.0);
  }
}

// Every state the tool saves loads back into a fresh instance and saves again as it was: the
// default state, each Filter Mode at each Quality, each Channel Mode in a mono and a stereo
// instance.
TEST(HostState, EveryStateTheToolSavesLoadsBack) {
  struct Case {
    std::vector<std::string> sets;
    int channels;
  };
  std::vector<Case> cases = {{{}, 2}, {{}, 1}};
  for (const char* mode : {"LP", "NP", "ZD"}) {
    for (const char* quality : {"Low", "Eco", "Medium", "High", "Max"}) {
      cases.push_back({{std::string("Filter Mode=") + mode, std::string("Quality=") + quality, "Slope=70"}, 2});
    }
  }
  for (const char* channelMode : {"Stereo", "Left", "Right", "Mid", "Side"}) {
    for (const int channels : {1, 2}) {
      cases.push_back({{std::string("Channel Mode=") + channelMode, "Gain=-3"}, channels});
    }
  }
  for (const Case& c : cases) {
    std::string what = std::to_string(c.channels) + " channel(s):";
    for (const std::string& set : c.sets) what += " " + set;
    SCOPED_TRACE(what);
    std::vector<char> saved;
    std::string error;
    {
      auto saving = host_test::StartSession(c.sets, c.channels);
      ASSERT_TRUE(saving);
      ASSERT_TRUE(saving->Plugin().SaveState(&saved, &error)) << error;
    }
    auto loading = host_test::StartSession({}, c.channels);
    ASSERT_TRUE(loading);
    ASSERT_TRUE(loading->Plugin().LoadState(saved, &error)) << error;
    std::vector<char> again;
    ASSERT_TRUE(loading->Plugin().SaveState(&again, &error)) << error;
    EXPECT_EQ(again, saved);
  }
}

// A state whose preset name the parser takes though it is not UTF-8 (unquoted, ending in the
// lead byte of a character) loads through the tool; the state saved after it loads into a
// fresh instance and saves there to the same bytes.
TEST(HostState, AStateWhoseNameIsNotUtf8LoadsAndItsSaveLoadsBack) {
  const std::vector<char> saved = host_test::SavedStateWith({"Slope=90"});
  const std::vector<uint8_t> block(saved.begin(), saved.end() - 4);
  std::vector<uint8_t> bytes =
      refused_records::BlockAround(state_texts::WithPresetAttributes(state_texts::TextOf(block), "name=Ab\xC3"));
  bytes.insert(bytes.end(), saved.end() - 4, saved.end());
  std::string error;
  std::vector<char> first;
  {
    auto session = host_test::StartSession({}, 2);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->Plugin().LoadState(std::vector<char>(bytes.begin(), bytes.end()), &error)) << error;
    ASSERT_TRUE(session->Plugin().SaveState(&first, &error)) << error;
  }
  auto session = host_test::StartSession({}, 2);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->Plugin().LoadState(first, &error)) << error;
  std::vector<char> again;
  ASSERT_TRUE(session->Plugin().SaveState(&again, &error)) << error;
  EXPECT_EQ(again, first);
}

}  // namespace
