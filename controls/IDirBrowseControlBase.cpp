/*
 * Scans folders on disk into nested popup menus that list the files with one extension. SetupMenu
 * drops the previous result, runs a recursive scan over each folder given to AddPath, and then
 * gathers the leaf items of the finished tree. Menu items and mFiles are tied together by the item
 * tag, an index into mFiles, so GetFilePath can turn a picked item into its path.
 */
#include "controls/IDirBrowseControlBase.h"

#include <cstring>
#include <string>

#include "framework/DirectoryScanner.h"

namespace plugfw {
namespace gfx {

namespace {

// Folders nested deeper than this are not entered: a link back to a parent folder would
// otherwise be followed for ever.
constexpr int kMaxScanDepth = 32;

// The last occurrence of the extension ends the name.
bool EndsWithExtension(const char* name, const char* extension) {
  const size_t nameLength = std::strlen(name);
  const size_t extLength = std::strlen(extension);
  if (extLength > nameLength) return false;
  // Case matters here. For kick.wav and .wav the comparison starts at 8 - 4 = 4.
  return std::strcmp(name + nameLength - extLength, extension) == 0;
}

}  // namespace

IDirBrowseControlBase::IDirBrowseControlBase(const IRect& bounds, const char* extension, bool showFileExtensions,
                                             int paramIdx)
    : IControl(bounds, paramIdx), mExtension(extension ? extension : ""), mShowFileExtensions(showFileExtensions) {}

void IDirBrowseControlBase::AddPath(const char* path, const char* label) {
  if (!path) return;
  // Both lists grow together, so one index serves a path and its label; a null label is stored as
  // empty text.
  mPaths.emplace_back(path);
  mPathLabels.emplace_back(label ? label : "");
}

const char* IDirBrowseControlBase::GetFilePath(int index) const {
  if (index < 0 || index >= int(mFiles.size())) return nullptr;
  return mFiles[size_t(index)].Get();
}

void IDirBrowseControlBase::SetupMenu() {
  mFiles.clear();
  // mItems points at items of mMainMenu, so it is emptied before the menu is.
  mItems.clear();
  mMainMenu.Clear();
  mSelectedIndex = -1;
  if (mPaths.size() == 1) {
    ScanDirectory(mPaths[0].Get(), mMainMenu);
  } else {
    for (size_t i = 0; i < mPaths.size(); ++i) {
      auto* submenu = new IPopupMenu();
      mMainMenu.AddItem(mPathLabels[i].Get(), submenu);
      ScanDirectory(mPaths[i].Get(), *submenu);
    }
  }
  CollectMenuItems(mMainMenu);
}

void IDirBrowseControlBase::ScanDirectory(const char* path, IPopupMenu& menu) { ScanDirectory(path, menu, 0); }

void IDirBrowseControlBase::ScanDirectory(const char* path, IPopupMenu& menu, int depth) {
  if (!path || depth > kMaxScanDepth) return;
  DirectoryScanner scanner;
  if (scanner.First(path, 0) != 0) return;
  do {
    const WIN32_FIND_DATAA& entry = scanner.GetEntry();
    const char* name = entry.cFileName;
    // Leaves out the entries for the folder itself and its parent, which would send the recursion
    // in circles, along with other names that start with a dot.
    if (name[0] == '.') continue;
    const std::string fullPath = std::string(path) + platform::kPathSeparator + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      auto* submenu = new IPopupMenu();
      menu.AddItem(name, submenu, IPopupMenu::kAlphabetical);
      ScanDirectory(fullPath.c_str(), *submenu, depth + 1);
      continue;
    }
    if (!EndsWithExtension(name, mExtension.Get())) continue;
    std::string text = name;
    if (!mShowFileExtensions) text.resize(text.size() - std::strlen(mExtension.Get()));
    IPopupMenu::Item* item = menu.AddItem(text.c_str(), IPopupMenu::kAlphabetical);
    // The tag is the index the path gets on the next line. Alphabetical insertion can make the
    // menu order differ from that of mFiles.
    if (item) item->SetTag(int(mFiles.size()));
    mFiles.emplace_back(fullPath.c_str());
  } while (scanner.Next());
}

void IDirBrowseControlBase::CollectMenuItems(const IPopupMenu& menu) {
  for (int i = 0; i < menu.NItems(); ++i) {
    IPopupMenu::Item* item = menu.GetItem(i);
    if (!item) continue;
    if (item->GetSubmenu()) CollectMenuItems(*item->GetSubmenu());
    else mItems.push_back(item);
  }
}

}  // namespace gfx
}  // namespace plugfw
