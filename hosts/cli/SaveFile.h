// Every file either host tool writes (a state file, a render's WAV file), saved as the
// plug-in saves its files (SaveWholeFile): a link is written through, what is not a regular
// file is left alone, and a failed save keeps the old file.
#pragma once

#include <cstddef>
#include <string>

namespace hostcli {

// Saves the bytes as the whole file at the path; false with a message that names the file
// and says why when it is not saved (the link that stopped it, the system's reason).
bool SaveFile(const std::string& path, const void* bytes, size_t size, std::string* error);

}  // namespace hostcli
