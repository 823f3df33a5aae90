// The controls the graphics object keeps apart from its control list: the corner
// resizer, the in-editor popup menu and text entry, the frame-rate display and the value
// bubbles. Here only what the graphics itself asks of them; the controls fill them in.
#pragma once

#include "controls/IControl.h"
#include "controls/ITextEntryControl.h"

namespace plugfw {
namespace gfx {

class IPopupMenu;

class ICornerResizerControl : public IControl {
 public:
  using IControl::IControl;
};

class IPopupMenuControl : public IControl {
 public:
  using IControl::IControl;

  // 0 while collapsed; above 0 while a menu expands, is shown or collapses.
  virtual int GetState() const = 0;
  // Shows the menu anchored at the bounds; the choice comes back through the graphics.
  virtual void CreatePopupMenu(IPopupMenu& menu, const IRect& anchorBounds) = 0;
};

class IFPSDisplayControl : public IControl {
 public:
  static constexpr int kNumSamples = 100;
  using IControl::IControl;

  // The frame loop stores each frame's duration (seconds) in a ring of samples.
  void AddFrameTime(float seconds) {
    mSampleIdx = (mSampleIdx + 1) % kNumSamples;
    mSamples[mSampleIdx] = seconds;
  }
  int GetSampleIdx() const { return mSampleIdx; }
  float GetSample(int idx) const { return mSamples[((idx % kNumSamples) + kNumSamples) % kNumSamples]; }

 private:
  float mSamples[kNumSamples] = {};
  int mSampleIdx = 0;
};

class IBubbleControl : public IControl {
 public:
  using IControl::IControl;
};

}  // namespace gfx
}  // namespace plugfw
