/*
 * Builds the plug-in that the wrapper tests drive and keeps a record of what the wrapper does to
 * it. The constructor turns a test's options into the wrapper's config, defines the parameters,
 * reserves room in the record vectors and sizes the delay lines. After that ProcessBlock scales
 * and delays the audio, while the notification overrides count calls or append to the vectors that
 * tests read afterwards. State saving and loading is handed to IExtSerializer, with this object as
 * the source or destination.
 */
#include "vst3_test_plugin.h"

#include "framework/PluginConfig.h"
#include "plugin/state/IExtSerializer.h"

namespace vst3_test {

namespace {

// The version and both four-character codes repeat those in GetVST3ClassDescription of the test
// module, so a change here needs the same change there.
plugfw::PluginConfig MakeConfig(const PluginOptions& options) {
  plugfw::PluginConfig config;
  config.nParams = Vst3TestPlugin::kNumParams;
  config.nPresets = 1;
  config.channelIOString = options.ioString;
  config.pluginName = "OmbrelV2nogpu";
  config.productName = "OmbrelV2nogpu";
  config.makerName = "Drovenic";
  config.version = plugfw::MakeVersionWord(2, 3, 9);
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.latency = options.latency;
  config.midiIn = options.midiIn;
  config.midiOut = options.midiOut;
  config.doesChunks = true;
  config.plugType = options.plugType;
  config.hasUI = options.hasUI;
  config.hostMayResize = options.hostMayResize;
  // The view tests have these sizes written into their expectations: 420 by 400 at creation, with
  // limits of half and twice that in each direction.
  config.editorWidth = 420;
  config.editorHeight = 400;
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  return config;
}

// Entries reserved in each record vector. The recorders that check capacity drop further entries
// once it is reached.
constexpr int kReserved = 4096;

}  // namespace

void Vst3TestPlugin::OnIdle() {
  if (std::this_thread::get_id() == mHomeThread) ++idleCallsOnHomeThread;
}

// The order matters: parameters are addressed by index, and ProcessBlock reads the one at kLevel
// (0) as its factor.
Vst3TestPlugin::Vst3TestPlugin(const PluginOptions& options)
    : plugfw::IPluginVST3(MakeConfig(options)) {
  using plugfw::IParam;
  GetParam(0)->InitDouble("Level", 0.5, 0.0, 2.0, 0.01, "x");
  GetParam(1)->InitEnum("Mode", 0, 5, "", 0, "Main", "A", "B", "C", "D", "E");
  GetParam(2)->InitBool("Switch", true, "", 0, "Main");
  GetParam(3)->InitFrequency("Freq", 1000.0, 20.0, 20000.0, 1.0, 0, "Filter");
  GetParam(4)->InitInt("Steps", 2, 0, 10, "", plugfw::kFlagStepped, "Filter");
  GetParam(5)->InitDouble("Hidden", 0.0, 0.0, 1.0, 0.01, "", plugfw::kFlagCannotAutomate);
  // The escaped bytes are the UTF-8 form of the micro sign, which gives one parameter a name
  // outside ASCII.
  GetParam(6)->InitDouble("Gain \xC2\xB5", 0.0, -12.0, 12.0, 0.5, "dB", plugfw::kFlagStepped);
  // Yields P7 to P14; odd indexes join the group "Extra" and even ones get an empty group name.
  for (int i = 7; i < kNumParams; ++i) {
    const std::string name = "P" + std::to_string(i);
    GetParam(i)->InitDouble(name.c_str(), 0.25, 0.0, 1.0, 0.001, "", 0, i % 2 ? "Extra" : "");
  }
  changes.reserve(kReserved);
  editorChanges.reserve(kReserved);
  midiIn.reserve(kReserved);
  sysexSizes.reserve(kReserved);
  editorMidi.reserve(kReserved);
  if (options.editor) InstallTestEditor(*this, options.editorModule, editorLog);
  // A negative latency counts as none, since the cast to size_t would otherwise make it a huge
  // length.
  const size_t delay = static_cast<size_t>(options.latency > 0 ? options.latency : 0);
  mDelay.assign(2, std::vector<double>(delay, 0.0));
}

// Each channel has a ring buffer as long as the latency, and all of them share one position. With
// latency 3 and Level 0.5, an input of 1.0 at frame 0 is stored in slot 0; the position runs 1, 2,
// 0, so frame 3 puts out 0.5. Level is read once, so the gain is constant within a call.
void Vst3TestPlugin::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  const double level = GetParam(kLevel)->Value();
  const int nIn = NChannels(plugfw::kInputDirection);
  const int nOut = NChannels(plugfw::kOutputDirection);
  const int length = mDelay.empty() ? 0 : static_cast<int>(mDelay[0].size());
  for (int i = 0; i < nFrames; ++i) {
    for (int c = 0; c < nOut; ++c) {
      // An output without a matching input is fed silence, so no missing input pointer is read.
      const double x = c < nIn ? inputs[c][i] : 0.0;
      double delayed = x;
      if (length > 0 && c < static_cast<int>(mDelay.size())) {
        // The old sample has to be read before the new one replaces it, because the slot about to
        // be overwritten holds the input from exactly one latency ago.
        delayed = mDelay[c][static_cast<size_t>(mDelayPosition)];
        mDelay[c][static_cast<size_t>(mDelayPosition)] = x;
      }
      outputs[c][i] = level * delayed;
    }
    // Advances after the channel loop, because all channels of a frame use the same slot.
    if (length > 0) mDelayPosition = (mDelayPosition + 1) % length;
  }
  ++processedBlocks;
  if (nFrames > longestBlock) longestBlock = nFrames;
}

