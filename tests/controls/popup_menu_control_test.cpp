// The in-editor popup menu on the cairo back end: where it opens, what it draws, hover,
// scrolling, submenus, fades, the choice handed back, and how it ends when its requester,
// the menu control or the editor goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/IPopupMenuControl.h"
#include "controls_cairo_support.h"
#include "platform_test.h"

namespace gfxtest {
namespace {

constexpr IColor kBackdrop{255, 40, 40, 40};

// A control that asks for its own menu on a press and records the answers.
class MenuButton : public IControl {
 public:
  MenuButton(const IRect& bounds, int paramIdx) : IControl(bounds, paramIdx) {}
  void OnMouseDown(float, float, const IMouseModifiers&) override {
    GetUI()->CreatePopupMenu(*this, menu, GetRECT(), 0);
  }
  void OnPopupMenuSelection(IPopupMenu* chosen, int valIdx) override {
    answers.push_back(chosen ? chosen->GetChosenItemIdx() : -1);
    answeredMenus.push_back(chosen);
    answeredValIdx = valIdx;
  }
  void Draw(IGfx& graphics) override { graphics.FillRect(ColorGreen, GetRECT()); }

  IPopupMenu menu;
  std::vector<int> answers;
  std::vector<IPopupMenu*> answeredMenus;
  int answeredValIdx = -2;
};

class PopupEditor {
 public:
  PopupEditor()
      : editor(420, 400, [this](IGfx& g) {
          ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
          g.AttachControl(new DrawingControl(IRect(0, 0, 420, 400),
                                             [](IGfx& gfx, const IRect& r) { gfx.FillRect(kBackdrop, r); }));
          top = new MenuButton(IRect(15, 57, 79, 89), 0);
          corner = new MenuButton(IRect(7, 7, 30, 30), 1);
          middle = new MenuButton(IRect(180, 190, 240, 210), 2);
          g.AttachControl(top);
          g.AttachControl(corner);
          g.AttachControl(middle);
          g.AttachPopupMenuControl(DefaultLabelTextStyle);
          popup = g.GetPopupMenuControl();
          g.EnableMouseOver(true);
        }) {
    platform_test::HoldClock();
    editor.gfx->Tick();
  }
  ~PopupEditor() { platform_test::Reset(); }

  IGfx& G() { return *editor.gfx; }
  void Press(float x, float y) { G().OnMouseDown(Point(x, y)); }
  void Click(float x, float y) {
    G().OnMouseDown(Point(x, y));
    G().OnMouseUp(Point(x, y));
  }
  void Hover(float x, float y) { G().OnMouseOver(x, y, IMouseModifiers()); }
  // Lets the time pass and draws a frame, which steps the fades.
  void Wait(unsigned ms) {
    platform_test::LetTimePass(ms);
    editor.gfx->Tick();
  }
  // Long enough for any fade in progress to end (each step starts the next one).
  void Settle() {
    for (int i = 0; i < 4; ++i) Wait(120);
  }
  void OpenAndSettle(MenuButton& button) {
    Press(button.GetRECT().MW(), button.GetRECT().MH());
    Settle();
  }
  const IPopupMenuControl::MenuPanel& Panel(int idx) const { return *popup->GetPanel(idx); }
  const IRect& Cell(int panel, int row) const { return Panel(panel).cells[size_t(row)]; }
  Pixel At(float x, float y) const {
    return editor.gfx->At(int(x * kScreenScale), int(y * kScreenScale));
  }
  bool IsPanelWhite(float x, float y) const {
    const Pixel p = At(x, y);
    return p.r > 235 && p.g > 235 && p.b > 235;
  }
  bool IsHighlightBlue(float x, float y) const {
    const Pixel p = At(x, y);
    return p.b > 230 && p.r < 40 && p.g < 40;
  }
  bool IsBackdrop(float x, float y) const {
    const Pixel p = At(x, y);
    return p.r == 40 && p.g == 40 && p.b == 40;
  }

