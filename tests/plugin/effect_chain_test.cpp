// The block signal chain on audio: mix law and its smoothing, output gain, clip indicator
// and protection, channel and monitor modes, unit gain, the "ByPass" glide, mono paths,
// in-place buffers and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_test_support.h"

namespace {

using effect_test::BlockOptions;
using effect_test::Delayed;
using effect_test::EffectRig;
using effect_test::kFs;
using effect_test::MaxAbs;
using effect_test::MaxAbsDiff;
using effect_test::NoisePair;
using effect_test::Rms;
using effect_test::Stereo;
using P = OmbrelV2nogpu;

// Tests that compare with the dry signal shift it by this many samples. They leave the filter mode
// and the quality at the instance's starting values, so the number holds for those tests alone.
constexpr int kLowLatency = 384;  // "LP" at "Quality" "Low"

// The IIR tilt filter as the effect designs it, fed the same signal.
std::vector<double> IirReference(const std::vector<double>& x, double tilt, double centre = 1000.0) {
  // The filter is new on each call and starts without history, so the reference matches the effect
  // only if it gets the whole signal from the instance's first sample on.
  MultiModeFilter filter;
  filter.ClearSelection();
  filter.Reset();
  // Callers pass -6 for a slope of 0 and 6 for a slope of 100, so the gain handed over here is -15
  // or 15.
  filter.Configure(MultiModeFilter::kTiltType, centre, tilt * 2.5, 0.7, 0, kFs, false, false);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = filter.ProcessSample(x[i]);
  return y;
}

// The factor by which the distance to the target shrinks per sample. At 48 kHz, 0.05 * kFs is 2400
// samples, so the factor is about 0.99904 and its 2400th power is 0.1.
double MixCoefficient() { return std::pow(10.0, -1.0 / (0.05 * kFs)); }

// The mix after sample k (counted from 0) of a glide from `from` to `to`.
double MixAt(int k, double from, double to) {
  // The exponent is k + 1 because the mix moves before it is applied: sample 0 is already one step
  // along. From 1.0 to 0.3 it gives 0.3 + 0.7 * 0.99904, about 0.99933.
  return to + (from - to) * std::pow(MixCoefficient(), k + 1);
}

// Without latency, the output sample k can be compared with input and reference sample k directly,
// with no shift.
void SetZeroDelayTilt(EffectRig& rig, double slope) {
  rig.Set(P::kFilterMode, P::kModeZeroDelay);
  rig.Set(P::kSlope, slope);
}

TEST(EffectChain, MixStartsDryAndGlidesWithin50ms) {
  EffectRig rig;
  SetZeroDelayTilt(rig, 0.0);
  rig.Set(P::kMix, 30.0);
  const Stereo in = NoisePair(9600, 0.3);
  const Stereo out = rig.Process(in);
  const std::vector<double> wetLeft = IirReference(in.left, -6.0);
  const std::vector<double> wetRight = IirReference(in.right, -6.0);
  double worst = 0.0;
  // Each output sample must be the blend of input and reference at that sample's own mix. The 9600
  // samples are four spans of 50 ms, so the glide ends at 0.3 * (1 - 0.0001) = 0.29997.
  for (size_t k = 0; k < in.size(); ++k) {
    const double m = MixAt(static_cast<int>(k), 0.0, 0.3);
    worst = std::max(worst, std::fabs(out.left[k] - ((1.0 - m) * in.left[k] + m * wetLeft[k])));
    worst = std::max(worst, std::fabs(out.right[k] - ((1.0 - m) * in.right[k] + m * wetRight[k])));
  }
  // The tolerance leaves room for rounding alone. A glide that ran one sample early would be off
  // by nearly 0.0003 in the mix at the start and fail.
  EXPECT_LT(worst, 1e-12);
  // 90 % of the way after 50 ms.
  EXPECT_NEAR(MixAt(2399, 0.0, 0.3), 0.27, 1e-9);
  EXPECT_NEAR(rig->GetMixState(), MixAt(9599, 0.0, 0.3), 1e-12);
}

// Where the mix starts when values reach the effect before its first block: a restored
// state starts settled, and so does every later change of "Mix" or "ByPass" until that
// block, from any source (a host's automation at the start of a render after a project
// load), as a state holding those values would. Without a restore, or once audio has run,
// the mix glides from where it was.
TEST(EffectChain, WhereTheMixStartsAfterValuesGivenBeforeTheFirstBlock) {
  // The steps of a case run in the order listed, on one instance, because the order of restore,
  // block and reset decides where the mix starts.
  enum Step { kRestoreFull, kHostMix30, kEditorMix30, kHostByPassOn, kOneBlock, kReset };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double from;  // the mix before the first sample after the steps
    double to;
  };
  // Where from equals to, MixAt returns the target itself, so the row demands a jump: 0.3 at once,
  // where a glide from 1.0 would give about 0.99933. The fresh instance must glide from 0 and
  // reach only about 0.00029.
  const Case cases[] = {
      {"a host change after a restore", {kRestoreFull, kHostMix30}, 0.3, 0.3},
      {"the editor's change after a restore", {kRestoreFull, kEditorMix30}, 0.3, 0.3},
      {"a restore, a reset, then a host change", {kRestoreFull, kReset, kHostMix30}, 0.3, 0.3},
      {"a reset, a restore, then a host change", {kReset, kRestoreFull, kHostMix30}, 0.3, 0.3},
      {"ByPass on after a restore", {kRestoreFull, kHostByPassOn}, 0.0, 0.0},
      {"a host change to a fresh instance", {kHostMix30}, 0.0, 0.3},
      {"a host change after a restore and a block", {kRestoreFull, kOneBlock, kHostMix30}, 1.0, 0.3},
      {"a host change after a restore, a block and a reset", {kRestoreFull, kOneBlock, kReset, kHostMix30}, 1.0, 0.3},
  };
  // One sample shows the start of the glide. After a long signal a jump and a glide would both
  // have arrived at the target and could not be told apart.
  const Stereo sample = NoisePair(1, 0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectRig rig;
    SetZeroDelayTilt(rig, 0.0);
    for (Step step : c.steps) {
      switch (step) {
        // The change source is what marks this as a restore; the host and editor steps set the
        // same parameter and differ from it in source and value.
        case kRestoreFull: rig.Set(P::kMix, 100.0, plugfw::kParamChangePreset); break;
        case kHostMix30: rig.Set(P::kMix, 30.0, plugfw::kParamChangeHost); break;
        case kEditorMix30: rig.Set(P::kMix, 30.0, plugfw::kParamChangeUI); break;
        case kHostByPassOn: rig.Set(P::kBypass, 1, plugfw::kParamChangeHost); break;
        case kOneBlock: rig.Process(NoisePair(effect_test::kHostBlock, 0.3)); break;
        // The rate and block size stay the same, so this is a reset without new settings, and it
        // must not disturb the starting point of the mix.
        case kReset: rig->SetupProcessing(kFs, effect_test::kHostBlock); break;
      }
    }
    rig.Process(sample);
    EXPECT_DOUBLE_EQ(rig->GetMixState(), MixAt(0, c.from, c.to));
  }
}

