// The effect's editor as the display tick draws it (WM_TIMER through the window procedure,
// painted through WM_PAINT and copied to the window): every control redrawn at draw scale 1
// and 2, the Slope knob redrawn while it is dragged, and the plug-in's idle work with the
// editor open.
#include <benchmark/benchmark.h>

#include "editor_support.h"
#include "graphics/IGfxWin.h"

namespace {

using editor_test::EditorFixture;
using editor_test::P;

void Tick(EditorFixture& f) {
  SendMessageA(f.Editor(), WM_TIMER, plugfw::gfx::IGfxWin::kTimerID, 0);
}

void BM_FullRedraw(benchmark::State& state) {
  EditorFixture f;
  f.rig->Set(P::kGuiScale, double(state.range(0)));
  f.Open();
  for (auto _ : state) {
    f.Gfx()->SetAllControlsDirty();
    Tick(f);
  }
  state.counters["pixels"] = double(f.Pixels().width) * double(f.Pixels().height);
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DraggedKnobRedraw(benchmark::State& state) {
  EditorFixture f;
  f.rig->Set(P::kGuiScale, double(state.range(0)));
  f.Open();
  constexpr int kSlopeKnob = 16;
  plugfw::gfx::IControl* knob = f.Gfx()->GetControl(kSlopeKnob);
  int step = 0;
  for (auto _ : state) {
    knob->SetValue(double(step++ % 31) / 30.0, 0);
    knob->SetDirty(false);
    Tick(f);
  }
}
BENCHMARK(BM_DraggedKnobRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_IdleWorkEditorOpen(benchmark::State& state) {
  EditorFixture f;
  f.Open();
  for (auto _ : state) f.Effect().OnIdle();
}
BENCHMARK(BM_IdleWorkEditorOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
