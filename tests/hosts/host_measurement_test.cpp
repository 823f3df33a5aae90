/*
 * Checks the tilt measurement, the demo signals and the line fit against answers known by
 * arithmetic. The tilt tests pass MeasureTilt a noise and a version of it made by a known filter,
 * then compare slope, gain and bands with the formula. The demo signals are judged partly with
 * that same measurement, so an error there can show up in their test too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/audio/DemoSignals.h"
#include "hosts/audio/TiltMeasurement.h"
#include "tests/hosts/host_test_support.h"

namespace {

using vst3host::AudioBuffer;

// y[n] = x[n] - x[n-1]: |H| = 2 sin(pi f / fs), close to +6.02 dB per octave well below fs / 6.
AudioBuffer Differentiate(const AudioBuffer& in) {
  // The copy gives the result its shape and sample rate. The loop reads only from in, because the
  // previous sample of out is already a difference by then; frame 0 takes its predecessor as 0.
  AudioBuffer out = in;
  for (int c = 0; c < in.ChannelCount(); ++c) {
    for (int64_t n = 0; n < in.Frames(); ++n)
      out.channels[c][n] = in.channels[c][n] - (n ? in.channels[c][n - 1] : 0.0);
  }
  return out;
}

// Keeps the input's length: the first frames stay at the silence of a new buffer and the input's
// last ones are dropped. A negative delay would index before the start of out.
AudioBuffer Delay(const AudioBuffer& in, int64_t frames, double gain) {
  AudioBuffer out(in.ChannelCount(), in.Frames(), in.sampleRate);
  for (int c = 0; c < in.ChannelCount(); ++c) {
    for (int64_t n = frames; n < in.Frames(); ++n) out.channels[c][n] = gain * in.channels[c][n - frames];
  }
  return out;
}

TEST(HostTiltMeasurement, KnownResponsesGiveTheirSlopes) {
  const AudioBuffer noise = host_test::MakeNoise(2, 96000, 96000.0, 0.5, 11);
  vst3host::TiltMeasurement flat = vst3host::MeasureTilt(noise, Delay(noise, 384, 2.0), 384, 0);
  ASSERT_TRUE(flat.valid);
  EXPECT_NEAR(flat.slopeDbPerOctave, 0.0, 1e-9);
  EXPECT_NEAR(flat.gainAt1kHzDb, 20.0 * std::log10(2.0), 1e-9);
  // The centres lie a third of an octave apart around 1 kHz, from 1000 x 2^(-10/3) = 99.2 Hz to
  // 1000 x 2^(10/3) = 10079.4 Hz, which makes 21.
  EXPECT_EQ(flat.bands.size(), 21u);
  EXPECT_NEAR(flat.bands.front().centreHz, 99.2, 0.1);
  EXPECT_NEAR(flat.bands.back().centreHz, 10079.4, 0.1);

  vst3host::TiltMeasurement rising = vst3host::MeasureTilt(noise, Differentiate(noise), 0, 0);
  ASSERT_TRUE(rising.valid);
  EXPECT_NEAR(rising.slopeDbPerOctave, 6.02, 0.1);
  // At 1 kHz the filter's gain is 2 sin(pi / 96) = 0.0654, about -23.7 dB.
  EXPECT_NEAR(rising.gainAt1kHzDb, 20.0 * std::log10(2.0 * std::sin(M_PI * 1000.0 / 96000.0)), 0.2);
}

TEST(HostTiltMeasurement, TooLittleAudioOrSilenceIsNotMeasurable) {
  const AudioBuffer noise = host_test::MakeNoise(1, 8000, 48000.0, 0.5, 5);
  // A delay of 6000 leaves only 2000 of the 8000 frames to compare.
  EXPECT_FALSE(vst3host::MeasureTilt(noise, noise, 6000, 0).valid);
  EXPECT_FALSE(vst3host::MeasureTilt(noise, noise, 0, -1).valid);
  EXPECT_FALSE(vst3host::MeasureTilt(noise, AudioBuffer(1, 8000, 48000.0), 0, 0).valid);
  EXPECT_FALSE(vst3host::MeasureTilt(AudioBuffer(), noise, 0, 0).valid);
}

TEST(HostDemoSignals, TheSameOnEveryRunPinkNoiseAndALogSweep) {
  const AudioBuffer a = vst3host::MakeDemoSignal(48000.0);
  const AudioBuffer b = vst3host::MakeDemoSignal(48000.0);
  ASSERT_EQ(a.ChannelCount(), 2);
  EXPECT_EQ(a.Frames(), 6 * 48000);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_NE(a.channels[0][1000], a.channels[1][1000]);  // independent noise per channel

  // Pink noise falls by 3 dB per octave against white noise.
  const AudioBuffer pink = vst3host::MakePinkNoise(1, 4.0, 48000.0, 0.1, 9);
  const AudioBuffer white = host_test::MakeNoise(1, pink.Frames(), 48000.0, 0.1, 10);
  // White noise takes the input's place and pink the output's, so the slope is pink's level
  // relative to white's.
  vst3host::TiltMeasurement ratio = vst3host::MeasureTilt(white, pink, 0, 0);
  ASSERT_TRUE(ratio.valid);
  EXPECT_NEAR(ratio.slopeDbPerOctave, -3.0, 0.2);
  EXPECT_LT(ratio.worstDeviationDb, 1.5);

  // The sweep rises at a constant rate in octaves: 20 Hz x 1000^t over one second, as
  // its zero crossings show near the start and the end.
  const AudioBuffer sweep = vst3host::MakeLogSweep(1, 1.0, 48000.0, 20.0, 20000.0, 0.1);
  for (int64_t from : {int64_t{2400}, int64_t{46000}}) {
    const int64_t to = from + 1200;
    int crossings = 0;
    for (int64_t n = from; n < to; ++n) crossings += (sweep.channels[0][n] < 0.0) != (sweep.channels[0][n + 1] < 0.0);
    // Two crossings make a cycle and the window lasts 25 ms, so one crossing more or less moves
    // the result by 20 Hz, the fixed part of the tolerance below. The window from 2400 has its
    // middle at frame 3000, where 30.8 Hz is expected.
    const double measured = crossings / 2.0 / ((to - from) / 48000.0);
    const double expected = 20.0 * std::pow(1000.0, (from + to) / 2.0 / 48000.0);
    EXPECT_NEAR(measured, expected, 0.05 * expected + 20.0) << from;
  }

  double peak = 0.0;
  for (const auto& channel : a.channels) {
    for (double v : channel) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LT(peak, 0.5);
  EXPECT_GT(peak, 0.05);
}

TEST(HostFitLine, LeastSquaresThroughPoints) {
  double slope = 0.0, intercept = 0.0;
  vst3host::FitLine({-1.0, 0.0, 1.0, 2.0}, {-1.0, 1.0, 3.0, 5.0}, &slope, &intercept);
  EXPECT_DOUBLE_EQ(slope, 2.0);
  EXPECT_DOUBLE_EQ(intercept, 1.0);
  // No line meets all three points: their symmetry makes the slope 0 and the intercept the mean of
  // y.
  vst3host::FitLine({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0}, &slope, &intercept);
  EXPECT_NEAR(slope, 0.0, 1e-15);
  EXPECT_NEAR(intercept, 1.0 / 3.0, 1e-15);
}

}  // namespace