// The expected output uses a wet signal that was filtered without a break across the switch, so a
// filter that stopped or restarted when "ByPass" came on would fail here.
TEST(EffectChain, ByPassGlidesToDryWhileTheFiltersRun) {
  EffectRig rig;
  SetZeroDelayTilt(rig, 100.0);
  // Limited peaks would pull the output away from the reference, which has no limiter.
  rig.Set(P::kClipProtection, 0);
  // One second is twenty spans of 50 ms, which leaves 1e-20 of the distance from dry to fully wet.
  const Stereo warm = NoisePair(48000, 0.3, 5);
  const Stereo more = NoisePair(30000, 0.3, 6);
  // The reference needs both signals joined, since the effect's filter carries its state from the
  // first Process call into the second.
  Stereo whole = warm;
  whole.left.insert(whole.left.end(), more.left.begin(), more.left.end());
  whole.right.insert(whole.right.end(), more.right.begin(), more.right.end());
  const std::vector<double> wetLeft = IirReference(whole.left, 6.0);
  const std::vector<double> wetRight = IirReference(whole.right, 6.0);

  rig.Process(warm);
  const double settled = rig->GetMixState();
  ASSERT_NEAR(settled, 1.0, 1e-12);
  rig.Set(P::kBypass, 1);
  const Stereo out = rig.Process(more);
  double worst = 0.0;
  for (size_t k = 0; k < more.size(); ++k) {
    // The count restarts at 0 because "ByPass" is set between the two calls, so the first sample
    // of the second signal takes the first step towards dry.
    const double m = MixAt(static_cast<int>(k), settled, 0.0);
    const size_t at = warm.size() + k;
    worst = std::max(worst, std::fabs(out.left[k] - ((1.0 - m) * more.left[k] + m * wetLeft[at])));
    worst = std::max(worst, std::fabs(out.right[k] - ((1.0 - m) * more.right[k] + m * wetRight[at])));
  }
  EXPECT_LT(worst, 1e-12);
  // By sample 24000 the glide has had ten spans of 50 ms, so about 1e-10 of the wet share is left.
  EXPECT_LT(MaxAbsDiff(out.left, more.left, 24000), 1e-6);
}

