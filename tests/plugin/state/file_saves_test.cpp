// Saves that meet other saves and other users: two processes saving one file at once, one
// of them failing, slowed or killed half-way; what others may read of a file while it is
// saved; links another user planted in a shared folder, or swapped in during a save; and
// folders made through such links.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin/state/PluginFileAccess.h"
#include "syscall_filters.h"
#include "save_test_support.h"
#include "state_test_support.h"

namespace state_test {
namespace {

namespace fs = std::filesystem;

constexpr int kSaved = 0;
constexpr int kNotSaved = 1;
constexpr int kKilled = 128 + SIGKILL;

// How a writer of a round goes.
enum class Writer {
  kHealthy,
  kFailing,  // its writes fail half-way, as on a full disk
  kKilled,   // killed at a random moment of its save
};

// Holds children at a closed door and lets them all through at once: each waits for a
// byte of a pipe, and the door gives one to each.
class StartLine {
 public:
  StartLine() { mOpen = pipe(mFds) == 0; }
  ~StartLine() {
    for (int fd : mFds) {
      if (fd >= 0) close(fd);
    }
  }
  bool Ready() const { return mOpen; }
  // In a child: waits for its byte.
  void Wait() {
    char byte = 0;
    while (read(mFds[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  void Go(int children) {
    const std::string bytes(static_cast<size_t>(children), 'g');
    if (write(mFds[1], bytes.data(), bytes.size()) != children) ADD_FAILURE() << "no start given";
  }

 private:
  int mFds[2] = {-1, -1};
  bool mOpen = false;
};

// A child process that saves its bytes once the start is given, and ends with kSaved when
// the save said so, else kNotSaved.
class SavingChild {
 public:
  SavingChild(const std::string& path, const std::string& bytes, Writer kind, StartLine& start) {
    mPid = fork();
    if (mPid != 0) return;
    start.Wait();
    if (kind == Writer::kFailing) {
      const FileSizeLimit limit(bytes.size() / 2);
      _exit(Saves(path, bytes) ? kSaved : kNotSaved);
    }
    _exit(Saves(path, bytes) ? kSaved : kNotSaved);
  }

  pid_t Pid() const { return mPid; }
  int Wait() {
    if (mCode < 0 && mPid > 0) mCode = ExitCodeOf(mPid);
    return mCode;
  }

 private:
  static bool Saves(const std::string& path, const std::string& bytes) {
    return SaveWholeFile(path.c_str(), bytes.data(), bytes.size()) == FileSaveResult::kSaved;
  }

  pid_t mPid = -1;
  int mCode = -1;
};

struct Round {
  const char* name;
  Writer first;
  Writer second;
  bool pauseFirst;  // the first is stopped at a random moment until the second has ended
};

class FileSaves : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return mHome.Path() + kSep + name; }

  TempDataHome mHome;
};

// Two processes save one file at once, round after round: both healthy, one failing as on
// a full disk, one killed half-way, one stopped in the middle of its save while the other
// saves. The file is always one save's whole bytes or the old file, never empty or cut;
// a save that says it saved put its bytes in place; one that failed never is the file; and
// only a killed save leaves a temporary file.
TEST_F(FileSaves, TwoSavesAtOnceLeaveOneWholeFileAndTellTheTruth) {
  const Round kinds[] = {
      {"both healthy", Writer::kHealthy, Writer::kHealthy, false},
      {"both healthy, the first stopped", Writer::kHealthy, Writer::kHealthy, true},
      {"the first failing", Writer::kFailing, Writer::kHealthy, false},
      {"the first failing and stopped", Writer::kFailing, Writer::kHealthy, true},
      {"the second failing, the first stopped", Writer::kHealthy, Writer::kFailing, true},
      {"the first killed", Writer::kKilled, Writer::kHealthy, false},
      {"the first killed, the second failing", Writer::kKilled, Writer::kFailing, false},
  };
  constexpr int kRounds = 140;
  constexpr size_t kBytes = 192 * 1024;
  std::mt19937 random(12345);
  const std::string path = PathOf("default.tps");
  int failures = 0;
  for (int round = 0; round < kRounds && failures < 5; ++round) {
    const Round& kind = kinds[round % (sizeof(kinds) / sizeof(kinds[0]))];
    SCOPED_TRACE(std::string(kind.name) + ", round " + std::to_string(round));
    const std::string old = "old " + std::to_string(round);
    ASSERT_TRUE(WriteFile(path, old));
    const std::string first = "first " + std::to_string(round) + std::string(kBytes, 'a');
    const std::string second = "second " + std::to_string(round) + std::string(kBytes, 'b');

    StartLine start;
    ASSERT_TRUE(start.Ready());
    SavingChild a(path, first, kind.first, start);
    SavingChild b(path, second, kind.second, start);
    ASSERT_GT(a.Pid(), 0);
    ASSERT_GT(b.Pid(), 0);
    start.Go(2);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (kind.first == Writer::kKilled) kill(a.Pid(), SIGKILL);
    if (kind.pauseFirst) {
      kill(a.Pid(), SIGSTOP);
      b.Wait();
      kill(a.Pid(), SIGCONT);
    }
    const int firstSaid = a.Wait();
    const int secondSaid = b.Wait();

    const std::string now = ReadFile(path);
    const bool isOld = now == old;
    const bool isFirst = now == first;
    const bool isSecond = now == second;
    bool right = isOld || isFirst || isSecond;
    EXPECT_TRUE(right) << "the file holds " << now.size() << " bytes that no save wrote";
    // A save that failed never is the file; one that saved leaves it no longer old.
    if (firstSaid == kNotSaved) right = right && !isFirst;
    if (secondSaid == kNotSaved) right = right && !isSecond;
    if (firstSaid == kSaved || secondSaid == kSaved) right = right && !isOld;
    EXPECT_TRUE(right) << "first said " << firstSaid << ", second said " << secondSaid << "; the file is "
                       << (isOld ? "the old one" : isFirst ? "the first's" : isSecond ? "the second's" : "cut");
    const auto expected = [](Writer writer, int said) {
      return writer == Writer::kKilled || said == (writer == Writer::kHealthy ? kSaved : kNotSaved);
    };
    EXPECT_TRUE(expected(kind.first, firstSaid)) << "the first said " << firstSaid;
    EXPECT_TRUE(expected(kind.second, secondSaid)) << "the second said " << secondSaid;

    const std::vector<std::string> left = PartialFilesIn(mHome.Path());
    const size_t killed = firstSaid == kKilled ? 1 : 0;
    EXPECT_LE(left.size(), killed) << "a save that ended left its temporary file";
    for (const std::string& file : left) fs::remove(file);
    if (::testing::Test::HasFailure()) ++failures;
  }
}

mode_t CreationMask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// While a save writes, its temporary file is readable by its owner only, whatever the
// file it replaces allows; once whole it takes that file's permissions (a new file's
// where there is none) and then its place. The save looked at half-way is stopped in
// another process at its first write, so it is seen there every time.
TEST_F(FileSaves, NoOtherUserCanReadAFileWhileItIsSaved) {
  struct Case {
    const char* name;
    bool exists;
    fs::perms perms;
  };
  const Case cases[] = {
      {"an owner-only file", true, fs::perms(0600)},
      {"a file all may read", true, fs::perms(0644)},
      {"a new file", false, fs::perms(0666 & ~CreationMask())},
  };
  const std::string bytes(64 * 1024, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("secret");
    fs::remove(path);
    if (c.exists) {
      ASSERT_TRUE(WriteFile(path, "old"));
      fs::permissions(path, c.perms);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!syscall_filters::StopAtFileWrite()) _exit(2);
      SaveWholeFile(path.c_str(), bytes.data(), bytes.size());
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the save ended with " << status;
    const std::vector<std::string> halfWay = PartialFilesIn(mHome.Path());
    EXPECT_EQ(halfWay.size(), 1u);
    for (const std::string& file : halfWay) {
      struct stat info;
      ASSERT_EQ(lstat(file.c_str(), &info), 0) << file;
      EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << (info.st_mode & 07777);
    }
    kill(child, SIGKILL);
    EXPECT_EQ(ExitCodeOf(child), 128 + SIGKILL);
    for (const std::string& file : halfWay) fs::remove(file);

    ASSERT_EQ(SaveWholeFile(path.c_str(), bytes.data(), bytes.size()), FileSaveResult::kSaved);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, c.perms);
    EXPECT_EQ(fs::file_size(path), bytes.size());
  }
}

// On a volume that keeps no permissions (each change of a mode fails, with the error FAT
// answers through the kernel or through FUSE), a new file and an existing one save all the
// same; the file is left as it was created, its owner's only.
TEST_F(FileSaves, AVolumeThatKeepsNoPermissionsDoesNotStopASave) {
  for (const int error : {EPERM, ENOSYS}) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(error == EPERM ? "EPERM" : "ENOSYS") + (existing ? ", over a file" : ", a new file"));
      const std::string path = PathOf("saved");
      fs::remove(path);
      if (existing) {
        ASSERT_TRUE(WriteFile(path, "old"));
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      }
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (!syscall_filters::RefuseModeChanges(error)) _exit(2);
        if (fchmod(STDIN_FILENO, 0600) == 0 || errno != error) _exit(3);
        _exit(SaveWholeFile(path.c_str(), "new", 3) == FileSaveResult::kSaved ? kSaved : kNotSaved);
      }
      EXPECT_EQ(ExitCodeOf(child), kSaved);
      EXPECT_EQ(ReadFile(path), "new");
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_TRUE(PartialFilesIn(mHome.Path()).empty());
    }
  }
}

