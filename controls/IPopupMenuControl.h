// The popup menu drawn inside the editor: panels of cells laid out near the anchor, faded
// in and out, submenus opening when the mouse rests on their rows, menus taller than the
// editor scrolled by arrow rows, and the clicked item handed back through the menu's
// completion function and the graphics.
#pragma once

#include <memory>
#include <vector>

#include "controls/IControl.h"
#include "graphics/IPopupMenu.h"

namespace plugfw {
namespace gfx {

class IPopupMenuControl : public IControl {
 public:
  enum EPopupState : int {
    kIdle = 0,
    kExpanding = 1,
    kExpanded = 2,
    kCollapsing = 3,
    kItemChosen = 4,
    kSubmenuExpanding = 5,
    kCollapsed = 6,
  };
  // Where a callout arrow would point from: 0 above, 1 right, 2 below, 3 left of the anchor.
  enum ECalloutDir : int { kAbove = 0, kRight = 1, kBelow = 2, kLeft = 3 };

  // One shown menu or submenu.
  struct MenuPanel {
    IPopupMenu* menu = nullptr;        // not owned
    std::vector<IRect> cells;          // one per visible row; fixed once built
    IRect outerRECT;                   // the visible rectangle grown by the panel margin
    IRect visibleRECT;
    int maxVisibleCells = 0;           // scroll mode only
    bool visible = true;
    IBlend blend{kBlendDefault, 0.f};  // the weight is the panel's opacity
    IRect cellSize;                    // origin and the size of one cell
    const IRect* highlightedCell = nullptr;  // the row whose submenu is open
    const IRect* chosenCell = nullptr;
    int parentIdx = -1;
    bool scrollMode = false;
    int scrollOffset = 0;  // index of the item shown in the first row

    int NRows() const { return int(cells.size()); }
    // The row of a cell of this panel, or -1.
    int RowOf(const IRect* cell) const;
    bool ShowsUpArrow(int row) const { return scrollMode && row == 0 && scrollOffset > 0; }
    bool ShowsDownArrow(int row) const;
  };

  explicit IPopupMenuControl(int paramIdx = -1, const ITextStyle& text = DefaultLabelTextStyle,
                             const IRect& collapsedBounds = IRect(), const IRect& expandedBounds = IRect());
  ~IPopupMenuControl() override;

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  // The wheel does nothing over a menu.
  void OnMouseWheel(float, float, const IMouseModifiers&, float) override {}
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void Draw(IGfx& graphics) override;
  void OnAnimationEnd() override;

  // 0 while idle; above 0 while a menu opens, is shown or closes.
  virtual int GetState() const { return mState; }
  // True while a shown menu takes every pointer event (opening, open, submenu opening); a
  // menu that has been answered and is only finishing its fade takes none.
  bool TakesEvents() const;
  // Lays out and shows the menu near the anchor; does nothing unless idle. An empty menu is
  // answered at once with nothing chosen.
  virtual void CreatePopupMenu(IPopupMenu& menu, const IRect& anchorBounds);
  // Takes a menu off the screen at once. With report, a shown menu is answered first as a
  // click outside every row would answer it (nothing chosen); without, nothing is reported
  // (its requester is gone and the menu with it).
  void DropMenu(bool report);

  // Read-only views for the editor's own checks.
  int NPanels() const { return int(mPanels.size()); }
  const MenuPanel* GetPanel(int idx) const;
  const IRect* GetMouseOverCell() const { return mMouseOverCell; }
  bool GetSubmenuOpen() const { return mSubmenuOpen; }
  int GetCalloutDir() const { return mCalloutDir; }
  void SetMaxColumnItems(int count) { mMaxColumnItems = count; }
  void SetScrollIfTooBig(bool scroll) { mScrollIfTooBig = scroll; }

