// Data folders, the settings folder and the integers of "plugin.ini".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/state/IMPlugPaths.h"
#include "plugin/state/PluginFileAccess.h"
#include "state_test_plugin.h"
#include "state_test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace state_test {
namespace {

// The check in SetUp is fatal, so a test body does not run when no temporary folder could be made.
// With an empty home the paths built from it would start at the file system's root.
class SettingsFolders : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  TempDataHome mHome;
};

#ifndef _WIN32
// The folder's mode bits; 0 when nothing is there.
unsigned ModeOf(const std::string& path) {
  struct stat info;
  // The bit mask drops the file type from the mode and keeps the permission, set-id and sticky
  // bits, so a folder open to its owner alone compares equal to 0700.
  return stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

// For the scope, the process's file creation mask is one that leaves new folders open to
// all to read, as most users' is.
class ScopedCreationMask {
 public:
  // umask sets the new mask and returns the one it replaces, which the destructor puts back. The
  // mask belongs to the whole process, so anything another thread creates during the scope is
  // subject to it too.
  explicit ScopedCreationMask(mode_t mask) : mOld(umask(mask)) {}
  ~ScopedCreationMask() { umask(mOld); }
  // A copy would put the old mask back a second time, when the copy's own scope ends.
  ScopedCreationMask(const ScopedCreationMask&) = delete;
  ScopedCreationMask& operator=(const ScopedCreationMask&) = delete;

 private:
  mode_t mOld;
};
#endif

// A new instance makes the data and settings folders, the owner's only, as "Save to
// default" makes them.
TEST_F(SettingsFolders, InitCreatesTheDataAndSettingsFolders) {
#ifndef _WIN32
  // Under 022 a folder requested with mode 0777 comes out as 0755. The 0700 checks below therefore
  // pass only if the plug-in narrows the mode itself.
  const ScopedCreationMask mask(022);
#endif
  StateTestPlugin plugin;
  EXPECT_EQ(std::string(plugin.GetDataFolder().Get()), mHome.DataFolder());
  EXPECT_EQ(std::string(plugin.GetSettingsFolder().Get()), mHome.SettingsFolder("VST3"));
  EXPECT_TRUE(std::filesystem::is_directory(mHome.DataFolder()));
  EXPECT_TRUE(std::filesystem::is_directory(mHome.SettingsFolder("VST3")));
  EXPECT_EQ(plugin.GetPlugin(), &plugin);
#ifndef _WIN32
  EXPECT_EQ(ModeOf(mHome.DataFolder()), 0700u);
  EXPECT_EQ(ModeOf(mHome.SettingsFolder("VST3")), 0700u);
#endif
}

TEST_F(SettingsFolders, TheAaxDeliverableUsesItsOwnSettingsFolder) {
  ConstructionOptions options;
  options.api = plugfw::kApiAAX;
  StateTestPlugin plugin(options);
  EXPECT_EQ(std::string(plugin.GetSettingsFolder().Get()), mHome.SettingsFolder("AAX"));
  EXPECT_TRUE(std::filesystem::is_directory(mHome.SettingsFolder("AAX")));
  EXPECT_FALSE(Exists(mHome.SettingsFolder("VST3")));
}

TEST_F(SettingsFolders, ExistingFoldersAreKeptAndOnlyAMissingSettingsFolderIsMade) {
  std::filesystem::create_directory(mHome.DataFolder());
  ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "keep.tps", "x"));
#ifndef _WIN32
  const ScopedCreationMask mask(022);
  // chmod is not subject to the creation mask, so the mode is exactly 0755, which differs from the
  // 0700 of a folder the plug-in makes. Finding 0755 afterwards shows that an existing folder's
  // mode is left alone.
  ASSERT_EQ(chmod(mHome.DataFolder().c_str(), 0755), 0);
#endif
  StateTestPlugin plugin;
  EXPECT_EQ(ReadFile(mHome.DataFolder() + kSep + "keep.tps"), "x");
  EXPECT_TRUE(std::filesystem::is_directory(mHome.SettingsFolder()));
#ifndef _WIN32
  EXPECT_EQ(ModeOf(mHome.DataFolder()), 0755u);
  EXPECT_EQ(ModeOf(mHome.SettingsFolder()), 0700u);
#endif
  // By now both folders exist, so this instance covers a start at which nothing has to be made.
  StateTestPlugin second;
  EXPECT_EQ(std::string(second.GetSettingsFolder().Get()), mHome.SettingsFolder());
}

