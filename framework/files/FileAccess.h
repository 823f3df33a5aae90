// Files named by UTF-8 paths: regular files read whole within a limit, saves that replace a
// file whole, and folders made the owner's only (the rules: framework/files/README.md).
// Windows takes the wide-character calls; other systems take the UTF-8 path as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/HeapBuffer.h"
#include "framework/TextBuffer.h"

// Ends the name of the temporary file a save writes beside the file it saves.
constexpr const char* kPartialFileSuffix = ".part";

// Whether a file name is that of a save's temporary file (see SaveWholeFile), as a save on
// any system names one: "." and at most 64 bytes of the target's name, "." and a unique
// part (six letters or digits on POSIX systems; three hexadecimal numbers joined by '-' on
// Windows), kPartialFileSuffix. A folder's listing leaves such a file out: it is a save in
// progress, or what is left of one that was killed.
bool IsPartialFileName(const char* name);

// True when something (file or folder) exists at the path.
bool PathExists(const char* utf8Path);

// Why ReadRegularFile read nothing.
enum class FileReadFailure { kNone, kMissing, kNotRegularFile, kTooLarge, kUnreadable };

// The content of the regular file at the path (a symbolic link to one is followed),
// followed by one NUL byte. False, bytes emptied, when nothing is there, when it is not a
// regular file (a folder, a FIFO, a device: the open never waits on one), when it holds
// more than limit bytes (refused whole, not cut), or when it cannot be read. failure, when
// given, receives which (kNone for a file read).
bool ReadRegularFile(const char* utf8Path, int limit, plugfw::HeapBuffer& bytes,
                     FileReadFailure* failure = nullptr);

// kLinkRefused: the path goes through a link another user planted in a shared folder.
// kLinkNotToFolder: through a link of /proc that leads to something other than a folder
// (such as /proc/self/fd/N of an open file). kLinkToRemovedFolder: through a link of /proc
// that leads to a folder that was removed (such as /proc/self/cwd after rmdir).
enum class FileSaveResult {
  kSaved,
  kNotRegularFile,
  kNotWritable,
  kLinkRefused,
  kLinkNotToFolder,
  kLinkToRemovedFolder,
  kFailed
};

// Whether the result is a refusal because of a link of the path.
bool IsLinkRefusal(FileSaveResult result);
// Why a save (or the making of a folder) was refused because of a link, in words that
// follow "it goes through ", for a message that then names the link; "" for other results.
const char* LinkRefusalReason(FileSaveResult result);

// What stopped a save or the making of a folder, for its message. result: as returned
// (kSaved for a folder made). link: for a link refusal, the link that stopped it (its
// folder's path as the system names it, and its name). error: for kFailed, the system's
// error number where there is one (ENAMETOOLONG for a path the system refuses by its
// length, ENOSPC on a full volume), else 0.
// What a save that replaced a file could not give the new file of the old one's: kOwnerNotKept,
// the file is the saver's and its old owner no longer owns it; kGroupNotKept, it has the
// saver's group (the old group's access then goes to a named entry of its access list where
// the volume keeps them); kAclNotKept, the users and groups the old file's access list named
// lost what it gave them (a volume that keeps no access lists). Nothing is ever gained: what
// cannot be kept narrows the new file.
enum FileSaveLoss : unsigned { kOwnerNotKept = 1u, kGroupNotKept = 2u, kAclNotKept = 4u };

// losses: for a save that replaced a file (kSaved), the FileSaveLoss flags of what it could
// not keep, with the old owner's and group's numbers and the group the file has now (POSIX
// systems); 0 when it kept all. The access (read 4, write 2, run 1) each lost: ownerLost, the
// old owner (what neither the group's nor others' class of the new file gives them, where no
// entry of their own is kept); groupLost, the old group's members; newGroupLost, the members
// of the file's new group who had others' access; othersLost, everyone else.
struct FileSaveDetail {
  FileSaveResult result = FileSaveResult::kSaved;
  plugfw::TextBuffer link;
  int error = 0;
  unsigned losses = 0;
  unsigned long oldOwner = 0;
  unsigned long oldGroup = 0;
  unsigned long newGroup = 0;
  unsigned ownerLost = 0;
  unsigned groupLost = 0;
  unsigned newGroupLost = 0;
  unsigned othersLost = 0;
};

