// The cairo graphics opened through the delegate, so that the layout's controls are
// attached to an open editor and events reach them; with a clipboard and a scripted
// platform menu.
#pragma once

#include <functional>
#include <string>

#include "cairo_test_gfx.h"

namespace gfxtest {

constexpr float kScreenScale = 2.f;  // the 2x strips drawn 1:1

class OpenCairoGfx : public CairoTestGfx {
 public:
  using CairoTestGfx::CairoTestGfx;
  void* OpenWindow(void*) override {
    MarkWindowOpened();
    GetDelegate()->LayoutUI(this);
    GetDelegate()->OnUIOpen();
    return this;
  }
  bool GetTextFromClipboard(plugfw::TextBuffer& text) override {
    if (!clipboardFull) return false;
    text.Set(clipboard.c_str());
    return true;
  }
  bool SetTextInClipboard(const char* text) override {
    clipboard = text ? text : "";
    clipboardFull = true;
    return true;
  }
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRect&, bool&) override {
    ++menusShown;
    if (menuAnswer < 0) return nullptr;
    menu.SetChosenItemIdx(menuAnswer);
    return &menu;
  }

  std::string clipboard;
  bool clipboardFull = false;
  int menuAnswer = -1;
  int menusShown = 0;
};

class CairoEditor {
 public:
  CairoEditor(int width, int height, std::function<void(IGfx&)> layout) {
    delegate.SetMakeGraphicsFunc([this, width, height]() -> IGfx* {
      gfx = new OpenCairoGfx(delegate, width, height, 1.f, kScreenScale);
      return gfx;
    });
    delegate.SetLayoutFunc([layout](IGfx* g) { layout(*g); });
    delegate.OpenWindow(nullptr);
  }
  TestDelegate delegate;
  OpenCairoGfx* gfx = nullptr;
};

}  // namespace gfxtest
