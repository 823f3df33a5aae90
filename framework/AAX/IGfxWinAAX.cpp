#include "framework/AAX/IGfxWinAAX.h"

#include "AAX_SDK/Interfaces/AAX_IViewContainer.h"

namespace plugfw {
namespace gfx {

void IGfxWinAAX::SetHostParameterHighlight(int paramIdx, bool highlighted, int colorIndex) {
  IGfx::SetHostParameterHighlight(paramIdx, highlighted, colorIndex);
}

// A host that cannot tell its modifier keys leaves the press with the mouse's own.
bool IGfxWinAAX::QueryHostModifiers(uint32_t& modifiers) {
  AAX_IViewContainer* container = GetViewContainer();
  if (!container) return false;
  int32_t word = 0;
  if (container->QueryModifiers(&word) != AAX_SUCCESS) return false;
  modifiers = static_cast<uint32_t>(word);
  return true;
}

}  // namespace gfx
}  // namespace plugfw
