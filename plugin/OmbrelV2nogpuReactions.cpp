// Reactions to parameter changes and editor commands, and the preset files of the menu.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/DirectoryScanner.h"
#include "platform/win32.h"
#include "plugin/OmbrelV2nogpu.h"
#include "plugin/editor/EditorServices.h"
#include "plugin/state/PluginFileAccess.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kPresetNameSize = 260;
constexpr const char* kPresetFileMarker = ".tps";
constexpr const char* kSaveDefaultCaption = "Save to default";

int ToInt(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

// What a host may not automate ("Quality", the editor settings) changes only from the
// editor, a preset or a state.
bool OmbrelV2nogpu::TakesHostParamChange(int paramIdx) const {
  const plugfw::IParam* param = GetParam(paramIdx);
  return !param || param->GetCanAutomate();
}

void OmbrelV2nogpu::OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int) {
  if (source > plugfw::kParamChangeUI) return;
  if (source == plugfw::kParamChangeHost && !TakesHostParamChange(paramIdx)) return;
  React(paramIdx);
  if (paramIdx == kMix || paramIdx == kBypass) SettleMixBeforeFirstBlock(source);
  LatencyStep();
  // An editor command (a preset loaded from the menu) comes with no lock held: a host told
  // at once hears of the latency it changed as it ends.
  if (!GetParam(paramIdx)) TellHostAtOnce();
}

// A state restored while audio runs glides to its mix as a parameter change does. One
// restored before the first block starts there settled, and a host that then sets the mix
// before that block (its automation at the start of a render after a project load) has it
// start settled at the value it set, as a project holding that value would: nothing has
// sounded since the restore to glide from. A fresh instance that was never restored still
// starts dry and glides to its mix.
void OmbrelV2nogpu::SettleMixBeforeFirstBlock(plugfw::ParamChangeSource source) {
  const bool restore = source == plugfw::kParamChangePreset;
  if (!restore && !mMixSettledSinceRestore.load(kRelaxed)) return;
  plugfw::MutexLock lock(&mBlockLock);
  if (restore && mNoBlockSinceReset) mMixSettledSinceRestore.store(true, kRelaxed);
  if (!mMixSettledSinceRestore.load(kRelaxed)) return;
  mMixState = MixTarget();
}

// A parameter's reaction reads the value and decides under the block lock, whichever thread
// delivers it, as the framework marks the value in effect under the same lock (ParamLock):
// of two reactions to one parameter the later one stores last, and what it stores is the
// value held then, which is the value in effect.
void OmbrelV2nogpu::React(int paramIdx) {
  const plugfw::IParam* param = GetParam(paramIdx);
  if (!param) return ReactToCommand(paramIdx);
  plugfw::MutexLock lock(&mBlockLock);
  ReactToHostParam(paramIdx, param->Value());
}

