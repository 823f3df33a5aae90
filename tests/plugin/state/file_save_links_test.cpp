// Saves through the links of /proc, which the system follows to what a process holds
// whatever their text says; the owner a replaced file keeps; and paths the system refuses by
// their length.
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/state/PluginFileAccess.h"
#include "save_test_support.h"
#include "state_test_support.h"

namespace state_test {
namespace {

namespace fs = std::filesystem;

// Every name in the folder.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  return names;
}

// For the scope, the working folder may be changed; it is the one it was again afterwards.
class KeptWorkingFolder {
 public:
  KeptWorkingFolder() : mFd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~KeptWorkingFolder() {
    if (mFd >= 0 && fchdir(mFd) != 0) ADD_FAILURE() << "the working folder was not restored";
    if (mFd >= 0) close(mFd);
  }
  KeptWorkingFolder(const KeptWorkingFolder&) = delete;
  KeptWorkingFolder& operator=(const KeptWorkingFolder&) = delete;

 private:
  int mFd;
};

// A descriptor closed at the end of the scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : mFd(fd) {}
  ~Descriptor() {
    if (mFd >= 0) close(mFd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Hold(int fd) {
    if (mFd >= 0) close(mFd);
    mFd = fd;
  }
  int Fd() const { return mFd; }

 private:
  int mFd;
};

class FileSaveLinks : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return mHome.Path() + kSep + name; }

  TempDataHome mHome;
};

// "/proc/PID/" for this process, as the system names the folder of the links it holds.
std::string OwnProcFolder() { return "/proc/" + std::to_string(getpid()) + "/"; }

