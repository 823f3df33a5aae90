// Who may read or write a file after a save replaces it: the new file has what the old one
// has at the moment it is replaced (owner, group, mode and access list), each where the
// saver may give it, and where something cannot be kept it grants no one what the old file
// did not. Real access lists on the test folder's file system, set and read with setfacl and
// getfacl; saves as the administrator and as other users and groups.
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/state/PluginFileAccess.h"
#include "save_test_support.h"
#include "state_test_support.h"
#include "syscall_filters.h"

namespace state_test {
namespace {

namespace fs = std::filesystem;

// The output of a command line, and whether it ran and exited with 0.
bool RunShell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (output) *output = text;
  return pclose(pipe) == 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The file's access list as getfacl gives it (numbers, no effective rights), one entry after
// another separated by ','; the three entries of its mode where it has none.
std::string AccessListOf(const std::string& path) {
  std::string text;
  if (!RunShell("getfacl -pcnE " + Quoted(path), &text)) return "getfacl failed: " + text;
  std::string list;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) list += (list.empty() ? "" : ",") + line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}

// What the test's process did in the hook: a change the file's owner makes at a step of the
// save.
struct Change {
  SaveStep step = SaveStep::kFolderHeld;
  std::function<void()> apply;
};

void ApplyChange(SaveStep step, void* context) {
  const Change& change = *static_cast<const Change*>(context);
  if (step == change.step && change.apply) change.apply();
}

// The exit code of the child that saves where it did not: this plus the result.
constexpr int kNotSaved = 50;

// Someone who may read or write the file: a user and the groups they are in (the first their
// own).
struct Someone {
  uid_t user;
  std::vector<gid_t> groups;
};

// The users and groups of the rows below, each alone and in the groups a row may move them
// between, with a stranger in none of them.
const std::vector<Someone>& Everyone() {
  static const std::vector<Someone> everyone = {
      {2001, {2001}}, {2001, {3000}}, {2001, {4000}}, {2002, {2002}}, {2002, {3000}}, {2002, {4000}},
      {2003, {2003}}, {2003, {3000}}, {2003, {4000}}, {2005, {3000}}, {2005, {4000}}, {2005, {5000}},
      {2005, {2001}}, {2005, {2002}}, {2005, {3000, 4000}}, {2005, {3000, 2001}}, {2005, {4000, 5000}},
      {2006, {2006}},
  };
  return everyone;
}

// Whether the work could take on the user and groups in a child process; its answer then.
int RunAs(const Someone& who, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgroups(who.groups.size(), who.groups.data()) != 0 || setgid(who.groups[0]) != 0 || setuid(who.user) != 0) {
      _exit(100);
    }
    _exit(work());
  }
  return ExitCodeOf(child);
}

// What each of Everyone() may do with the file (read 4, write 2, run 1), as the system decides.
std::vector<int> AccessOfEveryone(const std::string& path) {
  std::vector<int> found;
  for (const Someone& who : Everyone()) {
    found.push_back(RunAs(who, [&path] {
      return (access(path.c_str(), R_OK) == 0 ? 4 : 0) | (access(path.c_str(), W_OK) == 0 ? 2 : 0) |
             (access(path.c_str(), X_OK) == 0 ? 1 : 0);
    }));
  }
  return found;
}

// What a save told of its losses: the flags, then the access lost by the old owner, the old
// group, the file's new group and others.
struct Told {
  unsigned losses, owner, group, newGroup, others;
  bool operator==(const Told& other) const {
    return losses == other.losses && owner == other.owner && group == other.group && newGroup == other.newGroup &&
           others == other.others;
  }
};

std::ostream& operator<<(std::ostream& out, const Told& told) {
  return out << "{" << told.losses << ", " << told.owner << ", " << told.group << ", " << told.newGroup << ", "
             << told.others << "}";
}

class FileSaveAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "files of other users and groups can only be made by the administrator";
    if (!RunShell("command -v setfacl && command -v getfacl")) {
      GTEST_SKIP() << "no setfacl or getfacl (the acl package) to set and read access lists";
    }
    ASSERT_EQ(chmod(mHome.Path().c_str(), 0755), 0);
    mFolder = mHome.Path() + kSep + "shared";
    fs::create_directory(mFolder);
    ASSERT_EQ(chmod(mFolder.c_str(), 0777), 0);
    const std::string probe = mFolder + kSep + "probe";
    ASSERT_TRUE(WriteFile(probe, "x"));
    if (!RunShell("setfacl -m u:2003:r " + Quoted(probe))) GTEST_SKIP() << "the test folder's file system keeps no access lists";
    fs::remove(probe);
  }

  TempDataHome mHome;
  std::string mFolder;
};

