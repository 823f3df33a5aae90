// The editor's graphics object in the AAX deliverable: the Windows graphics object that
// also carries the AAX host's view interface. While the host's view container is set, a
// press on a parameter control takes its alt key from the host's modifier keys, and the
// host's parameter highlights reach the controls.
#pragma once

#include <cstdint>

#include "framework/AAX/IPluginAAXView_Interface.h"
#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {

class IGfxWinAAX : public IPluginAAXView_Interface, public IGfxWin {
 public:
  using IGfxWin::IGfxWin;

  void SetHostParameterHighlight(int paramIdx, bool highlighted, int colorIndex) override;

 protected:
  bool QueryHostModifiers(uint32_t& modifiers) override;
};

}  // namespace gfx
}  // namespace plugfw
