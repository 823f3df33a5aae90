// Paths resolved once, over open folders (POSIX systems). A path is walked component by
// component from "/" or the working folder, each folder held open and entered without
// following a link, every symbolic link met followed as the system follows it ("." and ".."
// included, ".." going to the parent of the folder reached), and a link only under the rule
// for shared folders below. What is then done at the end of the path (a file looked at,
// created or renamed, a folder made) is done relative to the folder held: it happens in the
// folder that was checked, whatever is renamed or swapped for a link meanwhile.
//
// The rule for shared folders: in a world-writable sticky folder (such as /tmp) a link is
// followed only when its owner is the one who walks or the folder's owner, whatever the
// system's own setting, so that a link another user planted never leads a walk to the
// walker's own files.
//
// The links of /proc (a process's root and working folder, its open descriptors) are no
// paths: the system follows each to the object the process holds, whatever its text says
// (a folder in another mount namespace, a removed folder or file). On Linux a link in a
// folder of a proc file system is therefore opened as the system opens it, and the walk
// goes on inside the folder it leads to, never from its text; one that leads to no folder,
// or to a folder that was removed, stops the walk, as nothing could be made or renamed
// there.
#pragma once

#include <limits.h>

namespace path_walk {

// A folder held open; closed when the object goes.
class Folder {
 public:
  Folder() = default;
  ~Folder() { Hold(-1); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Holds the descriptor (-1: none), closing the one held before.
  void Hold(int fd);
  int Fd() const { return mFd; }

 private:
  int mFd = -1;
};

// kRefused: a link the rule for shared folders does not follow. kLinkNotToFolder: a link of
// /proc that leads to something other than a folder (a file a process holds open).
// kLinkToRemovedFolder: a link of /proc that leads to a folder that was removed.
enum class Result { kDone, kRefused, kLinkNotToFolder, kLinkToRemovedFolder, kFailed };

// Where a path ends: the folder that holds its last component, and that component's name
// there, which names no link (a link at the end is followed); an empty name when the path
// names the folder itself ("/", or a path that ends in "." or ".."). namesFolder: the path
// takes what it names as a folder, as the system does where a separator follows the last
// name ("dir/", "dir/.") or the name is empty.
// link: the link that stopped the walk (kRefused, kLinkNotToFolder, kLinkToRemovedFolder),
// its folder as the system names it and its name; empty after any other result.
struct End {
  Folder folder;
  char name[NAME_MAX + 1] = {};
  bool namesFolder = false;
  char link[PATH_MAX] = {};
};

// Walks the path to its end. kRefused: a link met is one the rule does not follow; the two
// link results above: a link of /proc that leads nowhere a file could be saved. kFailed,
// errno telling why: an empty path, a path of PATH_MAX bytes or more or a component
// longer than NAME_MAX (ENAMETOOLONG, as the system refuses them), a folder of the path
// missing or not a folder, a link that cannot be read, more than 40 links (ELOOP, a loop,
// as for the system). With makeFolders each missing folder
// above the last component is made in the folder held, the owner's only (0700); as every
// link of the path is met before the first missing folder, a path the rule refuses makes
// nothing, and neither does one that climbs ("..") out of a folder still to be made.
Result WalkToEnd(const char* path, bool makeFolders, End& end);

// Makes the folder the end names in the folder held, the owner's only (0700); false when
// it names no new name or the folder cannot be made (something is there: errno EEXIST).
bool MakeFolder(const End& end);

// Makes every missing folder of the path, the last included, from the top down, each the
// owner's only, through no link the rule refuses; folders already there are left as they
// are. kDone when a folder is at the path in the end; otherwise what stopped it, the link
// in end.link where a link did.
Result MakeFolderPath(const char* path, End& end);

}  // namespace path_walk
