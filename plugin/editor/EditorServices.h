// What the plug-in asks of an open editor, on the editor's UI thread.
#pragma once

#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {
class IGfx;
}  // namespace gfx
}  // namespace plugfw

namespace ombrel_editor {

void EnableTooltips(plugfw::gfx::IGfx& graphics, bool enable);
// Resizes the editor to width x height editor units at the draw scale.
void Resize(plugfw::gfx::IGfx& graphics, int width, int height, float scale);
// True while the editor's own popup menu is expanding, shown or collapsing.
bool IsPopupMenuOpen(const plugfw::gfx::IGfx& graphics);
float GetDrawScale(const plugfw::gfx::IGfx& graphics);
// A modal message box with a single OK button.
void ShowMessageBox(plugfw::gfx::IGfx& graphics, const char* text, const char* caption);
// Opens the address in the browser when the system reports a connection.
bool OpenURL(plugfw::gfx::IGfx& graphics, const char* url);
void ReleaseMouseCapture(plugfw::gfx::IGfx& graphics);
// The file text of the preset menu registered under the tag; false when the tag names no
// preset menu.
bool GetPresetMenuFile(const plugfw::gfx::IGfx& graphics, int tag, plugfw::TextBuffer& file);
// The normalized value of the control at the index of the control list (0 when none).
double GetControlValue(const plugfw::gfx::IGfx& graphics, int controlIndex);
// Sets the value and marks the control for redrawing.
void SetControlValue(plugfw::gfx::IGfx& graphics, int controlIndex, double value);
// Enables or greys out the controls bound to the parameter.
void SetParamControlsEnabled(plugfw::gfx::IGfx& graphics, int paramIdx, bool enabled);

}  // namespace ombrel_editor
