#include "vst3_test_editor.h"

#include "controls/IControlBases.h"
#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfxWin.h"
#include "graphics/IPopupMenu.h"

namespace vst3_test {

namespace {

using plugfw::IKeyPress;
using plugfw::gfx::IColor;
using plugfw::gfx::IControl;
using plugfw::gfx::IGfx;
using plugfw::gfx::IMouseModifiers;
using plugfw::gfx::IPopupMenu;
using plugfw::gfx::IRect;

IRect RectOf(const int (&r)[4]) {
  return IRect(float(r[0]), float(r[1]), float(r[2]), float(r[3]));
}

IColor ColorOf(unsigned rgb) {
  return IColor(255, int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

class Panel : public IControl {
 public:
  explicit Panel(TestEditorLog& log)
      : IControl(IRect(0, 0, TestEditorLayout::kWidth, TestEditorLayout::kHeight)), mLog(log) {}
  void Draw(IGfx& g) override { g.FillRect(ColorOf(TestEditorLayout::kPanelRGB), GetRECT()); }
  bool OnKeyDown(float, float, const IKeyPress& key) override {
    mLog.keys.push_back(key.vk);
    return true;
  }

 private:
  TestEditorLog& mLog;
};

// A bar whose filled height shows the value; dragged like a knob.
class LevelBar : public plugfw::gfx::IKnobControlBase {
 public:
  LevelBar(TestEditorLog& log) : IKnobControlBase(RectOf(TestEditorLayout::kLevel), 0), mLog(log) {}
  void Draw(IGfx& g) override {
    const IRect& r = GetRECT();
    g.FillRect(IColor(255, 0, 0, 0), r);
    const float top = r.B - float(GetValue()) * r.H();
    g.FillRect(ColorOf(TestEditorLayout::kLevelRGB), IRect(r.L, top, r.R, r.B));
  }
  void CreateContextMenu(IPopupMenu& menu) override {
    menu.AddItem("A", IPopupMenu::kAppend, IPopupMenu::Item::kDisabled);
    menu.AddItem("B");
  }
  void OnContextMenuSelection(int itemIdx) override { mLog.contextMenuChoices.push_back(itemIdx); }

 private:
  TestEditorLog& mLog;
};

class Swatch : public IControl {
 public:
  Swatch(const IRect& bounds, int paramIdx, unsigned rgb) : IControl(bounds, paramIdx), mRGB(rgb) {}
  void Draw(IGfx& g) override { g.FillRect(ColorOf(mRGB), GetRECT()); }

 private:
  unsigned mRGB;
};

// Toggles the editor's draw scale between 1 and 2.
class ScaleButton : public Swatch {
 public:
  ScaleButton() : Swatch(RectOf(TestEditorLayout::kScale), -1, 0xE0E0E0) {}
  void OnMouseDown(float, float, const IMouseModifiers&) override {
    IGfx* ui = GetUI();
    if (!ui) return;
    ui->Resize(TestEditorLayout::kWidth, TestEditorLayout::kHeight,
               ui->GetDrawScale() > 1.5f ? 1.f : 2.f);
  }
};

}  // namespace

void InstallTestEditor(plugfw::gfx::IGEditorDelegate& delegate, void* module, TestEditorLog& log) {
  delegate.SetMakeGraphicsFunc([&delegate, module]() -> IGfx* {
    auto* graphics = new plugfw::gfx::IGfxWin(delegate, TestEditorLayout::kWidth,
                                              TestEditorLayout::kHeight, 60);
    graphics->SetPlatformModule(module);
    return graphics;
  });
  delegate.SetLayoutFunc([&log](IGfx* g) {
    if (!g || g->NControls() > 0) return;
    g->AttachControl(new Panel(log));
    g->AttachControl(new LevelBar(log));
    g->AttachControl(new Swatch(RectOf(TestEditorLayout::kMode), 1, TestEditorLayout::kModeRGB));
    g->AttachControl(new ScaleButton());
  });
}

}  // namespace vst3_test
