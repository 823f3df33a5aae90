/*
 * Builds a plug-in with fixed settings for tests and records what the framework asks of it.
 * TestWrapper stands in for the host side: its overrides count each call in hostCalls, and a few
 * also pass the change on or report success. TestPlugin sits on top, sets up the parameters and
 * logs parameter changes as text in events, in the order they arrive.
 */
#include "test_plugin.h"

namespace plugfw_test {

plugfw::PluginConfig TestPluginConfig() {
  plugfw::PluginConfig config;
  // The constructor of TestPlugin sets up indices 0 to 14, so this count must cover them.
  config.nParams = TestPlugin::kNumParams;
  config.nPresets = 1;
  config.channelIOString = "1-1 2-2";
  config.pluginName = "TestPlugin";
  config.productName = "TestPlugin Product";
  config.makerName = "TestMaker";
  config.version = 0x00020309;
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.latency = 0;
  config.doesChunks = true;
  config.plugType = 0;
  config.hasUI = true;
  config.editorWidth = 420;
  config.editorHeight = 400;
  // The limits are half and double the editor's size: 210 and 840 around 420, and 200 and 800
  // around 400.
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  config.hostMayResize = false;
  config.bundleId = "com.example.testplugin";
  return config;
}

TestWrapper::TestWrapper(const plugfw::PluginConfig& config)
    : IPluginAPIBase(config, plugfw::kApiVST3), IPluginProcessor(config) {
  CreateLatencyDelayLine(config.latency);
  SetBlockSize(kBlockSize);
  CreateTimer();
}

bool TestWrapper::SendMidiMsg(const plugfw::MidiMessage&) {
  ++hostCalls.midiOut;
  return true;
}

void TestWrapper::SetLatency(int samples) {
  ++hostCalls.latencyChanges;
  // Passed on to the base after counting, so the processor's latency really changes.
  IPluginProcessor::SetLatency(samples);
}

void TestWrapper::NotifyHostParamValue(int, double) { ++hostCalls.paramValues; }

void TestWrapper::BeginHostParamGesture(int) { ++hostCalls.gestureBegins; }

void TestWrapper::EndHostParamGesture(int) { ++hostCalls.gestureEnds; }

void TestWrapper::NotifyHostAllParams() { ++hostCalls.allParams; }

void TestWrapper::NotifyHostPresetChanged() { ++hostCalls.presetChanges; }

void TestWrapper::NotifyHostParamInfoChanged() { ++hostCalls.paramInfoChanges; }

bool TestWrapper::ResizeHostView(int width, int height) {
  ++hostCalls.viewResizes;
  // The new size is stored before success is reported, so the caller finds it already in effect.
  SetEditorSize(width, height);
  return true;
}

TestPlugin::TestPlugin() : TestWrapper(TestPluginConfig()) {
  // The base constructor has run by now, so the parameters exist and can be set up by index.
  GetParam(0)->InitDouble("Scale", 1.0, 0.5, 3.0, 0.01);
  GetParam(1)->InitEnum("Mode", 0, 3, "", 0, "", "A", "B", "C");
  // The default is an index into the labels, so 2 selects "Medium".
  GetParam(2)->InitEnum("Quality", 2, 5, "", 0, "", "Low", "Eco", "Medium", "High", "Max");
  GetParam(3)->InitGain("Tilt", 0.0, -6.0, 6.0, 0.01);
  GetParam(4)->InitFrequency("Centre", 1000.0, 20.0, 20000.0, 1.0);
  // Five values without labels.
  GetParam(5)->InitEnum("Channels", 0, 5);
  GetParam(6)->InitEnum("Monitor", 0, 5);
  GetParam(7)->InitBool("Unit Gain", true);
  GetParam(8)->InitBool("Limit", false);
  GetParam(9)->InitPercentage("Mix", 100.0, 0.0, 100.0);
  GetParam(10)->InitGain("Output", 0.0, -24.0, 24.0, 0.01);
  GetParam(11)->InitBool("Clip Protect", true);
  GetParam(12)->InitBool("Tooltips", true);
  GetParam(13)->InitDouble("Amount", 0.5, 0.0, 1.0, 0.001);
  GetParam(14)->InitInt("Steps", 3, 0, 10);
}

void TestPlugin::OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int) {
  // The source is logged as its number, so an entry has the form "change 3,1".
  events.push_back("change " + std::to_string(paramIdx) + "," + std::to_string(source));
}

void TestPlugin::OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) {
  events.push_back("editor " + std::to_string(paramIdx) + "," + std::to_string(source));
}

void TestPlugin::OnIdle() {
  ++idleCalls;
  // The callback is optional, and it runs after the count, so it sees the current call included.
  if (onIdle) onIdle();
}

// Values come in index order, so position i belongs to parameter i.
std::vector<double> TestPlugin::Values() const {
  std::vector<double> values;
  for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->Value());
  return values;
}

}  // namespace plugfw_test
