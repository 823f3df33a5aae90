/*
 * Builds one effect instance and connects it to its framework. The factory runs the constructor,
 * which hands MakeConfig's record to the wrapper and then calls Construct to set up parameters,
 * signal chain, default preset and editor callbacks. State saving and loading pass through to
 * chunk functions that work on this object; loading also takes the preset filter and table held in
 * mPresetStore.
 */
#include "plugin/OmbrelV2nogpu.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include "framework/IPluginBase.h"
#include "plugin/state/PresetParamTable.h"

#ifndef OMBREL_SETTINGS_SUBFOLDER
#error "The build names the settings subfolder (OMBREL_SETTINGS_SUBFOLDER)."
#endif

// Static because the wrapper's constructor takes the result before any member of this class
// exists.
plugfw::PluginConfig OmbrelV2nogpu::MakeConfig() {
  plugfw::PluginConfig config;
  config.nParams = kNumParams;
  config.nPresets = 1;
  config.channelIOString = "1-1 2-2";
  config.pluginName = "OmbrelV2nogpu";
  config.productName = "OmbrelV2nogpu";
  config.makerName = "Drovenic";
  config.version = plugfw::MakeVersionWord(2, 3, 9);
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.mpe = false;
  config.doesChunks = true;
  config.plugType = 0;
  config.hasUI = true;
  config.editorWidth = kEditorWidth;
  config.editorHeight = kEditorHeight;
  // The limits run from half to twice the editor size: 420 by 400 gives 210 to 840 wide and 200 to
  // 800 high.
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  config.hostMayResize = false;
  config.bundleId = "";
  return config;
}

const char* OmbrelV2nogpu::SettingsSubfolderName() { return OMBREL_SETTINGS_SUBFOLDER; }

void OmbrelV2nogpu::Construct() {
  SetPlugin(this);
  IMPlugPaths::Init();
  mPresetStore.factoryListOn = true;
  mPresetStore.presetTable = kPluginPresetParamTable;

  if (ReadIniInt("GUI", "HasUI", 1) == 0) mHasUI = false;
  std::srand(static_cast<unsigned>(std::clock()));

  mSampleRate = GetSampleRate();
  mBlockSize = GetBlockSize();
  mAboutRequest = false;
  mUpdateCheckRequest = false;
  mRefreshFlag = false;

  InitParameters();
  InitDsp();
  // Values only: the stored copies and the filters keep the defaults until reactions run.
  LoadDefaultPreset(*this, GetSettingsFolder(), mPresetStore.presetFilterOn, false, nullptr);
  // No reaction has run for the loaded value, so the scale is copied by hand; read before the
  // load, it would be the default.
  mGuiScale = GetParam(kGuiScale)->Value();

  SetMakeGraphicsFunc([this]() { return MakeGraphicsLambda(); });
  SetLayoutFunc([this](plugfw::gfx::IGfx* graphics) { LayoutLambda(graphics); });
}

OmbrelV2nogpu::~OmbrelV2nogpu() {
  mFir.reset();
  mExtraParams.Empty(true);
}

bool OmbrelV2nogpu::SerializeState(plugfw::StateChunk& chunk) const {
  return SerializeChunk(*this, chunk);
}

int OmbrelV2nogpu::UnserializeState(const plugfw::StateChunk& chunk, int startPos) {
  return UnserializeChunk(*this, chunk, startPos, mPresetStore.presetFilterOn,
                          mPresetStore.presetTable);
}

plugfw::StateReading OmbrelV2nogpu::ReadSerializedState(const plugfw::StateChunk& chunk,
                                                        int startPos) const {
  return ReadChunk(*this, chunk, startPos, mPresetStore.presetFilterOn, mPresetStore.presetTable);
}

OmbrelV2nogpu* CreatePluginInstance(const OmbrelV2nogpu::InstanceInfo& info) {
  // Shared by all instances and released only after the constructor has finished, since the return
  // expression is evaluated before the lock goes out of scope.
  static plugfw::Mutex constructionLock;
  plugfw::MutexLock lock(&constructionLock);
  return new (std::nothrow) OmbrelV2nogpu(info);
}