TEST_F(SettingsFolders, EnsureFolderMakesOnlyTheLastComponent) {
  // The parent "a" does not exist, so making "a/b" one level deep fails and leaves nothing behind.
  // A recursive creation would leave "a" and fail the next check.
  const plugfw::TextBuffer nested((mHome.Path() + kSep + "a" + kSep + "b").c_str());
  IMPlugPaths::EnsureFolder(&nested);
  EXPECT_FALSE(Exists(mHome.Path() + kSep + "a"));
  // Null and an empty path are accepted input. There is no result to compare; the calls just have
  // to return.
  IMPlugPaths::EnsureFolder(nullptr);
  const plugfw::TextBuffer empty("");
  IMPlugPaths::EnsureFolder(&empty);
}

// Without a local application-data folder nothing is read or written, not even at the
// file system's root.
class SettingsWithoutDataFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(SettingsWithoutDataFolder, PathsStayEmptyAndFilesAreNotTouched) {
  TempDataHome home;
  const std::string missing = home.Path() + kSep + "missing";
  const char* xdg = GetParam();
  if (!platform_test::kHasStandInHooks && std::string(xdg) != "missing")
    GTEST_SKIP() << "an empty or relative XDG_DATA_HOME is the stand-in's case; Windows has a "
                    "missing folder only";
  // "missing" is a marker that becomes an absolute path below the temporary home which nobody
  // creates; the other two values are passed on as they are.
  platform_test::ScopedDataHome data(std::string(xdg) == "missing" ? missing : std::string(xdg));
  // HOME has to be emptied as well, because the usual fallback for an unset or empty XDG_DATA_HOME
  // is ".local/share" below HOME, and the test would then find the user's real folder.
  ScopedEnvVar profile("HOME", "");
  StateTestPlugin plugin;
  EXPECT_STREQ(plugin.GetDataFolder().Get(), "");
  EXPECT_STREQ(plugin.GetSettingsFolder().Get(), "");
  EXPECT_FALSE(Exists(missing));
  // 7 is neither 0 nor 1, so getting it back shows that the caller's default came through and not
  // a value read from somewhere.
  EXPECT_EQ(plugin.ReadIniInt("GUI", "HasUI", 7), 7);
  EXPECT_TRUE(plugin.HasUI());
  EXPECT_FALSE(plugin.SaveDefaultPreset(plugin, plugin.GetSettingsFolder(), false, false, nullptr));
  EXPECT_FALSE(plugin.LoadDefaultPreset(plugin, plugin.GetSettingsFolder(), false, false, nullptr));
  // An empty base folder joined with a separator and the product folder's name would give exactly
  // this path.
  EXPECT_FALSE(Exists(std::string(1, kSep) + "OmbrelV2nogpu"));
}

INSTANTIATE_TEST_SUITE_P(NoFolder, SettingsWithoutDataFolder,
                         ::testing::Values("", "relative/path", "missing"));

struct IniCase {
  const char* name;
  const char* content;  // null: no settings file
  // What ReadIniInt returns when its default is 1. An expected 1 thus means either that a line
  // said so or that no line counted.
  int expected;
};

class SettingsIniFile : public ::testing::TestWithParam<IniCase> {
 protected:
  TempDataHome mHome;
};

TEST_P(SettingsIniFile, ReadsTheLastMatchingLine) {
  const IniCase& c = GetParam();
  std::filesystem::create_directories(mHome.DataFolder());
  if (c.content) {
    ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "plugin.ini", c.content));
  }
  StateTestPlugin plugin;
  EXPECT_EQ(plugin.ReadIniInt("GUI", "HasUI", 1), c.expected);
  // Any value but 0 turns the editor on, so the -3 of "Negative" counts as on.
  EXPECT_EQ(plugin.HasUI(), c.expected != 0);
}

