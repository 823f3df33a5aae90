// Texts the document carries back to the plug-in, the preset name above all, taken as the
// UTF-8 every document is written in.
#pragma once

#include "framework/TextBuffer.h"

// The text with each sequence that is not UTF-8 (a stray continuation byte, a lead byte
// without all its continuation bytes, an overlong form, a surrogate, a code point above
// U+10FFFF) replaced by U+FFFD, one for each maximal invalid part. False when the result
// cannot be stored.
bool SetValidUtf8(plugfw::TextBuffer& out, const char* text);
