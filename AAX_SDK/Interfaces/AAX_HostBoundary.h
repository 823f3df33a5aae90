// The host boundary, in both directions. Nothing raised inside the module crosses it: an
// operation the host calls runs inside AAX_GuardHostEntry, which answers a result code
// for whatever escapes its body (a checked result, a raised holder value, std::bad_alloc,
// a host object's own exception passed through); an operation of a host object the module
// calls runs inside AAX_ContainHostCall, so a host object that throws is a host object
// that failed, and the module goes on with the failure like any other.
#pragma once

#include <type_traits>
#include <utility>

#include "AAX_SDK/Interfaces/AAX_Result.h"

// The result code of the exception being handled: a ResultError's code, a raised negative
// value itself, anything else AAX_ERROR_UNKNOWN_EXCEPTION; never AAX_SUCCESS. Traces the
// exception to the host under the operation's name (a null name traces nothing). Only
// inside a catch handler.
AAX_Result AAX_AnswerCaughtException(const char* operation) noexcept;

template <class Body>
AAX_Result AAX_GuardHostEntry(const char* operation, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return AAX_AnswerCaughtException(operation);
  }
}

template <class Call>
std::invoke_result_t<Call&> AAX_ContainHostCall(std::invoke_result_t<Call&> onThrow, Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    return onThrow;
  }
}
