// Reading the data folder's files and saving a file in place of another: only a regular
// file is read, never waited on and never past its limit; a save writes through links to
// their target, leaves what is not a regular file alone and keeps the old file when it
// fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/state/PluginFileAccess.h"
#include "state_test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace state_test {
namespace {

namespace fs = std::filesystem;

// What ReadRegularFile gave: whether it read, and the bytes before the NUL it adds.
struct ReadResult {
  bool read = false;
  std::string bytes;
};

ReadResult Read(const std::string& path, int limit) {
  plugfw::HeapBuffer buffer;
  ReadResult result;
  result.read = ReadRegularFile(path.c_str(), limit, buffer);
  if (!result.read || buffer.GetSize() < 1) {
    EXPECT_EQ(buffer.GetSize(), 0);
    return result;
  }
  const char* data = static_cast<const char*>(buffer.Get());
  EXPECT_EQ(data[buffer.GetSize() - 1], '\0');
  result.bytes.assign(data, static_cast<size_t>(buffer.GetSize() - 1));
  return result;
}

FileSaveResult Save(const std::string& path, const std::string& bytes) {
  return SaveWholeFile(path.c_str(), bytes.data(), bytes.size());
}

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  std::string PathOf(const std::string& name) const { return mHome.Path() + kSep + name; }

  // No temporary file of a save is left in the folder.
  void ExpectNoPartialFile(const std::string& folder) const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(kPartialFileSuffix), std::string::npos) << name << " left in " << folder;
    }
  }

  TempDataHome mHome;
};

TEST_F(FileAccess, ARegularFileIsReadWholeUpToItsLimit) {
  struct Case {
    const char* name;
    std::string content;
    int limit;
    bool read;
  };
  const Case cases[] = {
      {"empty", "", 16, true},
      {"short", "abc", 16, true},
      {"zero bytes are kept", std::string("a\0b\0", 4), 16, true},
      {"at the limit", std::string(16, 'x'), 16, true},
      {"one byte over the limit", std::string(17, 'x'), 16, false},
      {"at a preset file's limit", std::string(kMaxPresetFileBytes, ' '), kMaxPresetFileBytes, true},
      {"over a preset file's limit", std::string(kMaxPresetFileBytes + 1, ' '), kMaxPresetFileBytes,
       false},
      {"over a settings file's limit", std::string(kMaxSettingsFileBytes + 1, ' '),
       kMaxSettingsFileBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(PathOf("file"), c.content));
    const ReadResult result = Read(PathOf("file"), c.limit);
    EXPECT_EQ(result.read, c.read);
    if (c.read) {
      EXPECT_EQ(result.bytes, c.content);
    }
  }
}

// Whatever is not a regular file reads as missing, at once: the open waits for no FIFO's
// writer and no device, and a file far over the limit is refused without being read.
TEST_F(FileAccess, AnythingButARegularFileReadsAsMissing) {
  fs::create_directory(PathOf("folder"));
  std::vector<std::string> paths = {PathOf("none"), PathOf("folder"), ""};
#ifndef _WIN32
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", PathOf("link to fifo"));
  fs::create_symlink("/dev/zero", PathOf("link to zeros"));
  fs::create_symlink("none", PathOf("dangling link"));
  fs::create_symlink("link loop", PathOf("link loop"));
  // A valid start, then 1 GiB of zero bytes, which take no room on the disk.
  ASSERT_TRUE(WriteFile(PathOf("huge"), "<a/>"));
  fs::resize_file(PathOf("huge"), uintmax_t(1) << 30);
  for (const char* name : {"fifo", "link to fifo", "link to zeros", "dangling link", "link loop", "huge"}) {
    paths.push_back(PathOf(name));
  }
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ReadResult result;
    bool returned = ReturnsInTime([&] { result = Read(path, kMaxPresetFileBytes); },
                                  [&] {
#ifndef _WIN32
                                    ReleaseFifoReader(PathOf("fifo"));
#endif
                                  });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(result.read);
  }
}

#ifndef _WIN32
TEST_F(FileAccess, LinksToARegularFileAreFollowed) {
  fs::create_directory(PathOf("elsewhere"));
  ASSERT_TRUE(WriteFile(PathOf("elsewhere") + kSep + "file", "content"));
  fs::create_symlink("elsewhere/file", PathOf("link"));
  fs::create_symlink("link", PathOf("link to link"));
  fs::create_symlink(PathOf("elsewhere") + kSep + "file", PathOf("absolute link"));
  for (const char* name : {"link", "link to link", "absolute link"}) {
    SCOPED_TRACE(name);
    const ReadResult result = Read(PathOf(name), 16);
    EXPECT_TRUE(result.read);
    EXPECT_EQ(result.bytes, "content");
  }
}

