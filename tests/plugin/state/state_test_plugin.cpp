/*
 * Builds a plug-in with the effect's parameters and routes its state calls to the shared chunk
 * functions, while counting the notifications it receives. Construction runs in a fixed order:
 * base setup, store options, parameters, the optional default preset, and last the clearing of the
 * counters. Saving, loading and comparing then work on the live parameters, with the filter switch
 * and table held in the store. Tests judge a load by the counters and by the values read before
 * and after it.
 */
#include "state_test_plugin.h"

#include "framework/IParam.h"

namespace state_test {

namespace {

// An off/on switch is a two-value enum here, so its default is given as 0 or 1 and its value reads
// back as 0.0 or 1.0.
void InitOffOn(plugfw::IParam* param, const char* name, int defaultValue, int flags,
               const char* group) {
  param->InitEnum(name, defaultValue, 2, "", flags, group);
  param->SetDisplayText(0, "Off");
  param->SetDisplayText(1, "On");
}

// The channel and monitor parameters share this list, and the index is the value held: 4 shows as
// "Side". Reordering the texts would change what a saved number means.
void InitChannelModes(plugfw::IParam* param, const char* name) {
  param->InitEnum(name, 0, 5, "", 0, "Processing");
  const char* texts[] = {"Stereo", "Left", "Right", "Mid", "Side"};
  for (int i = 0; i < 5; ++i) param->SetDisplayText(i, texts[i]);
}

}  // namespace

plugfw::PluginConfig EffectConfig() {
  plugfw::PluginConfig config;
  config.nParams = kNumParams;
  config.nPresets = 1;
  config.channelIOString = "1-1 2-2";
  // The handwritten XML in the fuzz seeds repeats this name and the maker name, and
  // TempDataHome::DataFolder uses it as a folder name, so a change here must be made there too.
  config.pluginName = "OmbrelV2nogpu";
  config.productName = "OmbrelV2nogpu";
  config.makerName = "Drovenic";
  config.version = plugfw::MakeVersionWord(2, 3, 9);
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.doesChunks = true;
  config.hasUI = true;
  config.editorWidth = 420;
  config.editorHeight = 400;
  // The limits are half and twice the editor size: 210 and 840 around 420, 200 and 800 around 400.
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  return config;
}

StateTestPlugin::StateTestPlugin(const ConstructionOptions& options)
    : IPluginAPIBase(EffectConfig(), options.api) {
  SetPlugin(this);
  Init();
  // The store is set up before InitParameters, which hands it to MakeInitPreset.
  store.factoryListOn = true;
  store.presetTable = kPluginPresetParamTable;
  // A value of 0 clears mHasUI; any other leaves it as the base set it.
  if (ReadIniInt("GUI", "HasUI", 1) == 0) mHasUI = false;
  InitParameters();
  // Runs after the parameters have their ranges, so that a loaded preset replaces the defaults
  // instead of being overwritten by them.
  if (options.loadDefaultPreset)
    LoadDefaultPreset(*this, GetSettingsFolder(), false, false, nullptr);
  // Drops whatever construction counted, so a test starts from zero.
  ResetCounters();
}

// Each parameter is addressed by its id, so the order of these calls may differ from ParamIds.
void StateTestPlugin::InitParameters() {
  const plugfw::IParam::ShapeLinear linear;
  GetParam(kGuiScale)->InitDouble("GUI Scale", 1.0, 0.5, 3.0, 0.01, "", 1, "GUI", linear);
  InitOffOn(GetParam(kTooltips), "Toggle Tooltips", 1, 1, "GUI");
  InitOffOn(GetParam(kUpdateCheck), "Online Update Check", 1, 1, "GUI");
  InitOffOn(GetParam(kBypass), "ByPass", 0, 0, "Processing");
  plugfw::IParam* quality = GetParam(kQuality);
  quality->InitEnum("Quality", 0, 5, "", 1, "Processing");
  const char* qualities[] = {"Low", "Eco", "Medium", "High", "Max"};
  for (int i = 0; i < 5; ++i) quality->SetDisplayText(i, qualities[i]);
  InitOffOn(GetParam(kLimitSpectrum), "Limit Spectrum", 0, 0, "Processing");
  InitOffOn(GetParam(kUnitGain), "Unit Gain", 0, 0, "Processing");
  InitOffOn(GetParam(kClipProtection), "Clip Protection", 1, 0, "Processing");
  InitChannelModes(GetParam(kChannelMode), "Channel Mode");
  InitChannelModes(GetParam(kMonitorMode), "Monitor Mode");
  GetParam(kCenterFrequency)
      ->InitDouble("Center Frequency", 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, "Processing",
                   plugfw::IParam::ShapePowCurve(4.0));
  GetParam(kSlope)->InitDouble("Slope", 50.0, 0.0, 100.0, 1.0, "%", 0, "Processing", linear);
  GetParam(kMix)->InitDouble("Mix", 100.0, 0.0, 100.0, 1.0, "%", 0, "Processing", linear);
  GetParam(kGain)->InitDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB", 0, "Processing", linear);
  plugfw::IParam* mode = GetParam(kFilterMode);
  mode->InitEnum("Filter Mode", 0, 3, "", 0, "Processing");
  mode->SetDisplayText(0, "LP");
  mode->SetDisplayText(1, "NP");
  mode->SetDisplayText(2, "ZD");
  // Comes last, when every parameter has its range, default and texts.
  MakeInitPreset(*this, store);
}

bool StateTestPlugin::SerializeState(plugfw::StateChunk& chunk) const {
  return SerializeChunk(*this, chunk);
}

int StateTestPlugin::UnserializeState(const plugfw::StateChunk& chunk, int startPos) {
  return UnserializeChunk(*this, chunk, startPos, store.presetFilterOn, store.presetTable);
}

// Passes the same filter and table as UnserializeState, so a comparison and a load judge a block
// by the same settings.
plugfw::StateReading StateTestPlugin::ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const {
  return ReadChunk(*this, chunk, startPos, store.presetFilterOn, store.presetTable);
}

// Keeps one source per counted call, in call order. The fuzz check takes a count above zero as the
// sign of an accepted block.
void StateTestPlugin::OnParamChange(int, plugfw::ParamChangeSource source, int) {
  ++paramChanges;
  changeSources.push_back(source);
}

void StateTestPlugin::OnStateRestored() {
  ++stateRestores;
  IPluginAPIBase::OnStateRestored();
}

// Counts without calling the base, unlike OnStateRestored above, which passes the call on.
void StateTestPlugin::NotifyHostAllParams() { ++hostAllParams; }

void StateTestPlugin::NotifyHostPresetChanged() { ++hostPresetChanges; }

std::vector<double> StateTestPlugin::Values() const {
  std::vector<double> values;
  for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->Value());
  return values;
}

// A short list leaves the remaining parameters as they are, and surplus values are ignored.
void StateTestPlugin::SetValues(const std::vector<double>& values) {
  for (int i = 0; i < NParams() && i < static_cast<int>(values.size()); ++i) {
    GetParam(i)->Set(values[i]);
  }
}

void StateTestPlugin::ResetCounters() {
  paramChanges = 0;
  changeSources.clear();
  stateRestores = 0;
  hostAllParams = 0;
  hostPresetChanges = 0;
}

}  // namespace state_test
