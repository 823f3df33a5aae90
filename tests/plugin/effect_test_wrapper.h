// Stands in for a plug-in API wrapper under the effect: builds the framework bases as a
// wrapper does, records what it would tell the host, and drives blocks the way a host's
// audio call does (connect, attach, then process or the bypass copy).
#pragma once

#include <utility>
#include <vector>

#include "framework/IPluginAPIBase.h"
#include "framework/IPluginProcessor.h"
#include "framework/PluginConfig.h"

namespace effect_test {

class EffectTestWrapper : public plugfw::IPluginAPIBase, public plugfw::IPluginProcessor {
 public:
  // What the host passes at creation; the wrapper ignores it.
  struct InstanceInfo {};

  static constexpr int kBlockSize = 512;

  EffectTestWrapper(const InstanceInfo& info, const plugfw::PluginConfig& config);

  bool SendMidiMsg(const plugfw::MidiMessage& message) override;
  // Tells the host, then the processor.
  void SetLatency(int samples) override;
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override;

  // ---- The host's side ----
  // Names the host as a wrapper does when it learns the host's name.
  void IdentifyHost(const char* name, int version = 0) { SetHost(name, version); }
  // A host change of a parameter: its normalized value, then the plug-in's reaction.
  void HostParamChange(int paramIdx, double normalizedValue);
  // Processing set-up: sample rate and largest block, then a reset.
  void SetupProcessing(double sampleRate, int maxBlockSize);
  // One host block of double buffers (used in place): nIn inputs and nOut outputs are
  // connected, the others not; the block is processed, or copied while bypassed.
  void RunBlock(double** inputs, int nIn, double** outputs, int nOut, int nFrames,
                bool hostBypass = false);

  // What the host was told, in order.
  std::vector<int> latencyReports;
  std::vector<std::pair<int, double>> paramNotifications;
};

}  // namespace effect_test
