// A small editor for the test plug-in, made the way the effect makes its own (the Windows
// graphics object in the host's window): a grey panel, a "Level" bar bound to parameter 0
// that is dragged vertically and offers two context-menu items ("A" disabled, "B"), a
// "Mode" swatch bound to parameter 1, an unbound "Scale" button that toggles the draw scale
// between 1 and 2 and a key-taking area. Editor units: 420 x 400.
#pragma once

#include <vector>

namespace plugfw {
namespace gfx {
class IGfx;
class IGEditorDelegate;
}  // namespace gfx
}  // namespace plugfw

namespace vst3_test {

struct TestEditorLayout {
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 400;
  // Level bar (parameter 0), Mode swatch (parameter 1), Scale button (unbound).
  static constexpr int kLevel[4] = {20, 20, 80, 220};
  static constexpr int kMode[4] = {120, 20, 200, 100};
  static constexpr int kScale[4] = {300, 20, 400, 60};
  static constexpr unsigned kPanelRGB = 0x303438;
  static constexpr unsigned kLevelRGB = 0x40C080;
  static constexpr unsigned kModeRGB = 0xC06020;
};

// What the editor's controls saw, shared by every opening of the editor of one plug-in.
struct TestEditorLog {
  std::vector<int> contextMenuChoices;
  std::vector<int> keys;
};

// Sets the delegate's make-graphics and layout functions; `module` is the module whose
// resources the graphics uses (null: none).
void InstallTestEditor(plugfw::gfx::IGEditorDelegate& delegate, void* module, TestEditorLog& log);

}  // namespace vst3_test
