// Drawing operations built on the back end's path primitives.
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

void IGfx::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend) {
  PathClear();
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.f, 360.f);
  PathClose();
  PathFill(IPattern(color), IFillOptions(), blend);
}

}  // namespace gfx
}  // namespace plugfw
