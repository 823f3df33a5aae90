// Event dispatch through an editor of 30 controls: the hit test of every mouse move.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "recording_gfx.h"

namespace {

using namespace gfxtest;

constexpr int kColumns = 6;
constexpr int kRows = 5;
constexpr float kCell = 60.f;

// A background and 29 controls in a grid, the last cell left to the background; every
// second control is bound to a parameter, a few are disabled or hidden.
struct BenchEditor {
  BenchEditor() : graphics(std::make_unique<RecordingGfx>(delegate)) {
    graphics->AttachControl(new TestControl("bg", IRect(0, 0, 420, 400)));
    for (int i = 0; i < kColumns * kRows - 1; ++i) {
      const float x = 20.f + static_cast<float>(i % kColumns) * kCell;
      const float y = 20.f + static_cast<float>(i / kColumns) * kCell;
      auto* control = new TestControl("c", IRect(x, y, x + kCell - 10.f, y + kCell - 10.f),
                                      i % 2 == 0 ? i % TestDelegate::kNumParams : -1);
      control->logOverOut = false;
      if (i % 7 == 3) control->SetDisabled(true);
      if (i % 11 == 5) control->Hide(true);
      graphics->AttachControl(control);
    }
    graphics->EnableMouseOver(true);
    // A path across the editor that enters and leaves controls.
    for (int step = 0; step < 256; ++step) {
      path.push_back({static_cast<float>((step * 37) % 420), static_cast<float>((step * 53) % 400)});
    }
  }

  TestDelegate delegate;
  std::unique_ptr<RecordingGfx> graphics;
  std::vector<std::pair<float, float>> path;
};

void BM_MouseMoveHitTest(benchmark::State& state) {
  BenchEditor editor;
  const IMouseModifiers none(false);
  size_t i = 0;
  for (auto _ : state) {
    const auto& point = editor.path[i++ & 255];
    benchmark::DoNotOptimize(editor.graphics->OnMouseOver(point.first, point.second, none));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MouseMoveHitTest);

void BM_ClickQuery(benchmark::State& state) {
  BenchEditor editor;
  size_t i = 0;
  for (auto _ : state) {
    const auto& point = editor.path[i++ & 255];
    benchmark::DoNotOptimize(editor.graphics->GetMouseControl(point.first, point.second, false));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ClickQuery);

// A drag of a captured control: the capture map answers before any hit test.
void BM_CapturedDrag(benchmark::State& state) {
  BenchEditor editor;
  editor.graphics->OnMouseDown(Point(45, 45));
  size_t i = 0;
  for (auto _ : state) {
    const auto& point = editor.path[i++ & 255];
    editor.graphics->OnMouseDrag(Point(point.first, point.second, IMouseModifiers(true), 1.f, 1.f));
  }
  editor.graphics->OnMouseUp(Point(45, 45));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CapturedDrag);

}  // namespace
