// The tilt-equaliser effect: one object per effect instance, built on the plug-in API
// wrapper of the deliverable it is compiled into. The build names the wrapper with
// OMBREL_WRAPPER_HEADER and OMBREL_WRAPPER_CLASS. A wrapper with a nested InstanceInfo
// type is constructed from (const InstanceInfo&, const plugfw::PluginConfig&), any other
// from the PluginConfig alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

#include OMBREL_WRAPPER_HEADER

#include "framework/IParam.h"
#include "framework/Mutex.h"
#include "framework/PluginConfig.h"
#include "framework/PointerList.h"
#include "framework/TextBuffer.h"
#include "plugin/state/IExtSerializer.h"
#include "plugin/state/IMPlugPaths.h"
#include "plugin/state/IXMLParameters.h"
#include "plugin/state/IXMLPreset.h"
#include "plugin/filters/MultiModeFilter.h"
#include "plugin/state/PresetRecords.h"
#include "plugin/filters/TiltFirFilter.h"

namespace plugfw {
namespace gfx {
class IGfx;
}  // namespace gfx
}  // namespace plugfw

// The record a wrapper takes at creation: its own InstanceInfo, or an empty one.
template <typename Wrapper, typename = void>
struct WrapperInstanceInfo {
  struct type {};
  static constexpr bool kTakenByWrapper = false;
};
template <typename Wrapper>
struct WrapperInstanceInfo<Wrapper, std::void_t<typename Wrapper::InstanceInfo>> {
  using type = typename Wrapper::InstanceInfo;
  static constexpr bool kTakenByWrapper = true;
};

// The plug-in delay the effect wants the host to know, in samples.
class IExtPDCHandler {
 public:
  int GetWantedLatency() const { return mPluginDelay.load(std::memory_order_acquire); }

 protected:
  std::atomic<int32_t> mPluginDelay{0};
};

// A message box waiting for the idle work to show it.
class ICMessageBox {
 protected:
  plugfw::TextBuffer mMessageText;
  plugfw::TextBuffer mMessageCaption;
  bool mShowMessage = false;
};