TEST(EffectChain, OutputGainScalesTheMix) {
  const double gains[] = {-24.0, -6.0, 0.0, 12.0};
  for (double gainDb : gains) {
    EffectRig rig;
    rig.Set(P::kFilterMode, P::kModeZeroDelay);
    rig.Set(P::kMix, 0.0);
    rig.Set(P::kGain, gainDb);
    const Stereo in = NoisePair(2048, 0.05);
    const Stereo out = rig.Process(in);
    const double factor = std::pow(10.0, gainDb / 20.0);
    for (size_t k = 0; k < in.size(); ++k) {
      ASSERT_NEAR(out.left[k], in.left[k] * factor, 1e-15) << gainDb;
      ASSERT_NEAR(out.right[k], in.right[k] * factor, 1e-15) << gainDb;
    }
  }
  EXPECT_NEAR(std::pow(10.0, -24.0 / 20.0), 0.0631, 1e-4);
}

TEST(EffectChain, ClipFlagComesFromTheGainedSignal) {
  struct Case {
    double amplitude;
    double gainDb;
    bool protect;
    bool clips;
  };
  // The cases set input level against gained level. 0.5 at 6 dB becomes about 0.998 and must raise
  // the flag, whereas 1.5 at -6 dB becomes about 0.752 and must not, though its input is above
  // full scale.
  const Case cases[] = {
      {0.5, 6.0, true, true},     // 0.998 after the gain: clipped to 0.99
      {0.5, 6.0, false, true},    // passes unlimited, still flagged
      {1.5, -6.0, true, false},   // 0.752: loud input, quiet output
      {0.98, 0.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amplitude) + " " + std::to_string(c.gainDb) + (c.protect ? " on" : " off"));
    EffectRig rig;
    rig.Set(P::kFilterMode, P::kModeZeroDelay);
    rig.Set(P::kMix, 0.0);
    rig.Set(P::kGain, c.gainDb);
    rig.Set(P::kClipProtection, c.protect ? 1 : 0);
    // Opposite signs on the two sides test the limit at both ends, 0.99 and -0.99, in one run.
    const Stereo in{effect_test::Constant(960, c.amplitude), effect_test::Constant(960, -c.amplitude)};
    const Stereo out = rig.Process(in);
    const double gained = c.amplitude * std::pow(10.0, c.gainDb / 20.0);
    const double expected = c.protect ? std::min(gained, 0.99) : gained;
    EXPECT_NEAR(out.left.back(), expected, 1e-12);
    EXPECT_NEAR(out.right.back(), -expected, 1e-12);
    if (c.protect) {
      // The limit must hold for the whole output, not just the settled last sample checked above.
      EXPECT_LE(std::max(MaxAbs(out.left), MaxAbs(out.right)), 0.99);
    }
    // 960 samples of clipping take the indicator to within 1e-20 of 1.
    EXPECT_EQ(rig->GetClipLevel() > 0.999, c.clips);
    // The comparison with 0.0 is exact: in a case that does not clip, not one sample may have
    // moved the indicator.
    EXPECT_EQ(rig->GetClipLevel() == 0.0, !c.clips);
  }
}

