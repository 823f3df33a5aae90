// A state file read by either host tool, as the plug-in reads its own files (ReadRegularFile):
// only a regular file (a symbolic link to one is followed) is read, never waited on, and
// never past the largest state the plug-in takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostcli {

// The largest state the plug-in takes in either format (the VST3 stream and the AAX chunk
// alike): a larger file holds no state of the plug-in.
constexpr int kMaxStateFileBytes = 512 * 1024;

// The whole content of the state file at the path; false with a message that names the file
// and says why when it is missing, not a regular file (a folder, a FIFO, a device), larger
// than kMaxStateFileBytes or cannot be read.
bool ReadStateFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace hostcli
