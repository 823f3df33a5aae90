#include "framework/DirectoryScanner.h"

#include <climits>
#include <cstring>

namespace plugfw {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A folder path gives itself (without one trailing separator) and the pattern
// "folder<separator>*"; a pattern gives the folder before its last separator (the whole
// pattern when there is none after the first character).
bool MakeSearch(const char* path, bool isPattern, TextBuffer& folder, TextBuffer& pattern) {
  const size_t pathLength = std::strlen(path);
  if (pathLength >= static_cast<size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(pathLength);

  if (!isPattern) {
    const int folderLength = IsSeparator(path[length - 1]) ? length - 1 : length;
    const char separatorAndAll[] = {platform::kPathSeparator, '*', 0};
    return folder.InsertAt(0, path, folderLength, 0) && pattern.Set(folder.Get()) &&
           pattern.Append(separatorAndAll);
  }
  int folderLength = length;
  for (int i = length - 1; i >= 1; --i) {
    if (IsSeparator(path[i])) {
      folderLength = i;
      break;
    }
  }
  return folder.InsertAt(0, path, folderLength, 0) && pattern.Set(path);
}
}  // namespace

DirectoryScanner::DirectoryScanner() { std::memset(&mEntry, 0, sizeof(mEntry)); }

DirectoryScanner::~DirectoryScanner() { Close(); }

void DirectoryScanner::Close() {
  if (mFind == INVALID_HANDLE_VALUE) return;
  FindClose(mFind);
  mFind = INVALID_HANDLE_VALUE;
}

int DirectoryScanner::First(const char* path, int isPattern) {
  if (!path || !path[0]) return -1;
  TextBuffer folder;
  TextBuffer pattern;
  if (!MakeSearch(path, isPattern != 0, folder, pattern)) return -1;

  mFolder = folder;
  Close();
  mFind = FindFirstFileA(pattern.Get(), &mEntry);
  return mFind != INVALID_HANDLE_VALUE ? 0 : 1;
}

bool DirectoryScanner::Next() {
  if (mFind == INVALID_HANDLE_VALUE) return false;
  return FindNextFileA(mFind, &mEntry) != FALSE;
}

}  // namespace plugfw
