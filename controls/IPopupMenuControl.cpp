/*
 * Shows a popup menu and its submenus as panels drawn by one control, and reports the chosen item
 * back. CreatePopupMenu places and builds the root panel; mouse moves set mActivePanel and
 * mMouseOverCell, build submenu panels on demand and scroll long menus; a press sends the answer.
 * mState runs from kIdle through kExpanding and kExpanded to kItemChosen, kCollapsing, kCollapsed
 * and back, moved along by the fades. Panels are only appended while a menu is up and their cells
 * stay put once built, so cell pointers and parent indices hold until mPanels is cleared.
 */
#include "controls/IPopupMenuControl.h"

#include <algorithm>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

constexpr int kOpeningFadeMs = 100;
constexpr int kSubmenuFadeMs = 200;
// Share of the submenu fade after which the submenu shows (the mouse has rested long enough).
constexpr double kSubmenuShowProgress = 0.9;
constexpr float kSeparatorWeight = 0.25f;
constexpr float kSeparatorMinOpacity = 0.9f;
constexpr float kScrollArrowSize = 0.6f;
constexpr float kTickCornerRadius = 2.f;

// A row that fails this test can still be pressed: OnItemChosen then closes the menu with index
// -1.
bool Selectable(const IPopupMenu::Item& item) {
  return item.GetEnabled() && !item.GetIsTitle() && !item.GetIsSeparator() && !item.GetSubmenu();
}

// Into [low, high]; a range left empty by a panel larger than the area keeps the low end.
float ClampLowFirst(float value, float low, float high) { return std::max(low, std::min(value, high)); }

}  // namespace

// ---- Panels ----

int IPopupMenuControl::MenuPanel::RowOf(const IRect* cell) const {
  // Turns a cell pointer into its row by its distance from the first cell, so it works only for
  // pointers into this panel's own vector. Null or a cell of another panel gives -1; the third
  // cell gives 2.
  if (!cell || cells.empty()) return -1;
  const IRect* first = cells.data();
  if (cell < first || cell >= first + cells.size()) return -1;
  return int(cell - first);
}

bool IPopupMenuControl::MenuPanel::ShowsDownArrow(int row) const {
  // With 20 items in 8 rows the last row is an arrow while scrollOffset is below 12; at 12 it
  // shows the last item instead.
  return scrollMode && row == NRows() - 1 && menu && scrollOffset < menu->NItems() - NRows();
}

// ---- Construction ----

IPopupMenuControl::IPopupMenuControl(int paramIdx, const ITextStyle& text, const IRect& collapsedBounds,
                                     const IRect& expandedBounds)
    : IControl(collapsedBounds, paramIdx), mCollapsedBounds(collapsedBounds), mExpandedBounds(expandedBounds) {
  SetActionFunction(FadeAction);
  SetText(text);
  Hide(true);
}

IPopupMenuControl::~IPopupMenuControl() = default;

const IPopupMenuControl::MenuPanel* IPopupMenuControl::GetPanel(int idx) const {
  if (idx < 0 || idx >= NPanels()) return nullptr;
  return mPanels[size_t(idx)].get();
}

// False from kItemChosen onwards, so a menu that has been answered ignores hovering and DropMenu
// doesn't answer it a second time.
bool IPopupMenuControl::TakesEvents() const {
  const int state = GetState();
  return state == kExpanding || state == kExpanded || state == kSubmenuExpanding;
}

// ---- Showing a menu ----

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRect& anchorBounds) {
  // One menu at a time: a request made while another is open or still fading out is ignored.
  if (mState != kIdle) return;
  IGfx* graphics = GetUI();
  if (!graphics) return;
  if (menu.NItems() == 0) {
    // Nothing to show: answered at once, so the request's gestures end.
    menu.SetChosenItemIdx(-1);
    menu.ExecFunction();
    graphics->SetControlValueAfterPopupMenu(&menu);
    return;
  }
  // Only the address is kept, here and in the panels, so the menu must outlive its display, fades
  // included.
  mMenu = &menu;
  mMenuHasSubmenu = false;
  for (int i = 0; i < menu.NItems(); ++i) {
    if (menu.GetItem(i)->GetSubmenu()) mMenuHasSubmenu = true;
  }
  // Placement reads mMenuArea, mAnchorArea and mMenuHasSubmenu, so all three are set before
  // PlaceRootPanel runs.
  mMenuArea = IRect(0.f, 0.f, float(graphics->Width()), float(graphics->Height()));

  Hide(false);
  mState = kExpanding;
  graphics->UpdateTooltips();
  mPanels.clear();
  mActivePanel = mNewestPanel = nullptr;
  mMouseOverCell = nullptr;
  mSubmenuOpen = false;
  mAnchorArea = anchorBounds;

  float x = 0.f, y = 0.f;
  PlaceRootPanel(menu, x, y);
  MenuPanel* root = BuildPanel(menu, x, y, -1);
  mActivePanel = mNewestPanel = root;
  SetTargetRECT(root->visibleRECT);
  SetRECT(root->outerRECT);
  OnResize();
  SetDirty(true);
}

