// Channel configurations parsed from a channel I/O string such as "1-1 2-2", and the
// per-channel record of the processor.
#pragma once

#include <cstdint>

#include "framework/HeapBuffer.h"
#include "framework/PointerList.h"
#include "framework/TextBuffer.h"

namespace plugfw {

enum ChannelDirection : int32_t {
  kInputDirection = 0,
  kOutputDirection = 1,
};

// Channel count of a bus written "*".
constexpr int32_t kWildcardChannels = -64;

struct BusInfo {
  int32_t direction = kInputDirection;
  int32_t nChannels = 0;
};

// One configuration: its input and output buses in the order of the I/O string.
class ChannelIOConfig {
 public:
  ChannelIOConfig() = default;
  ~ChannelIOConfig();
  ChannelIOConfig(const ChannelIOConfig&) = delete;
  ChannelIOConfig& operator=(const ChannelIOConfig&) = delete;

  // False (nothing stored) when the bus cannot be stored.
  bool AddBus(ChannelDirection direction, int nChannels);
  int NBuses(ChannelDirection direction) const { return Buses(direction).GetSize(); }
  // Null for an index outside the buses of that direction.
  const BusInfo* GetBus(ChannelDirection direction, int index) const {
    return Buses(direction).Get(index);
  }
  // Sum of the bus channel counts; each wildcard bus adds kWildcardChannels.
  int NChannels(ChannelDirection direction) const;
  bool ContainsWildcard(ChannelDirection direction) const;

 private:
  const PointerList<BusInfo>& Buses(ChannelDirection direction) const {
    return direction == kOutputDirection ? mOutputBuses : mInputBuses;
  }
  PointerList<BusInfo>& Buses(ChannelDirection direction) {
    return direction == kOutputDirection ? mOutputBuses : mInputBuses;
  }

  PointerList<BusInfo> mInputBuses;
  PointerList<BusInfo> mOutputBuses;
};

// Appends one configuration per space-separated entry of ioString ("in-out", buses split
// at "."; "*" is a wildcard bus, buses of 0 channels are dropped) and raises the four
// maxima, which start at 0 (a wildcard never raises a channel maximum). Returns the
// number of configurations appended.
int ParseChannelIOString(const char* ioString, PointerList<ChannelIOConfig>& out,
                         int& maxInputChannels, int& maxOutputChannels, int& maxInputBuses,
                         int& maxOutputBuses);

// One input or output channel of the processor.
struct ChannelData {
  static constexpr int kScratchGranularity = 4096;

  bool connected = false;
  // This channel's entry in the processor's channel-pointer array: what the processing sees.
  double** slot = nullptr;
  // The host's 32-bit buffer attached for this block: read for inputs, written for outputs.
  float* hostFloat = nullptr;
  // Block-size long buffer of the channel.
  TypedBuffer<double> scratch{kScratchGranularity};
  TextBuffer label;
};

}  // namespace plugfw