// A link in a shared folder (world-writable and sticky, as /tmp) is followed only as the
// system follows one there when a file is opened: when its owner is the one who saves or
// the folder's owner. A link another user planted is refused and nothing changes, so that
// it cannot make a save replace a file of the saver's elsewhere; that holds for every link
// the path goes through: the file's own name, a folder of the path (with an absolute or a
// relative text), and a link met through the saver's own links.
TEST_F(FileSaves, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by the administrator";
  const std::string own = PathOf("own");
  ASSERT_TRUE(fs::create_directory(own));
  ASSERT_EQ(chmod(own.c_str(), 0700), 0);
  const std::string precious = own + kSep + "default.tps";
  const std::string shared = PathOf("shared");
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a shared folder", 01777, 0, kOrdinaryUser, false},
      {"the saver's own link in a shared folder", 01777, 0, 0, true},
      {"the folder owner's link in a shared folder", 01777, kOrdinaryUser, kOrdinaryUser, true},
      {"another user's link in a folder all may write, not sticky", 0777, 0, kOrdinaryUser, true},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, kOrdinaryUser, true},
  };
  struct Way {
    const char* name;
    std::string link;  // in the shared folder
    std::string text;  // the link's
    std::string saved;
  };
  const Way ways[] = {
      {"the file is the link", shared + kSep + "default.tps", precious, shared + kSep + "default.tps"},
      {"a folder of the path is the link", shared + kSep + "proj", own, shared + kSep + "proj" + kSep + "default.tps"},
      {"a folder link with a relative text", shared + kSep + "proj", "../own",
       shared + kSep + "proj" + kSep + "default.tps"},
  };
  for (const Case& c : cases) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(c.name) + ", " + way.name);
      fs::remove_all(shared);
      ASSERT_TRUE(fs::create_directory(shared));
      ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
      ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
      fs::create_symlink(way.text, way.link);
      ASSERT_EQ(lchown(way.link.c_str(), c.linkOwner, c.linkOwner), 0);
      // The planted link reached through a chain of the saver's own links counts as well.
      const std::string chain = PathOf("own link");
      fs::remove(chain);
      fs::create_symlink(way.saved, chain);
      for (const std::string& saved : {way.saved, chain}) {
        SCOPED_TRACE(saved);
        ASSERT_TRUE(WriteFile(precious, "precious"));
        ASSERT_EQ(chmod(precious.c_str(), 0600), 0);
        const FileSaveResult result = SaveWholeFile(saved.c_str(), "new", 3);
        EXPECT_EQ(result, c.followed ? FileSaveResult::kSaved : FileSaveResult::kLinkRefused);
        EXPECT_EQ(ReadFile(precious), c.followed ? "new" : "precious");
        EXPECT_EQ(fs::status(precious).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(fs::is_symlink(way.link));
        EXPECT_EQ(fs::read_symlink(way.link), way.text);
        for (const std::string& folder : {shared, own, mHome.Path()}) EXPECT_TRUE(PartialFilesIn(folder).empty());
      }
    }
  }
}

