#include "hosts/cli/SaveFile.h"

#include "plugin/state/PluginFileAccess.h"

namespace hostcli {

bool SaveFile(const std::string& path, const void* bytes, size_t size, std::string* error) {
  switch (SaveWholeFile(path.c_str(), bytes, size)) {
    case FileSaveResult::kSaved: return true;
    case FileSaveResult::kNotRegularFile:
      *error = "cannot write " + path + ": it is not a regular file, and it is left as it is";
      return false;
    case FileSaveResult::kNotWritable:
      *error = "cannot write " + path + ": it is read-only, and it is left as it is";
      return false;
    case FileSaveResult::kLinkRefused:
      *error = "cannot write " + path +
               ": it goes through a link that another user made in a shared folder, and that link is not followed; "
               "nothing is changed";
      return false;
    case FileSaveResult::kFailed: break;
  }
  *error = "cannot write " + path + "; a file there is kept as it was";
  return false;
}

}  // namespace hostcli
