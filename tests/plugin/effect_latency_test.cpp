// The latency by filter mode and quality, when each kind of host learns it, and that the
// output (and the host's bypass copy) is the input delayed by exactly that latency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_test_support.h"

namespace {

using effect_test::BlockOptions;
using effect_test::Delayed;
using effect_test::EffectRig;
using effect_test::ExpectedLatency;
using effect_test::MaxAbsDiff;
using effect_test::NoisePair;
using effect_test::Stereo;
using P = OmbrelV2nogpu;

const int kFilterModes[] = {P::kModeLinearPhase, P::kModeMinimumPhase, P::kModeZeroDelay};

TEST(EffectLatency, ByFilterModeAndQuality) {
  const int lp[] = {384, 768, 1536, 3072, 6144};
  const int np[] = {256, 512, 1024, 2048, 4096};
  EffectRig rig;
  rig->IdentifyHost("Fruity Loops");
  for (int mode : kFilterModes) {
    for (int quality = 0; quality < 5; ++quality) {
      SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(quality));
      rig.Set(P::kFilterMode, mode);
      rig.Set(P::kQuality, quality);
      const int expected = mode == P::kModeZeroDelay ? 0 : mode == P::kModeLinearPhase ? lp[quality] : np[quality];
      EXPECT_EQ(ExpectedLatency(mode, quality), expected);
      EXPECT_EQ(rig->CurrentLatency(), expected);
      EXPECT_EQ(rig->GetWantedLatency(), expected);
      EXPECT_EQ(rig->GetLatency(), expected);
      EXPECT_EQ(rig->GetDryDelayLength(0), expected);
      EXPECT_EQ(rig->GetDryDelayLength(1), expected);
      ASSERT_FALSE(rig->latencyReports.empty());
      EXPECT_EQ(rig->latencyReports.back(), expected);
    }
  }
}

TEST(EffectLatency, FlatTiltDelaysByExactlyTheLatencyAtAnyMix) {
  for (int mode : {P::kModeLinearPhase, P::kModeMinimumPhase}) {
    for (int quality = 0; quality < 5; ++quality) {
      const int latency = ExpectedLatency(mode, quality);
      const Stereo in = NoisePair(latency + 3000, 0.5, 20 + quality);
      for (double mix : {0.0, 37.0, 100.0}) {
        SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(quality) + " mix " + std::to_string(mix));
        EffectRig rig;
        rig.Set(P::kFilterMode, mode);
        rig.Set(P::kQuality, quality);
        rig.Set(P::kMix, mix);
        const Stereo out = rig.Process(in);
        EXPECT_LT(MaxAbsDiff(out.left, Delayed(in.left, latency)), 1e-12);
        EXPECT_LT(MaxAbsDiff(out.right, Delayed(in.right, latency)), 1e-12);
      }
    }
  }
}

// When the processor's latency, the one a host reads, follows a change: at once for every
// host the wrapper has identified but the one whose blocks carry it; at the next idle call
// where no host was ever identified. Whether the host is also told at once (a restart from
// inside the change) is the wrapper's: HostHearsLatencyAtOnce.
enum class When { kAtOnce, kNextIdle, kNextBlock };

struct HostCase {
  const char* name;  // null: never identified
  int version;
  int hostId;
  When when;
  bool toldAtOnce;
};

const HostCase kHostCases[] = {
    {"Fruity Loops", 0, 7, When::kAtOnce, true},         {"Logic Pro X", 0, 21, When::kAtOnce, true},
    {"GarageBand", 0, 22, When::kAtOnce, true},          {"PreSonus Studio One", 0, 26, When::kAtOnce, true},
    {"Waveform 12", 0, 38, When::kAtOnce, true},         {"SADiE 6", 0, 45, When::kAtOnce, true},
    {"Ableton Live", 0, 9, When::kAtOnce, true},         {"Ableton Live", 11, 9, When::kAtOnce, false},
    {"ProTools", 0, 2, When::kNextBlock, true},          {"REAPER", 0, 1, When::kAtOnce, false},
    {"Some Host", 0, 0, When::kAtOnce, false},           {nullptr, 0, -1, When::kNextIdle, false},
};

