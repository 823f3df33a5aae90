// Vector buttons and switches: a push button, a multi-state switch, a two-text toggle, a
// switch whose handle slides between positions, a row or column of tabs and a list of
// radio buttons, all drawn with the pressable shapes of the vector base.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "controls/IControlBases.h"
#include "controls/IVectorBase.h"

namespace plugfw {
namespace gfx {

// Push button with no state of its own: presses go to the button base, since no mouse-down handler
// is declared here, and the look comes from the vector base. By default a click runs
// SplashClickAction, the label sits inside the button and the value text does not.
class IVButtonControl : public IButtonControlBase, public IVectorBase {
 public:
  IVButtonControl(const IRect& bounds, IControlFunction action = SplashClickAction,
                  const char* label = "", const IVectorStyle& style = DefaultVectorStyle,
                  bool labelInButton = true, bool valueInButton = false,
                  IVectorShape shape = IVectorShape::Rectangle);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  bool IsHit(float x, float y) const override;
};

// Base of the toggle and the slide switch, which both inherit its hit test, mouse-out and
// cancelled-touch handling, so a change to those reaches all three. The tab switch does not derive
// from it.
class IVSwitchControl : public ISwitchControlBase, public IVectorBase {
 public:
  IVSwitchControl(const IRect& bounds, int paramIdx = -1, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, bool valueInButton = false);
  // With no parameter to bind, the caller gives the number of states here; the parameter form
  // above has no such argument.
  IVSwitchControl(const IRect& bounds, IControlFunction action, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, int numStates = 2,
                  bool valueInButton = false);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  bool IsHit(float x, float y) const override;
  void OnMouseOut() override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;
  void OnInit() override;
  // Every value; the bound parameter's display text becomes the value string.
  void SetDirty(bool triggerAction = true, int valIdx = -1) override;
  int GetSelectedIdx() const;

 private:
  // Private, so the derived switches cannot call it and have to pass style, label and value flag
  // through a base constructor.
  void Setup(const IVectorStyle& style, const char* label, bool valueInButton);
};

// A switch narrowed to off and on: the action form takes a bool initial state in place of a number
// of states, and neither constructor offers valueInButton.
class IVToggleControl : public IVSwitchControl {
 public:
  IVToggleControl(const IRect& bounds, int paramIdx = -1, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, const char* offText = "OFF",
                  const char* onText = "ON");
  IVToggleControl(const IRect& bounds, IControlFunction action, const char* label = "",
                  const IVectorStyle& style = DefaultVectorStyle, const char* offText = "OFF",
                  const char* onText = "ON", bool initialState = false);

  void DrawWidget(IGfx& graphics) override;
  // The on or off text, whatever the show-value flag.
  void DrawValue(IGfx& graphics, bool mouseOver) override;

 private:
  // Kept apart from the value string, which the switch's SetDirty fills with the parameter's
  // display text.
  TextBuffer mOffText;
  TextBuffer mOnText;
};

// The handle travels from a start rectangle to an end rectangle, and a third one holds where it is
// now.
class IVSlideSwitchControl : public IVSwitchControl {
 public:
  // valueInButton defaults to true here, while the plain switch defaults to false.
  IVSlideSwitchControl(const IRect& bounds, int paramIdx = -1, const char* label = "",
                       const IVectorStyle& style = DefaultVectorStyle, bool valueInButton = true,
                       int direction = kHorizontal);
  // The action runs once the slide has finished.
  IVSlideSwitchControl(const IRect& bounds, IControlFunction action, const char* label = "",
                       const IVectorStyle& style = DefaultVectorStyle, bool valueInButton = true,
                       int direction = kHorizontal, int numStates = 2, int initialValue = 0);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  // A hook introduced at this level: a derived class can replace the track drawing without
  // replacing DrawWidget.
  virtual void DrawTrack(IGfx& graphics, const IRect& bounds);
  void OnResize() override;
  // Default arguments are picked by the static type of the caller's pointer, so they have to stay
  // equal to those of the base declaration; otherwise the same call would act differently through
  // a base pointer.
  void SetDirty(bool triggerAction = true, int valIdx = -1) override;
  void OnAnimationEnd() override;

  // The three getters return references to the members, so a reference kept by the caller shows
  // later positions, not the one at the time of the call.
  const IRect& GetStartHandle() const { return mStartHandleBounds; }
  const IRect& GetEndHandle() const { return mEndHandleBounds; }
  const IRect& GetCurrentHandle() const { return mHandleBounds; }

