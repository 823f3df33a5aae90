// The effect's editor as the display tick draws it (WM_TIMER through the window procedure,
// painted through WM_PAINT and copied to the window): every control redrawn at draw scale 1
// and 2, the Slope knob redrawn while it is dragged, the plug-in's idle work with the editor
// open, and the editor at its largest size shown with and without a text entry typed into.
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

// The editor at host scale 3 and GUI Scale 2.5 (3150 x 3000 pixels), opened, shown and
// closed as the host tools' editor command does it: with no input (0), and with a double-click
// in the frequency field and four digits typed, each input followed by a person's pause of
// 400 ms on the editor's clock, through which the entry's cursor blinks (1). The entry costs
// little more than the editor it is typed into: a blink repaints the entry alone.
void BM_LargestEditorTextEntry(benchmark::State& state) {
  const bool typing = state.range(0) == 1;
  double blitted = 0, width = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      EditorFixture f(288);
      f.rig->Set(P::kGuiScale, 2.5);
      state.ResumeTiming();
      f.Open();
      f.Pump(400);
      if (typing) {
        f.Click(114, 73);
        f.Pump(400);
        f.Click(114, 73);
        f.Pump(400);
        for (char digit : {'1', '2', '3', '4'}) {
          f.Key(UINT(digit));
          f.Pump(400);
        }
      }
      const platform_test::Pixels shown = f.Pixels();
      width = double(shown.width);
      if (typing && !f.Gfx()->GetControlInTextEntry()) state.SkipWithError("no text entry opened");
      blitted += double(platform_test::PixelsBlitted(f.Editor()));
      f.Close();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  if (width != 3150) state.SkipWithError("the editor is not 3150 pixels wide");
  state.counters["pixels_blitted"] = blitted / double(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_LargestEditorTextEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
