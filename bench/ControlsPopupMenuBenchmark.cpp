// Drawing the in-editor popup menu, 30 items, through the cairo back end at draw scale 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "cairo_test_gfx.h"
#include "controls/IPopupMenuControl.h"

namespace {

using namespace gfxtest;

// The graphics opened through the delegate, so that the layout's controls can show menus.
class OpenGfx : public CairoTestGfx {
 public:
  using CairoTestGfx::CairoTestGfx;
  // Creates no native window: it marks the graphics as open, runs the delegate's layout, which
  // attaches the controls, and returns itself as a non-null handle.
  void* OpenWindow(void*) override {
    MarkWindowOpened();
    GetDelegate()->LayoutUI(this);
    return this;
  }
};

// Draws nothing; it only gives the menu a control to belong to and a rectangle to open beside.
class Requester : public IControl {
 public:
  using IControl::IControl;
  void Draw(IGfx&) override {}
};

void BM_PopupMenu30Items(benchmark::State& state) {
  TestDelegate delegate;
  OpenGfx* gfx = nullptr;
  Requester* requester = nullptr;
  delegate.SetMakeGraphicsFunc([&]() -> IGfx* {
    gfx = new OpenGfx(delegate, 420, 400, 2.f, 1.f);
    return gfx;
  });
  delegate.SetLayoutFunc([&](IGfx* g) {
    g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    requester = new Requester(IRect(180, 190, 240, 210));
    g->AttachControl(requester);
    g->AttachPopupMenuControl(DefaultLabelTextStyle);
  });
  // This runs the two functions set above, so it must come before gfx and requester are used; both
  // are null until then.
  delegate.OpenWindow(nullptr);
  IPopupMenu menu;
  for (int i = 1; i <= 30; ++i) {
    const int flags = i == 3 ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags;
    menu.AddItem(("Item " + std::to_string(i)).c_str(), IPopupMenu::kAppend, flags);
  }
  gfx->CreatePopupMenu(*requester, menu, requester->GetRECT(), 0);
  IPopupMenuControl* popup = gfx->GetPopupMenuControl();
  // Until the opening fade has run.
  for (int i = 0; i < 100 && popup->GetState() != IPopupMenuControl::kExpanded; ++i) {
    // The fade needs real time to pass as well as ticks. With 100 rounds of 5 ms the wait is at
    // least half a second before the benchmark gives up.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gfx->Tick();
  }
  if (popup->GetState() != IPopupMenuControl::kExpanded) {
    state.SkipWithError("the menu did not open");
    return;
  }
  // Index 4 is the fifth cell of the first panel.
  const IRect& row = popup->GetPanel(0)->cells[4];
  popup->OnMouseOver(row.MW(), row.MH(), IMouseModifiers());  // one highlighted row
  gfx->PathTransformReset(true);
  gfx->SetClipRegion(IRect(0.f, 0.f, 420.f, 400.f));
  // Only the popup is drawn in the timed loop, without the control beneath it or a tick.
  for (auto _ : state) popup->Draw(*gfx);
  state.counters["rows"] = double(popup->GetPanel(0)->NRows());
  delegate.CloseWindow();
}
BENCHMARK(BM_PopupMenu30Items);

}  // namespace