// With the block lock held (React).
void OmbrelV2nogpu::ReactToHostParam(int paramIdx, double value) {
  switch (paramIdx) {
    case kGuiScale:
      if (value != mGuiScale.load(kRelaxed)) {
        mGuiScale.store(value, kRelaxed);
        mRescaleFlag.store(true, kRelaxed);
      }
      break;
    case kBypass: mBypass.store(ToInt(value), kRelaxed); break;
    case kTooltips:
      if (ToInt(value) != mTooltips.load(kRelaxed)) {
        mTooltips.store(ToInt(value), kRelaxed);
        // A host may deliver this on any thread; the idle work applies it to the editor
        // on the UI thread.
        mEditorStatePending.store(true, kRelaxed);
      }
      break;
    case kQuality:
      if (ToInt(value) != mQuality.load(kRelaxed)) {
        mQuality.store(ToInt(value), kRelaxed);
        mFir->SetQuality(mSampleRate, ToInt(value), mFilterMode.load(kRelaxed));
        Redesign();
      }
      break;
    case kSlope:
      if (value != mSlope.load(kRelaxed)) {
        mSlope.store(value, kRelaxed);
        mTilt.store(mTiltLow + (mTiltHigh - mTiltLow) * value / 100.0, kRelaxed);
        Redesign();
      }
      break;
    case kCenterFrequency:
      if (value != mCenterFrequency.load(kRelaxed)) {
        mCenterFrequency.store(value, kRelaxed);
        Redesign();
      }
      break;
    case kClipProtection: mClipProtection.store(ToInt(value), kRelaxed); break;
    case kUnitGain: mUnitGain.store(ToInt(value), kRelaxed); break;
    case kLimitSpectrum:
      if (ToInt(value) != mLimitSpectrum.load(kRelaxed)) {
        mLimitSpectrum.store(ToInt(value), kRelaxed);
        Redesign();
      }
      break;
    case kChannelMode:
      if (ToInt(value) != mChannelMode.load(kRelaxed)) {
        mChannelMode.store(ToInt(value), kRelaxed);
        Redesign();
      }
      break;
    case kMonitorMode: mMonitorMode.store(ToInt(value), kRelaxed); break;
    case kMix: mMix.store(value, kRelaxed); break;
    case kGain: mGain.store(value, kRelaxed); break;
    case kFilterMode:
      if (ToInt(value) != mFilterMode.load(kRelaxed)) {
        mFilterMode.store(ToInt(value), kRelaxed);
        mFir->SetQuality(mSampleRate, mQuality.load(kRelaxed), ToInt(value));
        // The editor is brought up to date by the idle work on its own thread.
        mEditorStatePending.store(true, kRelaxed);
        Redesign();
      }
      break;
    case kUpdateCheck: mUpdateCheck.store(0, kRelaxed); break;
    default: break;
  }
}

void OmbrelV2nogpu::ReactToCommand(int pseudoId) {
  switch (pseudoId) {
    case kCmdAbout:
      if (EditorOpen()) mAboutRequest.store(true, kRelaxed);
      break;
    case kCmdUpdateCheck:
      if (EditorOpen()) mUpdateCheckRequest.store(true, kRelaxed);
      break;
    case kCmdLoadPresetFile:
      if (EditorOpen()) LoadPresetFromMenu();
      break;
    case kCmdSavePresetFile:
      if (EditorOpen()) SavePresetFromMenu();
      break;
    case kCmdSaveDefaultPreset:
      if (EditorOpen()) SaveDefaultPresetFromMenu();
      break;
    case kCmdRescanPresets:
      if (EditorOpen()) RescanPresetFiles();
      break;
    case kCmdTakeEditorScale:
      if (plugfw::gfx::IGfx* graphics = GetGraphics()) {
        mGuiScale.store(ombrel_editor::GetDrawScale(*graphics), kRelaxed);
        SetParamValue(kGuiScale, mGuiScale.load(kRelaxed), false);
      }
      break;
    case kCmdResetGuiScale:
      mGuiScale.store(1.0, kRelaxed);
      SetParamValue(kGuiScale, 1.0, false);
      mRescaleFlag.store(true, kRelaxed);
      break;
    case kCmdMinimumGuiScale:
      mGuiScale.store(GetParam(kGuiScale)->GetMin(), kRelaxed);
      ApplyGuiScale();
      break;
    case kFixedGuiScale:
      if (const plugfw::IParam* fixedScale = GetExtraParam(pseudoId)) {
        mGuiScale.store(GuiScaleForPreset(ToInt(fixedScale->Value())), kRelaxed);
        ApplyGuiScale();
      }
      break;
    default: break;
  }
}

bool OmbrelV2nogpu::EditorOpen() const { return GetGraphics() != nullptr; }

void OmbrelV2nogpu::ApplyGuiScale() {
  const double scale = mGuiScale.load(kRelaxed);
  if (GetParam(kGuiScale)->Value() != scale) SetParamValue(kGuiScale, scale, false);
  mRescaleFlag.store(true, kRelaxed);
}

void OmbrelV2nogpu::SetParamValue(int paramIdx, double value, bool normalized) {
  const plugfw::IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double current = normalized ? param->ToNormalized(param->Value()) : param->Value();
  if (current == value) return;
  SetParameterValue(paramIdx, normalized ? value : param->ToNormalized(value), false);
  PushParamValueToEditor(paramIdx, value, normalized);
}

// ---- Preset files ----

