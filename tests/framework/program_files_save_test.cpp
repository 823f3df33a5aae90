// Saving program and bank files: the bytes of both forms, names, and failed writes.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#endif

#include "program_files_support.h"

namespace plugfw_test {
namespace {

TEST_F(ProgramFileTest, ProgramInChunkFormIsTheHeaderAndTheStateChunk) {
  const std::string path = PathOf("warm.fxp");
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  // Compares every byte with a file built by the test helpers. The checks below spell out the
  // fields, so they do not rest on those helpers' layout.
  EXPECT_EQ(file, ChunkProgramFile(WithChunkPrefix(NativeDoubles({1, 2, 3})), "Warm"));
  // The fields one by one: big-endian numbers, the prefix in the machine's order.
  ASSERT_EQ(file.size(), 60u + 8u + 24u);
  EXPECT_EQ(TextAt(file, 0, 4), "CcnK");
  EXPECT_EQ(BigEndianAt(file, 4), file.size());
  EXPECT_EQ(TextAt(file, 8, 4), "FPCh");
  EXPECT_EQ(BigEndianAt(file, 12), 1u);
  EXPECT_EQ(TextAt(file, 16, 4), "Qx72");
  EXPECT_EQ(BigEndianAt(file, 20), 2390u);
  EXPECT_EQ(BigEndianAt(file, 24), 3u);
  EXPECT_EQ(TextAt(file, 28, 28), std::string("Warm") + std::string(24, '\0'));
  // The length covers the prefix and the state: 92 - 60 = 32.
  EXPECT_EQ(BigEndianAt(file, 56), file.size() - 60);
  // The explicit length keeps the zero bytes, which would otherwise end the string after four
  // characters.
  EXPECT_EQ(TextAt(file, 60, 8), std::string("tffp\0\0\x01\0", 8));
}

TEST_F(ProgramFileValueFormTest, ProgramInValueFormIsTheHeaderAndOneNormalizedFloatEach) {
  const std::string path = PathOf("warm.fxp");
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  // A value v is stored as (v + 100) / 200, so 1, 2 and 3 become 0.505, 0.51 and 0.515. These are
  // the live values, not the 10, 20, 30 stored in the preset.
  EXPECT_EQ(file, ValueProgramFile({0.505f, 0.51f, 0.515f}, "Warm"));
  ASSERT_EQ(file.size(), 56u + 12u);
  // This form leaves the size field at zero, while the chunk form writes the file's size there.
  EXPECT_EQ(BigEndianAt(file, 4), 0u);
  EXPECT_EQ(TextAt(file, 8, 4), "FxCk");
  EXPECT_EQ(BigEndianFloatAt(file, 56), 0.505f);
  // Checks the raw bits, so the byte order is proved without the helper that decodes floats.
  EXPECT_EQ(BigEndianAt(file, 60), 0x3F028F5Cu);  // 0.51f
}

TEST_F(ProgramFileTest, NameFieldHoldsAtMost27BytesAndZeros) {
  struct Case {
    std::string name;
    std::string field;  // the 28 bytes written
  };
  const std::string x40(40, 'x');
  const std::string a26(26, 'a');
  // The last byte of the field stays zero, so 27 is the most a name can use. The accented name has
  // 26 + 2 = 28 bytes; cutting it at 27 would leave half a character, so 26 bytes and two zeros
  // are written.
  const Case kCases[] = {
      {"Warm", std::string("Warm") + std::string(24, '\0')},
      {x40, std::string(27, 'x') + std::string(1, '\0')},
      // A two-byte character across byte 27 is left out whole.
      {a26 + "\xC3\xA9", a26 + std::string(2, '\0')},
      {std::string(27, 'y'), std::string(27, 'y') + std::string(1, '\0')},
  };
  const std::string path = PathOf("named.fxp");
  for (const Case& c : kCases) {
    plugin.ModifyCurrentPreset(c.name.c_str());
    ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
    EXPECT_EQ(TextAt(ReadBytes(path), 28, 28), c.field) << c.name;
  }
}

TEST(ProgramFileSave, WithoutACurrentPresetTheNameIsEmpty) {
  TempFolder folder;
  // Two parameters and no presets: there is no current preset to take a name from, yet the live
  // values can still be saved.
  PeripheryPlugin plugin(2, 0, false);
  const std::string path = folder.Path() + "/bare.fxp";
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 56u + 8u);
  EXPECT_EQ(TextAt(file, 28, 28), std::string(28, '\0'));
}

TEST_F(ProgramFileTest, BankInChunkFormIsTheHeaderAndThePresets) {
  const std::string path = PathOf("all.fxb");
  // Makes the index at offset 28 nonzero, so a writer that always stored 0 would fail.
  plugin.RestorePreset(1);
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  const Bytes file = ReadBytes(path);
  // "Warm" appears with its stored 10, 20, 30, not the 1, 2, 3 that were live before preset 1 was
  // restored.
  const Bytes presets = PresetsChunk({{"Warm", {10, 20, 30}}, {"Cold", {-40, -50, -60}}});
  EXPECT_EQ(file, ChunkBankFile(WithChunkPrefix(presets), 2, 1));
  EXPECT_EQ(BigEndianAt(file, 4), file.size());
  EXPECT_EQ(TextAt(file, 8, 4), "FBCh");
  EXPECT_EQ(BigEndianAt(file, 12), 2u);
  EXPECT_EQ(BigEndianAt(file, 24), 2u);
  EXPECT_EQ(BigEndianAt(file, 28), 1u);
  EXPECT_EQ(TextAt(file, 32, 124), std::string(124, '\0'));
  EXPECT_EQ(BigEndianAt(file, 156), file.size() - 160);
}

TEST_F(ProgramFileValueFormTest, BankInValueFormHasOneProgramRecordPerPreset) {
  const std::string path = PathOf("all.fxb");
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  const Bytes file = ReadBytes(path);
  // The values come from each slot's stored state: 10 becomes (10 + 100) / 200 = 0.55 and -40
  // becomes 0.3.
  EXPECT_EQ(file, ValueBankFile({{"Warm", {0.55f, 0.6f, 0.65f}}, {"Cold", {0.3f, 0.25f, 0.2f}}}));
  ASSERT_EQ(file.size(), 156u + 2u * 68u);
  EXPECT_EQ(BigEndianAt(file, 4), 0u);
  EXPECT_EQ(TextAt(file, 8, 4), "FxBk");
  // Each preset is a complete program record with its own header, so the second starts at 156 + 68
  // = 224.
  EXPECT_EQ(TextAt(file, 156 + 68, 4), "CcnK");
  EXPECT_EQ(TextAt(file, 156 + 68 + 8, 4), "FxCk");
}

TEST(ProgramFileSave, BankRecordsReadMissingAndUnusableValuesAsZero) {
  TempFolder folder;
  PeripheryPlugin plugin(3, 2, false);
  plugfw::StateChunk oneValue;
  // The state holds one value for three parameters. 50 is written as 0.75, and the two missing
  // ones count as a plain 0, which is 0.5 when normalized.
  oneValue.Put(50.0);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Short", oneValue));
  plugfw::StateChunk notNumbers;
  // NaN and infinity are also taken as 0 and written as 0.5. The -100 after them is still read in
  // its place and gives 0.0.
  notNumbers.Put(std::numeric_limits<double>::quiet_NaN());
  notNumbers.Put(std::numeric_limits<double>::infinity());
  notNumbers.Put(-100.0);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Odd", notNumbers));
  const std::string path = folder.Path() + "/odd.fxb";
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  EXPECT_EQ(ReadBytes(path),
            ValueBankFile({{"Short", {0.75f, 0.5f, 0.5f}}, {"Odd", {0.5f, 0.5f, 0.0f}}}));
}

TEST_F(ProgramFileTest, PathsThatCannotBeWrittenFailAndLeaveNoFile) {
  const std::string missing = PathOf("no/such/folder/x.fxp");
  // A null path, an empty one, one in a folder that does not exist, and a path that is itself a
  // folder.
  for (const char* path :
       {static_cast<const char*>(nullptr), "", missing.c_str(), folder.Path().c_str()}) {
    const char* shown = path ? path : "(null)";
    EXPECT_FALSE(plugin.SaveProgramAsFXP(path)) << shown;
    EXPECT_FALSE(plugin.SaveBankAsFXB(path)) << shown;
  }
  EXPECT_FALSE(Exists(missing));
}

TEST_F(ProgramFileTest, WriteThatFailsOnAFullDeviceIsReported) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full (/dev/full)";
#endif
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device can be opened, but writing to it fails for lack of space. With buffered output such
  // an error may appear only at the flush or close, so a writer has to check those too.
  EXPECT_FALSE(plugin.SaveProgramAsFXP("/dev/full"));
  EXPECT_FALSE(plugin.SaveBankAsFXB("/dev/full"));
}

