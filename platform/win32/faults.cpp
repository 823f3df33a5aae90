/*
 * Keeps a countdown per function name: Fail arms an entry and each successful TakeFault uses up
 * one count. The table has no lock of its own, so both functions take the process lock around it;
 * TakeFault must therefore be called without that lock held.
 */
#include "faults.h"

#include <cstring>

#include "standin_test.h"
#include "state.h"

namespace standin::detail {
namespace {

const char* const kTargets[] = {"SetTimer",        "SHGetFolderPathW",     "CreateDirectoryW", "CreateDirectoryA",
                                "CreateThread",    "CreateMutexA",         "CreateWindowExA",  "InitCommonControlsEx",
                                "OpenClipboard",   "GlobalAlloc",          "GetProcAddress",   "RegisterClassA"};

bool IsTarget(const char* function) {
  for (const char* target : kTargets) {
    if (std::strcmp(target, function) == 0) return true;
  }
  return false;
}

}  // namespace

void FaultTable::Arm(const char* function, int count, DWORD error) {
  if (!function || !IsTarget(function)) return;
  if (count <= 0) {
    armed_.erase(function);
    return;
  }
  // Arming a name again replaces its old count and error.
  armed_[function] = Fault{count, error};
}

bool FaultTable::Take(const char* function, DWORD usualError, DWORD* error) {
  auto it = armed_.find(function);
  if (it == armed_.end()) return false;
  *error = it->second.error != 0 ? it->second.error : usualError;
  // With a count of 2, the first take leaves 1 and the second erases the entry, so the third
  // returns false.
  if (--it->second.remaining == 0) armed_.erase(it);
  return true;
}

bool TakeFault(const char* function, DWORD usualError, DWORD* error) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.faults.Take(function, usualError, error);
}

}  // namespace standin::detail

void standin::Fail(const char* function, int count, uint32_t error) {
  detail::ProcessState& state = detail::Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.faults.Arm(function, count, error);
}
