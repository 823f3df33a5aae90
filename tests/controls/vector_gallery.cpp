/*
 * Builds the gallery editor and reads pixels back from it. The GalleryEditor constructor gives the
 * delegate two callbacks, one that creates the cairo graphics and one that runs
 * VectorGallery::Layout, then opens the window, pushes the parameter values and ticks once. Layout
 * keeps a pointer to each control it attaches, apart from the white background, so that callers
 * can reach it directly.
 */
#include "vector_gallery.h"

#include <cmath>

namespace gfxtest {

void PushAllParamValues(TestDelegate& delegate) {
  for (int i = 0; i < TestDelegate::kNumParams; ++i) {
    delegate.PushParamValueToEditor(i, delegate.GetParam(i)->Value(), false);
  }
}

void VectorGallery::Layout(IGfx& g) {
  g.EnableMouseOver(true);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.AttachControl(new DrawingControl(IRect(0.f, 0.f, float(kWidth), float(kHeight)),
                                     [](IGfx& gfx, const IRect& r) { gfx.FillRect(ColorWhite, r); }));
  IVectorStyle rounded = DefaultVectorStyle;
  rounded.mRoundness = 0.5f;
  button = new IVButtonControl(IRect(10.f, 10.f, 110.f, 90.f), SplashClickAction, "Button", rounded, true);
  g.AttachControl(button);
  switchControl = new IVSwitchControl(IRect(120.f, 10.f, 220.f, 100.f), TestDelegate::kBoolParam, "", rounded, true);
  g.AttachControl(switchControl);
  toggle = new IVToggleControl(IRect(230.f, 10.f, 330.f, 100.f), nullptr, "Toggle", DefaultVectorStyle, "OFF", "ON", true);
  g.AttachControl(toggle);
  slideSwitch = new IVSlideSwitchControl(IRect(340.f, 10.f, 480.f, 100.f), nullptr, "Slide", rounded, true,
                                         kHorizontal, 3, 0);
  g.AttachControl(slideSwitch);
  tabs = new IVTabSwitchControl(IRect(490.f, 10.f, 630.f, 100.f), TestDelegate::kEnumParam, {}, "", DefaultVectorStyle,
                                IVectorShape::TopRounded, kHorizontal);
  g.AttachControl(tabs);

  radio = new IVRadioButtonControl(IRect(10.f, 110.f, 130.f, 230.f), TestDelegate::kEnumParam, {}, "Radio");
  g.AttachControl(radio, -1, "");
  // Knob and slider use parameters 0 and 1, as do the SVG knob and slider further down. The tag
  // "dials" must equal the one given to the group at the end, which is how the group refers to
  // these two.
  knob = new IVKnobControl(IRect(140.f, 110.f, 240.f, 230.f), 0, "", DefaultVectorStyle, true);
  g.AttachControl(knob, -1, "dials");
  slider = new IVSliderControl(IRect(250.f, 110.f, 310.f, 230.f), 1, "", DefaultVectorStyle, true);
  g.AttachControl(slider, -1, "dials");
  pad = new IVXYPadControl(IRect(330.f, 110.f, 440.f, 230.f), {2, 3}, "XY");
  g.AttachControl(pad);
  range = new IVRangeSliderControl(IRect(450.f, 110.f, 630.f, 170.f), {4, 5}, "Range");
  g.AttachControl(range);
  // The four values have -1 in place of a parameter index, and PushAllParamValues counts from 0,
  // so the bars get their values by hand below.
  bars = new VectorBars(IRect(450.f, 175.f, 630.f, 235.f), "", DefaultVectorStyle, {-1, -1, -1, -1}, 4, kVertical);
  g.AttachControl(bars);
  const double barValues[] = {0.2, 0.5, 0.75, 1.0};
  for (int i = 0; i < 4; ++i) bars->SetValue(barValues[i], i);

  label = new IVLabelControl(IRect(10.f, 260.f, 130.f, 300.f), "Label");
  g.AttachControl(label);
  // For x from 0 to 1 the first curve is one full sine period and the second climbs from -1 to 1.
  plot = new IVPlotControl(IRect(160.f, 260.f, 400.f, 370.f),
                           {{ColorRed, [](double x) { return std::sin(x * 6.283185307179586); }},
                            {ColorBlue, [](double x) { return 2.0 * x - 1.0; }}},
                           64, "Plot");
  g.AttachControl(plot);
  swatch = new IVColorSwatchControl(IRect(410.f, 250.f, 630.f, 310.f), "Swatch", nullptr, DefaultVectorStyle,
                                    IVColorSwatchControl::kRow, {kFG, kPR, kX1, kX2}, {nullptr, nullptr, "X1", nullptr});
  g.AttachControl(swatch);

  svgButton = new ISVGButtonControl(IRect(10.f, 390.f, 60.f, 440.f), ClickAnimationAction,
                                    g.LoadSVG("vector_button_off.svg"), g.LoadSVG("vector_button_on.svg"));
  g.AttachControl(svgButton);
  svgKnob = new ISVGKnobControl(IRect(80.f, 380.f, 140.f, 440.f), g.LoadSVG("vector_knob.svg"), 0);
  g.AttachControl(svgKnob);
  svgSlider = new ISVGSliderControl(IRect(160.f, 380.f, 360.f, 440.f), g.LoadSVG("vector_handle.svg"),
                                    g.LoadSVG("vector_track.svg"), 1, kHorizontal);
  g.AttachControl(svgSlider);
  svgSwitch = new ISVGSwitchControl(IRect(380.f, 390.f, 430.f, 440.f),
                                    {g.LoadSVG("vector_switch_state0.svg"), g.LoadSVG("vector_switch_state1.svg"),
                                     g.LoadSVG("vector_switch_state2.svg")},
                                    TestDelegate::kEnumParam);
  g.AttachControl(svgSwitch);

  group = new IVGroupControl("Dials", "dials", 6.f, 24.f, 6.f, 6.f);
  g.AttachControl(group);
}

// Both callbacks must be set before OpenWindow, and gfx is null until the first of them has run.
// They capture this, so the editor has to stay at one address while the delegate can still call
// them.
GalleryEditor::GalleryEditor(float drawScale, float screenScale) : totalScale(drawScale * screenScale) {
  delegate.SetMakeGraphicsFunc([this, drawScale, screenScale]() -> IGfx* {
    gfx = new OpenCairoGfx(delegate, VectorGallery::kWidth, VectorGallery::kHeight, drawScale, screenScale);
    return gfx;
  });
  delegate.SetLayoutFunc([this](IGfx* g) { gallery.Layout(*g); });
  delegate.OpenWindow(nullptr);
  PushAllParamValues(delegate);
  gfx->Tick();
}

// Closing in the destructor body means gallery, gfx and the delegate itself still exist while the
// window goes away.
GalleryEditor::~GalleryEditor() { delegate.CloseWindow(); }

Pixel GalleryEditor::At(float x, float y) const {
  // At a total scale of 2, x = 100.3 gives 200.6 and so pixel 200. The floor sends -0.5 to -1,
  // where a plain cast would give 0.
  return gfx->At(int(std::floor(x * totalScale)), int(std::floor(y * totalScale)));
}

}  // namespace gfxtest