// The last line that yields a number wins: "OffThenOn" gives 1 and "OnThenOff" gives 0. The '='
// has to follow the key directly, so "HasUI = 0" and "HasUIx=0" leave the default of 1, while
// blanks, tabs and one sign may come after it. A line without digits changes nothing. Section
// headers are not compared: the 0 below "[Audio]" is found though "GUI" is asked for.
const IniCase kIniCases[] = {
    {"NoFile", nullptr, 1},
    {"Off", "HasUI=0\n", 0},
    {"On", "HasUI=1\n", 1},
    {"OffThenOn", "HasUI=0\nHasUI=1\n", 1},
    {"OnThenOff", "HasUI=1\r\nHasUI=0\r\n", 0},
    {"BlankBeforeEquals", "HasUI = 0\n", 1},
    {"OtherCase", "hasui=0\n", 1},
    {"LeadingBlank", " HasUI=0\n", 1},
    {"Negative", "HasUI=-3\n", -3},
    {"PlusSign", "HasUI=+0\n", 0},
    {"BlanksAfterEquals", "HasUI=  \t0\n", 0},
    {"TrailingText", "HasUI=0 (editor off)\n", 0},
    {"NoNumber", "HasUI=\nHasUI=off\n", 1},
    {"OtherSection", "[Audio]\nHasUI=0\n", 0},
    {"OtherKeys", "[GUI]\nHasUIx=0\nScale=0\n", 1},
    {"NoFinalNewline", "HasUI=0", 0},
    {"IntMin", "HasUI=-2147483648\n", -2147483647 - 1},
    {"IntMax", "HasUI=2147483647\n", 2147483647},
    // Numbers outside an int leave the result as it was.
    {"AboveInt", "HasUI=0\nHasUI=4294967296\n", 0},
    {"BelowInt", "HasUI=-2147483649\n", 1},
    {"ManyDigits", "HasUI=0\nHasUI=99999999999999999999999999\n", 0},
    {"Garbage", "\x01\xff\xfe=\x00HasUI=0\n\x80\x81", 1},
    {"Empty", "", 1},
};

// The names become part of the test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SettingsIniFile, ::testing::ValuesIn(kIniCases),
                         [](const ::testing::TestParamInfo<IniCase>& info) {
                           return std::string(info.param.name);
                         });

// A line is one line whatever its length: only the start of a line is matched against the
// key. A settings file over its size limit is refused whole.
TEST(SettingsIniLines, ALineIsOneLineWhateverItsLength) {
  struct Case {
    const char* name;
    std::string content;
    int expected;
  };
  const std::string filler(5000, 'x');
  // In the first two rows a reader that split long lines into pieces of 2047 or 2045 bytes would
  // find the key at the start of a piece and return 0. "HasUI=0\n" is 8 bytes, so limit - 8 blanks
  // fill the file exactly to the limit and limit - 7 make it one byte too long; that file gives
  // the default although its first line is a valid match.
  const Case cases[] = {
      {"key at 2047 bytes into a line", std::string(2047, 'x') + "HasUI=0\n", 1},
      {"key at 2045 bytes into a line", std::string(2045, 'x') + "HasUI=0\n", 1},
      {"key far into a comment", "comment=" + filler + "HasUI=0\n", 1},
      {"key at the start of a long line", "HasUI=0 " + filler + "HasUI=1\n", 0},
      {"key on the line after a long one", filler + "\nHasUI=0\n", 0},
      {"long last line without a newline", "HasUI=0\n" + filler + "HasUI=1", 0},
      {"file at the size limit",
       "HasUI=0\n" + std::string(kMaxSettingsFileBytes - 8, ' '), 0},
      {"file over the size limit",
       "HasUI=0\n" + std::string(kMaxSettingsFileBytes - 7, ' '), 1},
  };
  TempDataHome home;
  std::filesystem::create_directories(home.DataFolder());
  // One instance serves all rows. The expected values differ from row to row, so ReadIniInt has to
  // read the file at each call and not keep what it found at construction.
  StateTestPlugin plugin;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(home.DataFolder() + kSep + "plugin.ini", c.content));
    EXPECT_EQ(plugin.ReadIniInt("GUI", "HasUI", 1), c.expected);
  }
}

