// The latency the plug-in reports to the host, against the delay measured in its output.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/hosts/host_plugin_support.h"

namespace {

using host_test::HeldClock;
using host_test::RenderOptions;
using vst3host::AudioBuffer;

struct LatencyCase {
  const char* mode;
  const char* quality;
  Steinberg::uint32 latency;
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.mode << " " << c.quality; }

class HostLatency : public ::testing::TestWithParam<LatencyCase> {};

// With a flat tilt an impulse comes out unchanged, delayed by the true latency.
TEST_P(HostLatency, ReportedLatencyIsTheMeasuredDelayAndTheHostHearsOfChanges) {
  const LatencyCase& c = GetParam();
  RenderOptions options;
  auto session = host_test::StartSession(
      {std::string("Filter Mode=") + c.mode, std::string("Quality=") + c.quality, "Slope=50"}, 2, options);
  ASSERT_TRUE(session);
  // After the one-second fade-in of the "ZD" filters.
  const int64_t at = 50000;
  const AudioBuffer input = host_test::MakeImpulse(2, at + 8192, options.sampleRate, at, 0.5);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(session->AudioEngine().Render(input, {}, &output, nullptr, &error)) << error;

  const Steinberg::uint32 reported = session->Plugin().LatencySamples();
  EXPECT_EQ(reported, c.latency);
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_EQ(host_test::PeakFrame(output.channels[channel]) - at, static_cast<int64_t>(c.latency)) << channel;
  }
  EXPECT_LE(host_test::MaxDifference(output, input, c.latency, 0, output.Frames()), 1e-6);
  // The host holds the latency in effect: read as it set processing up, or told since.
  EXPECT_EQ(session->Plugin().HeldLatency(), c.latency);
}

INSTANTIATE_TEST_SUITE_P(ModesAndQualities, HostLatency,
                         ::testing::Values(LatencyCase{"LP", "Low", 384}, LatencyCase{"LP", "Eco", 768},
                                           LatencyCase{"LP", "Medium", 1536}, LatencyCase{"LP", "High", 3072},
                                           LatencyCase{"LP", "Max", 6144}, LatencyCase{"NP", "Low", 256},
                                           LatencyCase{"NP", "Eco", 512}, LatencyCase{"NP", "Medium", 1024},
                                           LatencyCase{"NP", "High", 2048}, LatencyCase{"NP", "Max", 4096},
                                           LatencyCase{"ZD", "Max", 0}),
                         [](const ::testing::TestParamInfo<LatencyCase>& info) {
                           return std::string(info.param.mode) + "_" + info.param.quality;
                         });

// A changed filter mode is what every host reads at once. A change in a block (the host's
// automation) reaches every host, those told at once by name included, at its next idle call
// on its UI thread, never from inside process, and only when it has not read the latency by
// then. A restore on the UI thread is told to a host told at once by name inside the restore.
TEST(HostLatencyReport, ReadAtOnceAndToldAtTheNextIdleCallOrInsideARestoreByHostName) {
  const HeldClock clock;
  struct Case {
    const char* hostName;
    bool atOnce;
  };
  const std::vector<char> zeroDelay = host_test::SavedStateWith({"Filter Mode=ZD"});
  for (const Case& c : {Case{"OmbrelHost", false}, Case{"Fruity Host", true}}) {
    SCOPED_TRACE(c.hostName);
    RenderOptions options;
    options.hostName = c.hostName;
    auto session = host_test::StartSession({}, 2, options);
    ASSERT_TRUE(session);
    vst3host::Renderer& engine = session->AudioEngine();
    vst3host::HostedPlugin& plugin = session->Plugin();
    ASSERT_EQ(plugin.LatencySamples(), 384u);
    const vst3host::ParameterInfo* mode = plugin.FindParameter("Filter Mode");
    ASSERT_TRUE(mode);
    std::string error;

    // Not read: told at the next idle call.
    plugin.Handler().Clear();
    ASSERT_TRUE(engine.Flush({{mode->id, 1.0}}, &error)) << error;  // "ZD"
    EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
    // The next idle call comes within an interval; a loaded machine may take far longer (the
    // bound, a minute, only catches a hang).
    for (int wait = 0; wait < 2400 && !plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged); ++wait) {
      plugin.Loop().Wait(25);
    }
    EXPECT_TRUE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
    for (const vst3host::RestartRecord& restart : plugin.Handler().RestartRecords()) {
      EXPECT_FALSE(restart.duringProcess);
      EXPECT_EQ(restart.thread, plugin.UiThread());
    }
    EXPECT_EQ(plugin.LatencySamples(), 0u);

    // Read at once: no host hears of it again.
    plugin.Handler().Clear();
    ASSERT_TRUE(engine.Flush({{mode->id, 0.0}}, &error)) << error;  // "LP"
    EXPECT_EQ(plugin.LatencySamples(), 384u);
    plugin.Loop().Wait(200);
    EXPECT_FALSE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged));

    // A restore on the UI thread: inside it for the host told at once, else at its idle call.
    plugin.Handler().Clear();
    ASSERT_TRUE(plugin.LoadState(zeroDelay, &error)) << error;
    EXPECT_EQ(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged), c.atOnce);
    plugin.Loop().Wait(200);
    EXPECT_TRUE(plugin.Handler().SawRestart(Steinberg::Vst::kLatencyChanged));
    EXPECT_EQ(plugin.HeldLatency(), 0u);
  }
}

}  // namespace