 private:
  // Static, so both can be passed as plain functions; the control arrives as the argument instead
  // of through this.
  static void StartSlide(IControl* control);
  static void SlideStep(IControl* control);
  void UpdateRects();
  void MoveHandle(double progress);

  IRect mStartHandleBounds;
  IRect mEndHandleBounds;
  IRect mHandleBounds;
  int32_t mDirection;
};

// Each tab has a rectangle in mButtons and a text in mTabLabels, matched by index. Drawing of one
// tab and the hit test are virtual, which lets the radio buttons reuse the rest.
class IVTabSwitchControl : public ISwitchControlBase, public IVectorBase {
 public:
  // Position of a tab in its row: first, middle, last (a single tab is last).
  enum ETabPosition : int32_t { kFirst = 0, kMiddle = 1, kLast = 2 };

  IVTabSwitchControl(const IRect& bounds, int paramIdx = -1,
                     std::initializer_list<const char*> options = {}, const char* label = "",
                     const IVectorStyle& style = DefaultVectorStyle,
                     IVectorShape shape = IVectorShape::Rectangle, int direction = kHorizontal);
  // The texts have no default here, unlike in the parameter form, so the caller has to supply the
  // list.
  IVTabSwitchControl(const IRect& bounds, IControlFunction action,
                     std::initializer_list<const char*> options, const char* label = "",
                     const IVectorStyle& style = DefaultVectorStyle,
                     IVectorShape shape = IVectorShape::Rectangle, int direction = kHorizontal);

  // The position tells a tab which of its ends are outer ones: four tabs get kFirst, kMiddle,
  // kMiddle, kLast.
  virtual void DrawButton(IGfx& graphics, const IRect& bounds, bool pressed, bool mouseOver,
                          ETabPosition position, bool disabled);
  // The first tab holding the point, or -1.
  virtual int GetTabIdxAtPoint(float x, float y) const;

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnInit() override;

  int GetSelectedIdx() const;
  const char* GetSelectedTabText() const;
  int GetMouseOverTab() const { return mMouseOverButton; }
  int NTabs() const { return int(mButtons.size()); }
  // No range check: idx has to lie in 0 to NTabs() - 1, so test for the -1 of GetMouseOverTab()
  // before passing it on.
  const IRect& GetTabBounds(int idx) const { return mButtons[size_t(idx)]; }
  const char* GetTabText(int idx) const;

 protected:
  void SetTabTexts(std::initializer_list<const char*> options);
  void DrawTabText(IGfx& graphics, int idx, const IRect& bounds, const ITextStyle& style);

  IVectorShape mTabShape;
  // -1 stands for no tab, the same convention as GetTabIdxAtPoint.
  int32_t mMouseOverButton = -1;
  std::vector<IRect> mButtons;
  std::vector<TextBuffer> mTabLabels;
  int32_t mDirection;
};

// Tabs shown as a list, vertical and elliptic by default. It replaces widget drawing and the hit
// test and inherits the mouse handlers of the tab switch.
class IVRadioButtonControl : public IVTabSwitchControl {
 public:
  IVRadioButtonControl(const IRect& bounds, int paramIdx = -1,
                       std::initializer_list<const char*> options = {}, const char* label = "",
                       const IVectorStyle& style = DefaultVectorStyle,
                       IVectorShape shape = IVectorShape::Ellipse, int direction = kVertical,
                       float buttonSize = 10.f);
  IVRadioButtonControl(const IRect& bounds, IControlFunction action,
                       std::initializer_list<const char*> options, const char* label = "",
                       const IVectorStyle& style = DefaultVectorStyle,
                       IVectorShape shape = IVectorShape::Ellipse, int direction = kVertical,
                       float buttonSize = 10.f);

  void DrawWidget(IGfx& graphics) override;
  int GetTabIdxAtPoint(float x, float y) const override;
  // Stores the flag and nothing else: the call causes no redraw and no new layout.
  void SetButtonsOnly(bool only) { mOnlyButtonsRespondToMouse = only; }

 private:
  void AlignText();

  // This size and the hit width have no initializer, so both constructors must set them before the
  // first use.
  float mButtonSize;
  float mHitWidth;
  bool mOnlyButtonsRespondToMouse = false;
};

}  // namespace gfx
}  // namespace plugfw
