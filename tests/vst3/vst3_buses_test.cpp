// Buses from the channel configurations, and the host's speaker arrangement requests.
#include <gtest/gtest.h>

#include <vector>

#include "framework/VST3/IPluginVST3ProcessorBase.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::PluginOptions;
using vst3_test::Session;
using vst3_test::ToAscii;

// A speaker arrangement has one bit per speaker, so the set bits give the channel count: 0x80000
// is one channel, 0x3 two, 0x3F six.
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement k51 = 0x3F;

struct BusView {
  std::string name;
  int32 busType;
  uint32 flags;
  int32 channels;
  SpeakerArrangement arrangement;
};

BusView AudioBusAt(Session& session, BusDirection dir, int index) {
  Steinberg::Vst::BusInfo info = {};
  session.component()->getBusInfo(kAudio, dir, index, info);
  SpeakerArrangement arrangement = 0;
  session.processor()->getBusArrangement(dir, index, arrangement);
  return {ToAscii(info.name), info.busType, info.flags, info.channelCount, arrangement};
}

TEST(Vst3BusesTest, InitializeBuildsOneStereoBusEachWay) {
  Session session;
  session.Initialize();
  IComponent& component = *session.component();
  ASSERT_EQ(component.getBusCount(kAudio, kInput), 1);
  ASSERT_EQ(component.getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component.getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(component.getBusCount(kEvent, kOutput), 0);
  const BusView input = AudioBusAt(session, kInput, 0);
  const BusView output = AudioBusAt(session, kOutput, 0);
  EXPECT_EQ(input.name, "Input 1 (1-2)");
  EXPECT_EQ(output.name, "Output 1 (1-2)");
  for (const BusView& bus : {input, output}) {
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, static_cast<uint32>(Steinberg::Vst::BusInfo::kDefaultActive));
    EXPECT_EQ(bus.channels, 2);
    EXPECT_EQ(bus.arrangement, kStereo);
  }

  // The three calls get an index one past the end, a negative one and one well out of range; each
  // must answer kInvalidArgument, as there is no such bus.
  Steinberg::Vst::BusInfo info = {};
  EXPECT_EQ(component.getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
  EXPECT_EQ(component.activateBus(kAudio, kOutput, -1, true), kInvalidArgument);
  SpeakerArrangement arrangement = 0;
  EXPECT_EQ(session.processor()->getBusArrangement(kOutput, 3, arrangement), kInvalidArgument);
}

TEST(Vst3BusesTest, ArrangementsMatchingAConfigurationAreTakenOthersRefused) {
  // Each row gives a request, the expected answer and the bus afterwards. Matching pairs of one or
  // two channels are taken; unequal sides, two input buses, no input bus and six channels are
  // refused and leave the stereo bus from Initialize. The 0x60000 row shows that a two-channel
  // arrangement other than 0x3 is taken too and reported back as requested.
  const struct {
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
    tresult result;
    const char* inputName;
    SpeakerArrangement arrangement;
  } cases[] = {
      {{kMono}, {kMono}, kResultTrue, "Input 1 (1-1)", kMono},
      {{kStereo}, {kStereo}, kResultTrue, "Input 1 (1-2)", kStereo},
      {{0x60000}, {0x60000}, kResultTrue, "Input 1 (1-2)", 0x60000},
      {{kStereo}, {kMono}, kResultFalse, "Input 1 (1-2)", kStereo},
      {{kMono}, {kStereo}, kResultFalse, "Input 1 (1-2)", kStereo},
      {{kStereo, kStereo}, {kStereo}, kResultFalse, "Input 1 (1-2)", kStereo},
      {{}, {kStereo}, kResultFalse, "Input 1 (1-2)", kStereo},
      {{k51}, {k51}, kResultFalse, "Input 1 (1-2)", kStereo},
  };
  for (const auto& c : cases) {
    // A new session per row, so that a refused request is judged against the state after
    // Initialize and not against the previous row.
    Session session;
    session.Initialize();
    // The copies are needed because setBusArrangements takes pointers to non-const values and the
    // table is const.
    auto inputs = c.inputs;
    auto outputs = c.outputs;
    EXPECT_EQ(session.processor()->setBusArrangements(inputs.data(),
                                                      static_cast<int32>(inputs.size()),
                                                      outputs.data(),
                                                      static_cast<int32>(outputs.size())),
              c.result)
        << c.inputName << " " << inputs.size();
    ASSERT_EQ(session.component()->getBusCount(kAudio, kInput), 1);
    const BusView input = AudioBusAt(session, kInput, 0);
    EXPECT_EQ(input.name, c.inputName);
    EXPECT_EQ(input.arrangement, c.arrangement);
    EXPECT_EQ(input.busType, kMain);
    EXPECT_EQ(AudioBusAt(session, kOutput, 0).arrangement, c.arrangement);
  }
}

// The bus name carries the channel range, so it has to change along with the channel count: 1-2
// becomes 1-1.
TEST(Vst3BusesTest, MonoRequestGivesMonoBusNames) {
  Session session;
  session.Initialize();
  SpeakerArrangement mono = kMono;
  ASSERT_EQ(session.processor()->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
  EXPECT_EQ(AudioBusAt(session, kOutput, 0).name, "Output 1 (1-1)");
  EXPECT_EQ(AudioBusAt(session, kOutput, 0).channels, 1);
}

TEST(Vst3BusesTest, NullOrNegativeRequestsAreRefused) {
  Session session;
  session.Initialize();
  SpeakerArrangement stereo = kStereo;
  // A null array with a count of 1 and a count of -1 must both be refused; the last check shows
  // that the input bus is still stereo.
  EXPECT_EQ(session.processor()->setBusArrangements(nullptr, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(session.processor()->setBusArrangements(&stereo, -1, &stereo, 1), kResultFalse);
  EXPECT_EQ(AudioBusAt(session, kInput, 0).arrangement, kStereo);
}

TEST(Vst3BusesTest, RefusedRequestLeavesEveryChannelUnconnectedUntilTheNextBlock) {
  Session session;
  session.Initialize();
  SpeakerArrangement mono = kMono;
  SpeakerArrangement stereo = kStereo;
  // Two inputs with one output match no configuration here. The refusal also leaves the plug-in
  // with no connected channel on either side, read before any block is processed.
  ASSERT_EQ(session.processor()->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
  EXPECT_EQ(session.plugin().CountConnectedChannels(plugfw::kInputDirection), 0);
  EXPECT_EQ(session.plugin().CountConnectedChannels(plugfw::kOutputDirection), 0);
}

TEST(Vst3BusesTest, HostsThatKeepTheirBusesGetTheStereoOnesBack) {
  for (const char* hostName : {"Ardour", "Mixbus32C"}) {
    Session session(PluginOptions(), hostName);
    session.Initialize();
    SpeakerArrangement mono = kMono;
    // For these host names the answer is kResultTrue although the buses stay stereo, so the return
    // value alone does not tell a caller what it got; the arrangement has to be read back.
    EXPECT_EQ(session.processor()->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    EXPECT_EQ(AudioBusAt(session, kInput, 0).arrangement, kStereo) << hostName;
    EXPECT_EQ(AudioBusAt(session, kInput, 0).name, "Input 1 (1-2)") << hostName;
  }
}

TEST(Vst3BusesTest, SpeakerArrangementByChannelCount) {
  // The set bits of each value add up to its channel count: 0x2D03F has 1 + 3 + 2 + 4 = 10. Counts
  // without a layout, here 0, 11 and -64, give 0.
  const struct {
    int channels;
    SpeakerArrangement arrangement;
  } cases[] = {{1, 0x80000}, {2, 0x3},      {3, 0x103},   {4, 0x33},  {5, 0x37},
               {6, 0x3F},    {7, 0x63B},    {8, 0x63F},   {9, 0x73F}, {10, 0x2D03F},
               {16, 0x3FFC000F00000ULL},     {0, 0},       {11, 0},    {-64, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(plugfw::IPluginVST3ProcessorBase::SpeakerArrangementForChannels(c.channels),
              c.arrangement)
        << c.channels;
  }
}

TEST(Vst3BusesTest, MidiEffectsGetEventBuses) {
  PluginOptions options;
  // Event buses come with these two options; the default session has none.
  options.midiIn = true;
  options.midiOut = true;
  Session session(options);
  session.Initialize();
  const struct {
    BusDirection dir;
    const char* name;
  } cases[] = {{kInput, "MIDI Input"}, {kOutput, "MIDI Output"}};
  for (const auto& c : cases) {
    ASSERT_EQ(session.component()->getBusCount(kEvent, c.dir), 1);
    Steinberg::Vst::BusInfo info = {};
    ASSERT_EQ(session.component()->getBusInfo(kEvent, c.dir, 0, info), kResultTrue);
    EXPECT_EQ(ToAscii(info.name), c.name);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(Steinberg::Vst::BusInfo::kDefaultActive));
  }
}

TEST(Vst3BusesTest, MidiEffectWithoutAudioOutputsGetsADummyOutput) {
  PluginOptions options;
  options.plugType = 2;
  // One input channel and no output. The host still finds an output bus, but with arrangement 0
  // and without kDefaultActive, so it is not meant to be switched on by default.
  options.ioString = "1-0";
  Session session(options);
  session.Initialize();
  ASSERT_EQ(session.component()->getBusCount(kAudio, kOutput), 1);
  const BusView dummy = AudioBusAt(session, kOutput, 0);
  EXPECT_EQ(dummy.name, "Dummy Output");
  EXPECT_EQ(dummy.flags, 0u);
  EXPECT_EQ(dummy.arrangement, 0u);
  EXPECT_EQ(dummy.busType, kMain);
}

TEST(Vst3BusesTest, MultiBusConfigurationsNameChannelsAcrossBuses) {
  PluginOptions options;
  // The dot splits the input side into two buses of two channels. Channel numbers run on across
  // buses, so the second is named 3-4, and it is an auxiliary bus that is not active by default.
  options.ioString = "2.2-2 1-1";
  Session session(options);
  session.Initialize();
  ASSERT_EQ(session.component()->getBusCount(kAudio, kInput), 2);
  const BusView second = AudioBusAt(session, kInput, 1);
  EXPECT_EQ(AudioBusAt(session, kInput, 0).name, "Input 1 (1-2)");
  EXPECT_EQ(second.name, "Input 2 (3-4)");
  EXPECT_EQ(second.busType, kAux);
  EXPECT_EQ(second.flags, 0u);
}

}  // namespace