// Both parts run on one instance, as the release starts from the level the attack left. Clipping
// on the left alone has to be enough, since the right side is silent.
TEST(EffectChain, ClipIndicatorAttackAndRelease) {
  EffectRig rig;
  rig.Set(P::kFilterMode, P::kModeZeroDelay);
  rig.Set(P::kMix, 0.0);
  rig.Set(P::kClipProtection, 0);
  // 1 ms of clipping: 90 % of the way up.
  rig.Process(Stereo{effect_test::Constant(48, 1.0), effect_test::Constant(48, 0.0)});
  // 48 samples are 1 ms at 48 kHz, and one span leaves a tenth of the distance to 1: 1 - 0.1 =
  // 0.9.
  EXPECT_NEAR(rig->GetClipLevel(), 0.9, 1e-9);
  // Then 500 ms of silence: down to 10 % of that.
  rig.Process(Stereo{effect_test::Constant(24000, 0.0), effect_test::Constant(24000, 0.0)});
  // The release keeps a tenth of the level it began with: 0.9 * 0.1 = 0.09.
  EXPECT_NEAR(rig->GetClipLevel(), 0.09, 1e-9);
}

TEST(EffectChain, ChannelModesPickWhatIsFiltered) {
  const Stereo in = NoisePair(6000, 0.3, 9);
  const std::vector<double> dryLeft = Delayed(in.left, kLowLatency);
  const std::vector<double> dryRight = Delayed(in.right, kLowLatency);
  std::vector<double> mid(in.size()), side(in.size());
  for (size_t k = 0; k < in.size(); ++k) {
    // With both halves scaled by 0.5, left is mid + side and right is mid - side. For 0.2 and 0.1
    // the mid is 0.15 and the side 0.05, which add up to 0.2 again.
    mid[k] = (in.left[k] + in.right[k]) * 0.5;
    side[k] = (in.left[k] - in.right[k]) * 0.5;
  }
  const std::vector<double> dryMid = Delayed(mid, kLowLatency);
  const std::vector<double> drySide = Delayed(side, kLowLatency);

  auto run = [&](int mode, double slope, double mix) {
    EffectRig rig;
    rig.Set(P::kSlope, slope);
    rig.Set(P::kChannelMode, mode);
    rig.Set(P::kMix, mix);
    // A second of silence lets the mix settle before the noise starts and leaves only zeros in the
    // delay, which is what the delayed dry signals assume.
    rig.Process(Stereo{effect_test::Constant(48000, 0.0), effect_test::Constant(48000, 0.0)});
    return rig.Process(in);
  };
  auto midOf = [](const Stereo& s) {
    std::vector<double> v(s.size());
    for (size_t k = 0; k < s.size(); ++k) v[k] = (s.left[k] + s.right[k]) * 0.5;
    return v;
  };
  auto sideOf = [](const Stereo& s) {
    std::vector<double> v(s.size());
    for (size_t k = 0; k < s.size(); ++k) v[k] = (s.left[k] - s.right[k]) * 0.5;
    return v;
  };
  // Two bounds with a wide gap: what a mode leaves alone must agree to rounding, and what it
  // filters must differ by clearly more.
  constexpr double kExact = 1e-12;
  constexpr double kFiltered = 1e-3;

  const Stereo stereo = run(P::kStereo, 0.0, 100.0);
  EXPECT_GT(MaxAbsDiff(stereo.left, dryLeft), kFiltered);
  EXPECT_GT(MaxAbsDiff(stereo.right, dryRight), kFiltered);

  const Stereo left = run(P::kLeft, 0.0, 100.0);
  // The filtered side is held against the stereo run, so the mode must give that channel the same
  // filtering and not merely change it.
  EXPECT_LT(MaxAbsDiff(left.left, stereo.left), kExact);
  EXPECT_LT(MaxAbsDiff(left.right, dryRight), kExact);

  const Stereo right = run(P::kRight, 0.0, 100.0);
  EXPECT_LT(MaxAbsDiff(right.left, dryLeft), kExact);
  EXPECT_LT(MaxAbsDiff(right.right, stereo.right), kExact);

  const Stereo midMode = run(P::kMid, 0.0, 100.0);
  // The output is split into mid and side again, because left and right both change when either of
  // the two is filtered.
  EXPECT_LT(MaxAbsDiff(sideOf(midMode), drySide), kExact);
  EXPECT_GT(MaxAbsDiff(midOf(midMode), dryMid), kFiltered);

  const Stereo sideMode = run(P::kSide, 0.0, 100.0);
  EXPECT_LT(MaxAbsDiff(midOf(sideMode), dryMid), kExact);
  EXPECT_GT(MaxAbsDiff(sideOf(sideMode), drySide), kFiltered);

  // With the mix at 0 the output is the input, never the mid/side signal.
  for (int mode : {P::kMid, P::kSide}) {
    const Stereo dry = run(mode, 0.0, 0.0);
    // Exact equality is intended: coding to mid and side and back can alter the last bits, so even
    // an inaudible detour would show.
    EXPECT_EQ(MaxAbsDiff(dry.left, dryLeft), 0.0) << mode;
    EXPECT_EQ(MaxAbsDiff(dry.right, dryRight), 0.0) << mode;
  }
}

