#include "platform/posix/path_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace path_walk {

namespace {

// Links one walk follows before it gives up, as the system does (a loop).
constexpr int kMaxLinks = 40;
// Every folder a walk makes is the owner's only, as the XDG rules have a data folder made.
constexpr mode_t kMadeFolderMode = 0700;
// A folder is entered only as a folder and never through a link; the descriptor is only a
// place to walk from (no read permission needed where the system has O_PATH).
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// The text of the path still to walk, on the heap: a link met puts its own text in front of
// what follows it.
class RestOfPath {
 public:
  RestOfPath() = default;
  ~RestOfPath() { std::free(mText); }
  RestOfPath(const RestOfPath&) = delete;
  RestOfPath& operator=(const RestOfPath&) = delete;

  // The front's bytes, then the tail (which may lie in the text held); false, the text as it
  // was, when there is no memory for it.
  bool Replace(const char* front, size_t frontLength, const char* tail) {
    const size_t tailLength = std::strlen(tail);
    char* text = static_cast<char*>(std::malloc(frontLength + tailLength + 1));
    if (!text) return false;
    std::memcpy(text, front, frontLength);
    std::memcpy(text + frontLength, tail, tailLength + 1);
    std::free(mText);
    mText = text;
    return true;
  }
  const char* Text() const { return mText; }

