/*
 * Fills a graphics object with a fixed set of controls, for tests that draw a whole editor.
 * BuildScene loads the font and bitmaps first, then attaches controls whose drawing functions hold
 * copies of what they need, because they run after its locals are gone. ShadowPanel instead keeps
 * its picture in a layer between draws.
 */
#pragma once
// A test scene the size of the editor: the background bitmap, three knob strips, a lamp, live
// text, a few vector shapes and a panel drawn through a layer with a drop shadow.
#include <memory>
#include <vector>

#include "cairo_test_gfx.h"

namespace gfxtest {

// A panel cached in a layer, with a soft shadow under it.
class ShadowPanel : public IControl {
 public:
  explicit ShadowPanel(const IRect& bounds) : IControl(bounds) {}
  void Draw(IGfx& g) override {
    // The layer is rebuilt only when CheckLayer turns it down; otherwise the stored picture is
    // drawn as it is.
    if (!g.CheckLayer(mLayer)) {
      g.StartLayer(this, GetRECT());
      // The inset leaves a margin inside the layer for the shadow: a 120 by 40 control gets a 108
      // by 28 panel.
      g.FillRoundRect(IColor(255, 42, 46, 53), GetRECT().GetPadded(-6.f), 5.f);
      mLayer = g.EndLayer();
      IShadow shadow;
      shadow.mBlurSize = 3.f;
      shadow.mYOffset = 2.f;
      shadow.mOpacity = 0.6f;
      g.ApplyLayerDropShadow(mLayer, shadow);
    }
    g.DrawLayer(mLayer);
  }

 private:
  ILayerHandle mLayer;
};

// The pointers are for reaching the controls later; Scene does not delete them.
struct Scene {
  std::vector<DrawingControl*> knobs;
};

inline Scene BuildScene(CairoTestGfx& gfx) {
  Scene scene;
  gfx.LoadFont("Verdana Normal", "verdana.ttf");
  const IBitmap background = gfx.LoadBitmap("background.png", 1);
  const IBitmap slope = gfx.LoadBitmap("balance_gain.png", 31);
  const IBitmap mix = gfx.LoadBitmap("mix.png", 21);
  const IBitmap gain = gfx.LoadBitmap("gain.png", 49);
  const IBitmap led = gfx.LoadBitmap("led_active.png", 2);
  const IBitmap field = gfx.LoadBitmap("simple_parameter.png", 1);
  gfx.AttachControl(new DrawingControl(IRect(0, 0, 420, 400),
                                       [background](IGfx& g, const IRect& r) { g.DrawBitmapFrame(background, r, 1); }));
  gfx.AttachControl(new ShadowPanel(IRect(150, 290, 270, 330)));
  struct Knob {
    IBitmap bitmap;
    IRect rect;
    int frame;
  };
  for (const Knob& k : {Knob{slope, IRect(83, 131, 339, 387), 22}, Knob{mix, IRect(348, 219, 402, 273), 8},
                        Knob{gain, IRect(20, 219, 74, 273), 30}}) {
    // Captures k by value, because the list it refers to ends with the loop.
    auto* control = new DrawingControl(k.rect, [k](IGfx& g, const IRect& r) { g.DrawBitmapFrame(k.bitmap, r, k.frame); });
    scene.knobs.push_back(control);
    gfx.AttachControl(control);
  }
  gfx.AttachControl(new DrawingControl(IRect(26, 129, 74, 177), [led](IGfx& g, const IRect& r) { g.DrawBitmapFrame(led, r, 1); }));
  const ITextStyle text(14.f, ColorWhite, "Verdana Normal", kAlignCenter, kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
  // The field goes first so that the text lands on top of it.
  gfx.AttachControl(new DrawingControl(IRect(82, 57, 146, 89), [field, text](IGfx& g, const IRect& r) {
    g.DrawBitmapFrame(field, r, 1);
    g.DrawText(text, "1000 Hz", r);
  }));
  // The arc and the circle share the centre of the rectangle, (345, 345) here.
  gfx.AttachControl(new DrawingControl(IRect(280, 300, 410, 390), [](IGfx& g, const IRect& r) {
    g.FillRoundRect(IColor(255, 15, 17, 20), r, 6.f);
    g.DrawArc(IColor(255, 46, 196, 182), r.MW(), r.MH(), 30.f, -135.f, 60.f, nullptr, 3.f);
    g.FillCircle(IColor(255, 244, 162, 97), r.MW(), r.MH(), 8.f);
    g.DrawLine(IColor(255, 78, 168, 222), r.L + 8.f, r.B - 8.f, r.R - 8.f, r.T + 8.f, nullptr, 2.f);
  }));
  return scene;
}

}  // namespace gfxtest
