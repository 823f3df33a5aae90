// Injected failures: the next calls of a named function fail with a chosen error.
#pragma once

#include <string>
#include <unordered_map>

#include "windows.h"

namespace standin::detail {

class FaultTable {
 public:
  // Arms `count` failures of a known function; count <= 0 disarms it. Unknown names are ignored.
  void Arm(const char* function, int count, DWORD error);
  // Consumes one armed failure; the error is the armed one, or `usualError` when none was given.
  bool Take(const char* function, DWORD usualError, DWORD* error);
  void Clear() { armed_.clear(); }

 private:
  struct Fault {
    int remaining = 0;
    DWORD error = 0;
  };
  std::unordered_map<std::string, Fault> armed_;
};

// Locks the process state and consumes one failure of `function`.
bool TakeFault(const char* function, DWORD usualError, DWORD* error);

}  // namespace standin::detail
