// The popup menu model: building, editing, ownership of submenus, the chosen item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/IPopupMenu.h"

namespace {

using plugfw::gfx::IPopupMenu;
using Item = IPopupMenu::Item;

// Collects the texts in menu order, so a test can compare content and order at once.
std::vector<std::string> Texts(const IPopupMenu& menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < menu.NItems(); ++i) texts.emplace_back(menu.GetItemText(i));
  return texts;
}

// A menu built from texts starts with nothing chosen and plain items: no flags, tag -1 and no
// submenu. Its function runs only when ExecFunction is called.
TEST(IPopupMenuTest, ConstructedFromTexts) {
  int calls = 0;
  IPopupMenu menu("Title", {"one", "two", "three"}, [&](IPopupMenu*) { ++calls; });
  EXPECT_STREQ(menu.GetRootTitle(), "Title");
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  EXPECT_EQ(menu.GetPrefix(), IPopupMenu::kNoPrefix);
  EXPECT_EQ(menu.GetItemsPerColumn(), 0);
  EXPECT_FALSE(menu.GetCanMultiCheck());
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"one", "two", "three"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menu.GetItem(i)->GetFlags(), 0);
    EXPECT_EQ(menu.GetItem(i)->GetTag(), -1);
    EXPECT_EQ(menu.GetItem(i)->GetSubmenu(), nullptr);
  }
  menu.ExecFunction();
  EXPECT_EQ(calls, 1);

  // The counterpart without items or function, where running and choosing must both be harmless.
  IPopupMenu plain("", 0, false);
  EXPECT_EQ(plain.NItems(), 0);
  EXPECT_FALSE(plain.GetFunction());
  plain.ExecFunction();  // no function: nothing happens
  EXPECT_EQ(plain.GetChosenItem(), nullptr);
}

// In adds, -1 appends and -2 inserts alphabetically, while other numbers are positions.
struct InsertCase {
  const char* what;
  std::vector<std::pair<const char*, int>> adds;  // text, index
  std::vector<std::string> expected;
};

// Sorting ignores case, and an equal text goes in front: "B" added to a, b, c gives a, B, b, c.
// Positions outside the list are not errors: 99 appends, and -5 goes to the front.
TEST(IPopupMenuTest, InsertPositions) {
  const InsertCase cases[] = {
      {"alphabetical", {{"beta", -2}, {"Alpha", -2}, {"gamma", -2}}, {"Alpha", "beta", "gamma"}},
      {"alphabetical equal goes in front",
       {{"a", -1}, {"b", -1}, {"c", -1}, {"B", -2}},
       {"a", "B", "b", "c"}},
      {"index past the end appends", {{"a", -1}, {"b", -1}, {"c", -1}, {"z", 99}}, {"a", "b", "c", "z"}},
      {"negative index goes to the front", {{"a", -1}, {"b", -1}, {"c", -1}, {"z", -5}}, {"z", "a", "b", "c"}},
      {"middle index", {{"a", -1}, {"c", -1}, {"b", 1}}, {"a", "b", "c"}},
      {"into empty menu by index", {{"x", 3}}, {"x"}},
      {"alphabetical into empty menu", {{"x", -2}}, {"x"}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    IPopupMenu menu;
    for (const auto& add : c.adds) menu.AddItem(add.first, add.second);
    EXPECT_EQ(Texts(menu), c.expected);
  }
}

// An item without text sorts before "b" and reads back as empty text, not null.
TEST(IPopupMenuTest, AlphabeticalInsertWithNullText) {
  IPopupMenu menu;
  menu.AddItem("b");
  menu.AddItem(new Item(nullptr), IPopupMenu::kAlphabetical);  // counts as ""
  EXPECT_STREQ(menu.GetItemText(0), "");
  EXPECT_STREQ(menu.GetItemText(1), "b");
}

TEST(IPopupMenuTest, CheckItemFlagsAndSeparators) {
  IPopupMenu menu("", {"a", "b"});
  EXPECT_TRUE(menu.CheckItem(1, true));
  EXPECT_TRUE(menu.IsItemChecked(1));
  // The comparison is exact, so checking an item must set no other flag.
  EXPECT_EQ(menu.GetItem(1)->GetFlags(), Item::kChecked);
  EXPECT_TRUE(menu.CheckItem(1, false));
  EXPECT_FALSE(menu.IsItemChecked(1));
  EXPECT_FALSE(menu.CheckItem(2, true));   // past the last item
  EXPECT_FALSE(menu.CheckItem(-1, true));
  // The refused calls must not have added items.
  EXPECT_EQ(menu.NItems(), 2);

  Item* disabled = menu.AddItem("off", -1, Item::kDisabled | Item::kChecked);
  EXPECT_FALSE(disabled->GetEnabled());
  EXPECT_TRUE(disabled->GetChecked());
  Item* separator = menu.AddSeparator();
  EXPECT_TRUE(separator->GetIsSeparator());
  EXPECT_STREQ(separator->GetText(), "");
  // A position past the end gives empty text, so callers can use the result without a null check.
  EXPECT_STREQ(menu.GetItemText(42), "");
}

TEST(IPopupMenuTest, ChosenItemIsMarked) {
  IPopupMenu menu("", {"a", "b", "c"});
  menu.SetChosenItemIdx(2);
  ASSERT_NE(menu.GetChosenItem(), nullptr);
  EXPECT_STREQ(menu.GetChosenItem()->GetText(), "c");
  // An index past the items is accepted, but no item is then found for it.
  menu.SetChosenItemIdx(7);
  EXPECT_EQ(menu.GetChosenItem(), nullptr);
}

// A submenu added to a menu with a function reports through that function and passes itself, so
// one function on the root can tell which menu was used.
TEST(IPopupMenuTest, SubmenuReportsThroughParentFunction) {
  std::vector<IPopupMenu*> reported;
  IPopupMenu root("", {}, [&](IPopupMenu* menu) { reported.push_back(menu); });
  auto* sub = new IPopupMenu("", {"50%", "75%"});
  root.AddItem("Scale", sub);
  EXPECT_EQ(root.GetItem(0)->GetSubmenu(), sub);
  sub->ExecFunction();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], sub);

  // Without a function on the parent the submenu keeps its own.
  int own = 0;
  IPopupMenu bare;
  auto* sub2 = new IPopupMenu("", {"x"}, [&](IPopupMenu*) { ++own; });
  bare.AddItem("Sub", sub2);
  sub2->ExecFunction();
  EXPECT_EQ(own, 1);
}

