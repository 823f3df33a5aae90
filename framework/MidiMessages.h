// The records that travel between the host, the processor and the editor.
#pragma once

#include <cstdint>
#include <cstring>

namespace plugfw {

// One short MIDI message at a sample offset within the current block.
struct MidiMessage {
  int32_t offset = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct SysexBlock;

// A SysEx message; the bytes are not owned and valid only during the call that gets it.
struct SysexMessage {
  SysexMessage() = default;
  SysexMessage(int32_t messageOffset, int32_t messageSize, const uint8_t* messageData)
      : offset(messageOffset), size(messageSize), data(messageData) {}
  // Points at the block's bytes.
  explicit SysexMessage(const SysexBlock& block);

  int32_t offset = 0;
  int32_t size = 0;
  const uint8_t* data = nullptr;
};

// A copy of a SysEx message that a queue can hold: at most kMaxSize bytes, the rest zero.
struct SysexBlock {
  static constexpr int kMaxSize = 512;

  SysexBlock() = default;
  // A longer message keeps its first kMaxSize bytes and its size says so; a message
  // without bytes gives zero bytes.
  explicit SysexBlock(const SysexMessage& message) : offset(message.offset) {
    size = message.size < 0 ? 0 : (message.size > kMaxSize ? kMaxSize : message.size);
    if (message.data && size > 0) std::memcpy(data, message.data, static_cast<size_t>(size));
  }

  int32_t offset = 0;
  int32_t size = 0;
  uint8_t data[kMaxSize] = {};
};

inline SysexMessage::SysexMessage(const SysexBlock& block)
    : offset(block.offset), size(block.size), data(block.data) {}

// A plain (not normalized) parameter value on its way to the editor.
struct ParamValueUpdate {
  int32_t paramIdx = 0;
  double value = 0.0;
};

static_assert(sizeof(MidiMessage) == 8, "MidiMessage is 8 bytes");

}  // namespace plugfw
