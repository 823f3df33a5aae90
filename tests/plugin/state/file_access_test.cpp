// Reading the data folder's files and saving a file in place of another: only a regular
// file is read, never waited on and never past its limit; a save writes through links to
// their target, leaves what is not a regular file alone and keeps the old file when it
// fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/state/PluginFileAccess.h"
#include "save_test_support.h"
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
    for (const std::string& path : PartialFilesIn(folder)) ADD_FAILURE() << path << " left";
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
#ifndef _WIN32
  {
    // Writes fail past the first byte, as on a full disk.
    const FileSizeLimit limit(1);
    EXPECT_EQ(Save(PathOf("kept"), "new"), FileSaveResult::kFailed);
  }
  EXPECT_EQ(ReadFile(PathOf("kept")), "old");
  ExpectNoPartialFile(mHome.Path());
#endif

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

// A save touches no file it did not make: the user's own files beside the target, named
// as a temporary file might be, stay as they are, and a target whose name is as long as a
// name may be is saved (its temporary file's name is far shorter).
TEST_F(FileAccess, ASaveTouchesNoFileButItsOwnAndTakesTheLongestNames) {
  ASSERT_TRUE(WriteFile(PathOf("file"), "old"));
  const std::vector<std::string> users = {"file" + std::string(kPartialFileSuffix),
                                          ".file" + std::string(kPartialFileSuffix), ".file"};
  for (const std::string& name : users) ASSERT_TRUE(WriteFile(PathOf(name), "the user's " + name));
  fs::create_directory(PathOf("file.tmp"));
  EXPECT_EQ(Save(PathOf("file"), "new"), FileSaveResult::kSaved);
  EXPECT_EQ(ReadFile(PathOf("file")), "new");
  for (const std::string& name : users) EXPECT_EQ(ReadFile(PathOf(name)), "the user's " + name);
  EXPECT_TRUE(fs::is_directory(PathOf("file.tmp")));
  // Nothing else is there: the temporary file took the place of the file.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(mHome.Path())) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, users.size() + 2);
#ifndef _WIN32
  // 255 bytes: ASCII, and two-byte characters whose cut must fall between characters.
  const std::string twoByte = "\xC3\xA9";
  std::string accented;
  while (accented.size() + twoByte.size() <= 254) accented += twoByte;
  accented += "x";
  const std::string folder = PathOf("long names");
  fs::create_directory(folder);
  for (const std::string& name : {std::string(255, 'n'), accented}) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(name.size(), 255u);
    const std::string path = folder + kSep + name;
    EXPECT_EQ(Save(path, "first"), FileSaveResult::kSaved);
    EXPECT_EQ(Save(path, "second"), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(path), "second");
  }
  // A name alone, in the working folder; and one of bytes that start no character.
  const fs::path working = fs::current_path();
  fs::current_path(folder);
  const std::string continuations(255, '\x80');
  for (const std::string& name : {std::string(255, 'r'), continuations}) {
    EXPECT_EQ(Save(name, "relative"), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(name), "relative");
  }
  fs::current_path(working);
  ExpectNoPartialFile(folder);
#endif
}

