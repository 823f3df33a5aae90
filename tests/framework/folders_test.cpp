/*
 * Checks the folder lookups against paths that the tests know beforehand. The fixture points the
 * data folder and HOME at two temporary folders, so a returned path can be compared with the one
 * just created. A second group makes queries fail and expects an emptied output buffer. The module
 * tests take the running executable's own path as the reference, and the last one feeds plain
 * strings to the function that cuts a file name down to its folder.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/Folders.h"
#include "TestSupport.h"
#include "platform_test.h"

namespace plugfw {
namespace {

using plugfw_test::ScopedEnv;
using plugfw_test::TempFolder;

const char kSep = platform::kPathSeparator;

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp keeps the test body from running, so no test goes on with an
    // empty path.
    ASSERT_FALSE(mData.Path().empty());
    ASSERT_FALSE(mHome.Path().empty());
    std::filesystem::create_directory(mHome.Path() + kSep + "Documents");
    std::filesystem::create_directory(mHome.Path() + kSep + "Desktop");
  }

  // The order of these members matters. They are built from top to bottom, and the two overrides
  // read the paths of the folders above them. Destruction runs in reverse, so the overrides end
  // before the folders do.
  TempFolder mData;
  TempFolder mHome;
  platform_test::ScopedDataHome mDataHome{mData.Path()};
  ScopedEnv mHomeEnv{"HOME", mHome.Path()};
};

TEST_F(FoldersTest, ShellFoldersLieUnderTheTestFolders) {
  TextBuffer out;
  GetAppDataPath(out, false);
  EXPECT_EQ(std::string(out.Get()), mData.Path());
  GetLocalAppDataPath(out);
  EXPECT_EQ(std::string(out.Get()), mData.Path());
  GetLocalAppDataSubfolder(out, "OmbrelV2nogpu");
  EXPECT_EQ(std::string(out.Get()), mData.Path() + kSep + "OmbrelV2nogpu");
  // The stand-in puts the profile, Desktop and Documents under HOME; on Windows they are
  // the user's own folders, which the tests leave alone.
  if (!platform_test::kHasStandInHooks) return;
  GetUserProfilePath(out);
  EXPECT_EQ(std::string(out.Get()), mHome.Path());
  GetDesktopPath(out);
  EXPECT_EQ(std::string(out.Get()), mHome.Path() + kSep + "Desktop");
  GetVST3PresetsPath(out, "Maker", "Effect", false);
  EXPECT_EQ(std::string(out.Get()), mHome.Path() + kSep + "Documents" + kSep + "VST3 Presets" +
                                        kSep + "Maker" + kSep + "Effect");
}

TEST_F(FoldersTest, FailedFolderQueriesLeaveTheOutputEmpty) {
  // Points the data folder at a path that was never created, which makes the queries below fail.
  platform_test::ScopedDataHome missing(mData.Path() + kSep + "missing");
  TextBuffer out("previous");
  GetAppDataPath(out, false);
  EXPECT_STREQ(out.Get(), "");
  // Refilled before each query. Otherwise the empty text left by the previous one would satisfy
  // the check by itself.
  out.Set("previous");
  GetLocalAppDataSubfolder(out, "OmbrelV2nogpu");
  EXPECT_STREQ(out.Get(), "");
  out.Set("previous");
  GetShellFolderPath(out, 0x7777, 0);
  EXPECT_STREQ(out.Get(), "");
}

TEST_F(FoldersTest, RefusedQueryLeavesTheOutputEmpty) {
  PLATFORM_TEST_REQUIRE_STANDIN("fault injection (SHGetFolderPathW failing)");
  platform_test::Fail("SHGetFolderPathW");
  TextBuffer out("previous");
  // The presets path is built on a queried base folder. When that query fails, nothing may remain,
  // not even the "Maker" and "Effect" parts.
  GetVST3PresetsPath(out, "Maker", "Effect", false);
  EXPECT_STREQ(out.Get(), "");
}

TEST(ModuleFolder, IsTheFolderOfTheModuleFile) {
  char fileName[256] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, fileName, sizeof(fileName)), 0u);
  TextBuffer folder;
  GetHostFolder(folder);
  // parent_path() drops the separator at the end, while the folder functions keep it, so it is
  // added back.
  const std::string expected = std::filesystem::path(fileName).parent_path().string() + kSep;
  EXPECT_EQ(std::string(folder.Get()), expected);

  // A null module stands for the executable, hence the same folder as above.
  GetModuleFolder(nullptr, folder);
  EXPECT_EQ(std::string(folder.Get()), expected);

  GetPluginFolder(folder, nullptr);
  EXPECT_EQ(std::string(folder.Get()), expected);
}

TEST(ModuleFolder, FolderOfFileNames) {
  const std::string sep(1, kSep);
  struct Case {
    std::string fileName;
    std::string folder;
  };
  // The folder runs up to and including the last separator, provided that a file name follows it.
  const Case cases[] = {
      {"plugin.so", ""},  // no separator
      {sep + "lib" + sep + "plugin.so", sep + "lib" + sep},
      {sep + "lib" + sep, ""},  // the separator is the last character
      {sep + "plugin.so", sep},
      {"", ""},
  };
  for (const Case& c : cases) {
    TextBuffer out("previous");
    GetFolderOfFileName(c.fileName.c_str(), out);
    EXPECT_EQ(std::string(out.Get()), c.folder) << c.fileName;
  }
}

}  // namespace
}  // namespace plugfw