// Counts live menus through their completion functions' captured tokens.
struct Token {
  explicit Token(int* counter) : live(counter) { ++*live; }
  // Copies count too, because std::function copies what it captures and each copy is destroyed on
  // its own.
  Token(const Token& other) : live(other.live) { ++*live; }
  ~Token() { --*live; }
  int* live;
};

// Builds a chain of 50 menus, each in the first item of the one above. The inner block destroys
// the root before the last check.
TEST(IPopupMenuTest, DeepMenusFreeEveryLevel) {
  int live = 0;
  {
    IPopupMenu root;
    IPopupMenu* level = &root;
    for (int depth = 0; depth < 50; ++depth) {
      // The local token dies at the end of each pass, so only the one held by the menu's function
      // stays counted.
      Token token(&live);
      auto* sub = new IPopupMenu("", {}, [token](IPopupMenu*) {});
      level->AddItem("deeper", sub);
      level->AddItem("sibling");
      level = sub;
    }
    // Exactly 50 means one living function for each submenu and no leftover copies.
    EXPECT_EQ(live, 50);
    IPopupMenu* walk = &root;
    int depth = 0;
    // Follows item 0, where the deeper menu was added before its sibling. The last menu is empty,
    // which ends the walk.
    while (walk->NItems() > 0 && walk->GetItem(0)->GetSubmenu()) {
      walk = walk->GetItem(0)->GetSubmenu();
      ++depth;
    }
    EXPECT_EQ(depth, 50);
  }
  EXPECT_EQ(live, 0);  // every submenu (and its function) was destroyed with the root
}

// The empty submenus are first and last, so removal is tried at both ends. An item with no submenu
// at all is not an empty one and stays.
TEST(IPopupMenuTest, ClearAndRemoveEmptySubmenus) {
  IPopupMenu menu;
  menu.AddItem("empty 1", new IPopupMenu());
  menu.AddItem("plain");
  menu.AddItem("full", new IPopupMenu("", {"x"}));
  menu.AddItem("empty 2", new IPopupMenu());
  menu.RemoveEmptySubmenus();
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"plain", "full"}));

  menu.Clear();
  EXPECT_EQ(menu.NItems(), 0);

  // Clear without deleting hands the items back to the caller.
  Item* kept = new Item("kept");
  menu.AddItem(kept);
  menu.Clear(false);
  EXPECT_EQ(menu.NItems(), 0);
  EXPECT_STREQ(kept->GetText(), "kept");
  // After Clear(false) the menu no longer frees the item, so the caller must.
  delete kept;
}

}  // namespace
