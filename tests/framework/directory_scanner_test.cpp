/*
 * Runs a directory scanner against a temporary folder that is filled afresh for each test with
 * three files and a subfolder. A scan begins with First, which already loads an entry when it
 * returns 0, and goes on with Next until that returns false. The results show two modes: 0 lists
 * what is inside a folder, while 1 matches the path itself, wildcards included.
 */
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "framework/DirectoryScanner.h"
#include "TestSupport.h"

namespace plugfw {
namespace {

using plugfw_test::TempFolder;

class DirectoryScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mFolder.Path().empty());
    for (const char* name : {"a.txt", "b.txt", "c.dat"}) std::ofstream(Path(name)) << name;
    std::filesystem::create_directory(Path("sub"));
  }

  std::string Path(const std::string& name) const {
    return mFolder.Path() + platform::kPathSeparator + name;
  }

  // Takes First's result as an argument and loops with do-while, because the first entry is ready
  // before any call to Next.
  static std::set<std::string> Names(DirectoryScanner& scanner, int firstResult) {
    std::set<std::string> names;
    if (firstResult != 0) return names;
    do {
      names.insert(scanner.GetEntry().cFileName);
    } while (scanner.Next());
    return names;
  }

  TempFolder mFolder;
};

TEST_F(DirectoryScannerTest, ListsAFolderWithOrWithoutTrailingSeparator) {
  for (const std::string& path : {mFolder.Path(), mFolder.Path() + platform::kPathSeparator}) {
    DirectoryScanner scanner;
    const std::set<std::string> names = Names(scanner, scanner.First(path.c_str(), 0));
    // Looks up names one by one, so additional entries in the listing do not fail the test.
    for (const char* name : {"a.txt", "b.txt", "c.dat", "sub"})
      EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(std::string(scanner.GetFolder()), mFolder.Path());
    EXPECT_FALSE(scanner.Next());
  }
}

TEST_F(DirectoryScannerTest, EntriesCarryTheirAttributes) {
  DirectoryScanner scanner;
  // Mode 1 finds the subfolder itself instead of listing its content.
  ASSERT_EQ(scanner.First(Path("sub").c_str(), 1), 0);
  EXPECT_STREQ(scanner.GetEntry().cFileName, "sub");
  EXPECT_NE(scanner.GetEntry().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(DirectoryScannerTest, PatternsKeepTheirFolder) {
  DirectoryScanner scanner;
  const std::set<std::string> names = Names(scanner, scanner.First(Path("*.txt").c_str(), 1));
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(std::string(scanner.GetFolder()), mFolder.Path());

  // Without a separator there is no folder part to split off, so the whole text is kept as the
  // folder.
  EXPECT_EQ(scanner.First("*.none", 1), 1);
  EXPECT_STREQ(scanner.GetFolder(), "*.none");
}

TEST_F(DirectoryScannerTest, EmptyPathMissingFolderAndNoMatch) {
  DirectoryScanner scanner;
  EXPECT_FALSE(scanner.Next());
  // A successful scan sets the folder first, so the check below can show that an empty or null
  // path, answered with -1, leaves it alone.
  ASSERT_EQ(scanner.First(mFolder.Path().c_str(), 0), 0);
  EXPECT_EQ(scanner.First("", 0), -1);
  EXPECT_EQ(scanner.First(nullptr, 1), -1);
  EXPECT_EQ(std::string(scanner.GetFolder()), mFolder.Path());  // unchanged

  // A usable path that finds nothing returns 1, as distinct from -1 for no path.
  EXPECT_EQ(scanner.First(Path("missing").c_str(), 0), 1);
  EXPECT_FALSE(scanner.Next());
  EXPECT_EQ(scanner.First(Path("*.png").c_str(), 1), 1);
}

}  // namespace
}  // namespace plugfw
