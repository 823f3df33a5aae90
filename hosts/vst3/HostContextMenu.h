// The host's context menu for a parameter, as the plug-in asks for it through
// IComponentHandler3: the plug-in adds its entries, then pops the menu up. The host shows
// its own entry ("Automate") above the plug-in's in a Win32 popup menu owned by the host
// window, and calls the plug-in's target for the entry a person chooses.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "platform/win32.h"

namespace vst3host {

// One menu as the plug-in popped it up.
struct ContextMenuRecord {
  struct Entry {
    std::string name;
    Steinberg::int32 tag;
    Steinberg::int32 flags;
  };
  bool hasParameter = false;
  Steinberg::Vst::ParamID parameter = 0;
  Steinberg::UCoord x = 0, y = 0;
  std::vector<Entry> entries;  // the plug-in's, in the order added
  // The plug-in entry chosen (its tag), -1 for none; whether the host's own was chosen.
  Steinberg::int32 chosenTag = -1;
  bool chosenHostEntry = false;
};

class HostContextMenu : public Steinberg::Vst::IContextMenu {
 public:
  // Menu ids: the host's entry, then the plug-in's from kFirstPluginItemId.
  static constexpr UINT kHostItemId = 1;
  static constexpr UINT kFirstPluginItemId = 100;

  // `owner` is the window the popup belongs to (none: the menu is recorded, not shown);
  // `done` receives the record when the menu has popped up.
  using Done = void (*)(void* context, const ContextMenuRecord& record);
  HostContextMenu(const Steinberg::Vst::ParamID* parameter, HWND owner, Done done, void* context);

  Steinberg::int32 PLUGIN_API getItemCount() override;
  Steinberg::tresult PLUGIN_API getItem(Steinberg::int32 index, Item& item,
                                        Steinberg::Vst::IContextMenuTarget** target) override;
  Steinberg::tresult PLUGIN_API addItem(const Item& item,
                                        Steinberg::Vst::IContextMenuTarget* target) override;
  Steinberg::tresult PLUGIN_API removeItem(const Item& item,
                                           Steinberg::Vst::IContextMenuTarget* target) override;
  Steinberg::tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

 private:
  struct Added {
    Item item;
    Steinberg::Vst::IContextMenuTarget* target;
  };
  virtual ~HostContextMenu();
  // The id of the chosen command item, 0 for none.
  UINT Show(Steinberg::UCoord x, Steinberg::UCoord y);

  std::atomic<int> references_{1};
  ContextMenuRecord record_;
  std::vector<Added> items_;
  HWND owner_;
  Done done_;
  void* context_;
};

}  // namespace vst3host