  // Set by the layout, which runs while the editor is made below.
  MenuButton* top = nullptr;
  MenuButton* corner = nullptr;
  MenuButton* middle = nullptr;
  IPopupMenuControl* popup = nullptr;
  CairoEditor editor;
};

void FillItems(IPopupMenu& menu, int count) {
  for (int i = 1; i <= count; ++i) menu.AddItem(("Item " + std::to_string(i)).c_str());
}

TEST(PopupMenuControlTest, ValueListOpensBelowItsSelectorAndHandsTheChoiceBack) {
  PopupEditor e;
  for (const char* text : {"Low", "Eco", "Medium", "High", "Max"}) e.top->menu.AddItem(text);
  e.top->menu.CheckItem(2, true);
  e.Press(40, 70);
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanding);
  EXPECT_EQ(e.editor.delegate.OpenGestures(0), 1);  // the press's gesture lasts until the answer
  e.Settle();
  ASSERT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);
  ASSERT_EQ(e.popup->NPanels(), 1);

  // Directly below the selector, kept 10 units from the left edge; one row per item.
  const IPopupMenuControl::MenuPanel& panel = e.Panel(0);
  EXPECT_EQ(panel.visibleRECT.L, 10.f);
  EXPECT_EQ(panel.visibleRECT.T, 89.f);
  EXPECT_EQ(e.popup->GetCalloutDir(), IPopupMenuControl::kBelow);
  ASSERT_EQ(panel.NRows(), 5);
  EXPECT_FALSE(panel.scrollMode);
  for (int row = 1; row < 5; ++row) EXPECT_EQ(e.Cell(0, row).T, e.Cell(0, row - 1).B + 2.f);
  EXPECT_NEAR(panel.blend.mWeight, 0.95f, 1e-6);

  // The panel is drawn in white, the tick of the checked item in black.
  const IRect& medium = e.Cell(0, 2);
  e.editor.gfx->WritePng("popup_menu_value_list.png");
  EXPECT_TRUE(e.IsPanelWhite(panel.visibleRECT.R - 3, medium.MH()));
  EXPECT_LT(e.At(medium.L + 5, medium.MH()).r, 40);
  EXPECT_TRUE(e.IsPanelWhite(e.Cell(0, 1).L + 5, e.Cell(0, 1).MH()));  // unchecked: no tick

  // Hover highlights the row under the mouse in blue across the panel's inner width.
  e.Hover(medium.R - 3, medium.MH());
  EXPECT_EQ(e.popup->GetMouseOverCell(), &medium);
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("popup_menu_value_list_hover.png");
  EXPECT_TRUE(e.IsHighlightBlue(medium.L - 3, medium.MH()));
  EXPECT_TRUE(e.IsHighlightBlue(medium.R + 3, medium.MH()));
  EXPECT_TRUE(e.IsPanelWhite(e.Cell(0, 0).R - 3, e.Cell(0, 0).MH()));

  // A click hands the row's item back; the menu hides at once and finishes its fade.
  e.Click(medium.R - 3, medium.MH());
  ASSERT_EQ(e.top->answers, std::vector<int>{2});
  EXPECT_EQ(e.top->answeredMenus[0], &e.top->menu);
  EXPECT_EQ(e.top->answeredValIdx, 0);
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kItemChosen);
  EXPECT_TRUE(e.popup->IsHidden());
  e.Settle();
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kIdle);
  EXPECT_EQ(e.popup->NPanels(), 0);
  EXPECT_EQ(e.popup->GetRECT(), IRect());
  e.G().SetAllControlsDirty();
  e.editor.gfx->Tick();
  EXPECT_TRUE(e.IsBackdrop(200, 150));  // nothing of the menu is left on the screen
}