// Takes one size for all text rows from the union of the measured texts. Tick and arrow space is
// added whether or not an item uses it.
void IPopupMenuControl::MeasureCell(IPopupMenu& menu, float& cellWidth, float& textHeight) const {
  IRect span;
  for (int i = 0; i < menu.NItems(); ++i) {
    IRect bounds;
    GetUI()->MeasureText(GetText(), menu.GetItem(i)->GetText(), bounds);
    span = span.Union(bounds);
  }
  cellWidth = span.W() + 2.f * mTextOffset + mArrowWidth + mTickWidth;
  textHeight = span.H();
}

void IPopupMenuControl::ContentSize(IPopupMenu& menu, float& width, float& height) const {
  float textHeight = 0.f;
  MeasureCell(menu, width, textHeight);
  int separators = 0;
  for (int i = 0; i < menu.NItems(); ++i) {
    if (menu.GetItem(i)->GetIsSeparator()) ++separators;
  }
  const int items = menu.NItems();
  // Height of a single column, without inset or outer margin. Five items, one of them a separator,
  // with text 20, separator 2 and gap 1 high give 80 + 2 + 4 = 86.
  height = float(items - separators) * textHeight + float(separators) * mSeparatorSize +
           float(items - 1) * mCellGap;
}

// Tries beside the anchor first, then below or above it, then beside it again with y pinned to the
// limit. After that mPreferBelow, and last of all the submenu case, may override the result. The
// size comes from a one-column estimate, since no cells exist yet.
void IPopupMenuControl::PlaceRootPanel(IPopupMenu& menu, float& x, float& y) {
  float w = 0.f, h = 0.f;
  ContentSize(menu, w, h);
  const IRect& a = mAnchorArea;
  const IRect& g = mMenuArea;
  const float t = CalloutSize();
  const float m = mPanelMargin;
  const float leftLimit = g.L + m;
  const float topLimit = g.T + m;
  const float maxX = g.R - w - 2.f * m;
  const float maxY = g.B - h - 2.f * m;
  const float textSize = GetText().mSize;

  // Beside the anchor, on the side with more room.
  const bool leftHalf = a.MW() <= g.MW();
  const float besideX = leftHalf ? a.R + t : a.L - t - w - m;
  const int besideDir = leftHalf ? kRight : kLeft;
  const bool upperHalf = a.MH() <= g.MH();
  x = besideX;
  mCalloutDir = besideDir;
  // In the upper half the panel's top sits near the anchor's middle and the panel runs down; in
  // the lower half its bottom does and it runs up.
  y = upperHalf ? a.MH() - (t + textSize) : a.MH() - h + (t + textSize);
  if (y <= topLimit || y > maxY || x <= leftLimit || x > maxX) {
    if (upperHalf) {
      y = a.B + t;
      x = a.MW() - w / 2.f;
      mCalloutDir = kBelow;
      if (y > maxY) {
        y = maxY;
        x = besideX;
        mCalloutDir = besideDir;
      }
    } else {
      y = a.T - t - h - m;
      x = a.MW() - w / 2.f;
      mCalloutDir = kAbove;
      if (y < topLimit) {
        y = topLimit;
        x = besideX;
        mCalloutDir = besideDir;
      }
    }
  }
  x = ClampLowFirst(x, leftLimit, maxX);
  y = std::max(0.f, ClampLowFirst(y, topLimit, maxY));

  if (mPreferBelow && maxY >= a.B + t) {
    y = a.B + t;
    x = ClampLowFirst(a.MW() - w / 2.f, leftLimit, maxX);
    mCalloutDir = kBelow;
  }

  if (mMenuHasSubmenu) {
    // Submenus open towards the side with more width, and the root is shifted by mSubmenuOffset
    // the other way to leave them room. This block ends with kBelow or kAbove, which
    // BuildSubmenuPanel depends on.
    mExpandRight = g.MW() >= a.MW();
    x = ClampLowFirst(a.MW() - w / 2.f - (mExpandRight ? 1.f : -1.f) * mSubmenuOffset, leftLimit, maxX);
    if (g.B - a.B >= a.T - g.T) {
      y = ClampLowFirst(a.B + t, topLimit, maxY);
      mCalloutDir = kBelow;
    } else {
      y = ClampLowFirst(a.T - t - h - m, topLimit, maxY);
      mCalloutDir = kAbove;
    }
  }
  mCalloutArrowBounds = IRect();
}

