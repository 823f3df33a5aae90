// MIDI between the host's event lists and the plug-in, and the host's MIDI mapping.
#include <algorithm>
#include <climits>

#include "framework/VST3/IPluginVST3.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The divisor in RoundUpToStep, so it must stay above zero.
constexpr int kMidiListStep = IPluginVST3ProcessorBase::kMidiListGrowthStep;

// Clamps to the seven bits a MIDI data byte may hold: 200 becomes 127 and -3 becomes 0, so the top
// bit that marks a status byte is never set.
uint8_t DataByte(int value) { return static_cast<uint8_t>(std::min(std::max(value, 0), 127)); }

uint8_t ScaledDataByte(float value) {
  return DataByte(static_cast<int>(std::min(std::max(value, 0.f), 1.f) * 127.f));
}

// Zero and negative values give 0, and one more than a step gives two steps. The sum is done in
// long long because adding to a value near INT_MAX would overflow an int.
long long RoundUpToStep(int value) {
  return (static_cast<long long>(std::max(value, 0)) + kMidiListStep - 1) / kMidiListStep * kMidiListStep;
}

// The short message an input event stands for; false for other events.
bool MidiMessageForEvent(const Event& event, MidiMessage& message) {
  // Set before the type is known, so a false return still leaves the offset written; the caller
  // uses the message only on true.
  message.offset = event.sampleOffset;
  switch (event.type) {
    case Event::kNoteOnEvent:
      // The mask keeps a channel above 15 from spilling into the message kind: channel 17 gives
      // 0x91.
      message.status = static_cast<uint8_t>(0x90 + (event.noteOn.channel & 0x0F));
      message.data1 = DataByte(event.noteOn.pitch);
      message.data2 = ScaledDataByte(event.noteOn.velocity);
      return true;
    case Event::kNoteOffEvent:
      message.status = static_cast<uint8_t>(0x80 + (event.noteOff.channel & 0x0F));
      message.data1 = DataByte(event.noteOff.pitch);
      // The event's release velocity is not carried over.
      message.data2 = 0;
      return true;
    case Event::kPolyPressureEvent:
      message.status = static_cast<uint8_t>(0xA0 + (event.polyPressure.channel & 0x0F));
      message.data1 = DataByte(event.polyPressure.pitch);
      message.data2 = ScaledDataByte(event.polyPressure.pressure);
      return true;
    default:
      return false;
  }
}

// One event type carries several message kinds: controlNumber is either a plain controller or one
// of the SDK's constants above 127, which also decides what the two values mean.
void SetLegacyEvent(Event& event, int channel, uint8 controller, int value, int value2) {
  event.type = Event::kLegacyMIDICCOutEvent;
  event.midiCCOut.controlNumber = controller;
  event.midiCCOut.channel = static_cast<int8>(channel);
  event.midiCCOut.value = static_cast<int8>(value);
  event.midiCCOut.value2 = static_cast<int8>(value2);
}