TEST(PopupMenuControlTest, RowsThatCannotBeChosenCloseWithoutAChoice) {
  struct Case {
    const char* what;
    float (*x)(const IRect& panel);
    int row;  // -1: a point outside every row
    std::vector<int> expected;
  };
  auto inside = [](const IRect& p) { return p.MW(); };
  auto outside = [](const IRect& p) { return p.R + 40.f; };
  const Case cases[] = {
      {"plain item", inside, 0, {0}},
      {"separator", inside, 1, {-1}},
      {"not selectable", inside, 2, {-1}},
      {"item with a submenu", inside, 3, {-1}},
      {"outside every row", outside, 0, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PopupEditor e;
    IPopupMenu& menu = e.middle->menu;
    menu.AddItem("Plain");
    menu.AddSeparator();
    menu.AddItem("Title", IPopupMenu::kAppend, IPopupMenu::Item::kTitle);
    menu.AddItem("Sub", new IPopupMenu("", {"A"}));
    menu.AddItem("Disabled", IPopupMenu::kAppend, IPopupMenu::Item::kDisabled);
    int completions = 0;
    menu.SetFunction([&completions](IPopupMenu*) { ++completions; });
    e.OpenAndSettle(*e.middle);
    const IRect& row = e.Cell(0, c.row);
    e.Click(c.x(e.Panel(0).visibleRECT), row.MH());
    EXPECT_EQ(e.middle->answers, c.expected);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(menu.GetChosenItemIdx(), c.expected[0]);
    EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
    EXPECT_TRUE(e.popup->IsHidden());
  }
}

TEST(PopupMenuControlTest, DisabledRowsTakeNoHoverAndNoClick) {
  PopupEditor e;
  e.middle->menu.AddItem("On");
  e.middle->menu.AddItem("Off", IPopupMenu::kAppend, IPopupMenu::Item::kDisabled);
  e.OpenAndSettle(*e.middle);
  const IRect& disabled = e.Cell(0, 1);
  e.Hover(disabled.MW(), disabled.MH());
  EXPECT_EQ(e.popup->GetMouseOverCell(), nullptr);
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("popup_menu_disabled_row.png");
  EXPECT_FALSE(e.IsHighlightBlue(disabled.L - 3, disabled.MH()));
  // Enabled text is black, disabled text grey.
  const PixelSnapshot pixels = e.editor.gfx->Snapshot();
  auto darkest = [&pixels](const IRect& row) {
    int lowest = 255;
    for (float x = row.L + 15; x < row.R - 5; x += 0.5f) {
      for (float y = row.T; y < row.B; y += 0.5f) {
        lowest = std::min(lowest, pixels.At(int(x * kScreenScale), int(y * kScreenScale)).r);
      }
    }
    return lowest;
  };
  EXPECT_LT(darkest(e.Cell(0, 0)), 40);
  EXPECT_GT(darkest(disabled), 110);
  EXPECT_LT(darkest(disabled), 150);
  e.Click(disabled.MW(), disabled.MH());
  EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
}

TEST(PopupMenuControlTest, MenuTallerThanTheEditorScrollsByItsArrowRows) {
  PopupEditor e;
  FillItems(e.middle->menu, 40);
  e.OpenAndSettle(*e.middle);
  const IPopupMenuControl::MenuPanel& panel = e.Panel(0);
  ASSERT_TRUE(panel.scrollMode);
  const int rows = panel.NRows();
  ASSERT_GT(rows, 3);
  ASSERT_LT(rows, 40);
  EXPECT_EQ(rows, panel.maxVisibleCells);
  EXPECT_GE(panel.visibleRECT.T, 10.f);
  EXPECT_LE(panel.visibleRECT.B, 400.f);
  EXPECT_EQ(panel.scrollOffset, 0);
  EXPECT_FALSE(panel.ShowsUpArrow(0));
  EXPECT_TRUE(panel.ShowsDownArrow(rows - 1));

  // The down arrow: a dark triangle in the middle of the last row, its tip below the centre.
  const IRect& last = e.Cell(0, rows - 1);
  e.editor.gfx->WritePng("popup_menu_scroll_top.png");
  EXPECT_LT(e.At(last.MW(), last.MH() - 2).r, 60);
  EXPECT_TRUE(e.IsPanelWhite(last.MW() - last.H() * 0.28f, last.MH() + last.H() * 0.25f));

  // Resting on the last row moves the list one item per mouse movement.
  e.Hover(last.MW() + 20, last.MH());
  EXPECT_EQ(panel.scrollOffset, 1);
  e.Hover(last.MW() + 21, last.MH());
  e.Hover(last.MW() + 22, last.MH());
  EXPECT_EQ(panel.scrollOffset, 3);
  EXPECT_TRUE(panel.ShowsUpArrow(0));
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("popup_menu_scrolled.png");
  const IRect& first = e.Cell(0, 0);
  EXPECT_LT(e.At(first.MW(), first.MH() + 2).r, 60);  // the up arrow
  EXPECT_TRUE(e.IsHighlightBlue(last.L - 3, last.MH()));  // the hovered arrow row

  // Back up by one on the first row; down to the end, where the down arrow goes.
  e.Hover(first.MW(), first.MH());
  EXPECT_EQ(panel.scrollOffset, 2);
  for (int i = 0; i < 60; ++i) e.Hover(last.MW() + float(i % 2), last.MH());
  EXPECT_EQ(panel.scrollOffset, 40 - rows);
  EXPECT_FALSE(panel.ShowsDownArrow(rows - 1));

  // A row in the middle hands back the item it shows.
  const IRect& mid = e.Cell(0, 2);
  e.Hover(mid.MW(), mid.MH());
  e.Click(mid.MW(), mid.MH());
  EXPECT_EQ(e.middle->answers, std::vector<int>{40 - rows + 2});
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(PopupMenuControlTest, ClickOnAnArrowRowChoosesNothing) {
  for (bool upArrow : {false, true}) {
    SCOPED_TRACE(upArrow ? "up arrow" : "down arrow");
    PopupEditor e;
    FillItems(e.middle->menu, 40);
    e.OpenAndSettle(*e.middle);
    const IPopupMenuControl::MenuPanel& panel = e.Panel(0);
    const int rows = panel.NRows();
    const IRect& last = e.Cell(0, rows - 1);
    e.Hover(last.MW(), last.MH());
    e.Hover(last.MW() + 1, last.MH());
    ASSERT_EQ(panel.scrollOffset, 2);
    const IRect& arrow = upArrow ? e.Cell(0, 0) : last;
    ASSERT_TRUE(upArrow ? panel.ShowsUpArrow(0) : panel.ShowsDownArrow(rows - 1));
    e.Click(arrow.MW(), arrow.MH());
    EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
    EXPECT_EQ(e.middle->menu.GetChosenItemIdx(), -1);
    EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
  }
}

// Root "Alpha", "More" ▸ ("One", "Two", "Deeper" ▸ ("X", "Y")), "Gamma".
void AddNestedMenu(IPopupMenu& menu) {
  auto* deeper = new IPopupMenu("", {"X", "Y"});
  auto* more = new IPopupMenu("", {"One", "Two"});
  more->AddItem("Deeper", deeper);
  menu.AddItem("Alpha");
  menu.AddItem("More", more);
  menu.AddItem("Gamma");
}

TEST(PopupMenuControlTest, SubmenuOpensToTheRightAfterTheMouseRestsOnItsRow) {
  PopupEditor e;
  AddNestedMenu(e.corner->menu);
  e.OpenAndSettle(*e.corner);
  // A menu with submenus opens below its button.
  const IPopupMenuControl::MenuPanel& root = e.Panel(0);
  EXPECT_EQ(root.visibleRECT.T, 30.f);
  EXPECT_EQ(root.visibleRECT.L, 10.f);
  const IRect& more = e.Cell(0, 1);
  e.Hover(more.MW(), more.MH());
  ASSERT_EQ(e.popup->NPanels(), 2);
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kSubmenuExpanding);
  EXPECT_TRUE(e.popup->GetSubmenuOpen());
  const IPopupMenuControl::MenuPanel& sub = e.Panel(1);
  EXPECT_EQ(sub.parentIdx, 0);
  EXPECT_EQ(sub.visibleRECT.L, more.R + 5.f);
  EXPECT_EQ(root.highlightedCell, &more);
  const float subX = sub.visibleRECT.R - 3, subY = e.Cell(1, 0).MH();

  // Not yet after 0.15 s; there after 0.19 s (to the millisecond only on a held clock).
  if (platform_test::kHasStandInHooks) {
    e.Wait(150);
    EXPECT_EQ(sub.blend.mWeight, 0.f);
    EXPECT_FALSE(e.IsPanelWhite(subX, subY));
    e.Wait(40);
  } else {
    e.Wait(190);
  }
  e.editor.gfx->WritePng("popup_menu_submenu.png");
  EXPECT_NEAR(sub.blend.mWeight, 0.95f, 1e-6);
  EXPECT_TRUE(e.IsPanelWhite(subX, subY));
  EXPECT_TRUE(e.IsHighlightBlue(more.L - 3, more.MH()));  // the parent row stays highlighted
  e.Settle();
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);

  // Moving on within the submenu keeps it; a choice there reports the submenu.
  const IRect& two = e.Cell(1, 1);
  e.Hover(two.MW(), two.MH());
  EXPECT_TRUE(sub.visible);
  e.Click(two.MW(), two.MH());
  ASSERT_EQ(e.corner->answers, std::vector<int>{1});
  EXPECT_EQ(e.corner->answeredMenus[0], e.corner->menu.GetItem(1)->GetSubmenu());
  EXPECT_EQ(e.corner->menu.GetChosenItemIdx(), -1);
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(PopupMenuControlTest, NestedSubmenusCloseTogetherOnAPlainRow) {
  PopupEditor e;
  AddNestedMenu(e.corner->menu);
  e.OpenAndSettle(*e.corner);
  const IRect& more = e.Cell(0, 1);
  e.Hover(more.MW(), more.MH());
  e.Settle();
  const IRect& deeper = e.Cell(1, 2);
  e.Hover(deeper.MW(), deeper.MH());
  e.Settle();
  ASSERT_EQ(e.popup->NPanels(), 3);
  EXPECT_EQ(e.Panel(2).parentIdx, 1);
  EXPECT_TRUE(e.Panel(0).visible && e.Panel(1).visible && e.Panel(2).visible);
  const float deepX = e.Panel(2).visibleRECT.R - 3, deepY = e.Cell(2, 0).MH();
  e.editor.gfx->WritePng("popup_menu_nested.png");
  EXPECT_TRUE(e.IsPanelWhite(deepX, deepY));

  // Back on the root's plain row: both levels go.
  const IRect& alpha = e.Cell(0, 0);
  e.Hover(alpha.L + 3, alpha.MH());
  EXPECT_TRUE(e.Panel(0).visible);
  EXPECT_FALSE(e.Panel(1).visible);
  EXPECT_FALSE(e.Panel(2).visible);
  EXPECT_FALSE(e.popup->GetSubmenuOpen());
  EXPECT_EQ(e.Panel(0).highlightedCell, nullptr);
  e.editor.gfx->Tick();
  e.G().SetAllControlsDirty();
  e.editor.gfx->Tick();
  e.editor.gfx->WritePng("popup_menu_nested_closed.png");
  EXPECT_TRUE(e.IsBackdrop(deepX, deepY));

  // Back on "More": its submenu shows again, without the deeper one.
  e.Hover(more.MW(), more.MH());
  e.Settle();
  EXPECT_TRUE(e.Panel(1).visible);
  EXPECT_FALSE(e.Panel(2).visible);
  EXPECT_EQ(e.popup->NPanels(), 3);  // panels are built once per menu
}

TEST(PopupMenuControlTest, AClosingMenuTakesNoEventsAndAnswersANewRequestAtOnce) {
  PopupEditor e;
  e.top->menu.AddItem("One");
  e.top->menu.AddItem("Two");
  e.middle->menu.AddItem("Other");
  e.OpenAndSettle(*e.top);
  // While open, every pointer event goes to the menu.
  EXPECT_EQ(e.G().GetMouseControl(210, 200, false), e.popup);
  e.Click(e.Cell(0, 0).MW(), e.Cell(0, 0).MH());
  ASSERT_EQ(e.top->answers, std::vector<int>{0});
  ASSERT_EQ(e.popup->GetState(), IPopupMenuControl::kItemChosen);

  // While it closes, the controls get their events back; hovering the old rows does nothing.
  EXPECT_EQ(e.G().GetMouseControl(210, 200, false), e.middle);
  const IRect* clicked = e.popup->GetMouseOverCell();
  e.popup->OnMouseOver(e.Cell(0, 1).MW(), e.Cell(0, 1).MH(), IMouseModifiers());
  EXPECT_EQ(e.popup->GetMouseOverCell(), clicked);

  // A request now is ignored and answered with nothing chosen: its gesture ends.
  int completions = 0;
  e.middle->menu.SetFunction([&completions](IPopupMenu* m) { completions += m->GetChosenItemIdx() == -1; });
  e.Press(210, 200);
  EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(e.editor.delegate.OpenGestures(2), 0);
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
  EXPECT_EQ(e.G().GetControlInPopupMenu(), nullptr);
  e.Settle();
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kIdle);
  // Once idle, the same request shows its menu.
  e.Press(210, 200);
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanding);
  EXPECT_EQ(e.popup->GetPanel(0)->menu, &e.middle->menu);
}

