// The plug-in menu: its items as shown, what each one does (through the stand-in's log of
// what a person saw, the plug-in's commands and the parameters), and the about box. On
// Windows what would open a browser, a folder or a message box for a person is left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_support.h"
#include "plugin/editor/IBInfoMenuQx.h"

namespace editor_test {
namespace {

constexpr float kMenuX = 18, kMenuY = 18;

IBInfoMenuQx* MenuButton(EditorFixture& f) {
  return dynamic_cast<IBInfoMenuQx*>(f.Gfx()->GetControlWithTag(P::kPluginMenuTag));
}

// Presses the menu button; the texts of the rows the editor shows ("" when it shows none).
// The menu is drawn inside the editor: no platform menu opens.
std::string OpenPluginMenu(EditorFixture& f) {
  f.Pump(600);  // past the double-click time: this press is a press of its own
  f.ClearLog();
  f.Click(kMenuX, kMenuY);
  EXPECT_TRUE(f.Take("Menu").empty()) << "a platform menu opened";
  if (!f.MenuShown()) {
    ADD_FAILURE() << "no menu shown";
    return std::string();
  }
  return f.ShownMenuText();
}

// Clicks the shown menu's item at the path ("" clicks beside the menu, dismissing it) and
// waits until the menu has gone.
void ChooseShown(EditorFixture& f, const char* path) {
  if (path[0]) {
    EXPECT_TRUE(f.ClickMenuItem(path)) << "no row shows " << path;
  } else {
    EXPECT_TRUE(f.DismissMenu());
  }
  EXPECT_TRUE(f.MenuClosed());
}

// Opens the plug-in menu and answers it; the texts of the shown rows.
std::string ChooseFromMenu(EditorFixture& f, const char* path) {
  const std::string shown = OpenPluginMenu(f);
  if (!shown.empty()) ChooseShown(f, path);
  return shown;
}

// True when the tick square left of the cell's text is drawn (dark on the light panel).
bool TickDrawn(EditorFixture& f, const IRect& cell) {
  const platform_test::Pixels pixels = f.Pixels();
  const int x = int((cell.L + 5.f) * f.Scale()), y = int(cell.MH() * f.Scale());
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return false;
  const uint32_t argb = pixels.argb[size_t(y) * size_t(pixels.width) + size_t(x)];
  const int grey = int((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF)) / 3;
  return grey < 100;
}

// Every shown panel lies inside the editor.
void ExpectPanelsInside(EditorFixture& f) {
  const IRect editor(0.f, 0.f, float(f.Gfx()->Width()), float(f.Gfx()->Height()));
  for (int i = 0; i < f.Popup()->NPanels(); ++i) {
    const IPopupMenuControl::MenuPanel* panel = f.Popup()->GetPanel(i);
    if (!panel->visible) continue;
    const IRect& r = panel->visibleRECT;
    EXPECT_TRUE(r.L >= editor.L && r.T >= editor.T && r.R <= editor.R && r.B <= editor.B)
        << "panel " << i << " at " << r.L << "," << r.T << "," << r.R << "," << r.B;
  }
}

TEST(PluginMenu, ItemsTextsAndFlagsInOrder) {
  struct Item {
    const char* text;
    int flags;
    int submenuItems;
  };
  const int sep = IPopupMenu::Item::kSeparator;
  const Item expected[] = {
      {">> Plugin menu <<", 0, 0}, {"", sep, 0}, {"About ...", 0, 0}, {"", sep, 0},
      {"Open manual ...", 0, 0}, {"Changelog ...", 0, 0}, {"Check for update ...", 0, 0}, {"", sep, 0},
      {"Open data folder ...", 0, 0}, {"", sep, 0}, {"Tooltips", IPopupMenu::Item::kChecked, 0}, {"", sep, 0},
      {"Reset GUI scale", 0, 0}, {"Set min GUI scale", 0, 0}, {"", sep, 0}, {"Fixed GUI Scale", 0, 11},
      {"", sep, 0}, {"Save to default", 0, 0},
  };
  const char* scales[] = {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "225%", "250%", "275%", "300%"};
  for (int tooltips : {1, 0, 1}) {
    SCOPED_TRACE(tooltips);
    EditorFixture f;
    f.rig->Set(P::kTooltips, tooltips);
    ASSERT_NE(f.Open(), nullptr);
    const std::string shown = ChooseFromMenu(f, "");
    EXPECT_NE(shown.find("About ..."), std::string::npos) << shown;
    // Opened twice: one set of items, every one on a row of its own.
    ASSERT_FALSE(OpenPluginMenu(f).empty());
    const IPopupMenuControl::MenuPanel* panel = f.Popup()->GetPanel(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->menu, &MenuButton(f)->GetMenu());
    const IPopupMenu& menu = *panel->menu;
    ASSERT_EQ(menu.NItems(), int(std::size(expected)));
    EXPECT_FALSE(panel->scrollMode);
    EXPECT_EQ(panel->NRows(), menu.NItems());
    ExpectPanelsInside(f);
    if (tooltips == 1) f.WritePng("plugin_menu_open.png");
    int submenuRow = -1;
    for (int i = 0; i < menu.NItems(); ++i) {
      SCOPED_TRACE(i);
      const IPopupMenu::Item* item = menu.GetItem(i);
      EXPECT_STREQ(item->GetText(), expected[i].text);
      const int flags = expected[i].text == std::string("Tooltips") ? (tooltips ? expected[i].flags : 0)
                                                                      : expected[i].flags;
      EXPECT_EQ(item->GetFlags(), flags);
      const IRect* cell = f.ItemCell(&menu, i);
      ASSERT_NE(cell, nullptr);
      if (!item->GetIsSeparator()) {
        EXPECT_EQ(TickDrawn(f, *cell), item->GetChecked());
      }
      IPopupMenu* sub = item->GetSubmenu();
      EXPECT_EQ(sub ? sub->NItems() : 0, expected[i].submenuItems);
      if (sub) submenuRow = i;
    }
    // The scales' submenu, shown while the mouse rests on its row.
    ASSERT_GE(submenuRow, 0);
    const IRect row = *f.ItemCell(&menu, submenuRow);
    f.Mouse(platform_test::InputEvent::Move, row.MW(), row.MH());
    f.Pump(300);
    const IPopupMenu* sub = menu.GetItem(submenuRow)->GetSubmenu();
    const IPopupMenuControl::MenuPanel* subPanel = f.ShownPanel(sub);
    ASSERT_NE(subPanel, nullptr);
    EXPECT_EQ(subPanel->NRows(), sub->NItems());
    ExpectPanelsInside(f);
    if (tooltips == 1) f.WritePng("plugin_menu_scales_open.png");
    for (int j = 0; j < sub->NItems(); ++j) {
      SCOPED_TRACE(scales[j]);
      EXPECT_STREQ(sub->GetItem(j)->GetText(), scales[j]);
      EXPECT_FALSE(sub->GetItem(j)->GetChecked());
      const IRect* cell = f.ItemCell(sub, j);
      ASSERT_NE(cell, nullptr);
      EXPECT_FALSE(TickDrawn(f, *cell));
    }
    ChooseShown(f, "");
    EXPECT_EQ(MenuButton(f)->GetValue(0), 0.0);
  }
}

// Each item's effect, as a person and the host would see it.
TEST(PluginMenu, EachItemActs) {
  struct Case {
    const char* path;
    const char* shellTarget;  // "" none; "DATA" the data folder address; "MANUAL" the manual's
    bool about;
    double guiScale;  // after the idle work; 0: unchanged (1.25)
    int tooltips;     // "Toggle Tooltips" after; -1 unchanged
    bool savesDefault;
  };
  const Case cases[] = {
      {">> Plugin menu <<", "", false, 0, -1, false},
      {"About ...", "", true, 0, -1, false},
      {"Open manual ...", "MANUAL", false, 0, -1, false},
      {"Changelog ...", "https://www.drovenic.com/products/ombrel#Changelog", false, 0, -1, false},
      {"Check for update ...", "https://www.drovenic.com/productversioncheck?product=OmbrelV2&version=2.3.9", false,
       0, -1, false},
      {"Open data folder ...", "DATA", false, 0, -1, false},
      {"Tooltips", "", false, 0, 0, false},
      {"Reset GUI scale", "", false, 1.0, -1, false},
      {"Set min GUI scale", "", false, 0.5, -1, false},
      {"Fixed GUI Scale/50%", "", false, 0.5, -1, false},
      {"Fixed GUI Scale/150%", "", false, 1.5, -1, false},
      {"Fixed GUI Scale/300%", "", false, 3.0, -1, false},
      {"Save to default", "", false, 0, -1, true},
  };
  std::string needStandIn;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!platform_test::kHasStandInHooks && (c.about || *c.shellTarget)) {
      needStandIn += std::string(needStandIn.empty() ? "" : ", ") + c.path;
      continue;
    }
    EditorFixture f;
    platform_test::Set(platform_test::Setting::Internet, 1);
    f.rig->Set(P::kGuiScale, 1.25);
    f.rig->Set(P::kTooltips, 1);
    ASSERT_NE(f.Open(), nullptr);
    const std::string data = f.Effect().GetDataFolder().Get();
    std::filesystem::remove(data + "/OmbrelV2nogpu default.xml");
    f.rig->effect->paramNotifications.clear();
    ASSERT_FALSE(ChooseFromMenu(f, c.path).empty());
    f.Idle();
    f.Idle();
    std::vector<platform_test::Event> shells = f.Take("ShellExecute");
    std::string target = c.shellTarget;
    if (target == "DATA") target = "file:///" + data;
    if (target == "MANUAL") target = "file:///" + data + "/OmbrelV2nogpu manual.pdf";
    ASSERT_EQ(shells.size(), target.empty() ? 0u : 1u);
    if (!target.empty()) {
      EXPECT_EQ(shells[0].text, target);
    }
    const std::vector<platform_test::Event> boxes = f.Take("MessageBox");
    EXPECT_EQ(boxes.size(), c.about ? 1u : 0u);
    if (c.about && !boxes.empty()) {
      EXPECT_EQ(boxes[0].text.rfind("Manufacturer: Drovenic\n", 0), 0u);
    }
    const double scale = c.guiScale > 0 ? c.guiScale : 1.25;
    EXPECT_DOUBLE_EQ(f.Effect().GetGuiScale(), scale);
    EXPECT_FLOAT_EQ(f.Gfx()->GetDrawScale(), float(scale));
    RECT client{};
    GetClientRect(f.Editor(), &client);
    EXPECT_EQ(client.right, LONG(420 * scale));
    if (c.tooltips >= 0) {
      EXPECT_DOUBLE_EQ(f.Effect().GetParam(P::kTooltips)->Value(), c.tooltips);
      EXPECT_FALSE(f.Gfx()->TooltipsEnabled());
      ASSERT_FALSE(f.rig->effect->paramNotifications.empty());
      EXPECT_EQ(f.rig->effect->paramNotifications.back().first, P::kTooltips);
      ASSERT_FALSE(OpenPluginMenu(f).empty());
      const IPopupMenu* menu = f.Popup()->GetPanel(0)->menu;
      EXPECT_FALSE(menu->GetItem(10)->GetChecked());
      ASSERT_NE(f.ItemCell(menu, 10), nullptr);
      EXPECT_FALSE(TickDrawn(f, *f.ItemCell(menu, 10)));
      ChooseShown(f, "");
    }
    bool saved = false;
    for (const auto& entry : std::filesystem::directory_iterator(f.Effect().GetSettingsFolder().Get())) {
      saved |= entry.path().filename().string().find("default") != std::string::npos;
    }
    EXPECT_EQ(saved, c.savesDefault);
  }
  // The others ran; these would show a person a browser, a folder or a message box.
  if (!needStandIn.empty()) {
    GTEST_SKIP() << "the items " << needStandIn
                 << " need the Win32 stand-in's scripted answers of a person, which real Windows does not have";
  }
}

