// The display tick as the window timer delivers it (WM_TIMER with the tick's id through the
// window procedure): with nothing dirty, and with one dirty control that is invalidated,
// painted through WM_PAINT and copied to the window.
#include <benchmark/benchmark.h>

#include "window_test_support.h"


static void BM_TickNothingDirty(benchmark::State& state) {
  gfxtest::WindowFixture f;
  HWND editor = f.Open();
  f.Pump(20);
  for (auto _ : state) SendMessageA(editor, WM_TIMER, plugfw::gfx::IGfxWin::kTimerID, 0);
}
BENCHMARK(BM_TickNothingDirty);

static void BM_TickOneDirtyControl(benchmark::State& state) {
  gfxtest::WindowFixture f;
  HWND editor = f.Open();
  f.Pump(20);
  for (auto _ : state) {
    f.red->SetDirty(false);
    SendMessageA(editor, WM_TIMER, plugfw::gfx::IGfxWin::kTimerID, 0);
  }
  state.counters["draws"] = double(f.red->draws);
}
BENCHMARK(BM_TickOneDirtyControl);
