// Drawing a bitmap knob's frame through the cairo back end at draw scale 2.
#include <benchmark/benchmark.h>

#include "cairo_test_gfx.h"
#include "controls/IBitmapControls.h"

namespace {

using namespace gfxtest;

void BM_BitmapKnobFrame(benchmark::State& state) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 420, 400, 2.f, 2.f);
  const IBitmap strip = gfx.LoadBitmap("balance_gain.png", 31);
  if (!strip.IsValid()) {
    state.SkipWithError("balance_gain.png did not load");
    return;
  }
  IBKnobControl knob(83.f, 131.f, strip, -1);
  gfx.PathTransformReset(true);
  gfx.SetClipRegion(IRect(0.f, 0.f, 420.f, 400.f));
  int frame = 0;
  for (auto _ : state) {
    // Steps through 31 evenly spaced values, so that successive draws differ: frame 0 gives 0.0,
    // frame 15 gives 0.5 and frame 30 gives 1.0, after which the count wraps to 0.
    knob.SetValue(double(frame) / 30.0);
    frame = (frame + 1) % 31;
    knob.Draw(gfx);
  }
}
BENCHMARK(BM_BitmapKnobFrame);

}  // namespace
