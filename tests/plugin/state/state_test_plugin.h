// A small plug-in built the way the effect is: the framework's API base, the folder,
// preset, parameter-document and state-block bases, the effect's 15 parameters and its
// construction steps, with the host calls counted.
#pragma once

#include <string>
#include <vector>

#include "framework/IPluginAPIBase.h"
#include "framework/PluginConfig.h"
#include "plugin/state/IExtSerializer.h"
#include "plugin/state/IMPlugPaths.h"
#include "plugin/state/IXMLParameters.h"
#include "plugin/state/IXMLPreset.h"
#include "plugin/state/PresetRecords.h"

namespace state_test {

enum ParamIds {
  kGuiScale = 0,
  kBypass,
  kTooltips,
  kQuality,
  kSlope,
  kCenterFrequency,
  kClipProtection,
  kUnitGain,
  kLimitSpectrum,
  kChannelMode,
  kMonitorMode,
  kMix,
  kGain,
  kFilterMode,
  kUpdateCheck,
  kNumParams
};

// The effect's construction record.
plugfw::PluginConfig EffectConfig();

struct ConstructionOptions {
  plugfw::PluginApiKind api = plugfw::kApiVST3;
  // Load "default.tps" from the settings folder as the last step.
  bool loadDefaultPreset = true;
};

class StateTestPlugin : public plugfw::IPluginAPIBase,
                        public IMPlugPaths,
                        public IXMLPreset,
                        public IXMLParameters,
                        public IExtSerializer {
 public:
  using plugfw::IPluginAPIBase::OnParamChange;

  explicit StateTestPlugin(const ConstructionOptions& options = ConstructionOptions());

  bool SerializeState(plugfw::StateChunk& chunk) const override;
  int UnserializeState(const plugfw::StateChunk& chunk, int startPos) override;
  plugfw::StateReading ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const override;
  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override;
  void OnStateRestored() override;
  void NotifyHostAllParams() override;
  void NotifyHostPresetChanged() override;

  std::vector<double> Values() const;
  // Sets every parameter (unconstrained values are clamped and stepped by the parameter).
  void SetValues(const std::vector<double>& values);

  // The file options the effect leaves off.
  void SetNameOverride(const char* name) { mPluginNameOverride.Set(name); }
  void SetVersionOverride(const char* version) { mVersionOverride.Set(version); }
  void SetPresetTable(const PresetParamEntry* table, bool on) {
    mPresetTable = table;
    mPresetTableOn = on;
  }
  void SetAlternativeNames(const char* const* names, bool on) {
    mAlternativeNames = names;
    mAlternativeNamesOn = on;
  }
  void ResetCounters();

  PresetStore store;
  int paramChanges = 0;
  std::vector<plugfw::ParamChangeSource> changeSources;
  int stateRestores = 0;
  int hostAllParams = 0;
  int hostPresetChanges = 0;

 private:
  void InitParameters();
};

}  // namespace state_test