// A link of /proc is followed to the object the process holds, never by its text: a removed
// working folder (its text now names another user's folder "w (deleted)"), a file held open
// on a descriptor, whether removed or in place, and a removed folder held open (another
// folder named by its text) are refused, naming the link and changing nothing; a folder held
// open and the process's root are walked on in, and a link another user planted in a shared
// folder reached through one is refused as anywhere else.
TEST_F(FileSaveLinks, ALinkOfProcIsFollowedToWhatTheProcessHolds) {
  if (!fs::is_directory("/proc/self/fd")) GTEST_SKIP() << "no proc file system at /proc";
  const bool root = geteuid() == 0;
  const std::string shared = PathOf("shared");
  const std::string own = PathOf("own");
  struct Row {
    const char* name;
    // Makes what the row needs; returns the path saved. The descriptor holds what the
    // process keeps open.
    std::function<std::string(Descriptor& held)> make;
    FileSaveResult result;
    std::string link;  // the link named, for a refusal
    // Where the bytes must go (saved) or what must stay as it is (refused).
    std::string file;
    std::string fileAfter;
  };
  const std::string deleted = shared + kSep + "w (deleted)";
  const std::vector<Row> rows = {
      {"the working folder removed, another user's folder named by its text",
       [&](Descriptor&) {
         EXPECT_EQ(chdir((shared + kSep + "w").c_str()), 0);
         EXPECT_EQ(rmdir((shared + kSep + "w").c_str()), 0);
         EXPECT_TRUE(fs::create_directory(deleted));
         if (root) {
           EXPECT_EQ(chown(deleted.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
         }
         return std::string("/proc/self/cwd/state");
       },
       FileSaveResult::kLinkToRemovedFolder, OwnProcFolder() + "cwd", deleted + kSep + "state", ""},
      {"a removed file held open",
       [&](Descriptor& held) {
         EXPECT_TRUE(WriteFile(own + kSep + "f", "old"));
         held.Hold(open((own + kSep + "f").c_str(), O_RDWR | O_CLOEXEC));
         EXPECT_EQ(unlink((own + kSep + "f").c_str()), 0);
         return "/proc/self/fd/" + std::to_string(held.Fd());
       },
       FileSaveResult::kLinkNotToFolder, OwnProcFolder() + "fd/", own + kSep + "f (deleted)", ""},
      {"a file held open, in place",
       [&](Descriptor& held) {
         EXPECT_TRUE(WriteFile(own + kSep + "f", "old"));
         held.Hold(open((own + kSep + "f").c_str(), O_RDONLY | O_CLOEXEC));
         return "/proc/self/fd/" + std::to_string(held.Fd());
       },
       FileSaveResult::kLinkNotToFolder, OwnProcFolder() + "fd/", own + kSep + "f", "old"},
      {"a removed folder held open, another folder named by its text",
       [&](Descriptor& held) {
         EXPECT_TRUE(fs::create_directory(own + kSep + "gone"));
         held.Hold(open((own + kSep + "gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
         EXPECT_EQ(rmdir((own + kSep + "gone").c_str()), 0);
         EXPECT_TRUE(fs::create_directory(own + kSep + "gone (deleted)"));
         return "/proc/self/fd/" + std::to_string(held.Fd()) + "/state";
       },
       FileSaveResult::kLinkToRemovedFolder, OwnProcFolder() + "fd/", own + kSep + "gone (deleted)" + kSep + "state",
       ""},
      {"a folder held open, renamed since",
       [&](Descriptor& held) {
         EXPECT_TRUE(fs::create_directory(own + kSep + "before"));
         held.Hold(open((own + kSep + "before").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
         fs::rename(own + kSep + "before", own + kSep + "after");
         return "/proc/self/fd/" + std::to_string(held.Fd()) + "/state";
       },
       FileSaveResult::kSaved, "", own + kSep + "after" + kSep + "state", "new"},
      {"the process's root", [&](Descriptor&) { return "/proc/self/root" + own + kSep + "state"; },
       FileSaveResult::kSaved, "", own + kSep + "state", "new"},
      {"a shared folder held open, through another user's link in it",
       [&](Descriptor& held) {
         fs::create_symlink(own, shared + kSep + "planted");
         if (root) {
           EXPECT_EQ(lchown((shared + kSep + "planted").c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
         }
         EXPECT_TRUE(WriteFile(own + kSep + "state", "precious"));
         held.Hold(open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
         return "/proc/self/fd/" + std::to_string(held.Fd()) + "/planted/state";
       },
       root ? FileSaveResult::kLinkRefused : FileSaveResult::kSaved, root ? shared + kSep + "planted" : "",
       own + kSep + "state", root ? "precious" : "new"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(shared);
    fs::remove_all(own);
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(fs::create_directory(shared + kSep + "w"));
    ASSERT_TRUE(fs::create_directory(own));
    FileSaveDetail detail;
    FileSaveResult result = FileSaveResult::kFailed;
    {
      const KeptWorkingFolder kept;
      Descriptor held;
      const std::string saved = row.make(held);
      result = SaveWholeFile(saved.c_str(), "new", 3, &detail);
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(detail.result, row.result);
    if (row.result == FileSaveResult::kSaved) {
      EXPECT_EQ(ReadFile(row.file), "new");
      EXPECT_STREQ(detail.link.Get(), "");
    } else {
      EXPECT_NE(std::string(detail.link.Get()).find(row.link), std::string::npos) << detail.link.Get();
      EXPECT_STRNE(LinkRefusalReason(row.result), "");
      EXPECT_EQ(Exists(row.file), !row.fileAfter.empty());
      if (!row.fileAfter.empty()) {
        EXPECT_EQ(ReadFile(row.file), row.fileAfter);
      }
    }
    if (fs::is_directory(deleted)) {
      EXPECT_TRUE(NamesIn(deleted).empty()) << "bytes went by the link's text";
    }
    for (const std::string& folder : {shared, own}) EXPECT_TRUE(PartialFilesIn(folder).empty()) << folder;
  }
}

// In a mount namespace of its own (as a container has), another process sees a folder of
// its own over a folder of this one: a save through its /proc/PID/root goes where the system
// goes, into the other process's folder, and this process's file of that name stays.
TEST_F(FileSaveLinks, ASaveThroughAnotherProcesssRootGoesWhereThatProcessSees) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own can only be made by the administrator";
  const std::string covered = PathOf("covered");
  ASSERT_TRUE(fs::create_directory(covered));
  ASSERT_TRUE(WriteFile(covered + kSep + "state", "this process's"));
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    const bool own = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                     mount("tmpfs", covered.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    const char answer = own ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char byte = 0;
    while (read(done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char answer = 'n';
  const bool told = read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  FileSaveResult result = FileSaveResult::kFailed;
  std::string seenThere;
  const std::string there = "/proc/" + std::to_string(child) + "/root" + covered + kSep + "state";
  if (told && answer == 'y') {
    result = SaveWholeFile(there.c_str(), "new", 3);
    seenThere = ReadFile(there);
  }
  close(done[1]);
  EXPECT_EQ(ExitCodeOf(child), 0);
  if (!told || answer != 'y') GTEST_SKIP() << "this system lets no process have a mount namespace of its own";
  EXPECT_EQ(result, FileSaveResult::kSaved);
  EXPECT_EQ(seenThere, "new") << "the other process's folder has not the bytes";
  EXPECT_EQ(ReadFile(covered + kSep + "state"), "this process's");
  EXPECT_EQ(NamesIn(covered), std::vector<std::string>{"state"});
}

// A save that replaces a file keeps its owner and group where the saver may give them: the
// administrator whoever owns the file, and a user who owns the file and is in its group. A
// user who owns a file of a group they are not in saves all the same, the file then theirs
// with their own group, and none of the old group's bits (FileSaveAccess has more).
TEST_F(FileSaveLinks, AReplacedFileKeepsItsOwnerAndGroupWhereTheSaverMayGiveThem) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users and groups can only be made by the administrator";
  const std::string file = PathOf("state");
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    bool asOwner;  // the save runs as the file's owner (an ordinary user), else as root
    uid_t ownerAfter;
    gid_t groupAfter;
    unsigned modeAfter;
  } rows[] = {
      {"another user's file, saved by the administrator", kOrdinaryUser, kOrdinaryGroup, false, kOrdinaryUser,
       kOrdinaryGroup, 0640},
      {"the administrator's file of another group", 0, kOrdinaryGroup, false, 0, kOrdinaryGroup, 0640},
      {"another user's file of the administrator's group", kOrdinaryUser, 0, false, kOrdinaryUser, 0, 0640},
      {"the administrator's own file", 0, 0, false, 0, 0, 0640},
      {"a user's own file of their group, saved by them", kOrdinaryUser, kOrdinaryGroup, true, kOrdinaryUser,
       kOrdinaryGroup, 0640},
      // Their group gets no more than others had: the old group's read is not handed on to
      // it, but kept by an entry of the old group's own where the volume keeps access lists.
      {"a user's own file of a group they are not in, saved by them", kOrdinaryUser, 0, true, kOrdinaryUser,
       kOrdinaryGroup, 0640},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(file);
    ASSERT_TRUE(WriteFile(file, "old"));
    ASSERT_EQ(chown(file.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (row.asOwner) {
      const AsOrdinaryUser user(mHome.Path());
      ASSERT_TRUE(user.Possible());
      EXPECT_EQ(user.Run([&] { return SaveWholeFile(file.c_str(), "new", 3) == FileSaveResult::kSaved ? 0 : 1; }), 0);
    } else {
      EXPECT_EQ(SaveWholeFile(file.c_str(), "new", 3), FileSaveResult::kSaved);
    }
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(info.st_uid, row.ownerAfter);
    EXPECT_EQ(info.st_gid, row.groupAfter);
    const bool listed = getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
    EXPECT_EQ(info.st_mode & 07777, listed || row.groupAfter == row.group ? row.modeAfter : 0600u);
    EXPECT_TRUE(PartialFilesIn(mHome.Path()).empty());
  }
}

// A path of PATH_MAX bytes or more, or with a name longer than NAME_MAX, is refused as the
// system refuses it (its message: "File name too long"), and nothing is made; one a byte
// shorter saves, and the system opens it by that name.
TEST_F(FileSaveLinks, APathTheSystemRefusesByItsLengthIsRefused) {
  // Folders of 200-byte names down to a path that leaves room for the last name.
  const auto folderPath = [&](size_t total) {
    std::string path = mHome.Path();
    while (path.size() + 1 + 200 + 1 + 20 < total) {
      path += kSep + std::string(200, 'd');
      fs::create_directory(path);
    }
    return path;
  };
  const struct {
    size_t length;  // bytes of the path, without its NUL
    bool saved;
  } rows[] = {{PATH_MAX - 2, true}, {PATH_MAX - 1, true}, {PATH_MAX, false}, {PATH_MAX + 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    const std::string folder = folderPath(row.length);
    const std::string name(row.length - folder.size() - 1, 'f');
    const std::string path = folder + kSep + name;
    ASSERT_EQ(path.size(), row.length);
    FileSaveDetail detail;
    const FileSaveResult result = SaveWholeFile(path.c_str(), "new", 3, &detail);
    EXPECT_EQ(result, row.saved ? FileSaveResult::kSaved : FileSaveResult::kFailed);
    if (row.saved) {
      EXPECT_EQ(ReadFile(path), "new") << "the system does not open what was saved";
      fs::remove(path);
    } else {
      EXPECT_EQ(detail.error, ENAMETOOLONG);
      EXPECT_STREQ(std::strerror(detail.error), "File name too long");
    }
    const std::vector<std::string> names = NamesIn(folder);
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << "a file was left or made";
    EXPECT_TRUE(PartialFilesIn(folder).empty());
  }
  const std::string longName = PathOf(std::string(NAME_MAX + 1, 'n'));
  FileSaveDetail detail;
  EXPECT_EQ(SaveWholeFile(longName.c_str(), "new", 3, &detail), FileSaveResult::kFailed);
  EXPECT_EQ(detail.error, ENAMETOOLONG);
  EXPECT_EQ(CreateFolderPath((PathOf(std::string(NAME_MAX + 1, 'n')) + kSep + "x").c_str(), &detail), false);
  EXPECT_EQ(detail.error, ENAMETOOLONG);
}

}  // namespace
}  // namespace state_test
#endif