TEST(EffectLatency, EachHostLearnsItWhenItsRuleSays) {
  for (const HostCase& c : kHostCases) {
    SCOPED_TRACE(c.name ? c.name : "never identified");
    EffectRig rig;
    if (c.name) rig->IdentifyHost(c.name, c.version);
    ASSERT_EQ(rig->GetHostId(), c.hostId);
    EXPECT_EQ(rig->HostHearsLatencyAtOnce(), c.toldAtOnce);
    // From the identification on, the latency read is the one in effect.
    EXPECT_EQ(rig->GetLatency() == 384, c.when == When::kAtOnce);
    rig->OnIdle();
    rig.Process(NoisePair(64));
    rig->latencyReports.clear();

    rig.Set(P::kFilterMode, P::kModeMinimumPhase);
    EXPECT_EQ(rig->GetWantedLatency(), 256);
    EXPECT_EQ(rig->GetLatency() == 256, c.when == When::kAtOnce);

    rig->OnIdle();
    EXPECT_EQ(rig->GetLatency() == 256, c.when != When::kNextBlock);

    rig.Process(NoisePair(64));
    EXPECT_EQ(rig->GetLatency(), 256);
    // Set once, whatever the path.
    ASSERT_EQ(rig->latencyReports.size(), 1u);
    EXPECT_EQ(rig->latencyReports[0], 256);

    rig->OnIdle();
    rig.Process(NoisePair(64));
    EXPECT_EQ(rig->latencyReports.size(), 1u);
  }
}

// A reset comes inside a host's call (a processing set-up): every identified host holds its
// latency at once, so a host reading it after the set-up reads the one in effect; only the
// hosts told at once, and the one whose blocks carry it, are to be told of it from there (the
// others at their next idle call). A host never identified learns it at the idle work. A
// reset that changes nothing reports nothing.
TEST(EffectLatency, AResetHoldsTheLatencyAtOnceForEveryIdentifiedHost) {
  for (const HostCase& c : kHostCases) {
    SCOPED_TRACE(c.name ? c.name : "never identified");
    EffectRig rig(false);
    if (c.name) rig->IdentifyHost(c.name, c.version);
    rig->SetupProcessing(96000.0, 512);
    if (c.name) {
      ASSERT_EQ(rig->latencyReports.size(), 1u);
      EXPECT_EQ(rig->GetLatency(), 384);
    } else {
      EXPECT_TRUE(rig->latencyReports.empty());
    }
    EXPECT_EQ(rig->HostHearsLatencyAtOnce(), c.toldAtOnce);
    rig->OnIdle();
    ASSERT_EQ(rig->latencyReports.size(), 1u);
    EXPECT_EQ(rig->latencyReports[0], 384);
    rig->SetupProcessing(48000.0, 512);
    rig->OnIdle();
    EXPECT_EQ(rig->latencyReports.size(), 1u);
    // A reset that rebuilds nothing still holds a latency changed since (a project loaded
    // before the host sets processing up again).
    rig.Set(P::kFilterMode, P::kModeMinimumPhase);
    rig->SetupProcessing(48000.0, 512);
    EXPECT_EQ(rig->GetLatency() == 256, c.name != nullptr);
  }
}

// Once the host knows the latency, its own bypass copy lines up with the processed path.
TEST(EffectLatency, HostBypassIsAlignedWithTheProcessedPath) {
  for (int quality : {0, 4}) {
    EffectRig rig;
    rig->IdentifyHost("REAPER");
    rig.Set(P::kQuality, quality);
    rig->OnIdle();
    const int latency = ExpectedLatency(P::kModeLinearPhase, quality);
    ASSERT_EQ(rig->GetLatency(), latency);
    const Stereo in = NoisePair(latency + 2048, 0.5, 30);
    BlockOptions bypass;
    bypass.hostBypass = true;
    const Stereo copied = rig.Process(in, bypass);
    EXPECT_EQ(copied.left, Delayed(in.left, latency)) << quality;
    EXPECT_EQ(copied.right, Delayed(in.right, latency)) << quality;
  }
}

}  // namespace