TEST(PopupMenuControlTest, ARequestWhileAMenuIsOpenLeavesThatMenuAndItsRequester) {
  PopupEditor e;
  e.top->menu.AddItem("One");
  e.top->menu.AddItem("Two");
  e.middle->menu.AddItem("Other");
  e.OpenAndSettle(*e.top);
  e.G().CreatePopupMenu(*e.middle, e.middle->menu, e.middle->GetRECT(), 0);
  EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);
  EXPECT_EQ(e.G().GetControlInPopupMenu(), e.top);
  EXPECT_EQ(e.editor.delegate.OpenGestures(0), 1);
  // A parameter's context menu asked for now is answered the same way.
  auto* context = new TestControl("context", IRect(300, 300, 350, 350), 3);
  context->contextItems = 2;
  context->log = &e.editor.delegate.log;
  e.G().AttachControl(context);
  e.G().ShowHostParamContextMenu(context, 3, 310, 310);
  EXPECT_EQ(e.editor.delegate.log.back(), "context.context -1");
  EXPECT_EQ(e.G().GetControlInPopupMenu(), e.top);

  const IRect& two = e.Cell(0, 1);
  e.Click(two.MW(), two.MH());
  EXPECT_EQ(e.top->answers, std::vector<int>{1});
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(PopupMenuControlTest, EmptyMenuIsAnsweredAtOnce) {
  PopupEditor e;
  e.Press(210, 200);
  EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kIdle);
  EXPECT_TRUE(e.popup->IsHidden());
  EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
}

