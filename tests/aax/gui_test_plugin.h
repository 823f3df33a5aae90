// A small plug-in on the AAX plug-in base with an editor of its own, for the GUI object's
// tests in one process: three parameters, an editor of 420 x 400 units made as the AAX
// deliverable makes its editor (the graphics object with the host's view interface), a
// background and one probe control per parameter.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/IControl.h"
#include "framework/AAX/IPluginAAX.h"

namespace aax_test {

// Fills its rectangle and remembers the modifiers of the last press.
class ProbeControl : public plugfw::gfx::IControl {
 public:
  ProbeControl(const plugfw::gfx::IRect& bounds, int paramIdx, const plugfw::gfx::IColor& color)
      : IControl(bounds, paramIdx), mColor(color) {}
  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const plugfw::gfx::IMouseModifiers& mod) override;

  int presses = 0;
  bool lastAlt = false;

 private:
  plugfw::gfx::IColor mColor;
};

class GuiTestPlugin : public plugfw::IPluginAAX {
 public:
  static constexpr int kParams = 3;
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 400;
  // The probes' rectangles, by parameter.
  static plugfw::gfx::IRect ProbeBounds(int paramIdx);

  explicit GuiTestPlugin(bool hasUI = true);

  // Reactions and values queued for the editor, as they came, from whichever thread.
  struct Change {
    int paramIdx;
    int source;
    std::thread::id thread;
    int sampleOffset = 0;
  };
  struct Queued {
    int paramIdx;
    double value;  // normalized
    std::thread::id thread;
  };
  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) override;
  void QueueParamValueForUI(int paramIdx, double value, bool normalized) override;
  // Fails, appending nothing, while refuseState is set.
  bool SerializeState(plugfw::StateChunk& chunk) const override;
  std::atomic<bool> refuseState{false};

  ProbeControl* Probe(int paramIdx) const;
  // Copies taken under the recorder's lock.
  std::vector<Change> Changes() const;
  std::vector<Queued> QueuedValues() const;
  void ClearRecords();

 private:
  mutable std::mutex mRecordLock;
  std::vector<Change> mChanges;
  std::vector<Queued> mQueued;
};

}  // namespace aax_test
