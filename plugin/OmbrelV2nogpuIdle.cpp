// Idle work on the UI thread: latency reports to the host and everything the editor shows.
#include <atomic>

#include "plugin/OmbrelV2nogpu.h"
#include "plugin/UpdateCheck.h"
#include "plugin/editor/EditorServices.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Shared by every instance in the process.
std::atomic<bool> gAutomaticCheckDone{false};
std::atomic<bool> gUpdateAvailable{false};

}  // namespace

bool OmbrelV2nogpu::AutomaticCheckDone() { return gAutomaticCheckDone.load(); }

bool OmbrelV2nogpu::UpdateAvailable() { return gUpdateAvailable.load(); }

void OmbrelV2nogpu::OnUIOpen() {
  Wrapper::OnUIOpen();
  mUIOpen.store(true, kRelaxed);
}

void OmbrelV2nogpu::OnUIClose() { mUIOpen.store(false, kRelaxed); }

void OmbrelV2nogpu::OnIdle() {
  ReportPendingLatency();
  if (!mUIOpen.load(kRelaxed)) return;

  if (mEditorStatePending.exchange(false, kRelaxed)) UpdateEditorState();
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (graphics) RescaleEditor(*graphics);
  RunAutomaticUpdateCheck();
  if (mAboutRequest.exchange(false, kRelaxed)) ShowAboutBox(kPluginMenuTag);
  if (mUpdateCheckRequest.exchange(false, kRelaxed)) {
    gUpdateAvailable.store(
        OpenVersionCheckPage(GetPluginName(), kVersionText, kVersionCheckUrlFormat));
  }
  if (!graphics) return;
  UpdateUpdateIcon(*graphics);
  ShowPendingMessage(*graphics);
  UpdateClipLed(*graphics);
}

// Hosts other than the one of id 2 hold the latency in effect from their identification on;
// a wrapper that never looked for its host has it set here: without it its audio would stay
// misaligned.
void OmbrelV2nogpu::ReportPendingLatency() {
  if (GetHostId() == kProtoolsHostId) return;
  plugfw::MutexLock lock(&mBlockLock);
  const int wanted = mPluginDelay.load(std::memory_order_acquire);
  if (wanted != GetLatency()) SetLatency(wanted);
}

void OmbrelV2nogpu::RescaleEditor(plugfw::gfx::IGfx& graphics) {
  if (!mRescaleFlag.load(kRelaxed)) return;
  // A resize waits while the editor's popup menu is open.
  if (ombrel_editor::IsPopupMenuOpen(graphics)) return;
  mRescaleFlag.store(false, kRelaxed);
  ombrel_editor::Resize(graphics, kEditorWidth, kEditorHeight,
                        static_cast<float>(mGuiScale.load(kRelaxed)));
}

void OmbrelV2nogpu::RunAutomaticUpdateCheck() {
  if (mUpdateCheck.load(kRelaxed) <= 0) return;
  bool expected = false;
  if (gAutomaticCheckDone.compare_exchange_strong(expected, true)) gUpdateAvailable.store(false);
}

void OmbrelV2nogpu::UpdateUpdateIcon(plugfw::gfx::IGfx& graphics) {
  const double icon = ombrel_editor::GetControlValue(graphics, mUpdateIconIndex);
  const bool available = gUpdateAvailable.load();
  if (icon == 0.0 && available) ombrel_editor::SetControlValue(graphics, mUpdateIconIndex, 1.0);
  if (icon == 1.0 && !available) ombrel_editor::SetControlValue(graphics, mUpdateIconIndex, 0.0);
}

// Every refresh interval of the block chain.
void OmbrelV2nogpu::UpdateClipLed(plugfw::gfx::IGfx& graphics) {
  if (!mRefreshFlag.exchange(false, kRelaxed)) return;
  const double level = mClipLevel.load(kRelaxed);
  if (ombrel_editor::GetControlValue(graphics, mClipLedIndex) != level) {
    ombrel_editor::SetControlValue(graphics, mClipLedIndex, level);
  }
}

void OmbrelV2nogpu::ShowPendingMessage(plugfw::gfx::IGfx& graphics) {
  if (!mShowMessage) return;
  mShowMessage = false;
  ombrel_editor::ShowMessageBox(graphics, mMessageText.Get(), mMessageCaption.Get());
}

bool OmbrelV2nogpu::OpenVersionCheckPage(const char* productName, const char* version,
                                         const char* urlFormat) {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics) return false;
  plugfw::TextBuffer url;
  if (!FormatVersionCheckUrl(productName, version, urlFormat, url)) return false;
  ombrel_editor::OpenURL(*graphics, url.Get());
  ombrel_editor::ReleaseMouseCapture(*graphics);
  return false;
}
