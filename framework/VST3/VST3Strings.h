// Text conversions at the VST3 boundary, where strings are UTF-16 (char16).
#pragma once

#include "framework/TextBuffer.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace plugfw {

// Each byte of the text becomes one UTF-16 unit, sign-extended, as 8-bit text widened
// byte by byte; at most capacity - 1 units and a terminating 0.
void WidenBytes(Steinberg::Vst::TChar* out, int capacity, const char* text);

// UTF-16 text to UTF-8 (empty when it cannot be converted).
void Utf16ToUtf8(TextBuffer& out, const Steinberg::Vst::TChar* text);
// UTF-16 text to the system code page (empty when it cannot be converted).
void Utf16ToAnsi(TextBuffer& out, const Steinberg::Vst::TChar* text);

}  // namespace plugfw
