/*
 * Stores the library's instance handle at process attach, ignores the other entry reasons and
 * hands it out on request.
 */
#include "framework/AAX/AAXModuleHandle.h"

namespace plugfw {

namespace {

HINSTANCE gModule = nullptr;

}  // namespace

HINSTANCE GetAAXModuleHandle() { return gModule; }

}  // namespace plugfw

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) plugfw::gModule = instance;
  return TRUE;
}

}  // extern "C"
