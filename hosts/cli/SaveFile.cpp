#include "hosts/cli/SaveFile.h"

#include <cstring>

#include "framework/files/FileAccess.h"

namespace hostcli {

bool SaveFile(const std::string& path, const void* bytes, size_t size, std::string* error) {
  FileSaveDetail detail;
  const FileSaveResult result = SaveWholeFile(path.c_str(), bytes, size, &detail);
  if (IsLinkRefusal(result)) {
    *error = "cannot write " + path + ": it goes through " + LinkRefusalReason(result) + ": " +
             detail.link.Get() + "; nothing is changed";
    return false;
  }
  switch (result) {
    case FileSaveResult::kSaved: return true;
    case FileSaveResult::kNotRegularFile:
      *error = "cannot write " + path + ": it is not a regular file, and it is left as it is";
      return false;
    case FileSaveResult::kNotWritable:
      *error = "cannot write " + path + ": it is read-only, and it is left as it is";
      return false;
    case FileSaveResult::kLinkRefused:
    case FileSaveResult::kLinkNotToFolder:
    case FileSaveResult::kLinkToRemovedFolder:
    case FileSaveResult::kFailed: break;
  }
  const std::string why = detail.error != 0 ? std::string(": ") + std::strerror(detail.error) : std::string();
  *error = "cannot write " + path + why + "; a file there is kept as it was";
  return false;
}

}  // namespace hostcli
