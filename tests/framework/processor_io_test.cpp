// Channel I/O strings, the channel records they give a processor, bus queries and the
// processor's small hooks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ChannelIO.h"
#include "framework/IPluginProcessor.h"
#include "framework/TextBuffer.h"
#include "processor_test_support.h"

namespace plugfw {
namespace {

using plugfw_test::TestProcessor;

// Counts are listed in bus order, so "2.1" gives {2, 1}, which a comparison of totals could not
// tell from a single bus of 3.
std::vector<int> BusChannels(const ChannelIOConfig& config, ChannelDirection direction) {
  std::vector<int> channels;
  for (int i = 0; i < config.NBuses(direction); ++i) {
    channels.push_back(config.GetBus(direction, i)->nChannels);
  }
  return channels;
}

// The four maxima are taken over all configurations of the string: channel totals first, then bus
// counts.
struct ParseCase {
  const char* io;
  std::vector<std::vector<int>> inputs;   // bus channel counts per configuration
  std::vector<std::vector<int>> outputs;
  int maxIn, maxOut, maxInBuses, maxOutBuses;
};

TEST(ChannelIOString, ParsesConfigurationsAndMaxima) {
  // Spaces separate configurations, a dash separates inputs from outputs and dots separate buses.
  // A wildcard counts as -64, a bus of zero channels or of letters is dropped, and a third dash
  // part is ignored. "-" is one configuration without buses, while an empty string is none.
  const std::vector<ParseCase> cases = {
      {"1-1 2-2", {{1}, {2}}, {{1}, {2}}, 2, 2, 1, 1},
      {"0-2", {{}}, {{2}}, 0, 2, 0, 1},
      {"2.2-2", {{2, 2}}, {{2}}, 4, 2, 2, 1},
      {"*-*", {{-64}}, {{-64}}, 0, 0, 1, 1},
      {"1-*", {{1}}, {{-64}}, 1, 0, 1, 1},
      {"1-1-5", {{1}}, {{1}}, 1, 1, 1, 1},
      {"  1-1   2-2 ", {{1}, {2}}, {{1}, {2}}, 2, 2, 1, 1},
      {"2", {{2}}, {{}}, 2, 0, 1, 0},
      {"x-2", {{}}, {{2}}, 0, 2, 0, 1},
      {"2.0.1-", {{2, 1}}, {{}}, 3, 0, 2, 0},
      {"-", {{}}, {{}}, 0, 0, 0, 0},
      {"", {}, {}, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    PointerList<ChannelIOConfig> configs;
    // Starting at -1 shows that the parser sets all four results, even where the maximum is 0.
    int maxIn = -1, maxOut = -1, maxInBuses = -1, maxOutBuses = -1;
    const int count = ParseChannelIOString(c.io, configs, maxIn, maxOut, maxInBuses, maxOutBuses);
    // The counts must match before the loop, which uses them to index the expected lists.
    ASSERT_EQ(count, static_cast<int>(c.inputs.size())) << c.io;
    ASSERT_EQ(configs.GetSize(), count) << c.io;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(BusChannels(*configs.Get(i), kInputDirection), c.inputs[i]) << c.io;
      EXPECT_EQ(BusChannels(*configs.Get(i), kOutputDirection), c.outputs[i]) << c.io;
      for (int b = 0; b < configs.Get(i)->NBuses(kOutputDirection); ++b) {
        EXPECT_EQ(configs.Get(i)->GetBus(kOutputDirection, b)->direction, kOutputDirection);
      }
    }
    EXPECT_EQ(maxIn, c.maxIn) << c.io;
    EXPECT_EQ(maxOut, c.maxOut) << c.io;
    EXPECT_EQ(maxInBuses, c.maxInBuses) << c.io;
    EXPECT_EQ(maxOutBuses, c.maxOutBuses) << c.io;
    configs.Empty(true);
  }
}

TEST(ChannelIOString, TotalsCountWildcardsAsMinus64) {
  PointerList<ChannelIOConfig> configs;
  int a, b, c, d;
  ASSERT_EQ(ParseChannelIOString("2.*-1", configs, a, b, c, d), 1);
  // The total is plain addition, 2 + (-64) = -62. A negative total never raises a maximum above 0,
  // which is why the largest input count is 0 below.
  EXPECT_EQ(configs.Get(0)->NChannels(kInputDirection), 2 - 64);
  EXPECT_TRUE(configs.Get(0)->ContainsWildcard(kInputDirection));
  EXPECT_FALSE(configs.Get(0)->ContainsWildcard(kOutputDirection));
  EXPECT_EQ(a, 0);
  // A null string is read as having no configurations.
  EXPECT_EQ(ParseChannelIOString(nullptr, configs, a, b, c, d), 0);
  configs.Empty(true);
}

TEST(ProcessorChannels, MonoAndStereoConfigurationGivesTwoChannelsEachWay) {
  TestProcessor processor("1-1 2-2");
  EXPECT_EQ(processor.NIOConfigs(), 2);
  for (ChannelDirection direction : {kInputDirection, kOutputDirection}) {
    // The channel count is the largest total over all configurations, here 2 from "2-2", not the
    // sum of 1 and 2.
    ASSERT_EQ(processor.NChannels(direction), 2);
    double** pointers = processor.GetChannelPointers(direction);
    for (int i = 0; i < 2; ++i) {
      const ChannelData* channel = processor.GetChannelData(direction, i);
      ASSERT_NE(channel, nullptr);
      // A record's slot is the address of an element in the processor's pointer array. Setting
      // *slot therefore changes what processing code sees through that array.
      EXPECT_EQ(channel->slot, pointers + i);
      EXPECT_EQ(*channel->slot, nullptr);
      EXPECT_FALSE(channel->connected);
      EXPECT_EQ(channel->scratch.GetSize(), 0);
      EXPECT_STREQ(channel->label.Get(), "");
    }
    int configIndex = -1;
    EXPECT_EQ(processor.GetMaxBusCount(direction, &configIndex), 1);
    // Both configurations have one bus each way. On a tie the later one is reported, hence index
    // 1.
    EXPECT_EQ(configIndex, 1);
  }
  EXPECT_EQ(processor.GetBlockSize(), 0);
  EXPECT_EQ(processor.GetSampleRate(), 44100.0);
  EXPECT_EQ(processor.GetLatencyDelayLine(), nullptr);
}

TEST(ProcessorChannels, OutputOnlyConfiguration) {
  TestProcessor processor("0-2");
  EXPECT_EQ(processor.NChannels(kInputDirection), 0);
  EXPECT_EQ(processor.NChannels(kOutputDirection), 2);
  // The zero in "0-2" leaves no input bus at all, rather than one bus with no channels.
  EXPECT_EQ(processor.GetMaxBusCount(kInputDirection), 0);
  EXPECT_EQ(processor.GetMaxBusCount(kOutputDirection), 1);
}

TEST(ProcessorChannels, BusQueries) {
  TestProcessor processor("1-1 2.1-2 4-2.2");
  int configIndex = -1;
  EXPECT_EQ(processor.GetMaxBusCount(kInputDirection, &configIndex), 2);
  EXPECT_EQ(configIndex, 1);
  EXPECT_EQ(processor.GetMaxBusCount(kOutputDirection, &configIndex), 2);
  EXPECT_EQ(configIndex, 2);

  // The result is the widest use of that bus in any configuration: input bus 0 has 1, 2 and 4
  // channels, so 4. Input bus 1 exists only in "2.1-2", and a bus that no configuration has gives
  // 0.
  EXPECT_EQ(processor.MaxChannelsForBus(kInputDirection, 0), 4);
  EXPECT_EQ(processor.MaxChannelsForBus(kInputDirection, 1), 1);
  EXPECT_EQ(processor.MaxChannelsForBus(kOutputDirection, 1), 2);
  EXPECT_EQ(processor.MaxChannelsForBus(kOutputDirection, 5), 0);

  struct Legal {
    int in, out;
    bool legal;
  };
  // LegalIO compares totals within one configuration, with -1 matching any count. 3 inputs match
  // "2.1-2"; 2 in and 2 out fail because no configuration has 2 inputs in total.
  for (const Legal& c : {Legal{1, 1, true}, Legal{3, 2, true}, Legal{4, 4, true},
                         Legal{2, 2, false}, Legal{-1, 4, true}, Legal{3, -1, true},
                         Legal{5, -1, false}}) {
    EXPECT_EQ(processor.LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;
  }

  TypedBuffer<int> inputs;
  TypedBuffer<int> outputs;
  const auto fill = [](TypedBuffer<int>& list, std::vector<int> values) {
    list.Resize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) list.Get()[i] = values[i];
  };
  fill(inputs, {2, 1});
  fill(outputs, {2});
  EXPECT_EQ(processor.FindIOConfig(inputs, outputs), 1);
  fill(inputs, {4});
  fill(outputs, {2, 2});
  EXPECT_EQ(processor.FindIOConfig(inputs, outputs), 2);
  // FindIOConfig compares bus by bus. "4-2.2" needs two output buses, so a single bus of 2 matches
  // nothing and gives -1.
  fill(outputs, {2});
  EXPECT_EQ(processor.FindIOConfig(inputs, outputs), -1);
}

TEST(ProcessorChannels, WildcardBusQueries) {
  TestProcessor wildcard("*-*");
  EXPECT_EQ(wildcard.NChannels(kInputDirection), 0);
  // -1 stands for a bus of any width. The stored total stays at -64, so LegalIO, which compares
  // plain numbers, refuses 2 in and 2 out.
  EXPECT_EQ(wildcard.MaxChannelsForBus(kInputDirection, 0), -1);
  EXPECT_EQ(wildcard.MaxChannelsForBus(kOutputDirection, 0), -1);
  EXPECT_FALSE(wildcard.LegalIO(2, 2));

  TestProcessor none("");
  int configIndex = -1;
  EXPECT_EQ(none.GetMaxBusCount(kOutputDirection, &configIndex), 0);
  // The index is written even when there are no configurations, so a result of 0 does not show
  // that configuration 0 exists. LegalIO(0, 0) fails for the same reason: there is nothing to
  // match.
  EXPECT_EQ(configIndex, 0);
  EXPECT_EQ(none.MaxChannelsForBus(kOutputDirection, 0), 0);
  EXPECT_FALSE(none.LegalIO(0, 0));
}

TEST(ProcessorChannels, BusNames) {
  TestProcessor processor("1-1");
  struct Case {
    ChannelDirection direction;
    int index, count;
    const char* name;
  };
  // A single bus gets the plain direction name, and two inputs are called Main and Aux. The other
  // cases add the bus index, counted from 0.
  const Case cases[] = {
      {kOutputDirection, 0, 1, "Output"}, {kOutputDirection, 1, 3, "Output 1"},
      {kInputDirection, 0, 1, "Input"},   {kInputDirection, 0, 2, "Main"},
      {kInputDirection, 1, 2, "Aux"},     {kInputDirection, 0, 3, "Input 0"},
      {kInputDirection, 2, 3, "Input 2"},
  };
  for (const Case& c : cases) {
    TextBuffer name;
    processor.GetBusName(c.direction, c.index, c.count, name);
    EXPECT_STREQ(name.Get(), c.name);
  }
}

TEST(ProcessorChannels, ConnectionsMarkExistingChannelsOnly) {
  TestProcessor processor("2-2");
  processor.SetBlockSize(16);
  processor.SetChannelConnections(kInputDirection, 0, 2, true);
  // The range covers channels 1 to 5, but only channel 1 exists and is marked. The next call
  // covers -3 and -2 and changes nothing.
  processor.SetChannelConnections(kOutputDirection, 1, 5, true);
  processor.SetChannelConnections(kOutputDirection, -3, 2, true);
  EXPECT_EQ(processor.CountConnectedChannels(kInputDirection), 2);
  EXPECT_EQ(processor.CountConnectedChannels(kOutputDirection), 1);
  EXPECT_TRUE(processor.IsChannelConnected(kOutputDirection, 1));
  EXPECT_FALSE(processor.IsChannelConnected(kOutputDirection, 2));

  processor.SetChannelConnections(kInputDirection, 1, 1, false);
  EXPECT_EQ(processor.CountConnectedChannels(kInputDirection), 1);
  const ChannelData* channel = processor.GetChannelData(kInputDirection, 1);
  // A disconnected channel still needs memory to work in, so its slot goes back to its scratch
  // buffer. The block size set at the start gives that buffer its 16 samples.
  EXPECT_EQ(*channel->slot, channel->scratch.Get());
}

TEST(ProcessorChannels, RestrictToStereoLeavesTheFirstTwoChannels) {
  TestProcessor processor("4-4");
  processor.SetBlockSize(8);
  processor.SetChannelConnections(kInputDirection, 0, 4, true);
  processor.RestrictToStereo();
  EXPECT_EQ(processor.CountConnectedChannels(kInputDirection), 2);
  EXPECT_EQ(processor.CountConnectedChannels(kOutputDirection), 2);
  EXPECT_TRUE(processor.IsChannelConnected(kOutputDirection, 3));
  EXPECT_FALSE(processor.IsChannelConnected(kOutputDirection, 0));
}

TEST(ProcessorChannels, ChannelLabels) {
  TestProcessor processor("2-2");
  // The last argument chooses the numbering: false counts from 1, so channel 1 becomes "In 2", and
  // true counts from 0 and gives "Out 1".
  processor.SetChannelLabel(kInputDirection, 1, "In %i", false);
  processor.SetChannelLabel(kOutputDirection, 1, "Out %i", true);
  processor.SetChannelLabel(kOutputDirection, 7, "Missing %i", true);
  processor.SetChannelLabel(kOutputDirection, 0, "A very long label that goes on and on %i", false);
  EXPECT_STREQ(processor.GetChannelLabel(kInputDirection, 1), "In 2");
  EXPECT_STREQ(processor.GetChannelLabel(kOutputDirection, 1), "Out 1");
  // A channel that does not exist has an empty label, not a null pointer, and setting one for it
  // has no effect.
  EXPECT_STREQ(processor.GetChannelLabel(kOutputDirection, 7), "");
  // The full text would be 39 characters with its number. It is cut to 32, so a long format can
  // lose the number at its end.
  EXPECT_EQ(std::string(processor.GetChannelLabel(kOutputDirection, 0)).size(), 32u);
}

TEST(ProcessorHooks, SendMidiMsgsAttemptsEveryMessage) {
  TestProcessor processor("1-1");
  // The test processor refuses the message at offset 1 but still records it. The result is false
  // while all three are in sent, which shows that a refusal does not stop the loop.
  processor.refusedOffsets = {1};
  TypedBuffer<MidiMessage> messages;
  messages.Resize(3);
  for (int i = 0; i < 3; ++i) messages.Get()[i] = MidiMessage{i, 0x90, 60, 100};
  EXPECT_FALSE(processor.SendMidiMsgs(messages));
  EXPECT_EQ(processor.sent.size(), 3u);

  processor.refusedOffsets.clear();
  EXPECT_TRUE(processor.SendMidiMsgs(messages));
  processor.ProcessMidiMsg(MidiMessage{9, 0xB0, 1, 2});
  // The base class passes an incoming message on to the output, so the control change at offset 9
  // is the last one sent.
  EXPECT_EQ(processor.sent.back().offset, 9);
  EXPECT_FALSE(processor.SendSysEx(SysexMessage()));
  EXPECT_EQ(processor.GetGainReductionDb(), 0.0);
}

TEST(ProcessorHooks, SamplesPerBeat) {
  TestProcessor processor("1-1");
  processor.SetSampleRate(48000.0);
  // At the default tempo of 120, one beat lasts 60 / 120 = 0.5 seconds, or 24000 samples at 48000
  // Hz.
  EXPECT_EQ(processor.GetSamplesPerBeat(), 24000.0);
  TimeInfo stopped;
  stopped.tempo = 0.0;
  processor.SetTimeInfo(stopped);
  // A tempo of 0 would mean dividing by zero; the result is 0 instead, so callers must not divide
  // by it unchecked.
  EXPECT_EQ(processor.GetSamplesPerBeat(), 0.0);
}

TEST(ProcessorHooks, TimeInfoStartsUnknown) {
  const TimeInfo info;
  EXPECT_EQ(info.tempo, 120.0);
  // -1 marks a position the host has not given, since 0 is a real position at the start of the
  // song.
  EXPECT_EQ(info.samplePos, -1.0);
  EXPECT_EQ(info.ppqPos, -1.0);
  EXPECT_EQ(info.numerator, 4);
  EXPECT_EQ(info.denominator, 4);
  EXPECT_FALSE(info.transportIsRunning);
}

TEST(ProcessorHooks, PluginTypeCodes) {
  struct Case {
    int plugType;
    bool midiIn;
    int32_t code;
  };
  // These are Audio Unit type codes. Types 1 and 2 have fixed codes, and type 0 becomes a music
  // effect when it takes MIDI. A type outside the known ones falls back to a plain effect,
  // whatever midiIn says.
  const Case cases[] = {{1, false, FourCharCode("aumu")}, {2, false, FourCharCode("aumi")},
                        {0, true, FourCharCode("aumf")},  {0, false, FourCharCode("aufx")},
                        {7, true, FourCharCode("aufx")}};
  for (const Case& c : cases) {
    PluginConfig config = plugfw_test::ProcessorConfig("1-1");
    config.plugType = c.plugType;
    config.midiIn = c.midiIn;
    TestProcessor processor(config);
    EXPECT_EQ(processor.GetPluginTypeCode(), c.code) << c.plugType;
  }
}

}  // namespace
}  // namespace plugfw
