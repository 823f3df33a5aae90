// Scans one folder (or one search pattern) with the Windows find functions.
#pragma once

#include "framework/TextBuffer.h"
#include "platform/win32.h"

namespace plugfw {

class DirectoryScanner {
 public:
  DirectoryScanner();
  ~DirectoryScanner();
  DirectoryScanner(const DirectoryScanner&) = delete;
  DirectoryScanner& operator=(const DirectoryScanner&) = delete;

  // Starts a search: with isPattern 0 the path is a folder whose entries are listed,
  // otherwise it is the search pattern itself. Returns 0 when a first entry was found,
  // 1 when none was, -1 for an empty path (nothing changes then).
  int First(const char* path, int isPattern);
  // Moves to the next entry; false at the end or while no search is open.
  bool Next();

  // The current entry (name, attributes, size, times).
  const WIN32_FIND_DATAA& GetEntry() const { return mEntry; }
  // The folder of the search, without a trailing separator, to build an entry's path.
  const char* GetFolder() const { return mFolder.Get(); }

 private:
  void Close();

  WIN32_FIND_DATAA mEntry;
  HANDLE mFind = INVALID_HANDLE_VALUE;
  TextBuffer mFolder;
};

}  // namespace plugfw