void IPopupMenuControl::LayRows(MenuPanel& panel, int count, float x, float y, float cellWidth,
                                float textHeight) {
  // BuildPanel may already have laid part of the panel in columns; those cells are discarded here.
  panel.cells.clear();
  panel.cells.reserve(size_t(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const bool separator = panel.menu->GetItem(i)->GetIsSeparator();
    const float rowHeight = separator ? mSeparatorSize : textHeight;
    panel.cells.emplace_back(x, y, x + cellWidth, y + rowHeight);
    y += rowHeight + mCellGap;
  }
}

// Lays the cells in columns from x and y, then appends the panel. With mScrollIfTooBig set, the
// first overflow replaces the columns by a single list. A parentIdx of -1 marks the root.
IPopupMenuControl::MenuPanel* IPopupMenuControl::BuildPanel(IPopupMenu& menu, float x, float y, int parentIdx) {
  auto panel = std::make_unique<MenuPanel>();
  panel->menu = &menu;
  panel->parentIdx = parentIdx;
  float cellWidth = 0.f, textHeight = 0.f;
  MeasureCell(menu, cellWidth, textHeight);
  panel->cellSize = IRect(x, y, x + cellWidth, y + textHeight);
  const IRect& g = mMenuArea;
  const int items = menu.NItems();

  float columnX = x + mCellInset;
  const float firstRowY = y + mCellInset;
  float rowY = firstRowY;
  panel->cells.reserve(size_t(items));
  for (int i = 0; i < items; ++i) {
    const float rowHeight = menu.GetItem(i)->GetIsSeparator() ? mSeparatorSize : textHeight;
    // With mMaxColumnItems at 4, ten items fall into columns of 4, 4 and 2. The i >= 2 test keeps
    // the first two items together even when the limit is 1.
    const bool columnFull = mMaxColumnItems > 0 && i >= 2 && i % mMaxColumnItems == 0;
    if (rowY + rowHeight > g.B - mCellInset || columnFull) {
      if (mScrollIfTooBig) {
        // Whole text rows that fit from top to bottom. An area from 0 to 600 with inset 5, margin
        // 10, text 19 and gap 1 gives 580 / 20 = 29.
        const int maxCells = int((g.B - mCellInset - (mCellInset + g.T + mPanelMargin)) / (textHeight + mCellGap));
        if (items < maxCells) {
          // Slides the list up so that its last row starts about where the first would have been;
          // gaps aren't counted. Ten items with text 20 high begin 180 higher.
          LayRows(*panel, items, columnX, y + mCellInset + textHeight - float(items) * textHeight, cellWidth,
                  textHeight);
        } else {
          panel->scrollMode = true;
          panel->maxVisibleCells = std::max(0, maxCells);
          LayRows(*panel, panel->maxVisibleCells, columnX, mCellInset + g.T + mPanelMargin, cellWidth, textHeight);
        }
        break;
      }
      columnX += cellWidth + mCellGap;
      rowY = firstRowY;
    }
    panel->cells.emplace_back(columnX, rowY, columnX + cellWidth, rowY + rowHeight);
    rowY += rowHeight + mCellGap;
  }

  IRect span;
  for (const IRect& cell : panel->cells) span = span.Union(cell);
  // Expanded bounds, when given, replace the measured span for every panel, submenus included; the
  // cells stay where they were laid.
  if (!mExpandedBounds.Empty()) span = mExpandedBounds;
  panel->visibleRECT = span.GetPadded(mCellInset);
  panel->outerRECT = span.GetPadded(mCellInset + mPanelMargin);
  mPanels.push_back(std::move(panel));
  return mPanels.back().get();
}

IPopupMenuControl::MenuPanel* IPopupMenuControl::BuildSubmenuPanel(IPopupMenu& submenu, const IRect& row,
                                                                   int parentIdx) {
  float w = 0.f, h = 0.f;
  ContentSize(submenu, w, h);
  const IRect& g = mMenuArea;
  const float t = CalloutSize();
  const float m = mPanelMargin;
  const float leftLimit = g.L + m;
  const float topLimit = g.T + m;
  float x = mExpandRight ? row.R + mCellInset + t : row.L - mCellInset - t - w - m;
  x = ClampLowFirst(x, leftLimit, g.R - w - 2.f * m);
  float y = 0.f;
  // A menu with submenus has mCalloutDir at kBelow or kAbove, so one of the branches sets y.
  // Below, the submenu starts about level with the parent row and runs down; above, it ends near
  // that row and runs up.
  if (mCalloutDir == kBelow) {
    y = std::max(topLimit, std::min(g.B - h - 2.f * m, row.T - mCellInset));
  } else if (mCalloutDir == kAbove) {
    y = std::min(g.B - h - 2.f * m, std::max(topLimit, row.T - mCellInset / 2.f - h + 2.f * mCellGap + m));
  }
  return BuildPanel(submenu, x, y, parentIdx);
}

// ---- Finding things ----

const IRect* IPopupMenuControl::HitCell(const MenuPanel& panel, float x, float y) const {
  for (int row = 0; row < panel.NRows(); ++row) {
    const IRect& cell = panel.cells[size_t(row)];
    if (cell.Empty() || !cell.Contains(x, y)) continue;
    const IPopupMenu::Item* item = panel.menu ? panel.menu->GetItem(panel.scrollOffset + row) : nullptr;
    // A disabled item counts as no hit, so it gets no highlight and can't be chosen.
    if (item && !item->GetEnabled()) continue;
    return &cell;
  }
  return nullptr;
}

// Matches by menu address, which lets a submenu shown before come back with its cells and scroll
// position.
IPopupMenuControl::MenuPanel* IPopupMenuControl::FindPanel(const IPopupMenu* menu) const {
  for (const auto& panel : mPanels) {
    if (panel->menu == menu) return panel.get();
  }
  return nullptr;
}

int IPopupMenuControl::IndexOf(const MenuPanel* panel) const {
  for (size_t i = 0; i < mPanels.size(); ++i) {
    if (mPanels[i].get() == panel) return int(i);
  }
  return -1;
}

void IPopupMenuControl::SetAllOpacities(float opacity) {
  for (auto& panel : mPanels) panel->blend.mWeight = opacity;
}

// ---- Mouse ----

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseModifiers&) {
  if (!TakesEvents()) return;
  // The active panel is asked first. Without a hit there, the search goes from newest to oldest,
  // the reverse of the drawing order, so the panel on top wins where panels overlap.
  mMouseOverCell = mActivePanel ? HitCell(*mActivePanel, x, y) : nullptr;
  if (!mMouseOverCell) {
    for (auto it = mPanels.rbegin(); it != mPanels.rend(); ++it) {
      MenuPanel& panel = **it;
      if (!panel.visible || !panel.outerRECT.Contains(x, y)) continue;
      mActivePanel = &panel;
      mMouseOverCell = HitCell(panel, x, y);
      break;
    }
  }
  ApplySubmenuRule();
  ScrollAtEdges();
  SetDirty(false);
}

