// FindFirstFileA/FindNextFileA/FindClose, attributes and folder creation.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "standin_test_support.h"

namespace {

using standin_test::StandinTest;
using standin_test::TempFolder;
using standin_test::WriteFile;

// A missing path gives false just like a file does, because stat fails first.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class standin_FindFile : public StandinTest {
 protected:
  // Builds the folder that the expected lists below describe. Adding an entry here changes the
  // results of the wildcard test.
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_FALSE(folder_.path().empty());
    // The names mix upper and lower case and are not created in sorted order, so a listing in
    // creation order or byte order would be noticed.
    for (const char* name : {"b.TXT", "a.txt", "Zeta", ".hidden"})
      ASSERT_TRUE(WriteFile(folder_ / name, "x"));
    // Three bytes instead of one, so that the size check can tell this file's size from that of
    // the others.
    ASSERT_TRUE(WriteFile(folder_ / "C.png", "ccc"));
    ASSERT_EQ(0, mkdir((folder_ / "sub").c_str(), 0777));
  }

  // Names found for the pattern, in order; records each entry's find data.
  std::vector<std::string> List(const std::string& pattern) {
    std::vector<std::string> names;
    // Cleared before the search, so a failed one leaves no entries of an earlier call for Entry to
    // find.
    entries_.clear();
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder_ / pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // The first entry arrives with FindFirstFileA itself, so it is stored before FindNextFileA is
    // asked for more.
    do {
      names.push_back(data.cFileName);
      entries_.push_back(data);
    } while (FindNextFileA(find, &data));
    // Tells the normal end of a listing from a failure halfway. It has to be read before
    // FindClose, which may change the last error.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  // Looks in the results of the latest List call, comparing case exactly. The pointer is good
  // until the next List call clears the vector; null means the name was not listed.
  const WIN32_FIND_DATAA* Entry(const char* name) const {
    for (const WIN32_FIND_DATAA& entry : entries_) {
      if (std::string(entry.cFileName) == name) return &entry;
    }
    return nullptr;
  }

  TempFolder folder_;
  std::vector<WIN32_FIND_DATAA> entries_;
};

using Names = std::vector<std::string>;

