/*
 * Opens, finds, replaces, deletes and reads files whose paths are given in UTF-8. On Windows each
 * path is first turned into UTF-16 for the wide-character calls; elsewhere its bytes go to the
 * system unchanged. Failures come back as false, with no reason given.
 */
#include "plugin/state/PluginFileAccess.h"

#include <climits>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>

#include "framework/TextConversion.h"
#include "platform/win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kReadStep = 16384;

#ifdef _WIN32
// The path as UTF-16, with room for twice its length plus one characters.
bool WidePath(const char* utf8Path, plugfw::TypedBuffer<wchar_t>& wide) {
  if (!utf8Path) return false;
  // UTF-8 never needs more UTF-16 units than it has bytes, so this holds the whole path and its
  // terminator: a path of 10 bytes gets 21.
  const int capacity = static_cast<int>(std::strlen(utf8Path)) * 2 + 1;
  wide.Resize(capacity);
  if (wide.GetSize() != capacity) return false;
  const int written = plugfw::Utf8ToWide(wide.Get(), utf8Path, capacity);
  return written > 0 && written <= capacity && wide.Get()[0] != 0;
}

bool WideMode(const char* mode, wchar_t (&wide)[8]) {
  const size_t length = std::strlen(mode);
  if (length >= 8) return false;
  for (size_t i = 0; i <= length; ++i) wide[i] = static_cast<wchar_t>(mode[i]);
  return true;
}
#endif

}  // namespace

bool ScopedFile::Open(const char* utf8Path, const char* mode) {
  // A file still open is closed first, so a failed open leaves none behind.
  Close();
  if (!utf8Path || !*utf8Path || !mode) return false;
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> widePath;
  wchar_t wideMode[8];
  if (!WidePath(utf8Path, widePath) || !WideMode(mode, wideMode)) return false;
  mFile = _wfopen(widePath.Get(), wideMode);
#else
  mFile = std::fopen(utf8Path, mode);
#endif
  return mFile != nullptr;
}

bool ScopedFile::Close() {
  if (!mFile) return false;
  const bool closed = std::fclose(mFile) == 0;
  // The stream may not be used after fclose, even a failed one, so the pointer is dropped whatever
  // the result.
  mFile = nullptr;
  return closed;
}

bool PathExists(const char* utf8Path) {
  if (!utf8Path || !*utf8Path) return false;
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> widePath;
  if (!WidePath(utf8Path, widePath)) return false;
  struct _stat info;
  return _wstat(widePath.Get(), &info) == 0;
#else
  struct stat info;
  return stat(utf8Path, &info) == 0;
#endif
}

bool ReplaceFileWith(const char* sourcePath, const char* targetPath) {
  if (!sourcePath || !*sourcePath || !targetPath || !*targetPath) return false;
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> wideSource;
  plugfw::TypedBuffer<wchar_t> wideTarget;
  if (!WidePath(sourcePath, wideSource) || !WidePath(targetPath, wideTarget)) return false;
  // Without this flag the move fails when the target exists, while rename replaces it.
  return MoveFileExW(wideSource.Get(), wideTarget.Get(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(sourcePath, targetPath) == 0;
#endif
}

bool RemoveFileAt(const char* utf8Path) {
  if (!utf8Path || !*utf8Path) return false;
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> widePath;
  if (!WidePath(utf8Path, widePath)) return false;
  return _wremove(widePath.Get()) == 0;
#else
  return unlink(utf8Path) == 0;
#endif
}

bool ReadWholeFile(FILE* file, plugfw::HeapBuffer& bytes) {
  bytes.Resize(0, true);
  if (!file) return false;
  int used = 0;
  for (;;) {
    if (used > INT_MAX - kReadStep - 1) break;
    bytes.Resize(used + kReadStep + 1, false);
    if (bytes.GetSize() != used + kReadStep + 1) break;
    char* data = static_cast<char*>(bytes.Get());
    const size_t got = std::fread(data + used, 1, kReadStep, file);
    used += static_cast<int>(got);
    // A short read is the end of the file or an error. A file of 20000 bytes gives 16384, then
    // 3616, and leaves a buffer of 20001 with a closing zero; one of exactly 16384 needs a second
    // read that gives 0.
    if (got < static_cast<size_t>(kReadStep)) {
      if (std::ferror(file)) break;
      bytes.Resize(used + 1, true);
      static_cast<char*>(bytes.Get())[used] = '\0';
      return true;
    }
  }
  // A failed read leaves no partial content.
  bytes.Resize(0, true);
  return false;
}
