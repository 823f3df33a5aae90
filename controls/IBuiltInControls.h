// The controls the graphics object keeps apart from its control list: the corner
// resizer, the in-editor popup menu and text entry, the frame-rate display and the value
// bubbles. Here only what the graphics itself asks of them; the controls fill them in.
#pragma once

#include "controls/IControl.h"

namespace plugfw {
namespace gfx {

class IPopupMenu;

class ICornerResizerControl : public IControl {
 public:
  using IControl::IControl;
};

class IPopupMenuControl : public IControl {
 public:
  using IControl::IControl;

  // 0 while collapsed; above 0 while a menu expands, is shown or collapses.
  virtual int GetState() const = 0;
  // Shows the menu anchored at the bounds; the choice comes back through the graphics.
  virtual void CreatePopupMenu(IPopupMenu& menu, const IRect& anchorBounds) = 0;
};

class ITextEntryControl : public IControl {
 public:
  using IControl::IControl;

  virtual bool EditInProgress() const = 0;
  // Opens the entry; the text comes back through the graphics.
  virtual void CreateTextEntry(int paramIdx, const ITextStyle& text, const IRect& bounds,
                               int length, const char* str) = 0;
};

class IFPSDisplayControl : public IControl {
 public:
  using IControl::IControl;
};

class IBubbleControl : public IControl {
 public:
  using IControl::IControl;
};

}  // namespace gfx
}  // namespace plugfw
