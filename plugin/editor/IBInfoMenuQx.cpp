/*
 * Turns a bitmap button into the plug-in's main menu. A press calls ShowPluginMenu, which rebuilds
 * the menu from the configuration and the current parameter values and notes the indexes of
 * main-menu items and the pointers of submenus. The popup's answer arrives in
 * OnPopupMenuSelection, which compares the menu pointer, and then the chosen index, with those
 * notes. The notes hold for the latest build alone, so a build must come before a selection. A
 * choice ends in a pseudo id sent to the plug-in, an address opened or a parameter set.
 */
#include "plugin/editor/IBInfoMenuQx.h"

#include <algorithm>

#include "framework/IEditorDelegate.h"
#include "framework/IParam.h"
#include "platform/win32.h"
#include "graphics/IGfx.h"
#include "plugin/editor/OmbrelControls.h"

using plugfw::gfx::IPopupMenu;

namespace {

constexpr int kMaxFileUrlLength = 4096;
constexpr int kNoPrefix = 0;

}  // namespace

IBInfoMenuQx::IBInfoMenuQx(plugfw::IEditorDelegate* plugin, float x, float y,
                           const plugfw::gfx::IBitmap& bitmap, const Config& config)
    : IControl(plugfw::gfx::FrameRectAt(bitmap, x, y)),
      IBitmapBase(bitmap),
      mPlugin(plugin),
      mConfig(config) {
  AttachBitmapControl(this);
  mChangelogUrl.Set(config.changelogUrl ? config.changelogUrl : "");
  mDataFolder.Set(config.dataFolder ? config.dataFolder : "");
  mPluginName.Set(config.pluginName ? config.pluginName : "");
  // The copies above own the texts; the configuration keeps no pointers into the caller's.
  mConfig.changelogUrl = nullptr;
  mConfig.dataFolder = nullptr;
  mConfig.pluginName = nullptr;
  // The shorter list sets the number of commands, so an index valid in one list is valid in the
  // other: three ids with two texts leave two commands. The texts stay the caller's pointers and
  // are read again on each build, so they must outlive the control.
  const size_t commands = std::min(mConfig.commandIds.size(), mConfig.commandTexts.size());
  mConfig.commandIds.resize(commands);
  mConfig.commandTexts.resize(commands);
}

void IBInfoMenuQx::Draw(plugfw::gfx::IGfx& graphics) {
  ombrel_editor::DrawHoverFrame(graphics, *this, mBitmap, mHover);
}

void IBInfoMenuQx::OnMouseDown(float, float, const plugfw::gfx::IMouseModifiers&) {
  SetDirty(false);
  ShowPluginMenu();
}

void IBInfoMenuQx::OnMouseUp(float, float, const plugfw::gfx::IMouseModifiers&) { SetDirty(false); }

