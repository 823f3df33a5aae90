// A menu of the files with one extension found under one or more folders: one folder fills
// the menu itself, several become submenus named by their labels; subfolders nest.
#pragma once

#include <vector>

#include "controls/IControl.h"
#include "framework/TextBuffer.h"
#include "graphics/IPopupMenu.h"

namespace plugfw {
namespace gfx {

class IDirBrowseControlBase : public IControl {
 public:
  ~IDirBrowseControlBase() override = default;

  // Number of files found by the last SetupMenu.
  int GetItemCount() const { return int(mFiles.size()); }
  void AddPath(const char* path, const char* label);
  // Rescans every folder into the menu and lists its leaf items.
  void SetupMenu();
  void ScanDirectory(const char* path, IPopupMenu& menu);
  void CollectMenuItems(const IPopupMenu& menu);

  IPopupMenu& GetMenu() { return mMainMenu; }
  // The path of a found file by its item tag; null outside the list.
  const char* GetFilePath(int index) const;
  const std::vector<IPopupMenu::Item*>& GetLeafItems() const { return mItems; }
  int GetSelectedIndex() const { return mSelectedIndex; }

 protected:
  IDirBrowseControlBase(const IRect& bounds, const char* extension, bool showFileExtensions = false,
                        int paramIdx = -1);

  IPopupMenu mMainMenu;
  int mSelectedIndex = -1;
  std::vector<TextBuffer> mPaths;
  std::vector<TextBuffer> mPathLabels;
  std::vector<TextBuffer> mFiles;
  std::vector<IPopupMenu::Item*> mItems;
  TextBuffer mExtension;
  bool mShowFileExtensions;

 private:
  void ScanDirectory(const char* path, IPopupMenu& menu, int depth);
};

}  // namespace gfx
}  // namespace plugfw
