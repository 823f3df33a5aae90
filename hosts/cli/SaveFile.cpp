/*
 * Writes the tools' output through the plug-in's FileSave and puts its results into words: a
 * failure becomes an error message, and access the new file could not keep becomes a notice. An
 * OutputFile goes through Begin, then its writes, then Commit or Abandon; Begin keeps the path
 * because the later messages name it. A failed write is explained by Commit, which is why SaveFile
 * does not look at the result of WriteAt.
 */
#include "hosts/cli/SaveFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace hostcli {

namespace {

// What a save that failed left at the path: the file that was there, as it was, or none.
std::string WhatIsLeft(const std::string& path) {
  return PathExists(path.c_str()) ? "; a file there is kept as it was" : "; no file is made";
}

// Why the save of the path did not save, naming it.
std::string FailureMessage(const std::string& path, const FileSaveDetail& detail) {
  const FileSaveResult result = detail.result;
  if (IsLinkRefusal(result)) {
    return "cannot write " + path + ": it goes through " + LinkRefusalReason(result) + ": " + detail.link.Get() +
           "; nothing is changed";
  }
  switch (result) {
    case FileSaveResult::kNotRegularFile:
      return "cannot write " + path + ": it is not a regular file, and it is left as it is";
    case FileSaveResult::kNotWritable: return "cannot write " + path + ": it is read-only, and it is left as it is";
    case FileSaveResult::kSaved:
    case FileSaveResult::kLinkRefused:
    case FileSaveResult::kLinkNotToFolder:
    case FileSaveResult::kLinkToRemovedFolder:
    case FileSaveResult::kFailed: break;
  }
  // An error number of 0 means there is no system reason to give, so the message goes without one
  // instead of quoting strerror's text for 0.
  const std::string why = detail.error != 0 ? std::string(": ") + std::strerror(detail.error) : std::string();
  return "cannot write " + path + why + WhatIsLeft(path);
}

// Access as words: "read", "read and write", "read, write and run".
std::string AccessWords(unsigned access) {
  // The bits are those of one class in a Unix mode, so 5 gives "read and run".
  std::vector<std::string> words;
  if (access & 4) words.push_back("read");
  if (access & 2) words.push_back("write");
  if (access & 1) words.push_back("run");
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return text;
}

// What the saved file could not keep of the old one's, and whose access it cost; "" for
// nothing.
std::string LossMessage(const std::string& path, const FileSaveDetail& detail) {
  std::string lost;
  const auto add = [&lost](const std::string& part) { lost += (lost.empty() ? "" : "; ") + part; };
  const std::string oldGroup = "group " + std::to_string(detail.oldGroup);
  const std::string newGroup = "group " + std::to_string(detail.newGroup);
  if (detail.losses & kOwnerNotKept) {
    add("it is now the saver's file: user " + std::to_string(detail.oldOwner) + " no longer owns it" +
        (detail.ownerLost ? " and lost " + AccessWords(detail.ownerLost) + " access" : ""));
  }
  if (detail.losses & kGroupNotKept) {
    // A changed group tells the old group's loss in the same sentence; the branch below is for a
    // group that was kept but still lost access, so no loss is told twice.
    add("it now has the saver's group, " + newGroup + ": " + oldGroup +
        (detail.groupLost ? " lost " + AccessWords(detail.groupLost) + " access" : " keeps its access"));
  } else if (detail.groupLost) {
    add(oldGroup + " lost " + AccessWords(detail.groupLost) + " access");
  }
  if (detail.newGroupLost) {
    add("the members of " + newGroup + " lost the " + AccessWords(detail.newGroupLost) + " access others had");
  }
  if (detail.othersLost) add("others lost " + AccessWords(detail.othersLost) + " access");
  if (detail.losses & kAclNotKept) {
    add("the volume keeps no access list: the users and groups the old file's list named lost the access it gave");
  }
  return lost.empty() ? lost : "saved " + path + ", but " + lost + " (no one got access the old file did not give)";
}

}  // namespace

bool OutputFile::Begin(const std::string& path, std::string* error) {
  path_ = path;
  FileSaveDetail detail;
  if (save_.Begin(path.c_str(), &detail) == FileSaveResult::kSaved) return true;
  *error = FailureMessage(path, detail);
  return false;
}

bool OutputFile::Commit(std::string* error, std::string* notice) {
  FileSaveDetail detail;
  const bool saved = save_.Commit(&detail) == FileSaveResult::kSaved;
  // A failed save clears the notice too, so the caller never shows one from an earlier save.
  if (notice) *notice = saved ? LossMessage(path_, detail) : std::string();
  if (!saved) *error = FailureMessage(path_, detail);
  return saved;
}

std::string OutputFile::Abandon(const std::string& otherwise) {
  if (!save_.Failed()) {
    save_.Abort();
    return otherwise;
  }
  std::string why;
  // After a failed write Commit is called for its message, which says why the write failed.
  Commit(&why);
  return why;
}

bool SaveFile(const std::string& path, const void* bytes, size_t size, std::string* error, std::string* notice) {
  if (notice) notice->clear();
  // Null bytes pass only with a size of 0, an empty file. Otherwise the save is refused before
  // Begin, so nothing at the path is touched.
  if (!bytes && size > 0) {
    *error = "cannot write " + path + WhatIsLeft(path);
    return false;
  }
  OutputFile file;
  if (!file.Begin(path, error)) return false;
  file.WriteAt(0, bytes, size);
  return file.Commit(error, notice);
}

}  // namespace hostcli