TEST(PopupMenuControlTest, MenuEndsCleanlyWhenItsRequesterOrTheMenuControlGoes) {
  {
    SCOPED_TRACE("requester removed");
    PopupEditor e;
    FillItems(e.middle->menu, 3);
    e.OpenAndSettle(*e.middle);
    e.G().RemoveControl(e.middle);  // the menu was the requester's own
    EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kIdle);
    EXPECT_EQ(e.popup->NPanels(), 0);
    EXPECT_TRUE(e.popup->IsHidden());
    EXPECT_EQ(e.G().GetControlInPopupMenu(), nullptr);
    EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
    e.Hover(200, 150);
    e.Click(200, 150);
    e.Settle();
    // The next request is shown.
    e.top->menu.AddItem("Next");
    e.OpenAndSettle(*e.top);
    EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);
  }
  {
    SCOPED_TRACE("menu control removed");
    PopupEditor e;
    FillItems(e.middle->menu, 3);
    e.OpenAndSettle(*e.middle);
    e.G().RemovePopupMenuControl();
    EXPECT_EQ(e.middle->answers, std::vector<int>{-1});
    EXPECT_EQ(e.G().GetPopupMenuControl(), nullptr);
    EXPECT_EQ(e.G().GetControlInPopupMenu(), nullptr);
    EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
  }
  {
    SCOPED_TRACE("editor closed");
    PopupEditor e;
    FillItems(e.middle->menu, 3);
    e.OpenAndSettle(*e.middle);
    e.editor.delegate.CloseWindow();
    EXPECT_EQ(e.editor.delegate.GetGraphics(), nullptr);
    EXPECT_TRUE(e.editor.delegate.AllGesturesClosed());
  }
}

