/*
 * Turns letter keys into MIDI note messages, handed to the caller's sink at once. Process computes
 * the note as the shared base note plus the key's position in kNoteKeys, and the held table
 * decides whether a message is due. Z and X move the base note and first-hand release whatever
 * still sounds.
 */
#include "graphics/OnScreenKeyboard.h"

#include <algorithm>
#include <cstring>

namespace plugfw {
namespace gfx {

namespace {

constexpr int kNumNotes = 128;
constexpr uint8_t kNoteOn = 144;
constexpr uint8_t kNoteOff = 128;
constexpr uint8_t kFullVelocity = 127;
constexpr int kOctave = 12;

// Keys A W S E D F T G Y H U J K O L play the notes base + 0 .. base + 14.
constexpr char kNoteKeys[] = "AWSEDFTGYHUJKOL";

struct KeyboardState {
  int baseNote = OnScreenKeyboard::kStartBaseNote;
  uint8_t held[kNumNotes] = {};
};

KeyboardState& State() {
  static KeyboardState state;
  return state;
}

int NoteOffset(int32_t virtualKey) {
  const char* found = std::strchr(kNoteKeys, static_cast<int>(virtualKey));
  // strchr also matches the terminating zero, so key 0 would otherwise count as offset 15.
  if (virtualKey == 0 || !found) return -1;
  return static_cast<int>(found - kNoteKeys);
}

void Send(const OnScreenKeyboard::Sink& sink, uint8_t status, int note, uint8_t velocity) {
  MidiMessage message;
  message.offset = 0;
  message.status = status;
  message.data1 = static_cast<uint8_t>(note);
  message.data2 = velocity;
  sink(message);
}

void ShiftOctave(int direction, const OnScreenKeyboard::Sink& sink) {
  KeyboardState& state = State();
  state.baseNote = std::min(OnScreenKeyboard::kHighestBaseNote,
                            std::max(OnScreenKeyboard::kLowestBaseNote,
                                     state.baseNote + direction * kOctave));
  // A held key's later release would be computed from the new base and miss its note, so
  // everything held is ended here, even when the base was already at its limit.
  for (int note = 0; note < kNumNotes; ++note) {
    if (!state.held[note]) continue;
    Send(sink, kNoteOff, note, 0);
    state.held[note] = 0;
  }
}

}  // namespace

bool OnScreenKeyboard::Process(int32_t virtualKey, bool isRelease, const Sink& sink) {
  KeyboardState& state = State();
  if (virtualKey == 'Z' || virtualKey == 'X') {
    if (!isRelease) ShiftOctave(virtualKey == 'Z' ? -1 : 1, sink);
    return true;
  }
  const int offset = NoteOffset(virtualKey);
  if (offset < 0) return true;
  // At the start base of 48, D has offset 4 and plays 52.
  const int note = state.baseNote + offset;
  if (note < 0 || note >= kNumNotes) return true;
  if (!isRelease) {
    // A repeated press of a held key sends no second note-on.
    if (state.held[note]) return true;
    Send(sink, kNoteOn, note, kFullVelocity);
    state.held[note] = 1;
  } else if (state.held[note]) {
    Send(sink, kNoteOff, note, 0);
    state.held[note] = 0;
  }
  return true;
}

int OnScreenKeyboard::BaseNote() { return State().baseNote; }

bool OnScreenKeyboard::NoteHeld(int note) {
  return note >= 0 && note < kNumNotes && State().held[note] != 0;
}

void OnScreenKeyboard::Reset() { State() = KeyboardState(); }

}  // namespace gfx
}  // namespace plugfw