// A regular file can hold more than its size tells, as the system's own files do (they
// tell 0): it is read on up to the limit.
TEST_F(FileAccess, AFileIsReadPastTheSizeItTells) {
  const std::string status = "/proc/self/status";
  if (!Exists(status)) GTEST_SKIP() << "no " << status << " on this system";
  const ReadResult result = Read(status, kMaxSettingsFileBytes);
  EXPECT_TRUE(result.read);
  EXPECT_EQ(result.bytes.rfind("Name:", 0), 0u) << result.bytes;
  EXPECT_FALSE(Read(status, 4).read);
}
#endif

// A caller that asks is told why nothing was read: what is there decides, and a read that
// fails tells no file as read.
TEST_F(FileAccess, AReadThatFailsTellsWhy) {
  struct Case {
    std::string name;
    FileReadFailure failure;
  };
  std::vector<Case> cases = {
      {"file", FileReadFailure::kNone},
      {"none", FileReadFailure::kMissing},
      {"none" + std::string(1, kSep) + "file", FileReadFailure::kMissing},
      {"folder", FileReadFailure::kNotRegularFile},
      {"over the limit", FileReadFailure::kTooLarge},
  };
  ASSERT_TRUE(WriteFile(PathOf("file"), "content"));
  fs::create_directory(PathOf("folder"));
  ASSERT_TRUE(WriteFile(PathOf("over the limit"), std::string(17, 'x')));
#ifndef _WIN32
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", PathOf("link to zeros"));
  fs::create_symlink("file", PathOf("link to file"));
  fs::create_symlink("none", PathOf("dangling link"));
  fs::create_symlink("link loop", PathOf("link loop"));
  cases.insert(cases.end(), {{"fifo", FileReadFailure::kNotRegularFile},
                             {"link to zeros", FileReadFailure::kNotRegularFile},
                             {"link to file", FileReadFailure::kNone},
                             {"dangling link", FileReadFailure::kMissing},
                             {"link loop", FileReadFailure::kUnreadable}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugfw::HeapBuffer bytes;
    FileReadFailure failure = FileReadFailure::kUnreadable;
    bool read = false;
    const bool returned = ReturnsInTime(
        [&] { read = ReadRegularFile(PathOf(c.name).c_str(), 16, bytes, &failure); },
        [&] {
#ifndef _WIN32
          ReleaseFifoReader(PathOf("fifo"));
#endif
        });
    EXPECT_TRUE(returned);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(read, c.failure == FileReadFailure::kNone);
    EXPECT_EQ(bytes.GetSize(), read ? 8 : 0);
  }
  FileReadFailure failure = FileReadFailure::kNone;
  plugfw::HeapBuffer bytes;
  EXPECT_FALSE(ReadRegularFile("", 16, bytes, &failure));
  EXPECT_EQ(failure, FileReadFailure::kMissing);
}

TEST_F(FileAccess, ASaveReplacesTheWholeFile) {
  struct Case {
    const char* name;
    const char* old;  // null: no file before
    std::string bytes;
  };
  const Case cases[] = {
      {"a new file", nullptr, "new"},
      {"a longer file", "old content, longer than the new", "new"},
      {"no bytes", "old", ""},
      {"zero bytes", "old", std::string("\0\1\0", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(PathOf("file"));
    if (c.old) {
      ASSERT_TRUE(WriteFile(PathOf("file"), c.old));
    }
    EXPECT_EQ(Save(PathOf("file"), c.bytes), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(PathOf("file")), c.bytes);
    ExpectNoPartialFile(mHome.Path());
  }
  EXPECT_EQ(SaveWholeFile(nullptr, "x", 1), FileSaveResult::kFailed);
  EXPECT_EQ(SaveWholeFile("", "x", 1), FileSaveResult::kFailed);
  EXPECT_EQ(SaveWholeFile(PathOf("file").c_str(), nullptr, 1), FileSaveResult::kFailed);
  EXPECT_EQ(ReadFile(PathOf("file")), std::string("\0\1\0", 3));
}

TEST_F(FileAccess, AFailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(WriteFile(PathOf("kept"), "old"));
  // A folder where the temporary file goes.
  fs::create_directory(PathOf("kept") + kPartialFileSuffix);
  EXPECT_EQ(Save(PathOf("kept"), "new"), FileSaveResult::kFailed);
  EXPECT_EQ(ReadFile(PathOf("kept")), "old");
  EXPECT_TRUE(fs::is_directory(PathOf("kept") + kPartialFileSuffix));

  const std::string missing = PathOf("missing");
  EXPECT_EQ(Save(missing + kSep + "file", "new"), FileSaveResult::kFailed);
  EXPECT_FALSE(Exists(missing));
#ifndef _WIN32
  fs::create_symlink("loop b", PathOf("loop a"));
  fs::create_symlink("loop a", PathOf("loop b"));
  EXPECT_EQ(Save(PathOf("loop a"), "new"), FileSaveResult::kFailed);
  EXPECT_TRUE(fs::is_symlink(PathOf("loop a")));
#endif
}

TEST_F(FileAccess, ASaveNeverReplacesWhatIsNotARegularFile) {
  fs::create_directory(PathOf("folder"));
  std::vector<std::string> names = {"folder"};
#ifndef _WIN32
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", PathOf("link to fifo"));
  fs::create_symlink("folder", PathOf("link to folder"));
  names.insert(names.end(), {"fifo", "link to fifo", "link to folder"});
  // A reader, so that a save that opened the FIFO would not wait, and its bytes would show.
  const int reader = open(PathOf("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Save(PathOf(name), "new"), FileSaveResult::kNotRegularFile);
  }
  EXPECT_TRUE(fs::is_directory(PathOf("folder")));
  ExpectNoPartialFile(mHome.Path());
#ifndef _WIN32
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO";
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(PathOf("fifo"))));
  EXPECT_TRUE(fs::is_symlink(PathOf("link to fifo")));
  EXPECT_TRUE(fs::is_symlink(PathOf("link to folder")));
#endif
}

#ifndef _WIN32
// A file kept where another folder is synced, say, and linked from where it is saved: the
// save writes the target and keeps the links; the temporary file is beside the target.
TEST_F(FileAccess, ASaveWritesThroughLinksToTheirTarget) {
  const std::string synced = PathOf("synced");
  fs::create_directory(synced);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link path, link text
    std::string target;
    bool targetExists;
  };
  const Case cases[] = {
      {"relative link", {{PathOf("a.tps"), "synced/a.tps"}}, synced + "/a.tps", true},
      {"absolute link", {{PathOf("b.tps"), synced + "/b.tps"}}, synced + "/b.tps", true},
      {"chain of links",
       {{PathOf("c.tps"), "c.mid"}, {PathOf("c.mid"), "synced/c.tps"}},
       synced + "/c.tps",
       true},
      {"link back up", {{synced + "/d.tps", "../d.real"}}, PathOf("d.real"), true},
      {"dangling link", {{PathOf("e.tps"), "synced/e.tps"}}, synced + "/e.tps", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.targetExists) {
      ASSERT_TRUE(WriteFile(c.target, "old"));
    }
    for (const auto& link : c.links) fs::create_symlink(link.second, link.first);
    const std::string saved = c.links.front().first;
    EXPECT_EQ(Save(saved, "new"), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(c.target), "new");
    for (const auto& link : c.links) {
      EXPECT_TRUE(fs::is_symlink(link.first)) << link.first;
    }
    ExpectNoPartialFile(mHome.Path());
    ExpectNoPartialFile(synced);
  }
}

TEST_F(FileAccess, AReplacedFileKeepsItsPermissions) {
  for (const fs::perms perms : {fs::perms(0600), fs::perms(0640), fs::perms(0444)}) {
    SCOPED_TRACE(static_cast<int>(perms));
    fs::remove(PathOf("file"));
    ASSERT_TRUE(WriteFile(PathOf("file"), "old"));
    fs::permissions(PathOf("file"), perms);
    EXPECT_EQ(Save(PathOf("file"), "new"), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(PathOf("file")), "new");
    EXPECT_EQ(fs::status(PathOf("file")).permissions() & fs::perms::all, perms);
  }
}
#endif

// Every missing folder of a path is made, from the top down, the owner's only where the
// system has modes; folders already there keep theirs, and a file in the way is no folder.
TEST_F(FileAccess, MissingFoldersOfAPathAreMadeTheOwnersOnly) {
  const std::string kept = PathOf("kept");
  fs::create_directory(kept);
  ASSERT_TRUE(WriteFile(PathOf("file"), "in the way"));
  const std::string deep = kept + kSep + "a" + kSep + "b" + kSep + "c";
  struct Case {
    std::string path;
    bool folder;
    std::vector<std::string> made;
  };
  const Case cases[] = {
      {deep, true, {kept + kSep + "a", kept + kSep + "a" + kSep + "b", deep}},
      {deep, true, {}},
      {kept, true, {}},
      {PathOf("file"), false, {}},
      {PathOf("file") + kSep + "below", false, {}},
      {"", false, {}},
  };
#ifndef _WIN32
  const fs::perms keptMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(kept, keptMode);
  // Owner-only whatever the mask lets through.
  const mode_t mask = umask(0);
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<bool> before;
    for (const std::string& folder : c.made) before.push_back(Exists(folder));
    EXPECT_EQ(CreateFolderPath(c.path.c_str()), c.folder);
    for (size_t i = 0; i < c.made.size(); ++i) {
      EXPECT_FALSE(before[i]) << c.made[i];
      EXPECT_TRUE(fs::is_directory(c.made[i])) << c.made[i];
#ifndef _WIN32
      EXPECT_EQ(fs::status(c.made[i]).permissions(), fs::perms::owner_all) << c.made[i];
#endif
    }
  }
#ifndef _WIN32
  umask(mask);
  EXPECT_EQ(fs::status(kept).permissions(), keptMode);
#endif
  EXPECT_EQ(ReadFile(PathOf("file")), "in the way");
  EXPECT_FALSE(CreateFolderPath(nullptr));
}

}  // namespace
}  // namespace state_test