// Filtering is linear, so the same filter on mid and side gives, once decoded, the same result as
// on left and right. The three modes must therefore agree up to rounding.
TEST(EffectChain, ZeroDelayFiltersMidAndSideAlike) {
  const Stereo in = NoisePair(4096, 0.3, 10);
  Stereo outputs[3];
  const int modes[] = {P::kStereo, P::kMid, P::kSide};
  for (int i = 0; i < 3; ++i) {
    EffectRig rig;
    SetZeroDelayTilt(rig, 20.0);
    rig.Set(P::kChannelMode, modes[i]);
    rig.Process(Stereo{effect_test::Constant(48000, 0.0), effect_test::Constant(48000, 0.0)});
    outputs[i] = rig.Process(in);
  }
  // This makes sure the filter does change the signal; otherwise the comparisons below would hold
  // even with no filtering.
  EXPECT_GT(MaxAbsDiff(outputs[0].left, in.left), 1e-3);
  for (int i = 1; i < 3; ++i) {
    EXPECT_LT(MaxAbsDiff(outputs[i].left, outputs[0].left), 1e-9) << modes[i];
    EXPECT_LT(MaxAbsDiff(outputs[i].right, outputs[0].right), 1e-9) << modes[i];
  }
}

TEST(EffectChain, MonitorModesOnWetAndDry) {
  const Stereo in = NoisePair(3000, 0.3, 11);
  const std::vector<double> l = Delayed(in.left, kLowLatency);
  const std::vector<double> r = Delayed(in.right, kLowLatency);
  std::vector<double> half(in.size()), sideL(in.size()), sideR(in.size()), zero(in.size(), 0.0);
  for (size_t k = 0; k < in.size(); ++k) {
    half[k] = (l[k] + r[k]) * 0.5;
    sideL[k] = (l[k] - r[k]) * 0.5;
    // Monitoring the side puts it on the left as it is and on the right with its sign turned.
    sideR[k] = -sideL[k];
  }
  struct Case {
    int mode;
    const std::vector<double>* left;
    const std::vector<double>* right;
  };
  const Case cases[] = {{P::kStereo, &l, &r},     {P::kLeft, &l, &zero},      {P::kRight, &zero, &r},
                        {P::kMid, &half, &half},  {P::kSide, &sideL, &sideR}};
  for (const Case& c : cases) {
    // At half mix both the wet and the dry pair pass through the monitor.
    EffectRig rig;
    rig.Set(P::kMonitorMode, c.mode);
    // The expected signals hold no filtering, so at the starting slope the wet signal has to equal
    // the delayed dry one. That is why the glide from 0 to 0.5 needs no settling time here.
    rig.Set(P::kMix, 50.0);
    const Stereo out = rig.Process(in);
    EXPECT_LT(MaxAbsDiff(out.left, *c.left), 1e-12) << c.mode;
    EXPECT_LT(MaxAbsDiff(out.right, *c.right), 1e-12) << c.mode;
  }

  EffectRig rig;
  rig.Set(P::kMonitorMode, P::kSide);
  // A slope that does filter shows that equal channels stay equal through the filters, so their
  // difference still cancels.
  rig.Set(P::kSlope, 30.0);
  const Stereo mono{in.left, in.left};
  const Stereo out = rig.Process(mono);
  EXPECT_LT(MaxAbs(out.left), 1e-15);
  EXPECT_LT(MaxAbs(out.right), 1e-15);
}

