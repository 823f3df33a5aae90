// The exceptions of the AAX support library. They are thrown only on the registration
// road and never cross the host boundary: the entry points catch them.
#pragma once

#include <string>

#include "AAX_SDK/Interfaces/AAX_Result.h"

namespace AAX {
namespace Exception {

// A failure with its description, the function and source line where it was raised
// (each may be empty) and the message composed from them once at construction:
// what, then " func:" and the function, then " line:" and the line, each part only when
// its text is not empty.
class Any {
 public:
  explicit Any(std::string what, std::string function = std::string(),
               std::string line = std::string());
  Any(const Any& other) = default;
  // The source's texts are left empty.
  Any(Any&& other) noexcept;
  Any& operator=(const Any& other) = default;
  Any& operator=(Any&& other) noexcept;
  virtual ~Any() = default;

  const std::string& What() const { return mWhat; }
  const std::string& Function() const { return mFunction; }
  const std::string& Line() const { return mLine; }
  // The composed text the traces print.
  const std::string& Message() const { return mMessage; }

 private:
  static std::string Compose(const std::string& what, const std::string& function,
                             const std::string& line);

  std::string mWhat;
  std::string mFunction;
  std::string mLine;
  std::string mMessage;
};

// A failing result code; its text is the code's name, " (", the signed decimal code, ")".
class ResultError : public Any {
 public:
  explicit ResultError(AAX_Result result);

  AAX_Result Result() const { return mResult; }

  // "AAX_ERROR_NULL_OBJECT (-20004)": the 32-bit code printed as a 32-bit integer.
  static std::string Describe(AAX_Result result);

 private:
  AAX_Result mResult;
};

}  // namespace Exception
}  // namespace AAX
