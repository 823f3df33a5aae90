// The host boundary of the VST3 wrapper, in both directions. Nothing raised inside the
// plug-in crosses it: every method a host calls catches what escapes its body and answers
// a result (VST3HostEntryResult), and a host object's method the wrapper calls from the
// editor, the idle work or a restore runs inside VST3ContainHostCall, so a host object
// that throws is a host object that failed and the plug-in goes on.
#pragma once

#include <new>
#include <type_traits>

#include "pluginterfaces/base/funknown.h"

namespace plugfw {

// The answer of a host call for the exception being handled: kOutOfMemory for an
// allocation that failed, kInternalError for anything else. Only inside a catch handler.
inline Steinberg::tresult VST3HostEntryResult() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return Steinberg::kOutOfMemory;
  } catch (...) {
    return Steinberg::kInternalError;
  }
}

template <class Call>
std::invoke_result_t<Call&> VST3ContainHostCall(std::invoke_result_t<Call&> onThrow, Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    return onThrow;
  }
}

}  // namespace plugfw