// Swaps two names of one folder at once, as a user who owns both may even in a shared
// folder (renameat2 with RENAME_EXCHANGE).
bool SwapNames(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

constexpr int StepBit(SaveStep step) { return 1 << static_cast<int>(step); }
constexpr int kEveryStep =
    StepBit(SaveStep::kFolderHeld) | StepBit(SaveStep::kBeforePartialFile) | StepBit(SaveStep::kBeforeRename);

// A save step hook that swaps two names at the chosen steps of a save.
struct NameSwapper {
  std::string a;
  std::string b;
  int steps = 0;
  int swaps = 0;
  bool failed = false;

  static void AtStep(SaveStep step, void* context) {
    NameSwapper& swapper = *static_cast<NameSwapper*>(context);
    if ((swapper.steps & StepBit(step)) == 0) return;
    if (SwapNames(swapper.a, swapper.b)) {
      ++swapper.swaps;
    } else {
      swapper.failed = true;
    }
  }
};

// Every name in the folder.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  return names;
}

// Another user swaps what a save goes through for their link to a folder of the saver's, at
// a chosen step of the save: after its path is resolved, before its temporary file is made,
// before it is renamed into place, or at each. The swap is of their folder in a shared folder
// (a folder of the path) or, in their folder, of their file (the target). Whatever the step,
// no byte, no temporary file and no mode reaches the link's target, and what a save says is
// true: one that saved put its bytes in the folder it resolved, in place of the file it
// looked at and with that file's mode; one that was refused changed nothing.
TEST_F(FileSaves, ASwapForALinkAtAnyStepOfASaveNeverSendsItsBytesElsewhere) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folders and links can only be made by the administrator";
  const std::string own = PathOf("own");
  const std::string precious = own + kSep + "state";
  const std::string shared = PathOf("shared");
  const std::string theirs = shared + kSep + "proj";
  const std::string theirLink = shared + kSep + "projlnk";
  const std::string saved = theirs + kSep + "state";
  const std::string savedLink = theirs + kSep + "statelnk";
  enum class Swapped { kFolder, kFile };
  const struct {
    const char* name;
    Swapped swapped;
    int steps;
    bool linkFirst;  // the link has the folder's name when the save starts
    FileSaveResult result;
  } cases[] = {
      {"the folder, after the path is resolved", Swapped::kFolder, StepBit(SaveStep::kFolderHeld), false,
       FileSaveResult::kSaved},
      {"the folder, before the temporary file", Swapped::kFolder, StepBit(SaveStep::kBeforePartialFile), false,
       FileSaveResult::kSaved},
      {"the folder, before the rename", Swapped::kFolder, StepBit(SaveStep::kBeforeRename), false,
       FileSaveResult::kSaved},
      {"the folder, at every step", Swapped::kFolder, kEveryStep, false, FileSaveResult::kSaved},
      {"the link first, then the folder at every step", Swapped::kFolder, kEveryStep, true,
       FileSaveResult::kLinkRefused},
      // A link that is there when the save looks at its target is no regular file.
      {"the file, after the path is resolved", Swapped::kFile, StepBit(SaveStep::kFolderHeld), false,
       FileSaveResult::kNotRegularFile},
      {"the file, before the temporary file", Swapped::kFile, StepBit(SaveStep::kBeforePartialFile), false,
       FileSaveResult::kSaved},
      {"the file, before the rename", Swapped::kFile, StepBit(SaveStep::kBeforeRename), false,
       FileSaveResult::kSaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(own);
    fs::remove_all(shared);
    ASSERT_TRUE(fs::create_directory(own));
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile(precious, "precious"));
    ASSERT_EQ(chmod(precious.c_str(), 0600), 0);
    // The shared folder, the other user's folder and file in it, and their links.
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(fs::create_directory(theirs));
    ASSERT_TRUE(WriteFile(saved, "theirs"));
    fs::create_symlink(own, theirLink);
    fs::create_symlink(precious, savedLink);
    for (const std::string& path : {theirs, saved, theirLink, savedLink}) {
      ASSERT_EQ(lchown(path.c_str(), kOrdinaryUser, kOrdinaryGroup), 0) << path;
    }
    ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
    ASSERT_EQ(chmod(saved.c_str(), 0666), 0);

    NameSwapper swapper;
    swapper.a = c.swapped == Swapped::kFolder ? theirs : saved;
    swapper.b = c.swapped == Swapped::kFolder ? theirLink : savedLink;
    swapper.steps = c.steps;
    if (c.linkFirst) {
      ASSERT_TRUE(SwapNames(swapper.a, swapper.b));
    }
    SetSaveStepHook(&NameSwapper::AtStep, &swapper);
    const FileSaveResult result = SaveWholeFile(saved.c_str(), "new", 3);
    SetSaveStepHook(nullptr, nullptr);
    EXPECT_FALSE(swapper.failed) << "a swap failed";
    EXPECT_GT(swapper.swaps + (c.linkFirst ? 1 : 0), 0) << "nothing was swapped";

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadFile(precious), "precious");
    EXPECT_EQ(fs::status(precious).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(NamesIn(own), std::vector<std::string>{"state"}) << "something was made in the link's target";
    // The other user's folder and file, under whichever name each has now.
    const std::string folderNow = fs::is_symlink(theirs) ? theirLink : theirs;
    const std::string fileNow = folderNow + kSep + (fs::is_symlink(folderNow + kSep + "state") ? "statelnk" : "state");
    EXPECT_TRUE(PartialFilesIn(folderNow).empty());
    if (result == FileSaveResult::kSaved) {
      // Put in place of the file looked at: with the folder's swap, the file now named by the
      // other one; with the file's swap, the name that was the target's.
      const std::string placed = c.swapped == Swapped::kFolder ? fileNow : folderNow + kSep + "state";
      EXPECT_EQ(ReadFile(placed), "new");
      EXPECT_EQ(fs::symlink_status(placed).permissions() & fs::perms::all, fs::perms(0666));
    } else {
      EXPECT_EQ(ReadFile(fileNow), "theirs");
    }
  }
}

