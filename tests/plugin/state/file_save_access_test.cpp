// Who may read or write a file after a save replaces it: the new file has what the old one
// has at the moment it is replaced (owner, group, mode and access list), each where the
// saver may give it, and where something cannot be kept it grants no one what the old file
// did not. Real access lists on the test folder's file system, set and read with setfacl and
// getfacl; saves as the administrator and as other users and groups.
#include <gtest/gtest.h>

#ifdef __linux__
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

// Exit codes of the child that saves: the losses told (0 to 7), or this plus the result.
constexpr int kNotSaved = 50;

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
// after, and the losses the save tells.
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
    unsigned losses;
  };
  const auto chmodTo = [&](unsigned mode) { return [&path, mode] { chmod(path.c_str(), mode); }; };
  const std::vector<Row> rows = {
      {"a named user's entry is kept (saved by the administrator)", 0, 3000, 0640, "u:2003:rw", nullptr, 0, {},
       SaveStep::kFolderHeld, nullptr, false, 0, 3000, 0660, "user::rw-,user:2003:rw-,group::r--,mask::rw-,other::---",
       0},
      {"a named user's entry is kept (saved by the owner, in the group)", 2001, 3000, 0640, "u:2003:rw", nullptr,
       2001, {3000}, SaveStep::kFolderHeld, nullptr, false, 2001, 3000, 0660,
       "user::rw-,user:2003:rw-,group::r--,mask::rw-,other::---", 0},
      {"the folder's default list gives no one back what the file did not grant", 2001, 3000, 0640, nullptr,
       "u:2003:rw", 2001, {3000}, SaveStep::kFolderHeld, nullptr, false, 2001, 3000, 0640,
       "user::rw-,group::r--,other::---", 0},
      {"the group is kept where the owner cannot be", 2001, 3000, 0660, nullptr, nullptr, 2002, {4000, 3000},
       SaveStep::kFolderHeld, nullptr, false, 2002, 3000, 0660, "user::rw-,group::rw-,other::---", kOwnerNotKept},
      {"the group's bits are cleared where the group cannot be kept", 2002, 5000, 0640, nullptr, nullptr, 2002,
       {4000}, SaveStep::kFolderHeld, nullptr, false, 2002, 4000, 0600, "user::rw-,group::---,other::---",
       kGroupNotKept},
      {"a named entry is kept and the group narrowed where it cannot be kept", 2002, 5000, 0640, "u:2003:r", nullptr,
       2002, {4000}, SaveStep::kFolderHeld, nullptr, false, 2002, 4000, 0640,
       "user::rw-,user:2003:r--,group::---,mask::r--,other::---", kGroupNotKept},
      {"a mode the owner changed while the save wrote is kept", 2001, 3000, 0644, nullptr, nullptr, 0, {},
       SaveStep::kBeforePartialFile, chmodTo(0600), false, 2001, 3000, 0600, "user::rw-,group::---,other::---", 0},
      {"an owner and group changed just before the rename are kept", 2001, 3000, 0640, nullptr, nullptr, 0, {},
       SaveStep::kBeforeRename, [&path] {
         if (chown(path.c_str(), 2004, 3001) != 0) std::perror("chown");
       }, false, 2004, 3001, 0640,
       "user::rw-,group::r--,other::---", 0},
      {"without access lists the group keeps only what the list let the group itself", 0, 3000, 0640, "u:2003:rw",
       nullptr, 0, {}, SaveStep::kFolderHeld, nullptr, true, 0, 3000, 0640, "user::rw-,group::r--,other::---",
       kAclNotKept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(path);
    RunShell("setfacl -k " + Quoted(mFolder));
    ASSERT_TRUE(WriteFile(path, "old"));
    ASSERT_EQ(chown(path.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
    std::string output;
    if (row.list) ASSERT_TRUE(RunShell("setfacl -m " + std::string(row.list) + " " + Quoted(path), &output)) << output;
    if (row.folderDefault) {
      ASSERT_TRUE(RunShell("setfacl -d -m " + std::string(row.folderDefault) + " " + Quoted(mFolder), &output)) << output;
    }
    Change change{row.step, row.change};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (row.noAccessLists && !syscall_filters::RefuseAccessLists()) _exit(100);
      if (row.saver != 0 && (setgroups(row.groups.size(), row.groups.data()) != 0 || setgid(row.groups[0]) != 0 ||
                             setuid(row.saver) != 0)) {
        _exit(101);
      }
      SetSaveStepHook(&ApplyChange, &change);
      FileSaveDetail detail;
      const FileSaveResult result = SaveWholeFile(path.c_str(), "new", 3, &detail);
      _exit(result == FileSaveResult::kSaved ? static_cast<int>(detail.losses) : kNotSaved + static_cast<int>(result));
    }
    EXPECT_EQ(ExitCodeOf(child), static_cast<int>(row.losses));
    EXPECT_EQ(ReadFile(path), "new");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, row.ownerAfter);
    EXPECT_EQ(info.st_gid, row.groupAfter);
    EXPECT_EQ(info.st_mode & 07777, row.modeAfter) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(AccessListOf(path), row.listAfter);
    EXPECT_TRUE(PartialFilesIn(mFolder).empty());
  }
  RunShell("setfacl -k " + Quoted(mFolder));
}

}  // namespace
}  // namespace state_test
#endif