// The settings file is read only when it is a regular file (a link to one is followed):
// anything else reads as missing, and the creation that reads it returns at once.
TEST(SettingsIniSpecialFiles, AnythingButARegularFileReadsAsMissing) {
  TempDataHome home;
  const std::string ini = home.DataFolder() + kSep + "plugin.ini";
  struct Case {
    const char* name;
    // The callable returns nothing because ASSERT_ leaves its function with a plain return. A
    // failed assertion in it therefore ends the callable, not the whole test.
    std::function<void()> make;
    int expected;
  };
  std::vector<Case> cases = {
      {"folder", [&] { std::filesystem::create_directory(ini); }, 1},
  };
#ifndef _WIN32
  const std::string real = home.Path() + kSep + "settings.ini";
  // Opening a FIFO to read normally waits until someone opens it to write, and "/dev/zero" never
  // reaches an end. A reader that did not check the file's type first would hang on these rows.
  cases.push_back({"FIFO", [&] { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); }, 1});
  cases.push_back({"link to endless zeros", [&] { std::filesystem::create_symlink("/dev/zero", ini); }, 1});
  cases.push_back({"link to a FIFO", [&] {
                     ASSERT_EQ(mkfifo(real.c_str(), 0600), 0);
                     std::filesystem::create_symlink(real, ini);
                   },
                   1});
  cases.push_back({"link to a regular file", [&] {
                     ASSERT_TRUE(WriteFile(real, "HasUI=0\n"));
                     std::filesystem::create_symlink(real, ini);
                   },
                   0});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and not its target, so the target outside the data folder
    // is removed on its own. Both must go before make(), since mkfifo and create_symlink fail when
    // the name is taken.
    std::filesystem::remove_all(home.DataFolder());
    std::filesystem::remove_all(home.Path() + kSep + "settings.ini");
    std::filesystem::create_directories(home.DataFolder());
    c.make();
    // -1 is no row's expected value, so a body that did not run to its end is noticed.
    int value = -1;
    bool hasUI = false;
    // The instance is built inside the timed body because its construction reads the settings file
    // too and could hang just as well. Both callables refer to locals of this round, so neither
    // may run after the round has ended.
    const bool returned = ReturnsInTime(
        [&] {
          StateTestPlugin plugin;
          value = plugin.ReadIniInt("GUI", "HasUI", 1);
          hasUI = plugin.HasUI();
        },
        [&] {
#ifndef _WIN32
          ReleaseFifoReader(ini);
          ReleaseFifoReader(real);
#endif
        });
    EXPECT_TRUE(returned);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(hasUI, c.expected != 0);
  }
}

TEST(SettingsIniLines, GarbageBytesWithEmbeddedZerosAreIgnored) {
  TempDataHome home;
  std::filesystem::create_directories(home.DataFolder());
  std::string content("HasUI=5\n");
  // The explicit length of 9 (one zero byte and the 8 bytes of "HasUI=0\n") is needed, as a plain
  // literal would end at its leading zero. With that zero in front, the key is not at the start of
  // its line and the 5 stays.
  content += std::string("\0HasUI=0\n", 9);
  // 131 is odd, so each run of 256 steps produces every byte value once, zeros and line ends
  // included. Neighbours differ by 131, so an 'H' (72) is followed by 203 and the key cannot
  // appear by chance.
  for (int i = 0; i < 4096; ++i) content += static_cast<char>((i * 131) & 0xFF);
  ASSERT_TRUE(WriteFile(home.DataFolder() + kSep + "plugin.ini", content));
  StateTestPlugin plugin;
  EXPECT_EQ(plugin.ReadIniInt("GUI", "HasUI", 1), 5);
}

TEST(SettingsIniLines, ScanMatchesTheKeyExactly) {
  // A line that does not match must leave the caller's value alone, which is how ReadIniInt can
  // keep an earlier match or the default. 42 has to survive all five refusals.
  int value = 42;
  EXPECT_FALSE(IMPlugPaths::ScanIniLine("HasUI=", "HasUI", &value));
  EXPECT_FALSE(IMPlugPaths::ScanIniLine("HasUI=-", "HasUI", &value));
  EXPECT_FALSE(IMPlugPaths::ScanIniLine("HasUI=+-1", "HasUI", &value));
  EXPECT_FALSE(IMPlugPaths::ScanIniLine("Has", "HasUI", &value));
  EXPECT_FALSE(IMPlugPaths::ScanIniLine(nullptr, "HasUI", &value));
  EXPECT_EQ(value, 42);
  // Numbers are decimal: reading stops at the 'x' and gives 0, not 16.
  EXPECT_TRUE(IMPlugPaths::ScanIniLine("HasUI=0x10", "HasUI", &value));
  EXPECT_EQ(value, 0);
  // The key is compared as plain text. Used as a format, "%d" would stand for a number and this
  // line would not match.
  EXPECT_TRUE(IMPlugPaths::ScanIniLine("Scale%d=7", "Scale%d", &value));
  EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace state_test