// A path through a link another user planted in a shared folder makes no folder, wherever
// the link stands (the first folder below the shared one, one deeper, the last of the path),
// whatever its text, and when it is reached through the maker's own link: nothing appears in
// the link's target, and the folder asked for is not had.
TEST_F(FileSaves, NoFolderIsMadeThroughALinkAnotherUserPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by the administrator";
  const std::string target = PathOf("target");
  ASSERT_TRUE(fs::create_directory(target));
  ASSERT_EQ(chmod(target.c_str(), 0700), 0);
  const std::string shared = PathOf("shared");
  const std::string deeper = shared + kSep + "deeper";
  for (const std::string& folder : {shared, deeper}) {
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  }
  const struct {
    std::string link;
    std::string text;
  } planted[] = {
      {shared + kSep + "L", target},
      {shared + kSep + "relative", "../target"},
      {deeper + kSep + "L", target},
  };
  for (const auto& link : planted) {
    fs::create_symlink(link.text, link.link);
    ASSERT_EQ(lchown(link.link.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
  }
  fs::create_symlink(shared + kSep + "L", PathOf("mine"));
  const std::string data = std::string(1, kSep) + "share" + kSep + "OmbrelV2nogpu" + kSep + "VST3";
  const struct {
    std::string path;
    bool wholePath;  // CreateFolderPath; else CreateFolder
  } cases[] = {
      {shared + kSep + "L" + data, true},
      {shared + kSep + "relative" + data, true},
      {deeper + kSep + "L" + data, true},
      {PathOf("mine") + data, true},
      {shared + kSep + "L" + kSep + "share", false},
      {shared + kSep + "L" + kSep + "share" + kSep, false},
      {PathOf("mine") + kSep + "share", false},
      // The link as the last component: the folder it names is not the maker's to have.
      {shared + kSep + "L", true},
      {shared + kSep + "L" + kSep + ".", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(c.wholePath ? CreateFolderPath(c.path.c_str()) : CreateFolder(c.path.c_str()));
    EXPECT_TRUE(NamesIn(target).empty()) << "a folder was made through the link";
  }
}

// A save through links that are no one else's reaches the file the system would open:
// links as folders of the path, "." and ".." after a link (the parent of the folder it
// names), repeated separators, and relative texts that climb out of their folder.
TEST_F(FileSaves, ASaveFollowsEveryLinkOfItsPathAsTheSystemDoes) {
  const std::string real = PathOf("real");
  ASSERT_TRUE(fs::create_directories(real + kSep + "deep" + kSep + "er"));
  const std::string file = real + kSep + "deep" + kSep + "file";
  fs::create_symlink(real + kSep + "deep" + kSep + "er", PathOf("absolute"));
  fs::create_symlink("real/deep", PathOf("relative"));
  fs::create_symlink("../relative", real + kSep + "up");
  fs::create_symlink("file", real + kSep + "deep" + kSep + "name");
  const struct {
    const char* name;
    std::string saved;
  } cases[] = {
      {"an absolute folder link, then ..", PathOf("absolute") + kSep + ".." + kSep + "file"},
      {"a relative folder link", PathOf("relative") + kSep + "file"},
      {"a link that climbs out, to a link, then .", PathOf("real") + kSep + "up" + kSep + "." + kSep + "file"},
      {"repeated separators, and a link at the end", PathOf("relative") + kSep + kSep + "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(file, "old"));
    EXPECT_EQ(SaveWholeFile(c.saved.c_str(), c.name, std::strlen(c.name)), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(file), c.name);
    EXPECT_TRUE(fs::is_symlink(real + kSep + "deep" + kSep + "name"));
    EXPECT_TRUE(PartialFilesIn(real + kSep + "deep").empty());
  }
}

}  // namespace
}  // namespace state_test
#endif
