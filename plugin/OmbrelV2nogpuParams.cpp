// The 15 host parameters, the factory preset and the extra parameter "Fixed GUI Scale".
#include <new>

#include "plugin/OmbrelV2nogpu.h"

namespace {

constexpr const char* kGuiGroup = "GUI";
constexpr const char* kProcessingGroup = "Processing";
// The parameter holds the index of its text, and the block chain compares that number with kLeft,
// kRight, kMid and kSide, so a reordering here would make the label and the processing disagree.
constexpr const char* kModeTexts[] = {"Stereo", "Left", "Right", "Mid", "Side"};
constexpr const char* kQualityTexts[] = {"Low", "Eco", "Medium", "High", "Max"};
// The same tie of index to meaning holds here: the stored index is compared with kModeZeroDelay to
// choose between the FIR and the IIR path.
constexpr const char* kFilterModeTexts[] = {"LP", "NP", "ZD"};
// GuiScaleForPreset turns these indices into scales, so the texts, kFixedScales and the limits of
// "GUI Scale" have to change together.
constexpr const char* kFixedScaleTexts[] = {"50%",  "75%",  "100%", "125%", "150%", "175%",
                                            "200%", "225%", "250%", "275%", "300%"};
// Index 2 is "100%", which GuiScaleForPreset maps to kFixedScales[1], a scale of 1.0.
constexpr int kFixedScaleDefault = 2;
// GUI scales of the "Fixed GUI Scale" entries 1 to 9; 0 and 10 are the parameter's limits.
constexpr double kFixedScales[] = {0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75};

// N is deduced from the array, so each text lands on the value equal to its index and a longer
// table needs no change here.
template <int N>
void AddTexts(plugfw::IParam& param, const char* const (&texts)[N]) {
  for (int i = 0; i < N; ++i) param.SetDisplayText(i, texts[i]);
}

template <int N>
constexpr int CountOf(const char* const (&)[N]) {
  return N;
}

}  // namespace

// The index must be that of a host parameter: GetParam returns null for command ids, and the
// result is used unchecked.
void OmbrelV2nogpu::InitOffOnParam(int paramIdx, const char* name, int defaultValue, int flags,
                                   const char* group) {
  plugfw::IParam* param = GetParam(paramIdx);
  param->InitEnum(name, defaultValue, 2, "", flags, group);
  param->SetDisplayText(0, "Off");
  param->SetDisplayText(1, "On");
}

void OmbrelV2nogpu::InitModeParam(int paramIdx, const char* name) {
  plugfw::IParam* param = GetParam(paramIdx);
  param->InitEnum(name, 0, CountOf(kModeTexts), "", 0, kProcessingGroup);
  AddTexts(*param, kModeTexts);
}

void OmbrelV2nogpu::InitParameters() {
  const plugfw::IParam::ShapeLinear linear;
  // The limits 0.5 and 3.0 also serve as the "50%" and "300%" entries of the fixed scale, which
  // reads them through GetMin and GetMax.
  GetParam(kGuiScale)->InitDouble("GUI Scale", 1.0, 0.5, 3.0, 0.01, "", plugfw::kFlagCannotAutomate,
                                  kGuiGroup, linear, plugfw::kUnitCustom);
  // With kFlagCannotAutomate set, OnParamChange drops a change that comes from the host before any
  // reaction runs.
  InitOffOnParam(kTooltips, "Toggle Tooltips", 1, plugfw::kFlagCannotAutomate, kGuiGroup);
  InitOffOnParam(kUpdateCheck, "Online Update Check", 1, plugfw::kFlagCannotAutomate, kGuiGroup);
  InitOffOnParam(kBypass, "ByPass", 0, 0, kProcessingGroup);

  plugfw::IParam* quality = GetParam(kQuality);
  quality->InitEnum("Quality", 0, CountOf(kQualityTexts), "", plugfw::kFlagCannotAutomate,
                    kProcessingGroup);
  AddTexts(*quality, kQualityTexts);

  InitOffOnParam(kLimitSpectrum, "Limit Spectrum", 0, 0, kProcessingGroup);
  InitOffOnParam(kUnitGain, "Unit Gain", 0, 0, kProcessingGroup);
  InitOffOnParam(kClipProtection, "Clip Protection", 1, 0, kProcessingGroup);
  InitModeParam(kChannelMode, "Channel Mode");
  InitModeParam(kMonitorMode, "Monitor Mode");
  GetParam(kCenterFrequency)
      ->InitDouble("Center Frequency", 1000.0, 10.0, 22000.0, 1.0, "Hz", 0, kProcessingGroup,
                   plugfw::IParam::ShapePowCurve(4.0), plugfw::kUnitCustom);
  // The percentage is spread over the tilt range of -6 to 6 when it changes: 50 gives -6 + 12 * 50
  // / 100 = 0, the flat tilt InitDsp starts with, and 75 gives 3.
  GetParam(kSlope)->InitDouble("Slope", 50.0, 0.0, 100.0, 1.0, "%", 0, kProcessingGroup, linear,
                               plugfw::kUnitCustom);
  GetParam(kMix)->InitDouble("Mix", 100.0, 0.0, 100.0, 1.0, "%", 0, kProcessingGroup, linear,
                             plugfw::kUnitCustom);
  // The lowest setting, -24 dB, still lies above the block chain's silence threshold of -144 dB,
  // so it attenuates to about 0.063 and does not mute.
  GetParam(kGain)->InitDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB", 0, kProcessingGroup, linear,
                              plugfw::kUnitCustom);

  plugfw::IParam* filterMode = GetParam(kFilterMode);
  filterMode->InitEnum("Filter Mode", kModeLinearPhase, CountOf(kFilterModeTexts), "", 0,
                       kProcessingGroup);
  AddTexts(*filterMode, kFilterModeTexts);

  MakeInitPreset(*this, mPresetStore);
  InitExtraParameters();
}

