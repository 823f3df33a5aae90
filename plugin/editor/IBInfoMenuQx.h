// The plug-in menu button: rebuilds the plug-in menu from the current values on every
// press, shows it below itself and acts on the chosen item (commands to the plug-in,
// addresses opened in the browser, parameters changed as the user would change them).
#pragma once

#include <vector>

#include "controls/IBitmapBase.h"
#include "controls/IControl.h"
#include "framework/TextBuffer.h"
#include "graphics/IPopupMenu.h"

namespace plugfw {
class IEditorDelegate;
class IParam;
}  // namespace plugfw

class IBInfoMenuQx : public plugfw::gfx::IControl, public plugfw::gfx::IBitmapBase {
 public:
  // The index an item field holds while its item is not in the menu; no chosen index is it.
  static constexpr int kNotInMenu = -0x7fffffff;

  // What the menu offers; an id or parameter index of -1 leaves its item out.
  struct Config {
    int aboutId = -1;
    int updateCheckId = -1;
    const char* dataFolder = "";
    const char* changelogUrl = "";
    // The name in the manual's file name.
    const char* pluginName = "";
    int tooltipsParamIdx = -1;
    int autoUpdateParamIdx = -1;
    int singleSubmenuParamIdx = -1;
    int resetGuiSizeId = -1;
    int resetGuiScaleId = -1;
    int minimumGuiScaleId = -1;
    std::vector<int> paramSubmenus;
    std::vector<int> commandIds;
    std::vector<const char*> commandTexts;
    std::vector<plugfw::IParam*> extraParams;
    int firstExtraId = -1;
  };

  IBInfoMenuQx(plugfw::IEditorDelegate* plugin, float x, float y, const plugfw::gfx::IBitmap& bitmap,
               const Config& config);

  void Draw(plugfw::gfx::IGfx& graphics) override;
  void OnMouseDown(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void OnPopupMenuSelection(plugfw::gfx::IPopupMenu* selectedMenu, int valIdx) override;

  // Rebuilds the menu from the current values and shows it.
  void ShowPluginMenu();
  // Rebuilds the menu without showing it.
  void BuildMenu();
  // Sets a parameter as the user would: the plug-in, the editor and the host learn of it.
  // Nothing happens when the value is the current one (the integer form compares with the
  // integer part).
  void SetParamValue(int paramIdx, int value);
  void SetParamValue(int paramIdx, double value);

  plugfw::gfx::IPopupMenu& GetMenu() { return mMenu; }
  bool GetHover() const { return mHover; }

 private:
  void AddRemembered(const char* text, int& indexField, int flags = 0);
  // A submenu of the parameter's display texts, the one at markedIdx checked.
  plugfw::gfx::IPopupMenu* AddSubmenu(const plugfw::IParam* param, int markedIdx);
  plugfw::gfx::IPopupMenu* AddParamSubmenu(int paramIdx);
  void ActOnMainMenu(int chosen);
  void ToggleParam(int paramIdx);
  void OpenAddress(const char* url);
  int IntValue(int paramIdx) const;

  plugfw::TextBuffer mChangelogUrl;
  plugfw::TextBuffer mDataFolder;
  plugfw::TextBuffer mPluginName;
  plugfw::IEditorDelegate* mPlugin;
  plugfw::gfx::IPopupMenu mMenu;
  plugfw::gfx::IPopupMenu* mParamSubmenu = nullptr;
  Config mConfig;
  int mAboutIdx = kNotInMenu;
  int mUpdateCheckIdx = kNotInMenu;
  int mManualIdx = kNotInMenu;
  int mChangelogIdx = kNotInMenu;
  int mDataFolderIdx = kNotInMenu;
  int mTooltipsIdx = kNotInMenu;
  int mAutoUpdateIdx = kNotInMenu;
  int mResetGuiSizeIdx = kNotInMenu;
  int mResetGuiScaleIdx = kNotInMenu;
  int mMinimumGuiScaleIdx = kNotInMenu;
  std::vector<plugfw::gfx::IPopupMenu*> mBuiltParamSubmenus;
  std::vector<int> mBuiltParamSubmenuParams;
  std::vector<int> mCommandItemIdxs;
  std::vector<plugfw::gfx::IPopupMenu*> mBuiltExtraSubmenus;
  std::vector<int> mBuiltExtraSubmenuIds;
  bool mHover = false;
};
