// Win32 error helpers: errno values mapped to Win32 errors, one-line failures.
#pragma once

#include "windows.h"

namespace standin::detail {

DWORD ErrorFromErrno(int error);

// Sets the last error from `error` and returns FALSE, for one-line failure paths.
BOOL FailWith(DWORD error);

}  // namespace standin::detail
