// SHGetFolderPathW over the XDG folders, read from the environment on every call.
#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "faults.h"
#include "platform/posix/path_walk.h"
#include "utf8.h"
#include "windows.h"

using namespace standin::detail;

namespace {

// An XDG variable counts only when it holds an absolute path.
bool ReadAbsolute(const char* variable, std::string* value) {
  const char* text = std::getenv(variable);
  if (!text || text[0] != '/') return false;
  *value = text;
  return true;
}

bool FirstDataDir(std::string* value) {
  std::string list;
  if (!ReadAbsolute("XDG_DATA_DIRS", &list)) return false;
  *value = list.substr(0, list.find(':'));
  return true;
}

bool UnderHome(const char* subfolder, std::string* value) {
  if (!ReadAbsolute("HOME", value)) return false;
  *value += subfolder;
  return true;
}

enum class Resolution { kFound, kMissing, kUnknownFolder };

Resolution Resolve(int folder, std::string* path) {
  switch (folder) {
    case CSIDL_LOCAL_APPDATA:
      if (ReadAbsolute("XDG_DATA_HOME", path)) return Resolution::kFound;
      return UnderHome("/.local/share", path) ? Resolution::kFound : Resolution::kMissing;
    case CSIDL_COMMON_APPDATA:
      if (!FirstDataDir(path)) *path = "/usr/local/share";
      return Resolution::kFound;
    case CSIDL_PERSONAL:
      return UnderHome("/Documents", path) ? Resolution::kFound : Resolution::kMissing;
    case CSIDL_DESKTOP:
      return UnderHome("/Desktop", path) ? Resolution::kFound : Resolution::kMissing;
    case CSIDL_PROFILE:
      return UnderHome("", path) ? Resolution::kFound : Resolution::kMissing;
    default:
      return Resolution::kUnknownFolder;
  }
}

void TrimTrailingSlashes(std::string* path) {
  while (path->size() > 1 && path->back() == '/') path->pop_back();
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

HRESULT InjectedFailure() {
  DWORD error = 0;
  if (!TakeFault("SHGetFolderPathW", 0, &error)) return S_OK;
  if (error == 0) return E_FAIL;
  // An HRESULT is passed through; a Win32 error is wrapped.
  return (error & 0x80000000u) ? static_cast<HRESULT>(error) : HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE token, DWORD flags, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = L'\0';
  HRESULT injected = InjectedFailure();
  if (FAILED(injected)) return injected;
  if (token || flags > SHGFP_TYPE_DEFAULT) return E_INVALIDARG;
  std::string folder;
  switch (Resolve(csidl & ~CSIDL_FLAG_MASK, &folder)) {
    case Resolution::kUnknownFolder:
      return E_INVALIDARG;
    case Resolution::kMissing:
      return E_FAIL;
    case Resolution::kFound:
      break;
  }
  TrimTrailingSlashes(&folder);
  std::wstring wide;
  if (!Utf8ToWideStrict(folder, &wide) || wide.size() >= MAX_PATH) return E_FAIL;
  // CSIDL_FLAG_DONT_VERIFY: the path, whether a folder is there or not.
  if (!IsFolder(folder) && !(csidl & CSIDL_FLAG_DONT_VERIFY)) {
    // Made as the plug-in makes its folders: each missing one the owner's only, those there
    // left as they are, none through a link another user planted in a shared folder.
    if (!(csidl & CSIDL_FLAG_CREATE)) return E_FAIL;
    path_walk::End end;
    if (path_walk::MakeFolderPath(folder.c_str(), end) != path_walk::Result::kDone) return E_FAIL;
  }
  std::wmemcpy(path, wide.c_str(), wide.size() + 1);
  return S_OK;
}