 private:
  char* mText = nullptr;
};

// One component of a path: its bytes and the text after it (a separator or the end).
struct Component {
  const char* start;
  size_t length;
  const char* after;
};

// The next component of the text, separators before it skipped; length 0 at the end.
Component NextComponent(const char* text) {
  while (*text == '/') ++text;
  const char* end = text;
  while (*end && *end != '/') ++end;
  return {text, static_cast<size_t>(end - text), end};
}

bool IsDot(const Component& c) { return c.length == 1 && c.start[0] == '.'; }
bool IsDotDot(const Component& c) { return c.length == 2 && c.start[0] == '.' && c.start[1] == '.'; }

// Whether nothing but separators and "." follow: the name before is the path's last.
bool OnlyDotsIn(const char* text) {
  for (Component c = NextComponent(text); c.length > 0; c = NextComponent(c.after)) {
    if (!IsDot(c)) return false;
  }
  return true;
}

bool ClimbsOut(const char* text) {
  for (Component c = NextComponent(text); c.length > 0; c = NextComponent(c.after)) {
    if (IsDotDot(c)) return true;
  }
  return false;
}

bool CopyName(const Component& c, char (&name)[NAME_MAX + 1]) {
  if (c.length > NAME_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(name, c.start, c.length);
  name[c.length] = '\0';
  return true;
}

// Holds the folder an absolute path starts from, or the working folder.
bool StartAt(const char* path, Folder& at) {
  at.Hold(open(path[0] == '/' ? "/" : ".", kFolderFlags));
  return at.Fd() >= 0;
}

// Holds the folder of that name in the folder held; false, errno telling why, when it is
// missing, no folder, or a link.
bool Enter(Folder& at, const char* name) {
  const int fd = openat(at.Fd(), name, kFolderFlags);
  if (fd < 0) return false;
  at.Hold(fd);
  return true;
}

bool MakeAndEnter(Folder& at, const char* name) {
  if (mkdirat(at.Fd(), name, kMadeFolderMode) != 0 && errno != EEXIST) return false;
  return Enter(at, name);
}

bool MayFollowLink(const Folder& folder, const struct stat& link) {
  if (link.st_uid == geteuid()) return true;
  struct stat info;
  if (fstat(folder.Fd(), &info) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((info.st_mode & kShared) != kShared) return true;
  return info.st_uid == link.st_uid;
}

// Names the link for a message: the path of the folder held as the system names it (its
// name under /proc/self/fd), a separator and the link's name; the name alone where the
// folder's path cannot be had.
void NameLink(const Folder& at, const char* name, char (&link)[PATH_MAX]) {
  char descriptor[64];
  std::snprintf(descriptor, sizeof(descriptor), "/proc/self/fd/%d", at.Fd());
  ssize_t length = readlink(descriptor, link, sizeof(link) - 1);
  if (length <= 0 || link[0] != '/') length = 0;
  link[length] = '\0';
  const char* separator = length == 0 || link[length - 1] == '/' ? "" : "/";
  const size_t room = sizeof(link) - static_cast<size_t>(length);
  const int written = std::snprintf(link + length, room, "%s%s", separator, name);
  if (written < 0 || static_cast<size_t>(written) >= room) std::snprintf(link, sizeof(link), "%s", name);
}

// Whether the folder held is one of a proc file system, whose links stand for what a
// process holds rather than for their text.
bool IsProcFolder(const Folder& at) {
#ifdef __linux__
  struct statfs info;
  return fstatfs(at.Fd(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
#else
  (void)at;
  return false;
#endif
}

// Opens the link of /proc in the folder held as the system follows it, to the object it
// stands for, and holds that object when it is a folder still in place; the path goes on
// inside it.
Result EnterProcLink(Folder& at, const char* name, const char* after, RestOfPath& rest) {
#ifdef O_PATH
  constexpr int kObjectFlags = O_PATH | O_CLOEXEC;
#else
  constexpr int kObjectFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#endif
  Folder object;
  object.Hold(openat(at.Fd(), name, kObjectFlags));
  if (object.Fd() < 0) return Result::kFailed;
  struct stat info;
  if (fstat(object.Fd(), &info) != 0) return Result::kFailed;
  if (!S_ISDIR(info.st_mode)) return Result::kLinkNotToFolder;
  if (info.st_nlink == 0) return Result::kLinkToRemovedFolder;
  if (!rest.Replace("", 0, after)) return Result::kFailed;
  at.Hold(dup(object.Fd()));
  return at.Fd() >= 0 ? Result::kDone : Result::kFailed;
}

// Follows the link in the folder held: a link of /proc to the object it stands for, any
// other by putting its text in front of what follows it (an absolute text starts again
// from "/").
Result FollowLink(Folder& at, const char* name, const struct stat& link, const char* after,
                  RestOfPath& rest) {
  if (!MayFollowLink(at, link)) return Result::kRefused;
  if (IsProcFolder(at)) return EnterProcLink(at, name, after, rest);
  char text[PATH_MAX];
  const ssize_t length = readlinkat(at.Fd(), name, text, sizeof(text));
  if (length <= 0) return Result::kFailed;
  if (length >= static_cast<ssize_t>(sizeof(text))) {
    errno = ENAMETOOLONG;
    return Result::kFailed;
  }
  if (!rest.Replace(text, static_cast<size_t>(length), after)) return Result::kFailed;
  if (text[0] == '/' && !StartAt("/", at)) return Result::kFailed;
  return Result::kDone;
}

bool StoppedByLink(Result result) {
  return result == Result::kRefused || result == Result::kLinkNotToFolder ||
         result == Result::kLinkToRemovedFolder;
}

}  // namespace

void Folder::Hold(int fd) {
  if (mFd >= 0) close(mFd);
  mFd = fd;
}

Result WalkToEnd(const char* path, bool makeFolders, End& end) {
  end.name[0] = '\0';
  end.namesFolder = false;
  end.link[0] = '\0';
  RestOfPath rest;
  if (!path || !*path) {
    errno = ENOENT;
    return Result::kFailed;
  }
  // The system refuses a path that long whole, before it looks at any of it.
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return Result::kFailed;
  }
  if (!rest.Replace(path, length, "")) return Result::kFailed;
  Folder& at = end.folder;
  if (!StartAt(path, at)) return Result::kFailed;
  int links = 0;
  const char* text = rest.Text();
  for (;;) {
    const Component component = NextComponent(text);
    if (component.length == 0) {
      end.namesFolder = true;
      return Result::kDone;
    }
    text = component.after;
    if (IsDot(component)) continue;
    if (IsDotDot(component)) {
      if (!Enter(at, "..")) return Result::kFailed;
      continue;
    }
    char name[NAME_MAX + 1];
    if (!CopyName(component, name)) return Result::kFailed;
    const bool last = OnlyDotsIn(component.after);
    int enterError = 0;
    if (!last) {
      if (Enter(at, name)) continue;
      enterError = errno;
    }
    struct stat link;
    if (fstatat(at.Fd(), name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
      if (++links > kMaxLinks) {
        errno = ELOOP;
        return Result::kFailed;
      }
      const Result followed = FollowLink(at, name, link, component.after, rest);
      if (StoppedByLink(followed)) NameLink(at, name, end.link);
      if (followed != Result::kDone) return followed;
      text = rest.Text();
      continue;
    }
    if (last) {
      std::memcpy(end.name, name, sizeof(name));
      end.namesFolder = *component.after != '\0';
      return Result::kDone;
    }
    // Below a missing folder there is nothing yet: no link, and nothing to climb back to.
    const bool make = makeFolders && enterError == ENOENT && !ClimbsOut(component.after);
    if (!make || !MakeAndEnter(at, name)) return Result::kFailed;
  }
}

bool MakeFolder(const End& end) {
  if (end.name[0] == '\0') {
    errno = EEXIST;
    return false;
  }
  return mkdirat(end.folder.Fd(), end.name, kMadeFolderMode) == 0;
}

Result MakeFolderPath(const char* path, End& end) {
  const Result walked = WalkToEnd(path, true, end);
  if (walked != Result::kDone) return walked;
  if (end.name[0] == '\0') return Result::kDone;
  if (!MakeFolder(end) && errno != EEXIST) return Result::kFailed;
  struct stat info;
  if (fstatat(end.folder.Fd(), end.name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Result::kFailed;
  if (S_ISDIR(info.st_mode)) return Result::kDone;
  errno = ENOTDIR;
  return Result::kFailed;
}

}  // namespace path_walk
