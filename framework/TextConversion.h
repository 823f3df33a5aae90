// Conversions between the program's UTF-8 text, the wide text of the Windows functions
// and the system code page.
#pragma once

#include "framework/TextBuffer.h"

namespace plugfw {

// out becomes the converted text, or the empty string when the text cannot be converted.
void WideToUtf8(TextBuffer& out, const wchar_t* text);
void WideToAnsi(TextBuffer& out, const wchar_t* text);

// Converts into out (capacity characters, terminator included) and returns the number
// written; when the text does not fit, out[0] becomes 0 and the number needed is returned.
int Utf8ToWide(wchar_t* out, const char* text, int capacity);
int AnsiToWide(wchar_t* out, const char* text, int capacity);

}  // namespace plugfw