// "Save to default" that cannot save (a folder where the file goes) tells the user in a
// message box over the editor that names the file, OK only.
TEST(PluginMenu, AFailedSaveToDefaultNamesTheFileInAMessageBox) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person (a message box)");
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  const std::string path = std::string(f.Effect().GetSettingsFolder().Get()) + "/default.tps";
  std::filesystem::create_directory(path);
  ChooseFromMenu(f, "Save to default");
  f.Pump(100);
  const std::vector<platform_test::Event> boxes = f.Take("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The default preset could not be saved to\n" + path);
  EXPECT_EQ(boxes[0].detail, "Save to default|owner=window");
  EXPECT_EQ(boxes[0].value >> 16 & 0xF, MB_OK);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// In a fresh account's home (no .local, no XDG_DATA_HOME) "Save to default" makes the data
// folder and saves the default preset there, with no message box.
TEST(PluginMenu, SaveToDefaultMakesAMissingDataFolder) {
  PLATFORM_TEST_REQUIRE_STANDIN("data folder under HOME");
  EditorFixture f;
  state_test::TempDataHome scratch;
  const std::string home = scratch.Path() + "/home";
  ASSERT_TRUE(std::filesystem::create_directory(home));
  state_test::ScopedEnvVar noDataHome("XDG_DATA_HOME", nullptr);
  state_test::ScopedEnvVar homeVariable("HOME", home.c_str());
  // An instance made in that home, in place of the fixture's.
  f.rig->effect.reset(CreatePluginInstance({}));
  f.Effect().SetupProcessing(44100.0, 512);
  EXPECT_TRUE(std::filesystem::is_empty(home));
  ASSERT_NE(f.Open(), nullptr);
  ChooseFromMenu(f, "Save to default");
  f.Pump(100);
  EXPECT_TRUE(f.Take("MessageBox").empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(home + "/.local/share/OmbrelV2nogpu/VST3/default.tps"));
}

