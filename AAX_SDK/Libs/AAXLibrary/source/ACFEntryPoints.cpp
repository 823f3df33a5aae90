// The seven functions an AAX host finds in the module by name. No exception crosses
// them: whatever escapes a body is traced to the host and answered with 0x8000FFFF.
#include <cstdint>

#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"

#if defined(_WIN32)
#define ACF_EXPORT __declspec(dllexport)
#else
// Keeps the function visible to the host's lookup by name even when the module is built with
// hidden symbols by default.
#define ACF_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Runs one entry point's body and passes its result through. The lambdas may capture arguments by
// reference because the body finishes before this returns.
template <typename Body>
AAX_Result Guarded(const char* entryPoint, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    // Called inside the handler, while the exception is still current. Since the function is
    // noexcept, an exception thrown from here would end the process.
    AAXTraceCaughtException(entryPoint);
    return kACFUnexpected;
  }
}

}  // namespace

extern "C" {

ACF_EXPORT AAX_Result ACFRegisterPlugin(IACFUnknown* hostRoot, IACFUnknown** outDefinition) {
  return Guarded("ACFRegisterPlugin", [&] { return AAXRegisterPlugin(hostRoot, outDefinition); });
}

ACF_EXPORT AAX_Result ACFRegisterComponent(IACFUnknown* hostRoot, uint32_t index,
                                           IACFUnknown** out) {
  return Guarded("ACFRegisterComponent",
                 [&] { return AAXRegisterComponent(hostRoot, index, out); });
}

// Only the output pointer is used; the host root and both identifiers are ignored.
ACF_EXPORT AAX_Result ACFGetClassFactory(IACFUnknown*, const ACFGuid*, const ACFGuid*,
                                         IACFUnknown** out) {
  return Guarded("ACFGetClassFactory", [&] { return AAXGetClassFactory(out); });
}

// The answer concerns the whole module, so the host argument is not needed.
ACF_EXPORT AAX_Result ACFCanUnloadNow(IACFUnknown*) {
  return Guarded("ACFCanUnloadNow", [] { return AAXCanUnloadNow(); });
}

ACF_EXPORT AAX_Result ACFStartup(IACFUnknown* hostRoot) {
  return Guarded("ACFStartup", [&] { return AAXStartup(hostRoot); });
}

ACF_EXPORT AAX_Result ACFShutdown(IACFUnknown*) {
  return Guarded("ACFShutdown", [] { return AAXShutdown(); });
}

ACF_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* out) {
  return Guarded("ACFGetSDKVersion", [&] { return AAXGetSDKVersion(out); });
}

}  // extern "C"