TEST(EffectChain, UnitGainDividesTheFirOutputByItsAverageGain) {
  const Stereo in = NoisePair(8192, 0.1, 12);
  for (int mode : {P::kModeLinearPhase, P::kModeMinimumPhase, P::kModeZeroDelay}) {
    Stereo out[2];
    double averageGain = 0.0;
    for (int unit = 0; unit < 2; ++unit) {
      EffectRig rig;
      rig.Set(P::kFilterMode, mode);
      rig.Set(P::kSlope, 100.0);
      // A limiter would break the fixed ratio between the two runs, as it acts on the louder one
      // first.
      rig.Set(P::kClipProtection, 0);
      rig.Set(P::kUnitGain, unit);
      rig.Process(Stereo{effect_test::Constant(48000, 0.0), effect_test::Constant(48000, 0.0)});
      out[unit] = rig.Process(in);
      // The value kept is that of the last run. Both runs have the same filter settings, so it
      // serves for comparing the two.
      averageGain = rig->GetFirFilter()->GetAverageGain();
    }
    if (mode == P::kModeZeroDelay) {
      // The average gain belongs to the FIR filter, so in this mode the switch must leave the
      // output identical to the bit.
      EXPECT_EQ(MaxAbsDiff(out[0].left, out[1].left), 0.0);
      continue;
    }
    // With an average gain near 1 the test could not tell whether the division took place. At 1.5,
    // an output of 0.3 has to become 0.2.
    ASSERT_GT(averageGain, 1.5) << mode;
    for (size_t k = 0; k < in.size(); ++k) {
      ASSERT_NEAR(out[1].left[k] * averageGain, out[0].left[k], 1e-12) << mode;
      ASSERT_NEAR(out[1].right[k] * averageGain, out[0].right[k], 1e-12) << mode;
    }
  }
}

// A mono instance hears what the left channel of a stereo one hears for the same signal
// on both sides.
TEST(EffectChain, MonoWritesOnlyTheFirstOutput) {
  const Stereo in = NoisePair(3000, 0.3, 13);
  const Stereo both{in.left, in.left};
  BlockOptions mono;
  mono.nIn = 1;
  mono.nOut = 1;
  for (int mode : {P::kModeLinearPhase, P::kModeMinimumPhase, P::kModeZeroDelay}) {
    Stereo out[2];
    for (int i = 0; i < 2; ++i) {
      EffectRig rig;
      rig.Set(P::kFilterMode, mode);
      rig.Set(P::kSlope, 35.0);
      out[i] = i == 0 ? rig.Process(in, mono, 12345.0) : rig.Process(both);
    }
    // The number is far outside the range of the signal, so finding it in each sample shows that
    // the second output was never written.
    for (double x : out[0].right) ASSERT_EQ(x, 12345.0) << mode;
    EXPECT_EQ(out[0].left, out[1].left) << mode;
    EXPECT_GT(Rms(out[0].left, 1024), 0.01) << mode;
  }
}

// A mono signal has no side: "Mid" and "Side" keep the level of the mono input.
TEST(EffectChain, MonoMidAndSideKeepTheLevel) {
  const Stereo in = NoisePair(4096, 0.3, 14);
  BlockOptions mono;
  mono.nIn = 1;
  mono.nOut = 1;
  struct Case {
    int filterMode;
    double slope;
  };
  const Case cases[] = {{P::kModeZeroDelay, 50.0}, {P::kModeZeroDelay, 10.0}, {P::kModeLinearPhase, 50.0},
                        {P::kModeLinearPhase, 10.0}, {P::kModeMinimumPhase, 90.0}};
  for (const Case& c : cases) {
    Stereo outputs[3];
    // The stereo run comes first because its output is the reference for the other two.
    const int channelModes[] = {P::kStereo, P::kMid, P::kSide};
    for (int i = 0; i < 3; ++i) {
      EffectRig rig;
      rig.Set(P::kFilterMode, c.filterMode);
      rig.Set(P::kSlope, c.slope);
      rig.Set(P::kChannelMode, channelModes[i]);
      rig.Process(Stereo{effect_test::Constant(48000, 0.0), effect_test::Constant(48000, 0.0)}, mono);
      outputs[i] = rig.Process(in, mono);
    }
    SCOPED_TRACE(std::to_string(c.filterMode) + " slope " + std::to_string(c.slope));
    const double latency = effect_test::ExpectedLatency(c.filterMode, 0);
    const std::vector<double> dry = Delayed(in.left, static_cast<int>(latency));
    const double level = Rms(outputs[0].left, 1024);
    // A missing right input counted as silence would halve the mid, (x + 0) * 0.5, and bring this
    // ratio to 0.5.
    EXPECT_NEAR(Rms(outputs[1].left, 1024) / level, 1.0, 1e-6);
    if (c.filterMode == P::kModeZeroDelay) {
      // Mid and side are filtered alike: both are the filtered mono signal.
      EXPECT_LT(MaxAbsDiff(outputs[1].left, outputs[0].left), 1e-9);
      EXPECT_LT(MaxAbsDiff(outputs[2].left, outputs[0].left), 1e-9);
    } else {
      // "Mid" tilts the mono signal; "Side" tilts the silent side and passes the rest.
      EXPECT_LT(MaxAbsDiff(outputs[1].left, outputs[0].left), 1e-12);
      EXPECT_LT(MaxAbsDiff(outputs[2].left, dry), 1e-12);
    }
  }
}

