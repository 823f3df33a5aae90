// Human-readable names of the identified hosts, for the about box.
#pragma once

#include "framework/TextBuffer.h"

// out becomes the display name of the host id (1 to 60), or "Unknown" for any other id.
void GetHostDisplayName(int hostId, plugfw::TextBuffer& out);
