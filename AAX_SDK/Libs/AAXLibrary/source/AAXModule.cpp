/*
 * Start-up and shutdown switch the host-services proxy on and off, and the exception trace reports
 * through that same proxy. An exception traced while no proxy is attached therefore leaves no
 * message. The component and class-factory calls offer nothing and just clear the caller's
 * pointer.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"

#include <exception>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_Exception.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

AAX_Result AAXRegisterComponent(IACFUnknown*, uint32_t, IACFUnknown** out) {
  if (out) *out = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAXGetClassFactory(IACFUnknown** out) {
  if (out) *out = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

// The count itself is the result: two live objects answer 2, and just 0 reads as success.
AAX_Result AAXCanUnloadNow() { return CACFUnknown::LiveObjectCount(); }

AAX_Result AAXStartup(IACFUnknown* hostRoot) {
  AAXHostServices::Attach(hostRoot);
  return AAX_SUCCESS;
}

AAX_Result AAXShutdown() {
  AAXHostServices::Detach();
  return AAX_SUCCESS;
}

AAX_Result AAXGetSDKVersion(uint64_t* out) {
  if (!out) return AAX_ERROR_NULL_ARGUMENT;
  *out = kAAXSDKVersion;
  return AAX_SUCCESS;
}

void AAXTraceCaughtException(const char* entryPoint) noexcept {
  constexpr const char* kFormat = "%s exception caught: %s";
  try {
    try {
      // Rethrows the exception being handled to find its type, so this must be called from inside
      // a catch block; with no current exception, the throw ends the process.
      throw;
    } catch (const AAX::Exception::Any& error) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration, kFormat, entryPoint,
                             error.Message().c_str());
    } catch (const std::exception& error) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration, kFormat, entryPoint,
                             error.what());
    } catch (...) {
      AAXHostServices::Trace(AAXHostServices::kPriorityRegistration, kFormat, entryPoint,
                             "unknown");
    }
  } catch (...) {
    // A host whose trace service throws hears nothing more.
  }
}
