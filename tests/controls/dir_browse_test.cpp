// The folder menu: files with the extension, hidden entries skipped, case-insensitive
// order, nested folders as submenus, and the paths behind the item tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "controls/IDirBrowseControlBase.h"
#include "platform/win32.h"
#include "recording_gfx.h"

namespace gfxtest {
namespace {

namespace fs = std::filesystem;

// The tests build a small folder tree on disk, let the browser scan it and compare the menu texts,
// the leaf items and the file paths reached through item tags. The subclass only supplies an empty
// Draw. Paths are added first and SetupMenu then fills the menu, so the checks come after that
// call. The fixture makes the tree anew for each test and removes it afterwards.
class PresetBrowser : public IDirBrowseControlBase {
 public:
  PresetBrowser(const char* extension, bool showExtensions)
      : IDirBrowseControlBase(IRect(0, 0, 100, 20), extension, showExtensions) {}
  void Draw(IGfx&) override {}
};

class DirBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    mRoot = fs::temp_directory_path() / ("dir_browse_" + std::to_string(::getpid()));
    fs::remove_all(mRoot);
    for (const char* folder : {"one", "one/Zed", "one/.git", "two"}) fs::create_directories(mRoot / folder);
    // "fxp.bak" holds the letters but not the extension, "x.fxp.fxp" has it twice, and the file in
    // ".git" must stay out because its folder is hidden.
    for (const char* file : {"one/b.fxp", "one/A.fxp", "one/.hidden.fxp", "one/c.txt", "one/fxp.bak",
                             "one/x.fxp.fxp", "one/Zed/deep.fxp", "one/.git/x.fxp", "two/t.fxp"}) {
      std::ofstream(mRoot / file) << "x";
    }
  }
  void TearDown() override { fs::remove_all(mRoot); }
  std::string Path(const char* folder) const {
    return mRoot.string() + ::platform::kPathSeparator + folder;
  }
  // Joins one level only; a submenu appears as its own label and is not entered.
  static std::string Texts(const IPopupMenu& menu) {
    std::string texts;
    for (int i = 0; i < menu.NItems(); ++i) texts += std::string(i ? "," : "") + menu.GetItemText(i);
    return texts;
  }

  fs::path mRoot;
};

TEST_F(DirBrowseTest, OneFolderFillsTheMenuInAlphabeticalOrder) {
  for (bool showExtensions : {false, true}) {
    SCOPED_TRACE(showExtensions);
    PresetBrowser browser(".fxp", showExtensions);
    browser.AddPath(Path("one").c_str(), "One");
    browser.SetupMenu();
    IPopupMenu& menu = browser.GetMenu();
    // Hiding extensions removes only the last one, so "x.fxp.fxp" becomes "x.fxp".
    EXPECT_EQ(Texts(menu), showExtensions ? "A.fxp,b.fxp,x.fxp.fxp,Zed" : "A,b,x.fxp,Zed");
    ASSERT_NE(menu.GetItem(3)->GetSubmenu(), nullptr);
    EXPECT_EQ(Texts(*menu.GetItem(3)->GetSubmenu()), showExtensions ? "deep.fxp" : "deep");
    // Three files in "one" and one in "Zed" make four; the submenu entry itself is not counted.
    EXPECT_EQ(browser.GetItemCount(), 4);
    ASSERT_EQ(browser.GetLeafItems().size(), 4u);
    // Each leaf's tag leads to its file.
    for (IPopupMenu::Item* item : browser.GetLeafItems()) {
      const char* path = browser.GetFilePath(item->GetTag());
      ASSERT_NE(path, nullptr);
      EXPECT_TRUE(fs::exists(path)) << path;
      EXPECT_NE(std::string(path).find(item->GetText()), std::string::npos);
    }
    // Tags run from 0 to 3, so 4 is just past the end.
    EXPECT_EQ(browser.GetFilePath(4), nullptr);
    EXPECT_EQ(browser.GetFilePath(-1), nullptr);
    EXPECT_EQ(browser.GetSelectedIndex(), -1);
  }
}

TEST_F(DirBrowseTest, SeveralFoldersBecomeLabelledSubmenusAndRescanning) {
  PresetBrowser browser(".fxp", false);
  int chosen = 0;
  // Set before the scan so that the submenus made by it can receive the function too.
  browser.GetMenu().SetFunction([&](IPopupMenu*) { ++chosen; });
  browser.AddPath(Path("two").c_str(), "Second");
  browser.AddPath(Path("one").c_str(), "First");
  browser.AddPath(Path("missing").c_str(), "Missing");
  browser.SetupMenu();
  // Added folders keep the order of the AddPath calls, and one that does not exist still gets its
  // label while adding no items.
  EXPECT_EQ(Texts(browser.GetMenu()), "Second,First,Missing");
  EXPECT_EQ(browser.GetItemCount(), 5);
  IPopupMenu* first = browser.GetMenu().GetItem(1)->GetSubmenu();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->GetFunction() != nullptr);
  EXPECT_TRUE(first->GetItem(3)->GetSubmenu()->GetFunction() != nullptr);
  // A second setup starts afresh.
  browser.SetupMenu();
  // Items kept from the first scan would make this 10.
  EXPECT_EQ(browser.GetItemCount(), 5);
  EXPECT_EQ(browser.GetLeafItems().size(), 5u);
}

}  // namespace
}  // namespace gfxtest
