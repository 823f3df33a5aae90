// A plug-in module in miniature, for the stand-in isolation test: built into two bundles, each
// beside a stand-in of another identity, it tells which stand-in its calls reach.
#include <dlfcn.h>

#include "platform/win32.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

// The file of the stand-in that the module's own calls are bound to.
PROBE_API const char* ProbeStandinFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&GetTickCount), &info) == 0) return nullptr;
  return info.dli_fname;
}

PROBE_API void ProbeSetLastError(DWORD code) { SetLastError(code); }

PROBE_API DWORD ProbeGetLastError() { return GetLastError(); }
