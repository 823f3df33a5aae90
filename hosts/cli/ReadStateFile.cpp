/*
 * Reads a state file whole into a byte vector through the plug-in's own file reader and turns its
 * failure code into a reason the user can read. The vector is emptied first, so a failed read
 * never leaves bytes of an earlier one.
 */
#include "hosts/cli/ReadStateFile.h"

#include "framework/HeapBuffer.h"
#include "framework/files/FileAccess.h"

namespace hostcli {

namespace {

std::string Reason(FileReadFailure failure) {
  switch (failure) {
    case FileReadFailure::kMissing: return "there is no such file";
    case FileReadFailure::kNotRegularFile: return "it is not a regular file";
    case FileReadFailure::kTooLarge:
      return "it is larger than any state of the plug-in (" + std::to_string(kMaxStateFileBytes / 1024) + " KiB)";
    case FileReadFailure::kNone:
    case FileReadFailure::kUnreadable: break;
  }
  return "it could not be opened or read";
}

}  // namespace

bool ReadStateFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  plugfw::HeapBuffer content;
  FileReadFailure failure = FileReadFailure::kNone;
  if (!ReadRegularFile(path.c_str(), kMaxStateFileBytes, content, &failure)) {
    *error = "cannot read " + path + ": " + Reason(failure);
    return false;
  }
  // The content is followed by the NUL the reader adds.
  const uint8_t* data = static_cast<const uint8_t*>(content.Get());
  // GetSize counts that NUL, hence the one less: a size of 101 gives 100 bytes.
  bytes->assign(data, data + content.GetSize() - 1);
  return true;
}

}  // namespace hostcli