// The extra parameter is reached by pseudo id, outside the host's list. If its allocation fails,
// set-up goes on without it.
void OmbrelV2nogpu::InitExtraParameters() {
  mFirstExtraPseudoId = kFixedGuiScale;
  plugfw::IParam* fixedScale = new (std::nothrow) plugfw::IParam();
  if (!fixedScale) return;
  fixedScale->InitEnum("Fixed GUI Scale", kFixedScaleDefault, CountOf(kFixedScaleTexts), "", 0,
                       "");
  AddTexts(*fixedScale, kFixedScaleTexts);
  // A successful Add hands the object to the list; after a failed one it still belongs to this
  // method and has to be freed here.
  if (!mExtraParams.Add(fixedScale)) delete fixedScale;
}

// Pseudo ids count up from mFirstExtraPseudoId, so kFixedGuiScale itself is entry 0. A negative
// base means the extras have not been set up, and callers have to expect null.
plugfw::IParam* OmbrelV2nogpu::GetExtraParam(int pseudoId) const {
  if (mFirstExtraPseudoId < 0) return nullptr;
  return mExtraParams.Get(pseudoId - mFirstExtraPseudoId);
}

// Entry 4, "150%", takes kFixedScales[3] = 1.5; the table lacks the first entry, hence the index
// less one. An index outside 0 to 10 falls back to the default scale of 1.0.
double OmbrelV2nogpu::GuiScaleForPreset(int index) const {
  const plugfw::IParam* scale = GetParam(kGuiScale);
  if (index == 0) return scale->GetMin();
  if (index == CountOf(kFixedScaleTexts) - 1) return scale->GetMax();
  if (index >= 1 && index <= static_cast<int>(sizeof(kFixedScales) / sizeof(kFixedScales[0]))) {
    return kFixedScales[index - 1];
  }
  return scale->GetDefault();
}

// Reads the atomics that the reactions write and the audio and idle code use, without taking the
// block lock. Whole-number settings are widened to double, and an unknown index gives 0.0, which a
// caller can't tell from a stored zero.
double OmbrelV2nogpu::GetStoredValue(int paramIdx) const {
  constexpr auto kRelaxed = std::memory_order_relaxed;
  switch (paramIdx) {
    case kGuiScale: return mGuiScale.load(kRelaxed);
    case kBypass: return mBypass.load(kRelaxed);
    case kTooltips: return mTooltips.load(kRelaxed);
    case kQuality: return mQuality.load(kRelaxed);
    case kSlope: return mSlope.load(kRelaxed);
    case kCenterFrequency: return mCenterFrequency.load(kRelaxed);
    case kClipProtection: return mClipProtection.load(kRelaxed);
    case kUnitGain: return mUnitGain.load(kRelaxed);
    case kLimitSpectrum: return mLimitSpectrum.load(kRelaxed);
    case kChannelMode: return mChannelMode.load(kRelaxed);
    case kMonitorMode: return mMonitorMode.load(kRelaxed);
    case kMix: return mMix.load(kRelaxed);
    case kGain: return mGain.load(kRelaxed);
    case kFilterMode: return mFilterMode.load(kRelaxed);
    case kUpdateCheck: return mUpdateCheck.load(kRelaxed);
    default: return 0.0;
  }
}
