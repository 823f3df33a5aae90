// The in-editor popup menu in an editor window of the stand-in's window system, driven by
// injected pointer input: a context menu opened by a right press, hover, a choice, a
// dismissal by a click outside and by closing the editor.
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/IPopupMenuControl.h"
#include "window_test_support.h"

namespace gfxtest {
namespace {

using Kind = standin::InputEvent::Kind;

class PopupWindow : public WindowFixture {
 public:
  PopupWindow() {
    hover = true;
    Open();
    Gfx()->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    Gfx()->AttachPopupMenuControl(DefaultLabelTextStyle);
    popup = Gfx()->GetPopupMenuControl();
    mode->contextItems = 4;
    Pump(50);
  }
  // A right press on the "mode" control, then time for the opening fade.
  void OpenContextMenu() {
    Mouse(Kind::Press, 30, 140, 1);
    Mouse(Kind::Release, 30, 140, 1);
    Pump(200);
  }
  bool Logged(const std::string& line) const {
    return std::find(delegate.log.begin(), delegate.log.end(), line) != delegate.log.end();
  }
  bool LoggedPrefix(const std::string& prefix) const {
    return std::any_of(delegate.log.begin(), delegate.log.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }
  const IRect& Row(int row) const { return popup->GetPanel(0)->cells[size_t(row)]; }

  IPopupMenuControl* popup = nullptr;
};

TEST(PopupMenuWindowTest, RightPressOpensTheContextMenuAndAClickChooses) {
  PopupWindow w;
  w.OpenContextMenu();
  ASSERT_EQ(w.popup->GetState(), IPopupMenuControl::kExpanded);
  // Anchored at the press point in the lower left: no room below, so beside it to the
  // right, its rows ending a text size below the point.
  const IRect& rows = w.popup->GetPanel(0)->visibleRECT;
  const float contentHeight = 4.f * w.Row(0).H() + 3.f * 2.f;
  EXPECT_EQ(rows.L, 30.f);
  EXPECT_EQ(rows.T, 140.f - contentHeight + 19.f);
  EXPECT_EQ(w.popup->GetCalloutDir(), IPopupMenuControl::kRight);
  const IRect row = w.Row(2);  // a copy: the panels go when the menu has closed
  w.Mouse(Kind::Move, int(row.MW()), int(row.MH()));
  w.Pump(50);
  w.WritePng("popup_menu_window_hover.png");
  const uint32_t highlighted = WindowRGB(w.Editor(), int(row.L), int(row.MH()));
  EXPECT_GT(highlighted & 0xFF, 230u);
  EXPECT_LT((highlighted >> 16) & 0xFF, 40u);
  const uint32_t panel = WindowRGB(w.Editor(), int(w.Row(0).R) - 2, int(w.Row(0).MH()));
  EXPECT_GT((panel >> 16) & 0xFF, 230u);

  w.Mouse(Kind::Press, int(row.MW()), int(row.MH()));
  w.Mouse(Kind::Release, int(row.MW()), int(row.MH()));
  w.Pump(0);
  EXPECT_TRUE(w.Logged("mode.context 2"));
  w.Pump(400);
  EXPECT_EQ(w.popup->GetState(), IPopupMenuControl::kIdle);
  w.WritePng("popup_menu_window_closed.png");
  EXPECT_EQ(WindowRGB(w.Editor(), int(row.R) - 3, int(row.MH())), 0xE6E6E6u);  // the background again
  EXPECT_TRUE(w.delegate.AllGesturesClosed());
}

TEST(PopupMenuWindowTest, ClickOutsideOrClosingTheEditorEndsTheMenu) {
  PopupWindow w;
  w.OpenContextMenu();
  ASSERT_EQ(w.popup->GetState(), IPopupMenuControl::kExpanded);
  w.Mouse(Kind::Move, 280, 20);
  w.Mouse(Kind::Press, 280, 20);
  w.Mouse(Kind::Release, 280, 20);
  w.Pump(0);
  EXPECT_TRUE(w.Logged("mode.context -1"));
  EXPECT_FALSE(w.LoggedPrefix("bg.down"));  // the click only closed the menu
  w.Pump(400);
  EXPECT_EQ(w.popup->GetState(), IPopupMenuControl::kIdle);

  w.OpenContextMenu();
  ASSERT_EQ(w.popup->GetState(), IPopupMenuControl::kExpanded);
  w.Close();
  EXPECT_EQ(w.delegate.GetGraphics(), nullptr);
  EXPECT_TRUE(w.delegate.AllGesturesClosed());
  w.Pump(50);
}

}  // namespace
}  // namespace gfxtest
