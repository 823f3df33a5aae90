// A small plug-in built on the framework bases the way the effect is: a stand-in wrapper
// over the API base and the processor base, and a plug-in class on top with the
// effect's configuration and 15 parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/IPluginAPIBase.h"
#include "framework/IPluginProcessor.h"
#include "framework/PluginConfig.h"

namespace plugfw_test {

// The effect's construction record: 15 parameters, 1 preset, "1-1 2-2", version 2.3.9,
// codes 'QxDn' and 'Qx72', editor 420 x 400 within 210 x 200 to 840 x 800.
plugfw::PluginConfig TestPluginConfig();

// What the stand-in wrapper was asked to tell the host.
struct HostCalls {
  int paramValues = 0;
  int gestureBegins = 0;
  int gestureEnds = 0;
  int allParams = 0;
  int presetChanges = 0;
  int paramInfoChanges = 0;
  int viewResizes = 0;
  int latencyChanges = 0;
  int midiOut = 0;
};

// Stands in for a plug-in API wrapper: builds the bases, then the delay line, the block
// size and the idle timer, and counts what it would send to the host.
class TestWrapper : public plugfw::IPluginAPIBase, public plugfw::IPluginProcessor {
 public:
  static constexpr int kBlockSize = 512;

  explicit TestWrapper(const plugfw::PluginConfig& config);

  bool SendMidiMsg(const plugfw::MidiMessage& message) override;
  void SetLatency(int samples) override;
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override;
  void BeginHostParamGesture(int paramIdx) override;
  void EndHostParamGesture(int paramIdx) override;
  void NotifyHostAllParams() override;
  void NotifyHostPresetChanged() override;
  void NotifyHostParamInfoChanged() override;
  bool ResizeHostView(int width, int height) override;

  HostCalls hostCalls;
};

class TestPlugin : public TestWrapper {
 public:
  using TestWrapper::OnParamChange;

  static constexpr int kNumParams = 15;

  TestPlugin();

  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override;
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override;
  void OnIdle() override;

  std::vector<double> Values() const;

  // "change <index>,<source>" and "editor <index>,<source>" in call order.
  std::vector<std::string> events;
  int idleCalls = 0;
  std::function<void()> onIdle;
};

}  // namespace plugfw_test