// Makes the bytes the whole content of the file at the path. Every symbolic link the path
// goes through, at its end or as one of its folders, is followed, and the final target is
// written (on Windows the path is taken as it is); a link in a shared folder
// (world-writable and sticky, such as /tmp) is followed only when its owner is the one who
// saves or the folder's owner, otherwise nothing is changed: kLinkRefused. A link of /proc
// is followed as the system follows it, to the object it stands for whatever its text:
// a folder is walked on in, and anything else (an open file) or a removed folder, where no
// file can be put by a rename, is refused: kLinkNotToFolder, kLinkToRemovedFolder. On
// POSIX systems the path is resolved once, component by component over open folders, and
// everything the save then does (look at the target, make, write and rename its temporary
// file) is done in the folder it reached, held open: a folder of the path renamed or
// swapped for a link meanwhile never sends the bytes elsewhere. A path of PATH_MAX bytes
// or more, or with a name longer than NAME_MAX, is refused as the system refuses it
// (kFailed, ENAMETOOLONG). A path that names a folder (it ends in "/" or "/.", itself or
// through a link's text) saves no file: a folder there is kNotRegularFile, anything else
// kFailed. The bytes go to a new temporary file beside the target, created exclusively
// under a name of its own ("." and the start of the target's name, a unique part,
// kPartialFileSuffix) and readable by its owner only until it is whole; it then takes what
// the target has at that moment, just before the rename: its owner and its group, each where
// the saver may give it (the administrator; a group the saver is in), its permissions and its
// access list (POSIX ACL; a target without one leaves the new file none, whatever the
// folder's default list would add), or, where there is no target, what the system gives a
// file it creates in the folder with 0666 (the folder's default list within read and write,
// else what the creation mask leaves); then the target's place. What cannot be kept narrows
// the new file so that it grants no one what the old one did not, whoever moves from one
// class to another: a saver who becomes the owner gets no more than the old file let them,
// the old owner and group keep theirs through named entries of the access list where these
// hold, a group not kept no more than others had, and otherwise the mode is narrowed for
// each who may land in the group's or others' class (detail says what each lost). Saves of
// one file at once never touch each other's files: each that reports kSaved had its bytes put
// in place whole, and one that fails leaves the file as it was or as another save made it, and
// no temporary file. An existing target that is not a regular file (a folder, a device, a
// FIFO) is neither replaced nor written: kNotRegularFile; one its user may not write
// (read-only) is left alone: kNotWritable. detail, when given, receives what stopped the save.
FileSaveResult SaveWholeFile(const char* utf8Path, const void* bytes, size_t size,
                             FileSaveDetail* detail = nullptr);

// A save written piece by piece, as SaveWholeFile saves (the same rules, steps and results):
// Begin resolves the path, looks at the target and makes the temporary file; the bytes go
// into it with WriteAt (read back with ReadAt) as they come; Commit puts it in place. A save
// not committed (a failed write, an early return, the object going) removes its temporary
// file and keeps the old file. Not for two threads at once.
class FileSave {
 public:
  FileSave();
  ~FileSave();
  FileSave(const FileSave&) = delete;
  FileSave& operator=(const FileSave&) = delete;

  // kSaved when the temporary file is ready for the bytes; otherwise what stopped the save
  // (detail, when given, as for SaveWholeFile).
  FileSaveResult Begin(const char* utf8Path, FileSaveDetail* detail = nullptr);
  // Writes the bytes at the offset of the temporary file. False when the save has failed (a
  // full volume); it then stays failed, and Commit removes the file and says why.
  bool WriteAt(uint64_t offset, const void* bytes, size_t size);
  // Reads back up to size bytes from the offset: the count read, -1 on failure.
  int64_t ReadAt(uint64_t offset, void* bytes, size_t size);
  // Puts the temporary file in the target's place, with what the target has now; kSaved
  // when it did. After a failed write or step: kFailed, and the temporary file removed.
  FileSaveResult Commit(FileSaveDetail* detail = nullptr);
  // Gives up the save: the temporary file removed, the old file kept.
  void Abort();
  // Whether a write has failed.
  bool Failed() const;
  bool Active() const { return mWork != nullptr; }

 private:
  struct Work;
  std::unique_ptr<Work> mWork;
};

// The steps of a save at which a hook set for tests is called, on the saving thread: the
// path resolved to the folder held, before the target is looked at; the target looked at,
// before the temporary file is made; the temporary file whole and synced, before what the
// target has then is read and given to it and it takes the target's place.
enum class SaveStep { kFolderHeld, kBeforePartialFile, kBeforeRename };
using SaveStepHook = void (*)(SaveStep step, void* context);
// Sets the hook every save calls at each step (null, as in use: none), for tests that change
// the file system at a given step of a save. Not for use while saves run.
void SetSaveStepHook(SaveStepHook hook, void* context);

// Every folder the plug-in makes (its data and settings folders, by a new instance and by
// a save alike) is the owner's only (0700) where the system has modes, as the XDG rules
// have a missing data folder made; on Windows a new folder takes its parent's access rules.
// On POSIX systems a folder is made in the folder its path was resolved to, held open, and
// the path's links follow the save's rule: a path through a link that rule refuses makes
// nothing.

// Makes the folder at the path (its last component only), the owner's only. False when
// it could not be made, or something is already there.
bool CreateFolder(const char* utf8Path);

// Makes every missing folder of the path, from the top down, each the owner's only;
// folders already there are left as they are. True when a folder is at the path in the end;
// detail, when given, receives what stopped it otherwise (a link refused among it).
bool CreateFolderPath(const char* utf8Path, FileSaveDetail* detail = nullptr);
