/*
 * Builds a popup menu as a list of items, which may carry submenus, and answers queries on them by
 * index. The AddItem overloads and AddSeparator create an item and pass it to the one AddItem that
 * picks its place: at the end, in alphabetical order or at an index. The menu owns its items and
 * an item owns its submenu, so destroying a menu frees the whole tree below it.
 */
#include "graphics/IPopupMenu.h"

#include "framework/AsciiCase.h"

namespace plugfw {
namespace gfx {

namespace {

// ASCII case-insensitive order of two texts; a null text counts as "".
int CompareNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(AsciiToLower(*a));
    const unsigned char cb = static_cast<unsigned char>(AsciiToLower(*b));
    // Bytes compare as unsigned, so non-ASCII text sorts after ASCII. A text that is the start of
    // another comes first, because its final zero is the smaller byte.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace

// ---- Item ----

IPopupMenu::Item::Item(const char* text, int flags, int tag) : mText(text), mFlags(flags), mTag(tag) {}

IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu) : mText(text), mSubmenu(submenu) {}

IPopupMenu::Item::~Item() { delete mSubmenu; }

void IPopupMenu::Item::SetChecked(bool checked) {
  mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked);
}

// ---- Menu ----

IPopupMenu::IPopupMenu(const char* rootTitle, std::initializer_list<const char*> items,
                       IPopupMenuAction function)
    : mPopupFunc(std::move(function)) {
  if (rootTitle) mRootTitle.Set(rootTitle);
  for (const char* text : items) AddItem(text);
}

IPopupMenu::IPopupMenu(const char* rootTitle, int prefix, bool multiCheck,
                       std::initializer_list<const char*> items)
    : mPrefix(prefix), mCanMultiCheck(multiCheck) {
  if (rootTitle) mRootTitle.Set(rootTitle);
  for (const char* text : items) AddItem(text);
}

IPopupMenu::~IPopupMenu() { Clear(true); }

IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index) {
  if (index == kAppend) {
    mMenuItems.Add(item);
  } else if (index == kAlphabetical) {
    // The search expects the items to be in alphabetical order already; among unsorted items the
    // place found is arbitrary.
    mMenuItems.Insert(AlphabeticalIndex(item->GetText()), item);
  } else {
    mMenuItems.Insert(index, item);
  }
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags) {
  return AddItem(new Item(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index) {
  // The submenu takes over the function this menu has at this moment, replacing its own; if this
  // menu has none, the submenu keeps what it had.
  if (mPopupFunc && submenu) submenu->SetFunction(mPopupFunc);
  return AddItem(new Item(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) {
  return AddItem(new Item("", Item::kSeparator), index);
}

void IPopupMenu::Clear(bool deleteItems) { mMenuItems.Empty(deleteItems); }

bool IPopupMenu::CheckItem(int index, bool checked) {
  Item* item = GetItem(index);
  if (!item) return false;
  item->SetChecked(checked);
  return true;
}

void IPopupMenu::RemoveEmptySubmenus() {
  // Going backwards keeps the indices of the items still to be visited unchanged when one is
  // removed.
  for (int i = NItems() - 1; i >= 0; --i) {
    Item* item = GetItem(i);
    // Plain items stay, and only direct submenus are looked at, not those nested deeper.
    if (!item->GetSubmenu() || item->GetSubmenu()->NItems() > 0) continue;
    mMenuItems.Delete(i);
    // The list gave up just the pointer; deleting the item frees its empty submenu too.
    delete item;
  }
}

const char* IPopupMenu::GetItemText(int index) const {
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

bool IPopupMenu::IsItemChecked(int index) const {
  const Item* item = GetItem(index);
  return item && item->GetChecked();
}

void IPopupMenu::ExecFunction() {
  if (mPopupFunc) mPopupFunc(this);
}

// Binary search; an equal text is inserted in front of the equal item.
int IPopupMenu::AlphabeticalIndex(const char* text) const {
  int lo = 0;
  int hi = NItems();
  // The place sought stays within lo to hi. Adding "delay" to Bass, Drums, Keys compares with
  // Drums (hi becomes 1), then Bass (lo becomes 1), and returns 1. An empty menu gives 0.
  while (lo != hi) {
    const int mid = (lo + hi) / 2;
    const int order = CompareNoCase(text, GetItem(mid)->GetText());
    if (order == 0) return mid;
    if (order > 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace gfx
}  // namespace plugfw
