// Drawing speed of the cairo back end: a full redraw of an editor-sized scene at draw scale 1
// and 2, a redraw of one dirty control, and loading a bitmap cold and from the cache.
#include <benchmark/benchmark.h>

#include "test_scene.h"

namespace {

using namespace gfxtest;

void FullRedraw(benchmark::State& state) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 420, 400, float(state.range(0)));
  BuildScene(gfx);
  gfx.Tick();
  for (auto _ : state) {
    gfx.SetAllControlsDirty();
    gfx.Tick();
  }
}
BENCHMARK(FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void OneDirtyControl(benchmark::State& state) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 420, 400, float(state.range(0)));
  Scene scene = BuildScene(gfx);
  gfx.Tick();
  for (auto _ : state) {
    scene.knobs[1]->SetDirty(false);
    gfx.Tick();
  }
}
BENCHMARK(OneDirtyControl)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

const char* const kBitmaps[] = {"background.png", "balance_gain.png", "mix.png", "gain.png", "led_clip.png"};

// Each iteration starts with empty caches: the PNG is decoded (and at screen scale 1 rescaled).
void LoadBitmapCold(benchmark::State& state) {
  const char* name = kBitmaps[state.range(1)];
  state.SetLabel(name);
  for (auto _ : state) {
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 420, 400, 1.f, float(state.range(0)));
    benchmark::DoNotOptimize(gfx.LoadBitmap(name, 1).GetAPIBitmap());
  }
}
BENCHMARK(LoadBitmapCold)->ArgsProduct({{1, 2}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

void LoadBitmapCached(benchmark::State& state) {
  const char* name = kBitmaps[state.range(0)];
  state.SetLabel(name);
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 420, 400);
  gfx.LoadBitmap(name, 1);
  for (auto _ : state) benchmark::DoNotOptimize(gfx.LoadBitmap(name, 1).GetAPIBitmap());
}
BENCHMARK(LoadBitmapCached)->DenseRange(0, 4);

}  // namespace
