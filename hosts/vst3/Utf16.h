// UTF-8 text to and from the UTF-16 strings of the VST3 interfaces.
#pragma once

#include <string>

#include "pluginterfaces/base/ftypes.h"

namespace vst3host {

// Reads up to `capacity` units or to the first 0; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const Steinberg::char16* text, size_t capacity);
// Writes the text and a terminating 0 into `capacity` units, cut at a character boundary.
void Utf16FromUtf8(const std::string& text, Steinberg::char16* out, size_t capacity);

}  // namespace vst3host