#if defined(__linux__)
// Files may grow to `bytes` while the guard lives; larger writes fail instead of
// raising a signal.
class FileSizeLimit {
 public:
  // The limit applies to the whole process, so a guard should live only around the save under
  // test.
  explicit FileSizeLimit(rlim_t bytes) {
    // Set before the limit, because the signal's default action ends the process. Once it is
    // ignored, a write past the limit returns an error.
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &mOld);
    // Copies the old limits so that only the soft one changes. With the hard limit untouched, the
    // destructor can raise the soft one again without special rights.
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    mActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    // Lifts the limit before the old signal handler comes back, the reverse of the constructor's
    // order.
    setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mOldHandler);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another guard is
  // still active.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set; a test must then skip, as its writes would succeed.
  bool Active() const { return mActive; }

 private:
  rlimit mOld{};
  void (*mOldHandler)(int) = SIG_DFL;
  bool mActive = false;
};

TEST_F(ProgramFileTest, WriteThatFailsPartWayIsReportedAndLeavesNoNewFile) {
  const std::string program = PathOf("cut.fxp");
  const std::string bank = PathOf("cut.fxb");
  // Declared outside the block so that the results are checked after the limit is lifted; a report
  // written to a file would otherwise fall under it.
  bool programSaved = true;
  bool bankSaved = true;
  {
    // 40 bytes is less than either header, so both saves can start writing but cannot finish.
    FileSizeLimit limit(40);
    if (!limit.Active()) GTEST_SKIP() << "the file size limit cannot be set";
    programSaved = plugin.SaveProgramAsFXP(program.c_str());
    bankSaved = plugin.SaveBankAsFXB(bank.c_str());
  }
  EXPECT_FALSE(programSaved);
  EXPECT_FALSE(bankSaved);
  EXPECT_FALSE(Exists(program));
  EXPECT_FALSE(Exists(bank));
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Program and bank files are saved as the plug-in saves every file: a write that fails
// keeps the file that was there; a replaced file keeps its owner and group (for the
// administrator); a link another user planted in a shared folder is not followed; the links
// of /proc lead where the system follows them (a removed working folder or a file held open
// refused, whatever their text names); a path the system refuses by its length is refused.
// Nothing but the file saved changes, and no temporary file is left.
TEST_F(ProgramFileTest, ProgramAndBankFilesAreSavedAsEveryFileIs) {
  namespace fs = std::filesystem;
  // Giving files to another user needs root, so the rows that depend on it run only then.
  const bool root = geteuid() == 0;
  constexpr uid_t kOther = 65534;
  const std::string shared = PathOf("shared");
  const std::string own = PathOf("own");
  // Linux adds " (deleted)" to the text of a /proc link whose target was removed. A real folder of
  // that name catches a save that follows the text instead of the link.
  const std::string deleted = shared + "/w (deleted)";
  struct Row {
    const char* name;
    bool needsRoot;
    // Makes what the row needs; returns the path saved. The descriptor is one the process
    // holds open for the save (-1: none).
    std::function<std::string(int& held)> make;
    bool saved;
    std::string file;     // the file that gets the bytes, or must stay as it is
    const char* before;   // what that file held (null: nothing there)
  };
  // The lambdas use the paths above by reference and run once for programs and once for banks. The
  // last row's name is sized so that the path has PATH_MAX characters before its terminating zero,
  // one more than the system takes.
  const std::vector<Row> rows = {
      {"writes that fail", false,
       [&](int&) {
         WriteText(own + "/file", "old");
         return own + "/file";
       },
       false, own + "/file", "old"},
      {"over another user's file", true,
       [&](int&) {
         WriteText(own + "/file", "old");
         EXPECT_EQ(chown((own + "/file").c_str(), kOther, kOther), 0);
         return own + "/file";
       },
       true, own + "/file", "old"},
      {"through another user's link in a shared folder", true,
       [&](int&) {
         WriteText(own + "/file", "old");
         fs::create_symlink(own + "/file", shared + "/planted");
         // Changes the owner of the link itself; chown would follow it and change the target.
         EXPECT_EQ(lchown((shared + "/planted").c_str(), kOther, kOther), 0);
         return shared + "/planted";
       },
       false, own + "/file", "old"},
      {"into a removed working folder, another user's folder named by its text", false,
       [&](int&) {
         // The process stays in the folder while it is removed, so /proc/self/cwd leads to a
         // folder without a name.
         EXPECT_EQ(chdir((shared + "/w").c_str()), 0);
         EXPECT_EQ(rmdir((shared + "/w").c_str()), 0);
         fs::create_directory(deleted);
         if (root) {
           EXPECT_EQ(chown(deleted.c_str(), kOther, kOther), 0);
         }
         return std::string("/proc/self/cwd/file");
       },
       false, deleted + "/file", nullptr},
      {"onto a removed file held open", false,
       [&](int& held) {
         WriteText(own + "/f", "old");
         // The descriptor keeps the removed file alive, so its /proc link still leads to it during
         // the save.
         held = open((own + "/f").c_str(), O_RDWR | O_CLOEXEC);
         EXPECT_EQ(unlink((own + "/f").c_str()), 0);
         return "/proc/self/fd/" + std::to_string(held);
       },
       false, own + "/f (deleted)", nullptr},
      {"to a path of PATH_MAX bytes", false,
       [&](int&) { return own + "/" + std::string(PATH_MAX - own.size() - 1, 'p'); }, false, own + "/p", nullptr},
  };
  // Kept open to return to later, since one row leaves the process in a removed folder.
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  for (const bool bank : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(bank ? "bank, " : "program, ") + row.name);
      if (row.needsRoot && !root) {
        std::printf("skipped (files and links of other users need the administrator): %s\n", row.name);
        // Goes on to the next row, where a skip would end the whole test.
        continue;
      }
      // Both folders are built anew, so nothing that an earlier row or save left behind affects
      // this one.
      fs::remove_all(shared);
      fs::remove_all(own);
      fs::create_directory(own);
      fs::create_directory(shared);
      fs::create_directory(shared + "/w");
      // Writable by everyone with the sticky bit, like a shared temporary folder. It is set
      // explicitly because the mode of a new folder depends on the process's umask.
      ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
      int held = -1;
      const std::string path = row.make(held);
      bool saved = false;
      {
        // Only the first row gets the limit, and only after make has written the old contents,
        // which the limit would also have cut.
        std::unique_ptr<FileSizeLimit> limit;
        if (std::strcmp(row.name, "writes that fail") == 0) limit = std::make_unique<FileSizeLimit>(1);
        saved = bank ? plugin.SaveBankAsFXB(path.c_str()) : plugin.SaveProgramAsFXP(path.c_str());
      }
      // Closed only after the save, which needs the descriptor for its /proc path.
      if (held >= 0) close(held);
      // Comes before the checks and the next row's cleanup, so none of them runs from a removed
      // folder.
      ASSERT_EQ(fchdir(here), 0);
      EXPECT_EQ(saved, row.saved);
      struct stat info;
      const bool there = stat(row.file.c_str(), &info) == 0;
      // After a refused save the file exists only if it did before, which also shows that nothing
      // was written to the names ending in " (deleted)".
      EXPECT_EQ(there, row.saved || row.before != nullptr);
      if (row.saved) {
        EXPECT_NE(ReadText(row.file), row.before);
        EXPECT_EQ(TextAt(ReadBytes(row.file), 0, 4), "CcnK");
        // The only row that expects success replaces another user's file, so the new file must
        // belong to that user and not to root.
        EXPECT_EQ(info.st_uid, kOther);
        EXPECT_EQ(info.st_gid, kOther);
      } else if (row.before) {
        EXPECT_EQ(ReadText(row.file), row.before);
      }
      // The list is evaluated before the loop variable exists, so folder.Path() in it still means
      // the fixture's folder.
      for (const std::string& folder : {shared, own, folder.Path()}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
          // The names made by this test have no extension, so an entry with one is a leftover
          // temporary file.
          EXPECT_EQ(entry.path().extension(), fs::path()) << entry.path();
        }
      }
    }
  }
  close(here);
}
#endif

}  // namespace
}  // namespace plugfw_test
