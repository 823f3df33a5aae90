// MIDI through the wrapper: controller parameters, input events, the editor's queues and
// the outgoing list.
#include <gtest/gtest.h>

#include "platform/win32.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using plugfw::MidiMessage;
using vst3_test::AudioBlock;
using vst3_test::PluginOptions;
using vst3_test::RunIdleUntil;
using vst3_test::Session;
using vst3_test::TestEventList;
using vst3_test::TestParamChanges;

// The tests drive a plug-in inside a host session, one audio block at a time, and compare the MIDI
// that crosses the wrapper with tables of expected bytes. Towards the plug-in, a block carries
// parameter points, then the host's event list, then what the editor queued, and what arrives is
// read back from midiIn, sysexSizes or, after idle work, editorMidi. Away from it, messages
// gathered by SendMidiMsg() leave as events when a block brings an output list. Start() or Setup()
// has to come before the step under test, and messages are queued before the Process() call that
// should carry them.
PluginOptions MidiOptions() {
  PluginOptions options;
  options.midiIn = true;
  options.midiOut = true;
  return options;
}

// Bytes are stored exactly as given, with no check or masking, so tests can also build messages
// that are not valid channel messages, such as status 0x45.
MidiMessage Message(int offset, uint8_t status, uint8_t data1, uint8_t data2) {
  MidiMessage message;
  message.offset = offset;
  message.status = status;
  message.data1 = data1;
  message.data2 = data2;
  return message;
}

// A controller's parameter ID is 0x10002 + 130 * channel + controller, where controllers 0 to 127
// are the MIDI ones, 128 is channel pressure and 129 is pitch bend. So 0x10002 + 130 * 15 + 10 is
// controller 10 on channel 15 and gives status 0xBF.
TEST(Vst3MidiTest, ControllerParametersBecomeMidiMessages) {
  Session session(MidiOptions());
  session.Start();
  // Seven-bit values are cut, not rounded: 0.5 * 127 = 63.5 becomes 63. Pitch bend has 14 bits
  // with the low seven in data1, so 0.5 must give 0 and 64, which is 64 * 128 = 8192, the exact
  // centre. Channel pressure has one data byte, so its value sits in data1 and data2 is 0.
  const struct {
    ParamID id;
    double value;
    uint8_t status, data1, data2;
  } cases[] = {
      {0x10002 + 7, 1.0, 0xB0, 7, 127},   {0x10002 + 7, 0.5, 0xB0, 7, 63},
      {0x10002 + 128, 0.5, 0xD0, 63, 0},  {0x10002 + 129, 1.0, 0xE0, 127, 127},
      {0x10002 + 129, 0.5, 0xE0, 0, 64},  {0x10002 + 129, 0.0, 0xE0, 0, 0},
      {0x10002 + 130 + 1, 1.0, 0xB1, 1, 127}, {0x10002 + 130 * 15 + 10, 0.0, 0xBF, 10, 0},
  };
  for (const auto& c : cases) {
    // The plug-in collects across blocks, so the list is emptied for each case to let the size
    // check count this block alone.
    session.plugin().midiIn.clear();
    TestParamChanges changes;
    // The odd offset 33 shows that the point's own position in the block is kept rather than
    // replaced by the block start.
    changes.Add(c.id, 33, c.value);
    AudioBlock block(2, 64);
    session.Process(block, 64, false, &changes);
    ASSERT_EQ(session.plugin().midiIn.size(), 1u) << c.id;
    const MidiMessage& message = session.plugin().midiIn[0];
    EXPECT_EQ(message.offset, 33);
    EXPECT_EQ(message.status, c.status) << c.id;
    EXPECT_EQ(message.data1, c.data1) << c.id;
    EXPECT_EQ(message.data2, c.data2) << c.id;
  }
}

TEST(Vst3MidiTest, ControllerIdsBeyondSixteenChannelsAreIgnored) {
  Session session(MidiOptions());
  session.Start();
  TestParamChanges changes;
  // Channels run from 0 to 15, so 0x10002 + 130 * 16 is the first ID past the range. The second ID
  // is the largest 32-bit value, which an unchecked division would turn into some huge channel
  // number.
  changes.Add(0x10002 + 130 * 16, 0, 1.0);
  changes.Add(0xFFFFFFFF, 0, 1.0);
  AudioBlock block(2, 64);
  session.Process(block, 64, false, &changes);
  EXPECT_TRUE(session.plugin().midiIn.empty());
}