void IPopupMenuControl::OnMouseDrag(float x, float y, float, float, const IMouseModifiers&) {
  if (!TakesEvents() || !mActivePanel) return;
  mMouseOverCell = HitCell(*mActivePanel, x, y);
  SetDirty(false);
}

void IPopupMenuControl::OnMouseOut() {
  mMouseOverCell = nullptr;
  SetDirty(false);
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  if (mState != kExpanded) {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  // The hit is taken again at the press position. Off the active panel's cells it is null, and
  // OnItemChosen then closes the menu with no choice.
  mMouseOverCell = mActivePanel ? HitCell(*mActivePanel, x, y) : nullptr;
  OnItemChosen();
}

void IPopupMenuControl::OnItemChosen() {
  MenuPanel* panel = mActivePanel ? mActivePanel : (mPanels.empty() ? nullptr : mPanels.front().get());
  if (!panel || !panel->menu) return;
  IPopupMenu* menu = panel->menu;
  // Stays -1 unless a selectable row is hit, so any other press still closes the menu and gets its
  // answer out.
  menu->SetChosenItemIdx(-1);
  const int row = panel->RowOf(mMouseOverCell);
  // An arrow row of a scrolled menu only scrolls: a click on it chooses nothing.
  const bool arrowRow = panel->ShowsUpArrow(row) || panel->ShowsDownArrow(row);
  if (row >= 0 && !arrowRow) {
    const int idx = panel->scrollOffset + row;
    const IPopupMenu::Item* item = menu->GetItem(idx);
    if (item && Selectable(*item)) {
      menu->SetChosenItemIdx(idx);
      panel->chosenCell = mMouseOverCell;
    }
  }
  // Answered before the answer goes out, so that what the answer does (opening another
  // menu, removing its requester) meets a menu that is no longer shown.
  mSubmenuOpen = false;
  mActivePanel = nullptr;
  mState = kItemChosen;
  Hide(true);
  menu->ExecFunction();
  if (IGfx* graphics = GetUI()) graphics->SetControlValueAfterPopupMenu(menu);
  SetDirty(true);
}

void IPopupMenuControl::DropMenu(bool report) {
  if (mState == kIdle) return;
  // TakesEvents tells whether an answer is still due: after OnItemChosen the requester has already
  // had one.
  if (report && TakesEvents() && mMenu) {
    mMouseOverCell = nullptr;
    mActivePanel = mPanels.empty() ? nullptr : mPanels.front().get();
    mMenu->SetChosenItemIdx(-1);
    mMenu->ExecFunction();
    if (IGfx* graphics = GetUI()) graphics->SetControlValueAfterPopupMenu(mMenu);
  }
  ResetToIdle();
}

void IPopupMenuControl::ResetToIdle() {
  // FadeStep is taken off first so that no later step works on a menu that is gone; this path
  // skips the closing fades.
  SetAnimationFunction(nullptr);
  mPanels.clear();
  mActivePanel = mNewestPanel = nullptr;
  mMouseOverCell = nullptr;
  mMenu = nullptr;
  mSubmenuOpen = false;
  mAnchorArea = IRect();
  mState = kIdle;
  Hide(true);
  SetTargetRECT(mCollapsedBounds);
  SetRECT(mCollapsedBounds);
  SetDirty(false);
}

// ---- Submenus and scrolling ----

void IPopupMenuControl::ApplySubmenuRule() {
  if (!mActivePanel || !mActivePanel->menu) return;
  const int row = mActivePanel->RowOf(mMouseOverCell);
  // Off any row, open submenus stay, so the mouse can cross the gap between a row and its submenu.
  if (row < 0) return;
  const IPopupMenu::Item* item = mActivePanel->menu->GetItem(mActivePanel->scrollOffset + row);
  if (!item) return;
  IPopupMenu* submenu = item->GetSubmenu();
  if (!submenu) {
    // A leaf item closes what hangs below its panel but leaves the panel and its parents up.
    HideDescendants(IndexOf(mActivePanel));
    mActivePanel->highlightedCell = nullptr;
    mSubmenuOpen = false;
    return;
  }
  // Hides everything but the wanted submenu; ShowWithAncestors then brings its chain of parents
  // back, which leaves sibling submenus hidden.
  for (auto& panel : mPanels) panel->visible = panel->menu == submenu;
  // Keeps the parent row lit while the mouse is inside the submenu.
  mActivePanel->highlightedCell = item->GetEnabled() ? mMouseOverCell : nullptr;
  const IRect rowRect = *mMouseOverCell;
  MenuPanel* panel = FindPanel(submenu);
  if (!panel) panel = BuildSubmenuPanel(*submenu, rowRect, IndexOf(mActivePanel));
  ShowWithAncestors(*panel);
  const float t = CalloutSize();
  const float side = mExpandRight ? rowRect.R : rowRect.L - t;
  // For a row ending at x 100 with its middle at y 50 and a callout size of 8, the arrow takes 100
  // to 108 across and 46 to 54 down.
  mSubMenuCalloutArrowBounds = IRect(side, rowRect.MH() - t / 2.f, side + t, rowRect.MH() + t / 2.f);
  mSubmenuOpen = true;
  // Both areas only grow while submenus open; they go back to mCollapsedBounds when the menu
  // closes.
  SetTargetRECT(GetTargetRECT().Union(panel->visibleRECT));
  SetRECT(GetRECT().Union(panel->outerRECT));
  if (panel != mNewestPanel) {
    mNewestPanel = panel;
    mState = kSubmenuExpanding;
  }
  SetDirty(true);
}

// Every panel below the given one goes, however deep: a submenu never stays without its parent.
void IPopupMenuControl::HideDescendants(int panelIdx) {
  // Without this guard -1 would match the root, whose parentIdx is -1, and hide the whole tree.
  if (panelIdx < 0) return;
  for (size_t i = 0; i < mPanels.size(); ++i) {
    MenuPanel& panel = *mPanels[i];
    if (panel.parentIdx != panelIdx || !panel.visible) continue;
    panel.visible = false;
    panel.highlightedCell = nullptr;
    HideDescendants(int(i));
  }
}

void IPopupMenuControl::ShowWithAncestors(MenuPanel& panel) {
  panel.visible = true;
  for (int idx = panel.parentIdx; idx >= 0 && idx < NPanels();) {
    MenuPanel& parent = *mPanels[size_t(idx)];
    parent.visible = true;
    idx = parent.parentIdx;
  }
}

void IPopupMenuControl::ScrollAtEdges() {
  if (!mActivePanel || !mActivePanel->scrollMode || !mActivePanel->menu) return;
  const int rows = mActivePanel->NRows();
  const int row = mActivePanel->RowOf(mMouseOverCell);
  if (rows <= 0 || row < 0) return;
  const int items = mActivePanel->menu->NItems();
  int& offset = mActivePanel->scrollOffset;
  if (row == 0) {
    offset = std::min(rows - 1, std::max(0, offset - 1));
  } else if (row == rows - 1) {
    // Moves one item per mouse move over the last row and stops once the final item is in view: 20
    // items in 8 rows end at offset 12.
    offset = std::min(items - rows, std::max(0, offset + 1));
  }
}

// ---- Fades ----

void IPopupMenuControl::FadeAction(IControl* control) {
  auto* popup = static_cast<IPopupMenuControl*>(control);
  popup->SetAnimationFunction(FadeStep);
  popup->StartAnimation(popup->mState == kSubmenuExpanding ? kSubmenuFadeMs : kOpeningFadeMs);
}

void IPopupMenuControl::FadeStep(IControl* control) {
  auto* popup = static_cast<IPopupMenuControl*>(control);
  const double progress = popup->GetAnimationProgress();
  if (progress > 1.0) {
    popup->OnAnimationEnd();
    return;
  }
  const float p = float(progress);
  switch (popup->mState) {
    case kExpanding:
      if (popup->mNewestPanel) popup->mNewestPanel->blend.mWeight = popup->mMaxOpacity * p;
      break;
    case kSubmenuExpanding:
      if (popup->mNewestPanel) {
        // A delay rather than a gradual fade: of the 200 ms the submenu stays invisible for the
        // first 180, so a mouse that only passes over the row doesn't make it flash up.
        popup->mNewestPanel->blend.mWeight = progress > kSubmenuShowProgress ? popup->mMaxOpacity : 0.f;
      }
      break;
    case kCollapsing:
      popup->SetAllOpacities(popup->mMaxOpacity * (1.f - p));
      break;
    case kCollapsed:
      popup->SetAllOpacities(0.f);
      break;
    // kItemChosen lands here and leaves the weights as they are for the length of one fade.
    default:
      break;
  }
}

void IPopupMenuControl::OnAnimationEnd() {
  switch (mState) {
    case kExpanding:
    case kSubmenuExpanding:
      SetAllOpacities(mMaxOpacity);
      mState = kExpanded;
      break;
    case kItemChosen:
      // kItemChosen and kCollapsing return early because another fade follows each of them; the
      // base class hears of the end only once no further step is due.
      mState = kCollapsing;
      SetDirty(true);
      return;
    case kCollapsing:
      SetTargetRECT(mCollapsedBounds);
      SetAllOpacities(0.f);
      mMouseOverCell = nullptr;
      mAnchorArea = IRect();
      mState = kCollapsed;
      SetDirty(true);
      return;
    case kCollapsed:
      if (IGfx* graphics = GetUI()) graphics->UpdateTooltips();
      // The panels are freed only now, since drawing and the fade steps of the closing states
      // still use them.
      mPanels.clear();
      mActivePanel = mNewestPanel = nullptr;
      mMouseOverCell = nullptr;
      mMenu = nullptr;
      mState = kIdle;
      SetRECT(mCollapsedBounds);
      break;
    default:
      break;
  }
  IControl::OnAnimationEnd();
}

// ---- Drawing ----

void IPopupMenuControl::Draw(IGfx& graphics) {
  // Drawing in creation order puts submenus over their parents.
  for (auto& panel : mPanels) {
    if (panel->visible) DrawPanel(graphics, *panel);
  }
  if (mCallout && !mPanels.empty()) DrawCalloutArrow(graphics, mCalloutArrowBounds, &mPanels.front()->blend);
  if (mMenuHasSubmenu && mSubmenuOpen) {
    const IBlend* blend = mNewestPanel ? &mNewestPanel->blend : nullptr;
    DrawSubmenuCalloutArrow(graphics, mSubMenuCalloutArrowBounds, blend);
  }
}

void IPopupMenuControl::DrawPanel(IGfx& graphics, MenuPanel& panel) {
  DrawPanelShadow(graphics, panel);
  DrawPanelBackground(graphics, panel);
  for (int row = 0; row < panel.NRows(); ++row) DrawRow(graphics, panel, row);
}

bool IPopupMenuControl::IsHighlighted(const MenuPanel& panel, const IRect* cell) const {
  // Once a choice is made, the highlight goes off in the panel it was made in.
  if (mState == kItemChosen && panel.chosenCell) return false;
  return cell == mMouseOverCell || cell == panel.highlightedCell;
}

void IPopupMenuControl::DrawRow(IGfx& graphics, MenuPanel& panel, int row) {
  const IRect& cell = panel.cells[size_t(row)];
  const bool selected = IsHighlighted(panel, &cell);
  const IBlend* blend = &panel.blend;
  const IPopupMenu::Item* item = panel.menu ? panel.menu->GetItem(panel.scrollOffset + row) : nullptr;
  if (panel.ShowsUpArrow(row) || panel.ShowsDownArrow(row)) {
    if (selected) graphics.FillRect(mCellBackgroundColor, cell.GetPadded(-mCellInset, 0.f, mCellInset, 0.f), blend);
    if (panel.ShowsUpArrow(row)) {
      DrawUpArrow(graphics, cell, selected, blend);
    } else {
      DrawDownArrow(graphics, cell, selected, blend);
    }
    return;
  }
  if (!item) return;
  if (item->GetIsSeparator()) {
    // DrawSeparator ignores the panel's blend and uses a fixed weight of 0.25, so the lines wait
    // until the panel is above 0.9 rather than show ahead of it during a fade.
    if (panel.blend.mWeight > kSeparatorMinOpacity) DrawSeparator(graphics, cell, blend);
    return;
  }
  DrawCellBackground(graphics, cell, *item, selected, blend);
  DrawCellText(graphics, cell, *item, selected, blend);
  if (item->GetChecked()) DrawTick(graphics, cell, *item, selected, blend);
  if (item->GetSubmenu()) DrawSubmenuArrow(graphics, cell, *item, selected, blend);
}

void IPopupMenuControl::DrawPanelShadow(IGfx& graphics, MenuPanel& panel) {
  const IRect inner = panel.outerRECT.GetPadded(-mPanelMargin);
  graphics.DrawDropShadow(inner, mRoundness, 2.f, 10.f, panel.blend.mWeight);
}

void IPopupMenuControl::DrawPanelBackground(IGfx& graphics, MenuPanel& panel) {
  graphics.FillRoundRect(mPanelBackgroundColor, panel.visibleRECT, mRoundness, &panel.blend);
}

void IPopupMenuControl::DrawCellBackground(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item&,
                                           bool selected, const IBlend* blend) {
  if (!selected) return;
  graphics.FillRect(mCellBackgroundColor, bounds.GetPadded(-mCellInset, 0.f, mCellInset, 0.f), blend);
}

void IPopupMenuControl::DrawCellText(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item& item,
                                     bool selected, const IBlend* blend) {
  ITextStyle style = GetText();
  style.mAlign = kAlignNear;
  style.mVAlign = kVAlignMiddle;
  style.mFGColor = selected ? mItemMouseoverColor : (item.GetEnabled() ? mItemColor : mDisabledItemColor);
  // Room for the tick is kept on unchecked items too, so the texts line up.
  const IRect textArea(bounds.L + mTickWidth + mTextOffset, bounds.T, bounds.R - mTextOffset, bounds.B);
  graphics.DrawText(style, item.GetText(), textArea, blend);
}

void IPopupMenuControl::DrawTick(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item&, bool selected,
                                 const IBlend* blend) {
  const IRect square(bounds.L, bounds.MH() - mTickWidth / 2.f, bounds.L + mTickWidth, bounds.MH() + mTickWidth / 2.f);
  // A tick width of 10 gives a 5 by 5 mark in the middle of a 10 by 10 square at the row's left
  // end.
  const float side = mTickWidth / 2.f;
  graphics.FillRoundRect(selected ? mItemMouseoverColor : mItemColor, square.GetCentredInside(side, side),
                         kTickCornerRadius, blend);
}

void IPopupMenuControl::DrawSubmenuArrow(IGfx& graphics, const IRect& bounds, const IPopupMenu::Item&,
                                         bool selected, const IBlend* blend) {
  const float size = bounds.H() / 2.f;
  const float cy = bounds.MH();
  const IColor& color = selected ? mItemMouseoverColor : mItemColor;
  // The triangle is half a row wide and high, 10 by 10 in a row of 20, and its tip passes the
  // row's edge by half of mCellInset.
  if (mExpandRight) {
    const float tip = bounds.R + mCellInset / 2.f;
    graphics.FillTriangle(color, tip - size, cy - size / 2.f, tip, cy, tip - size, cy + size / 2.f, blend);
  } else {
    const float tip = bounds.L - mCellInset / 2.f;
    graphics.FillTriangle(color, tip + size, cy - size / 2.f, tip, cy, tip + size, cy + size / 2.f, blend);
  }
}

void IPopupMenuControl::DrawUpArrow(IGfx& graphics, const IRect& bounds, bool selected, const IBlend* blend) {
  const IRect a = bounds.GetCentredInside(bounds.H() * kScrollArrowSize, bounds.H() * kScrollArrowSize);
  graphics.FillTriangle(selected ? mItemMouseoverColor : mItemColor, a.L, a.B, a.MW(), a.T, a.R, a.B, blend);
}

void IPopupMenuControl::DrawDownArrow(IGfx& graphics, const IRect& bounds, bool selected, const IBlend* blend) {
  const IRect a = bounds.GetCentredInside(bounds.H() * kScrollArrowSize, bounds.H() * kScrollArrowSize);
  graphics.FillTriangle(selected ? mItemMouseoverColor : mItemColor, a.L, a.T, a.MW(), a.B, a.R, a.T, blend);
}

void IPopupMenuControl::DrawSeparator(IGfx& graphics, const IRect& bounds, const IBlend*) {
  const IBlend faint(kBlendDefault, kSeparatorWeight);
  graphics.FillRect(mSeparatorColor, bounds, &faint);
}

void IPopupMenuControl::DrawCalloutArrow(IGfx& graphics, const IRect& bounds, const IBlend* blend) {
  if (bounds.Empty()) return;
  // mCalloutDir says where the menu lies as seen from the anchor, and the tip points the other
  // way, back at the anchor: for kBelow it is at the top. The default branch serves kLeft.
  switch (mCalloutDir) {
    case kBelow:
      graphics.FillTriangle(mPanelBackgroundColor, bounds.L, bounds.B, bounds.MW(), bounds.T, bounds.R, bounds.B,
                            blend);
      break;
    case kAbove:
      graphics.FillTriangle(mPanelBackgroundColor, bounds.L, bounds.T, bounds.MW(), bounds.B, bounds.R, bounds.T,
                            blend);
      break;
    case kRight:
      graphics.FillTriangle(mPanelBackgroundColor, bounds.R, bounds.T, bounds.L, bounds.MH(), bounds.R, bounds.B,
                            blend);
      break;
    default:
      graphics.FillTriangle(mPanelBackgroundColor, bounds.L, bounds.T, bounds.R, bounds.MH(), bounds.L, bounds.B,
                            blend);
      break;
  }
}

void IPopupMenuControl::DrawSubmenuCalloutArrow(IGfx& graphics, const IRect& bounds, const IBlend* blend) {
  if (bounds.W() <= 0.f || bounds.H() <= 0.f) return;
  // Unlike the root's arrow, this one has its base at the parent row and its tip towards the
  // submenu.
  if (mExpandRight) {
    graphics.FillTriangle(mPanelBackgroundColor, bounds.L, bounds.T, bounds.R, bounds.MH(), bounds.L, bounds.B,
                          blend);
  } else {
    graphics.FillTriangle(mPanelBackgroundColor, bounds.R, bounds.T, bounds.L, bounds.MH(), bounds.R, bounds.B,
                          blend);
  }
}

}  // namespace gfx
}  // namespace plugfw
