// The on-screen MIDI keyboard that can be installed as the editor's key handler: letter
// keys play notes from a base note that Z and X move by octaves. Its base note and held
// notes are shared by every editor of the process (UI threads only).
#pragma once

#include <cstdint>
#include <functional>

#include "framework/MidiMessages.h"

namespace plugfw {
namespace gfx {

class OnScreenKeyboard {
 public:
  using Sink = std::function<void(const MidiMessage& message)>;

  static constexpr int kStartBaseNote = 48;
  static constexpr int kLowestBaseNote = 24;
  static constexpr int kHighestBaseNote = 96;

  // Handles one key; every key counts as handled.
  static bool Process(int32_t virtualKey, bool isRelease, const Sink& sink);
  static int BaseNote();
  static bool NoteHeld(int note);
  // Back to the start state without sending anything (for a fresh process state in tests).
  static void Reset();
};

}  // namespace gfx
}  // namespace plugfw
