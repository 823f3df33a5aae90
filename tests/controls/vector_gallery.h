// A test editor holding one of each vector and SVG control, laid out on a 640 × 480 editor,
// with the SVG images of tests/controls/vector_svg in the module's resources. Shared by the
// gallery tests and the drawing benchmark.
#pragma once

#include <functional>

#include "controls/ISVGControls.h"
#include "controls/IVButtonControls.h"
#include "controls/IVDisplayControls.h"
#include "controls/IVKnobControls.h"
#include "controls/IVTrackControls.h"
#include "controls_cairo_support.h"

namespace gfxtest {

// The track base with nothing of its own: bars of several values, as the base draws them.
class VectorBars : public IVTrackControlBase {
 public:
  using IVTrackControlBase::IVTrackControlBase;
  void Draw(IGfx& graphics) override {
    DrawBackground(graphics, GetRECT());
    DrawLabel(graphics);
    DrawWidget(graphics);
  }
};

// The plug-in's side of opening an editor: every parameter's value pushed to its controls.
void PushAllParamValues(TestDelegate& delegate);

struct VectorGallery {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // Attaches every control to the graphics (the group last, around the knob and slider).
  void Layout(IGfx& g);

  IVButtonControl* button = nullptr;
  IVSwitchControl* switchControl = nullptr;
  IVToggleControl* toggle = nullptr;
  IVSlideSwitchControl* slideSwitch = nullptr;
  IVTabSwitchControl* tabs = nullptr;
  IVRadioButtonControl* radio = nullptr;
  IVKnobControl* knob = nullptr;
  IVSliderControl* slider = nullptr;
  IVXYPadControl* pad = nullptr;
  IVRangeSliderControl* range = nullptr;
  VectorBars* bars = nullptr;
  IVLabelControl* label = nullptr;
  IVGroupControl* group = nullptr;
  IVPlotControl* plot = nullptr;
  IVColorSwatchControl* swatch = nullptr;
  ISVGButtonControl* svgButton = nullptr;
  ISVGKnobControl* svgKnob = nullptr;
  ISVGSliderControl* svgSlider = nullptr;
  ISVGSwitchControl* svgSwitch = nullptr;
};

// The gallery opened on a cairo graphics at a draw scale and a screen scale.
class GalleryEditor {
 public:
  GalleryEditor(float drawScale, float screenScale);
  ~GalleryEditor();
  OpenCairoGfx& Gfx() { return *gfx; }
  // The pixel under an editor point.
  Pixel At(float x, float y) const;

  TestDelegate delegate;
  OpenCairoGfx* gfx = nullptr;
  VectorGallery gallery;
  float totalScale;
};

}  // namespace gfxtest
