// Drawing the gallery of every vector and SVG control through the cairo back end at a total
// scale of 2: the whole gallery redrawn, and one knob redrawn after a value change.
#include <benchmark/benchmark.h>

#include "vector_gallery.h"

namespace {

using namespace gfxtest;

void BM_VectorGalleryFullRedrawScale2(benchmark::State& state) {
  GalleryEditor editor(1.f, 2.f);
  for (auto _ : state) {
    editor.gfx->SetAllControlsDirty();
    benchmark::DoNotOptimize(editor.gfx->Tick());
  }
}
BENCHMARK(BM_VectorGalleryFullRedrawScale2)->Unit(benchmark::kMillisecond);

void BM_VectorGalleryKnobRedrawScale2(benchmark::State& state) {
  GalleryEditor editor(1.f, 2.f);
  IVKnobControl* knob = editor.gallery.knob;
  int step = 0;
  for (auto _ : state) {
    knob->SetValueFromPlugin(double(step) / 100.0);
    step = (step + 1) % 101;
    benchmark::DoNotOptimize(editor.gfx->Tick());
  }
}
BENCHMARK(BM_VectorGalleryKnobRedrawScale2)->Unit(benchmark::kMicrosecond);

}  // namespace
