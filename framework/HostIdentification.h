// Turns the name of the host application into a small integer code.
#pragma once

#include <cstdint>

namespace plugfw {

// -1 until a host has been identified, 0 for a name that matches no known host,
// otherwise 1 to 60.
using HostId = int32_t;
constexpr HostId kHostNotIdentified = -1;
constexpr HostId kHostUnknown = 0;

// Case-insensitive substring tests in a fixed order; the first match decides. A null
// name counts as empty; only the first 255 characters take part.
HostId IdentifyHostByName(const char* hostName);

}  // namespace plugfw
