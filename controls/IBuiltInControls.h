// The controls the graphics object keeps apart from its control list: the corner
// resizer, the in-editor popup menu and text entry (in their own headers), the frame-rate
// display and the value bubbles. Here only what the graphics itself asks of them; the controls fill them in.
#pragma once

#include "controls/IControl.h"
#include "controls/IPopupMenuControl.h"
#include "controls/ITextEntryControl.h"

namespace plugfw {
namespace gfx {

class ICornerResizerControl : public IControl {
 public:
  using IControl::IControl;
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
