// Controls drawn from parsed SVG images instead of bitmaps or vector shapes: a button with
// off and on images, a knob whose image turns with the value, a slider moving a handle
// image along a track image, and a switch with one image per state.
#pragma once

#include <initializer_list>
#include <vector>

#include "controls/IControlBases.h"
#include "graphics/ILayer.h"

namespace plugfw {
namespace gfx {

class ISVGButtonControl : public IButtonControlBase {
 public:
  ISVGButtonControl(const IRect& bounds, IControlFunction action, const ISVG& offImage, const ISVG& onImage);
  void Draw(IGfx& graphics) override;

 private:
  ISVG mOffSVG;
  ISVG mOnSVG;
};

class ISVGKnobControl : public IKnobControlBase {
 public:
  ISVGKnobControl(const IRect& bounds, const ISVG& svg, int paramIdx = -1);
  void Draw(IGfx& graphics) override;
  void SetImage(const ISVG& svg);
  // Degrees the image turns at the current value (0 upright, clockwise).
  float GetAngle() const;

 private:
  ISVG mSVG;
  float mStartAngle = -135.f;
  float mEndAngle = 135.f;
};

class ISVGSliderControl : public ISliderControlBase {
 public:
  ISVGSliderControl(const IRect& bounds, const ISVG& handleImage, const ISVG& trackImage, int paramIdx = -1,
                    int direction = kVertical, double gearing = 4.0);
  void Draw(IGfx& graphics) override;
  void OnResize() override;
  // The handle's rectangle for a value; a negative value means the current one.
  IRect GetHandleBounds(double value = -1.0) const;
  const IRect& GetTrackImageBounds() const { return mTrackSVGBounds; }

 private:
  IRect mTrackSVGBounds;
  IRect mHandleBoundsAtMax;
  ISVG mHandleSVG;
  ISVG mTrackSVG;
};

class ISVGSwitchControl : public ISwitchControlBase {
 public:
  ISVGSwitchControl(const IRect& bounds, std::initializer_list<ISVG> svgs, int paramIdx = -1,
                    IControlFunction action = nullptr);
  void Draw(IGfx& graphics) override;
  // The image a value shows: the state's, held inside the list.
  int ImageIdxForValue(double value) const;

 private:
  std::vector<ISVG> mSVGs;
};

}  // namespace gfx
}  // namespace plugfw
