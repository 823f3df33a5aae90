// The module handle of the AAX deliverable, kept by the library entry for loading the
// module's resources.
#pragma once

#include "platform/win32.h"

namespace plugfw {

// Null before the library entry ran.
HINSTANCE GetAAXModuleHandle();

}  // namespace plugfw

extern "C" {
// The library entry: keeps the module handle at process attach.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
