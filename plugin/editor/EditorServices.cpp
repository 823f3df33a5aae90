#include "plugin/editor/EditorServices.h"

namespace ombrel_editor {

void EnableTooltips(plugfw::gfx::IGfx&, bool) {}

void Resize(plugfw::gfx::IGfx&, int, int, float) {}

bool IsPopupMenuOpen(const plugfw::gfx::IGfx&) { return false; }

float GetDrawScale(const plugfw::gfx::IGfx&) { return 1.0f; }

void ShowMessageBox(plugfw::gfx::IGfx&, const char*, const char*) {}

bool OpenURL(plugfw::gfx::IGfx&, const char*) { return false; }

void ReleaseMouseCapture(plugfw::gfx::IGfx&) {}

bool GetPresetMenuFile(const plugfw::gfx::IGfx&, int, plugfw::TextBuffer&) { return false; }

double GetControlValue(const plugfw::gfx::IGfx&, int) { return 0.0; }

void SetControlValue(plugfw::gfx::IGfx&, int, double) {}

void SetParamControlsEnabled(plugfw::gfx::IGfx&, int, bool) {}

}  // namespace ombrel_editor