// Each row: a file of an owner and group with a mode and maybe an access list (setfacl -m),
// in a folder maybe with a default list (setfacl -d -m), saved by the administrator (saver
// 0) or a user in the groups given (the first their own), maybe with the owner's change at a
// step of the save, maybe on a volume that keeps no access lists; then what the file has
// after, and the losses the save tells. Where no one changed the file during the save, no one
// of Everyone() may do with the new file what they could not do with the old one.
TEST_F(FileSaveAccess, AReplacedFileGrantsWhatTheOldOneDidAtTheRenameAndNoMore) {
  const std::string path = mFolder + kSep + "saved";
  struct Row {
    const char* name;
    uid_t owner;
    gid_t group;
    unsigned mode;
    const char* list;
    const char* folderDefault;
    uid_t saver;
    std::vector<gid_t> groups;
    SaveStep step;
    std::function<void()> change;
    bool noAccessLists;
    uid_t ownerAfter;
    gid_t groupAfter;
    unsigned modeAfter;
    const char* listAfter;
    Told told;
  };
  const auto chmodTo = [&](unsigned mode) { return [&path, mode] { chmod(path.c_str(), mode); }; };
  const SaveStep held = SaveStep::kFolderHeld;
  const std::vector<Row> rows = {
      {"a named user's entry is kept (saved by the administrator)", 0, 3000, 0640, "u:2003:rw", nullptr, 0, {}, held,
       nullptr, false, 0, 3000, 0660, "user::rw-,user:2003:rw-,group::r--,mask::rw-,other::---", {0, 0, 0, 0, 0}},
      {"a named user's entry is kept (saved by the owner, in the group)", 2001, 3000, 0640, "u:2003:rw", nullptr,
       2001, {3000}, held, nullptr, false, 2001, 3000, 0660,
       "user::rw-,user:2003:rw-,group::r--,mask::rw-,other::---", {0, 0, 0, 0, 0}},
      {"the folder's default list gives no one back what the file did not grant", 2001, 3000, 0640, nullptr,
       "u:2003:rw", 2001, {3000}, held, nullptr, false, 2001, 3000, 0640, "user::rw-,group::r--,other::---",
       {0, 0, 0, 0, 0}},
      {"the old owner keeps their access through an entry where the owner cannot be kept", 2001, 3000, 0660, nullptr,
       nullptr, 2002, {4000, 3000}, held, nullptr, false, 2002, 3000, 0660,
       "user::rw-,user:2001:rw-,group::rw-,mask::rw-,other::---", {kOwnerNotKept, 0, 0, 0, 0}},
      {"the old group keeps its access through an entry where the group cannot be kept", 2002, 5000, 0640, nullptr,
       nullptr, 2002, {4000}, held, nullptr, false, 2002, 4000, 0640,
       "user::rw-,group::---,group:5000:r--,mask::r--,other::---", {kGroupNotKept, 0, 0, 0, 0}},
      {"without access lists the group's bits are cleared where the group cannot be kept", 2002, 5000, 0640, nullptr,
       nullptr, 2002, {4000}, held, nullptr, true, 2002, 4000, 0600, "user::rw-,group::---,other::---",
       {kGroupNotKept, 0, 4, 0, 0}},
      {"a named entry is kept and the old group gets one where it cannot be kept", 2002, 5000, 0640, "u:2003:r",
       nullptr, 2002, {4000}, held, nullptr, false, 2002, 4000, 0640,
       "user::rw-,user:2003:r--,group::---,group:5000:r--,mask::r--,other::---", {kGroupNotKept, 0, 0, 0, 0}},
      // The group's members the file denied would read as others. An entry of their own
      // would be empty, and so the mask: the system then looks at the mode alone, and they
      // would read as others all the same. So others lose what the group did not have; the
      // saver's own group, whose members read as others before, gets no more than the old
      // group had.
      {"a user's own file whose group is denied, saved by them outside the group", 2001, 3000, 0604, nullptr, nullptr,
       2001, {2001}, held, nullptr, false, 2001, 2001, 0600, "user::rw-,group::---,other::---",
       {kGroupNotKept, 0, 0, 4, 4}},
      // Where the group had something, the mask is not empty and the entry holds.
      {"a user's own file whose group may read, saved by them outside the group", 2001, 3000, 0646, nullptr, nullptr,
       2001, {2001}, held, nullptr, false, 2001, 2001, 0646, "user::rw-,group::r--,group:3000:r--,mask::r--,other::rw-",
       {kGroupNotKept, 0, 0, 2, 0}},
      {"the same without access lists", 2001, 3000, 0604, nullptr, nullptr, 2001, {2001}, held, nullptr, true, 2001,
       2001, 0600, "user::rw-,group::---,other::---", {kGroupNotKept, 0, 0, 4, 4}},
      // The owner the file denied would read and write through the group: an entry keeps them
      // out, or, without access lists, the group and others lose what the owner did not have.
      {"another user's file that denies its owner, saved by a member of its group", 2001, 3000, 0066, nullptr,
       nullptr, 2002, {2002, 3000}, held, nullptr, false, 2002, 3000, 0066,
       "user::---,user:2001:---,group::rw-,mask::rw-,other::rw-", {kOwnerNotKept, 0, 0, 0, 0}},
      {"the same without access lists", 2001, 3000, 0066, nullptr, nullptr, 2002, {2002, 3000}, held, nullptr, true,
       2002, 3000, 0000, "user::---,group::---,other::---", {kOwnerNotKept, 0, 6, 0, 6}},
      // The old list's mask stays (widening it would widen every named user): it cuts the
      // entry the old owner gets, and the saver's group gets only what the mask lets through.
      {"an old mask narrows the entries the owner and the group get", 2001, 3000, 0606, "u:2003:r,m::r", nullptr,
       2002, {4000}, held, nullptr, false, 2002, 4000, 0646,
       "user::rw-,user:2001:rw-,user:2003:r--,group::---,group:3000:---,mask::r--,other::rw-",
       {kOwnerNotKept | kGroupNotKept, 2, 0, 6, 0}},
      {"a mode the owner changed while the save wrote is kept", 2001, 3000, 0644, nullptr, nullptr, 0, {},
       SaveStep::kBeforePartialFile, chmodTo(0600), false, 2001, 3000, 0600, "user::rw-,group::---,other::---",
       {0, 0, 0, 0, 0}},
      {"an owner and group changed just before the rename are kept", 2001, 3000, 0640, nullptr, nullptr, 0, {},
       SaveStep::kBeforeRename, [&path] {
         if (chown(path.c_str(), 2004, 3001) != 0) std::perror("chown");
       }, false, 2004, 3001, 0640, "user::rw-,group::r--,other::---", {0, 0, 0, 0, 0}},
      {"without access lists the group keeps only what the list let the group itself", 0, 3000, 0640, "u:2003:rw",
       nullptr, 0, {}, held, nullptr, true, 0, 3000, 0640, "user::rw-,group::r--,other::---",
       {kAclNotKept, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(path);
    RunShell("setfacl -k " + Quoted(mFolder));
    ASSERT_TRUE(WriteFile(path, "old"));
    ASSERT_EQ(chown(path.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
    std::string output;
    if (row.list) {
      ASSERT_TRUE(RunShell("setfacl -m " + std::string(row.list) + " " + Quoted(path), &output)) << output;
    }
    if (row.folderDefault) {
      ASSERT_TRUE(RunShell("setfacl -d -m " + std::string(row.folderDefault) + " " + Quoted(mFolder), &output)) << output;
    }
    const std::vector<int> before = row.change ? std::vector<int>() : AccessOfEveryone(path);
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    Change change{row.step, row.change};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(told[0]);
      if (row.noAccessLists && !syscall_filters::RefuseAccessLists()) _exit(100);
      if (row.saver != 0 && (setgroups(row.groups.size(), row.groups.data()) != 0 || setgid(row.groups[0]) != 0 ||
                             setuid(row.saver) != 0)) {
        _exit(101);
      }
      SetSaveStepHook(&ApplyChange, &change);
      FileSaveDetail detail;
      const FileSaveResult result = SaveWholeFile(path.c_str(), "new", 3, &detail);
      const Told losses{detail.losses, detail.ownerLost, detail.groupLost, detail.newGroupLost, detail.othersLost};
      if (write(told[1], &losses, sizeof losses) != static_cast<ssize_t>(sizeof losses)) _exit(102);
      _exit(result == FileSaveResult::kSaved ? 0 : kNotSaved + static_cast<int>(result));
    }
    close(told[1]);
    Told losses{99, 99, 99, 99, 99};
    const bool read = ::read(told[0], &losses, sizeof losses) == static_cast<ssize_t>(sizeof losses);
    close(told[0]);
    EXPECT_EQ(ExitCodeOf(child), 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(losses, row.told);
    EXPECT_EQ(ReadFile(path), "new");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, row.ownerAfter);
    EXPECT_EQ(info.st_gid, row.groupAfter);
    EXPECT_EQ(info.st_mode & 07777, row.modeAfter) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(AccessListOf(path), row.listAfter);
    EXPECT_TRUE(PartialFilesIn(mFolder).empty());
    if (before.empty()) continue;
    const std::vector<int> after = AccessOfEveryone(path);
    for (size_t i = 0; i < after.size(); ++i) {
      const Someone& who = Everyone()[i];
      // The saver is who they are, in their own groups only.
      if (row.saver != 0 && who.user == row.saver && who.groups != row.groups) continue;
      EXPECT_EQ(after[i] & ~before[i], 0) << "user " << who.user << " in group " << who.groups[0]
                                          << (who.groups.size() > 1 ? " and more" : "") << " gained: "
                                          << before[i] << " then " << after[i];
    }
  }
  RunShell("setfacl -k " + Quoted(mFolder));
}

// A new file (nothing at the path before) has what the system gives a file it creates in its
// folder with read and write for all (open with O_CREAT and 0666): with the folder's default
// list, that list with the owner's, the mask's and others' entries within read and write,
// whatever the creation mask; without one, what the creation mask leaves. Each folder is
// checked against a file the system makes beside the saved one, under the creation masks 022
// and 000, saved by the user the tests run as and, where they are the administrator, by an
// ordinary user who owns the folder.
TEST(FileSaveNewFile, ANewFileHasWhatTheSystemGivesANewFileInItsFolder) {
  if (!RunShell("command -v setfacl && command -v getfacl")) {
    GTEST_SKIP() << "no setfacl or getfacl (the acl package) to set and read access lists";
  }
  TempDataHome home;
  ASSERT_EQ(chmod(home.Path().c_str(), 0755), 0);
  const std::string folder = home.Path() + kSep + "new";
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  if (!RunShell("setfacl -d -m u::rw " + Quoted(folder))) GTEST_SKIP() << "the test folder's file system keeps no access lists";
  struct Folder {
    const char* name;
    const char* list;  // setfacl -m of the folder: "d:" entries are its default list
  };
  const Folder folders[] = {
      {"no default list", nullptr},
      {"an access list but no default list", "u:2003:rwx,g:3001:rx"},
      {"a named user with more than the group", "d:u::rw,d:g::r,d:o::---,d:u:2003:rw,d:m::rw"},
      {"a default list that gives all to all", "d:u::rwx,d:g::rwx,d:o::rwx"},
      {"a default list like a mode", "d:u::rw,d:g::r,d:o::r"},
      {"the owner's read only", "d:u::r,d:g::---,d:o::---"},
      {"a named group with running, a mask with all", "d:u::rw,d:g::rw,d:o::r,d:g:3001:rwx,d:m::rwx"},
      {"a mask and no one named", "d:u::rw,d:g::r,d:o::---,d:m::r"},
      {"a mask narrower than the named", "d:u::rw,d:g::rw,d:o::---,d:u:2003:r,d:g:3001:rw,d:m::r"},
      {"an empty mask", "d:u::rwx,d:g::---,d:o::---,d:u:2003:rwx,d:m::---"},
  };
  const bool root = geteuid() == 0;
  for (const bool ordinary : {false, true}) {
    if (ordinary && !root) continue;
    const AsOrdinaryUser saver(ordinary ? folder : std::string());
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
      for (const Folder& case_ : folders) {
        SCOPED_TRACE(std::string(case_.name) + ", creation mask " + (mask ? "022" : "000") +
                     (ordinary ? ", saved by an ordinary user" : ""));
        const std::string made = folder + kSep + "made";
        const std::string saved = folder + kSep + "saved";
        fs::remove(made);
        fs::remove(saved);
        std::string output;
        ASSERT_TRUE(RunShell("setfacl -b -k " + Quoted(folder), &output)) << output;
        if (case_.list) {
          ASSERT_TRUE(RunShell("setfacl -m " + std::string(case_.list) + " " + Quoted(folder), &output)) << output;
        }
        const std::function<int()> work = [&] {
          umask(mask);
          const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
          if (fd < 0) return 1;
          close(fd);
          return SaveWholeFile(saved.c_str(), "new", 3) == FileSaveResult::kSaved ? 0 : 2;
        };
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(ordinary ? saver.Run(work) : work());
        ASSERT_EQ(ExitCodeOf(child), 0);
        struct stat system;
        struct stat ours;
        ASSERT_EQ(stat(made.c_str(), &system), 0);
        ASSERT_EQ(stat(saved.c_str(), &ours), 0);
        EXPECT_EQ(ReadFile(saved), "new");
        EXPECT_EQ(ours.st_mode & 07777, system.st_mode & 07777)
            << std::oct << (ours.st_mode & 07777) << " where the system gives " << (system.st_mode & 07777);
        EXPECT_EQ(AccessListOf(saved), AccessListOf(made));
        EXPECT_EQ(ours.st_uid, system.st_uid);
        EXPECT_EQ(ours.st_gid, system.st_gid);
      }
    }
  }
}

}  // namespace
}  // namespace state_test
#endif