void Vst3TestPlugin::OnReset() { ++resets; }

void Vst3TestPlugin::OnActivate(bool active) {
  if (active) ++activations;
}

void Vst3TestPlugin::OnParamChange(int paramIdx, plugfw::ParamChangeSource source,
                                   int sampleOffset) {
  if (changes.size() < changes.capacity()) changes.push_back({paramIdx, source, sampleOffset});
}

void Vst3TestPlugin::OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) {
  if (editorChanges.size() < editorChanges.capacity()) {
    // This notification carries no sample offset, so -1 marks the entry.
    editorChanges.push_back({paramIdx, source, -1});
  }
}

void Vst3TestPlugin::OnStateRestored() { ++stateRestores; }

void Vst3TestPlugin::ProcessMidiMsg(const plugfw::MidiMessage& message) {
  // Echoed messages do not appear in midiIn, so a test sees a message either at the output or in
  // the record.
  if (echoMidi) {
    SendMidiMsg(message);
  } else if (midiIn.size() < midiIn.capacity()) {
    midiIn.push_back(message);
  }
}

void Vst3TestPlugin::ProcessSysEx(const plugfw::SysexMessage& message) {
  if (sysexSizes.size() < sysexSizes.capacity()) sysexSizes.push_back(message.size);
}

bool Vst3TestPlugin::SerializeState(plugfw::StateChunk& chunk) const {
  return IExtSerializer::SerializeChunk(*this, chunk);
}

int Vst3TestPlugin::UnserializeState(const plugfw::StateChunk& chunk, int startPos) {
  return IExtSerializer::UnserializeChunk(*this, chunk, startPos, false, nullptr);
}

plugfw::StateReading Vst3TestPlugin::ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const {
  return IExtSerializer::ReadChunk(*this, chunk, startPos, false, nullptr);
}

void Vst3TestPlugin::OnHostIdentified() { ++hostIdentifiedCalls; }

std::vector<double> ParamValues(const plugfw::IPluginBase& plugin) {
  std::vector<double> values;
  for (int i = 0; i < plugin.NParams(); ++i) values.push_back(plugin.GetParam(i)->Value());
  return values;
}

void Vst3TestPlugin::OnMidiInEditor(const plugfw::MidiMessage& message) {
  // There is no capacity check as in midiIn: this runs in the editor's idle work, where the vector
  // may grow.
  editorMidi.push_back(message);
}

}  // namespace vst3_test
