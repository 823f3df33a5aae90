// cairo's Windows surfaces and fonts: the system's cairo on Windows, the stand-in elsewhere.
#pragma once

#ifdef _WIN32
#include "platform/win32.h"
#include <cairo-win32.h>
#else
#include "win32/cairo_win32.h"
#endif