// The output event of a message; false for system messages and stray data bytes.
bool EventForMidiMessage(const MidiMessage& message, Event& event) {
  // The caller passes an uninitialised event, so fields not set below would otherwise hold
  // garbage.
  event = Event();
  event.busIndex = 0;
  event.sampleOffset = message.offset;
  const int channel = message.status & 0x0F;
  // The high four bits give the kind and the low four the channel: 0x93 is a note-on for channel
  // 3. Values below 8 are data bytes and 0xF is a system message; both reach the default.
  switch (message.status >> 4) {
    case 0x9:
      event.type = Event::kNoteOnEvent;
      event.noteOn.channel = static_cast<int16>(channel);
      event.noteOn.pitch = message.data1;
      event.noteOn.velocity = message.data2 / 127.f;
      return true;
    case 0x8:
      event.type = Event::kNoteOffEvent;
      event.noteOff.channel = static_cast<int16>(channel);
      event.noteOff.pitch = message.data1;
      event.noteOff.velocity = message.data2 / 127.f;
      return true;
    case 0xA:
      SetLegacyEvent(event, channel, kCtrlPolyPressure, message.data1, message.data2);
      return true;
    case 0xB:
      SetLegacyEvent(event, channel, message.data1, message.data2, 0);
      return true;
    case 0xC:
      SetLegacyEvent(event, channel, kCtrlProgramChange, message.data1, 0);
      return true;
    case 0xD:
      SetLegacyEvent(event, channel, kAfterTouch, message.data1, message.data2);
      return true;
    case 0xE:
      // The low seven bits go first, then the high seven: the centre, 8192, is 0 and 64.
      SetLegacyEvent(event, channel, kPitchBend, message.data1 & 0x7F, message.data2 & 0x7F);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Only queues the message; WriteOutputEvents hands it to the host.
bool IPluginVST3ProcessorBase::SendMidiMsg(const MidiMessage& message) {
  mMidiOutput.InsertSorted(message);
  return true;
}

// Room for a message per frame, made at once; the list then grows by a block's worth.
bool IPluginVST3ProcessorBase::PrepareMidiOutput(int maxBlockSize) {
  mMidiOutput.DropConsumed();
  const long long block = RoundUpToStep(maxBlockSize);
  const long long wanted = std::max(block, RoundUpToStep(mMidiOutput.GetCount()));
  // Rounding up can carry a size near INT_MAX past what an int holds, so this comes before the
  // casts.
  if (wanted > INT_MAX) return false;
  // A block size of zero rounds to 0, which would leave the list no step to grow by.
  const long long step = std::max<long long>(block, kMidiListStep);
  return mMidiOutput.Reserve(static_cast<int>(wanted), static_cast<int>(step));
}

// The host's events are processed first, then whatever the editor queued, which is drained even
// when the host gives no list. Only the host's short messages are echoed to the editor.
void IPluginVST3ProcessorBase::ReadInputEvents(IEventList* events,
                                               RingQueue<MidiMessage>& midiFromEditor,
                                               RingQueue<MidiMessage>& midiToEditor) {
  const int32 count = events ? events->getEventCount() : 0;
  for (int32 i = 0; i < count; ++i) {
    Event event = {};
    if (events->getEvent(i, event) != kResultOk) continue;
    MidiMessage message;
    if (MidiMessageForEvent(event, message)) {
      ProcessMidiMsg(message);
      midiToEditor.Push(message);
    } else if (event.type == Event::kDataEvent) {
      ProcessSysEx(SysexMessage(event.sampleOffset, static_cast<int32_t>(event.data.size),
                                event.data.bytes));
    }
  }
  MidiMessage queued;
  while (midiFromEditor.Pop(queued)) ProcessMidiMsg(queued);
}

void IPluginVST3ProcessorBase::WriteOutputEvents(RingQueue<SysexBlock>& sysexFromEditor,
                                                 SysexBlock& scratch, IEventList* events,
                                                 int blockLength) {
  const int count = mMidiOutput.GetCount();
  if (events && count > mMidiOutput.GetReadPosition()) {
    const MidiMessage* items = mMidiOutput.GetItems();
    for (int i = mMidiOutput.GetReadPosition(); i < count; ++i) {
      Event event;
      if (EventForMidiMessage(items[i], event)) events->addEvent(event);
    }
    // Messages that have no event form count as consumed too, so they are not tried again.
    mMidiOutput.SetReadPosition(count);
  }
  mMidiOutput.DropConsumed();

  if (!events) {
    // With no list to write to, messages wait and their offsets are moved to count from the next
    // block's start: 300 in a block of 256 becomes 44. Sysex stays in its own queue.
    MidiMessage* waiting = mMidiOutput.GetItems();
    for (int i = 0; i < mMidiOutput.GetCount(); ++i) waiting[i].offset -= blockLength;
    return;
  }
  while (sysexFromEditor.Pop(scratch)) {
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = scratch.offset;
    event.type = Event::kDataEvent;
    event.data.type = DataEvent::kMidiSysEx;
    event.data.size = static_cast<uint32>(scratch.size);
    event.data.bytes = scratch.data;
    events->addEvent(event);
  }
}

tresult PLUGIN_API IPluginVST3::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                            CtrlNumber midiControllerNumber,
                                                            ParamID& id) {
  // Negative numbers are refused before the unsigned cast below, where they would wrap to a huge
  // id. On refusal the id is left untouched.
  if (busIndex != 0 || channel != 0 || midiControllerNumber < 0) return kResultFalse;
  // Controller 74 on channel 0 gets kMidiParamIdBase + 74.
  id = kMidiParamIdBase + static_cast<ParamID>(kMidiParamsPerChannel * channel) +
       static_cast<ParamID>(midiControllerNumber);
  return kResultOk;
}

}  // namespace plugfw