void OmbrelV2nogpu::PresetNameFromPath(const char* path, plugfw::TextBuffer& name) {
  if (!path) path = "";
  const char* start = std::strrchr(path, platform::kPathSeparator);
  start = start ? start + 1 : path;
  const char* dot = std::strrchr(start, '.');
  const int length = dot && dot > start ? static_cast<int>(dot - start)
                                        : static_cast<int>(std::strlen(start));
  name.SetFormatted(kPresetNameSize - 1, "%.*s", length, start);
}

void OmbrelV2nogpu::LoadPresetFromMenu() {
  plugfw::TextBuffer file;
  if (!ombrel_editor::GetPresetMenuFile(*GetGraphics(), kPresetMenuTag, file)) return;
  if (file.GetLength() == 0) return;
  plugfw::TextBuffer presetName;
  _LoadPresetXML(*this, file, presetName, false, false, false, false, nullptr);
}

void OmbrelV2nogpu::SavePresetFromMenu() {
  plugfw::TextBuffer file;
  if (!ombrel_editor::GetPresetMenuFile(*GetGraphics(), kPresetMenuTag, file)) return;
  if (file.GetLength() == 0) return;
  plugfw::TextBuffer presetName;
  PresetNameFromPath(file.Get(), presetName);
  SavePresetXML(*this, file, &presetName, false, false, nullptr);
}

void OmbrelV2nogpu::SaveDefaultPresetFromMenu() {
  // A fresh account may have no data folder yet: the save makes it.
  FileSaveDetail detail;
  const bool folder = MakeSettingsFolder(&detail);
  if (folder && SaveDefaultPreset(*this, GetSettingsFolder(), false, false, nullptr, &detail)) return;
  plugfw::TextBuffer path;
  DefaultPresetPath(GetSettingsFolder(), path);
  plugfw::TextBuffer text;
  if (path.GetLength() == 0) {
    text.Set("The default preset could not be saved: there is no data folder.");
  } else {
    text.Set("The default preset could not be saved to\n");
    text.Append(path.Get());
  }
  // A link that stopped it is named, with why.
  if (IsLinkRefusal(detail.result)) {
    text.Append("\nIts path goes through ");
    text.Append(LinkRefusalReason(detail.result));
    text.Append(":\n");
    text.Append(detail.link.Get());
  }
  // The message box takes the system code page.
  mMessageText.AssignAnsiFromUtf8(text);
  mMessageCaption.Set(kSaveDefaultCaption);
  mShowMessage = true;
}

void OmbrelV2nogpu::RescanPresetFiles() {
  mPresetStore.presetFiles.Empty(true);

  // Every entry of the data folder, name and whether it is a folder.
  std::vector<std::pair<std::string, bool>> entries;
  plugfw::DirectoryScanner scanner;
  if (scanner.First(GetDataFolder().Get(), 0) == 0) {
    do {
      const WIN32_FIND_DATAA& entry = scanner.GetEntry();
      entries.emplace_back(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (scanner.Next());
  }
  if (entries.size() < 2) return;
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::strcoll(a.first.c_str(), b.first.c_str()) < 0;
  });

  for (const auto& [systemName, isFolder] : entries) {
    if (isFolder || systemName.find(kPresetFileMarker) == std::string::npos) continue;
    // A save of a preset in progress, by this process or another, or one that was killed.
    if (IsPartialFileName(systemName.c_str())) continue;
    plugfw::TextBuffer ansiName(systemName.c_str());
    plugfw::TextBuffer fileName;
    fileName.AssignUtf8FromAnsi(ansiName);
    plugfw::TextBuffer path(GetDataFolder().Get());
    const char separator[] = {platform::kPathSeparator, '\0'};
    path.Append(separator);
    path.Append(fileName.Get());

    plugfw::TextBuffer presetName;
    if (!_LoadPresetXML(*this, path, presetName, false, true, false, false, nullptr)) continue;
    plugfw::Preset* record = new (std::nothrow) plugfw::Preset();
    if (!record) continue;
    LoadPresetRecordFromFile(*this, *this, record, path, mPresetStore.presetFilterOn);
    if (!mPresetStore.presetFiles.Add(record)) delete record;
  }
}
