#include "platform_test.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include "platform/win32/standin_test.h"
#endif

namespace platform_test {

#ifdef _WIN32

namespace {

int DispatchQueued() {
  int count = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    ++count;
  }
  return count;
}

std::wstring Wide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(units > 0 ? units : 1), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], units);
  out.resize(out.size() - 1);
  return out;
}

// The redirection of the per-user data folders: the program's import of SHGetFolderPathW
// (its slot in the import address table, which every call of the statically linked code
// goes through) is pointed at a function that answers the two data folders from the
// current ScopedDataHome and hands every other query to the shell.
using ShellFolderQuery = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
extern "C" ShellFolderQuery __imp_SHGetFolderPathW;

ShellFolderQuery gShellQuery = nullptr;
std::wstring gDataHome;
bool gRedirected = false;

HRESULT WINAPI RedirectedFolderQuery(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  const int which = folder & ~CSIDL_FLAG_MASK;
  if (!gRedirected || (which != CSIDL_LOCAL_APPDATA && which != CSIDL_APPDATA))
    return gShellQuery(owner, folder, token, flags, path);
  if (!path) return E_INVALIDARG;
  path[0] = L'\0';
  // As the shell: the folder must exist unless the caller asks for it to be created.
  if (GetFileAttributesW(gDataHome.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !((folder & CSIDL_FLAG_CREATE) && CreateDirectoryW(gDataHome.c_str(), nullptr)))
    return E_FAIL;
  if (gDataHome.empty() || gDataHome.size() >= MAX_PATH) return E_FAIL;
  lstrcpynW(path, gDataHome.c_str(), MAX_PATH);
  return S_OK;
}

void SetImportSlot(ShellFolderQuery query) {
  DWORD old = 0;
  if (!VirtualProtect(&__imp_SHGetFolderPathW, sizeof(query), PAGE_READWRITE, &old)) return;
  __imp_SHGetFolderPathW = query;
  VirtualProtect(&__imp_SHGetFolderPathW, sizeof(query), old, &old);
}

}  // namespace

void Reset() { DispatchQueued(); }
void HoldClock() {}

int Pump(unsigned milliseconds) {
  const DWORD start = GetTickCount();
  int count = DispatchQueued();
  for (;;) {
    const DWORD passed = GetTickCount() - start;
    if (passed >= milliseconds) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
    count += DispatchQueued();
  }
  return count;
}

void LetTimePass(unsigned milliseconds) { Sleep(milliseconds); }
bool Fail(const char*, int, unsigned) { return false; }

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<const char*>(address), &module);
  return module;
}

void SetEnv(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

ScopedDataHome::ScopedDataHome(const std::string& folder) {
  if (!gShellQuery) gShellQuery = __imp_SHGetFolderPathW;
  mHadOld = gRedirected;
  mOldWide = gDataHome;
  gDataHome = Wide(folder);
  gRedirected = true;
  SetImportSlot(RedirectedFolderQuery);
}

ScopedDataHome::~ScopedDataHome() {
  gDataHome = mOldWide;
  gRedirected = mHadOld;
  if (!gRedirected) SetImportSlot(gShellQuery);
}

#else

void Reset() { standin::Reset(); }
void HoldClock() { standin::HoldClock(true); }
int Pump(unsigned milliseconds) { return standin::Pump(milliseconds); }

void LetTimePass(unsigned milliseconds) { standin::AdvanceClock(milliseconds); }

bool Fail(const char* function, int count, unsigned error) {
  standin::Fail(function, count, error);
  return true;
}

HMODULE ModuleOf(const void* address) { return standin::ModuleOf(address); }

void SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedDataHome::ScopedDataHome(const std::string& folder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  mHadOld = old != nullptr;
  if (old) mOld = old;
  SetEnv("XDG_DATA_HOME", folder.c_str());
}

ScopedDataHome::~ScopedDataHome() { SetEnv("XDG_DATA_HOME", mHadOld ? mOld.c_str() : nullptr); }

#endif

}  // namespace platform_test
