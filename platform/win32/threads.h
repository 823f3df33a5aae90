// Thread identity for the rest of the stand-in.
#pragma once

#include <memory>

#include "kernel_objects.h"

namespace standin::detail {

// Non-zero, never reused within the process.
DWORD CurrentThreadId();

// The calling thread's kernel object; threads not started by CreateThread get one on first use.
std::shared_ptr<ThreadObject> CurrentThreadObject();

// The pseudo handle GetCurrentThread returns.
inline HANDLE CurrentThreadPseudoHandle() {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

}  // namespace standin::detail