 protected:
  // Drawing hooks.
  virtual void DrawCalloutArrow(IGfx& graphics, const IRect& bounds, const IBlend* blend);
  virtual void DrawSubmenuCalloutArrow(IGfx& graphics, const IRect& bounds, const IBlend* blend);
  virtual void DrawPanelBackground(IGfx& graphics, MenuPanel& panel);
  virtual void DrawPanelShadow(IGfx& graphics, MenuPanel& panel);
  virtual void DrawCellBackground(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item& item,
                                  bool selected, const IBlend* blend);
  virtual void DrawCellText(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item& item, bool selected,
                            const IBlend* blend);
  virtual void DrawTick(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item& item, bool selected,
                        const IBlend* blend);
  virtual void DrawSubmenuArrow(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item& item,
                                bool selected, const IBlend* blend);
  virtual void DrawUpArrow(IGfx& graphics, const IRect& bounds, bool selected, const IBlend* blend);
  virtual void DrawDownArrow(IGfx& graphics, const IRect& bounds, bool selected, const IBlend* blend);
  virtual void DrawSeparator(IGfx& graphics, const IRect& bounds, const IBlend* blend);
  // The click handler: reports the item of the mouse-over row (or nothing) and closes.
  virtual void OnItemChosen();

 private:
  static void FadeAction(IControl* control);
  static void FadeStep(IControl* control);

  // Widest and tallest item text of the menu, measured with the control's text style.
  void MeasureCell(IPopupMenu& menu, float& cellWidth, float& textHeight) const;
  void ContentSize(IPopupMenu& menu, float& width, float& height) const;
  void PlaceRootPanel(IPopupMenu& menu, float& x, float& y);
  MenuPanel* BuildPanel(IPopupMenu& menu, float x, float y, int parentIdx);
  void LayRows(MenuPanel& panel, int count, float x, float y, float cellWidth, float textHeight);
  MenuPanel* BuildSubmenuPanel(IPopupMenu& submenu, const IRect& row, int parentIdx);
  // The first row holding the point whose item is enabled; null when none.
  const IRect* HitCell(const MenuPanel& panel, float x, float y) const;
  void ApplySubmenuRule();
  void ScrollAtEdges();
  void HideDescendants(int panelIdx);
  void ShowWithAncestors(MenuPanel& panel);
  MenuPanel* FindPanel(const IPopupMenu* menu) const;
  int IndexOf(const MenuPanel* panel) const;
  void SetAllOpacities(float opacity);
  void DrawPanel(IGfx& graphics, MenuPanel& panel);
  void DrawRow(IGfx& graphics, MenuPanel& panel, int row);
  bool IsHighlighted(const MenuPanel& panel, const IRect* cell) const;
  float CalloutSize() const { return mCallout ? mCalloutSize : 0.f; }
  void ResetToIdle();

  std::vector<std::unique_ptr<MenuPanel>> mPanels;
  MenuPanel* mActivePanel = nullptr;
  MenuPanel* mNewestPanel = nullptr;
  int mState = kIdle;
  const IRect* mMouseOverCell = nullptr;
  IPopupMenu* mMenu = nullptr;
  int mMaxColumnItems = 0;
  bool mScrollIfTooBig = true;
  bool mCallout = false;
  bool mMenuHasSubmenu = false;
  bool mPreferBelow = true;
  bool mExpandRight = true;
  bool mSubmenuOpen = false;
  float mCellGap = 2.f;
  float mSeparatorSize = 2.f;
  float mRoundness = 5.f;
  float mPanelMargin = 10.f;
  float mMaxOpacity = 0.95f;
  float mSubmenuOffset = 0.f;
  float mTextOffset = 5.f;
  float mTickWidth = 10.f;
  float mArrowWidth = 8.f;
  float mCellInset = 5.f;
  float mCalloutSize = 8.f;
  IRect mAnchorArea;
  int mCalloutDir = kRight;
  IRect mCalloutArrowBounds;
  IRect mSubMenuCalloutArrowBounds;
  IRect mMenuArea;
  IColor mPanelBackgroundColor = ColorWhite;
  IColor mCellBackgroundColor = ColorBlue;
  IColor mItemMouseoverColor = ColorWhite;
  IColor mItemColor = ColorBlack;
  IColor mDisabledItemColor = ColorGray127;
  IColor mSeparatorColor = ColorGray200;
  IRect mCollapsedBounds;
  IRect mExpandedBounds;
};

}  // namespace gfx
}  // namespace plugfw
