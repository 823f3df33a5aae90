// A small plug-in on the VST3 wrapper, built the way the effect is: 15 parameters in
// groups, the "1-1 2-2" channel layouts and the RIFF-wrapped state chunk. Its block scales
// the input by "Level" and delays it by the configured latency, so bypass alignment and
// parameter timing can be measured on audio.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/VST3/IPluginVST3.h"
#include "vst3_test_editor.h"

namespace vst3_test {

struct PluginOptions {
  int latency = 0;
  bool midiIn = false;
  bool midiOut = false;
  int plugType = 0;
  const char* ioString = "1-1 2-2";
  // The small test editor (vst3_test_editor.h), with the resources of the module.
  bool editor = false;
  bool hasUI = true;
  bool hostMayResize = false;
  void* editorModule = nullptr;
};

struct ParamChange {
  int paramIdx;
  int source;
  int sampleOffset;
};

class Vst3TestPlugin : public plugfw::IPluginVST3 {
 public:
  static constexpr int kNumParams = 15;
  static constexpr int kLevel = 0;  // linear factor 0..2, default 0.5
  static constexpr int kMaxLatency = 8192;
  // Reported whatever the block does, so the bypassed answer (0) can be told apart.
  static constexpr double kGainReductionDb = 3.0;

  explicit Vst3TestPlugin(const PluginOptions& options = PluginOptions());

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;
  void OnActivate(bool active) override;
  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override;
  using plugfw::IPluginVST3::OnParamChange;
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override;
  void OnStateRestored() override;
  void ProcessMidiMsg(const plugfw::MidiMessage& message) override;
  void ProcessSysEx(const plugfw::SysexMessage& message) override;
  bool SerializeState(plugfw::StateChunk& chunk) const override;
  int UnserializeState(const plugfw::StateChunk& chunk, int startPos) override;
  plugfw::StateReading ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const override;
  void OnHostIdentified() override;
  double GetGainReductionDb() override { return kGainReductionDb; }
  void OnMidiInEditor(const plugfw::MidiMessage& message) override;
  void OnIdle() override;

  // Recorded without allocating on the audio thread (room reserved up front).
  std::vector<ParamChange> changes;
  std::vector<ParamChange> editorChanges;
  std::vector<plugfw::MidiMessage> midiIn;
  std::vector<int> sysexSizes;
  // Messages that reached the editor side (idle work), in order.
  std::vector<plugfw::MidiMessage> editorMidi;
  int resets = 0;
  int activations = 0;
  int stateRestores = 0;
  int hostIdentifiedCalls = 0;
  int processedBlocks = 0;
  int longestBlock = 0;
  // Idle work run on the thread that made the object (the host's UI thread).
  std::atomic<int> idleCallsOnHomeThread{0};
  TestEditorLog editorLog;
  // Messages ProcessMidiMsg passes on to the output instead of recording.
  bool echoMidi = false;

 private:
  const std::thread::id mHomeThread = std::this_thread::get_id();
  std::vector<std::vector<double>> mDelay;
  int mDelayPosition = 0;
};

// Values of every parameter, in index order.
std::vector<double> ParamValues(const plugfw::IPluginBase& plugin);

}  // namespace vst3_test
