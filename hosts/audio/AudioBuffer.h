// Audio in memory: one vector of double samples per channel, all of the same length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vst3host {

struct AudioBuffer {
  double sampleRate = 0.0;
  std::vector<std::vector<double>> channels;

  AudioBuffer() = default;
  AudioBuffer(int channelCount, int64_t frames, double rate)
      : sampleRate(rate),
        channels(static_cast<size_t>(channelCount), std::vector<double>(static_cast<size_t>(frames))) {}

  int ChannelCount() const { return static_cast<int>(channels.size()); }
  int64_t Frames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};

}  // namespace vst3host