void IBInfoMenuQx::OnMouseOver(float x, float y, const plugfw::gfx::IMouseModifiers& mod) {
  mHover = true;
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IBInfoMenuQx::OnMouseOut() {
  mHover = false;
  IControl::OnMouseOut();
  SetDirty(false);
}

void IBInfoMenuQx::OnRescale() {
  if (GetUI()) RescaleBitmap(*GetUI());
}

// ---- Building ----

int IBInfoMenuQx::IntValue(int paramIdx) const {
  const plugfw::IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
  // The cast truncates, so 1.9 reads as 1. A missing plug-in or parameter reads as 0, which shows
  // a toggle unchecked.
  return param ? static_cast<int>(param->Value()) : 0;
}

void IBInfoMenuQx::AddRemembered(const char* text, int& indexField, int flags) {
  mMenu.AddItem(text, IPopupMenu::kAppend, flags);
  // The index is read back after the append, so separators and optional items added earlier need
  // no counting here.
  indexField = mMenu.NItems() - 1;
}

IPopupMenu* IBInfoMenuQx::AddSubmenu(const plugfw::IParam* param, int markedIdx) {
  if (!param) return nullptr;
  auto* submenu = new IPopupMenu("", kNoPrefix, false);
  // One item is added for each value from 0 up, so the item index equals the value and a choice
  // can be stored as the parameter's value directly. A null text still gets an item, because
  // skipping it would shift the later ones.
  for (int value = 0; value < param->CountDisplayTexts(); ++value) {
    const char* text = param->GetDisplayTextForValue(static_cast<double>(value));
    submenu->AddItem(text ? text : "", IPopupMenu::kAppend,
                     value == markedIdx ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags);
  }
  // Nothing here deletes the submenu once the menu has received it; the returned pointer serves to
  // recognise it when a selection comes back.
  mMenu.AddItem(param->GetName(), submenu);
  return submenu;
}

IPopupMenu* IBInfoMenuQx::AddParamSubmenu(int paramIdx) {
  const plugfw::IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
  return AddSubmenu(param, param ? static_cast<int>(param->Value()) : -1);
}

void IBInfoMenuQx::BuildMenu() {
  // Pointers and indexes from the previous build go first, since a stale one could match a
  // selection made in the new menu.
  mBuiltParamSubmenus.clear();
  mBuiltParamSubmenuParams.clear();
  mBuiltExtraSubmenus.clear();
  mBuiltExtraSubmenuIds.clear();
  mCommandItemIdxs.clear();
  mParamSubmenu = nullptr;
  // An item left out of this build stays at kNotInMenu, so ActOnMainMenu cannot mistake another
  // item for it.
  for (int* field : {&mAboutIdx, &mUpdateCheckIdx, &mManualIdx, &mChangelogIdx, &mDataFolderIdx,
                     &mTooltipsIdx, &mAutoUpdateIdx, &mResetGuiSizeIdx, &mResetGuiScaleIdx,
                     &mMinimumGuiScaleIdx}) {
    *field = kNotInMenu;
  }
  mMenu.SetPrefix(kNoPrefix);
  mMenu.SetMultiCheck(false);
  mMenu.Clear(true);

  const int checked = IPopupMenu::Item::kChecked;
  mMenu.AddItem(">> Plugin menu <<");
  mMenu.AddSeparator();
  AddRemembered("About ...", mAboutIdx);
  mMenu.AddSeparator();
  AddRemembered("Open manual ...", mManualIdx);
  AddRemembered("Changelog ...", mChangelogIdx);
  if (mConfig.updateCheckId != -1) AddRemembered("Check for update ...", mUpdateCheckIdx);
  if (mConfig.autoUpdateParamIdx != -1) {
    AddRemembered("Check for updates automatically", mAutoUpdateIdx,
                  IntValue(mConfig.autoUpdateParamIdx) == 1 ? checked : 0);
  }
  mMenu.AddSeparator();
  AddRemembered("Open data folder ...", mDataFolderIdx);
  if (mConfig.tooltipsParamIdx != -1) {
    mMenu.AddSeparator();
    AddRemembered("Tooltips", mTooltipsIdx, IntValue(mConfig.tooltipsParamIdx) == 1 ? checked : 0);
  }
  if (mConfig.singleSubmenuParamIdx != -1) {
    mMenu.AddSeparator();
    mParamSubmenu = AddParamSubmenu(mConfig.singleSubmenuParamIdx);
  }
  if (mConfig.resetGuiSizeId != -1) {
    mMenu.AddSeparator();
    AddRemembered("Reset GUI size", mResetGuiSizeIdx);
  }
  if (mConfig.resetGuiScaleId != -1) {
    mMenu.AddSeparator();
    AddRemembered("Reset GUI scale", mResetGuiScaleIdx);
  }
  if (mConfig.minimumGuiScaleId != -1) AddRemembered("Set min GUI scale", mMinimumGuiScaleIdx);
  if (!mConfig.paramSubmenus.empty()) {
    mMenu.AddSeparator();
    for (int paramIdx : mConfig.paramSubmenus) {
      IPopupMenu* submenu = AddParamSubmenu(paramIdx);
      if (!submenu) continue;
      // Both lists grow together, so one index finds a submenu and its parameter; a parameter that
      // is not found is missing from both.
      mBuiltParamSubmenus.push_back(submenu);
      mBuiltParamSubmenuParams.push_back(paramIdx);
    }
  }
  if (!mConfig.extraParams.empty()) {
    mMenu.AddSeparator();
    for (size_t n = 0; n < mConfig.extraParams.size(); ++n) {
      // The -1 matches no value, so these submenus open without a check mark.
      IPopupMenu* submenu = AddSubmenu(mConfig.extraParams[n], -1);
      if (!submenu) continue;
      mBuiltExtraSubmenus.push_back(submenu);
      // The id follows the position in extraParams, not the number of submenus built. With
      // firstExtraId 100 and a null second entry, the third still gets 102, and the selection code
      // returns to entry 2 by subtracting 100.
      mBuiltExtraSubmenuIds.push_back(mConfig.firstExtraId + static_cast<int>(n));
    }
  }
  if (!mConfig.commandIds.empty()) {
    mMenu.AddSeparator();
    for (const char* text : mConfig.commandTexts) {
      mMenu.AddItem(text ? text : "");
      mCommandItemIdxs.push_back(mMenu.NItems() - 1);
    }
  }
}

void IBInfoMenuQx::ShowPluginMenu() {
  BuildMenu();
  if (GetUI()) GetUI()->CreatePopupMenu(*this, mMenu, GetRECT(), 0);
}

// ---- Selection ----

void IBInfoMenuQx::OnPopupMenuSelection(IPopupMenu* selectedMenu, int) {
  // This comes before the null test, so the button's own value returns to 0 even when no menu is
  // handed over.
  SetValue(0.0, 0);
  SetDirty(true);
  if (!selectedMenu) return;
  const int chosen = selectedMenu->GetChosenItemIdx();
  // The menu's address tells where the choice was made, because the same index can occur in the
  // main menu and in a submenu.
  if (selectedMenu == &mMenu) {
    ActOnMainMenu(chosen);
    return;
  }
  if (selectedMenu == mParamSubmenu) {
    if (mConfig.singleSubmenuParamIdx != -1) SetParamValue(mConfig.singleSubmenuParamIdx, chosen);
    return;
  }
  for (size_t i = 0; i < mBuiltParamSubmenus.size(); ++i) {
    if (selectedMenu != mBuiltParamSubmenus[i]) continue;
    if (mBuiltParamSubmenuParams[i] >= 0) SetParamValue(mBuiltParamSubmenuParams[i], chosen);
    return;
  }
  for (size_t i = 0; i < mBuiltExtraSubmenus.size(); ++i) {
    if (selectedMenu != mBuiltExtraSubmenus[i]) continue;
    const int pseudoId = mBuiltExtraSubmenuIds[i];
    const int n = pseudoId - mConfig.firstExtraId;
    if (pseudoId < 0 || n < 0 || n >= static_cast<int>(mConfig.extraParams.size())) return;
    // Extra parameters are set directly rather than through SetParamValue. Set comes before the
    // pseudo id, so the new value is in place when the plug-in hears of the change.
    mConfig.extraParams[static_cast<size_t>(n)]->Set(static_cast<double>(chosen));
    ombrel_editor::SendPseudoId(*this, pseudoId);
    return;
  }
}

void IBInfoMenuQx::ActOnMainMenu(int chosen) {
  if (chosen == mAboutIdx && mConfig.aboutId >= 0) {
    ombrel_editor::SendPseudoId(*this, mConfig.aboutId);
  } else if (chosen == mUpdateCheckIdx) {
    ombrel_editor::SendPseudoId(*this, mConfig.updateCheckId);
  } else if (chosen == mManualIdx) {
    if (mDataFolder.GetLength() == 0) return;
    plugfw::TextBuffer url;
    // The manual is looked up by name in the data folder: for a plug-in named Foo the file is "Foo
    // manual.pdf".
    url.SetFormatted(kMaxFileUrlLength, "file:///%s%c%s%s", mDataFolder.Get(), platform::kPathSeparator,
                     mPluginName.Get(), " manual.pdf");
    OpenAddress(url.Get());
  } else if (chosen == mChangelogIdx) {
    OpenAddress(mChangelogUrl.Get());
  } else if (chosen == mDataFolderIdx) {
    if (mDataFolder.GetLength() == 0) return;
    plugfw::TextBuffer url;
    url.SetFormatted(kMaxFileUrlLength, "file:///%s", mDataFolder.Get());
    OpenAddress(url.Get());
  } else if (chosen == mTooltipsIdx) {
    ToggleParam(mConfig.tooltipsParamIdx);
  } else if (chosen == mAutoUpdateIdx) {
    ToggleParam(mConfig.autoUpdateParamIdx);
  } else if (chosen == mResetGuiSizeIdx) {
    ombrel_editor::SendPseudoId(*this, mConfig.resetGuiSizeId);
  } else if (chosen == mResetGuiScaleIdx) {
    ombrel_editor::SendPseudoId(*this, mConfig.resetGuiScaleId);
  } else if (chosen == mMinimumGuiScaleIdx) {
    ombrel_editor::SendPseudoId(*this, mConfig.minimumGuiScaleId);
  } else {
    // No fixed item matched. The position in this list is the position in commandIds; a choice
    // found in neither, such as the heading, has no effect.
    for (size_t i = 0; i < mCommandItemIdxs.size(); ++i) {
      if (mCommandItemIdxs[i] == chosen) ombrel_editor::SendPseudoId(*this, mConfig.commandIds[i]);
    }
  }
}

void IBInfoMenuQx::ToggleParam(int paramIdx) {
  if (paramIdx == -1) return;
  // The double arguments pick the overload that compares exactly. A value with integer part 1 goes
  // to 0, and another, such as 0 or 2, goes to 1.
  SetParamValue(paramIdx, IntValue(paramIdx) == 1 ? 0.0 : 1.0);
}

void IBInfoMenuQx::OpenAddress(const char* url) {
  if (GetUI() && url && url[0]) GetUI()->OpenURL(url, nullptr, nullptr, nullptr);
}

void IBInfoMenuQx::SetParamValue(int paramIdx, int value) {
  const plugfw::IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
  if (!param || value == static_cast<int>(param->Value())) return;
  // The cast selects the double overload; without it this function would call itself.
  SetParamValue(paramIdx, static_cast<double>(value));
}

void IBInfoMenuQx::SetParamValue(int paramIdx, double value) {
  plugfw::IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
  if (!param || value == param->Value()) return;
  // The parameter is updated before the editor and the plug-in are told, so code that reads it
  // during those calls finds the new value. The first call passes the plain value with false, the
  // second the normalized one with true.
  param->Set(value);
  mPlugin->PushParamValueToEditor(paramIdx, value, false);
  mPlugin->SetParamValueFromEditor(paramIdx, param->ToNormalized(value), true);
}