TEST_F(standin_FindFile, WildcardsMatchWithoutCaseAndListSorted) {
  // Sorted without regard to case: byte order would put C.png and Zeta before a.txt, as capitals
  // have lower codes. The dot sorts before the letters, so the dotted names lead.
  const Names all = {".", "..", ".hidden", "a.txt", "b.TXT", "C.png", "sub", "Zeta"};
  const struct {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*", all},
      {"*.*", all},
      {"*.txt", {"a.txt", "b.TXT"}},
      {"*.TXT", {"a.txt", "b.TXT"}},
      {"?.PNG", {"C.png"}},
      {"S*", {"sub"}},
      {"A.TXT", {"a.txt"}},
      {"zeta.*", {"Zeta"}},
      {"?", {"."}},
      {"??", {".."}},
      {"*e*", {".hidden", "Zeta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, List(c.pattern));
  }
}

TEST_F(standin_FindFile, EntriesCarryAttributesAndSize) {
  // Called for its side effect: it fills entries_, which Entry searches below.
  List("*");
  const struct {
    const char* name;
    DWORD attributes;
    DWORD size;
  } cases[] = {{".", FILE_ATTRIBUTE_DIRECTORY, 0},
               {"..", FILE_ATTRIBUTE_DIRECTORY, 0},
               {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
               {"C.png", FILE_ATTRIBUTE_NORMAL, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WIN32_FIND_DATAA* entry = Entry(c.name);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(c.attributes, entry->dwFileAttributes);
    EXPECT_EQ(c.size, entry->nFileSizeLow);
    EXPECT_EQ(0u, entry->nFileSizeHigh);
    // The high half is enough to show that a time was filled in: a FILETIME counts 100 ns units
    // from 1601, so present-day times have a high half far from 0.
    EXPECT_NE(0u, entry->ftLastWriteTime.dwHighDateTime);
  }
}

TEST_F(standin_FindFile, FailuresTellWhatIsMissing) {
  const struct {
    const char* label;
    std::string pattern;
    DWORD error;
  } cases[] = {
      {"no match", folder_ / "nothing*", ERROR_FILE_NOT_FOUND},
      {"missing folder", folder_ / "missing/*", ERROR_PATH_NOT_FOUND},
      {"file used as a folder", folder_ / "a.txt/*", ERROR_PATH_NOT_FOUND},
      {"trailing separator", folder_.path() + "/", ERROR_FILE_NOT_FOUND},
      {"empty pattern", "", ERROR_PATH_NOT_FOUND},
  };
  // The error depends on which part is missing. If the folder part cannot be searched it is
  // ERROR_PATH_NOT_FOUND; if the folder is there but no name fits, it is ERROR_FILE_NOT_FOUND. A
  // path ending in a separator has an existing folder and an empty name, so it belongs to the
  // second kind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WIN32_FIND_DATAA data;
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA(c.pattern.c_str(), &data));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(standin_FindFile, SearchHandlesCloseOnceAndOnlyWithFindClose) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder_ / "*").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  // The refused call must also leave the search open, as the FindClose that follows has to
  // succeed.
  EXPECT_FALSE(CloseHandle(find)) << "a search is not a kernel handle";
  EXPECT_TRUE(FindClose(find));
  SetLastError(0);
  // The handle value is now stale, and both FindClose and FindNextFileA must recognise it as such.
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_FALSE(FindNextFileA(find, &data));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(standin_FindFile, AttributesAndExistence) {
  const struct {
    const char* label;
    std::string path;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {"file", folder_ / "a.txt", FILE_ATTRIBUTE_NORMAL, 0},
      {"folder", folder_ / "sub", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"missing file", folder_ / "missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"missing folder", folder_ / "missing/a.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The rows that succeed expect 0 afterwards, so this also checks that a successful call leaves
    // the last error alone.
    SetLastError(0);
    EXPECT_EQ(c.attributes, GetFileAttributesA(c.path.c_str()));
    EXPECT_EQ(c.error, GetLastError());
    // Comes after the last error has been read, since this call could change it.
    EXPECT_EQ(c.attributes != INVALID_FILE_ATTRIBUTES, PathFileExistsA(c.path.c_str()) != FALSE);
  }
}

// A folder this process cannot create in: read-only permissions, or for root /sys.
std::string UnwritableFolder(const TempFolder& temp) {
  // Root is not bound by permission bits, so a 0555 folder would stop only other users. An empty
  // result tells the caller that no such folder could be had and that its check must be skipped.
  if (geteuid() != 0) {
    std::string locked = temp / "locked";
    return mkdir(locked.c_str(), 0555) == 0 ? locked : "";
  }
  return IsFolder("/sys") ? "/sys" : "";
}

TEST_F(standin_FindFile, CreateDirectoryMakesTheLastComponentOnly) {
  const struct {
    const char* label;
    std::string path;
    BOOL result;
    DWORD error;
  } cases[] = {
      {"new folder", folder_ / "new", TRUE, 0},
      {"same folder again", folder_ / "new", FALSE, ERROR_ALREADY_EXISTS},
      {"name of a file", folder_ / "a.txt", FALSE, ERROR_ALREADY_EXISTS},
      {"missing parent", folder_ / "missing/child", FALSE, ERROR_PATH_NOT_FOUND},
      {"empty path", "", FALSE, ERROR_PATH_NOT_FOUND},
  };
  // The rows run in order and build on each other: "same folder again" fails because the row
  // before it made that folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetLastError(0);
    EXPECT_EQ(c.result, CreateDirectoryA(c.path.c_str(), nullptr));
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_TRUE(IsFolder(folder_ / "new"));
  // The failed call with the missing parent must not have made the parent on the way.
  EXPECT_FALSE(IsFolder(folder_ / "missing"));

  std::string unwritable = UnwritableFolder(folder_);
  if (!unwritable.empty()) {
    EXPECT_FALSE(CreateDirectoryA((unwritable + "/standin_probe").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  }
}

TEST_F(standin_FindFile, CreateDirectoryWTakesWideText) {
  // Widens each byte to one character, so the temporary folder's path has to be ASCII.
  std::wstring folder(folder_.path().begin(), folder_.path().end());
  EXPECT_TRUE(CreateDirectoryW((folder + L"/dossier-\u00e9").c_str(), nullptr));
  // U+00E9 must reach the disk as its UTF-8 form, the two bytes C3 A9.
  EXPECT_TRUE(IsFolder(folder_ / "dossier-\xC3\xA9"));
  SetLastError(0);
  EXPECT_FALSE(CreateDirectoryW((folder + L"/dossier-\u00e9").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());

  std::wstring invalid = folder + L"/x";
  // 0xD800 is half of a surrogate pair. Alone it is no character and has no UTF-8 form, so the
  // name must be refused before it reaches the file system.
  invalid.back() = static_cast<wchar_t>(0xD800);
  EXPECT_FALSE(CreateDirectoryW(invalid.c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
}

}  // namespace
