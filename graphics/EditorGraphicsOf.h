// The graphics class a plug-in's make-graphics function builds on top of a given wrapper:
// the wrapper's EditorGraphics when it names one (a deliverable whose host takes part in
// the editor), else the Windows graphics object.
#pragma once

#include <type_traits>

#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {

template <class Wrapper, class = void>
struct EditorGraphicsOf {
  using type = IGfxWin;
};

template <class Wrapper>
struct EditorGraphicsOf<Wrapper, std::void_t<typename Wrapper::EditorGraphics>> {
  using type = typename Wrapper::EditorGraphics;
};

}  // namespace gfx
}  // namespace plugfw