TEST(Vst3MidiTest, InputEventsReachThePluginThenEditorMessages) {
  Session session(MidiOptions());
  session.Start();
  // This is queued before the host events are even built, yet it must arrive after them.
  session.plugin().QueueMidiForProcessing(Message(9, 0x92, 60, 100));
  TestEventList events;
  Event noteOn = {};
  noteOn.type = Event::kNoteOnEvent;
  noteOn.sampleOffset = 4;
  // The low four bits alone make the MIDI channel: 0x103 becomes channel 3 and status 0x93, so the
  // upper bits cannot spill into the message type.
  noteOn.noteOn.channel = 0x103;
  noteOn.noteOn.pitch = 64;
  noteOn.noteOn.velocity = 0.5f;
  events.events.push_back(noteOn);
  Event noteOff = {};
  noteOff.type = Event::kNoteOffEvent;
  noteOff.sampleOffset = 8;
  noteOff.noteOff.channel = 1;
  noteOff.noteOff.pitch = 64;
  // The release velocity is not passed on: even at full velocity the note-off is expected with
  // data2 equal to 0.
  noteOff.noteOff.velocity = 1.0f;
  events.events.push_back(noteOff);
  // The sample offset stays 0 here although earlier list entries have 4 and 8. This shows that
  // input events are delivered in list order and not sorted by time.
  Event pressure = {};
  pressure.type = Event::kPolyPressureEvent;
  pressure.polyPressure.channel = 2;
  pressure.polyPressure.pitch = 70;
  pressure.polyPressure.pressure = 1.0f;
  events.events.push_back(pressure);
  Event chord = {};
  // A chord event has no MIDI counterpart and must vanish without leaving an empty message behind.
  chord.type = Event::kChordEvent;
  events.events.push_back(chord);
  // System exclusive data takes a path of its own: it is counted in sysexSizes with its full
  // length, both framing bytes included, and adds nothing to midiIn.
  uint8 sysex[5] = {0xF0, 1, 2, 3, 0xF7};
  Event data = {};
  data.type = Event::kDataEvent;
  data.data.size = 5;
  data.data.bytes = sysex;
  events.events.push_back(data);

  AudioBlock block(2, 64);
  session.Process(block, 64, false, nullptr, &events);
  const auto& seen = session.plugin().midiIn;
  // Five host events and one editor message go in. The chord is dropped and the data event goes
  // elsewhere, which leaves three host messages and the editor's one.
  ASSERT_EQ(seen.size(), 4u);
  const struct {
    int offset;
    uint8_t status, data1, data2;
  } expected[] = {{4, 0x93, 64, 63}, {8, 0x81, 64, 0}, {0, 0xA2, 70, 127}, {9, 0x92, 60, 100}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].offset, expected[i].offset) << i;
    EXPECT_EQ(seen[i].status, expected[i].status) << i;
    EXPECT_EQ(seen[i].data1, expected[i].data1) << i;
    EXPECT_EQ(seen[i].data2, expected[i].data2) << i;
  }
  ASSERT_EQ(session.plugin().sysexSizes.size(), 1u);
  EXPECT_EQ(session.plugin().sysexSizes[0], 5);
}

// Host notes and controller parameter points reach the editor side at the idle work, in the
// order the block saw them; the editor's own messages do not come back to it.
TEST(Vst3MidiTest, HostMidiReachesTheEditorAtTheIdleWork) {
  Session session(MidiOptions());
  session.Start();
  session.plugin().QueueMidiForProcessing(Message(9, 0x92, 60, 100));
  TestEventList events;
  Event noteOn = {};
  noteOn.type = Event::kNoteOnEvent;
  noteOn.sampleOffset = 4;
  noteOn.noteOn.channel = 3;
  noteOn.noteOn.pitch = 64;
  noteOn.noteOn.velocity = 1.0f;
  events.events.push_back(noteOn);
  TestParamChanges changes;
  changes.Add(0x10002 + 7, 12, 1.0);
  changes.Add(0x10002 + 129, 20, 0.5);
  AudioBlock block(2, 64);
  session.Process(block, 64, false, &changes, &events);
  // A reference, not a copy, so that the wait below sees messages as the idle work adds them.
  const auto& seen = session.plugin().editorMidi;
  // The wait ends at three or more and the exact size is checked afterwards, so an extra message,
  // such as the editor's own coming back, fails the test instead of passing unseen.
  ASSERT_TRUE(RunIdleUntil([&] { return seen.size() >= 3; }));
  const struct {
    int offset;
    uint8_t status, data1, data2;
  } expected[] = {{12, 0xB0, 7, 127}, {20, 0xE0, 0, 64}, {4, 0x93, 64, 127}};
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].offset, expected[i].offset) << i;
    EXPECT_EQ(seen[i].status, expected[i].status) << i;
    EXPECT_EQ(seen[i].data1, expected[i].data1) << i;
    EXPECT_EQ(seen[i].data2, expected[i].data2) << i;
  }
}

