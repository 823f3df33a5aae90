// Files and folders named by UTF-8 paths. Windows takes the wide-character calls; other
// systems take the UTF-8 path as it is.
#pragma once

#include <cstdio>

#include "framework/HeapBuffer.h"

// An open stdio file, closed when the object goes.
class ScopedFile {
 public:
  ScopedFile() = default;
  ScopedFile(const char* utf8Path, const char* mode) { Open(utf8Path, mode); }
  ~ScopedFile() { Close(); }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  // Opens the file (binary modes such as "rb" and "wb"); false when it does not open.
  bool Open(const char* utf8Path, const char* mode);
  // False when the file was not open or its buffered data could not be written.
  bool Close();
  FILE* Get() const { return mFile; }

 private:
  FILE* mFile = nullptr;
};

// True when something (file or folder) exists at the path.
bool PathExists(const char* utf8Path);

// Moves the file to the target path, replacing a file already there.
bool ReplaceFileWith(const char* sourcePath, const char* targetPath);

// Removes a file (never a folder).
bool RemoveFileAt(const char* utf8Path);

// The whole content of an open file followed by one NUL byte; false (bytes emptied) when
// it cannot be read or stored.
bool ReadWholeFile(FILE* file, plugfw::HeapBuffer& bytes);
