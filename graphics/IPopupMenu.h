// Description of a popup menu: a tree of items that a control builds, the graphics shows
// (drawn in the editor or as a platform menu) and hands back with the chosen item marked.
// A menu owns its items; an item owns its submenu.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "framework/PointerList.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {

class IPopupMenu;

// Called by the showing side when the menu closes.
using IPopupMenuAction = std::function<void(IPopupMenu* menu)>;

class IPopupMenu {
 public:
  // Numbering in front of each item text (platform menus only).
  enum EPrefix : int { kNoPrefix = 0, kPrefixOneDigit = 1, kPrefixTwoDigits = 2, kPrefixThreeDigits = 3 };

  // AddItem positions besides a plain index.
  static constexpr int kAppend = -1;
  static constexpr int kAlphabetical = -2;

  class Item {
   public:
    enum Flags : int {
      kNoFlags = 0,
      kDisabled = 1,    // drawn greyed, never chosen
      kTitle = 2,       // not selectable
      kChecked = 4,     // drawn with a tick
      kSeparator = 8,   // drawn as a line; its text is empty
    };

    explicit Item(const char* text, int flags = kNoFlags, int tag = -1);
    // Takes ownership of the submenu.
    Item(const char* text, IPopupMenu* submenu);
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    ~Item();

    const char* GetText() const { return mText.Get(); }
    void SetText(const char* text) { mText.Set(text); }
    IPopupMenu* GetSubmenu() const { return mSubmenu; }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }

    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    void SetChecked(bool checked);

   private:
    TextBuffer mText;
    IPopupMenu* mSubmenu = nullptr;
    int mFlags = kNoFlags;
    int mTag = -1;
  };

  // One plain item per text, in order; the function is taken over.
  IPopupMenu(const char* rootTitle = "", std::initializer_list<const char*> items = {},
             IPopupMenuAction function = nullptr);
  IPopupMenu(const char* rootTitle, int prefix, bool multiCheck,
             std::initializer_list<const char*> items = {});
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;
  // Deletes the items from the last to the first, each with its submenu.
  ~IPopupMenu();

  // Index kAppend appends, kAlphabetical inserts in case-insensitive order of the texts,
  // any other index inserts there (a negative one at the front, one past the end at the
  // end). The menu owns the item. Returns the item.
  Item* AddItem(Item* item, int index = kAppend);
  Item* AddItem(const char* text, int index = kAppend, int flags = Item::kNoFlags);
  // The submenu takes over this menu's completion function when this menu has one.
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = kAppend);
  Item* AddSeparator(int index = kAppend);

  // Empties the item list; with deleteItems the items are deleted, last first.
  void Clear(bool deleteItems = true);
  // Sets or clears the checked flag; false when no item has the index.
  bool CheckItem(int index, bool checked);
  // Removes (and deletes) every item whose submenu has no items.
  void RemoveEmptySubmenus();

  int NItems() const { return mMenuItems.GetSize(); }
  Item* GetItem(int index) const { return mMenuItems.Get(index); }
  const char* GetItemText(int index) const;
  bool IsItemChecked(int index) const;

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  // The chosen item, or null.
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  const char* GetRootTitle() const { return mRootTitle.Get(); }
  void SetRootTitle(const char* title) { mRootTitle.Set(title ? title : ""); }
  int GetPrefix() const { return mPrefix; }
  void SetPrefix(int prefix) { mPrefix = prefix; }
  bool GetCanMultiCheck() const { return mCanMultiCheck; }
  void SetMultiCheck(bool multiCheck) { mCanMultiCheck = multiCheck; }
  int GetItemsPerColumn() const { return mItemsPerColumn; }
  void SetItemsPerColumn(int count) { mItemsPerColumn = count; }

  // A copy of the completion function (empty when none).
  IPopupMenuAction GetFunction() const { return mPopupFunc; }
  void SetFunction(IPopupMenuAction function) { mPopupFunc = std::move(function); }
  // Runs the completion function with this menu when one is set.
  void ExecFunction();

 private:
  int AlphabeticalIndex(const char* text) const;

  int mItemsPerColumn = 0;
  int mPrefix = kNoPrefix;
  int mChosenItemIdx = -1;
  bool mCanMultiCheck = false;
  PointerList<Item> mMenuItems;
  IPopupMenuAction mPopupFunc;
  TextBuffer mRootTitle;
};

}  // namespace gfx
}  // namespace plugfw
