/*
 * Collects the plug-in's menu entries, shows them and reports what was chosen. addItem fills
 * items_, and popup copies them into record_, runs Show when there is an owner window, calls the
 * chosen target and passes the record to done_. Menu ids link the two sides: an entry's id is its
 * index in items_ plus kFirstPluginItemId.
 */
#include "hosts/vst3/HostContextMenu.h"

#include <algorithm>

#include "hosts/vst3/Utf16.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

HostContextMenu::HostContextMenu(const ParamID* parameter, HWND owner, Done done, void* context)
    : owner_(owner), done_(done), context_(context) {
  record_.hasParameter = parameter != nullptr;
  record_.parameter = parameter ? *parameter : 0;
}

HostContextMenu::~HostContextMenu() {
  for (Added& added : items_) {
    if (added.target) added.target->release();
  }
}

int32 PLUGIN_API HostContextMenu::getItemCount() { return static_cast<int32>(items_.size()); }

tresult PLUGIN_API HostContextMenu::getItem(int32 index, Item& item, IContextMenuTarget** target) {
  if (index < 0 || index >= getItemCount()) return kInvalidArgument;
  item = items_[static_cast<size_t>(index)].item;
  if (target) *target = items_[static_cast<size_t>(index)].target;
  return kResultOk;
}

tresult PLUGIN_API HostContextMenu::addItem(const Item& item, IContextMenuTarget* target) {
  // The menu keeps its own reference to each target until removeItem or the destructor drops it.
  if (target) target->addRef();
  items_.push_back(Added{item, target});
  return kResultOk;
}

tresult PLUGIN_API HostContextMenu::removeItem(const Item& item, IContextMenuTarget* target) {
  // Tag and target together identify an entry; the name is not compared. With duplicates, only the
  // first one added goes.
  auto found = std::find_if(items_.begin(), items_.end(), [&](const Added& added) {
    return added.item.tag == item.tag && added.target == target;
  });
  if (found == items_.end()) return kResultFalse;
  if (found->target) found->target->release();
  items_.erase(found);
  return kResultOk;
}

UINT HostContextMenu::Show(UCoord x, UCoord y) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  AppendMenuA(menu, MF_STRING, kHostItemId, "Automate");
  if (!items_.empty()) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i].item;
    // Compares against the whole mask, so an item counts as disabled only when every bit of
    // kIsDisabled is set.
    const UINT flags = (item.flags & Item::kIsDisabled) == Item::kIsDisabled ? MF_GRAYED : MF_STRING;
    AppendMenuA(menu, flags, kFirstPluginItemId + static_cast<UINT>(i),
                Utf8FromUtf16(item.name, 128).c_str());
  }
  POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
  // The plug-in's coordinates are relative to the owner window, while TrackPopupMenu wants screen
  // coordinates.
  ClientToScreen(owner_, &point);
  UINT chosen = 0;
  // Without TPM_RETURNCMD the return value says only that the call succeeded; the choice is posted
  // to the owner as WM_COMMAND. It is taken off the queue here so that the window's own procedure
  // does not get it too.
  if (TrackPopupMenu(menu, TPM_LEFTBUTTON, point.x, point.y, 0, owner_, nullptr)) {
    MSG msg;
    if (PeekMessageA(&msg, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) chosen = LOWORD(msg.wParam);
  }
  DestroyMenu(menu);
  return chosen;
}

tresult PLUGIN_API HostContextMenu::popup(UCoord x, UCoord y) {
  record_.x = x;
  record_.y = y;
  record_.entries.clear();
  for (const Added& added : items_) {
    record_.entries.push_back({Utf8FromUtf16(added.item.name, 128), added.item.tag, added.item.flags});
  }
  const UINT chosen = owner_ ? Show(x, y) : 0;
  record_.chosenHostEntry = chosen == kHostItemId;
  // The lower bound comes first because the subtraction is unsigned and would wrap for the host's
  // id or 0. With three entries, id 102 gives items_[2] and id 103 is refused.
  if (chosen >= kFirstPluginItemId && chosen - kFirstPluginItemId < items_.size()) {
    const Added& added = items_[chosen - kFirstPluginItemId];
    record_.chosenTag = added.item.tag;
    if (added.target) added.target->executeMenuItem(added.item.tag);
  }
  // Runs after the target's action. Members are still used here, so the caller must hold a
  // reference until popup returns.
  if (done_) done_(context_, record_);
  return kResultOk;
}

tresult PLUGIN_API HostContextMenu::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IContextMenu)
  QUERY_INTERFACE(iid, obj, IContextMenu::iid, IContextMenu)
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API HostContextMenu::addRef() { return static_cast<uint32>(++references_); }

uint32 PLUGIN_API HostContextMenu::release() {
  // The count starts at 1 for the creator. It is kept in a local because no member may be read
  // after the delete.
  const int left = --references_;
  if (left == 0) delete this;
  return static_cast<uint32>(left);
}

}  // namespace vst3host
