// The AAX host tool against the VST3 host tool on the same file: at the lowest and highest
// sample rates the effect runs at, both process it at the file's rate and write the same
// output, sample for sample once each is aligned by the latency its wrapper reported.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "aax_bundle_support.h"
#include "hosts/audio/WavFile.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The number after `label` in the output; -1 when it is not there.
int64_t NumberAfter(const std::string& output, const std::string& label) {
  const size_t at = output.find(label);
  return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + label.size());
}

struct RenderCase {
  const char* name;
  double rate;
  std::vector<std::string> sets;
};

void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

class AaxAndVst3Tools : public ::testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/aax_host_tools_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Renders the input through a tool; the latency it reported, or -1 when it failed.
  int64_t Render(const std::string& tool, const std::string& in, const std::string& out,
                 const std::string& latencyLabel) {
    std::string command = Quoted(tool) + " render " + Quoted(in) + " " + Quoted(out);
    for (const std::string& set : GetParam().sets) command += " --set " + Quoted(set);
    int status = -1;
    const std::string output = aax_test::RunCommand(command + " 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? NumberAfter(output, latencyLabel) : -1;
  }
  std::string folder;
};

TEST_P(AaxAndVst3Tools, RenderTheSameAtTheFilesRate) {
  const RenderCase& c = GetParam();
  const std::string in = folder + "/in.wav";
  const std::string vst3Out = folder + "/vst3.wav";
  const std::string aaxOut = folder + "/aax.wav";
  // A quarter of a second of noise: long enough for every filter's latency.
  const int64_t frames = static_cast<int64_t>(c.rate / 4);
  vst3host::AudioBuffer input(2, frames, c.rate);
  std::mt19937 random(59);
  std::uniform_real_distribution<double> noise(-0.25, 0.25);
  for (auto& channel : input.channels) {
    for (double& sample : channel) sample = static_cast<float>(noise(random));
  }
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, input, vst3host::SampleFormat::kFloat32, &error)) << error;
  const int64_t vst3Latency = Render(OMBREL_TEST_VST3_TOOL, in, vst3Out, "Latency:  ");
  const int64_t aaxLatency = Render(OMBREL_TEST_AAX_TOOL, in, aaxOut, "reported ");
  ASSERT_GE(vst3Latency, 0);
  ASSERT_GE(aaxLatency, 0);
  vst3host::AudioBuffer vst3;
  vst3host::AudioBuffer aax;
  ASSERT_TRUE(vst3host::ReadAudioFile(vst3Out, &vst3, &error)) << error;
  ASSERT_TRUE(vst3host::ReadAudioFile(aaxOut, &aax, &error)) << error;
  EXPECT_EQ(aax.sampleRate, c.rate);
  EXPECT_EQ(vst3.sampleRate, c.rate);
  ASSERT_EQ(aax.ChannelCount(), vst3.ChannelCount());
  ASSERT_EQ(aax.Frames(), frames);
  ASSERT_EQ(vst3.Frames(), frames);
  EXPECT_EQ(aaxLatency, vst3Latency);
  const int64_t compared = frames - std::max(aaxLatency, vst3Latency);
  ASSERT_GT(compared, frames / 2);
  int64_t differing = 0;
  double largest = 0.0;
  for (int ch = 0; ch < aax.ChannelCount(); ++ch) {
    for (int64_t i = 0; i < compared; ++i) {
      const double a = aax.channels[ch][static_cast<size_t>(i + aaxLatency)];
      const double v = vst3.channels[ch][static_cast<size_t>(i + vst3Latency)];
      if (a != v) ++differing;
      largest = std::max(largest, std::fabs(a - v));
    }
  }
  EXPECT_EQ(differing, 0) << "largest difference " << largest;
}

// Every case tilts: a flat setting passes the input through unchanged at any rate.
INSTANTIATE_TEST_SUITE_P(
    Rates, AaxAndVst3Tools,
    ::testing::Values(RenderCase{"lp_8000", 8000.0, {"Slope=75"}}, RenderCase{"lp_384000", 384000.0, {"Slope=75"}},
                      RenderCase{"zd_8000", 8000.0, {"Filter Mode=ZD", "Slope=75", "Center Frequency=3000"}},
                      RenderCase{"np_384000", 384000.0, {"Filter Mode=NP", "Quality=Medium", "Slope=20"}}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

}  // namespace
