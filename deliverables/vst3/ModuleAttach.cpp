// Stands in for the loader's calls of the library entry when the module is loaded and
// unloaded.
#include "framework/VST3/VST3Entry.h"
#include "platform/win32/standin_test.h"

namespace {

struct ModuleAttach {
  ModuleAttach() { DllMain(Module(), DLL_PROCESS_ATTACH, nullptr); }
  ~ModuleAttach() { DllMain(Module(), DLL_PROCESS_DETACH, nullptr); }
  static HINSTANCE Module() { return standin::ModuleOf(reinterpret_cast<const void*>(&DllMain)); }
};

const ModuleAttach gModuleAttach;

}  // namespace