class OmbrelV2nogpu : public OMBREL_WRAPPER_CLASS,
                      public IMPlugPaths,
                      public IExtPDCHandler,
                      public IXMLPreset,
                      public IXMLParameters,
                      public IExtSerializer,
                      public ICMessageBox {
 public:
  using Wrapper = OMBREL_WRAPPER_CLASS;
  using InstanceInfo = WrapperInstanceInfo<Wrapper>::type;
  using Wrapper::OnParamChange;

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

  // Commands the editor sends as parameter ids beyond the host parameters.
  enum PseudoIds {
    kCmdAbout = 16,
    kCmdUpdateCheck = 17,
    kCmdLoadPresetFile = 19,
    kCmdSavePresetFile = 20,
    kCmdSaveDefaultPreset = 21,
    kCmdRescanPresets = 22,
    kCmdTakeEditorScale = 23,
    kCmdResetGuiScale = 24,
    kCmdMinimumGuiScale = 25,
    kFixedGuiScale = 26,
  };

  enum FilterModes { kModeLinearPhase = 0, kModeMinimumPhase = 1, kModeZeroDelay = 2 };
  enum ChannelModes { kStereo = 0, kLeft, kRight, kMid, kSide };

  static constexpr int kDryDelayCapacity = 32768;
  // Index of "Max", the longest FIR.
  static constexpr int kHighestQuality = 4;
  // The host whose blocks carry a changed latency to it.
  static constexpr int kProtoolsHostId = 2;
  static constexpr int kEditorWidth = 420;
  static constexpr int kEditorHeight = 400;
  static constexpr const char* kVersionText = "2.3.9";
  // Tags the editor layout gives its plug-in menu and a preset menu.
  static constexpr int kPluginMenuTag = 1;
  static constexpr int kPresetMenuTag = 3;

  static plugfw::PluginConfig MakeConfig();
  // The settings subfolder this build was configured for.
  static const char* SettingsSubfolderName();

  explicit OmbrelV2nogpu(const InstanceInfo& info)
      : OmbrelV2nogpu(info, std::bool_constant<WrapperInstanceInfo<Wrapper>::kTakenByWrapper>()) {}
  ~OmbrelV2nogpu() override;
  OmbrelV2nogpu(const OmbrelV2nogpu&) = delete;
  OmbrelV2nogpu& operator=(const OmbrelV2nogpu&) = delete;

  // ---- Overridden operations of the framework bases ----
  void OnUIOpen() override;
  void OnUIClose() override;
  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override;
  bool TakesHostParamChange(int paramIdx) const override;
  // The block lock: values change and take effect under it, whichever thread changes them.
  plugfw::Mutex* ParamLock() const override { return &mBlockLock; }
  bool HostHearsLatencyAtOnce() const override;
  void OnHostIdentified() override;
  bool SerializeState(plugfw::StateChunk& chunk) const override;
  int UnserializeState(const plugfw::StateChunk& chunk, int startPos) override;
  plugfw::StateReading ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const override;
  void OnIdle() override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;

  // ---- Parameters and reactions ----
  // The GUI scale of an entry of "Fixed GUI Scale".
  double GuiScaleForPreset(int index) const;
  // Sets a parameter from the plug-in's side: the host and the editor are told, the
  // plug-in's own reaction does not run.
  void SetParamValue(int paramIdx, double value, bool normalized);
  // The extra parameter of the pseudo id; null for any other id.
  plugfw::IParam* GetExtraParam(int pseudoId) const;
  int NExtraParams() const { return mExtraParams.GetSize(); }
  // The stored copy of a host parameter as the last reaction took it (0 for other ids).
  double GetStoredValue(int paramIdx) const;
  // Rebuilds the preset-file records from the ".tps" files of the data folder.
  void RescanPresetFiles();
  int NPresetFileRecords() const { return mPresetStore.presetFiles.GetSize(); }
  const plugfw::Preset* GetPresetFileRecord(int index) const {
    return mPresetStore.presetFiles.Get(index);
  }
  int NFactoryPresetRecords() const { return mPresetStore.factoryPresets.GetSize(); }
  // The preset name pseudo id 20 gives a file path: the file name without its extension.
  static void PresetNameFromPath(const char* path, plugfw::TextBuffer& name);

  // ---- Latency ----
  // 0 in "ZD", else the FIR path's delay.
  int CurrentLatency() const;
  // Tells the host (through the processor) once the host is identified.
  void ReportLatency(int samples);

  // ---- Editor ----
  plugfw::gfx::IGfx* MakeGraphicsLambda();
  void LayoutLambda(plugfw::gfx::IGfx* graphics);
  void BuildEditor(plugfw::gfx::IGfx* graphics);
  void UpdateEditorState();
  void ShowAboutBox(int menuControlTag);
  void BuildAboutText(plugfw::TextBuffer& out) const;
  // Opens the maker's version-check page in the editor's browser; always false.
  bool OpenVersionCheckPage(const char* productName, const char* version, const char* urlFormat);

  // ---- State seen by the idle work and the tests ----
  double GetGuiScale() const { return mGuiScale.load(std::memory_order_relaxed); }
  double GetTilt() const { return mTilt.load(std::memory_order_relaxed); }
  bool IsRescalePending() const { return mRescaleFlag.load(std::memory_order_relaxed); }
  bool IsAboutRequested() const { return mAboutRequest.load(std::memory_order_relaxed); }
  bool IsUpdateCheckRequested() const { return mUpdateCheckRequest.load(std::memory_order_relaxed); }
  bool IsEditorStatePending() const { return mEditorStatePending.load(std::memory_order_relaxed); }
  bool IsUIOpen() const { return mUIOpen.load(std::memory_order_relaxed); }
  bool IsRefreshPending() const { return mRefreshFlag.load(std::memory_order_relaxed); }
  double GetClipLevel() const { return mClipLevel.load(std::memory_order_relaxed); }
  double GetMixState() const { return mMixState; }
  int GetRefreshInterval() const { return mRefreshIntervalSamples; }
  int GetDryDelayLength(int channel) const { return mDryDelay[channel].length; }
  int GetDryDelayPosition(int channel) const { return mDryDelay[channel].position; }
  const TiltFirFilter* GetFirFilter() const { return mFir.get(); }
  TiltFirFilter* GetFirFilter() { return mFir.get(); }
  const MultiModeFilter& GetIirFilter(int channel) const { return mIir[channel]; }
  static bool AutomaticCheckDone();
  static bool UpdateAvailable();

 private:
  // A delay of the dry path: a fixed buffer, the current length and the read/write position.
  struct DryDelayLine {
    std::unique_ptr<double[]> buffer;
    int capacity = 0;
    int length = 0;
    int position = 0;
  };

  // The wrapper first, then the plug-in's own construction steps.
  template <typename Info>
  OmbrelV2nogpu(const Info& info, std::true_type) : Wrapper(info, MakeConfig()) {
    Construct();
  }
  template <typename Info>
  OmbrelV2nogpu(const Info&, std::false_type) : Wrapper(MakeConfig()) {
    Construct();
  }
  void Construct();

  void InitParameters();
  void InitOffOnParam(int paramIdx, const char* name, int defaultValue, int flags,
                      const char* group);
  void InitModeParam(int paramIdx, const char* name);
  void InitExtraParameters();

  // The signal chain's set-up and its latency (OmbrelV2nogpuDsp.cpp).
  void InitDsp();
  void ReinitDsp();
  void ComputeCoefficients(double sampleRate);
  void ConfigureIirFilters(bool reset);
  void ConfigureFirFilter();
  void SetDryDelayLengths(int latency);
  void Redesign();
  void LatencyStep();
  void HoldWantedLatency();
  // Whether the latency a host reads follows the settings at once: once the wrapper has
  // looked for the host, for every host but the one whose blocks carry it.
  bool HoldsLatencyAtOnce() const { return mHoldsLatencyAtOnce.load(std::memory_order_acquire); }
  // Hosts that learn a changed latency from the parameter change itself rather than at the
  // next idle call.
  bool ReportsLatencyAtOnce() const;

  void React(int paramIdx);
  void ReactToHostParam(int paramIdx, double value);
  void ReactToCommand(int pseudoId);
  // Before the first block since a reset, a restored mix starts at its target instead of
  // gliding; so does any later change of it until that block.
  void SettleMixBeforeFirstBlock(plugfw::ParamChangeSource source);
  // Where the mix glides to: "Mix", or the dry signal while "ByPass" is on.
  double MixTarget() const;
  void ApplyGuiScale();
  bool EditorOpen() const;
  void LoadPresetFromMenu();
  void SavePresetFromMenu();
  // Saves the default preset; when it is not saved, the idle work shows a message box that
  // names the file.
  void SaveDefaultPresetFromMenu();

  void ProcessAudio(double** inputs, double** outputs, int nFrames, int nIn, int nOut);

  void ReportPendingLatency();
  void RescaleEditor(plugfw::gfx::IGfx& graphics);
  void RunAutomaticUpdateCheck();
  void UpdateUpdateIcon(plugfw::gfx::IGfx& graphics);
  void UpdateClipLed(plugfw::gfx::IGfx& graphics);
  void ShowPendingMessage(plugfw::gfx::IGfx& graphics);

  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  std::atomic<bool> mAboutRequest{false};
  std::atomic<bool> mUpdateCheckRequest{false};
  // Held for a whole block, for a reset, for every reaction to a parameter's value (and so
  // every filter redesign), for every change of the processor's latency (and so of its bypass
  // delay), and by the framework while a value changes (ParamLock).
  mutable plugfw::Mutex mBlockLock;
  std::atomic<bool> mRefreshFlag{false};
  std::atomic<bool> mRescaleFlag{false};
  std::atomic<double> mGuiScale{1.0};
  std::atomic<int> mTooltips{1};
  std::atomic<int> mUpdateCheck{1};
  std::atomic<int> mBypass{0};
  std::atomic<int> mQuality{0};
  std::atomic<int> mLimitSpectrum{0};
  std::atomic<double> mCenterFrequency{1000.0};
  std::atomic<int> mUnitGain{0};
  std::atomic<int> mClipProtection{1};
  std::atomic<int> mChannelMode{0};
  std::atomic<int> mMonitorMode{0};
  std::atomic<double> mSlope{50.0};
  std::atomic<double> mMix{100.0};
  std::atomic<double> mGain{0.0};
  std::atomic<int> mFilterMode{0};
  double mTiltLow = -6.0;
  double mTiltHigh = 6.0;
  std::atomic<double> mTilt{0.0};
  double mDbPerNeper = 0.0;
  double mSamplesPerMs = 0.0;
  double mRefreshIntervalMs = 100.0;
  int mRefreshIntervalSamples = 0;
  int mRefreshCounter = 0;
  double mClipAttack = 0.0;
  double mClipRelease = 0.0;
  std::atomic<double> mClipLevel{0.0};
  double mMixCoefficient = 0.0;
  double mMixState = 0.0;
  // No block has run since construction or the last reset: a state or preset restored now
  // starts settled at its values, as a host opening a project expects.
  bool mNoBlockSinceReset = true;
  // Set when the wrapper has identified the host (or found none), for every host but the
  // one whose blocks carry the latency (HoldsLatencyAtOnce).
  std::atomic<bool> mHoldsLatencyAtOnce{false};
  // A restore has settled the mix and no block has run since: until one does, the mix
  // starts at its target whatever changes it, as with those values in the state.
  // Written under mBlockLock; a change that finds it clear takes no lock.
  std::atomic<bool> mMixSettledSinceRestore{false};
  DryDelayLine mDryDelay[2];
  std::unique_ptr<TiltFirFilter> mFir;
  MultiModeFilter mIir[2];
  int mClipLedIndex = -1;
  int mUpdateIconIndex = -1;
  plugfw::PointerList<plugfw::IParam> mExtraParams;
  int mFirstExtraPseudoId = -1;
  bool mEditorBuilt = false;
  PresetStore mPresetStore;
  std::atomic<bool> mUIOpen{false};
  // "Filter Mode" changed: the idle work brings the editor's controls up to date.
  std::atomic<bool> mEditorStatePending{false};
};

// A new effect object, or null when none could be made; constructions in one process
// run one at a time.
OmbrelV2nogpu* CreatePluginInstance(const OmbrelV2nogpu::InstanceInfo& info);