TEST(PopupMenuControlTest, AttachedOnceHiddenWithItsTextStyleAndFixedPanelBounds) {
  PopupEditor e;
  EXPECT_TRUE(e.popup->IsHidden());
  EXPECT_EQ(e.popup->GetParamIdx(), -1);
  EXPECT_EQ(e.popup->GetText().mSize, 19.f);
  EXPECT_STREQ(e.popup->GetText().mFont, "Roboto-Regular");
  e.G().AttachPopupMenuControl(DefaultLabelTextStyle);
  EXPECT_EQ(e.G().GetPopupMenuControl(), e.popup);

  // Fixed bounds replace the rows' extent as the panel's size.
  e.G().RemovePopupMenuControl();
  e.G().AttachPopupMenuControl(DefaultLabelTextStyle, IRect(100, 100, 300, 200));
  FillItems(e.middle->menu, 3);
  e.OpenAndSettle(*e.middle);
  const IPopupMenuControl* popup = e.G().GetPopupMenuControl();
  ASSERT_EQ(popup->GetState(), IPopupMenuControl::kExpanded);
  EXPECT_EQ(popup->GetPanel(0)->visibleRECT, IRect(95, 95, 305, 205));
  EXPECT_EQ(popup->GetPanel(0)->outerRECT, IRect(85, 85, 315, 215));
}

TEST(PopupMenuControlTest, FadeInOverATenthOfASecond) {
  PLATFORM_TEST_REQUIRE_STANDIN("held clock");
  PopupEditor e;
  FillItems(e.middle->menu, 3);
  e.Press(210, 200);
  const IPopupMenuControl::MenuPanel& panel = e.Panel(0);
  EXPECT_EQ(panel.blend.mWeight, 0.f);
  e.Wait(50);
  EXPECT_NEAR(panel.blend.mWeight, 0.95f * 0.5f, 0.1f);
  // A click while the menu fades in is not taken.
  e.Click(e.Cell(0, 0).MW(), e.Cell(0, 0).MH());
  EXPECT_TRUE(e.middle->answers.empty());
  e.Wait(60);
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);
  EXPECT_NEAR(panel.blend.mWeight, 0.95f, 1e-6);
  // The wheel does nothing over the menu.
  e.G().OnMouseWheel(210, 200, IMouseModifiers(), 1.f);
  EXPECT_EQ(e.popup->GetState(), IPopupMenuControl::kExpanded);
  EXPECT_TRUE(e.middle->answers.empty());
}

}  // namespace
}  // namespace gfxtest
