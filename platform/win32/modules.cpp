// Module identity without a loader: a module handle is the load base of a shared object or of
// the executable, as dladdr reports it.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "errors.h"
#include "standin_test.h"

namespace {

HMODULE ExecutableModule() {
  // The executable's program headers lie inside its own mapping.
  return standin::ModuleOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

bool ExecutablePath(std::string* path) {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length <= 0) return false;
  path->assign(buffer, static_cast<size_t>(length));
  return true;
}

bool SharedObjectPath(HMODULE module, std::string* path) {
  Dl_info info{};
  if (!dladdr(module, &info) || info.dli_fbase != module || !info.dli_fname || !*info.dli_fname) {
    return false;
  }
  *path = info.dli_fname;
  return true;
}

}  // namespace

HMODULE standin::ModuleOf(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// Only the executable's handle is available by name here.
HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return ExecutableModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  bool known = (!module || module == ExecutableModule()) ? ExecutablePath(&path)
                                                         : SharedObjectPath(module, &path);
  if (!known) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0 || !fileName) {
    SetLastError(size == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (path.size() < size) {
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  // Truncated to the buffer, terminator included, as Windows does.
  std::memcpy(fileName, path.data(), size - 1);
  fileName[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
