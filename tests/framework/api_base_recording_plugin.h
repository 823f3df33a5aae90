// A plug-in object without an audio side that records every hook it sees, for the
// tests of the plug-in base and the API base.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/IParam.h"
#include "framework/IPluginAPIBase.h"
#include "framework/PluginConfig.h"

namespace plugfw_test {

// A configuration with the given counts and the effect's identity and editor limits.
inline plugfw::PluginConfig RecordingConfig(int nParams, int nPresets) {
  plugfw::PluginConfig config;
  config.nParams = nParams;
  config.nPresets = nPresets;
  config.channelIOString = "1-1 2-2";
  config.pluginName = "Recorder";
  config.productName = "Recorder Product";
  config.makerName = "Maker";
  config.version = 0x00020309;
  // The first character lands in the highest byte: Q, x, 7, 2 are 0x51, 0x78, 0x37, 0x32, which
  // gives 0x51783732. The construction test compares against that literal, so a change here must
  // be made there too.
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.doesChunks = true;
  config.hasUI = true;
  config.editorWidth = 420;
  config.editorHeight = 400;
  // The limits are half and double the editor's 420 by 400, already in ascending order.
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  config.bundleId = "com.example.recorder";
  return config;
}

// Each hook appends one text line to events, so comparing a single vector checks which hooks ran,
// with what arguments and in what order. Tests steer the answers through the public fields
// messageResult, takesNoHostChange and resizeResult, which are set before the call under test.
class RecordingPlugin : public plugfw::IPluginAPIBase {
 public:
  using plugfw::IPluginAPIBase::OnParamChange;

  explicit RecordingPlugin(const plugfw::PluginConfig& config,
                           plugfw::PluginApiKind api = plugfw::kApiVST3)
      : IPluginAPIBase(config, api) {}

  // Every parameter i as a double over -100..100 with step 0.001.
  void DeclareDoubleParams() {
    for (int i = 0; i < NParams(); ++i) {
      const std::string name = "Param " + std::to_string(i);
      GetParam(i)->InitDouble(name.c_str(), 0.0, -100.0, 100.0, 0.001);
    }
  }

  // Sets the parameters from index 0 on. There must be no more values than parameters, since the
  // index is not checked here; parameters beyond the list keep what they had.
  void SetValues(const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) GetParam(static_cast<int>(i))->Set(values[i]);
  }
  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->Value());
    return values;
  }

  // One switch serves all parameters; the index is ignored.
  bool TakesHostParamChange(int) const override { return !takesNoHostChange; }

  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override {
    Record("change", paramIdx, source, sampleOffset);
  }
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override {
    Record("editor", paramIdx, source);
  }
  // Records the arguments and then still runs the base implementation, so whatever the base does
  // with a pushed value also happens under test.
  void PushParamValueToEditor(int paramIdx, double value, bool normalized) override {
    pushed.push_back({paramIdx, value, normalized});
    IPluginAPIBase::PushParamValueToEditor(paramIdx, value, normalized);
  }
  void OnMidiInEditor(const plugfw::MidiMessage& message) override {
    Record("midi", message.status, message.data1, message.data2);
  }
  void OnSysexInEditor(const plugfw::SysexMessage& message) override {
    // Only the first data byte is kept, or -1 when there is no data. A block at offset 3 with two
    // bytes starting 0xF0 becomes "sysex 3,2,240".
    Record("sysex", message.offset, message.size, message.data ? message.data[0] : -1);
  }
  // The size is recorded but the bytes are not looked at, so a null pointer is acceptable here.
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void*) override {
    Record("message", msgTag, ctrlTag, dataSize);
    return messageResult;
  }
  void OnStateRestored() override { Record("restored"); }
  void NotifyHostPresetChanged() override { Record("preset-changed"); }
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override {
    // Goes through RecordValue because Record casts to int, which would turn 0.5 into 0.
    RecordValue("host-value", paramIdx, normalizedValue);
  }
  void BeginHostParamGesture(int paramIdx) override { Record("begin", paramIdx); }
  void EndHostParamGesture(int paramIdx) override { Record("end", paramIdx); }
  bool ResizeHostView(int width, int height) override {
    Record("resize", width, height);
    return resizeResult;
  }
  void HostSpecificSetup() override { Record("host-setup"); }
  void OnHostIdentified() override { Record("host-identified"); }
  void OnIdle() override {
    // Counted before the callback, so the callback sees a count that includes the current tick.
    // The check is needed because calling an empty std::function throws.
    ++idleCalls;
    if (onIdle) onIdle();
  }

  // The audio-side ends of the queues, as a wrapper uses them.
  plugfw::RingQueue<plugfw::MidiMessage>& MidiFromEditorQueue() { return MidiFromEditor(); }
  plugfw::RingQueue<plugfw::MidiMessage>& MidiToEditorQueue() { return MidiToEditor(); }
  plugfw::RingQueue<plugfw::SysexBlock>& SysexFromEditorQueue() { return SysexFromEditor(); }
  plugfw::RingQueue<plugfw::SysexBlock>& SysexToEditorQueue() { return SysexToEditor(); }

  // The flag tells how to read the value: on the 0..1 scale when normalized is true, in the
  // parameter's own units when it is false.
  struct Pushed {
    int paramIdx;
    double value;
    bool normalized;
  };

  // Grows until a test clears it; a test that checks several steps on one plug-in clears it
  // between them.
  std::vector<std::string> events;
  std::vector<Pushed> pushed;
  int idleCalls = 0;
  std::function<void()> onIdle;
  bool messageResult = false;
  // Every host change is refused.
  bool takesNoHostChange = false;
  bool resizeResult = false;

 private:
  // A separate overload for events without values: with an empty pack, the template below would
  // declare an array of no elements, which C++ does not allow.
  void Record(const char* what) { events.emplace_back(what); }
  template <typename... Ints>
  void Record(const char* what, Ints... values) {
    std::string event = what;
    // The cast gives enums and byte-sized fields one form, so a status byte of 0x90 is written as
    // the number 144 and not as a character.
    const int list[] = {static_cast<int>(values)...};
    // A space precedes the first value and commas the others, as in "midi 144,60,100". Expected
    // strings in the tests must match this spelling exactly.
    for (size_t i = 0; i < sizeof...(Ints); ++i) event += (i == 0 ? " " : ",") + std::to_string(list[i]);
    events.push_back(event);
  }
  void RecordValue(const char* what, int paramIdx, double value) {
    char text[64];
    // The %g format keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and 1.0
    // gives "1". Values that differ only beyond that look the same in events.
    std::snprintf(text, sizeof(text), "%s %d,%g", what, paramIdx, value);
    events.emplace_back(text);
  }
};

}  // namespace plugfw_test
