// A processor to test the base with: it records the MIDI it sends and its ProcessBlock
// calls, and can apply a gain instead of the base's copy.
#pragma once

#include <set>
#include <vector>

#include "framework/IPluginProcessor.h"
#include "framework/PluginConfig.h"

namespace plugfw_test {

inline plugfw::PluginConfig ProcessorConfig(const char* ioString, int latency = 0) {
  plugfw::PluginConfig config;
  config.channelIOString = ioString;
  config.latency = latency;
  return config;
}

class TestProcessor : public plugfw::IPluginProcessor {
 public:
  explicit TestProcessor(const char* ioString, int latency = 0)
      : IPluginProcessor(ProcessorConfig(ioString, latency)) {}
  explicit TestProcessor(const plugfw::PluginConfig& config) : IPluginProcessor(config) {}

  bool SendMidiMsg(const plugfw::MidiMessage& msg) override {
    sent.push_back(msg);
    return refusedOffsets.count(msg.offset) == 0;
  }

  // With useGain, output j = gain * input j, or gain * the last input for outputs beyond
  // the inputs (0 without inputs); otherwise the base's copy runs.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    calls.push_back({nFrames, inputs ? inputs[0] : nullptr, outputs ? outputs[0] : nullptr});
    if (!useGain) {
      IPluginProcessor::ProcessBlock(inputs, outputs, nFrames);
      return;
    }
    const int nIn = NChannels(plugfw::kInputDirection);
    for (int j = 0; j < NChannels(plugfw::kOutputDirection); ++j) {
      const int source = j < nIn ? j : nIn - 1;
      for (int i = 0; i < nFrames; ++i) {
        outputs[j][i] = source >= 0 ? gain * inputs[source][i] : 0.0;
      }
    }
  }

  struct Call {
    int nFrames;
    const double* firstInput;
    const double* firstOutput;
  };

  std::vector<plugfw::MidiMessage> sent;
  std::set<int> refusedOffsets;
  std::vector<Call> calls;
  bool useGain = false;
  double gain = 1.0;
};

// Float test signal: a ramp that never repeats within a test and converts exactly.
inline std::vector<float> Ramp(int count, float start = 1.0f, float step = 0.25f) {
  std::vector<float> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    samples[static_cast<size_t>(i)] = start + step * static_cast<float>(i);
  }
  return samples;
}

}  // namespace plugfw_test
