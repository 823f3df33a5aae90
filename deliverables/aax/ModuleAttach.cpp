// Stands in for the loader's calls of the library entry when the module is loaded and
// unloaded. Nothing may leave a static initialiser or destructor: the library entry only
// keeps the module handle, and the calls are guarded all the same.
#include "framework/AAX/AAXModuleHandle.h"
#include "platform/win32/standin_test.h"

namespace {

struct ModuleAttach {
  ModuleAttach() noexcept { Call(DLL_PROCESS_ATTACH); }
  ~ModuleAttach() { Call(DLL_PROCESS_DETACH); }
  static void Call(DWORD reason) noexcept {
    try {
      DllMain(standin::ModuleOf(reinterpret_cast<const void*>(&DllMain)), reason, nullptr);
    } catch (...) {
      // The module then runs without its handle: resources are not found.
    }
  }
};

const ModuleAttach gModuleAttach;

}  // namespace
