// Finding and reading the module's embedded resources (or files) by name.
#pragma once

#include "framework/TextBuffer.h"
#include "platform/win32.h"

namespace plugfw {

enum ResourceLocation : int {
  kResourceNotFound = 0,
  kResourceFile = 1,      // a file at the given path
  kResourceInModule = 2,  // an embedded resource of the module
};

// Looks the name up among the module's resources of the type, ignoring case and the
// quotes around stored names; result is then the quoted, lower-cased name to load the
// resource with. Otherwise an existing file at the path gives the path. The bundle
// identifier and the shared-resources path are not used on this platform.
ResourceLocation LocateResource(const char* name, const char* type, TextBuffer& result,
                                const char* bundleId, HMODULE module,
                                const char* sharedResourcesSubPath);

// Resource-name enumeration callback of LocateResource; param is the search text (a
// TextBuffer*), which becomes "found: <name>" on a match.
BOOL CALLBACK FindResourceByNameProc(HMODULE module, LPCSTR type, LPSTR resourceName,
                                     LONG_PTR param);

// The resource's bytes (valid while the module is loaded), or null when it is missing
// or shorter than 8 bytes.
const void* LoadModuleResource(const char* name, const char* type, int* sizeOut, HMODULE module);

}  // namespace plugfw
