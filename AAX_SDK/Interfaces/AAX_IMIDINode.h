// A MIDI node of the render context (input, output, or the transport node): the host's
// packet buffer of the block, posting a packet, and the host transport.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_ITransport.h"

struct AAX_CMidiPacket {
  uint32_t mTimestamp;  // sample offset within the block
  uint32_t mLength;     // valid data bytes, 1 to 4
  uint8_t mData[4];     // status first
  uint8_t mIsImmediate;
  uint8_t mPadding[3];
};
static_assert(sizeof(AAX_CMidiPacket) == 16, "a MIDI packet takes 16 bytes");

struct AAX_CMidiStream {
  uint32_t mBufferSize;  // packets
  AAX_CMidiPacket* mBuffer;
};

class AAX_IMIDINode {
 public:
  virtual ~AAX_IMIDINode() = default;
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;                             // 1
  virtual AAX_Result PostMIDIPacket(const AAX_CMidiPacket* packet) = 0;     // 2
  virtual AAX_ITransport* GetTransport() = 0;                               // 3
};