TEST(PluginMenu, DismissedMenuAndNoConnectionDoNothing) {
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  ChooseFromMenu(f, "");
  f.Idle();
  EXPECT_TRUE(f.Take("ShellExecute").empty());
  // Without a connection no address opens, also the local ones.
  PLATFORM_TEST_REQUIRE_SETTING(Internet, 0);
  ChooseFromMenu(f, "Changelog ...");
  EXPECT_TRUE(f.Take("ShellExecute").empty());
}

TEST(AboutBox, LinesForTheRunningInstance) {
  struct Case {
    const char* host;
    int latency;
    double rate;
    const char* hostLine;
    const char* delayLine;
    const char* rateLine;
  };
  const Case cases[] = {
      {"Reaper", 384, 44100, "Host: Reaper", "Plugin delay: 384 smp (8.7 ms)", "Sample Rate: 44100.00 Hz"},
      {nullptr, 0, 48000, "Host: Unknown", "Plugin delay: 0 smp (0.0 ms)", "Sample Rate: 48000.00 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostLine);
    EditorFixture f;
    f.rig->effect->SetupProcessing(c.rate, 512);
    if (c.host) f.rig->effect->IdentifyHost(c.host);
    f.rig->effect->SetLatency(c.latency);
    plugfw::TextBuffer text;
    f.Effect().BuildAboutText(text);
    const std::string about = text.Get();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = about.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(about.substr(start, end - start));
    }
    EXPECT_EQ(start, about.size()) << "every line ends with a newline";
    ASSERT_EQ(lines.size(), 17u) << about;
    EXPECT_EQ(lines[0], "Manufacturer: Drovenic");
    EXPECT_EQ(lines[1], "Plugin name: OmbrelV2nogpu");
    EXPECT_EQ(lines[2], "Version: 2.3.9");
    EXPECT_EQ(lines[3].rfind("Build date: ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Build time: ", 0), 0u);
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], std::string("Format: ") + f.Effect().GetAPIString() + " x64 (INTEL, CAIRO, CPU)");
    EXPECT_EQ(lines[7], c.hostLine);
    EXPECT_EQ(lines[8].rfind("Channels: ", 0), 0u);
    EXPECT_EQ(lines[9], c.delayLine);
    EXPECT_EQ(lines[10], c.rateLine);
    EXPECT_EQ(lines[11], "Block Size: 512 smp");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Trademarks:");
    EXPECT_EQ(lines[14], "VST/VST3: Steinberg Media Technologies GmbH");
    EXPECT_EQ(lines[15], "AAX: trademark of its owner");
    EXPECT_EQ(lines[16], "AU: Apple Inc.");
  }
}

// The about box is shown by the idle work (the plug-in's timer on the UI thread) over an
// open editor, titled "About", OK only.
TEST(AboutBox, ShownByTheIdleWork) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person (a message box)");
  EditorFixture f;
  ASSERT_NE(f.Open(), nullptr);
  ChooseFromMenu(f, "About ...");
  f.Pump(100);
  const std::vector<platform_test::Event> boxes = f.Take("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].detail.find("About"), std::string::npos) << boxes[0].detail;
  EXPECT_EQ(boxes[0].value >> 16 & 0xF, MB_OK);
}

}  // namespace
}  // namespace editor_test