// The name of a save's temporary file, as a save on either system makes it, is known for
// one, so that a folder's listing can leave it out; the user's own names are not.
TEST_F(FileAccess, TheTemporaryFileOfASaveIsKnownByItsName) {
  const std::string longest(64, 's');
  const struct {
    std::string name;
    bool partial;
  } cases[] = {
      {".b.tps.Ab12zZ.part", true},                 // POSIX
      {".b.tps.1a2b-3c4-0.part", true},             // Windows
      {"." + longest + ".x0X9aB.part", true},       // the longest start of a name
      {".\xC3\xA9.tps.abcdef.part", true},           // a start that is not ASCII
      {"." + longest + "s.x0X9aB.part", false},     // a start longer than a save takes
      {"b.tps.Ab12zZ.part", false},                 // not hidden
      {"..Ab12zZ.part", false},                     // no start of a name
      {".b.tps.Ab12z.part", false},                 // a unique part too short
      {".b.tps.Ab12zZ9.part", false},               // and too long
      {".b.tps.Ab-2zZ.part", false},                // not a letter or a digit
      {".b.tps.1a2b-3c4.part", false},              // two numbers
      {".b.tps.1a2b-3c4-0-1.part", false},          // four
      {".b.tps.1a2b--0.part", false},               // an empty one
      {".b.tps.1A2B-3C4-0.part", false},            // capital hexadecimal digits
      {".b.tps.11111111111111111-3-0.part", false}, // a number too long
      {".b.tps.Ab12zZ.parts", false},
      {".b.tps.part", false},
      {".b.tps", false},
      {".part", false},
      {".", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPartialFileName(c.name.c_str()), c.partial) << c.name;
  EXPECT_FALSE(IsPartialFileName(nullptr));
}

// A file its user made read-only is not replaced: the save says so and changes nothing.
// (An administrator may write any file, and saves it as before, keeping it read-only.)
TEST_F(FileAccess, AReadOnlyFileIsNotReplaced) {
#ifdef _WIN32
  ASSERT_TRUE(WriteFile(PathOf("file"), "old"));
  fs::permissions(PathOf("file"), fs::perms(0444));
  EXPECT_EQ(Save(PathOf("file"), "new"), FileSaveResult::kNotWritable);
  EXPECT_EQ(ReadFile(PathOf("file")), "old");
  ExpectNoPartialFile(mHome.Path());
  fs::permissions(PathOf("file"), fs::perms(0644));
#else
  const AsOrdinaryUser user(mHome.Path());
  if (!user.Possible()) GTEST_SKIP() << "no ordinary user to save as";
  const std::string file = PathOf("file");
  const std::string link = PathOf("link");
  const int outcome = user.Run([&] {
    if (!WriteFile(file, "old")) return 10;
    fs::permissions(file, fs::perms(0444));
    fs::create_symlink("file", link);
    if (Save(file, "new") != FileSaveResult::kNotWritable) return 11;
    if (Save(link, "new") != FileSaveResult::kNotWritable) return 12;
    if (ReadFile(file) != "old" || !fs::is_symlink(link)) return 13;
    return 0;
  });
  EXPECT_EQ(outcome, 0) << "10: no file made, 11/12: the file, or a link to it, was not refused,"
                           " 13: something changed";
  ExpectNoPartialFile(mHome.Path());
  if (geteuid() == 0) {
    EXPECT_EQ(Save(file, "new"), FileSaveResult::kSaved);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0444));
  }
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

// A path is taken as the system takes it: one that ends in "/" or "/." names a folder, and so
// does one whose link's text ends so; no file is saved there. A folder there is not a
// regular file; a file there is left as it is, no file is made for a missing name, and no
// link changes.
TEST_F(FileAccess, APathThatNamesAFolderSavesNoFile) {
  ASSERT_TRUE(WriteFile(PathOf("file"), "old"));
  fs::create_directory(PathOf("folder"));
  const struct {
    const char* link;
    std::string text;
  } links[] = {
      {"to-file-slash", "file/"},
      {"to-file-slash-dot", "file/."},
      {"to-new-slash", "new/"},
      {"to-new-slash-dot", "new/."},
      {"to-folder-slash", "folder/"},
      {"absolutely-to-file-slash", PathOf("file") + "/"},
      {"to-to-file-slash", "to-file-slash"},
      {"to-file", "file"},
  };
  for (const auto& link : links) fs::create_symlink(link.text, PathOf(link.link));
  const struct {
    const char* saved;  // in the folder
    FileSaveResult result;
  } cases[] = {
      {"file/", FileSaveResult::kFailed},
      {"file/.", FileSaveResult::kFailed},
      {"file/./", FileSaveResult::kFailed},
      {"file//.", FileSaveResult::kFailed},
      {"file/..", FileSaveResult::kFailed},
      {"new/", FileSaveResult::kFailed},
      {"new/.", FileSaveResult::kFailed},
      {"folder/", FileSaveResult::kNotRegularFile},
      {"folder/.", FileSaveResult::kNotRegularFile},
      {"folder/..", FileSaveResult::kNotRegularFile},
      {".", FileSaveResult::kNotRegularFile},
      {"to-file-slash", FileSaveResult::kFailed},
      {"to-file-slash-dot", FileSaveResult::kFailed},
      {"to-new-slash", FileSaveResult::kFailed},
      {"to-new-slash-dot", FileSaveResult::kFailed},
      {"to-folder-slash", FileSaveResult::kNotRegularFile},
      {"absolutely-to-file-slash", FileSaveResult::kFailed},
      {"to-to-file-slash", FileSaveResult::kFailed},
      // A link to the file, its name followed by "/" or "/.".
      {"to-file/", FileSaveResult::kFailed},
      {"to-file/.", FileSaveResult::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(Save(PathOf(c.saved), "new"), c.result);
    EXPECT_EQ(ReadFile(PathOf("file")), "old");
    EXPECT_FALSE(fs::exists(fs::symlink_status(PathOf("new"))));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(PathOf("folder"))));
    EXPECT_TRUE(fs::is_empty(PathOf("folder")));
    for (const auto& link : links) EXPECT_EQ(fs::read_symlink(PathOf(link.link)), link.text);
    ExpectNoPartialFile(mHome.Path());
  }
}

TEST_F(FileAccess, AReplacedFileKeepsItsPermissions) {
  for (const fs::perms perms : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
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
