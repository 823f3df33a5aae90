// Find functions, attributes and folder creation over the native file system ('/' paths).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "state.h"
#include "utf8.h"
#include "wildcard.h"

using namespace standin::detail;

namespace {

// A search lists its folder once, at FindFirstFileA.
class FindSearch final : public KernelObject {
 public:
  explicit FindSearch(std::vector<WIN32_FIND_DATAA> entries) : entries_(std::move(entries)) {}
  // FindClose is the call that releases a search handle.
  bool ClosedByCloseHandle() const override { return false; }
  bool Next(WIN32_FIND_DATAA* out) {
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAA> entries_;
  // Index of the next entry to hand out. It stops at the list's size, so calls after the end keep
  // returning false.
  size_t next_ = 0;
};

struct SplitPath {
  std::string folder;
  std::string name;
};

// Cuts at the last slash: "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
// A trailing slash leaves the name empty, which FindFirstFileA turns into an error.
SplitPath Split(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Counts 100 ns ticks from 1601, so second 0 of 1970 becomes 116444736000000000. Times before 1601
// are clamped to 0, because a negative count would wrap to a huge unsigned value.
FILETIME ToFileTime(const timespec& time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  int64_t ticks = (static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000LL +
                  time.tv_nsec / 100;
  uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

DWORD AttributesOf(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

WIN32_FIND_DATAA DescribeEntry(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAA data{};
  struct stat info {};
  std::string path = folder + "/" + name;
  // stat follows links, so a link is described by its target; for a dangling link stat fails and
  // lstat describes the link itself.
  if (stat(path.c_str(), &info) != 0) lstat(path.c_str(), &info);
  data.dwFileAttributes = AttributesOf(info);
  data.ftCreationTime = ToFileTime(info.st_ctim);
  data.ftLastAccessTime = ToFileTime(info.st_atim);
  data.ftLastWriteTime = ToFileTime(info.st_mtim);
  uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  // The size is split into two 32-bit halves: 5368709120 bytes gives high 1 and low 1073741824.
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  // data starts zeroed, so copying at most MAX_PATH - 1 bytes leaves a terminating zero even when
  // a longer name is cut.
  std::strncpy(data.cFileName, name.c_str(), MAX_PATH - 1);
  return data;
}

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "." and ".." first, then the names without case, as NTFS lists them.
bool ListedBefore(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  std::string upperA = UpperCased(a);
  std::string upperB = UpperCased(b);
  // Names that differ only in case fall back to byte order, so the sort result is fixed: "A" comes
  // before "a".
  return upperA != upperB ? upperA < upperB : a < b;
}

// Matching names of the folder, sorted; false with the error when the folder cannot be read.
bool ListMatches(const SplitPath& pattern, std::vector<std::string>* names, DWORD* error) {
  DIR* folder = opendir(pattern.folder.c_str());
  if (!folder) {
    *error = ErrorFromErrno(errno);
    return false;
  }
  while (const dirent* entry = readdir(folder)) {
    if (MatchesWildcard(pattern.name.c_str(), entry->d_name)) names->push_back(entry->d_name);
  }
  closedir(folder);
  std::sort(names->begin(), names->end(), ListedBefore);
  return true;
}

// The error of a path that stat could not reach: the file is missing when its folder exists.
DWORD MissingPathError(const std::string& path, int error) {
  if (error != ENOENT) return ErrorFromErrno(error);
  struct stat info {};
  // For "dir/missing/" the folder part is "dir/missing", so the result is the path error even when
  // "dir" exists.
  std::string folder = Split(path).folder;
  bool folderExists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Shared end of both CreateDirectory functions. The process umask still reduces the 0777 mode.
BOOL MakeFolder(const char* path) {
  if (!path || !*path) return FailWith(ERROR_PATH_NOT_FOUND);
  if (mkdir(path, 0777) != 0) return FailWith(ErrorFromErrno(errno));
  return TRUE;
}

// Access denied is the error reported when the fault was armed with error 0. Call this without the
// process lock, which TakeFault acquires.
bool InjectedFailure(const char* function) {
  DWORD error = 0;
  if (!TakeFault(function, ERROR_ACCESS_DENIED, &error)) return false;
  SetLastError(error);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  SplitPath split = Split(pattern);
  if (split.name.empty()) {
    // A pattern that ends in a slash gives the file error, an empty pattern the path error.
    SetLastError(*pattern ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  DWORD error = 0;
  if (!ListMatches(split, &names, &error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  if (names.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WIN32_FIND_DATAA> entries;
  entries.reserve(names.size());
  // Every match is described before the process lock is taken, so slow file system calls don't
  // hold up other users of the process state.
  for (const std::string& name : names) entries.push_back(DescribeEntry(split.folder, name));
  auto search = std::make_shared<FindSearch>(std::move(entries));
  // names is not empty here, so this fills data with the first entry, and FindNextFileA continues
  // from the second.
  search->Next(data);
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.handles.Add(search);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  if (!data) return FailWith(ERROR_INVALID_PARAMETER);
  ProcessState& state = Process();
  // The lock also covers Next, so two threads using the same search handle cannot advance its
  // index at the same time.
  std::lock_guard<std::mutex> hold(state.lock);
  auto search = state.handles.Find<FindSearch>(find);
  if (!search) return FailWith(ERROR_INVALID_HANDLE);
  return search->Next(data) ? TRUE : FailWith(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE find) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  // The typed lookup comes before the removal, so a handle of another kind is refused and stays in
  // the table.
  if (!state.handles.Find<FindSearch>(find)) return FailWith(ERROR_INVALID_HANDLE);
  state.handles.Remove(find);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat info {};
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (stat(path, &info) != 0) {
    // errno is passed by value, so the second stat inside MissingPathError cannot change the code
    // being translated.
    SetLastError(MissingPathError(path, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(info);
}

BOOL PathFileExistsA(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Creates the last component only.
BOOL CreateDirectoryA(LPCSTR path, void* security) {
  // This check comes first, so a call refused for its security argument does not use up an armed
  // failure.
  if (security) return FailWith(ERROR_NOT_SUPPORTED);
  if (InjectedFailure("CreateDirectoryA")) return FALSE;
  return MakeFolder(path);
}

BOOL CreateDirectoryW(LPCWSTR path, void* security) {
  if (security) return FailWith(ERROR_NOT_SUPPORTED);
  // The fault is taken before the path is looked at, so an armed failure is consumed even by a
  // null or unconvertible path.
  if (InjectedFailure("CreateDirectoryW")) return FALSE;
  if (!path) return FailWith(ERROR_PATH_NOT_FOUND);
  std::string utf8;
  if (!WideToUtf8Strict(path, &utf8)) return FailWith(ERROR_INVALID_NAME);
  return MakeFolder(utf8.c_str());
}
