/*
 * Builds exceptions whose message is composed once, at construction, from the text, function and
 * line; ResultError supplies the text from a result code.
 */
#include "AAX_SDK/Interfaces/AAX_Exception.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace AAX {
namespace Exception {

// Compose reads the members because the parameters have been moved from by then, so mMessage must
// be declared after the other three.
Any::Any(std::string what, std::string function, std::string line)
    : mWhat(std::move(what)),
      mFunction(std::move(function)),
      mLine(std::move(line)),
      mMessage(Compose(mWhat, mFunction, mLine)) {}

// The exchange leaves the source with empty strings, not the unspecified content of a plain move.
Any::Any(Any&& other) noexcept
    : mWhat(std::exchange(other.mWhat, std::string())),
      mFunction(std::exchange(other.mFunction, std::string())),
      mLine(std::exchange(other.mLine, std::string())),
      mMessage(std::exchange(other.mMessage, std::string())) {}

Any& Any::operator=(Any&& other) noexcept {
  if (this == &other) return *this;
  mWhat = std::exchange(other.mWhat, std::string());
  mFunction = std::exchange(other.mFunction, std::string());
  mLine = std::exchange(other.mLine, std::string());
  mMessage = std::exchange(other.mMessage, std::string());
  return *this;
}

std::string Any::Compose(const std::string& what, const std::string& function,
                         const std::string& line) {
  // "failed", "Run" and "12" give "failed func:Run line:12"; empty parts are left out with their
  // labels.
  std::string message = what;
  if (!function.empty()) message += " func:" + function;
  if (!line.empty()) message += " line:" + line;
  return message;
}

ResultError::ResultError(AAX_Result result) : Any(Describe(result)), mResult(result) {}

std::string ResultError::Describe(AAX_Result result) {
  // The code is a 32-bit value: it is printed as one, whatever the width of long.
  char code[16];
  // The longest value, -2147483648, takes 11 characters and a terminator, so 16 is enough.
  std::snprintf(code, sizeof(code), "%" PRId32, result);
  return GetResultName(result) + " (" + code + ")";
}

}  // namespace Exception
}  // namespace AAX
