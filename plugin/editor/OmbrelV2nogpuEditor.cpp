// The effect's editor functions. Without a graphics back end no graphics object can be
// made, so the editor never opens and the layout has nothing to lay out.
#include "plugin/HostDisplayNames.h"
#include "plugin/OmbrelV2nogpu.h"
#include "plugin/editor/EditorServices.h"

namespace {

constexpr int kAboutTextLength = 1024;

// The controls that act only on the FIR filter modes.
constexpr int kFirOnlyParams[] = {OmbrelV2nogpu::kQuality, OmbrelV2nogpu::kUnitGain,
                                  OmbrelV2nogpu::kLimitSpectrum};

}  // namespace

plugfw::gfx::IGfx* OmbrelV2nogpu::MakeGraphicsLambda() { return nullptr; }

void OmbrelV2nogpu::LayoutLambda(plugfw::gfx::IGfx* graphics) { BuildEditor(graphics); }

void OmbrelV2nogpu::BuildEditor(plugfw::gfx::IGfx* graphics) {
  if (!graphics) return;
  mClipLedIndex = -1;
  mUpdateIconIndex = -1;
  mEditorBuilt = true;
  UpdateEditorState();
}

void OmbrelV2nogpu::UpdateEditorState() {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics || !mEditorBuilt) return;
  ombrel_editor::EnableTooltips(*graphics, mTooltips.load(std::memory_order_relaxed) > 0);
  const bool firMode = mFilterMode.load(std::memory_order_relaxed) <= kModeMinimumPhase;
  for (int paramIdx : kFirOnlyParams) {
    ombrel_editor::SetParamControlsEnabled(*graphics, paramIdx, firMode);
  }
}

void OmbrelV2nogpu::BuildAboutText(plugfw::TextBuffer& out) const {
  plugfw::TextBuffer version;
  GetPluginVersionString(version);
  plugfw::TextBuffer build;
  GetBuildInfoString(build);
  plugfw::TextBuffer host;
  GetHostDisplayName(GetHostId(), host);
  out.SetFormatted(kAboutTextLength,
                   "%s %s %s\n%s\nFormat: %s\nHost: %s\nChannels: %d in, %d out\n"
                   "Plug-in delay: %d samples\nSample rate: %.0f Hz\nBlock size: %d",
                   GetMakerName(), GetPluginName(), version.Get(), build.Get(), GetAPIString(),
                   host.Get(), CountConnectedChannels(plugfw::kInputDirection),
                   CountConnectedChannels(plugfw::kOutputDirection), GetLatency(), GetSampleRate(),
                   GetBlockSize());
}

void OmbrelV2nogpu::ShowAboutBox(int menuControlTag) {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics || menuControlTag != kPluginMenuTag) return;
  plugfw::TextBuffer text;
  BuildAboutText(text);
  ombrel_editor::ShowMessageBox(*graphics, text.Get(), "About");
}
