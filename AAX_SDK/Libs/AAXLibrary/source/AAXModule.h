// The bodies of the module's seven entry points. The entry points (ACFEntryPoints.cpp)
// run each inside a catch-all; AAXRegisterPlugin is the effect's own and is supplied by
// the framework's AAX glue.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// The version of the interfaces this module was built for.
constexpr uint64_t kAAXSDKVersion = 0x0000020300D5E5B4ull;

AAX_Result AAXRegisterPlugin(IACFUnknown* hostRoot, IACFUnknown** outDefinition);
// out := null; 0.
AAX_Result AAXRegisterComponent(IACFUnknown* hostRoot, uint32_t index, IACFUnknown** out);
// out := null; -20009.
AAX_Result AAXGetClassFactory(IACFUnknown** out);
// The number of live objects: 0 when the module may be unloaded.
AAX_Result AAXCanUnloadNow();
// Makes the host-services proxy once; a null root interface deletes it.
AAX_Result AAXStartup(IACFUnknown* hostRoot);
AAX_Result AAXShutdown();
// out := the interface version; -20044 for a null out-pointer.
AAX_Result AAXGetSDKVersion(uint64_t* out);

// Traces an exception that reached an entry point's catch-all; never throws.
void AAXTraceCaughtException(const char* entryPoint) noexcept;