TEST(Vst3MidiTest, OutgoingMessagesLeaveInTimeOrder) {
  Session session(MidiOptions());
  session.Start();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // Sent out of order on purpose. The two messages at offset 5 test that the sort is stable:
  // controller 2 was sent before 3 and must stay ahead of it, as swapping messages of equal time
  // could change their meaning.
  plugin.SendMidiMsg(Message(10, 0xB0, 1, 0));
  plugin.SendMidiMsg(Message(5, 0xB0, 2, 0));
  plugin.SendMidiMsg(Message(5, 0xB0, 3, 0));
  plugin.SendMidiMsg(Message(0, 0xB0, 4, 0));
  TestEventList output;
  AudioBlock block(2, 64);
  session.Process(block, 64, false, nullptr, nullptr, &output);
  ASSERT_EQ(output.events.size(), 4u);
  const struct {
    int offset;
    uint8 controller;
  } expected[] = {{0, 4}, {5, 2}, {5, 3}, {10, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(output.events[i].sampleOffset, expected[i].offset);
    EXPECT_EQ(output.events[i].midiCCOut.controlNumber, expected[i].controller);
  }
  // Once handed to an output list, messages must be gone from the queue, or the next block would
  // send them again.
  EXPECT_EQ(plugin.GetMidiOutput().GetCount(), 0);
}

TEST(Vst3MidiTest, OutgoingMessagesBecomeTheirEvents) {
  Session session(MidiOptions());
  session.Start();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  plugin.SendMidiMsg(Message(0, 0x93, 60, 127));
  plugin.SendMidiMsg(Message(1, 0x82, 61, 0));
  plugin.SendMidiMsg(Message(2, 0xA1, 62, 50));
  plugin.SendMidiMsg(Message(3, 0xB2, 7, 90));
  plugin.SendMidiMsg(Message(4, 0xC3, 7, 0));
  plugin.SendMidiMsg(Message(5, 0xD4, 33, 0));
  plugin.SendMidiMsg(Message(6, 0xE5, 0x12, 0x34));
  // The last two have no event to become: 0xF8 is a system message without a channel, and 0x45
  // lacks the top bit that marks a status byte. Nine messages therefore give seven events.
  plugin.SendMidiMsg(Message(7, 0xF8, 0, 0));
  plugin.SendMidiMsg(Message(8, 0x45, 0, 0));
  TestEventList output;
  AudioBlock block(2, 64);
  session.Process(block, 64, false, nullptr, nullptr, &output);
  ASSERT_EQ(output.events.size(), 7u);

  const Event& noteOn = output.events[0];
  EXPECT_EQ(noteOn.type, Event::kNoteOnEvent);
  EXPECT_EQ(noteOn.noteOn.channel, 3);
  EXPECT_EQ(noteOn.noteOn.pitch, 60);
  // An exact comparison is possible because 127 is the top of the range and must map to exactly
  // 1.0.
  EXPECT_EQ(noteOn.noteOn.velocity, 1.0f);
  EXPECT_EQ(output.events[1].type, Event::kNoteOffEvent);
  EXPECT_EQ(output.events[1].noteOff.channel, 2);

  // Message types without an event of their own share the legacy controller event. Poly pressure
  // puts the note in value and the pressure in value2, pitch bend puts its low and high data bytes
  // there in message order, and the one-value types leave value2 at 0.
  const struct {
    size_t index;
    int channel;
    int controller;
    int value;
    int value2;
  } legacy[] = {{2, 1, kCtrlPolyPressure, 62, 50}, {3, 2, 7, 90, 0},
                {4, 3, kCtrlProgramChange, 7, 0},  {5, 4, kAfterTouch, 33, 0},
                {6, 5, kPitchBend, 0x12, 0x34}};
  for (const auto& c : legacy) {
    const Event& event = output.events[c.index];
    EXPECT_EQ(event.type, Event::kLegacyMIDICCOutEvent) << c.index;
    // Every message was sent with an offset equal to its place in the sequence, so the index
    // doubles as the expected offset.
    EXPECT_EQ(event.sampleOffset, static_cast<int32>(c.index));
    EXPECT_EQ(event.midiCCOut.channel, c.channel) << c.index;
    EXPECT_EQ(event.midiCCOut.controlNumber, c.controller) << c.index;
    EXPECT_EQ(event.midiCCOut.value, c.value) << c.index;
    EXPECT_EQ(event.midiCCOut.value2, c.value2) << c.index;
  }
  // The two messages that became no event have to leave the queue as well.
  EXPECT_EQ(plugin.GetMidiOutput().GetCount(), 0);
}

TEST(Vst3MidiTest, WithoutAnOutputListMessagesWaitWithShiftedOffsets) {
  Session session(MidiOptions());
  session.Start();
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // The offset lies beyond the first block. After 256 frames pass without an output list, the
  // message must stand at 300 - 256 = 44, so that it still sounds at the same moment in time.
  plugin.SendMidiMsg(Message(300, 0x90, 60, 100));
  // The size is 3 although there is no data, so the test can check the length without reading any
  // bytes.
  plugin.QueueSysexForProcessing(plugfw::SysexMessage(2, 3, nullptr));
  AudioBlock block(2, 256);
  session.Process(block, 256);
  ASSERT_EQ(plugin.GetMidiOutput().GetCount(), 1);
  EXPECT_EQ(plugin.GetMidiOutput().GetItems()[0].offset, 44);

  TestEventList output;
  session.Process(block, 256, false, nullptr, nullptr, &output);
  ASSERT_EQ(output.events.size(), 2u);
  EXPECT_EQ(output.events[0].type, Event::kNoteOnEvent);
  EXPECT_EQ(output.events[0].sampleOffset, 44);
  EXPECT_EQ(output.events[1].type, Event::kDataEvent);
  // The waiting system exclusive message keeps its offset of 2, unlike the channel message, and
  // follows it in the list even though 2 is earlier than 44. The time order holds among the
  // channel messages, not across both kinds.
  EXPECT_EQ(output.events[1].sampleOffset, 2);
  EXPECT_EQ(output.events[1].data.size, 3u);
  EXPECT_EQ(output.events[1].data.type, static_cast<uint32>(DataEvent::kMidiSysEx));
}

TEST(Vst3MidiTest, SetUpMakesRoomForABlockOfMessages) {
  Session session(MidiOptions());
  session.Initialize();
  ASSERT_EQ(session.Setup(48000.0, 1000), kResultOk);
  // Room is made at set-up so that sending does not have to allocate while audio runs. The block
  // size is rounded up, 1000 to 1024. The capacity is checked as a lower bound because a list may
  // already have more room, while the growth step must match exactly.
  EXPECT_GE(session.plugin().GetMidiOutput().GetCapacity(), 1024);
  EXPECT_EQ(session.plugin().GetMidiOutput().GetGrowthStep(), 1024);
}

// A large block gets its room in one step, and the list then grows by a block's worth.
TEST(Vst3MidiTest, SetUpOfALargeBlockSizesTheListOnce) {
  constexpr int32 kLargeBlock = 1 << 20;
  Session session(MidiOptions());
  session.Initialize();
  ASSERT_EQ(session.Setup(48000.0, kLargeBlock), kResultOk);
  EXPECT_EQ(session.plugin().GetMidiOutput().GetCapacity(), kLargeBlock);
  EXPECT_EQ(session.plugin().GetMidiOutput().GetGrowthStep(), kLargeBlock);
  // A smaller block keeps the room it has.
  ASSERT_EQ(session.Setup(48000.0, 64), kResultOk);
  EXPECT_EQ(session.plugin().GetMidiOutput().GetCapacity(), kLargeBlock);
  // The growth step follows the new block size even though the capacity does not shrink. 64 is
  // raised to 512, so small blocks do not make the list grow in tiny steps.
  EXPECT_EQ(session.plugin().GetMidiOutput().GetGrowthStep(), 512);
}

TEST(Vst3MidiTest, PluginsWithoutMidiIgnoreEventLists) {
  // Default options are used here in place of MidiOptions(), so the test switches on neither
  // direction. One note goes in, and it may show up neither in midiIn nor, even with echoMidi set,
  // among the output events.
  Session session;
  session.Start();
  session.plugin().echoMidi = true;
  TestEventList input;
  Event noteOn = {};
  noteOn.type = Event::kNoteOnEvent;
  input.events.push_back(noteOn);
  TestEventList output;
  AudioBlock block(2, 64);
  session.Process(block, 64, false, nullptr, &input, &output);
  EXPECT_TRUE(session.plugin().midiIn.empty());
  EXPECT_TRUE(output.events.empty());
}

}  // namespace
