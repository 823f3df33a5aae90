/*
 * Wraps an open editor's graphics object in free functions, so that callers need just a forward
 * declaration of IGfx. Some calls pass straight through; others fix an argument, reverse a flag or
 * guard a lookup that can find nothing. No state is kept between calls.
 */
#include "plugin/editor/EditorServices.h"

#include "graphics/IGfx.h"

namespace ombrel_editor {

namespace {

constexpr int kOkButtonOnly = 0;

}  // namespace

void EnableTooltips(plugfw::gfx::IGfx& graphics, bool enable) { graphics.EnableTooltips(enable); }

void Resize(plugfw::gfx::IGfx& graphics, int width, int height, float scale) {
  graphics.Resize(width, height, scale, true);
}

bool IsPopupMenuOpen(const plugfw::gfx::IGfx& graphics) {
  const plugfw::gfx::IPopupMenuControl* popup = graphics.GetPopupMenuControl();
  // A missing popup control counts as closed, as does a state of 0 or less.
  return popup && popup->GetState() > 0;
}

float GetDrawScale(const plugfw::gfx::IGfx& graphics) { return graphics.GetDrawScale(); }

void ShowMessageBox(plugfw::gfx::IGfx& graphics, const char* text, const char* caption) {
  graphics.ShowMessageBox(text, caption, kOkButtonOnly, nullptr);
}

bool OpenURL(plugfw::gfx::IGfx& graphics, const char* url) { return graphics.OpenURL(url); }

void ReleaseMouseCapture(plugfw::gfx::IGfx& graphics) { graphics.ReleaseMouseCapture(); }

// The editor has no preset menu control.
bool GetPresetMenuFile(const plugfw::gfx::IGfx&, int, plugfw::TextBuffer&) { return false; }

double GetControlValue(const plugfw::gfx::IGfx& graphics, int controlIndex) {
  const plugfw::gfx::IControl* control = graphics.GetControl(controlIndex);
  return control ? control->GetValue(0) : 0.0;
}

void SetControlValue(plugfw::gfx::IGfx& graphics, int controlIndex, double value) {
  plugfw::gfx::IControl* control = graphics.GetControl(controlIndex);
  if (!control) return;
  control->SetValue(value, 0);
  // SetDirty gets false here, while the controls pass true after a wheel or drag change.
  control->SetDirty(false);
}

void SetParamControlsEnabled(plugfw::gfx::IGfx& graphics, int paramIdx, bool enabled) {
  // DisableControl takes the opposite sense, so the flag is reversed.
  graphics.DisableControl(paramIdx, !enabled);
}

}  // namespace ombrel_editor
