// cairo's Windows surface and font functions that the drawing back end calls, supplied by the
// stand-in over cairo image surfaces and cairo's FreeType font faces.
#pragma once

#include <cairo.h>

#include "windows.h"

// A zeroed ARGB32 image surface with a memory device context whose selected bitmap is the
// surface's pixels; the context goes with the surface. A bad size gives cairo's error surface.
WIN32_API cairo_surface_t* cairo_win32_surface_create_with_ddb(HDC dc, cairo_format_t format, int width,
                                                               int height);
// The device context of such a surface; NULL for any other surface.
WIN32_API HDC cairo_win32_surface_get_dc(cairo_surface_t* surface);
// A face for the private font the logical font selects (as GetTextFaceA matches it). The face
// stays usable after the font handle is deleted and the font is removed; no match gives a face
// in an error status.
WIN32_API cairo_font_face_t* cairo_win32_font_face_create_for_hfont(HFONT font);