// Each case runs with separate and with shared buffers, and the outputs must match exactly, since
// sharing changes where samples are stored and not how they are computed.
TEST(EffectChain, InPlaceBuffersGiveTheSameOutput) {
  const Stereo in = NoisePair(7000, 0.4, 15);
  struct Case {
    int filterMode;
    int channelMode;
    int nIn;
  };
  const Case cases[] = {{P::kModeLinearPhase, P::kStereo, 2}, {P::kModeMinimumPhase, P::kMid, 2},
                        {P::kModeZeroDelay, P::kSide, 2},    {P::kModeLinearPhase, P::kLeft, 2},
                        {P::kModeLinearPhase, P::kMid, 1},   {P::kModeZeroDelay, P::kStereo, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filterMode) + "/" + std::to_string(c.channelMode) + "/" +
                 std::to_string(c.nIn));
    BlockOptions options;
    options.nIn = options.nOut = c.nIn;
    Stereo out[2];
    for (int inPlace = 0; inPlace < 2; ++inPlace) {
      EffectRig rig;
      rig.Set(P::kFilterMode, c.filterMode);
      rig.Set(P::kChannelMode, c.channelMode);
      rig.Set(P::kSlope, 20.0);
      // At 70 % the dry input is needed next to the wet signal, so an output written before its
      // input had been read would show up in the shared run.
      rig.Set(P::kMix, 70.0);
      options.inPlace = inPlace == 1;
      out[inPlace] = rig.Process(in, options);
    }
    EXPECT_EQ(out[0].left, out[1].left);
    if (c.nIn == 2) {
      EXPECT_EQ(out[0].right, out[1].right);
    }
    // Two silent outputs would also be equal, so the signal must be there.
    EXPECT_GT(Rms(out[0].left, 1024), 0.05);
  }
}

TEST(EffectChain, ResetRebuildsOnlyForANewRateOrBlockSize) {
  EffectRig rig;
  rig->SetupProcessing(kFs, effect_test::kHostBlock);
  rig.Set(P::kMix, 40.0);
  rig.Process(NoisePair(1000));
  const int position = rig->GetFirFilter()->GetBlockPosition();
  // The test needs a partly filled block: from position 0, a rebuild could not be told from a
  // reset that keeps everything.
  ASSERT_NE(position, 0);
  const double mix = rig->GetMixState();
  rig->OnReset();
  rig->OnReset();
  // Neither reset brings a new rate or block size, so the FIR filter keeps its place within the
  // block.
  EXPECT_EQ(rig->GetFirFilter()->GetBlockPosition(), position);

  rig->SetupProcessing(96000.0, effect_test::kHostBlock);
  EXPECT_EQ(rig->GetFirFilter()->GetBlockPosition(), 0);
  EXPECT_DOUBLE_EQ(rig->GetFirFilter()->GetSampleRate(), 96000.0);
  EXPECT_DOUBLE_EQ(rig->GetIirFilter(0).GetSampleRate(), 96000.0);
  // 100 ms at the new rate: 0.1 * 96000 = 9600 samples.
  EXPECT_EQ(rig->GetRefreshInterval(), 9600);
  // The mix survives the rebuild unchanged, so a glide goes on from where it was.
  EXPECT_EQ(rig->GetMixState(), mix);

  rig->SetupProcessing(96000.0, 1024);
  EXPECT_EQ(rig->GetBlockSize(), 1024);
}

// 100 ms are 4800 samples at 48 kHz. The first call stops at 4608, just short, and the second
// brings the total to 5120, so the count has to carry over between calls.
TEST(EffectChain, RefreshFlagEveryHundredMilliseconds) {
  EffectRig rig;
  rig.Process(NoisePair(4608));
  EXPECT_FALSE(rig->IsRefreshPending());
  rig.Process(NoisePair(512));
  EXPECT_TRUE(rig->IsRefreshPending());
}

}  // namespace
